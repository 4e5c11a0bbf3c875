/*
 * Runs a FUSE script under the system Python as a child process and mounts it for a test,
 * switching its fault through a control file in a temporary folder. mount starts the script with
 * the mount point and the control file's path, then polls the mount table until the mount point
 * shows up; setFault creates or removes the control file; the destructor clears the fault,
 * unmounts lazily and waits for the script to end.
 */
#include "ScriptedFileSystem.h"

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
    return folder.filePath(QStringLiteral("fault"));
}

} // namespace

ScriptedFileSystem::ScriptedFileSystem(QString script, QString mountPoint, QStringList arguments)
    : m_script(std::move(script))
    , m_mountPoint(std::move(mountPoint))
    , m_arguments(std::move(arguments))
{}

ScriptedFileSystem::~ScriptedFileSystem()
{
    // Whatever waits on it is let go first.
    setFault(false);
    if (m_mounted)
        QProcess::execute(QStringLiteral("fusermount"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    // After the unmount the script has ten seconds to end before it is killed.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString ScriptedFileSystem::unavailable()
{
    // The effective user id is checked, so a setuid run counts as root.
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("mounting a FUSE file system needs root and /dev/fuse");
    // Asked of Python once for the whole test program, not before every test.
    static const bool hasFusepy =
        QFileInfo(python).isExecutable() &&
        QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import fusepy")}) == 0;
    if (!hasFusepy)
        return QStringLiteral("python3-fusepy is not installed");
    return {};
}

bool ScriptedFileSystem::mount()
{
    QDir().mkpath(m_mountPoint);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The script's path is fixed at build time from ORVIK_TESTS_SOURCE_DIR; the mount point and
    // control file come before the test's own arguments.
    m_process.start(python, QStringList{QStringLiteral(ORVIK_TESTS_SOURCE_DIR "/support/") + m_script, m_mountPoint,
                                        controlFile(m_controlFolder)} +
                                m_arguments);
    m_mounted = QTest::qWaitFor(
        [this] {
            QFile mounts(QStringLiteral("/proc/self/mounts"));
            return mounts.open(QIODevice::ReadOnly) &&
                   mounts.readAll().contains(" " + QFile::encodeName(m_mountPoint) + " ");
        },
        20000);
    return m_mounted;
}

void ScriptedFileSystem::setFault(bool on)
{
    // Off means the file is absent; removing a file that is not there changes nothing.
    if (!on) {
        QFile::remove(controlFile(m_controlFolder));
        return;
    }
    QFile control(controlFile(m_controlFolder));
    // Opening for writing creates the file empty: only its existence matters to the script.
    control.open(QIODevice::WriteOnly);
}

} // namespace orvik::test
