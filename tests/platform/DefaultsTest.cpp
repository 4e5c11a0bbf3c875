#include "platform/Defaults.h"

#include "LogCapture.h"
#include "TempHomeTest.h"

#include <QDir>
#include <QFile>

using namespace orvik;
using platform::Defaults;

class DefaultsTest : public test::TempHomeTest {
protected:
    QString dir() const { return configHome() + QStringLiteral("/orvik"); }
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
        QDir().mkpath(dir());
        QFile file(dir() + QStringLiteral("/orvik.cbor"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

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
    // A folder in the file's place fails every write, even for root, who ignores permissions.
    const QString path = dir() + QStringLiteral("/orvik.cbor");
    ASSERT_TRUE(QDir().mkpath(path));
    test::LogCapture log;
    Defaults defaults(dir());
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

TEST_F(DefaultsTest, DomainNamesNeverLeaveTheFolder)
{
    Defaults defaults(dir());
    defaults.set(QStringLiteral("k"), 1, QStringLiteral("../escape"));
    defaults.set(QStringLiteral("k"), 1, QStringLiteral(".."));
    defaults.flush();
    EXPECT_FALSE(QFile::exists(configHome() + QStringLiteral("/escape.cbor")));
    EXPECT_FALSE(QFile::exists(configHome() + QStringLiteral("/orvik/...cbor")));
}
