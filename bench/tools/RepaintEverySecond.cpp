// A bare Qt window that does nothing but what a clock with a second hand makes any dock do:
// once a second it repaints a tile-sized square of a translucent dock-sized window. Its idle
// CPU, and the X server's, is the least a dock showing seconds can cost with Qt's widgets on a
// given machine; compare the dock's own figures with it.
//   repaint-every-second
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

class SecondWindow final : public QWidget {
public:
    SecondWindow()
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_face.fill(Qt::gray);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++m_second;
            update(square);
        });
        timer->start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), QColor(30, 30, 30, 200));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(square.topLeft() + QPoint(1, 1), m_face);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 2));
        const QPointF centre = QRectF(square).center();
        const double angle = m_second * 2 * M_PI / 60;
        painter.drawLine(centre, centre + QPointF(20 * std::sin(angle), -20 * std::cos(angle)));
    }

private:
    static constexpr QRect square{100, 10, 56, 56};
    QImage m_face{54, 54, QImage::Format_ARGB32_Premultiplied};
    int m_second = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SecondWindow window;
    window.resize(600, 80);
    window.show();
    return app.exec();
}
