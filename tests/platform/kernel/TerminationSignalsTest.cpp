#include "TempHomeTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvik;

namespace {

const QString helper = QStringLiteral(ORVIK_STUCK_ON_SIGNAL);

} // namespace

class TerminationSignalsTest : public test::TempHomeTest {};

// SIGTERM ends the program whatever its GUI thread does. One that handles it in its event loop
// ends as it chooses, and nothing is written for it; one whose GUI thread never comes back gets
// 3 s, after which the signals' own thread writes the last-resort file and ends it by the
// signal; one that finished its termination routine but is held after it is ended with status 0.
TEST_F(TerminationSignalsTest, EndsTheProgramEvenWhenItsGuiThreadIsStuck)
{
    const struct {
        const char* mode;
        bool writable;
        QProcess::ExitStatus status;
        int exitCode; // for a normal exit
        bool written;
        const char* said;
        qint64 atLeastMs;
    } cases[] = {
        {"loop", true, QProcess::NormalExit, 0, false, "", 0},
        {"stuck", true, QProcess::CrashExit, SIGTERM, true,
         "did not end within 3 s of SIGTERM: the test's settings were given back", 3000},
        {"stuck", false, QProcess::CrashExit, SIGTERM, false, "the test's settings could not be given back",
         3000},
        {"done", true, QProcess::NormalExit, 0, false, "had saved its settings but did not end within 6 s",
         6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.writable ? "" : ", no folder for the file"));
        const QString file =
            homePath() + (c.writable ? QStringLiteral("/restored") : QStringLiteral("/none/restored"));
        QFile::remove(file);
        QProcess process;
        process.start(helper, {QString::fromLatin1(c.mode), file, QStringLiteral("given back")});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(process.waitForReadyRead(10000));
        ASSERT_EQ(process.readLine().trimmed(), QByteArray("ready"));

        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000)) << "the signal did not end the program";
        const qint64 took = clock.elapsed();

        EXPECT_EQ(process.exitStatus(), c.status);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_EQ(contents(file), c.written ? QByteArray("given back") : QByteArray());
        const QByteArray said = process.readAllStandardError();
        EXPECT_TRUE(said.contains(c.said)) << said.constData();
    }
}
