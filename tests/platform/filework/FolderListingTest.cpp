// Ordering a folder's entries as a stack shows them.
#include "platform/linux/filework/FolderListing.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace orvik::platform {
namespace {

using Order = FolderListing::Order;

// Turns the index list from order back into names; the default limit of 1000 exceeds every list
// used here.
QStringList ordered(const std::vector<FolderListing::Entry>& entries, Order sort, int limit = 1000)
{
    QStringList names;
    for (const int index : FolderListing::order(entries, sort, limit))
        names << entries[size_t(index)].name;
    return names;
}

// Each entry gets its extension from extensionOf, the distant-past date and its name in UTF-8, so
// entries sort by name and kind alone until a test sets dates.
std::vector<FolderListing::Entry> entriesNamed(const QStringList& names)
{
    std::vector<FolderListing::Entry> entries;
    for (const QString& name : names)
        entries.push_back(
            {name, FolderListing::extensionOf(name), FolderListing::distantPast, name.toUtf8()});
    return entries;
}

// Name order compares digit runs by value and ignores case, with a fixed order between names that
// differ only in case. Kind order puts entries without an extension first, then sorts by extension
// as text: "archive.tar.gz" files under "gz", ahead of "md", "pdf" and "txt".
TEST(FolderListingOrder, SortsLikeAPersonReadsNames)
{
    struct Case {
        Order sort;
        QStringList listed; // in the order the file system gives them
        QStringList expected;
    };
    const Case cases[] = {
        // Numbers by value, letters without regard to case.
        {Order::name, {"File 10", "file 2", "File 1", "b", "A"}, {"A", "b", "File 1", "file 2", "File 10"}},
        {Order::name, {"img12.png", "img2.png", "IMG1.png"}, {"IMG1.png", "img2.png", "img12.png"}},
        // The same letters in another case come in a fixed order, whatever the listing order.
        {Order::name, {"a.txt", "A.txt"}, {"a.txt", "A.txt"}},
        {Order::name, {"A.txt", "a.txt"}, {"a.txt", "A.txt"}},
        // Entries without an extension first, extensions as plain text, then by name.
        {Order::kind,
         {"b.pdf", "Folder", "a.PDF", "c.txt", "z", "notes.md", "Zeta.pdf", "archive.tar.gz"},
         {"Folder", "z", "archive.tar.gz", "notes.md", "a.PDF", "b.pdf", "Zeta.pdf", "c.txt"}},
        {Order::kind, {"x 10.jpg", "x 9.jpg", ".hidden"}, {".hidden", "x 9.jpg", "x 10.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordered(entriesNamed(c.listed), c.sort), c.expected) << c.listed.join(u',').toStdString();
}

// Under German rules Ä sorts with A, under Swedish after Z. The saved default locale is restored
// afterwards.
TEST(FolderListingOrder, NamesFollowTheUsersLanguage)
{
    const QLocale saved;
    const auto inLanguage = [](QLocale::Language language) {
        QLocale::setDefault(QLocale(language));
        return ordered(entriesNamed({"Zebra", "\u00c4pfel", "Apfel"}), Order::name);
    };
    EXPECT_EQ(inLanguage(QLocale::German), QStringList({"Apfel", "\u00c4pfel", "Zebra"}));
    EXPECT_EQ(inLanguage(QLocale::Swedish), QStringList({"Apfel", "Zebra", "\u00c4pfel"}));
    QLocale::setDefault(saved);
}

// "undated" keeps the distant-past date and sorts last. tieA and tieB share a date and keep their
// listing order, even when the limit of 2 cuts between them.
TEST(FolderListingOrder, DateAddedPutsTheNewestFirstAndKeepsTiesInListingOrder)
{
    std::vector<FolderListing::Entry> entries = entriesNamed({"old", "undated", "new", "tieA", "tieB"});
    entries[0].dateAddedNs = 1000;
    entries[2].dateAddedNs = 3000;
    entries[3].dateAddedNs = 2000;
    entries[4].dateAddedNs = 2000;
    EXPECT_EQ(ordered(entries, Order::dateAdded), QStringList({"new", "tieA", "tieB", "old", "undated"}));
    EXPECT_EQ(ordered(entries, Order::dateAdded, 2), QStringList({"new", "tieA"}));
}

// The names repeat letters and the dates (i*37)%50 take only 50 values across 300 entries, so ties
// are common. The first 80 under a limit must equal the first 80 of the full order, and a limit of
// 0 yields nothing.
TEST(FolderListingOrder, TheLimitCutsTheFullOrder)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("%1 item %2.%3")
                     .arg(QChar(u'a' + (i * 7) % 26))
                     .arg(i)
                     .arg(i % 3 ? "txt" : "bin");
    std::vector<FolderListing::Entry> entries = entriesNamed(names);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].dateAddedNs = qint64((i * 37) % 50); // many equal dates
    for (const Order sort : {Order::dateAdded, Order::name, Order::kind}) {
        const QStringList full = ordered(entries, sort);
        EXPECT_EQ(ordered(entries, sort, 80), full.mid(0, 80)) << int(sort);
        EXPECT_TRUE(ordered(entries, sort, 0).isEmpty());
    }
}

} // namespace
} // namespace orvik::platform
