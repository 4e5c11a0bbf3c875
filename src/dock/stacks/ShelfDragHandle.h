#pragma once

#include <QList>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvik {

// The handle in the shelf panel's header that drags several files at once: a green capsule
// reading "Drag", or "Drag 3" for three files. A press that moves more than 4 pt drags all its
// files; it has no click.
class ShelfDragHandle : public QWidget {
    Q_OBJECT

public:
    explicit ShelfDragHandle(QWidget* parent = nullptr);

    void setUrls(const QList<QUrl>& urls);
    const QList<QUrl>& urls() const { return m_urls; }
    // "Drag" for fewer than two files, else "Drag" and the number.
    static QString title(qsizetype count);

    // Runs a drag of `urls`; it may delete the handle.
    void setDragStarter(std::function<void(const QList<QUrl>& urls)> starter)
    {
        m_startDrag = std::move(starter);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<QUrl> m_urls;
    std::optional<QPointF> m_pressOrigin;
    std::function<void(const QList<QUrl>&)> m_startDrag;
};

} // namespace orvik
