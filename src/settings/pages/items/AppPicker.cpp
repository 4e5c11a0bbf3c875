/*
 * Provides the dialog for adding apps to the dock, backed by a list model over the catalog's apps.
 * offeredApps filters and sorts the catalog once per reload; the model then keeps a row-to-entry
 * index list that the search narrows with matches. The dialog keeps the chosen paths in its own
 * set, separate from the view's selection: restoreSelection pushes the set into the view after
 * every reset, and takeSelection reads the view back into the set only for the visible rows. The
 * m_restoring flag keeps these two from feeding each other. Accepting turns the chosen paths, in
 * list order, into file URLs.
 */
#include "settings/pages/items/AppPicker.h"

#include "dock/icons/IconCache.h"
#include "settings/blocks/SettingsButton.h"
#include "settings/blocks/SettingsStyle.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

// The apps shown: the offered ones that match the search. Icons are looked up only for the
// rows a view paints.
class AppPickerModel : public QAbstractListModel {
public:
    // A custom role handing the app path to the double-click handler.
    static constexpr int pathRole = Qt::UserRole + 1;

    AppPickerModel(IconCache& icons, QSet<QString> pinned, QObject* parent)
        : QAbstractListModel(parent)
        , m_icons(icons)
        , m_pinned(std::move(pinned))
    {
        // Icons' pictures come from workers: the rows show them as they come.
        connect(&m_icons, &IconCache::changed, this, [this] {
            // An empty list has no valid range for index(0) and index(-1), so nothing is signalled
            // then; otherwise only the icon role of every row is marked changed.
            if (!m_shown.isEmpty())
                emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
        });
    }

    void setApps(QList<platform::AppEntry> apps, const QString& search)
    {
        // A full reset, because both the offered list and the row mapping change; the view's
        // selection is lost and must be restored by the caller.
        beginResetModel();
        m_offered = std::move(apps);
        m_search = search;
        filter();
        endResetModel();
    }

    void setSearch(const QString& search)
    {
        // An unchanged search skips the reset so the selection is left alone.
        if (search == m_search)
            return;
        beginResetModel();
        m_search = search;
        filter();
        endResetModel();
    }

    const QList<platform::AppEntry>& offered() const { return m_offered; }
    // Rows index into m_shown, which holds positions in m_offered, so a row number is valid only
    // until the next reset.
    const platform::AppEntry& shown(int row) const { return m_offered.at(m_shown.at(row)); }
    bool isPinned(const QString& path) const { return m_pinned.contains(path); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: no children under any valid index.
        return parent.isValid() ? 0 : int(m_shown.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows beyond m_shown return nothing instead of reading out of range.
        if (!index.isValid() || index.row() >= m_shown.size())
            return {};
        const platform::AppEntry& entry = shown(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return entry.name;
        case Qt::DecorationRole:
            return m_icons.icon(entry.path);
        case Qt::ToolTipRole:
            // A pinned app explains why it cannot be picked; others show their desktop id.
            return isPinned(entry.path) ? QStringLiteral("Already in your dock") : entry.desktopId;
        case pathRole:
            return entry.path;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Pinned apps are neither enabled nor selectable, so the view greys them out and clicks
        // cannot select them.
        if (isPinned(shown(index.row()).path))
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    void filter()
    {
        // Rebuilt from scratch: each offered app is kept in catalog order if every search word
        // matches.
        m_shown.clear();
        for (int i = 0; i < m_offered.size(); ++i) {
            if (AppPicker::matches(m_offered.at(i), m_search))
                m_shown.append(i);
        }
    }

    IconCache& m_icons;
    QSet<QString> m_pinned;
    QList<platform::AppEntry> m_offered;
    QList<int> m_shown;
    QString m_search;
};

QList<platform::AppEntry> AppPicker::offeredApps(const QList<platform::AppEntry>& applications)
{
    QList<platform::AppEntry> offered;
    for (const platform::AppEntry& entry : applications) {
        // Apps hidden from menus, with a blank or spaces-only name, or without a path are left
        // out.
        if (!entry.noDisplay && !entry.name.trimmed().isEmpty() && !entry.path.isEmpty())
            offered.append(entry);
    }
    // stable_sort keeps the catalog order for entries equal in both name (ignoring case) and
    // desktop id.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const platform::AppEntry& a, const platform::AppEntry& b) {
                         const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
                         // "calculator" and "Calculator" compare equal by name, so the desktop id
                         // decides which comes first.
                         return byName != 0 ? byName < 0 : a.desktopId < b.desktopId;
                     });
    return offered;
}

bool AppPicker::matches(const platform::AppEntry& entry, const QString& text)
{
    // Split on spaces with empty parts dropped: "text  edit" needs both "text" and "edit"; an
    // empty or all-space search leaves no words and all_of is true.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(), [&entry](const QString& word) {
        return entry.name.contains(word, Qt::CaseInsensitive) ||
               entry.desktopId.contains(word, Qt::CaseInsensitive);
    });
}

