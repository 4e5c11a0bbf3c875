#include "system/ScriptTexts.h"

#include "platform/files/PrivateFolder.h"

namespace orvik::ScriptTexts {

QString musicArtworkPath() {
    const QString folder = platform::privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + musicArtworkFileName();
}

} // namespace orvik::ScriptTexts
