#include "FuzzEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace orvik::fuzz {
namespace {

QTemporaryDir* folder = nullptr;

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void removeFolder()
{
    delete folder;
}

} // namespace

void setUp()
{
    if (folder)
        return;
    // Saving syncs the file to disk; in memory that costs nothing, on a disk it would make the
    // fuzzers of stored files a hundred times slower.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/orvik-fuzz-XXXXXX"));
    std::atexit(removeFolder);
    const QByteArray home = QFile::encodeName(folder->path());
    for (const char* sub : {"config", "data", "cache", "runtime", "apps"})
        QDir().mkpath(folder->path() + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_DATA_DIRS", home + "/apps");
    qputenv("XDG_CONFIG_DIRS", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik-fuzz-bus");
    qputenv("GIO_USE_VFS", "local");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("ORVIK_FUZZ_LOG"))
        qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "orvik-fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

QString scratchFolder()
{
    setUp();
    return folder->path();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort(); // the scratch folder is ours: failing here is a broken set-up, not a finding
    file.write(bytes);
}

} // namespace orvik::fuzz
