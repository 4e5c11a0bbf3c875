/*
 * Checks how OutputMute reads the client's mute answer, and how it runs a client program. The
 * client here is a shell script that logs its LC_ALL and arguments, so each test can see exactly
 * how it was called, what comes back when the client fails or is missing, and how often a failure
 * is logged.
 */
#include "platform/linux/programs/OutputMute.h"

#include "LogCapture.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orvik::platform {
namespace {

// Only "Mute: yes" and "Mute: no" give an answer, with or without a trailing newline; another
// language, an empty answer or an unknown value give nullopt.
TEST(OutputMuteTest, ParsesOnlyTheClientsTwoAnswers) {
    struct Case {
        QByteArray answer;
        std::optional<bool> muted;
    };
    const Case cases[] = {
        {"Mute: yes\n", true},         {"Mute: no\n", false}, {"Mute: no", false},
        {"Stumm: ja\n", std::nullopt}, {"", std::nullopt},    {"Mute: maybe\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputMute::parseMuteAnswer(c.answer), c.muted) << c.answer.toStdString();
    }
}

// A stand-in for the sound server's client that logs how it was called.
class OutputMuteClientTest : public test::TempHomeTest {
protected:
    // The first printf truncates the log, so the log only ever holds the latest call.
    QString standIn(const QByteArray& body) const {
        const QString path =
            writeFile(QStringLiteral("bin/pactl"), "#!/bin/sh\n"
                                                   "printf 'LC_ALL=%s\\n' \"$LC_ALL\" > \"$0.log\"\n"
                                                   "printf '%s\\n' \"$@\" >> \"$0.log\"\n" +
                                                       body);
        // Without the owner's execute bit the script could not be started at all.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray log(const QString& program) const {
        QFile file(program + QStringLiteral(".log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(OutputMuteClientTest, AsksForTheDefaultOutputInTheCLocale) {
    // A German locale is set in the test's environment, so the logged LC_ALL=C shows that the
    // client's locale is set by OutputMute itself.
    test::ScopedEnvironment locale("LC_ALL", "de_DE.UTF-8");
    const QString program = standIn("echo 'Mute: yes'\n");
    const OutputMute mute(program);
    EXPECT_EQ(mute.isMuted(QDeadlineTimer(5000)), true);
    EXPECT_EQ(log(program), "LC_ALL=C\nget-sink-mute\n@DEFAULT_SINK@\n");
    EXPECT_TRUE(mute.toggle(QDeadlineTimer(5000)));
    EXPECT_EQ(log(program), "LC_ALL=C\nset-sink-mute\n@DEFAULT_SINK@\ntoggle\n");
}

TEST_F(OutputMuteClientTest, AFailingOrMissingClientGivesNothingAndIsLoggedOnce)
{
    test::LogCapture log;
    const OutputMute failing(
        standIn("echo 'Mute: no'\necho 'Connection failure: Connection refused' >&2\nexit 1\n"));
    // The warning count is checked after three reads, which shows that repeated failures are
    // logged only once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(failing.isMuted(QDeadlineTimer(5000)), std::nullopt);
    }
    EXPECT_FALSE(failing.toggle(QDeadlineTimer(5000)));
    // The script printed "Mute: no" but exited with status 1, so the answer is dropped and the
    // warning carries the exit status and the standard error text.
    const QStringList reads = log.warningsContaining(QStringLiteral("get-sink-mute"));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(reads.first().endsWith(QStringLiteral(
        "get-sink-mute @DEFAULT_SINK@ failed (exit status 1): Connection failure: Connection refused")))
        << reads.first().toStdString();
    EXPECT_EQ(log.warningsContaining(QStringLiteral("set-sink-mute")).size(), 1);
    const OutputMute missing(homePath() + QStringLiteral("/bin/no-such-client"));
    EXPECT_EQ(missing.isMuted(QDeadlineTimer(5000)), std::nullopt);
    EXPECT_FALSE(missing.toggle(QDeadlineTimer(5000)));
}

} // namespace
} // namespace orvik::platform
