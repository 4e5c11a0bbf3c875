#pragma once

#include <QString>

namespace orvik::platform {

// A folder that only this user can enter, for files that must not be seen or replaced by other
// users of the machine (what a shared temporary folder would otherwise hold):
// "$XDG_RUNTIME_DIR/orvik" when the runtime folder is usable, else "$XDG_CACHE_HOME/orvik/private".
//
// Created with mode 0700 on first use; an existing one must be a real folder (not a link) owned
// by this user, and loses any access of others. Empty when no such folder can be had.
QString privateFolder();

} // namespace orvik::platform
