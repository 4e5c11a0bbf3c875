#pragma once

#include <QIconEngine>
#include <QString>

namespace orvik::platform {

// A themed icon that reads its file at the size asked for and keeps nothing large of it: Qt's
// own theme icons keep each file's full picture (a 512-pixel folder is a mebibyte) for as long
// as the program runs, and read image files through every image format plugin installed.
// Pictures up to largestSharedSide are kept, shared by every icon of a name, for the lists and
// grids that show one icon many times.
class ThemeIconEngine : public QIconEngine {
public:
    // A null QIcon when no theme has `name`.
    static QIcon icon(const QString& name);

    explicit ThemeIconEngine(QString name);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    QString iconName() override { return m_name; }
    bool isNull() override;

    // The picture in `file` (PNG, SVG or XPM, by its ending) fitted into `size`, its shape kept;
    // a null image for other files.
    static QImage read(const QString& file, const QSize& size);
    // The theme icon `name` read afresh at `size`, as pixmap() draws it, but not kept among the
    // shared pictures: for a caller that keeps its own copy. Null when no theme has it.
    static QImage unsharedPicture(const QString& name, const QSize& size);

private:
    static constexpr int largestSharedSide = 128;

    QString m_name;
};

} // namespace orvik::platform
