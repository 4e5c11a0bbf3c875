#include "platform/linux/filework/FileWorker.h"

#include "platform/linux/filework/FileWorkerProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace orvik::platform {
namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

int FileWorker::run(int argumentCount, char** arguments)
{
    // Gone with the dock, even when it is killed; a thread waiting on a mount holds only this
    // process, until the mount answers.
    pid_t parent = 0;
    for (int i = 1; i + 1 < argumentCount; ++i) {
        if (std::strcmp(arguments[i], "--parent") == 0)
            parent = pid_t(std::atol(arguments[i + 1]));
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parent <= 0 || ::getppid() != parent)
        return 1;

    std::mutex answering;
    QByteArray received;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(buffer, got);
        bool broken = false;
        while (std::optional<FileWorkerProtocol::Frame> request =
                   FileWorkerProtocol::takeFrame(received, FileWorkerProtocol::maxFrameBytes, broken)) {
            std::thread([request = std::move(request->message), &answering] {
                const QByteArray answer = FileWorkerProtocol::frame(FileWorkerProtocol::answer(request));
                const std::lock_guard lock(answering);
                if (!writeAll(STDOUT_FILENO, answer))
                    ::_exit(0); // the dock has stopped listening
            }).detach();
        }
        if (broken)
            break;
    }
    // The dock is done with this worker: nothing it still waits for is wanted any more.
    ::_exit(0);
}

} // namespace orvik::platform
