#pragma once

#include <QString>

namespace orvik::test {

// While it lives, this thread reaches files as an unprivileged user would, so that a file made
// unreadable with chmod is unreadable even to a test that runs as root: as root, the thread's
// file-system user and group become "nobody" (setfsuid, which also drops root's power over
// permissions), and `home` is opened for others to pass through; as anyone else nothing changes.
class UnprivilegedFiles {
public:
    explicit UnprivilegedFiles(const QString& home);
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

    // Whether `path` cannot be opened for reading now; a test whose premise fails skips.
    static bool cannotRead(const QString& path);

private:
    QString m_home;
    bool m_switched = false;
    unsigned m_homeMode = 0;
};

} // namespace orvik::test
