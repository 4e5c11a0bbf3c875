/*
 * Tests LauncherRefusals, which beeps once for every call to tell and, for refused launchers that
 * still exist, shows one alert. The alert names the first such file, counts the rest, and says why
 * it was refused for a start or a pin act. Names in the alert are wrapped in Unicode isolates. A
 * refusal that arrives while the alert is still open only beeps.
 */
#include "FakeAlerts.h"
#include "FakeSounds.h"
#include "QtGTestPrinters.h"

#include "system/LauncherRefusals.h"

#include <gtest/gtest.h>

using namespace orvik;
using platform::LauncherTrust;

namespace {

using Act = LauncherRefusals::Act;

// A launcher path with a doubled extension lying in a downloads folder, used by most cases.
const QString download = QStringLiteral("/home/ann/Downloads/report.pdf.desktop");

TEST(LauncherRefusalsTest, TheAlertNamesTheFileWhereItLiesAndWhatWouldMakeItTrusted)
{
    // U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE. Wrapping a name in them
    // keeps its text direction from reordering the sentence around it.
    const QChar isolate(0x2068);
    const QChar isolateEnd(0x2069);
    const auto named = [&](const QString& text) { return isolate + text + isolateEnd; };
    // Each case gives the act, the refused launchers with their trust verdicts, the exact message,
    // and a piece of text the explanation must contain.
    const struct {
        const char* name;
        Act act;
        QList<RefusedLauncher> refused;
        QString message;
        QString explanationHas; // empty: no alert, the beep alone
    } cases[] = {
        {"a click on a download",
         Act::start,
         {{download, LauncherTrust::notExecutable}},
         QStringLiteral("The launcher “%1” was not started.").arg(named("report.pdf.desktop")),
         QStringLiteral("It lies in %1, outside the applications folders, and is not marked as executable.")
             .arg(named("/home/ann/Downloads"))},
        {"a drop of a file others may write",
         Act::pin,
         {{download, LauncherTrust::othersMayWrite}},
         QStringLiteral("The launcher “%1” was not added to the dock.").arg(named("report.pdf.desktop")),
         QStringLiteral("other users may change it")},
        {"another user's",
         Act::pin,
         {{download, LauncherTrust::notUsersOwn}},
         QStringLiteral("The launcher “%1” was not added to the dock.").arg(named("report.pdf.desktop")),
         QStringLiteral("belongs to another user. To use it, copy it into your applications folder")},
        {"the first launcher that exists is explained, the others counted",
         Act::pin,
         {{QStringLiteral("/gone.desktop"), LauncherTrust::notALauncher},
          {download, LauncherTrust::notExecutable},
          {QStringLiteral("/tmp/b.desktop"), LauncherTrust::othersMayWrite},
          {QStringLiteral("/tmp/c.desktop"), LauncherTrust::notExecutable}},
         QStringLiteral("The launcher “%1” and 2 more were not added to the dock.")
             .arg(named("report.pdf.desktop")),
         QStringLiteral("chmod u+x")},
        // A name that would show its ending reversed is shown as written, set apart from the
        // sentence around it.
        {"a name with a right-to-left override",
         Act::start,
         {{QStringLiteral("/tmp/invoice\u202Efdp.desktop"), LauncherTrust::notExecutable}},
         QStringLiteral("The launcher “%1” was not started.").arg(named("invoicefdp.desktop")),
         QStringLiteral("It lies in %1").arg(named("/tmp"))},
        {"a launcher that is gone is no news", Act::start, {{download, LauncherTrust::notALauncher}}, {}, {}},
    };
    // Each case gets fresh fakes, so beep and alert counts never carry over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSounds sounds;
        test::FakeAlerts alerts;
        LauncherRefusals refusals(sounds, alerts);
        refusals.tell(c.act, c.refused);
        // There is one beep per tell, whatever the number of launchers: the four-launcher case
        // still beeps once.
        EXPECT_EQ(sounds.beeps(), 1);
        if (c.explanationHas.isEmpty()) {
            EXPECT_TRUE(alerts.shown().isEmpty());
            continue;
        }
        // In the four-launcher case the gone one is skipped, report.pdf.desktop is explained, and
        // the two after it are counted as "2 more".
        ASSERT_EQ(alerts.shown().size(), 1);
        const platform::Alert& alert = alerts.shown().first();
        EXPECT_EQ(alert.messageText, c.message);
        // Only a part of the explanation is checked; on failure the whole text is printed.
        EXPECT_TRUE(alert.informativeText.contains(c.explanationHas)) << alert.informativeText.toStdString();
        // Nothing in it runs the file.
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    }
}

// The alert waits in a loop of its own, in which more refusals may come (a second click).
class RefusingAgainAlerts : public test::FakeAlerts {
public:
    // Lets a test call tell again while the first alert's runModal is running, as a second click
    // during a modal loop would.
    int runModal(const platform::Alert& alert) override
    {
        // The condition holds only while nothing has been shown yet, so the hook fires inside the
        // first alert and not in later ones.
        if (again && shown().isEmpty())
            again();
        return FakeAlerts::runModal(alert);
    }
    std::function<void()> again;
};

TEST(LauncherRefusalsTest, ARefusalWhileTheAlertIsOpenOnlyBeeps)
{
    test::FakeSounds sounds;
    RefusingAgainAlerts alerts;
    LauncherRefusals refusals(sounds, alerts);
    alerts.again = [&] { refusals.tell(Act::start, {{download, LauncherTrust::notExecutable}}); };
    // The outer tell opens the alert, and the nested tell runs inside it: two beeps, yet only one
    // alert.
    refusals.tell(Act::start, {{download, LauncherTrust::notExecutable}});
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(sounds.beeps(), 2);

    // Once it is closed, the next one is explained again.
    alerts.again = nullptr;
    // With the hook cleared, this refusal comes after the first alert has closed, so it gets an
    // alert of its own.
    refusals.tell(Act::start, {{download, LauncherTrust::notExecutable}});
    EXPECT_EQ(alerts.shown().size(), 2);
}

} // namespace
