#pragma once

#include "settings/blocks/SettingsContext.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace orvik {

class SettingsView;

// Opens the settings window: built when opened, destroyed when closed, and raised and
// focused when asked to open while it is already open. The tray's "Settings…" and a second
// `orvik --settings` both come here.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    // The window is built over the context `makeContext` gives at each opening.
    explicit SettingsWindowController(std::function<SettingsContext()> makeContext,
                                      QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // The process-wide controller over SettingsContext::system().
    static SettingsWindowController& shared();

    void open();
    void close();
    // The open window, or null.
    SettingsView* window() const;
    bool isOpen() const;

signals:
    void opened();
    void closed();

private:
    std::function<SettingsContext()> m_makeContext;
    QPointer<SettingsView> m_window;
};

} // namespace orvik
