// The reply envelope reader natively with the sanitizers: UTF-8 checks,
// strict JSON texts, and replies no server should send (nesting far beyond
// the reader's limit, megabytes of message, bytes after the value).
#include "client/services/api/ApiEnvelope.h"
#include "client/services/api/PayloadCipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tables of replies and texts run through the reader's three layers: the UTF-8 check, the JSON
// parser, and the envelope reader, which yields a verdict, a code, a message and data. A row holds
// its input and the expected outcome. The loops use EXPECT, so one bad row does not hide the rows
// after it, and the row's label is printed with the failure. The tests share no state.
TEST(EnvelopeNative, Utf8Table)
{
    const struct {
        const char* what;
        // A std::string with a length can carry a NUL inside the text. The "cut before ascii"
        // literal is split in two because a hex escape would otherwise take the "a" as another
        // digit.
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii", "Ret 200", true},
        {"Chinese", "\xE6\x9C\x8D\xE5\x8A\xA1", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL is UTF-8", std::string("a\0b", 3), true},
        {"stray continuation", "\x80", false},
        {"Latin-1 e acute", "caf\xE9", false},
        {"cut sequence", "\xE6\x9C", false},
        {"cut before ascii",
         "\xE6\x9C"
         "a",
         false},
        {"over-long slash", "\xC0\xAF", false},
        {"over-long three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"FF", "\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.valid, IsValidUtf8(c.text)) << c.what;
}

TEST(EnvelopeNative, StrictJsonTexts)
{
    const struct {
        const char* what;
        // Rows with a raw NUL give their length: 7 bytes of object, a line feed and three NULs
        // make 11. Without it the string would end at the first NUL and the padded row would
        // become valid JSON.
        std::string text;
        bool ok;
    } cases[] = {
        {"object and line feed", "{\"a\":1}\n", true},
        {"comment", "// c\n{\"a\":1}", true},
        {"number", "5", true},
        {"bytes after the value", "{\"a\":1} x", false},
        {"second value", "{\"a\":1}{}", false},
        {"zero padding", std::string("{\"a\":1}\n\0\0\0", 11), false},
        {"NUL in a string", std::string("{\"a\":\"\0\"}", 9), false},
        {"not UTF-8 in a string", "{\"a\":\"\xFF\"}", false},
        {"cut", "{\"a\":", false},
        {"escaped pair", "{\"a\":\"\\ud83d\\ude00\"}", true},
        {"escaped NUL", "{\"a\":\"\\u0000\"}", false},
        {"escaped lone surrogate", "{\"a\":[\"\\udc00\"]}", false},
        {"escaped NUL in a member name", "{\"\\u0000\":1}", false},
        {"deep", std::string(100000, '[') + std::string(100000, ']'), false},
    };
    for (const auto& c : cases) {
        Json::Value v;
        EXPECT_EQ(c.ok, ParseJsonText(c.text, v)) << c.what;
        // A refused text must leave no partial tree, even when a complete object came before the
        // bad bytes, as in the "second value" row.
        if (!c.ok) EXPECT_TRUE(v.isNull()) << c.what;
    }
}

TEST(EnvelopeNative, Replies)
{
    // The plaintext ends in a line feed, which the success row expects back, so decrypted data
    // must come through untrimmed.
    const std::string enc = AesEncryptBase64("{\"x\":1}\n", std::string(ApiAesKey), ApiAesIv);
    std::string huge;
    for (int i = 0; i < 100000; ++i) huge += "\xE5\xBF\x99";  // 忙
    const struct {
        const char* what;
        std::string reply;
        EnvelopeRead read;
        // Stays 0 for a broken reply, and also for a Ret object, which is refused but keeps its
        // message.
        int code;
        std::string message;
        std::string data;
    } cases[] = {
        {"success", "{\"Ret\":200,\"Message\":\"ok\",\"Data\":\"" + enc + "\"}", EnvelopeRead::kOk, 200, "ok",
         "{\"x\":1}\n"},
        {"refusal", "{\"Ret\":300,\"Message\":\"m\"}", EnvelopeRead::kRefused, 300, "m", ""},
        {"Ret object", "{\"Ret\":{\"c\":200},\"Message\":\"m\"}", EnvelopeRead::kRefused, 0, "m", ""},
        {"huge message", "{\"Ret\":300,\"Message\":\"" + huge + "\"}", EnvelopeRead::kRefused, 300,
         [] {
             std::string s;
             // The limit counts characters, not bytes: 60 of three bytes each make 180, and the
             // ellipsis adds three more. Exactly 60 characters get no ellipsis.
             for (int i = 0; i < 60; ++i) s += "\xE5\xBF\x99";
             return s + "\xE2\x80\xA6";
         }(),
         ""},
        {"message of exactly the limit", "{\"Ret\":300,\"Message\":\"" + std::string(60, 'a') + "\"}",
         EnvelopeRead::kRefused, 300, std::string(60, 'a'), ""},
        {"control characters", "{\"Ret\":300,\"Message\":\"a\\u0007b\\r\\nc\\u007f\"}", EnvelopeRead::kRefused, 300,
         "ab\nc", ""},
        {"Ret text", "{\"Ret\":\"200\"}", EnvelopeRead::kBroken, 0, "", ""},
        {"Ret huge", "{\"Ret\":1000000000000000000000000000000}", EnvelopeRead::kBroken, 0, "", ""},
        {"message not UTF-8", "{\"Ret\":200,\"Message\":\"\xC0\xAF\"}", EnvelopeRead::kBroken, 0, "", ""},
        {"deep Data", "{\"Ret\":200,\"Data\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         EnvelopeRead::kBroken, 0, "", ""},
        {"array root", "[200]", EnvelopeRead::kBroken, 0, "", ""},
    };
    for (const auto& c : cases) {
        // A new envelope for each row keeps an earlier row's fields from showing up in a broken
        // reply's result.
        Envelope e;
        EXPECT_EQ(c.read, ReadEnvelope(c.reply, e)) << c.what;
        EXPECT_EQ(c.code, e.code) << c.what;
        EXPECT_EQ(c.message, e.message) << c.what;
        EXPECT_EQ(c.data, e.data) << c.what;
    }
}

}  // namespace
