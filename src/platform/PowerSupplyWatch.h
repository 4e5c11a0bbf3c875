#pragma once

#include <QObject>

namespace orvik::platform {

// The kernel's word that the machine's power supplies may have changed (a battery put in or taken
// out, a charger plugged in, a new charge), so that a reader of an empty list of batteries can
// wait for it instead of reading the list again at an interval.
class PowerSupplyWatch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PowerSupplyWatch() override = default;

    // False where the kernel's reports cannot be heard (a sandbox that forbids the socket): the
    // reader must keep reading at its interval. May turn false later, announced by changed().
    virtual bool canReportChanges() const = 0;

signals:
    // Some power supply came, went or changed (read them again to know which).
    void changed();
};

} // namespace orvik::platform
