#include "widgets/tiles/TileLayout.h"

namespace orvik {

double TileLayout::scaledSize() const
{
    if (!(size > 0))
        return 0;
    return size * (1 + 0.45 * (height / size - 1));
}

} // namespace orvik
