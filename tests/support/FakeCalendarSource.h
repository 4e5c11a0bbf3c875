#pragma once

#include "platform/CalendarSource.h"

#include <QList>

namespace orvik::test {

// Calendars the test fills: a list of events, an authorization, and the change notice on demand.
class FakeCalendarSource : public platform::CalendarSource {
public:
    Authorization authorization() const override { return m_authorization; }
    void requestFullAccess(std::function<void()> answered) override
    {
        ++m_accessRequests;
        m_pendingAnswer = std::move(answered);
    }
    QList<platform::CalendarEvent> events(const QDateTime& from, const QDateTime& to) override
    {
        ++m_queries;
        m_lastWindow = {from, to};
        return m_events;
    }
    void setChangedHandler(std::function<void()> changed) override { m_changed = std::move(changed); }

    void setAuthorization(Authorization authorization) { m_authorization = authorization; }
    void setEvents(QList<platform::CalendarEvent> events) { m_events = std::move(events); }
    // The user answered the access request.
    void answer(Authorization authorization)
    {
        m_authorization = authorization;
        if (m_pendingAnswer)
            std::exchange(m_pendingAnswer, nullptr)();
    }
    void notifyChanged()
    {
        if (m_changed)
            m_changed();
    }

    int accessRequests() const { return m_accessRequests; }
    int queries() const { return m_queries; }
    std::pair<QDateTime, QDateTime> lastWindow() const { return m_lastWindow; }

private:
    Authorization m_authorization = Authorization::fullAccess;
    QList<platform::CalendarEvent> m_events;
    std::function<void()> m_pendingAnswer;
    std::function<void()> m_changed;
    int m_accessRequests = 0;
    int m_queries = 0;
    std::pair<QDateTime, QDateTime> m_lastWindow;
};

} // namespace orvik::test
