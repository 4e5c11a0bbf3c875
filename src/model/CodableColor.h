#pragma once

#include "model/Decoded.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>

namespace orvik {

// A colour as sRGB red, green, blue and alpha in 0..1, the form in which every colour of the
// settings and themes is kept. Drawing code turns it into a QColor (outside the model).
struct CodableColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    // {"r": .., "g": .., "b": .., "a": ..}
    QJsonObject toJson() const;
    // Needs all four members as numbers; other members are ignored.
    static Decoded<CodableColor> fromJson(const QJsonValue& json);

    friend bool operator==(const CodableColor&, const CodableColor&) = default;
};

size_t qHash(const CodableColor& color, size_t seed = 0) noexcept;

} // namespace orvik
