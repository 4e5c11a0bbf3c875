#include "platform/files/Defaults.h"

#include "FakeClock.h"
#include "LogCapture.h"
#include "TempHomeTest.h"
#include "UnprivilegedFiles.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvik;
using platform::Defaults;

class DefaultsTest : public test::TempHomeTest {
protected:
    QString dir() const { return configHome() + QStringLiteral("/orvik"); }
    QString file() const { return dir() + QStringLiteral("/orvik.cbor"); }

    // A settings file that holds "k" = `value`, as an earlier run left it.
    void saveEarlierRun(int value)
    {
        Defaults earlier(dir());
        earlier.set(QStringLiteral("k"), value);
    }

    // A settings file of `bytes`, as a hand or damage left it.
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(dir());
        QFile written(file());
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(bytes);
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static unsigned permissions(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(DefaultsTest, ValuesKeepTheirTypesAcrossASave)
{
    QVariantMap dictionary{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}};
    {
        Defaults defaults(dir());
        defaults.set(QStringLiteral("flag"), true);
        defaults.set(QStringLiteral("count"), qint64(1) << 40);
        defaults.set(QStringLiteral("ratio"), 4.2);
        defaults.set(QStringLiteral("name"), QStringLiteral("Varsayılan"));
        defaults.set(QStringLiteral("blob"), QByteArray("\x00\xff{}", 4));
        defaults.set(QStringLiteral("list"), QVariantList{1, QStringLiteral("two")});
        defaults.set(QStringLiteral("map"), dictionary);
        defaults.set(QStringLiteral("autohide"), false, QStringLiteral("com.apple.dock"));
    }
    Defaults reread(dir());
    EXPECT_EQ(reread.object(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(reread.boolValue(QStringLiteral("flag")));
    EXPECT_EQ(reread.integer(QStringLiteral("count")), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(reread.doubleValue(QStringLiteral("ratio")), 4.2);
    EXPECT_EQ(reread.string(QStringLiteral("name")), QStringLiteral("Varsayılan"));
    EXPECT_EQ(reread.data(QStringLiteral("blob")), QByteArray("\x00\xff{}", 4));
    EXPECT_EQ(reread.array(QStringLiteral("list")).size(), 2);
    EXPECT_EQ(reread.dictionary(QStringLiteral("map")).value(QStringLiteral("b")).toString(), QStringLiteral("x"));
    EXPECT_TRUE(reread.contains(QStringLiteral("autohide"), QStringLiteral("com.apple.dock")));
    EXPECT_FALSE(reread.contains(QStringLiteral("autohide")));
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("/com.apple.dock.cbor")));
}

TEST_F(DefaultsTest, MissingKeysAndWrongTypesGiveZeroValues)
{
    Defaults defaults(dir());
    defaults.set(QStringLiteral("text"), QStringLiteral("hello"));
    EXPECT_FALSE(defaults.object(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("missing")));
    EXPECT_EQ(defaults.data(QStringLiteral("text")), QByteArray());
    EXPECT_TRUE(defaults.array(QStringLiteral("text")).isEmpty());
    EXPECT_TRUE(defaults.string(QStringLiteral("missing")).isNull());
}

TEST_F(DefaultsTest, ManyChangesCoalesceIntoFewWrites)
{
    Defaults defaults(dir());
    for (int i = 0; i < 100; ++i)
        defaults.set(QStringLiteral("dock.settings.v1"), QByteArray::number(i));
    EXPECT_EQ(defaults.fileWrites(), 0);
    defaults.flush();
    EXPECT_EQ(defaults.fileWrites(), 1);
    defaults.flush();
    EXPECT_EQ(defaults.fileWrites(), 1) << "nothing pending, nothing written";
    EXPECT_EQ(Defaults(dir()).data(QStringLiteral("dock.settings.v1")), QByteArray("99"));
}

TEST_F(DefaultsTest, RemovingAKeyAndEqualWritesNotify)
{
    Defaults defaults(dir());
    int changes = 0;
    QObject::connect(&defaults, &Defaults::changed, [&] { ++changes; });
    defaults.set(QStringLiteral("k"), 1);
    defaults.set(QStringLiteral("k"), 1);
    defaults.remove(QStringLiteral("k"));
    defaults.remove(QStringLiteral("k"));
    defaults.set(QStringLiteral("k"), QVariant());
    EXPECT_EQ(changes, 2);
    defaults.flush();
    EXPECT_FALSE(Defaults(dir()).contains(QStringLiteral("k")));
}

// A settings file that names a key twice (written by hand, or damaged), as a start finds it: every
// read takes the first value, before and after a save of another key, and the start says so once.
TEST_F(DefaultsTest, AKeyNamedTwiceInTheFileReadsItsFirstValueBeforeAndAfterASave)
{
    const QString items = QStringLiteral("dock.items.v1");
    const QByteArray first("[{\"first\":1}]");
    QByteArray bytes("\xa3", 1);
    bytes += QCborValue(items).toCbor() + QCborValue(first).toCbor();
    bytes += QCborValue(QStringLiteral("other")).toCbor() + QCborValue(0).toCbor();
    bytes += QCborValue(items).toCbor() + QCborValue(QStringLiteral("not data")).toCbor();
    writeFile(bytes);
    {
        test::LogCapture log;
        Defaults defaults(dir());
        EXPECT_EQ(defaults.data(items), first);
        EXPECT_EQ(defaults.domain(Defaults::appDomain).value(items), first);
        defaults.set(QStringLiteral("other"), 1);
        defaults.flush();
        EXPECT_EQ(
            log.warnings(),
            QStringList(QStringLiteral("The settings file %1 names \"dock.items.v1\" twice: the first is "
                                       "used, and the others are left out of the next save.")
                            .arg(file())));
    }
    test::LogCapture log;
    Defaults again(dir());
    EXPECT_EQ(again.data(items), first);
    EXPECT_EQ(again.integer(QStringLiteral("other")), 1);
    EXPECT_TRUE(log.warnings().isEmpty()) << "saved with each key once";
}

// A file of many keys, some named more than once, is read and saved whole (built key by key, a map
// took time that grew with the square of their number: this file held the start for minutes).
// The message names the first few repeated keys and counts the rest.
TEST_F(DefaultsTest, AFileOfManyKeysIsReadAndSavedWhole)
{
    constexpr int keys = 100000;
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap();
    for (int i = 0; i < keys; ++i) {
        writer.append(QStringLiteral("k%1").arg(i));
        writer.append(i);
    }
    for (int i = 0; i < 8; ++i) {
        writer.append(QStringLiteral("k%1").arg(i));
        writer.append(-1);
    }
    writer.append(QStringLiteral("k0"));
    writer.append(-2);
    writer.endMap();
    writeFile(bytes);

    {
        test::LogCapture log;
        Defaults defaults(dir());
        EXPECT_EQ(defaults.integer(QStringLiteral("k0")), 0);
        EXPECT_EQ(defaults.integer(QStringLiteral("k7")), 7);
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings().constFirst().contains(QStringLiteral(
            "names \"k0\" 3 times, \"k1\" twice, \"k2\" twice, \"k3\" twice, \"k4\" twice, and "
            "3 more keys: the first of each is used")))
            << log.warnings().constFirst().toStdString();
        for (int i = 0; i < 10; ++i)
            defaults.set(QStringLiteral("k%1").arg(i * 1000), -i);
    }
    Defaults again(dir());
    EXPECT_EQ(again.domain(Defaults::appDomain).size(), keys);
    EXPECT_EQ(again.integer(QStringLiteral("k9000")), -9);
    EXPECT_EQ(again.integer(QStringLiteral("k99999")), 99999);
}

// A value moved to another key keeps its type and replaces what that key held; the key it left is
// empty, and the move reaches the file.
TEST_F(DefaultsTest, RenamingMovesAValueInPlaceOfAnother)
{
    {
        Defaults defaults(dir());
        defaults.set(QStringLiteral("items"), QByteArray("[1]"));
        defaults.set(QStringLiteral("items.kept"), QStringLiteral("older"));
        defaults.set(QStringLiteral("other"), 1);
        defaults.rename(QStringLiteral("items"), QStringLiteral("items.kept"));
        defaults.rename(QStringLiteral("missing"), QStringLiteral("other"));
    }
    Defaults again(dir());
    EXPECT_FALSE(again.contains(QStringLiteral("items")));
    EXPECT_EQ(again.object(QStringLiteral("items.kept")), QVariant(QByteArray("[1]")));
    EXPECT_EQ(again.integer(QStringLiteral("other")), 1);
}

TEST_F(DefaultsTest, UnreadableFilesAreKeptAndReadAsEmpty)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool keptAside;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"garbage", QByteArray("\xff\xfe not cbor at all"), true},
        {"not a map", QByteArray("\x83\x01\x02\x03"), true}, // the array [1, 2, 3]
        {"truncated", QByteArray("\xa1\x61"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir()).removeRecursively();
        writeFile(c.bytes);

        test::LogCapture log;
        Defaults defaults(dir());
        EXPECT_TRUE(defaults.domain(QStringLiteral("orvik")).isEmpty());
        defaults.set(QStringLiteral("k"), 1);
        defaults.flush();
        QFile kept(dir() + QStringLiteral("/orvik.cbor.corrupt"));
        EXPECT_EQ(kept.exists(), c.keptAside);
        // Said once, naming where the bytes went.
        EXPECT_EQ(log.warnings().size(), c.keptAside ? 1 : 0) << log.warnings().join(u'\n').toStdString();
        EXPECT_EQ(log.warningsContaining(kept.fileName()).size(), c.keptAside ? 1 : 0);
        if (c.keptAside) {
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
        }
        EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 1);
    }
}

