/*
 * Builds one document twice for each test string, as an ordered_json value and through JsonWriter
 * calls, and compares the two texts. The writer emits keys in call order, so the calls must follow
 * the order in which the expected keys are added.
 */
#include "JsonWriter.h"

#include <cstdint>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quarlo::cli;

// The writer must give byte for byte what nlohmann::json's dump(2) gave before it: scripts
// compare the output.
TEST(JsonWriter, WritesWhatTheJsonLibraryWrites)
{
    // The string with a NUL needs its length of 14 spelled out; without it, it would end at the
    // NUL.
    const std::string strings[] = {
        "",
        "plain",
        "quote \" and backslash \\",
        "controls \b\f\n\r\t and \x01\x1f\x7f",
        std::string("a NUL \0 inside", 14),
        "UTF-8: caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x97\x9D",
        "not UTF-8: \xE9t\xE9",
        "cut at the end \xE2\x82",
        "stray \x80 continuation and overlong \xC0\xAF",
    };
    for (const std::string& s : strings) {
        SCOPED_TRACE(s);
        nlohmann::ordered_json expected = nlohmann::ordered_json::object();
        expected["text"] = s;
        expected["list"] = nlohmann::ordered_json::array({s, int64_t{-5}, true, nullptr});
        expected["empty list"] = nlohmann::ordered_json::array();
        expected["empty object"] = nlohmann::ordered_json::object();
        // 9007199254740993 is 2^53 + 1, which a double can't hold, so a detour through floating
        // point would show.
        expected["nested"] = {{"n", int64_t{9007199254740993}}, {"b", false}, {"least", INT64_MIN}, {"inner", nlohmann::ordered_json::array({nlohmann::ordered_json::object()})}};

        JsonWriter json;
        json.beginObject();
        json.field("text", s);
        json.key("list");
        json.beginArray();
        json.value(s);
        json.value(int64_t{-5});
        json.value(true);
        json.null();
        json.endArray();
        json.key("empty list");
        json.beginArray();
        json.endArray();
        json.key("empty object");
        json.beginObject();
        json.endObject();
        json.key("nested");
        json.beginObject();
        json.field("n", int64_t{9007199254740993});
        json.field("b", false);
        json.field("least", int64_t{INT64_MIN});
        json.key("inner");
        json.beginArray();
        json.beginObject();
        json.endObject();
        json.endArray();
        json.endObject();
        json.endObject();
        // The replace handler puts U+FFFD where bytes are not UTF-8; the library's default would
        // throw on those strings.
        EXPECT_EQ(json.take(), expected.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
}