AppPicker::AppPicker(platform::AppCatalog& catalog, IconCache& icons, QSet<QString> pinned, QWidget* parent)
    : QDialog(parent)
    , m_catalog(catalog)
    , m_model(new AppPickerModel(icons, std::move(pinned), this))
{
    setObjectName(QStringLiteral("AppPicker"));
    setWindowTitle(QStringLiteral("Add Apps to the Dock"));
    setPalette(SettingsStyle::darkPalette());
    setFont(SettingsStyle::font(SettingsStyle::readableTextSize));
    setMinimumSize(440, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(SettingsStyle::label(QStringLiteral("Add Apps to the Dock"), 15, QFont::DemiBold,
                                           SettingsStyle::primary(), this));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("AppPicker.search"));
    m_search->setPlaceholderText(QStringLiteral("Search apps"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(28);
    column->addWidget(m_search);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("AppPicker.list"));
    m_list->setModel(m_model);
    // A click chooses an app or lets it go again; the others stay as they are.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setIconSize(QSize(28, 28));
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(2);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_list, 1);

    m_empty = SettingsStyle::label(QString(), 12, QFont::Normal, SettingsStyle::secondary(), this);
    m_empty->setObjectName(QStringLiteral("AppPicker.empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_other = new SettingsButton(QStringLiteral("Other…"), SettingsButton::Role::plain, this);
    m_other->setObjectName(QStringLiteral("AppPicker.other"));
    m_other->setToolTip(QStringLiteral("Choose a launcher (.desktop file) kept elsewhere"));
    buttons->addWidget(m_other);
    buttons->addStretch(1);
    auto* cancel = new SettingsButton(QStringLiteral("Cancel"), SettingsButton::Role::plain, this);
    cancel->setObjectName(QStringLiteral("AppPicker.cancel"));
    buttons->addWidget(cancel);
    m_add = new SettingsButton(QStringLiteral("Add to Dock"), SettingsButton::Role::accent, this);
    m_add->setObjectName(QStringLiteral("AppPicker.add"));
    m_add->setDefault(true);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &AppPicker::applySearch);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AppPicker::takeSelection);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double-clicking a pinned row does nothing; otherwise that app joins those already chosen
        // and the dialog accepts with all of them.
        if (!(m_model->flags(index) & Qt::ItemIsEnabled))
            return;
        m_chosen.insert(index.data(AppPickerModel::pathRole).toString());
        accept();
    });
    connect(m_add, &QPushButton::clicked, this, &AppPicker::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Rejects after emitting so appsChosen is not sent and the dialog closes with a rejected
    // result.
    connect(m_other, &QPushButton::clicked, this, [this] {
        emit otherRequested();
        reject();
    });
    // Reload keeps the current search and the chosen set, so new catalog entries appear without
    // losing the user's choice.
    connect(&m_catalog, &platform::AppCatalog::changed, this, &AppPicker::reload);
    reload();
    m_search->setFocus();
}

AppPicker::~AppPicker() = default;

QStringList AppPicker::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names.append(m_model->shown(row).name);
    return names;
}

QStringList AppPicker::chosenPaths() const
{
    QStringList paths;
    // Walking the offered list gives list order and drops chosen paths no longer offered; the
    // contains check keeps a path from appearing twice if two entries share it.
    for (const platform::AppEntry& entry : m_model->offered()) {
        if (m_chosen.contains(entry.path) && !paths.contains(entry.path))
            paths.append(entry.path);
    }
    return paths;
}

void AppPicker::setChosen(const QString& path, bool chosen)
{
    // Choosing a pinned path removes it instead, so it can never be chosen this way either.
    if (chosen && !m_model->isPinned(path))
        m_chosen.insert(path);
    else
        m_chosen.remove(path);
    // The view is brought in line with the set before the buttons are updated.
    restoreSelection();
    refreshButtons();
}

void AppPicker::reload()
{
    // The current search text is passed along so the new list is filtered at once.
    m_model->setApps(offeredApps(m_catalog.applications()), m_search->text());
    restoreSelection();
    refreshButtons();
}

void AppPicker::applySearch()
{
    m_model->setSearch(m_search->text());
    restoreSelection();
    refreshButtons();
}

void AppPicker::restoreSelection()
{
    // The chosen apps stay chosen while the search hides and shows them again.
    m_restoring = true;
    QItemSelection selection;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_chosen.contains(m_model->shown(row).path)) {
            const QModelIndex index = m_model->index(row);
            selection.select(index, index);
        }
    }
    // ClearAndSelect emits selectionChanged; with m_restoring set, takeSelection returns at once
    // instead of rewriting the set from a half-built selection.
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
}

void AppPicker::takeSelection()
{
    // Ignored while restoreSelection is writing the view.
    if (m_restoring)
        return;
    // Only the rows shown can change here; chosen apps hidden by the search stay chosen.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString path = m_model->shown(row).path;
        // Rows not selected lose their app, so a click that deselects a row removes it from the
        // chosen set.
        if (m_list->selectionModel()->isRowSelected(row))
            m_chosen.insert(path);
        else
            m_chosen.remove(path);
    }
    refreshButtons();
}

void AppPicker::refreshButtons()
{
    // Uses chosenPaths, so chosen apps that have left the catalog do not enable Add.
    m_add->setEnabled(!chosenPaths().isEmpty());
    const bool none = m_model->rowCount() == 0;
    m_empty->setVisible(none);
    if (none) {
        // An empty catalog points to Other…; otherwise the search, trimmed, is quoted as matching
        // nothing.
        m_empty->setText(
            m_model->offered().isEmpty()
                ? QStringLiteral("No apps found yet. Use Other… to choose a launcher.")
                : QStringLiteral("No apps match \u201C%1\u201D.").arg(m_search->text().trimmed()));
    }
}

void AppPicker::accept()
{
    const QStringList paths = chosenPaths();
    // With nothing chosen, Enter on the default button or a direct call does nothing and the
    // dialog stays open.
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The dialog is accepted and closed first, then the URLs are emitted to receivers.
    QDialog::accept();
    emit appsChosen(urls);
}

} // namespace orvik
