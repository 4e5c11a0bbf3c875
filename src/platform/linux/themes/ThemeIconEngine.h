#pragma once

#include "platform/linux/themes/Pictures.h"

#include <QIconEngine>
#include <QString>

namespace orvik::platform {

// A themed icon drawn from the pictures of its files (Pictures), read on workers at the sizes
// asked for: Qt's own theme icons read each file whole on the GUI thread (an interlaced PNG of
// 8000 by 8000 pixels held it for seconds), keep each file's full picture for as long as the
// program runs, and read image files through every image format plugin installed. Until its
// picture is ready the icon draws another size of it, or nothing; a picture that cannot be read
// (beyond its budget, broken) gives way to the fallback icon's, when there is one.
class ThemeIconEngine : public QIconEngine {
public:
    // A null QIcon when no theme has `name`. `fallback` is drawn when `name`'s picture cannot be.
    static QIcon icon(const QString& name, const QString& fallback = {});

    explicit ThemeIconEngine(QString name, QString fallback = {});

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    QString iconName() override { return m_name; }
    bool isNull() override;

    // The picture of the theme icon `name` at `size` as pixmap() draws it, or `fallback`'s when
    // it cannot be read.
    static Pictures::Picture picture(const QString& name, const QString& fallback, QSize size);
    // The picture in `file` (PNG, SVG or XPM, by its ending) fitted into `size`, read now on the
    // calling thread within the small pictures' budget; a null image for other files.
    static QImage read(const QString& file, const QSize& size);

private:
    QString m_name;
    QString m_fallback;
};

} // namespace orvik::platform
