#pragma once

#include "platform/Alerts.h"

#include <QList>

namespace orvik::test {

// Answers alerts from a script instead of showing them: each alert takes the next scripted
// answer (a button index, -1 for dismissed); with none left it answers `defaultAnswer`.
class FakeAlerts : public platform::Alerts {
public:
    int runModal(const platform::Alert& alert) override {
        m_shown.append(alert);
        return m_answers.isEmpty() ? m_defaultAnswer : m_answers.takeFirst();
    }

    void answer(int buttonIndex) { m_answers.append(buttonIndex); }
    void setDefaultAnswer(int buttonIndex) { m_defaultAnswer = buttonIndex; }

    const QList<platform::Alert>& shown() const { return m_shown; }

private:
    QList<int> m_answers;
    int m_defaultAnswer = -1;
    QList<platform::Alert> m_shown;
};

} // namespace orvik::test
