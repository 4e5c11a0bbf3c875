#pragma once

namespace orvik::platform {

// The file worker: a process of its own that does the dock's work on files that lie on mounts
// that may stop answering (FileWorkProcess starts it). It reads requests from its standard input
// and writes answers to its standard output (FileWorkerProtocol), each request on a thread of
// its own, so that one that waits holds up no other. It ends at once when its input closes or
// the dock goes, whatever its threads wait for.
class FileWorker {
public:
    // The worker's main(): `arguments` as main() has them ("--parent <pid>": the dock).
    static int run(int argumentCount, char** arguments);
};

} // namespace orvik::platform