// A domain the program only reads (an earlier app's, say) is never saved over, so it is found
// unreadable at every start.
TEST_F(DefaultsTest, UnreadableBytesAreKeptOnceHoweverOftenTheyAreRead)
{
    QDir().mkpath(dir());
    const auto writeDomain = [&](const QByteArray& bytes) {
        QFile file(dir() + QStringLiteral("/earlier.cbor"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto keptCopies = [&] {
        return QDir(dir()).entryList({QStringLiteral("earlier.cbor.corrupt*")}, QDir::Files).size();
    };
    writeDomain("\xff\xfe first");
    for (int start = 0; start < 3; ++start)
        EXPECT_TRUE(Defaults(dir()).domain(QStringLiteral("earlier")).isEmpty());
    EXPECT_EQ(keptCopies(), 1);

    // Other unreadable bytes are kept beside the first ones.
    writeDomain("\xff\xfe second");
    for (int start = 0; start < 2; ++start)
        Defaults(dir()).domain(QStringLiteral("earlier"));
    EXPECT_EQ(keptCopies(), 2);
}

// A read-only home or a full disk: the failure is said when it starts, not at every later
// change, and the changes are saved as soon as the file can be written again.
TEST_F(DefaultsTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndSavedLater)
{
    // A folder put in the file's place once it was read fails every write, even for root, who
    // ignores permissions.
    const QString path = dir() + QStringLiteral("/orvik.cbor");
    test::LogCapture log;
    Defaults defaults(dir());
    EXPECT_TRUE(defaults.canSave(Defaults::appDomain));
    ASSERT_TRUE(QDir().mkpath(path));
    for (int change = 1; change <= 3; ++change) {
        defaults.set(QStringLiteral("k"), change);
        defaults.flush();
    }
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(log.warnings().constFirst().contains(path));

    ASSERT_TRUE(QDir(path).removeRecursively());
    defaults.set(QStringLiteral("k"), 4);
    defaults.flush();
    EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 4);

    // A new failure after the recovery is a new report.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    defaults.set(QStringLiteral("k"), 5);
    defaults.flush();
    EXPECT_EQ(log.warnings().size(), 2);
}

// A change kept for later reaches the disk once it can take it, without another change: the
// failed write is tried again 2 s later, then at doubling waits of at most a minute.
TEST_F(DefaultsTest, AFailedWriteIsTriedAgainOnItsOwnUntilTheDiskTakesIt)
{
    const QString path = file();
    test::FakeClock clock;
    test::LogCapture log;
    Defaults defaults(dir(), clock);
    // A folder put in the file's place once it was read fails every write, as a full disk does,
    // even for root.
    ASSERT_TRUE(defaults.canSave(Defaults::appDomain));
    ASSERT_TRUE(QDir().mkpath(path));
    defaults.set(QStringLiteral("k"), 1);
    defaults.flush();
    EXPECT_TRUE(defaults.hasUnsavedChanges());

    // Still failing at 2, 6, 14, 30 and 62 s; after that a minute apart.
    for (const int waitMs : {2000, 4000, 8000, 16000, 32000}) {
        clock.advance(waitMs - 1);
        ASSERT_TRUE(QFileInfo(path).isDir());
        clock.advance(1);
    }
    ASSERT_TRUE(QDir(path).removeRecursively());
    clock.advance(Defaults::longestRetryMs - 1);
    EXPECT_FALSE(QFile::exists(path)) << "tried again before its time";
    clock.advance(1);
    EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 1);
    EXPECT_FALSE(defaults.hasUnsavedChanges());
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Cannot save the settings")).size(), 1);
    EXPECT_EQ(clock.activeTimers(), 0) << "still trying after the save";

    // A new failure starts again from the shortest wait.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    defaults.set(QStringLiteral("k"), 2);
    defaults.flush();
    ASSERT_TRUE(QDir(path).removeRecursively());
    clock.advance(Defaults::firstRetryMs);
    EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 2);
}

