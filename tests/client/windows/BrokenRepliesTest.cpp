// The client against broken service replies (testbed/service/mangle.py):
// a broken line list shows its reason where the cards would be and the next
// list is shown; broken connect replies show a short, readable reason in a
// box and the next connect works.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ApiService.h"
#include "ConnectionFixture.h"

namespace clienttest {
namespace {

using BrokenRepliesTest = ConnectionFixture;

// A rule that breaks the service's next reply to path.
std::string Mangle(const char* path, const char* how)
{
    return std::string(R"({"path": ")") + path + R"(", "times": 1, "mangle": ")" + how + "\"}";
}

TEST_F(BrokenRepliesTest, TheClientShowsTheErrorAndGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    ASSERT_TRUE(vexatest::ApiScript(svc, Mangle("/v1/node", "truncated")));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(0));

    // The line list: the reason instead of the cards, then the next list.
    ASSERT_TRUE(WaitText(L"no_line_tip", L"服务器获取失败：数据解析异常"));
    ASSERT_EQ(L"1", driver.Ask(main, L"worker\nnodelist")[L"ok"]);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"line_tile").count == 3; }))
        << "line cards: " << Control(L"line_tile").count;

    // Connect replies: a message of a megabyte is cut to what the box
    // holds; bytes that are not UTF-8 and data that does not decrypt are
    // unreadable. No tunnel starts.
    struct Row {
        const char* mangling;
        std::wstring text;
    };
    std::wstring cut = L"加速信息获取失败：";
    for (int i = 0; i < 6; ++i) cut += L"服务繁忙，请稍后再试";
    cut += L"…";
    const Row rows[] = {
        {"message_huge", cut},
        {"message_non_utf8", L"加速信息获取失败：数据解析异常"},
        {"cipher_padding", L"加速信息获取失败：数据解析异常"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mangling);
        ASSERT_TRUE(vexatest::ApiScript(svc, Mangle("/v1/node/connect", row.mangling)));
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        HWND box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(row.text, BoxText(box));
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        EXPECT_EQ(L"已断开", Control(L"connect_status_lab").text);
        if (row.text == cut && WantSnapshots()) {
            // Xvfb leaves a box inside the main window unpainted: moved to the
            // screen's right edge, out of it.
            RECT rc = {};
            RECT boxRect = {};
            GetWindowRect(main, &rc);
            GetWindowRect(box, &boxRect);
            SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) - (boxRect.right - boxRect.left) - 8, rc.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Snapshot(L"broken-reply-long-message");
        }
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(CoreReport(L"process.txt").empty()) << "a tunnel program was started";
        EXPECT_FALSE(QueryLanProxy().enabled);
    }

    // It goes on: the next connect works.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"start_btn").enabled; }));
    ASSERT_TRUE(driver.Click(main, L"start_btn"));
    ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
    EXPECT_TRUE(QueryLanProxy().enabled);
    EXPECT_FALSE(CoreReport(L"process.txt").empty());
}

}  // namespace
}  // namespace clienttest
