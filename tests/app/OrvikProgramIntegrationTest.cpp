// The real program, started as a user would start it, in an empty home on a private X server.
#include "model/DockStore.h"
#include "platform/Defaults.h"

#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace orvik;

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(3000);
    return process.readAllStandardOutput();
}

// The windows of process `pid` whose type is the dock type.
bool hasDockWindow(qint64 pid)
{
    const QList<QByteArray> windows =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
            .split('\n');
    for (const QByteArray& window : windows) {
        if (window.trimmed().isEmpty())
            continue;
        const QByteArray type =
            run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(window.trimmed()),
                                          QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type.contains("_NET_WM_WINDOW_TYPE_DOCK"))
            return true;
    }
    return false;
}

} // namespace

class OrvikProgramIntegrationTest : public test::TempHomeTest {};

TEST_F(OrvikProgramIntegrationTest, ShowsTheDockAndKeepsTheFirstStartStateThroughATerminationSignal)
{
    QProcess orvik;
    orvik.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    orvik.start(QStringLiteral(ORVIK_BINARY), {});
    ASSERT_TRUE(orvik.waitForStarted(5000));

    bool shown = false;
    for (QDeadlineTimer deadline(20000); !shown && !deadline.hasExpired();) {
        QTest::qWait(200);
        shown = hasDockWindow(orvik.processId());
    }
    EXPECT_TRUE(shown) << "no dock window appeared";

    // SIGTERM must end the program through its event loop, writing what it holds.
    orvik.terminate();
    ASSERT_TRUE(orvik.waitForFinished(10000));
    EXPECT_EQ(orvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvik.exitCode(), 0);

    const QString file = configHome() + QStringLiteral("/orvik/orvik.cbor");
    ASSERT_TRUE(QFile::exists(file));
    platform::Defaults saved(configHome() + QStringLiteral("/orvik"));
    EXPECT_TRUE(saved.boolValue(DockStore::halvoMigrationKey));
    const QJsonArray items = QJsonDocument::fromJson(saved.data(DockStore::itemsKey)).array();
    EXPECT_FALSE(items.isEmpty()) << "the first-start items were not saved";
    EXPECT_TRUE(saved.contains(DockStore::settingsKey));
}
