#pragma once

#include <QPointer>
#include <QWidget>

namespace orvik {

namespace platform {
class PanelWindows;
}

class WindowShaper;

// A borderless, transparent top-level window that floats above normal windows and never takes
// keyboard focus or activates the application, whatever is clicked in it. The dock, the drag
// overlay and the window previews live in such panels. Its one content widget fills it. Without
// a compositing manager the panel is cut to what it draws (see WindowShaper).
class DockPanel : public QWidget {
    Q_OBJECT

public:
    explicit DockPanel(QWidget* parent = nullptr);

    // Makes `content` the panel's only child, filling it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Declares the panel a dock panel to the desktop (dock type, every desktop, no taskbar
    // entry). Done once, before the panel is first shown.
    void prepareAsDock(platform::PanelWindows& windows);

    WindowShaper& shaper() const { return *m_shaper; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
    WindowShaper* m_shaper = nullptr;
};

} // namespace orvik
