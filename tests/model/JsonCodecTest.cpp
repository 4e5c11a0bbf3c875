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

// An object that names a member more than once (a value edited by hand) reads its first, as a
// settings file keeps the first of a key it names twice; the parser alone would keep the last.
TEST(ParseJson, AMemberNamedTwiceReadsItsFirstValue)
{
    const struct {
        const char* json;
        const char* read; // compact
    } rows[] = {
        {R"({"a":1,"b":2,"a":3})", R"({"a":1,"b":2})"},
        {R"({"a":1,"a":2,"a":3,"b":{"c":[1,{"d":1,"d":"x"}],"c":0}})", R"({"a":1,"b":{"c":[1,{"d":1}]}})"},
        {R"([{"a":1},{"a":2,"b":0,"a":{"a":5,"a":6}}])", R"([{"a":1},{"a":2,"b":0}])"},
        // Only names count; strings that look like them, and their escapes, are values.
        {R"({"a":"\",\"a\":2","s":["a","a"],"a\"":1,"a":9})", R"({"a":"\",\"a\":2","a\"":1,"s":["a","a"]})"},
        {" {\n \"a\" : 1 ,\n \"a\" : 2 \n} ", R"({"a":1})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto parsed = parseJson(QByteArray(row.json));
        ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
        EXPECT_EQ(serializeJson(parsed.value()), QByteArray(row.read));
    }
    EXPECT_FALSE(parseJson(R"({"a":1,"a":2,})").ok());
}
