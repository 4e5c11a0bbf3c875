#pragma once

#include "ScriptedFileSystem.h"

namespace orvik::test {

// A disk that fills up and frees again at the test's word: a file system in memory mounted with
// FUSE (support/full_file_system.py) at a folder of the test's choice, which refuses to grow past
// `capacity` bytes (ENOSPC) while it is full.
class FullFileSystem : public ScriptedFileSystem {
public:
    explicit FullFileSystem(QString mountPoint, int capacity = 4096)
        : ScriptedFileSystem(QStringLiteral("full_file_system.py"), std::move(mountPoint),
                             {QString::number(capacity)})
    {}

    void fill() { setFault(true); }
    void free() { setFault(false); }
};

} // namespace orvik::test
