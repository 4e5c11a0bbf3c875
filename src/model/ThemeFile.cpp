#include "model/ThemeFile.h"

#include "model/SettingsRanges.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace orvik {

namespace {

bool isFinite(const CodableColor& color) {
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
           std::isfinite(color.a);
}

CodableColor clamped(const CodableColor& color) {
    const SettingRange& range = SettingsRanges::colorComponent;
    return {range.clamp(color.r), range.clamp(color.g), range.clamp(color.b), range.clamp(color.a)};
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
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Decoded<DockTheme> theme = DockTheme::fromJson(document.object());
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
    theme.iconSize = SettingsRanges::iconSize.clamp(theme.iconSize);
    theme.spacing = SettingsRanges::spacing.clamp(theme.spacing);
    theme.padding = SettingsRanges::padding.clamp(theme.padding);
    theme.cornerRadius = SettingsRanges::cornerRadius.clamp(theme.cornerRadius);
    theme.iconCornerFraction = SettingsRanges::iconCornerFraction.clamp(theme.iconCornerFraction);
    theme.magnificationScale = SettingsRanges::magnificationScale.clamp(theme.magnificationScale);
    theme.borderWidth = SettingsRanges::borderWidth.clamp(theme.borderWidth);
    theme.tint = orvik::clamped(theme.tint);
    theme.gradientEnd = orvik::clamped(theme.gradientEnd);
    theme.borderColor = orvik::clamped(theme.borderColor);
    theme.indicatorColor = orvik::clamped(theme.indicatorColor);
    theme.widgetTileColor = orvik::clamped(theme.widgetTileColor);
    return theme;
}

QString ThemeFile::proposedFileName(const QString& themeName) {
    QString name = themeName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QChar(u'\0'), QLatin1Char('-'));
    for (qsizetype i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('-');
    // An empty name would propose a hidden file.
    if (name.isEmpty())
        name = QStringLiteral("Theme");
    return name + QLatin1Char('.') + fileExtension;
}

} // namespace orvik
