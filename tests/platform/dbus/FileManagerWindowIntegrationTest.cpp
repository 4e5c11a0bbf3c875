// Showing files in the file manager on a private session bus: a file manager that implements
// org.freedesktop.FileManager1 is asked to show exactly the files; without one on the bus, the
// desktop's folder handler (a fixture launcher that records what it is given) opens their folder.
#include "platform/linux/dbus/FileManagerWindow.h"

#include "TempHomeTest.h"
#include "XTestClient.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

namespace orvik::test {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");

// A file manager on the bus that records what it was asked to show.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    QString startupId = QStringLiteral("unset");

public slots:
    void ShowItems(const QStringList& uris, const QString& startup)
    {
        shown << uris;
        startupId = startup;
    }
};

class FileManagerWindowIntegrationTest : public TempHomeTest {};

TEST_F(FileManagerWindowIntegrationTest, TheFileManagerOnTheBusIsAskedToShowTheFiles)
{
    RecordingFileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(serviceName));
    const QString report = writeFile(QStringLiteral("Documents/my report.pdf"), "x");
    platform::FileManagerWindow::showItems({QUrl::fromLocalFile(report)});
    EXPECT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QString::fromUtf8(QUrl::fromLocalFile(report).toEncoded())});
    EXPECT_EQ(manager.startupId, QString());
    bus.unregisterService(serviceName);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(FileManagerWindowIntegrationTest, WithoutAFileManagerOnTheBusTheFolderHandlerOpensTheFolder)
{
    const QString marker = homePath() + QStringLiteral("/folder-handler-got");
    writeFile(QStringLiteral(".local/share/applications/orvik-test-folders.desktop"),
              "[Desktop Entry]\nType=Application\nName=Folders\nMimeType=inode/directory;\n"
              "Exec=/usr/bin/ln -s %f " +
                  QFile::encodeName(marker) + "\n");
    writeFile(QStringLiteral(".config/mimeapps.list"),
              "[Default Applications]\ninode/directory=orvik-test-folders.desktop\n");
    const QString report = writeFile(QStringLiteral("Documents/report.pdf"), "x");
    platform::FileManagerWindow::showItems({QUrl::fromLocalFile(report)});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(marker).isSymLink(); }, 10000));
    EXPECT_EQ(QFileInfo(marker).symLinkTarget(), homePath() + QStringLiteral("/Documents"));
}

} // namespace
} // namespace orvik::test

#include "FileManagerWindowIntegrationTest.moc"
