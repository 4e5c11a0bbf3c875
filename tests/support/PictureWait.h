#pragma once

#include "platform/linux/themes/PictureQueue.h"
#include "platform/linux/themes/Pictures.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace orvik::test {

// Waits until the pictures asked of the picture workers have come and nothing more has been asked
// for a moment: whoever drew without them has drawn again with them. `busy` tells what else is
// still being read (an IconCache's image files).
inline bool waitForPictures(const std::function<bool()>& busy = {}, int timeoutMs = 10000)
{
    QElapsedTimer quiet;
    return QTest::qWaitFor(
        [&] {
            if (platform::Pictures::shared().isWaiting() || platform::PictureQueue::shared().pending() > 0 ||
                (busy && busy())) {
                quiet.invalidate();
                return false;
            }
            if (!quiet.isValid())
                quiet.start();
            return quiet.elapsed() >= 100;
        },
        timeoutMs);
}

} // namespace orvik::test
