// The dock's saved state survives being killed at any moment: a child changes settings, items,
// custom icons and the shelf in a loop, saving each change, and is killed with SIGKILL at random
// moments. After every kill the defaults file must read without falling back, hold one
// generation the child reached (the last it reported or the one it was saving), with settings
// and items of that same generation, and custom icons that are complete copies. The next start
// must load that state.
//
// ORVIK_CRASH_KILLS sets the number of kills (default 10); scripts/crash-consistency runs 500.
#include "model/DockItem.h"
#include "model/DockStore.h"
#include "model/JsonCodec.h"
#include "platform/files/Defaults.h"
#include "widgets/ShelfStore.h"

#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace orvik::test {
namespace {

class CrashConsistencyTest : public TempHomeTest {};

// The last generation the child reported on its standard output ("ready N" or "N").
std::optional<qint64> lastReported(const QByteArray& output)
{
    std::optional<qint64> last;
    for (QByteArray line : output.split('\n')) {
        if (line.startsWith("ready "))
            line = line.mid(6);
        bool ok = false;
        const qint64 value = line.toLongLong(&ok);
        if (ok)
            last = value;
    }
    return last;
}

TEST_F(CrashConsistencyTest, aKillAtAnyMomentLeavesAStateTheChildReached)
{
    const int kills = qEnvironmentVariableIsSet("ORVIK_CRASH_KILLS")
                          ? qEnvironmentVariableIntValue("ORVIK_CRASH_KILLS")
                          : 10;
    const QString iconA = writeFile(QStringLiteral("a.png"), QByteArray(3000, 'A'));
    const QString iconB = writeFile(QStringLiteral("b.png"), QByteArray(70000, 'B'));
    QStringList shelfFiles;
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        shelfFiles << writeFile(QString::fromLatin1(name), "x");
    const QString configFolder = configHome() + QStringLiteral("/orvik");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "random seed " << seed);

    qint64 onDisk = 0;
    qint64 generationsSaved = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(ORVIK_STORE_CHURN), QStringList{iconA, iconB} + shelfFiles);
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains('\n') && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.startsWith("ready "))
            << output.constData() << child.readAllStandardError().constData();
        // The start loaded what the previous child left, without falling back.
        ASSERT_EQ(output.mid(6, output.indexOf('\n') - 6).toLongLong(), onDisk);

        // Killed while it is busy saving: after its first generation, at a random moment.
        const auto generationsDone = [&output] { return output.count('\n') - 1; };
        waited.restart();
        while (generationsDone() < 1 && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(20000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        output += child.readAllStandardOutput();
        const qint64 reported = lastReported(output).value_or(onDisk);

        // Nothing was unreadable: no copy of a corrupt file, no value kept aside.
        EXPECT_TRUE(QDir(configFolder).entryList({QStringLiteral("*.corrupt*")}, QDir::Files).isEmpty());
        platform::Defaults defaults(configFolder);
        const QVariantMap stored = defaults.domain(platform::Defaults::appDomain);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            ASSERT_FALSE(it.key().endsWith(DockStore::unreadableSuffix)) << it.key().toStdString();

        if (!defaults.contains(DockStore::settingsKey)) {
            // Killed before its first save: nothing may have been reported saved either.
            ASSERT_EQ(reported, 0);
            ASSERT_EQ(onDisk, 0);
            continue;
        }
        const auto settingsJson = parseJson(defaults.data(DockStore::settingsKey));
        ASSERT_TRUE(settingsJson.ok() && settingsJson->isObject());
        const auto settings = DockStore::mergeStoredSettings(settingsJson->toObject());
        ASSERT_TRUE(settings);
        const auto itemsJson = parseJson(defaults.data(DockStore::itemsKey));
        ASSERT_TRUE(itemsJson.ok());
        const auto items = DockItem::listFromJson(*itemsJson);
        ASSERT_TRUE(items.ok());

        const qint64 generation = settings->weatherCity.toLongLong();
        // The last generation reported, or the next one, whose save had finished when it died.
        ASSERT_TRUE(generation == reported || generation == reported + 1)
            << "on disk " << generation << ", reported " << reported;
        if (generation > 0) {
            ASSERT_FALSE(items->isEmpty());
            const auto* spacer = items->constFirst().kind.asSpacer();
            ASSERT_TRUE(spacer);
            ASSERT_EQ(spacer->width, double(generation)) << "settings and items of different saves";
            ASSERT_EQ(items->size(), 1 + generation % 4);
        }

        const QVariantMap icons = defaults.dictionary(DockStore::customIconsKey);
        for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
            QFile copy(it.value().toString());
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
            const QByteArray bytes = copy.readAll();
            ASSERT_TRUE(bytes == QByteArray(3000, 'A') || bytes == QByteArray(70000, 'B'))
                << "a custom icon copy is incomplete: " << bytes.size() << " bytes";
        }
        for (const QVariant& path : defaults.array(ShelfStore::defaultsKey))
            ASSERT_TRUE(shelfFiles.contains(path.toString())) << path.toString().toStdString();

        generationsSaved += generation - onDisk;
        onDisk = generation;
    }
    std::printf("crash consistency: %d kills survived, %lld generations saved, none torn\n", kills,
                static_cast<long long>(generationsSaved));
}

} // namespace
} // namespace orvik::test
