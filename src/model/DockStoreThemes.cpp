// The store's saved themes and theme files.
#include "model/DockStore.h"
#include "model/RandomLook.h"
#include "model/ThemeFile.h"
#include "model/ThemeLook.h"
#include "platform/FilePanels.h"
#include "platform/folders/FileWork.h"
#include "platform/RandomSource.h"

namespace orvik {

namespace {

// A theme file is a few hundred bytes; anything much larger is not one and is not read whole.
constexpr qint64 largestThemeFile = 1024 * 1024;

} // namespace

// The new theme gets a fresh id and its name is not compared with the saved ones, so saving twice
// under one name keeps two separate themes.
void DockStore::saveCurrentAsTheme(const QString& name)
{
    DockTheme theme = themeFromSettings(QUuid::createUuid(), name, m_settings);
    mutateSavedThemes([&](QList<DockTheme>& themes) { themes.append(std::move(theme)); });
}

// Removes every theme that carries this id; an id that matches none leaves the list's contents as
// they were.
void DockStore::deleteTheme(QUuid id)
{
    mutateSavedThemes([&](QList<DockTheme>& themes) {
        themes.removeIf([&](const DockTheme& theme) { return theme.id == id; });
    });
}

// Returns without writing when there is no file panel service, when the panel is cancelled, or
// when the chosen URL is not a local file. The write's result is ignored by the empty callback.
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
    files().writeFile(url->toLocalFile(), data, this, [](const std::optional<QString>&) {});
}

// Only local files among the chosen URLs are kept.
void DockStore::importThemes()
{
    if (!m_services.filePanels)
        return;
    platform::FilePanels::OpenRequest request;
    request.title = QStringLiteral("Import Themes");
    request.nameFilters = ThemeFile::openNameFilters();
    request.allowsMultiple = true;
    QStringList paths;
    for (const QUrl& url : m_services.filePanels->open(request)) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // Each distinct path is read once, but decoding walks the full list, so a path listed twice
    // adds two themes.
    QStringList unique = paths;
    unique.removeDuplicates();
    // The first lambda starts the reads, passing on the answer handler; the second receives a map
    // from path to bytes.
    platform::FileWork::gather<std::optional<QByteArray>>(
        unique, themeReadMs, this,
        [&work = files(), unique, this](auto answered) {
            work.readFiles(unique, largestThemeFile, this, std::move(answered));
        },
        [this, paths](const QHash<QString, std::optional<QByteArray>>& read) {
            for (const QString& path : paths) {
                // A path missing from the map gives std::nullopt, so an unanswered or failed read
                // is skipped just like an undecodable file.
                const std::optional<QByteArray> bytes = read.value(path);
                std::optional<DockTheme> theme = bytes ? ThemeFile::decode(*bytes) : std::nullopt;
                if (!theme)
                    continue;
                // The id stored in the file is replaced, so importing the same file twice gives
                // two themes with distinct ids.
                theme->id = QUuid::createUuid();
                mutateSavedThemes([&](QList<DockTheme>& themes) { themes.append(std::move(*theme)); });
            }
        });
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

// Uses the random source in the services when one is set, and the system source otherwise.
void DockStore::randomizeLook()
{
    platform::RandomSource& random = m_services.random ? *m_services.random : platform::RandomSource::system();
    mutateSettings([&](DockSettings& settings) { randomizeColors(settings, random); });
}

} // namespace orvik
