#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace orvik::test {

// While it lives, the calling thread, and the threads it starts meanwhile, meet the file system
// as an ordinary user ("nobody") would, so that a test run as root finds a file of mode 000
// unreadable as the user would. The folders from `reachable` up to the root are opened to
// everyone (the test's own temporary folder is private), so that user can reach what the test
// made for it. For a test run as an ordinary user it changes nothing.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const QString& reachable)
    {
        if (::geteuid() != 0)
            return;
        for (QDir folder(reachable); !folder.isRoot(); folder.setPath(QFileInfo(folder.path()).path())) {
            QFile::setPermissions(folder.path(), QFileInfo(folder.path()).permissions() | QFile::ReadOther |
                                                     QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        }
        ::setfsgid(nobody);
        ::setfsuid(nobody);
        m_acting = true;
    }
    ~OrdinaryUser()
    {
        if (!m_acting)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr unsigned nobody = 65534;
    bool m_acting = false;
};

} // namespace orvik::test