// What still cannot be written when the program ends is said once, as lost; nothing is tried
// after that.
TEST_F(DefaultsTest, ChangesThatCannotBeWrittenAtTheEndAreSaidToBeLostOnce)
{
    const QString path = file();
    test::FakeClock clock;
    test::LogCapture log;
    Defaults defaults(dir(), clock);
    EXPECT_TRUE(defaults.flushBeforeExit()) << "nothing pending";
    ASSERT_TRUE(defaults.canSave(Defaults::appDomain));
    ASSERT_TRUE(QDir().mkpath(path));
    defaults.set(QStringLiteral("k"), 1);
    defaults.set(QStringLiteral("k"), 1, QStringLiteral("com.apple.dock"));
    EXPECT_FALSE(defaults.flushBeforeExit());
    EXPECT_FALSE(defaults.flushBeforeExit());
    EXPECT_TRUE(defaults.hasUnsavedChanges(Defaults::appDomain));
    EXPECT_FALSE(defaults.hasUnsavedChanges(QStringLiteral("com.apple.dock")));

    const QStringList lost = log.warningsContaining(QStringLiteral("before the program ends"));
    ASSERT_EQ(lost.size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(lost.constFirst().contains(path));
    EXPECT_TRUE(lost.constFirst().contains(QStringLiteral("a folder, not a regular file")) ||
                lost.constFirst().contains(QStringLiteral("Is a directory")))
        << lost.constFirst().toStdString();
    EXPECT_EQ(clock.activeTimers(), 0);
}

// A link that leads nowhere in the settings file's place: the save that cannot follow it says
// where it leads, and once there is a folder there, the save goes through the link.
TEST_F(DefaultsTest, ASaveThroughADanglingLinkNamesWhereTheLinkLeads)
{
    const QString gone = homePath() + QStringLiteral("/gone");
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        {"an absolute link", gone + QStringLiteral("/orvik.cbor")},
        {"a relative link", QStringLiteral("../../gone/orvik.cbor")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir()).removeRecursively();
        QDir(gone).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        ASSERT_TRUE(QFile::link(c.target, file()));
        test::LogCapture log;
        Defaults defaults(dir());
        defaults.set(QStringLiteral("k"), 1);
        defaults.flush();
        ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        EXPECT_TRUE(log.warnings().constFirst().contains(
            QStringLiteral("(No such file or directory: it is a link to %1/orvik.cbor)").arg(gone)))
            << log.warnings().constFirst().toStdString();

        ASSERT_TRUE(QDir().mkpath(gone));
        defaults.set(QStringLiteral("k"), 2);
        defaults.flush();
        EXPECT_TRUE(QFileInfo(file()).isSymLink());
        EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 2);
    }
}

