#pragma once

#include <QObject>

class QSocketNotifier;

namespace orvik::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered in the event loop (through a
// self-pipe), so the program can flush its settings and restore what it changed before it
// quits instead of dying mid-write.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orvik::platform
