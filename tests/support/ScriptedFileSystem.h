#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvik::test {

// A file system of the tests' own: a script of support/ served with FUSE (python3-fusepy),
// mounted at a folder of the test's choice. The script turns a fault on while its control file
// exists (the script's second argument), so that a test switches the fault with setFault(). It is
// unmounted when it goes.
class ScriptedFileSystem {
public:
    // `script` is a file name in support/; `arguments` follow the mount point and control file.
    ScriptedFileSystem(QString script, QString mountPoint, QStringList arguments = {});
    ~ScriptedFileSystem();
    ScriptedFileSystem(const ScriptedFileSystem&) = delete;
    ScriptedFileSystem& operator=(const ScriptedFileSystem&) = delete;

    // Why one cannot be mounted here (it needs root, /dev/fuse and fusepy), for GTEST_SKIP; empty
    // when it can.
    static QString unavailable();

    // Mounts it (making the folder); false when it did not appear within a few seconds.
    bool mount();
    void setFault(bool on);

    const QString& mountPoint() const { return m_mountPoint; }

private:
    QString m_script;
    QString m_mountPoint;
    QStringList m_arguments;
    QTemporaryDir m_controlFolder;
    QProcess m_process;
    bool m_mounted = false;
};

} // namespace orvik::test
