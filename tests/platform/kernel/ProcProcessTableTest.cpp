/*
 * Tests ProcProcessTable two ways: parsing /proc stat lines in isolation through startTimeTicks,
 * and live lookups of start time and executable names for this process and for pids that cannot
 * exist. Anything cut short, malformed or gone comes back as unknown rather than a guess.
 */
#include "QtGTestPrinters.h"

#include "platform/linux/kernel/ProcProcessTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using orvik::platform::ProcProcessTable;

namespace {

// The start time is the 20th field after the last ')'. In "77 (a) b) c) S 1 … 18 555", 'S' is the
// first field and 555 the 20th. Splitting at the first ')' would shift every field.
TEST(ProcProcessTable, ReadsStartTimeAfterTheLastParenthesis) {
    const struct {
        QByteArray line;
        std::optional<qint64> expected;
    } cases[] = {
        {"1234 (xterm) S 1 1234 1234 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 98765 1000 200", 98765},
        // A command name with spaces and parentheses must not shift the fields.
        {"77 (my (odd) app) R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0", 4242},
        {"77 (a) b) c) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 555 1 2", 555},
        // Cut short or malformed: unknown.
        {"1234 (xterm) S 1 1234", std::nullopt},
        {"no parenthesis at all", std::nullopt},
        {"1 (x) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 notanumber 0 0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcProcessTable::startTimeTicks(c.line), c.expected) << c.line.toStdString();
}

TEST(ProcProcessTable, DescribesThisProcess) {
    ProcProcessTable table;
    const qint64 self = QCoreApplication::applicationPid();
    const auto start = table.startTimeMs(self);
    ASSERT_TRUE(start);
    EXPECT_GT(*start, 0);
    // The first executable name is the test binary's own file name.
    EXPECT_EQ(table.executableNames(self).value(0),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    // Pid 0 and negative pids are answered as unknown, not looked up as real processes.
    EXPECT_FALSE(table.startTimeMs(0));
    EXPECT_FALSE(table.startTimeMs(-5));
    EXPECT_TRUE(table.executableNames(0).isEmpty());
}

TEST(ProcProcessTable, GoneProcessesAreUnknown) {
    // Pids above the kernel's limit never exist.
    ProcProcessTable table;
    EXPECT_FALSE(table.startTimeMs(1 << 30));
    EXPECT_TRUE(table.executableNames(1 << 30).isEmpty());
}

} // namespace
