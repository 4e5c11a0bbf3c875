#pragma once

#include "platform/BluetoothReport.h"

#include <utility>

namespace orvik::test {

// A report that answers only when the test says so, so a report can be held "running".
class FakeBluetoothReport : public platform::BluetoothReport {
public:
    void fetch(std::function<void(QList<platform::BluetoothReportDevice>)> done) override
    {
        ++m_fetches;
        m_pending.append(std::move(done));
    }

    int fetches() const { return m_fetches; }
    qsizetype pending() const { return m_pending.size(); }
    // Answers the oldest report still running with `devices`.
    void answer(const QList<platform::BluetoothReportDevice>& devices)
    {
        if (m_pending.isEmpty())
            return;
        auto done = m_pending.takeFirst();
        done(devices);
    }

private:
    QList<std::function<void(QList<platform::BluetoothReportDevice>)>> m_pending;
    int m_fetches = 0;
};

} // namespace orvik::test
