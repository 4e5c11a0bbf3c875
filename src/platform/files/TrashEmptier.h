#pragma once

#include "platform/files/Trash.h"

#include <QObject>

namespace orvik::platform {

// Empties the Trash away from the GUI thread and says when it has really finished. A Trash of
// many thousands of items, or one on a slow mount, takes as long as it takes; meanwhile the
// dock goes on, and whoever shows the Trash can keep it full until the end.
class TrashEmptier : public QObject {
    Q_OBJECT

public:
    explicit TrashEmptier(QObject* parent = nullptr);
    ~TrashEmptier() override;

    // The one the script runner starts and the Trash monitor watches.
    static TrashEmptier& shared();

    // Starts erasing what `trash` holds at this moment. While an emptying runs, another request
    // changes nothing (it would find the same items) and answers false.
    bool start(const Trash& trash);
    bool isEmptying() const { return m_emptying; }

signals:
    // The emptying has ended; `complete` is false when something could not be erased.
    void finished(bool complete);

private:
    bool m_emptying = false;
};

} // namespace orvik::platform
