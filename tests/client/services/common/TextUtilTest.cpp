// Base64, code-page conversions and the small text helpers. Expected base64
// texts come from coreutils `base64`, UTF-8 and UTF-16 bytes from `iconv`.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/services/api/Base64.h"
#include "client/services/common/TextUtil.h"

namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesAndDecodesKnownTexts)
{
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {std::string("\x00", 1), "AA=="},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, Base64Encode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
        std::vector<unsigned char> buffer(c.text.size() + 1, 0xAA);
        const int n = Base64Decode(c.text.c_str(), buffer.data());
        ASSERT_EQ(static_cast<int>(c.bytes.size()), n);
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(buffer.data()), n));
        EXPECT_EQ(c.bytes, Base64Decode(c.text));
    }
}

// The service's texts are decoded leniently: a stray character is the value
// 63 (like "/"), "=" in the third or fourth place ends the data.
TEST(Base64, DecodesStrayCharactersAndPadding)
{
    const Base64Case cases[] = {
        {"\xff\xff\xff", "@@@@"},
        {"\xff\xff\xff", "////"},
        {"\xfe\x8b\xce", "!ovO"},  // "!" read as "/": base64 -d of "/ovO"
        {"f", "Zg=A"},             // data ends at the third place
        {"fo", "Zm8=Zm9v"},        // ... and nothing after it counts
        {"foob", "Zm9vYg"},        // a last group of two characters
        {"fooba", "Zm9vYmE"},      // ... and of three
        {"foo", "Zm9vY"},          // a lone last character makes no byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.bytes, Base64Decode(c.text));
    }
}

// Whatever the length, the decoder stays inside a buffer as long as the text.
TEST(Base64, DecodeStaysInsideTextSizedBuffer)
{
    const std::string source = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=@#\r\n";
    for (size_t len = 0; len <= source.size(); ++len) {
        SCOPED_TRACE(len);
        const std::string text = source.substr(0, len);
        std::vector<unsigned char> buffer(len + 8, 0xAA);
        const int n = Base64Decode(text.c_str(), buffer.data());
        EXPECT_GE(n, 0);
        EXPECT_LE(static_cast<size_t>(n), len);
        for (size_t i = len; i < buffer.size(); ++i) ASSERT_EQ(0xAA, buffer[i]) << "written at " << i;
    }
}

struct Utf8Case {
    std::wstring wide;
    std::string utf8;
};

TEST(TextConversion, Utf8AndWideBothWays)
{
    const Utf8Case cases[] = {
        {L"", ""},
        {L"Vexa VPN", "Vexa VPN"},
        {L"\u667a\u80fd\u8fde\u63a5", "\xe6\x99\xba\xe8\x83\xbd\xe8\xbf\x9e\xe6\x8e\xa5"},  // 智能连接
        {L"Vexa VPN \u9999\u6e2f-01", "Vexa VPN \xe9\xa6\x99\xe6\xb8\xaf-01"},              // 香港
        {L"\xd83d\xde00", "\xf0\x9f\x98\x80"},                                              // outside the BMP
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(c.utf8, WideToUtf8(c.wide));
        EXPECT_EQ(c.wide, Utf8ToWide(c.utf8));
    }
    // Text after a zero is not converted.
    EXPECT_EQ(L"ab", Utf8ToWide(std::string("ab\0cd", 5)));
}

TEST(TextUtil, ToLowerStringOnlyAsciiLetters)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"FLAG.PNG", L"flag.png"},
        {L"Flag.Svg", L"flag.svg"},
        {L"A1-Z9_@[`{", L"a1-z9_@[`{"},
        {L"\u00c4\u00d6\u667a\u80fd", L"\u00c4\u00d6\u667a\u80fd"},  // ÄÖ智能 stay
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, ToLowerString(c.first));
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

TEST(TextUtil, SplitString)
{
    const SplitCase cases[] = {
        {"a.com|b.com", "|", {"a.com", "b.com"}},
        {"|a.com", "|", {"", "a.com"}},
        {"a.com|", "|", {"a.com"}},
        {"a||b", "|", {"a", "", "b"}},
        {"", "|", {}},
        {"|", "|", {""}},
        {"1.2.10", ".", {"1", "2", "10"}},
        {"one", "|", {"one"}},
        {"x<>y<>", "<>", {"x", "y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> pieces = {"left", "over"};
        SplitString(c.text, pieces, c.delimiter);
        EXPECT_EQ(c.pieces, pieces);
    }
}

TEST(TextUtil, UnixTimeStringIsNowInSeconds)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const long long now = static_cast<long long>(
        (ULARGE_INTEGER{{ft.dwLowDateTime, ft.dwHighDateTime}}.QuadPart - 116444736000000000ULL) / 10000000ULL);
    const std::string text = UnixTimeString();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789"));
    EXPECT_NEAR(static_cast<double>(now), std::stod(text), 2.0);
}

}  // namespace
