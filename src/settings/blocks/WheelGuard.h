#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWheelEvent;

namespace orvik {

// Keeps the wheel for scrolling in a window of settings. Over a slider, drop-down or spin box
// that does not have the keyboard focus, a turn of the wheel scrolls the page under the pointer
// instead of changing the value (and saving it); a control takes the wheel only once it has the
// focus, which it gets by a click or Tab, never by the wheel. Popovers opened from the window
// follow the same rule.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards the controls of `root` and of the windows opened from it, present and future,
    // for as long as `root` lives.
    static void install(QWidget& root);

    // Whether `widget` is a control whose value the wheel would change (a scroll bar is not).
    static bool isValueControl(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QWidget& root);
    static void takeFocusOnlyByClickOrTab(QWidget& control);
    bool guards(const QWidget& widget) const;
    void scrollPageUnder(QWidget& control, const QWheelEvent& wheel);

    QPointer<QWidget> m_root;
};

} // namespace orvik
