#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QMenu;
class QWidget;

namespace orvik {

// The small pieces the file popovers (folder stack, file shelf) are made of, so both look and
// behave alike.
struct PopoverParts {
    // The system font at `pixelSize` points.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    // Secondary text on the dark card.
    static QColor secondaryText();
    // A plain-text label (file and folder names are never read as markup).
    static QLabel* label(const QString& text, const QFont& font, const QColor& color = {});
    // A one-point line across the card.
    static QFrame* divider();
    // A file's context menu, deleted once closed: "Open", "Show in Files", a divider, then
    // `lastTitle`.
    static QMenu* fileMenu(QWidget* parent, const std::function<void()>& open,
                           const std::function<void()>& showInFileManager, const QString& lastTitle,
                           const std::function<void()>& last);
};

} // namespace orvik
