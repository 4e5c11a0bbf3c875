#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// One application as its .desktop file describes it.
struct AppEntry {
    // The app path: the absolute path of the .desktop file.
    QString path;
    // The desktop id ("org.gnome.Nautilus.desktop"), which serves as the bundle id.
    QString desktopId;
    // Name= in the user's language.
    QString name;
    // Icon=: a theme icon name or an absolute file path; empty when none.
    QString iconName;
    QString startupWMClass;
    // Exec= split into its arguments, field codes left in place; empty for apps started
    // through D-Bus only.
    QStringList execArguments;
    QString tryExec;
    bool noDisplay = false;

    bool operator==(const AppEntry&) const = default;
};

// The .desktop files of the system, resolved by XDG precedence: a desktop id found in several
// data folders is the file of the first folder ($XDG_DATA_HOME before $XDG_DATA_DIRS), and an
// entry marked Hidden there hides the id altogether. Questions are answered from what has been
// read, without waiting for the file system: an answer may come later, announced by changed().
class AppCatalog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AppCatalog() override = default;

    // Every installed application (the winning file of each desktop id), whether menus show it
    // or not, sorted by desktop id.
    virtual QList<AppEntry> applications() = 0;
    // The application whose desktop id is `desktopId` ("foo.desktop"), if installed.
    virtual std::optional<AppEntry> entryForDesktopId(const QString& desktopId) = 0;
    // The application described by the .desktop file at `path`, which need not lie in an
    // applications folder; none when it is no readable application entry.
    virtual std::optional<AppEntry> entryForPath(const QString& path) = 0;
    // Whether the catalog may still learn what the file at `path` is: it has not been read yet,
    // alone or among the installed applications. Until then entryForPath() gives nothing, and a
    // name made from the file's own would be a guess; changed() tells when it has been read.
    virtual bool isReading(const QString& path)
    {
        Q_UNUSED(path);
        return false;
    }
    // The path of the default application for a MIME type; empty when there is none.
    virtual QString defaultAppPathForMimeType(const QString& mimeType) = 0;
    // The applications folders, most important first.
    virtual QStringList applicationFolders() = 0;
    // Whether the installed applications have been read. Until then the questions above answer
    // from nothing, and changed() is emitted once they have been.
    virtual bool isIndexed() const { return true; }
    // Waits at most `timeoutMs` for the installed applications to be read; whether they are.
    // For the rare question that cannot do without them (the first start's items). Once a wait
    // has ended in vain, later ones answer at once until the applications have been read.
    virtual bool waitForIndex(int timeoutMs)
    {
        Q_UNUSED(timeoutMs);
        return isIndexed();
    }

    // The app path a .desktop file at `path` stands for: the winning file of its desktop id
    // when the file lies in an applications folder and its id is installed, else the cleaned
    // absolute path itself. Symbolic links are not resolved.
    QString winningPath(const QString& path);

    // The process-wide catalog: the one installed with setShared(), else the desktop's own,
    // made on first use by the maker the backend registered at start-up (an empty catalog
    // when none was).
    static AppCatalog& shared();
    static void setShared(AppCatalog* catalog);
    using Maker = AppCatalog* (*)();
    static void setDesktopCatalogMaker(Maker maker);

    // The desktop id of a file at `path` inside one of `folders`, or empty.
    static QString desktopIdForPath(const QString& path, const QStringList& folders);

signals:
    // Applications were installed, removed or changed, or read for the first time.
    void changed();
    // Icons were installed or removed in the icon themes or pixmaps folders.
    void iconsChanged();
};

} // namespace orvik::platform
