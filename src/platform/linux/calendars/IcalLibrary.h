#pragma once

namespace orvik::platform {

// libical is opened when the first calendar file is read, not linked: a dock without a calendar
// tile never loads it, nor the Unicode libraries it needs. IcalLibrary.cpp defines each libical
// function the calendar code calls as a call into the opened library.

// Opens libical on the first call (from any thread); true when it and every function the
// calendar code calls are there. Until it has answered true no other libical function may be
// called.
bool icalLibraryLoaded();

} // namespace orvik::platform
