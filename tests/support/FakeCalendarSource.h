#pragma once

#include "platform/CalendarSource.h"

#include <QList>
#include <QPointer>

#include <cstddef>
#include <vector>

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
    // Answers at once with the events set now, or, while loads are held, when the test finishes
    // the load.
    void loadEvents(const QDateTime& from, const QDateTime& to, QObject* context,
                    EventsLoaded loaded) override
    {
        ++m_queries;
        m_lastWindow = {from, to};
        m_held.push_back({context, std::move(loaded), m_events});
        if (!m_holding)
            finishLoad(m_held.size() - 1);
    }
    void setChangedHandler(std::function<void()> changed) override { m_changed = std::move(changed); }
    bool hasCalendars() const override { return m_hasCalendars; }
    QString calendarFolder() const override { return m_folder; }
    // Answers at once that the folder is there, unless the test said it cannot be made.
    void makeCalendarFolder(QObject* context, std::function<void(bool)> done) override
    {
        ++m_folderRequests;
        if (context)
            done(m_folderCanBeMade);
    }

    void setHasCalendars(bool has) { m_hasCalendars = has; }
    void setCalendarFolder(QString folder) { m_folder = std::move(folder); }
    void setFolderCanBeMade(bool canBeMade) { m_folderCanBeMade = canBeMade; }
    int folderRequests() const { return m_folderRequests; }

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

    void holdLoads() { m_holding = true; }
    int heldLoads() const { return int(m_held.size()); }
    // Hands the held load's events over, unless its asker is gone.
    void finishLoad(size_t index)
    {
        Held held = std::move(m_held.at(index));
        m_held.erase(m_held.begin() + std::ptrdiff_t(index));
        if (held.context)
            held.loaded(held.events);
    }

    int accessRequests() const { return m_accessRequests; }
    int queries() const { return m_queries; }
    std::pair<QDateTime, QDateTime> lastWindow() const { return m_lastWindow; }

private:
    struct Held {
        QPointer<QObject> context;
        EventsLoaded loaded;
        QList<platform::CalendarEvent> events;
    };

    Authorization m_authorization = Authorization::fullAccess;
    bool m_hasCalendars = true;
    QString m_folder = QStringLiteral("/home/user/.local/share/orvik/calendars");
    bool m_folderCanBeMade = true;
    int m_folderRequests = 0;
    QList<platform::CalendarEvent> m_events;
    std::function<void()> m_pendingAnswer;
    std::function<void()> m_changed;
    int m_accessRequests = 0;
    int m_queries = 0;
    std::pair<QDateTime, QDateTime> m_lastWindow;
    bool m_holding = false;
    std::vector<Held> m_held;
};

} // namespace orvik::test
