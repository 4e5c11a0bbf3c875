// A program whose GUI thread may never come back to its event loop, for the termination-signal
// tests. It installs the termination signals with a last-resort file and says "ready"; then, by
// its first argument:
//   loop   runs its event loop and quits on the signal, as the dock does;
//   stuck  never returns to the event loop (a GUI thread held by a hang);
//   done   finishes its termination routine at once, and is then held all the same.
// Arguments: <mode> <last-resort path> <last-resort bytes>
#include "platform/linux/kernel/TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using orvik::platform::TerminationSignals;

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    QCoreApplication app(argc, argv);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    TerminationSignals::setLastResortFile(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]),
                                          QStringLiteral("the test's settings"));
    const bool loop = std::strcmp(argv[1], "loop") == 0;
    if (std::strcmp(argv[1], "done") == 0)
        TerminationSignals::setTerminationDone();
    std::puts("ready");
    std::fflush(stdout);
    if (loop)
        return app.exec();
    for (;;)
        ::sleep(1);
}
