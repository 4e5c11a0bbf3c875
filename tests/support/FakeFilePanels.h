#pragma once

#include "platform/FilePanels.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace orvik::test {

// Answers file panels with scripted choices and records the requests. Unscripted panels are
// cancelled.
class FakeFilePanels : public platform::FilePanels {
public:
    // The next open panel chooses these URLs (an empty list cancels it).
    void scriptOpen(QList<QUrl> urls) { m_openAnswers.append(std::move(urls)); }
    // The next save panel chooses this URL (none cancels it).
    void scriptSave(std::optional<QUrl> url) { m_saveAnswers.append(std::move(url)); }

    QList<QUrl> open(const OpenRequest& request) override {
        m_openRequests.append(request);
        return m_openAnswers.isEmpty() ? QList<QUrl>() : m_openAnswers.takeFirst();
    }

    std::optional<QUrl> save(const SaveRequest& request) override {
        m_saveRequests.append(request);
        return m_saveAnswers.isEmpty() ? std::nullopt : m_saveAnswers.takeFirst();
    }

    const QList<OpenRequest>& openRequests() const { return m_openRequests; }
    const QList<SaveRequest>& saveRequests() const { return m_saveRequests; }

private:
    QList<QList<QUrl>> m_openAnswers;
    QList<std::optional<QUrl>> m_saveAnswers;
    QList<OpenRequest> m_openRequests;
    QList<SaveRequest> m_saveRequests;
};

} // namespace orvik::test
