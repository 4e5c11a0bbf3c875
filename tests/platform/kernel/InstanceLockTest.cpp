// One dock per session: the lock is exclusive, names its holder, and goes with its holder
// however that ends.
#include "platform/linux/kernel/InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// An InstanceLock is built from a lock file path and an optional display name. state() tells
// whether it acquired the lock, found it held by another, or failed.
TEST(InstanceLockTest, IsHeldByOneAtATimeAndNamesItsHolder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orvik.lock"));
    {
        InstanceLock first(path, QStringLiteral(":7"));
        ASSERT_EQ(first.state(), InstanceLock::State::acquired);
        // A second lock on the same file in the same process is refused, and it reports the first
        // holder's pid and display.
        InstanceLock second(path, QStringLiteral(":8"));
        EXPECT_EQ(second.state(), InstanceLock::State::held);
        EXPECT_EQ(second.holderProcessId(), std::optional<qint64>(::getpid()));
        EXPECT_EQ(second.holderDisplay(), std::optional<QString>(QStringLiteral(":7")));
    }
    // A holder that named no display, or something that is no display name, names none.
    for (const QString& display : {QString(), QStringLiteral(":0\x1b[31m"), QStringLiteral("nowhere")}) {
        // Each holder here gives an empty display, one carrying an escape sequence, or text that
        // is no display name, and a second lock then reports none.
        InstanceLock first(path, display);
        ASSERT_EQ(first.state(), InstanceLock::State::acquired);
        EXPECT_EQ(InstanceLock(path).holderDisplay(), std::nullopt) << display.toStdString();
    }
    // The earlier locks were destroyed, so the file is free again.
    InstanceLock again(path);
    EXPECT_EQ(again.state(), InstanceLock::State::acquired);

    // An empty path fails, and so does a path whose folder is missing, because no folder is
    // created.
    EXPECT_EQ(InstanceLock(QString()).state(), InstanceLock::State::failed);
    EXPECT_EQ(InstanceLock(folder.filePath(QStringLiteral("missing/orvik.lock"))).state(),
              InstanceLock::State::failed);
}

TEST(InstanceLockTest, AHolderKilledOutrightLeavesTheLockFree)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orvik.lock"));
    // The pipe lets the parent wait until the child really holds the lock before testing it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock(path);
        // The child reports through the pipe because a gtest assertion in the forked process would
        // never reach the parent's results.
        const char byte = lock.state() == InstanceLock::State::acquired ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::held);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace orvik::platform
