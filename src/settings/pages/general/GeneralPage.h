#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace orvik {

class DockStore;
class ToggleRow;
struct SettingsContext;

namespace platform {
class LoginItem;
}

// The "General" page: hiding the system dock (only a setting: the application shell acts on
// it), starting at login (the session's login item, read when the page is made), and the About
// card with the program's version.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(const SettingsContext& context, QWidget* parent = nullptr);

    // "Version " and the program's version, "1.0" when it has none.
    static QString versionText();
    static inline const QString creditLine = QStringLiteral("Calverin · Istanbul");

    bool launchAtLogin() const { return m_launchAtLogin; }

private:
    // The switch's change handler: asks the session for the state; when that fails the switch
    // shows what the session holds, which may ask once more for that state.
    void setLaunchAtLogin(bool enabled, int attempt = 0);

    DockStore& m_store;
    platform::LoginItem& m_loginItem;
    bool m_launchAtLogin = false;
    ToggleRow* m_hideRow = nullptr;
    ToggleRow* m_loginRow = nullptr;
};

} // namespace orvik
