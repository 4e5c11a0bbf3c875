#pragma once

#include "platform/Sounds.h"

#include <QStringList>

namespace orvik::test {

// Records the sounds asked for instead of playing them.
class FakeSounds : public platform::Sounds {
public:
    void play(const QString& name) override { m_played.append(name); }
    void beep() override { ++m_beeps; }

    // The names played so far, oldest first.
    const QStringList& played() const { return m_played; }
    int beeps() const { return m_beeps; }
    void clear() {
        m_played.clear();
        m_beeps = 0;
    }

private:
    QStringList m_played;
    int m_beeps = 0;
};

} // namespace orvik::test
