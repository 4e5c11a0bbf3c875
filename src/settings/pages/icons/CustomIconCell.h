#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace orvik {

class AppIconWidget;
class DockStore;
class IconCache;

namespace platform {
class FilePanels;
}

// One pinned app of the Icons page's custom-icon grid: its icon as the dock draws it and its
// name. A click picks an image for it, an image file dropped on it becomes its icon, and the
// small restore button (only while it has one) takes the custom icon away again.
class CustomIconCell : public QWidget {
    Q_OBJECT
public:
    CustomIconCell(const QString& path, DockStore& store, IconCache& icons, platform::FilePanels& panels,
                   QWidget* parent = nullptr);

    QString path() const { return m_path; }
    bool hasCustom() const;
    bool isHovered() const { return m_hovered; }
    // The app's display name without a ".app" ending.
    static QString name(const QString& path);

    // Opens the image panel; a chosen image that can be taken becomes the icon.
    void chooseImage();

    void refresh();

    QToolButton* restoreButton() const { return m_restore; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRestoreButton();

    QString m_path;
    DockStore& m_store;
    platform::FilePanels& m_panels;
    AppIconWidget* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_restore = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace orvik
