#include "model/JsonCodec.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orvik;

// The head of a long stored list is cut from its bytes: what a string, an object or a nested list
// holds never ends an element, and the rest is counted, not parsed.
TEST(JsonArrayHead, CutsAfterTheFirstElementsAndCountsTheRest)
{
    const struct {
        const char* json;
        qsizetype most;
        const char* head; // none: the bytes are parsed whole
        qsizetype elements;
    } rows[] = {
        {"[1,2,3]", 2, "[1,2]", 3},
        {"[1,2]", 2, nullptr, 0},
        {"[]", 1, nullptr, 0},
        {R"({"a":[1,2,3]})", 1, nullptr, 0},
        {R"(["a,b", "c\"],[", {"k":[1,2],"l":"}"}, 4, [5,6]])", 2, R"(["a,b", "c\"],["])", 5},
        {R"(["\\", "x", "y"])", 1, R"(["\\"])", 3},
        {" \n[ {\"id\":1} ,\t{\"id\":2} , {\"id\":3} ]", 1, " \n[ {\"id\":1} ]", 3},
        // Damage beyond the head is not looked at; it is counted as far as it goes.
        {"[1,2,3,oops", 2, "[1,2]", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto head = jsonArrayHead(QByteArray(row.json), row.most);
        ASSERT_EQ(head.has_value(), row.head != nullptr);
        if (!head)
            continue;
        EXPECT_EQ(head->bytes, QByteArray(row.head));
        EXPECT_EQ(head->elements, row.elements);
        const auto parsed = parseJson(head->bytes);
        ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().toArray().size(), row.most);
    }
}
