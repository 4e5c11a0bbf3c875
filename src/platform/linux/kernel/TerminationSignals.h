#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace orvik::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered in the event loop (through a
// self-pipe), so the program can flush its settings and restore what it changed before it
// quits instead of dying mid-write.
//
// A GUI thread that is stuck never gets to the event loop, so the signals are also watched by a
// thread of their own. When the termination routine has not finished `graceMs` after a signal,
// that thread writes the last-resort file it was given (what the routine would have restored),
// says so on standard error and ends the process by the signal; when the routine has finished
// but the process still runs, it ends it with status 0.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int graceMs = 3000;

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The file to write if the GUI thread cannot finish the termination routine, its bytes, and
    // what it holds for the message ("the system Dock's settings"); an empty path means none.
    // Kept until replaced.
    static void setLastResortFile(const QString& path, const QByteArray& bytes, const QString& description);
    // The termination routine has done its work: nothing is written for it any more.
    static void setTerminationDone();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orvik::platform
