#include "widgets/tiles/AppLocale.h"

namespace orvik {

const QLocale& appLocale()
{
    static const QLocale locale(QStringLiteral("en"));
    return locale;
}

} // namespace orvik
