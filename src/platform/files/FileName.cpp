#include "platform/files/FileName.h"

namespace orvik::platform {

bool isSingleFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace orvik::platform
