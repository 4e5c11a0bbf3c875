/*
 * Decides whether an animation shows no motion: a timed one needs a finite positive duration, a
 * spring must be able to move.
 */
#include "animation/Animation.h"

#include <cmath>

namespace orvik {

bool Animation::isImmediate() const
{
    switch (m_kind) {
    case Kind::Immediate:
        return true;
    case Kind::Timed:
        return !(std::isfinite(m_duration) && m_duration > 0.0);
    case Kind::Sprung:
        return m_spring.isInstant();
    }
    return true;
}

} // namespace orvik
