// Which addresses the client opens, and how the access token joins them.
#include <gtest/gtest.h>

#include "client/windows/WebLinks.h"

namespace {

// The tests cover two steps on a link: deciding by its scheme whether it is a web page, and adding
// the token to its query. OpenWebPage is called just with addresses the first table refuses, and
// must report false for them.
TEST(WebLinks, OnlyHttpAndHttpsAddressesAreWebPages)
{
    const struct {
        const wchar_t* url;
        bool web;
    } table[] = {
        {L"https://vexa.test/", true},
        {L"http://vexa.test", true},
        {L"HTTPS://VEXA.TEST/a", true},
        {L"Http://x", true},
        {L"https://", false},
        {L"http://", false},
        {L"", false},
        {L"ftp://vexa.test/", false},
        {L"file:///C:/windows/notepad.exe", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"javascript:alert(1)", false},
        {L" https://vexa.test/", false},
        {L"mailto:support@vexavpn.com", false},
        {L"httpx://vexa.test", false},
    };
    for (const auto& row : table) EXPECT_EQ(row.web, IsWebUrl(row.url)) << row.url;
    EXPECT_FALSE(OpenWebPage(L"file:///C:/windows/notepad.exe"));
    EXPECT_FALSE(OpenWebPage(L""));
}

TEST(WebLinks, TheTokenJoinsAsAnEncodedQueryValue)
{
    const struct {
        const wchar_t* url;
        // Encoded byte by byte as UTF-8: E4 B8 AD gives %E4%B8%AD. Plus becomes %2B and a space
        // %20, while ~._- stay.
        const char* token;
        // A link without a question mark gains one, one ending in it gains nothing, and otherwise
        // an ampersand is added, even after a trailing one. An empty token still leaves verify=,
        // but an empty link stays empty.
        const wchar_t* result;
    } table[] = {
        {L"https://vexa.test/pay", "tok-1", L"https://vexa.test/pay?verify=tok-1"},
        {L"https://vexa.test/pay?", "tok-1", L"https://vexa.test/pay?verify=tok-1"},
        {L"https://vexa.test/pay?a=1", "tok-1", L"https://vexa.test/pay?a=1&verify=tok-1"},
        {L"https://vexa.test/pay?a=1&", "t", L"https://vexa.test/pay?a=1&&verify=t"},
        {L"https://vexa.test/p", "a+b/c=d&e f~._-", L"https://vexa.test/p?verify=a%2Bb%2Fc%3Dd%26e%20f~._-"},
        {L"https://vexa.test/p", "\xE4\xB8\xAD#%", L"https://vexa.test/p?verify=%E4%B8%AD%23%25"},
        {L"https://vexa.test/p", "", L"https://vexa.test/p?verify="},
        {L"", "tok", L""},
    };
    for (const auto& row : table) EXPECT_EQ(row.result, UrlWithToken(row.url, row.token)) << row.url;
}

}  // namespace
