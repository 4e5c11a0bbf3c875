#pragma once

#include "system/ScriptRunner.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::test {

// A script runner for tests: records every text it is given, in order, and answers each text
// with the answer scripted for it (nothing when none was scripted).
//
// Installed as the shared runner for its lifetime when constructed with `installAsShared`, so
// code that calls runAppleScript() directly is recorded too; the runner installed before is put
// back on destruction. It may be run on any thread, as the now-playing monitor does.
class RecordingScriptRunner : public ScriptRunner {
public:
    explicit RecordingScriptRunner(bool installAsShared = true) {
        if (installAsShared) {
            m_previous = ScriptRunner::setShared(this);
            m_installed = true;
        }
    }
    ~RecordingScriptRunner() override {
        if (m_installed) {
            ScriptRunner::setShared(m_previous);
        }
    }
    RecordingScriptRunner(const RecordingScriptRunner&) = delete;
    RecordingScriptRunner& operator=(const RecordingScriptRunner&) = delete;

    std::optional<QString> run(const QString& text) override {
        const QMutexLocker locker(&m_mutex);
        m_texts.append(text);
        const auto answer = m_answers.constFind(text);
        return answer == m_answers.constEnd() ? std::nullopt : *answer;
    }

    // Every later run of `text` answers `answer` (std::nullopt: nothing).
    void answer(const QString& text, std::optional<QString> answer) {
        const QMutexLocker locker(&m_mutex);
        m_answers.insert(text, answer);
    }

    // The texts run so far, oldest first.
    QStringList texts() const {
        const QMutexLocker locker(&m_mutex);
        return m_texts;
    }
    // How many times `text` was run.
    qsizetype count(const QString& text) const {
        const QMutexLocker locker(&m_mutex);
        return m_texts.count(text);
    }
    void clear() {
        const QMutexLocker locker(&m_mutex);
        m_texts.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, std::optional<QString>> m_answers;
    QStringList m_texts;
    ScriptRunner* m_previous = nullptr;
    bool m_installed = false;
};

} // namespace orvik::test
