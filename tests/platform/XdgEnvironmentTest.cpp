/*
 * Checks how the XDG base-directory variables are filtered. absolutePart decides which part of a
 * single value or a colon list survives, and ignoreRelativePaths applies that to the process
 * environment. leaveOutDataFolders drops data folders that a caller's predicate flags, and
 * dataFoldersForPrograms gives the value for programs the dock starts. The two environment tests
 * save each variable they touch and restore it at the end, because the process environment is
 * shared by every test in the binary.
 */
#include "platform/XdgEnvironment.h"

#include <gtest/gtest.h>

#include <QList>
#include <QtGlobal>

#include <optional>

namespace orvik::test {
namespace {

using platform::XdgEnvironment;

// The base-directory rules take absolute paths only; anything else is as if unset.
TEST(XdgEnvironmentTest, RelativePathsAreIgnoredAndListsKeepTheirAbsoluteEntries)
{
    // kept is nullopt when nothing absolute remains. For example,
    // "share:/usr/share:../x::/opt/share" loses "share", "../x" and the empty entry between the
    // two colons, and the rest is joined back with ':'. A leading space makes " /home/u" relative.
    const struct {
        const char* value;
        bool isList;
        std::optional<QByteArray> kept;
    } cases[] = {
        {"/home/u/.config", false, QByteArray("/home/u/.config")},
        {"relcfg", false, std::nullopt},
        {"./relcfg", false, std::nullopt},
        {"~/.config", false, std::nullopt},
        {" /home/u", false, std::nullopt},
        {"/usr/local/share:/usr/share", true, QByteArray("/usr/local/share:/usr/share")},
        {"share:/usr/share:../x::/opt/share", true, QByteArray("/usr/share:/opt/share")},
        {"share:data", true, std::nullopt},
        {":", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // isList decides whether colons split the value; a single value such as "/home/u/.config"
        // is judged whole.
        EXPECT_EQ(XdgEnvironment::absolutePart(c.value, c.isList), c.kept);
    }
}

TEST(XdgEnvironmentTest, TheProcessEnvironmentIsSetRightForEveryReader)
{
    // Every variable this test sets, empties or unsets, so all of them are saved and put back.
    const char* const names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "XDG_DATA_DIRS",   "XDG_CONFIG_DIRS", "XDG_STATE_HOME"};
    // The optional keeps "unset" apart from "set but empty", so restoring does not turn an unset
    // variable into an empty one.
    QList<QPair<const char*, std::optional<QByteArray>>> saved;
    for (const char* name : names)
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});

    // One value of each kind: relative single, absolute single, empty, relative runtime dir, mixed
    // list, relative list, and unset.
    qputenv("XDG_CONFIG_HOME", "relcfg");
    qputenv("XDG_DATA_HOME", "/abs/data");
    qputenv("XDG_CACHE_HOME", "");
    qputenv("XDG_RUNTIME_DIR", "run");
    qputenv("XDG_DATA_DIRS", "share:/usr/share");
    qputenv("XDG_CONFIG_DIRS", "etc/xdg");
    qunsetenv("XDG_STATE_HOME");
    // Expected result: relative single values become unset, the absolute one stays, the empty one
    // stays set, and the mixed list keeps only "/usr/share".
    XdgEnvironment::ignoreRelativePaths();
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    EXPECT_EQ(qgetenv("XDG_DATA_HOME"), "/abs/data");
    EXPECT_TRUE(qEnvironmentVariableIsSet("XDG_CACHE_HOME")) << "an empty value is the rules' own unset";
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    EXPECT_EQ(qgetenv("XDG_DATA_DIRS"), "/usr/share");
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CONFIG_DIRS"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_STATE_HOME"));

    // Puts each variable back as it was, unsetting those that had no value before.
    for (const auto& [name, value] : saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

// Data folders on a mount that may stop answering are left out of what the dock reads, and kept
// for the programs it starts; the rules' defaults are judged when the variable is unset.
TEST(XdgEnvironmentTest, DataFoldersOnMountsThatMayStallAreLeftOut)
{
    // Saved as an optional so an unset variable is restored as unset.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("XDG_DATA_DIRS") ? std::optional(qgetenv("XDG_DATA_DIRS")) : std::nullopt;
    // stalling lists the folders the predicate reports. read is what XDG_DATA_DIRS holds
    // afterwards (nullopt means unset). forPrograms is what dataFoldersForPrograms returns
    // (nullopt means nothing was left out).
    const struct {
        const char* name;
        std::optional<QByteArray> value;
        QList<QByteArray> stalling;
        std::optional<QByteArray> read;
        std::optional<QByteArray> forPrograms;
    } cases[] = {
        {"none stalls",
         QByteArray("/opt/share:/usr/share"),
         {},
         QByteArray("/opt/share:/usr/share"),
         std::nullopt},
        {"one stalls",
         QByteArray("/net/share:/usr/share:"),
         {"/net/share"},
         QByteArray("/usr/share"),
         QByteArray("/net/share:/usr/share:")},
        {"all stall",
         QByteArray("/net/share"),
         {"/net/share"},
         QByteArray("/nonexistent"),
         QByteArray("/net/share")},
        {"unset, a default stalls",
         std::nullopt,
         {"/usr/local/share/"},
         QByteArray("/usr/share/"),
         QByteArray()},
        {"unset, none stalls", std::nullopt, {}, std::nullopt, std::nullopt},
    };
    // Cases run in order on the same variable, so each one sets or unsets it first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value)
            qputenv("XDG_DATA_DIRS", *c.value);
        else
            qunsetenv("XDG_DATA_DIRS");
        // The predicate stands in for a mount check by looking each folder up in the case's list,
        // compared byte for byte, trailing slash included.
        XdgEnvironment::leaveOutDataFolders(
            [&](const QByteArray& folder) { return c.stalling.contains(folder); });
        // When every folder stalls, the variable is expected to hold "/nonexistent" rather than be
        // unset. In the unset case with a stalling default, the remaining default "/usr/share/" is
        // written out.
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_DATA_DIRS") ? std::optional(qgetenv("XDG_DATA_DIRS"))
                                                             : std::nullopt,
                  c.read);
        // Programs get the original value, even an empty one when the variable was unset and a
        // default stalled; nullopt only when nothing was dropped.
        EXPECT_EQ(XdgEnvironment::dataFoldersForPrograms(), c.forPrograms);
    }
    // Restores the variable as it was before the cases ran.
    if (saved)
        qputenv("XDG_DATA_DIRS", *saved);
    else
        qunsetenv("XDG_DATA_DIRS");
}

} // namespace
} // namespace orvik::test
