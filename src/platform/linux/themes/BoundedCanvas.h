#pragma once

#include "platform/linux/themes/PictureDeadline.h"

#include <QImage>
#include <QPaintDevice>

#include <memory>

namespace orvik::platform {

class BoundedEngine;

// A paint device that draws on an image within bounds: once a deadline has passed, what is asked
// of it is left out at once, and so is any shape whose drawing would cost more than a given work
// (ShapeWork), with all that follows. A picture whose drawing cannot be cut short by other means
// (Qt's SVG renderer draws a document in one call, a document of a few thousand shapes each as
// large as the picture takes seconds, and a single dashed or widely stroked shape can take
// gigabytes) is drawn on it, and given up when something was left out.
class BoundedCanvas : public QPaintDevice {
public:
    BoundedCanvas(QImage& image, const PictureDeadline& deadline, double largestShapeWork);
    ~BoundedCanvas() override;

    QPaintEngine* paintEngine() const override;
    // Whether something was left out.
    bool ranOut() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QImage& m_image;
    std::unique_ptr<BoundedEngine> m_engine;
};

} // namespace orvik::platform
