#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvik::test {

// A disk that fills up and frees again at the test's word: a file system in memory mounted with
// FUSE (support/full_file_system.py, python3-fusepy) at a folder of the test's choice, which
// refuses to grow past `capacity` bytes (ENOSPC) while it is full. Unmounted when it goes.
class FullFileSystem {
public:
    explicit FullFileSystem(QString mountPoint, int capacity = 4096);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    // Why it cannot be mounted here (it needs root, /dev/fuse and fusepy), for GTEST_SKIP; empty
    // when it can.
    static QString unavailable();

    // Mounts it (making the folder); false when it did not appear within a few seconds.
    bool mount();
    void fill();
    void free();

private:
    QString m_mountPoint;
    int m_capacity;
    QTemporaryDir m_controlFolder;
    QProcess m_process;
    bool m_mounted = false;
};

} // namespace orvik::test