TEST_F(DefaultsTest, DomainNamesNeverLeaveTheFolder)
{
    Defaults defaults(dir());
    defaults.set(QStringLiteral("k"), 1, QStringLiteral("../escape"));
    defaults.set(QStringLiteral("k"), 1, QStringLiteral(".."));
    defaults.flush();
    EXPECT_FALSE(QFile::exists(configHome() + QStringLiteral("/escape.cbor")));
    EXPECT_FALSE(QFile::exists(configHome() + QStringLiteral("/orvik/...cbor")));
}

// What stands where the settings file should is never opened, however long opening it would
// wait or reading it would run, and never replaced; the defaults are used, and said once.
TEST_F(DefaultsTest, AnythingButARegularFileIsNeitherReadNorSavedOver)
{
    int server = -1;
    const auto closeServer = qScopeGuard([&] {
        if (server >= 0)
            ::close(server);
    });
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* said;
    } cases[] = {
        {"a FIFO",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "a FIFO"},
        {"a link to /dev/zero",
         [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "a character device"},
        {"a socket",
         [&server](const QString& path) {
             server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray native = QFile::encodeName(path);
             if (server < 0 || native.size() >= qsizetype(sizeof address.sun_path))
                 return false;
             std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
             return ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         },
         "a socket"},
        {"a folder", [](const QString& path) { return QDir().mkpath(path + QStringLiteral("/inside")); },
         "a folder"},
        {"a file beyond 64 MiB",
         [](const QString& path) {
             QFile file(path);
             // Sparse: no disk is used, and the size alone keeps it from being read.
             return file.open(QIODevice::WriteOnly) && file.write("\xa1\x61k\x01") == 4 &&
                    file.resize(65 * 1024 * 1024);
         },
         "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        ASSERT_TRUE(c.make(file()));
        QFileInfo before(file());

        test::LogCapture log;
        {
            Defaults defaults(dir());
            EXPECT_TRUE(defaults.domain(Defaults::appDomain).isEmpty());
            EXPECT_FALSE(defaults.canSave(Defaults::appDomain));
            defaults.set(QStringLiteral("k"), 2);
            EXPECT_EQ(defaults.integer(QStringLiteral("k")), 2) << "kept in memory";
            defaults.flush();
            EXPECT_EQ(defaults.fileWrites(), 0);
        }
        ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        EXPECT_TRUE(log.warnings().constFirst().contains(file()));
        EXPECT_TRUE(log.warnings().constFirst().contains(QLatin1String(c.said)))
            << log.warnings().constFirst().toStdString();
        EXPECT_TRUE(log.warnings().constFirst().contains(QLatin1String("nothing is saved over the file")));
        const QFileInfo after(file());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".corrupt")));
        if (server >= 0) {
            ::close(server);
            server = -1;
        }
    }
}

