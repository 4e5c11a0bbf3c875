#include "platform/LogCategories.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace orvik {

Q_LOGGING_CATEGORY(lcPlatform, "orvik.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "orvik.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSystem, "orvik.system", QtWarningMsg)

bool isFirstReport(const QString& failure)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QMutexLocker locker(&mutex);
    if (reported.contains(failure))
        return false;
    reported.insert(failure);
    return true;
}

} // namespace orvik
