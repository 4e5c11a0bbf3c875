#include "settings/blocks/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvik {

void WheelGuard::install(QWidget& root)
{
    // Owned by the root, so it goes with the window.
    auto* guard = new WheelGuard(root);
    qApp->installEventFilter(guard);
    // Controls polished before now are not polished again.
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (isValueControl(*widget))
            takeFocusOnlyByClickOrTab(*widget);
    }
}

void WheelGuard::takeFocusOnlyByClickOrTab(QWidget& control)
{
    // The wheel would otherwise hand the control the focus on its way in, and with it the value.
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
}

WheelGuard::WheelGuard(QWidget& root)
    : QObject(&root)
    , m_root(&root)
{}

bool WheelGuard::isValueControl(const QWidget& widget)
{
    if (qobject_cast<const QScrollBar*>(&widget))
        return false;
    return qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget);
}

bool WheelGuard::guards(const QWidget& widget) const
{
    // Up the parents, across the popovers' own windows, to the root.
    for (const QWidget* ancestor = &widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor == m_root)
            return true;
    }
    return false;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_root || !isValueControl(*widget) || !guards(*widget))
        return false;
    if (type == QEvent::Polish) {
        takeFocusOnlyByClickOrTab(*widget);
        return false;
    }
    if (widget->hasFocus())
        return false;
    scrollPageUnder(*widget, *static_cast<QWheelEvent*>(event));
    return true;
}

void WheelGuard::scrollPageUnder(QWidget& control, const QWheelEvent& wheel)
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* ancestor = control.parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea*>(ancestor);
        if (ancestor->isWindow())
            break;
    }
    if (!area)
        return; // nothing to scroll: the turn is simply spent
    QWidget* viewport = area->viewport();
    const QPointF position = viewport->mapFromGlobal(wheel.globalPosition());
    QWheelEvent forwarded(position, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                          wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(),
                          wheel.pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
}

} // namespace orvik
