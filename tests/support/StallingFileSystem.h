#pragma once

#include "ScriptedFileSystem.h"

namespace orvik::test {

// A mount that stops answering at the test's word, as a network share or a file-system daemon
// that hangs: a small file system mounted with FUSE (support/stalling_file_system.py) holding
// the folder "Stack" with "a.txt" and "b.txt", and the folder "Apps" with "app.desktop", a
// launcher ("Far App") that its owner may run. While it stalls, every look at a file but at its
// root, every listing and every read waits in the kernel.
class StallingFileSystem : public ScriptedFileSystem {
public:
    explicit StallingFileSystem(QString mountPoint)
        : ScriptedFileSystem(QStringLiteral("stalling_file_system.py"), std::move(mountPoint))
    {}

    void stall() { setFault(true); }
    void release() { setFault(false); }
};

} // namespace orvik::test
