/*
 * Tests XdgAutostart, the login item kept as a desktop entry in the user's autostart folder under
 * a config home, with a list of system folders below it. execValue turns a program path into an
 * Exec= value and execProgram reads the program back. setEnabled writes, removes or hides the user
 * entry, and isEnabled weighs the user entry and the system entries against this item's program
 * path. Every test runs in a temporary home, so the real session's autostart folder is never
 * touched.
 */
#include "platform/linux/gio/XdgAutostart.h"

#include "TempHomeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvik;
using platform::XdgAutostart;

namespace {

class XdgAutostartTest : public test::TempHomeTest {
protected:
    // A folder inside the temporary home that stands for a system-wide XDG config folder.
    QString systemDir() const { return homePath() + QStringLiteral("/etc-xdg"); }
    XdgAutostart autostart(const QString& executable)
    {
        // Each item gets the test's config home and this single system folder, so tests can place
        // a system entry under etc-xdg/autostart.
        return XdgAutostart(executable, configHome(), QStringList{systemDir()});
    }
    static QByteArray read(const QString& path)
    {
        // An absent or unreadable file reads as empty, so checks on it fail instead of erroring.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(XdgAutostartTest, ExecValuesAreQuotedAndEscapedAndReadBackAsTheSameProgram)
{
    struct Case {
        QString path;
        QString exec;
    };
    // Quoting appears only when the path needs it. "/opt/100%/orvik" stays bare but has its '%'
    // doubled, since '%' starts a field code. One backslash becomes two inside the quotes, then
    // four for the key file. '$' becomes "\\$" in the file. Non-ASCII letters need neither quoting
    // nor escaping.
    const Case cases[] = {
        {QStringLiteral("/usr/bin/orvik"), QStringLiteral("/usr/bin/orvik")},
        {QStringLiteral("/opt/My Apps/orvik"), QStringLiteral("\"/opt/My Apps/orvik\"")},
        {QStringLiteral("/opt/100%/orvik"), QStringLiteral("/opt/100%%/orvik")},
        // Inside the quotes ", `, $ and \ are escaped; then every backslash once more for the key file.
        {QStringLiteral("/opt/a$b/c`d/e\"f"), QStringLiteral("\"/opt/a\\\\$b/c\\\\`d/e\\\\\"f\"")},
        {QStringLiteral("/opt/back\\slash"), QStringLiteral("\"/opt/back\\\\\\\\slash\"")},
        {QStringLiteral("/tmp/x; rm -rf ~ #"), QStringLiteral("\"/tmp/x; rm -rf ~ #\"")},
        {QStringLiteral("/tmp/it's (a) <b>|&*?"), QStringLiteral("\"/tmp/it's (a) <b>|&*?\"")},
        {QStringLiteral("/opt/Ørvik/ünïcode"), QStringLiteral("/opt/Ørvik/ünïcode")},
    };
    for (const Case& c : cases) {
        const std::optional<QString> exec = XdgAutostart::execValue(c.path);
        ASSERT_TRUE(exec) << c.path.toStdString();
        EXPECT_EQ(*exec, c.exec) << c.path.toStdString();
        // execProgram undoes both layers of escaping and gives back exactly the original path.
        EXPECT_EQ(XdgAutostart::execProgram(*exec), c.path) << c.path.toStdString();
    }
}

TEST_F(XdgAutostartTest, PathsWithControlCharactersOrNotAbsoluteAreRefusedAndNothingIsWritten)
{
    // Refused: newline (which would add a key to the file), carriage return, tab, DEL, NUL, the C1
    // control U+0085, a bare name that is not absolute, and the empty string.
    for (const QString& path :
         {QStringLiteral("/opt/a\nX-Injected=1"), QStringLiteral("/opt/a\rb"),
          QStringLiteral("/opt/tab\there"), QStringLiteral("/opt/del\x7f"),
          QStringLiteral("/opt/nul") + QChar(0) + QStringLiteral("x"),
          QStringLiteral("/opt/c1") + QChar(0x85), QStringLiteral("orvik"), QString()}) {
        EXPECT_FALSE(XdgAutostart::execValue(path)) << path.toStdString();
        // An item built from such a path still exists, but it can never be switched on or write a
        // file.
        XdgAutostart item = autostart(path);
        EXPECT_FALSE(item.setEnabled(true));
        EXPECT_FALSE(QFileInfo::exists(item.userEntryPath()));
        EXPECT_FALSE(item.isEnabled());
    }
}

TEST_F(XdgAutostartTest, RegisteringWritesTheEntryAndUnregisteringRemovesOrHidesIt)
{
    const QString program = homePath() + QStringLiteral("/My Apps/orvik");
    XdgAutostart item = autostart(program);
    // The temporary home starts with no entry in either folder.
    EXPECT_FALSE(item.isEnabled());
    // Removing an entry that is not there is a success.
    EXPECT_TRUE(item.setEnabled(false));

    ASSERT_TRUE(item.setEnabled(true));
    // The entry is always orvik.desktop in the autostart folder of the config home given to the
    // constructor.
    EXPECT_EQ(item.userEntryPath(), configHome() + QStringLiteral("/autostart/orvik.desktop"));
    const QByteArray written = read(item.userEntryPath());
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\nType=Application\nName=Orvik\n"));
    // The program path has a space, so Exec holds it quoted.
    EXPECT_TRUE(written.contains("\nExec=\"" + program.toUtf8() + "\"\n"));
    EXPECT_TRUE(item.isEnabled());
    // Another build of the program at another path is not this login item.
    EXPECT_FALSE(autostart(QStringLiteral("/usr/bin/orvik")).isEnabled());

    // With no system entry behind it, switching off deletes the user file.
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(item.userEntryPath()));
    EXPECT_FALSE(item.isEnabled());

    // A system-wide entry is hidden by a user entry, not left to start the program.
    writeFile(QStringLiteral("etc-xdg/autostart/orvik.desktop"),
              "[Desktop Entry]\nType=Application\nName=Orvik\nExec=\"" + program.toUtf8() + "\"\n");
    // A system entry that runs this program counts as enabled even without a user entry.
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    // The user folder ranks above the system folders, so a user entry with Hidden=true is what
    // turns the system one off.
    EXPECT_TRUE(read(item.userEntryPath()).contains("\nHidden=true\n"));
    EXPECT_FALSE(item.isEnabled());
    // Switching on again replaces the hiding entry, so the program counts as enabled once more.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
}

// Each write replaces the same user file. Hidden=true, X-GNOME-Autostart-enabled=false, Type=Link
// and text that is no key file each leave the item off.
TEST_F(XdgAutostartTest, EntriesTurnedOffInTheFileDoNotCount)
{
    const QString program = QStringLiteral("/usr/bin/orvik");
    XdgAutostart item = autostart(program);
    for (const QByteArray& extra :
         {QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        writeFile(QStringLiteral(".config/autostart/orvik.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=/usr/bin/orvik\n" + extra);
        EXPECT_FALSE(item.isEnabled()) << extra.toStdString();
    }
    writeFile(QStringLiteral(".config/autostart/orvik.desktop"),
              "[Desktop Entry]\nType=Link\nExec=/usr/bin/orvik\n");
    EXPECT_FALSE(item.isEnabled());
    writeFile(QStringLiteral(".config/autostart/orvik.desktop"), "not a key file\n");
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(XdgAutostartTest, AnUnwritableFolderFailsTheRegistration)
{
    // The autostart folder's place is taken by a file.
    writeFile(QStringLiteral(".config/autostart"), "x");
    XdgAutostart item = autostart(QStringLiteral("/usr/bin/orvik"));
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.isEnabled());
}
