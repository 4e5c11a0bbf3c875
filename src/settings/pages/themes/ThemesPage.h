#pragma once

#include "model/DockTheme.h"
#include "model/DockThemePreset.h"
#include "settings/blocks/layouts/AdaptiveGridLayout.h"
#include "settings/blocks/layouts/KeyedWidgetList.h"
#include "settings/blocks/NameDialog.h"
#include "settings/pages/themes/ThemeCard.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;

namespace orvik {

class DockStore;
class IconCache;
struct SettingsContext;

namespace platform {
class Defaults;
}

// The "Themes" page: the seven built-in looks and a random one, and the user's saved looks
// (save the current look, import, apply, export, delete). Every look is a card previewed as a
// miniature dock of the current settings with that look applied and the first four apps. The
// card chosen last is marked, across launches ("settings.lastTheme").
class ThemesPage : public QWidget {
    Q_OBJECT
public:
    explicit ThemesPage(const SettingsContext& context, QWidget* parent = nullptr);
    ~ThemesPage() override;

    static inline const QString lastThemeKey = QStringLiteral("settings.lastTheme");
    static QString presetTitle(DockThemePreset preset);
    // The naming dialog's proposal: "My Theme " and the number of saved themes plus one.
    static QString proposedName(qsizetype savedCount);
    // What is saved for a typed name: trimmed of spaces and tabs, "My Theme" when nothing is left.
    static QString committedName(const QString& typed);

    QString lastTheme() const;

    void applyPreset(DockThemePreset preset);
    void surpriseMe();
    void applySavedTheme(const DockTheme& theme);
    // Opens the naming dialog (window-modal, without a nested event loop).
    void beginSaveCurrentLook();
    void commitThemeName();
    // The saved card's menu, opened at `globalPos`: "Apply", "Export…", "Delete".
    QMenu* showThemeMenu(QUuid id, const QPoint& globalPos);

    ThemeCard* presetCard(DockThemePreset preset) const;
    ThemeCard* surpriseCard() const { return m_surpriseCard; }
    ThemeCard* savedCard(QUuid id) const { return m_savedCards->widget(id); }
    QList<ThemeCard*> savedCards() const { return m_savedCards->widgets(); }
    QDialog* nameDialog() const { return m_nameDialog; }
    QLineEdit* nameField() const { return m_nameField; }
    QLabel* emptyText() const { return m_emptyText; }

private:
    void setLastTheme(const QString& key);
    void syncSavedThemes();
    void refreshSelection();
    void refreshPreviews();
    void paintMiniDock(QPainter& painter, const QRectF& area, const DockSettings& settings) const;
    std::optional<DockTheme> savedTheme(QUuid id) const;

    DockStore& m_store;
    platform::Defaults& m_defaults;
    IconCache& m_icons;
    QStringList m_appPaths;
    QList<QPair<DockThemePreset, ThemeCard*>> m_presetCards;
    ThemeCard* m_surpriseCard = nullptr;
    QWidget* m_savedGrid = nullptr;
    std::unique_ptr<KeyedWidgetList<QUuid, ThemeCard, AdaptiveGridLayout>> m_savedCards;
    QLabel* m_emptyText = nullptr;
    QLabel* m_menuHint = nullptr;
    QPointer<NameDialog> m_nameDialog;
    QLineEdit* m_nameField = nullptr;
};

} // namespace orvik
