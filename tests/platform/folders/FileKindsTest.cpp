// What files and folders are, found on workers and read by the GUI thread.
#include "platform/folders/FileKinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// Each test works inside its own temporary folder, removed with the fixture, so names such as
// a.txt never meet across tests.
class FileKindsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_root.path() + u'/' + name; }
    // EXPECT rather than ASSERT on the open, because gtest's fatal assertions only compile in
    // functions returning void; the returned name is the same string path() builds, so callers can
    // compare it with paths they make.
    QString write(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return file.fileName();
    }

    QTemporaryDir m_root;
};

TEST_F(FileKindsTest, AProbeTellsFoldersFilesAndTheirTypesWithoutOpeningPipes)
{
    QDir().mkpath(path(QStringLiteral("Folder")));
    write(QStringLiteral("notes.txt"), "hello");
    // The name gives no type here, so the expected image/png can only come from these contents.
    write(QStringLiteral("picture"), QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    // The pipe's name ends in .png, yet inode/fifo is expected: the probe must judge it by what it
    // is, not by its name, and must not open it, since opening a pipe for reading blocks until a
    // writer comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
        FileKind expected;
    };
    const Case cases[] = {
        {"a folder", path(QStringLiteral("Folder")), FileKinds::folder()},
        {"a text file", path(QStringLiteral("notes.txt")), {true, false, QStringLiteral("text/plain")}},
        {"a file without an ending, by its contents",
         path(QStringLiteral("picture")),
         {true, false, QStringLiteral("image/png")}},
        {"a named pipe, never opened",
         path(QStringLiteral("pipe.png")),
         {true, false, QStringLiteral("inode/fifo")}},
        {"missing: by its name alone",
         path(QStringLiteral("gone.pdf")),
         {false, false, QStringLiteral("application/pdf")}},
    };
    for (const Case& c : cases) {
        // Only a fault waits here (the pipe opened for reading); free the reader to end the test.
        auto probed = std::async(std::launch::async, [&] { return FileKinds::probe(c.path); });
        if (probed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ::close(::open(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), O_WRONLY));
            FAIL() << c.name << ": the probe waited";
        }
        EXPECT_EQ(probed.get(), c.expected) << c.name;
    }
}

TEST_F(FileKindsTest, AskedPathsAreLookedUpOnceAndOnlyChangesAreAnnounced)
{
    FileKinds kinds;
    QSignalSpy learnt(&kinds, &FileKinds::learnt);
    const QString file = write(QStringLiteral("a.txt"), "a");
    const QString folder = path(QStringLiteral("sub"));
    QDir().mkpath(folder);

    // Nothing is known before it is asked, so kind gives no value rather than a guess by name.
    EXPECT_FALSE(kinds.kind(file).has_value());
    kinds.ask(file);
    kinds.ask(folder);
    // The repeated ask adds no second lookup, so the one announcement below holds each path once.
    kinds.ask(file); // once
    EXPECT_TRUE(kinds.isAsking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kinds.isAsking(); }, 10000));
    ASSERT_EQ(learnt.count(), 1);
    // Sorted on both sides because the order within an announcement is not relied on.
    QStringList announced = learnt.first().first().toStringList();
    announced.sort();
    QStringList expected{file, folder};
    expected.sort();
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(kinds.kind(folder), FileKinds::folder());
    EXPECT_EQ(kinds.kind(file)->mimeType, QStringLiteral("text/plain"));

    // Known already: not asked again; told the same again: nobody hears of it.
    kinds.ask(file);
    EXPECT_FALSE(kinds.isAsking());
    // Learning the kind already held emits nothing, as the unchanged count shows.
    kinds.learn({{file, *kinds.kind(file)}});
    EXPECT_EQ(learnt.count(), 1);
    // A change is announced.
    kinds.learn({{file, FileKinds::folder()}});
    ASSERT_EQ(learnt.count(), 2);
    EXPECT_EQ(learnt.last().first().toStringList(), QStringList{file});
}

TEST_F(FileKindsTest, ForgottenPathsAreDroppedAndAnnounced)
{
    FileKinds kinds;
    const QString gone = path(QStringLiteral("gone.txt"));
    const QString kept = path(QStringLiteral("kept.txt"));
    kinds.learn({{gone, FileKinds::byName(gone)}, {kept, FileKinds::byName(kept)}});
    // learn fills the store directly, with no ask and no worker.
    ASSERT_EQ(kinds.count(), 2);
    QSignalSpy forgotten(&kinds, &FileKinds::forgotten);

    kinds.forget({gone});
    EXPECT_FALSE(kinds.kind(gone).has_value());
    EXPECT_TRUE(kinds.kind(kept).has_value());
    EXPECT_EQ(kinds.count(), 1);
    ASSERT_EQ(forgotten.count(), 1);
    EXPECT_EQ(forgotten.first().first().toStringList(), QStringList{gone});
    // Forgetting nothing leaves nothing to announce, so no signal is emitted.
    kinds.forget({});
    EXPECT_EQ(forgotten.count(), 1) << "nothing to tell";
}

} // namespace
} // namespace orvik::platform
