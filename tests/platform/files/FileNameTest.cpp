/*
 * Checks that homeAbbreviated shows a path as "~" or "~/…" only when it is the home folder or lies
 * inside it, so "/home/anna" stays whole for a home of "/home/ann".
 */
#include "platform/files/FileName.h"

#include <gtest/gtest.h>

using namespace orvik::platform;

TEST(FileName, HomeIsAbbreviatedOnlyAtAWholeFolder)
{
    const QString home = QStringLiteral("/home/ann");
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/ann", "~"},
        {"/home/ann/Icons", "~/Icons"},
        {"/home/anna/Icons", "/home/anna/Icons"},
        {"/opt/icons", "/opt/icons"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeAbbreviated(QString::fromUtf8(c.path), home), QString::fromUtf8(c.shown)) << c.path;
    // A home of "/" would turn every path into "~…".
    EXPECT_EQ(homeAbbreviated(QStringLiteral("/etc"), QStringLiteral("/")), QStringLiteral("/etc"));
}
