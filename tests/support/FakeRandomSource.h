#pragma once

#include "platform/RandomSource.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace orvik::test {

// Gives scripted draws and records what was asked: "uniform(low,high)" or "pick(count)".
// When the script runs out, uniform gives `low` and pick gives 0.
class FakeRandomSource : public platform::RandomSource {
public:
    void scriptUniform(QList<double> values) { m_uniforms = std::move(values); }
    void scriptPicks(QList<int> values) { m_picks = std::move(values); }

    double uniform(double low, double high) override {
        m_calls.append(QStringLiteral("uniform(%1,%2)").arg(low).arg(high));
        return m_uniforms.isEmpty() ? low : m_uniforms.takeFirst();
    }

    int pick(int count) override {
        m_calls.append(QStringLiteral("pick(%1)").arg(count));
        return m_picks.isEmpty() ? 0 : m_picks.takeFirst();
    }

    const QStringList& calls() const { return m_calls; }

private:
    QList<double> m_uniforms;
    QList<int> m_picks;
    QStringList m_calls;
};

} // namespace orvik::test
