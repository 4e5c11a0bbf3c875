#include "platform/LogCategories.h"

#include <QByteArrayView>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace orvik {

Q_LOGGING_CATEGORY(lcPlatform, "orvik.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "orvik.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSystem, "orvik.system", QtWarningMsg)

namespace {

QLoggingCategory::CategoryFilter g_earlierFilter = nullptr;

bool isPictureReaders(const char* category)
{
    const QByteArrayView name(category);
    return name.startsWith("qt.gui.imageio") || name.startsWith("qt.svg");
}

void quietPictureReaders(QLoggingCategory* category)
{
    if (g_earlierFilter)
        g_earlierFilter(category);
    if (!isPictureReaders(category->categoryName()))
        return;
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category->setEnabled(type, false);
}

} // namespace

void keepPictureReadersQuiet()
{
    static bool installed = false;
    const QByteArray rules = qgetenv("QT_LOGGING_RULES");
    if (installed || rules.contains("qt.gui.imageio") || rules.contains("qt.svg"))
        return;
    installed = true;
    g_earlierFilter = QLoggingCategory::installFilter(quietPictureReaders);
}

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
