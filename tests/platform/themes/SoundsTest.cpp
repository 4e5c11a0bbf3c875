#include "platform/Sounds.h"
#include "platform/linux/themes/CanberraSounds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace orvik::test {
namespace {

using platform::Sounds;

// Every sound the dock asks for can be played from the freedesktop theme that every desktop
// installs, even when the desktop's own theme lacks the most fitting event.
TEST(SoundsTest, EveryDockSoundHasAnEventInTheFreedesktopTheme) {
    const QString theme = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    if (!QFileInfo(theme).isDir())
        GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    for (const char* name : {"Pop", "Glass", "drag to trash", "empty trash", "poof item off dock"}) {
        const QStringList ids = Sounds::themeEventIds(QString::fromLatin1(name));
        ASSERT_FALSE(ids.isEmpty()) << name;
        const bool found = std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
            return QFileInfo::exists(theme + id + QStringLiteral(".oga"));
        });
        EXPECT_TRUE(found) << name << ": " << qPrintable(ids.join(u' '));
    }
}

bool libraryIsLoaded(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Making the sounds costs the start nothing: libcanberra and its codecs are loaded by the first
// sound played, not before.
TEST(SoundsTest, LibcanberraIsLoadedByTheFirstSoundPlayed) {
    // Runs before the tests that play sounds: nothing may have loaded libcanberra yet.
    platform::CanberraSounds sounds;
    sounds.beep();
    sounds.play(QStringLiteral("Basso")); // no theme event: nothing to play
    EXPECT_FALSE(libraryIsLoaded("libcanberra.so"));
    sounds.play(QStringLiteral("Glass"));
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libcanberra.so.0")) &&
        !libraryIsLoaded("libcanberra.so"))
        GTEST_SKIP() << "libcanberra is not installed";
    EXPECT_TRUE(libraryIsLoaded("libcanberra.so"));
}

TEST(SoundsTest, UnknownNamesPlayNothing) {
    for (const char* name : {"", "pop", "Basso", "drag to trash.aif"})
        EXPECT_TRUE(Sounds::themeEventIds(QString::fromLatin1(name)).isEmpty()) << name;
    // Without a sound device, playing returns at once and does no harm.
    platform::CanberraSounds sounds;
    sounds.play(QStringLiteral("Glass"));
    sounds.play(QStringLiteral("Basso"));
    sounds.beep();
}

// What standard error receives while `work` runs.
QByteArray standardErrorOf(const std::function<void()>& work)
{
    std::fflush(stderr);
    char path[] = "/tmp/orvik-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return "no temporary file";
    ::unlink(path);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QByteArray said(4096, '\0');
    const ssize_t size = ::pread(file, said.data(), said.size(), 0);
    ::close(file);
    said.resize(size > 0 ? size : 0);
    return said;
}

// On a machine without a sound card alsa-lib would print its own lines ("ALSA lib … Unknown PCM
// default") at every sound; the dock promises standard error only for real failures.
TEST(SoundsTest, TheSoundLibrariesPrintNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libasound.so.2")))
        GTEST_SKIP() << "alsa-lib is not installed";
    const QByteArray said = standardErrorOf([] {
        platform::CanberraSounds sounds;
        sounds.play(QStringLiteral("Glass"));
        sounds.play(QStringLiteral("poof item off dock"));
    });
    EXPECT_TRUE(said.isEmpty()) << said.constData();
}

// libcanberra is opened only when a sound plays: without it, or with a library that lacks its
// functions, no sound context is made and playing returns at once, as without a sound device.
TEST(SoundsTest, AMissingOrForeignLibraryPlaysNothing) {
    for (const char* library : {"libcanberra-not-installed.so.0", "libm.so.6"}) {
        SCOPED_TRACE(library);
        platform::CanberraSounds sounds{QByteArray(library)};
        sounds.play(QStringLiteral("Glass"));
        sounds.play(QStringLiteral("Pop"));
        sounds.beep();
        EXPECT_FALSE(sounds.canPlay());
    }
    // The real library, where it is installed, does give a context, device or none.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libcanberra.so.0")))
        return;
    platform::CanberraSounds sounds;
    EXPECT_FALSE(sounds.canPlay());
    sounds.play(QStringLiteral("Glass"));
    EXPECT_TRUE(sounds.canPlay());
}

} // namespace
} // namespace orvik::test
