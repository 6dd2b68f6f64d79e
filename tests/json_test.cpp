// The runner's JSON: the dump written and read back by a path, and the reader's strictness
// (RFC 8259), since it will also read what other programs send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Json.h"
#include "dump_json.h"

namespace {

using namespace bowlful;
using bowlful::testing::field;

TEST(DumpJson, APathNamesOneFieldAndTheTextReadsBackAsItWasWritten) {
    Json tree = jobj();
    tree.set("level", jnum(7));
    Json& prefs = tree.set("prefs", jobj());
    prefs.set("level", jnum(9));
    prefs.set("isTheme", jstr("caf\xc3\xa9 \"x\"\n\x01"));
    Json& bowls = tree.set("bowls", jarr());
    bowls.add(jarr()).add(jstr("3"));
    tree.set("score", jreal(0.35f));
    const std::string text = toText(tree);
    struct Case {
        const char* path;
        const char* value;  // as the text holds it; nullptr: nothing there
    } cases[] = {{"level", "7"},        {"prefs.level", "9"}, {"prefs.isTheme", "\"caf\xc3\xa9 \\\"x\\\"\\n\\u0001\""},
                 {"bowls.0.0", "\"3\""}, {"score", "0.35"},   {"bowls.1", nullptr},
                 {"bowls.x", nullptr},  {"level.0", nullptr}, {"Level", nullptr}};
    for (const Case& c : cases) {
        if (c.value)
            EXPECT_EQ(field(text, c.path), c.value) << c.path;
        else
            EXPECT_EQ(field(text, c.path), std::string("<missing ") + c.path + ">") << c.path;
    }
    // What the reader gives back is what was written.
    const auto back = parseJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(toText(*back), text);
    EXPECT_EQ(back->at("prefs.isTheme")->text, "caf\xc3\xa9 \"x\"\n\x01");
    EXPECT_EQ(parseJson("\"\\u00e9 \\ud83d\\ude00\"")->text, "\xc3\xa9 \xf0\x9f\x98\x80");
}

// One JSON value and nothing else, as RFC 8259 writes it; everything else refused with a reason.
TEST(JsonReader, TakesExactlyWhatRfc8259Allows) {
    const std::vector<std::string> accepted = {
        "0", "-0", "10", "-10", "0.5", "-0.0", "1e5", "1E+5", "1e-05", "-1.5e10", "0e0",
        "null", "true", "false", "[]", "{}", " \t\r\n[ 1 , [ ] ]\n", "{\"\":0}", "{\"a\":{\"a\":1}}",
        "[{\"a\":1},{\"a\":2}]", "\"\"", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u0000\"", "\"\\uD83D\\uDE00\"",
        "\"\x7f\"", "\"caf\xc3\xa9\"", "\"\xf0\x9f\x98\x80\"", "\"\xef\xbb\xbf\"",
    };
    const std::vector<std::string> refused = {
        // numbers
        "-01", "012", "-012", "00", "01.5", "+1", ".5", "1.", "1.e5", "1e", "1e+", "-", "--1", "0x10", "1_000",
        "NaN", "Infinity", "-Infinity",
        // words
        "nul", "True", "NULL", "undefined", "'a'",
        // arrays and objects
        "[1,]", "[,1]", "[1 2]", "[1,\n]", "[1]]", "[", "{", "{\"a\":1,}", "{,}", "{\"a\" 1}", "{a:1}", "{1:2}",
        "{\"a\":}", "{\"a\":1,\"a\":2}", "{\"b\":0,\"a\":1,\"b\":2}",
        // strings
        "\"open", "\"a\nb\"", "\"\t\"", "\"\x1f\"", "\"\\x41\"", "\"\\U0041\"", "\"\\'\"", "\"\\u12\"", "\"\\u12G4\"",
        "\"\\u+123\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\\ud800x\"", "\"\\ud800\\ud800\"",
        "\"\xc3\"", "\"\xc0\xaf\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xff\"",
        // around the value
        "", " ", "1 2", "{} x", "\xef\xbb\xbf{}", "\f1", "\v1", "/*c*/1", "1//c", std::string("1\0", 2),
    };
    for (const std::string& text : accepted) {
        std::string why;
        EXPECT_TRUE(parseJson(text, &why)) << text << ": " << why;
    }
    for (const std::string& text : refused) {
        std::string why;
        EXPECT_FALSE(parseJson(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // Numbers keep their digits as written; an escaped character is the character.
    EXPECT_EQ(parseJson("-0.0e-05")->text, "-0.0e-05");
    EXPECT_EQ(parseJson("\"\\u0041\\u00e9\\uD83D\\uDE00\"")->text, "A\xc3\xa9\xf0\x9f\x98\x80");
    std::string why;
    parseJson("[1, 012]", &why);
    EXPECT_EQ(why, "a number with a leading zero at offset 4");
}

// Text from outside may be built to exhaust the reader: too deep or too large is refused with a
// reason, and nothing is read of it.
TEST(JsonReader, ADeepOrHugeTextIsRefusedNotFollowed) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string why;
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth), &why)) << why;
    EXPECT_FALSE(parseJson(nested(kJsonMaxDepth + 1), &why));
    EXPECT_NE(why.find("nested more than 200 deep"), std::string::npos) << why;
    EXPECT_FALSE(parseJson(std::string(1000, '['), &why));
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(parseJson(objects, &why)) << "deep in objects too";
    EXPECT_NE(why.find("nested more than 200 deep"), std::string::npos) << why;

    // A flat array as large as the reader takes, then one byte more.
    std::string large = "[0";
    size_t zeros = 1;
    for (; large.size() + 3 <= kJsonMaxBytes; ++zeros) large += ",0";
    large += "]";
    large.resize(kJsonMaxBytes, ' ');
    const auto read = parseJson(large, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->items.size(), zeros);
    EXPECT_FALSE(parseJson(large + " ", &why));
    EXPECT_EQ(why, "a text of 1048577 bytes; at most 1048576 are read");
}

}  // namespace
