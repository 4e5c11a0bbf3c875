#pragma once

#include "model/DockPosition.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QTimer;

namespace orvik {

class ChoiceTileRow;
class DockStore;
class PermissionRow;
class SliderRow;
class ToggleRow;
struct SettingsContext;

namespace platform {
class Permissions;
}

// The "Behavior" page: the dock's screen edge, auto-hide, which display shows it, the
// interaction switches, and a request row for each permission a switched-on feature lacks.
// The permissions are checked when the page is shown and every 2 s while it is.
class BehaviorPage : public QWidget {
    Q_OBJECT
public:
    explicit BehaviorPage(const SettingsContext& context, QWidget* parent = nullptr);

    static constexpr int permissionInterval = 2000;
    static inline const QString screenRecordingPane =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

    void refresh();
    void refreshPermissions();

    bool axTrusted() const { return m_axTrusted; }
    bool screenTrusted() const { return m_screenTrusted; }
    QTimer* permissionTimer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void requestScreenRecording();
    void requestAccessibility();
    void updatePermissionRows();

    DockStore& m_store;
    platform::Permissions& m_permissions;
    std::function<void(const QString&)> m_openURL;
    bool m_axTrusted = true;
    bool m_screenTrusted = true;

    ChoiceTileRow* m_positions = nullptr;
    QList<ToggleRow*> m_toggles;
    QList<SliderRow*> m_sliders;
    SliderRow* m_revealDelay = nullptr;
    QComboBox* m_screenMode = nullptr;
    QWidget* m_displayRow = nullptr;
    QComboBox* m_display = nullptr;
    QStringList m_screenNames;
    SliderRow* m_switchDelay = nullptr;
    QLabel* m_switchDelayText = nullptr;
    PermissionRow* m_screenRow = nullptr;
    PermissionRow* m_accessibilityRow = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace orvik
