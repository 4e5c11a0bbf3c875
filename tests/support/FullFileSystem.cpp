#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace orvik::test {
namespace {

// The system's Python, which has the FUSE module.
const QString python = QStringLiteral("/usr/bin/python3");

QString controlFile(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("full"));
}

} // namespace

FullFileSystem::FullFileSystem(QString mountPoint, int capacity)
    : m_mountPoint(std::move(mountPoint))
    , m_capacity(capacity)
{}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("fusermount"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString FullFileSystem::unavailable()
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("mounting a FUSE file system needs root and /dev/fuse");
    if (!QFileInfo(python).isExecutable() ||
        QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import fusepy")}) != 0)
        return QStringLiteral("python3-fusepy is not installed");
    return {};
}

bool FullFileSystem::mount()
{
    QDir().mkpath(m_mountPoint);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(python, {QStringLiteral(ORVIK_TESTS_SOURCE_DIR "/support/full_file_system.py"),
                             m_mountPoint, controlFile(m_controlFolder), QString::number(m_capacity)});
    m_mounted = QTest::qWaitFor(
        [this] {
            QFile mounts(QStringLiteral("/proc/self/mounts"));
            return mounts.open(QIODevice::ReadOnly) &&
                   mounts.readAll().contains(" " + QFile::encodeName(m_mountPoint) + " ");
        },
        20000);
    return m_mounted;
}

void FullFileSystem::fill()
{
    QFile control(controlFile(m_controlFolder));
    control.open(QIODevice::WriteOnly);
}

void FullFileSystem::free()
{
    QFile::remove(controlFile(m_controlFolder));
}

} // namespace orvik::test
