#pragma once

#include "model/BackgroundStyle.h"
#include "model/CodableColor.h"
#include "model/Decoded.h"
#include "model/IndicatorStyle.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

namespace orvik {

namespace json {
struct LeftOut;
}

// A named look: the appearance subset of DockSettings (the 17 fields after `name`, each with
// the meaning of the settings field of the same name).
struct DockTheme {
    QUuid id;
    QString name;
    double iconSize = 52;
    double spacing = 6;
    double padding = 8;
    double cornerRadius = 22;
    bool customIconShape = true;
    double iconCornerFraction = 0.5;
    bool magnification = true;
    double magnificationScale = 1.6;
    BackgroundStyle backgroundStyle = BackgroundStyle::solid;
    CodableColor tint{0.11, 0.11, 0.122, 0.94};
    CodableColor gradientEnd{0.25, 0.1, 0.35, 0.6};
    CodableColor borderColor{1, 1, 1, 0.08};
    double borderWidth = 1;
    bool shadow = true;
    CodableColor indicatorColor{1, 1, 1, 0.85};
    CodableColor widgetTileColor{0.17, 0.17, 0.185, 1};
    IndicatorStyle indicatorStyle = IndicatorStyle::dot;

    static constexpr int fieldCount = 19;

    // All 19 keys; the id as upper-case UUID text.
    QJsonObject toJson() const;
    // Strict: all 19 keys required with the right types; other keys ignored.
    static Decoded<DockTheme> fromJson(const QJsonValue& json);

    static QJsonArray listToJson(const QList<DockTheme>& themes);
    static Decoded<QList<DockTheme>> listFromJson(const QJsonValue& json);
    // The same, leaving out the themes that cannot be read (noted in `leftOut`).
    static Decoded<QList<DockTheme>> readableListFromJson(const QJsonValue& json, json::LeftOut& leftOut);

    friend bool operator==(const DockTheme&, const DockTheme&) = default;
};

size_t qHash(const DockTheme& theme, size_t seed = 0) noexcept;

} // namespace orvik
