#pragma once

#include <QLocale>

namespace orvik {

// The locale of the weekday names the widgets write: the language the program's texts are in.
// Orvik ships its texts in English only, so this is English whatever the user's locale; dates
// and times that are not names follow the user's locale instead.
const QLocale& appLocale();

} // namespace orvik
