// The store's saved themes and theme files.
#include "model/DockStore.h"
#include "model/RandomLook.h"
#include "model/ThemeFile.h"
#include "model/ThemeLook.h"
#include "platform/files/AtomicFile.h"
#include "platform/FilePanels.h"
#include "platform/RandomSource.h"
#include "platform/files/StoredFile.h"

namespace orvik {

namespace {

// A theme file is a few hundred bytes; anything much larger is not one and is not read whole.
constexpr qint64 largestThemeFile = 1024 * 1024;

std::optional<DockTheme> readThemeFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const platform::StoredFile file = platform::StoredFile::read(url.toLocalFile(), largestThemeFile);
    if (file.state != platform::StoredFile::State::read)
        return std::nullopt;
    return ThemeFile::decode(file.bytes);
}

} // namespace

void DockStore::saveCurrentAsTheme(const QString& name)
{
    DockTheme theme = themeFromSettings(QUuid::createUuid(), name, m_settings);
    mutateSavedThemes([&](QList<DockTheme>& themes) { themes.append(std::move(theme)); });
}

void DockStore::deleteTheme(QUuid id)
{
    mutateSavedThemes([&](QList<DockTheme>& themes) {
        themes.removeIf([&](const DockTheme& theme) { return theme.id == id; });
    });
}

void DockStore::exportTheme(const DockTheme& theme)
{
    if (!m_services.filePanels)
        return;
    const QByteArray data = ThemeFile::encode(theme);
    platform::FilePanels::SaveRequest request;
    request.title = QStringLiteral("Export Theme");
    request.proposedName = ThemeFile::proposedFileName(theme.name);
    request.nameFilters = ThemeFile::saveNameFilters();
    request.defaultSuffix = ThemeFile::fileExtension;
    const std::optional<QUrl> url = m_services.filePanels->save(request);
    if (!url || !url->isLocalFile())
        return;
    // Written whole or not at all; a failed write leaves any earlier file as it was.
    platform::writeFileAtomically(url->toLocalFile(), data);
}

void DockStore::importThemes()
{
    if (!m_services.filePanels)
        return;
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Import Themes");
    request.nameFilters = ThemeFile::openNameFilters();
    request.allowsMultiple = true;
    const QList<QUrl> urls = m_services.filePanels->open(request);
    for (const QUrl& url : urls) {
        std::optional<DockTheme> theme = readThemeFile(url);
        if (!theme)
            continue;
        theme->id = QUuid::createUuid();
        mutateSavedThemes([&](QList<DockTheme>& themes) { themes.append(std::move(*theme)); });
    }
}

void DockStore::applyThemePreset(DockThemePreset preset)
{
    mutateSettings([&](DockSettings& settings) { applyPreset(preset, settings); });
}

void DockStore::applySavedTheme(const DockTheme& theme)
{
    // Changed in place like a preset: every application notifies and saves, also one that
    // changes nothing.
    mutateSettings([&](DockSettings& settings) { applyTheme(theme, settings); });
}

void DockStore::randomizeLook()
{
    platform::RandomSource& random = m_services.random ? *m_services.random : platform::RandomSource::system();
    mutateSettings([&](DockSettings& settings) { randomizeColors(settings, random); });
}

} // namespace orvik
