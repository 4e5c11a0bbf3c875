// Display sleep starts the X11 tool with its fixed arguments and does not wait for it.
#include "platform/linux/programs/XsetDisplayPower.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace orvik::test {
namespace {

TEST(XsetDisplayPowerTest, StartsTheToolWithDpmsForceOffWithoutWaiting)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("arguments"));
    const QString tool = dir.filePath(QStringLiteral("xset"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 3\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                 QFile::encodeName(record) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::XsetDisplayPower displays(tool);
    displays.sleepNow();
    EXPECT_FALSE(QFile::exists(record)) << "the tool was waited for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile arguments(record);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), QByteArray("dpms\nforce\noff\n"));

    // A tool that cannot start is ignored.
    platform::XsetDisplayPower missing(dir.filePath(QStringLiteral("no-such-tool")));
    missing.sleepNow();
}

// Our own standard error, sent to a file while it lives.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const QString& path)
        : m_path(path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedStandardError() { restore(); }
    QByteArray restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    int m_saved = -1;
};

// Without DPMS the tool prints its whole usage and still exits with status 0: none of it reaches
// the dock's own output, and the failure is said once, however often the button is pressed.
TEST(XsetDisplayPowerTest, WhatTheToolSaysIsCapturedAndAFailureLoggedOnce)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("xset"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\necho 'server does not have extension for dpms option' >&2\n"
        "echo 'xset:  unknown option force' >&2\necho 'usage:  xset [-display host:dpy] option ...' >&2\n"
        "echo 'a line on standard output'\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LogCapture log;
    CapturedStandardError standardError(dir.filePath(QStringLiteral("stderr")));
    platform::XsetDisplayPower displays(tool);
    for (int i = 0; i < 3; ++i) {
        displays.sleepNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.warningsContaining(tool).isEmpty(); }, 20000));
    }
    QTest::qWait(500);
    const QByteArray spilled = standardError.restore();
    EXPECT_TRUE(spilled.isEmpty()) << spilled.constData();
    const QStringList warnings = log.warningsContaining(tool);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(warnings.first(),
              tool + QStringLiteral(" dpms force off failed (exit status 0): server does not "
                                    "have extension for dpms option"));
}

} // namespace
} // namespace orvik::test
