#include "platform/files/TrashEmptier.h"

#include "platform/Background.h"

namespace orvik::platform {

TrashEmptier::TrashEmptier(QObject* parent)
    : QObject(parent) {}

TrashEmptier::~TrashEmptier() = default;

TrashEmptier& TrashEmptier::shared() {
    static auto* emptier = new TrashEmptier;
    return *emptier;
}

bool TrashEmptier::start(const Trash& trash) {
    if (m_emptying)
        return false;
    m_emptying = true;
    // Only what is there now goes. The listing itself runs on the worker, as a trash folder may
    // stall; items trashed between now and then are told by the time of their information.
    const qint64 began = Trash::fileClockNs();
    runInBackground(
        this, [trash, began] { return trash.erase(trash.snapshot(began)); },
        [this](bool complete) {
            m_emptying = false;
            emit finished(complete);
        });
    return true;
}

} // namespace orvik::platform
