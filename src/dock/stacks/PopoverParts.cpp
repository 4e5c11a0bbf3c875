/*
 * Builds the small widgets and fonts that both file popovers share: fonts set by pixel size,
 * plain-text labels with an optional text colour, one-pixel dividers in the card's stroke colour,
 * and a context menu whose three actions call the given functions. Labels and dividers are
 * returned without a parent, for the caller's layout to adopt; the menu is a child of `parent`.
 */
#include "dock/stacks/PopoverParts.h"

#include "painting/UIPalette.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPalette>

namespace orvik {

QFont PopoverParts::font(int pixelSize, QFont::Weight weight)
{
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QColor PopoverParts::secondaryText()
{
    return QColor::fromRgbF(0.92f, 0.92f, 0.94f, 0.55f);
}

QLabel* PopoverParts::label(const QString& text, const QFont& font, const QColor& color)
{
    auto* result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    // An invalid colour, which is the default argument, leaves the inherited palette alone, so the
    // label keeps the widget's normal text colour.
    if (color.isValid()) {
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, color);
        result->setPalette(palette);
    }
    return result;
}

QFrame* PopoverParts::divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, UIPalette::cardStroke());
    line->setPalette(palette);
    return line;
}

QMenu* PopoverParts::fileMenu(QWidget* parent, const std::function<void()>& open,
                              const std::function<void()>& showInFileManager, const QString& lastTitle,
                              const std::function<void()>& last)
{
    auto* menu = new QMenu(parent);
    // The menu deletes itself once it closes, whether an action was chosen or not, so callers can
    // pop it up and forget it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // `parent` is the connection's context, so none of the functions runs once the parent widget
    // has been destroyed.
    QObject::connect(menu->addAction(QStringLiteral("Open")), &QAction::triggered, parent, open);
    QObject::connect(menu->addAction(QStringLiteral("Show in Files")), &QAction::triggered, parent,
                     showInFileManager);
    menu->addSeparator();
    QObject::connect(menu->addAction(lastTitle), &QAction::triggered, parent, last);
    return menu;
}

} // namespace orvik
