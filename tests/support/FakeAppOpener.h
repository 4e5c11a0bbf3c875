#pragma once

#include "platform/AppOpener.h"

#include <QList>

namespace orvik::test {

// Records every request; a test ends a start with finish().
class FakeAppOpener final : public platform::AppOpener {
public:
    struct Start {
        QString appPath;
        QList<QUrl> urls;
        std::function<void(platform::LaunchOutcome)> finished;
    };

    void openApp(const QString& appPath, const QList<QUrl>& urls,
                 std::function<void(platform::LaunchOutcome)> finished) override
    {
        starts.append({appPath, urls, std::move(finished)});
    }
    void openUrl(const QUrl& url) override { openedUrls.append(url); }

    // Reports the outcome of start number `index`.
    void finish(qsizetype index, bool ok) { finish(index, platform::LaunchOutcome{ok}); }
    void finish(qsizetype index, platform::LaunchOutcome outcome)
    {
        if (auto callback = starts[index].finished)
            callback(outcome);
    }
    QStringList startedPaths() const {
        QStringList paths;
        for (const Start& start : starts)
            paths.append(start.appPath);
        return paths;
    }

    QList<Start> starts;
    QList<QUrl> openedUrls;
};

} // namespace orvik::test
