#include "platform/Sounds.h"
#include "platform/linux/CanberraSounds.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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

TEST(SoundsTest, UnknownNamesPlayNothing) {
    for (const char* name : {"", "pop", "Basso", "drag to trash.aif"})
        EXPECT_TRUE(Sounds::themeEventIds(QString::fromLatin1(name)).isEmpty()) << name;
    // Without a sound device, playing returns at once and does no harm.
    platform::CanberraSounds sounds;
    sounds.play(QStringLiteral("Glass"));
    sounds.play(QStringLiteral("Basso"));
    sounds.beep();
}

} // namespace
} // namespace orvik::test
