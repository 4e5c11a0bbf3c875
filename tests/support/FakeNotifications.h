#pragma once

#include "platform/Notifications.h"

#include <QList>
#include <QString>

namespace orvik::test {

// Records notifications instead of showing them.
class FakeNotifications : public platform::Notifications {
public:
    struct Posted {
        QString title;
        QString body;
    };

    void post(const QString& title, const QString& body) override { m_posted.append({title, body}); }

    const QList<Posted>& posted() const { return m_posted; }

private:
    QList<Posted> m_posted;
};

} // namespace orvik::test
