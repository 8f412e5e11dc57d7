// ANSI conversion with a Chinese code page. The test runs with LC_ALL pinned
// to zh_CN (see text.cmake), under which Wine's ANSI code page is 936 (GBK).
// Expected GBK bytes come from `iconv -t GBK`.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "client/services/common/TextUtil.h"

namespace {

TEST(TextConversion, AnsiChineseCodePage)
{
    ASSERT_EQ(936u, GetACP()) << "run with LC_ALL=zh_CN.UTF-8";
    const std::pair<std::string, std::wstring> cases[] = {
        {"", L""},
        {"\xd6\xc7\xc4\xdc\xc1\xac\xbd\xd3", L"\u667a\u80fd\u8fde\u63a5"},  // 智能连接
        {"Vexa VPN \xcf\xe3\xb8\xdb-01", L"Vexa VPN \u9999\u6e2f-01"},      // 香港
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, AnsiToWide(c.first));
}

}  // namespace
