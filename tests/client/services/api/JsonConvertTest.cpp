// Lenient reading of reply values: null, arrays, objects and texts read as
// the empty value where jsoncpp itself would throw; out-of-range integers
// still raise Json::LogicError.
#include <gtest/gtest.h>

#include <json/json.h>

#include <string>

#include "client/services/api/JsonConvert.h"

namespace {

Json::Value Parse(const std::string& text)
{
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

struct ConvertCase {
    const char* json;  // the value, as it appears in a reply
    const char* text;
    int integer;
    bool flag;
};

TEST(JsonConvert, LenientConversions)
{
    const ConvertCase cases[] = {
        {"null", "", 0, false},
        {"\"abc\"", "abc", 0, false},
        {"\"12\"", "12", 0, false},
        {"\"true\"", "true", 0, false},
        {"\"\"", "", 0, false},
        {"12", "12", 12, true},
        {"-5", "-5", -5, true},
        {"0", "0", 0, false},
        {"2147483647", "2147483647", 2147483647, true},
        {"-2147483648", "-2147483648", -2147483647 - 1, true},
        {"3.5", "3.5", 3, true},
        {"true", "true", 1, true},
        {"false", "false", 0, false},
        {"[1,2]", "", 0, false},
        {"[]", "", 0, false},
        {"{\"a\":1}", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json::Value v = Parse(std::string("{\"v\":") + c.json + "}")["v"];
        EXPECT_EQ(c.text, JsonToString(v));
        EXPECT_EQ(c.integer, JsonToInt(v));
        EXPECT_EQ(c.flag, JsonToBool(v));
    }
    // A missing member reads as null.
    const Json::Value reply = Parse("{\"Data\":{}}");
    EXPECT_EQ("", JsonToString(reply["Data"]["userNumber"]));
    EXPECT_EQ(0, JsonToInt(reply["Data"]["deviceNum"]));
}

TEST(JsonConvert, StrictWhereRepliesMustFail)
{
    for (const char* json : {"2147483648", "-2147483649", "4000000000", "1e12"}) {
        SCOPED_TRACE(json);
        const Json::Value v = Parse(std::string("[") + json + "]")[0];
        EXPECT_THROW(JsonToInt(v), Json::LogicError);
    }
    // What the client leaves to jsoncpp itself.
    const Json::Value number = Parse("[5]")[0];
    EXPECT_THROW(number.asCString(), Json::LogicError);
    const Json::Value text = Parse("[\"x\"]")[0];
    EXPECT_THROW(text["key"], Json::LogicError);
}

}  // namespace
