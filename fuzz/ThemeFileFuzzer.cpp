// Theme files from other users (.orviktheme, the earlier app's .halvotheme, plain JSON): a theme
// decoded from one holds only finite numbers inside the settings' ranges, and exports and imports
// again unchanged.
#include "model/ThemeFile.h"

#include "support/FuzzEnvironment.h"

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const auto theme = ThemeFile::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!theme)
        return 0;
    if (!ThemeFile::isFinite(*theme) || !(ThemeFile::clamped(*theme) == *theme))
        std::abort();
    const auto again = ThemeFile::decode(ThemeFile::encode(*theme));
    if (!again || !(*again == *theme))
        std::abort();
    const QString name = ThemeFile::proposedFileName(theme->name);
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)))
        std::abort();
    return 0;
}
