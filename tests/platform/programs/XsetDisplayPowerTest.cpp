// Display sleep starts the X11 tool with its fixed arguments and does not wait for it.
#include "platform/linux/programs/XsetDisplayPower.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace
} // namespace orvik::test
