#pragma once

#include "platform/linux/themes/PictureDeadline.h"

#include <QImage>
#include <QPaintDevice>

#include <memory>

namespace orvik::platform {

class DeadlineEngine;

// A paint device that draws on an image and stops drawing once a deadline has passed: what is
// asked of it after that is left out at once. A picture whose drawing cannot be cut short by other
// means (Qt's SVG renderer draws a document in one call, and a document of a few thousand shapes
// each as large as the picture takes seconds) is drawn on it, and given up when it ran out of time.
class DeadlineCanvas : public QPaintDevice {
public:
    DeadlineCanvas(QImage& image, const PictureDeadline& deadline);
    ~DeadlineCanvas() override;

    QPaintEngine* paintEngine() const override;
    // Whether something was left out.
    bool ranOut() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QImage& m_image;
    std::unique_ptr<DeadlineEngine> m_engine;
};

} // namespace orvik::platform
