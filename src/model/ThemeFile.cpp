/*
 * Turns a DockTheme into indented JSON bytes and back, with decoding acting as a gate. A parse
 * error, a document that is not an object, a failed DockTheme::fromJson or any non-finite number
 * gives no theme. A theme that passes is clamped through SettingsRanges before it is returned.
 * proposedFileName stands apart from the codec and only shapes an export name.
 */
#include "model/ThemeFile.h"

#include "model/SettingsRanges.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace orvik {

namespace {

// All four channels must be finite. ThemeFile::isFinite reaches this through the orvik:: qualifier
// because its own member of the same name would otherwise hide it.
bool isFinite(const CodableColor& color) {
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
           std::isfinite(color.a);
}

} // namespace

QStringList ThemeFile::openNameFilters() {
    return {QStringLiteral("Orvik theme (*.orviktheme *.halvotheme *.json)")};
}

QStringList ThemeFile::saveNameFilters() {
    return {QStringLiteral("Orvik theme (*.orviktheme)")};
}

QByteArray ThemeFile::encode(const DockTheme& theme) {
    // QJsonObject keeps its keys sorted, so the indented document lists them in sorted order.
    return QJsonDocument(theme.toJson()).toJson(QJsonDocument::Indented);
}

std::optional<DockTheme> ThemeFile::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A syntax error or a top-level array stops here, before DockTheme sees the data.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Decoded<DockTheme> theme = DockTheme::fromJson(document.object());
    // Finiteness is checked before clamping, so one NaN or infinity rejects the whole file.
    if (!theme.ok() || !isFinite(theme.value()))
        return std::nullopt;
    return clamped(std::move(theme).value());
}

bool ThemeFile::isFinite(const DockTheme& theme) {
    return std::isfinite(theme.iconSize) && std::isfinite(theme.spacing) && std::isfinite(theme.padding) &&
           std::isfinite(theme.cornerRadius) && std::isfinite(theme.iconCornerFraction) &&
           std::isfinite(theme.magnificationScale) && std::isfinite(theme.borderWidth) &&
           orvik::isFinite(theme.tint) && orvik::isFinite(theme.gradientEnd) &&
           orvik::isFinite(theme.borderColor) && orvik::isFinite(theme.indicatorColor) &&
           orvik::isFinite(theme.widgetTileColor);
}

DockTheme ThemeFile::clamped(DockTheme theme) {
    // The list that SettingsRanges::clamp fills is discarded; only the clamped theme leaves this
    // function.
    QStringList clamped;
    SettingsRanges::clamp(theme, clamped);
    return theme;
}

QString ThemeFile::proposedFileName(const QString& themeName) {
    QString name = themeName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QChar(u'\0'), QLatin1Char('-'));
    // Only the leading run of dots is replaced, so "..a.b" becomes "--a.b" and an all-dot name
    // becomes all dashes. After this, only an empty input can still be empty.
    for (qsizetype i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('-');
    // An empty name would propose a hidden file.
    if (name.isEmpty())
        name = QStringLiteral("Theme");
    return name + QLatin1Char('.') + fileExtension;
}

} // namespace orvik