// A file or folder that cannot be opened for the permissions it has (chmod 000 by the user,
// checked as an unprivileged user even when the test runs as root) is never written over: the
// run keeps its changes in memory, and a later start that can read the file finds it as it was.
TEST_F(DefaultsTest, ASettingsFileThatCannotBeOpenedIsNeverSavedOver)
{
    const struct {
        const char* name;
        bool folderClosed;
        mode_t mode;
    } cases[] = {
        {"the file made unreadable", false, 0000},
        {"the folder made unsearchable", true, 0600},
        {"the folder made unreadable and unsearchable", true, 0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir()).removeRecursively();
        saveEarlierRun(1);
        const QByteArray saved = contents(file());
        ASSERT_FALSE(saved.isEmpty());
        const QString closed = c.folderClosed ? dir() : file();
        const unsigned openMode = permissions(closed);
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), c.mode), 0);

        test::LogCapture log;
        std::optional<Defaults> defaults;
        {
            test::UnprivilegedFiles unprivileged(homePath());
            if (!test::UnprivilegedFiles::cannotRead(file())) {
                ::chmod(QFile::encodeName(closed).constData(), openMode);
                GTEST_SKIP() << "this user reads files whatever their permissions";
            }
            defaults.emplace(dir());
            EXPECT_FALSE(defaults->contains(QStringLiteral("k")));
            defaults->set(QStringLiteral("k"), 2);
            defaults->flush();
            EXPECT_EQ(defaults->fileWrites(), 0);
        }
        // Open again while the run goes on (and written by a user who could): still nothing is
        // saved over the file.
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), openMode), 0);
        defaults->set(QStringLiteral("k"), 3);
        defaults.reset();
        EXPECT_EQ(log.warningsContaining(QStringLiteral("Permission denied")).size(), 1)
            << log.warnings().join(u'\n').toStdString();
        EXPECT_EQ(log.warnings().size(), 1) << "no failed save is reported on top";
        EXPECT_EQ(contents(file()), saved);
        EXPECT_EQ(Defaults(dir()).integer(QStringLiteral("k")), 1) << "a later start reads it again";
    }
}

