#pragma once

#include "model/WidgetCategory.h"
#include "model/WidgetKind.h"
#include "settings/blocks/layouts/KeyedWidgetList.h"
#include "settings/blocks/SettingsWidgetServices.h"
#include "settings/pages/widgets/DockWidgetRow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvik {

class AdaptiveGrid;
class DockStore;
class WidgetGalleryCard;
struct SettingsContext;

namespace platform {
class Defaults;
}

// The "Widgets" page: the widgets in the dock, one row each, over the gallery of every kind
// with a search field and category chips. Rows and cards are made once and kept by item id and
// kind, so the search, the chosen category, an open popover and a card's pop survive every
// change of the store while the page shows.
class WidgetsPage : public QWidget {
    Q_OBJECT
public:
    explicit WidgetsPage(const SettingsContext& context, QWidget* parent = nullptr);

    // The kinds the gallery shows for a search and a category, in kind order: the search with
    // spaces and tabs trimmed (not newlines), lower-cased, found in the title or the description.
    static QList<WidgetKind> filteredKinds(const QString& search, WidgetCategory category);
    // `text` without spaces and tabs at either end.
    static QString trimSpacesTabs(const QString& text);
    // `No widgets match "<search>".`, the search as typed.
    static QString noMatchText(const QString& search);

    QString search() const;
    void setSearch(const QString& search);
    WidgetCategory category() const { return m_category; }
    void setCategory(WidgetCategory category);

    QLineEdit* searchField() const { return m_searchField; }
    QToolButton* clearButton() const { return m_clearButton; }
    QAbstractButton* chip(WidgetCategory category) const { return m_chips.value(category); }
    QLabel* emptyDockLabel() const { return m_emptyDock; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    QList<DockWidgetRow*> rows() const { return m_rows.widgets(); }
    DockWidgetRow* row(QUuid id) const { return m_rows.widget(id); }
    WidgetGalleryCard* card(WidgetKind kind) const { return m_cards.value(kind); }
    // The kinds whose cards show, in order.
    QList<WidgetKind> shownKinds() const;

private:
    void syncRows();
    void applyFilter();

    DockStore& m_store;
    platform::Defaults& m_defaults;
    SettingsWidgetServices m_services;
    WidgetCategory m_category = WidgetCategory::all;

    QLabel* m_emptyDock = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    KeyedWidgetList<QUuid, DockWidgetRow> m_rows;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_clearButton = nullptr;
    QMap<WidgetCategory, QAbstractButton*> m_chips;
    QLabel* m_noMatch = nullptr;
    AdaptiveGrid* m_grid = nullptr;
    QMap<WidgetKind, WidgetGalleryCard*> m_cards;
};

} // namespace orvik
