// orvik-file-worker: the dock's work on files of mounts that may stop answering, in a process of
// its own (platform/linux/filework/FileWorker.h).
#include "platform/linux/filework/FileWorker.h"

int main(int argc, char** argv)
{
    return orvik::platform::FileWorker::run(argc, argv);
}