// The copy of bytes that cannot be decoded keeps the file's permissions, and with no copy made
// the file is not saved over either.
TEST_F(DefaultsTest, UndecodableBytesAreKeptWithTheirPermissionsOrNotSavedOver)
{
    QDir().mkpath(dir());
    const QByteArray garbage("\xff\xfe private garbage");
    {
        QFile garbageFile(file());
        ASSERT_TRUE(garbageFile.open(QIODevice::WriteOnly));
        garbageFile.write(garbage);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0600), 0);
    {
        test::LogCapture log;
        Defaults defaults(dir());
        defaults.set(QStringLiteral("k"), 1);
    }
    EXPECT_EQ(contents(file() + QStringLiteral(".corrupt")), garbage);
    EXPECT_EQ(permissions(file() + QStringLiteral(".corrupt")), 0600u);
    EXPECT_EQ(permissions(file()), 0600u) << "the new file keeps the old one's permissions";

    // A folder the copy cannot be written into (checked as an unprivileged user).
    QDir(dir()).removeRecursively();
    QDir().mkpath(dir());
    {
        QFile garbageFile(file());
        ASSERT_TRUE(garbageFile.open(QIODevice::WriteOnly));
        garbageFile.write(garbage);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir()).constData(), 0555), 0);
    test::LogCapture log;
    std::optional<Defaults> defaults;
    {
        test::UnprivilegedFiles unprivileged(homePath());
        defaults.emplace(dir());
        defaults->domain(Defaults::appDomain);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir()).constData(), 0755), 0) << "writable again";
    defaults->set(QStringLiteral("k"), 1);
    defaults->flush();
    EXPECT_EQ(defaults->fileWrites(), 0);
    defaults.reset();
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().constFirst().contains(QLatin1String("cannot be kept")));
    EXPECT_EQ(contents(file()), garbage);
}

// Whatever the umask, nothing the defaults make can be written by the group or others.
TEST_F(DefaultsTest, FilesAndFoldersAreNeverMadeWritableForOthers)
{
    const mode_t previous = ::umask(0);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    const QString nested = homePath() + QStringLiteral("/fresh/config/orvik");
    {
        Defaults defaults(nested);
        defaults.set(QStringLiteral("k"), 1);
    }
    for (const QString& path :
         {homePath() + QStringLiteral("/fresh"), homePath() + QStringLiteral("/fresh/config"), nested,
          nested + QStringLiteral("/orvik.cbor")}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NE(permissions(path), 0u);
        EXPECT_EQ(permissions(path) & 022, 0u);
    }
}
