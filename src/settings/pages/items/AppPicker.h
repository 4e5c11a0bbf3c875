#pragma once

#include "platform/AppCatalog.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace orvik {

class AppPickerModel;
class IconCache;

// "Add App": the installed apps to choose from, every app a menu shows, by name and icon,
// sorted by name and narrowed by a search field; several can be chosen, and the choice
// survives a change of the search. Apps already in the dock are shown but cannot be chosen.
// "Other…" hands over to the file panel for a launcher kept elsewhere. The list follows the
// catalog when it changes, so apps that arrive after the picker opened show up in it.
class AppPicker : public QDialog {
    Q_OBJECT
public:
    AppPicker(platform::AppCatalog& catalog, IconCache& icons, QSet<QString> pinned,
              QWidget* parent = nullptr);
    ~AppPicker() override;

    // The apps offered, in order: those a menu shows (not hidden from menus, with a name),
    // sorted by name ignoring case, then by desktop id.
    static QList<platform::AppEntry> offeredApps(const QList<platform::AppEntry>& applications);
    // Whether `entry` matches the search `text`: every word of it is found, ignoring case, in
    // the app's name or desktop id. An empty search matches every app.
    static bool matches(const platform::AppEntry& entry, const QString& text);

    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* otherButton() const { return m_other; }
    QLabel* emptyLabel() const { return m_empty; }
    // The names of the apps shown now, in order.
    QStringList shownNames() const;
    // The chosen apps' paths, in the order of the offered list.
    QStringList chosenPaths() const;
    // Chooses or unchooses the app at `path` (an app already in the dock cannot be chosen).
    void setChosen(const QString& path, bool chosen);

signals:
    // "Add to Dock" (or a double-click): the chosen apps as file URLs, in list order.
    void appsChosen(const QList<QUrl>& apps);
    // "Other…": the user wants the file panel.
    void otherRequested();

private:
    void reload();
    void applySearch();
    void restoreSelection();
    void takeSelection();
    void refreshButtons();
    void accept() override;

    platform::AppCatalog& m_catalog;
    AppPickerModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_other = nullptr;
    QSet<QString> m_chosen;
    bool m_restoring = false;
};

} // namespace orvik
