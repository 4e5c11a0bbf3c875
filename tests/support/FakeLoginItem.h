#pragma once

#include "platform/LoginItem.h"

#include <QList>

namespace orvik::test {

// A login item whose registration a test sets and can make fail; it records the requests.
class FakeLoginItem : public platform::LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override
    {
        requests.append(on);
        if (failing)
            return false;
        enabled = on;
        return true;
    }

    bool enabled = false;
    bool failing = false;
    QList<bool> requests;
};

} // namespace orvik::test
