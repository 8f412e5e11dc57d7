// Two boxes of the main window open at once, reached as a user reaches
// them: the main window takes no input until the last one has closed, and
// then takes it again. The clicks are real X input (posted mouse messages
// would reach a disabled window); the tray's menu still opens under both.
#include <functional>

#include "ConnectionFixture.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

using vexatest::ClientDriver;
using vexatest::Utf8;

const int kAutomatic = 0;  // the automatic line's card

class StackedBoxesTest : public ConnectionFixture {
protected:
    // Puts the box wholly above or below the main window, clear of it: the
    // window may come above its boxes when it is activated (the tray's menu
    // does so), and Xvfb paints a box only where no other window covers it.
    void PutBeside(HWND box, bool above)
    {
        RECT window = {};
        RECT rc = {};
        GetWindowRect(main, &window);
        GetWindowRect(box, &rc);
        const int height = rc.bottom - rc.top;
        const int left = (window.left + window.right) / 2 - (rc.right - rc.left) / 2;
        SetWindowPos(box, nullptr, left, above ? window.top - height : window.bottom, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The point on the screen lies on the main window and on no box of it.
    bool OnlyTheMainWindowAt(POINT at)
    {
        RECT rc = {};
        GetWindowRect(main, &rc);
        if (!PtInRect(&rc, at)) return false;
        for (HWND box = FindWindowExW(nullptr, nullptr, L"CMsgBoxWnd", nullptr); box;
             box = FindWindowExW(nullptr, box, L"CMsgBoxWnd", nullptr)) {
            GetWindowRect(box, &rc);
            if (IsWindowVisible(box) && PtInRect(&rc, at)) return false;
        }
        return true;
    }

    // The centre of the line card of that id on the screen (the line page shown).
    bool CardCentre(int lineId, POINT& at)
    {
        const int row = LineRow(lineId);
        if (row < 0) return false;
        const vexatest::ControlState card = driver.QueryChild(main, L"line_tile", std::to_wstring(row) + L"/2");
        if (!card.visible || card.pos.right <= card.pos.left) return false;
        at = POINT{(card.pos.left + card.pos.right) / 2, (card.pos.top + card.pos.bottom) / 2};
        return ClientToScreen(main, &at) != FALSE;
    }

    int OpenBoxes() { return CountWindows(L"CMsgBoxWnd", client.dwProcessId); }

    // What the client's open boxes say, for a failure's message.
    std::string BoxTexts()
    {
        std::string texts;
        for (HWND box = FindWindowExW(nullptr, nullptr, L"CMsgBoxWnd", nullptr); box;
             box = FindWindowExW(nullptr, box, L"CMsgBoxWnd", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(box, &pid);
            if (pid == client.dwProcessId && IsWindowVisible(box))
                texts += " \"" + Utf8(driver.Query(box, L"msgbox_text").text) + "\"";
        }
        return texts.empty() ? " none" : texts;
    }
};

// Connected; a box of the main window is open (a worker's error, or the
// line question), then the tray's exit asks over it and is cancelled. A
// real click on the window under the remaining box does nothing: it is
// followed, in the same run of real input, by a click on that box's button,
// so by the time the box has gone the first click has been taken or dropped.
// Once the last box has gone, the same click acts.
TEST_F(StackedBoxesTest, TheWindowTakesNoRealClickUntilItsLastBoxHasClosed)
{
    size_t requests = 0;
    const struct {
        const char* name;
        const wchar_t* shot;
        const wchar_t* lowerText;
        const wchar_t* lowerButton;  // the answer that leaves everything as it is
        std::function<void()> openLower;
        std::function<bool(POINT&)> target;  // the point the clicks aim at
        std::function<void(POINT)> acts;     // the click with no box open, and what it does
    } rows[] = {
        {"the start button under a worker's error", L"stacked-boxes-worker-error-and-exit", L"操作未能启动，请稍后重试",
         L"msgbox_ok",
         [&] {
             ASSERT_EQ(L"1", driver.Ask(main, L"failthreads\n1\nstop")[L"ok"]);
             ASSERT_TRUE(driver.Click(main, L"start_btn"));
         },
         [&](POINT& at) { return driver.CentreOnScreen(main, L"start_btn", at); },
         [&](POINT at) {
             ASSERT_TRUE(ClientDriver::XClick(at));
             ASSERT_TRUE(WaitText(L"start_btn", L"点击连接"));
             EXPECT_EQ(requests + 1, ConnectRequests().size()) << "no close request";
         }},
        // The automatic line's card: the card asked about is chosen in the
        // list already (a click on it asks nothing), and the line in use is
        // left out so that the click is a new choice.
        {"a line card under the line question", L"stacked-boxes-line-question-and-exit",
         L"正在加速中，是否切换线路重新加速？", L"msgbox_cancel", [&] { ClickLine(kUnitedStates); },
         [&](POINT& at) { return CardCentre(kAutomatic, at); },
         [&](POINT at) {
             // The declined question has gone back to the home page.
             ASSERT_TRUE(driver.Click(main, L"go_select_line"));
             POINT now = {};
             ASSERT_TRUE(vexatest::PumpUntil([&] { return CardCentre(kAutomatic, now); }));
             ASSERT_EQ(at.x, now.x);
             ASSERT_EQ(at.y, now.y);
             ASSERT_TRUE(ClientDriver::XClick(at));
             HWND again = BoxSaying(L"正在加速中，是否切换线路重新加速？");
             ASSERT_NE(nullptr, again);
             ASSERT_NO_FATAL_FAILURE(PressInBox(again, L"msgbox_cancel"));
             EXPECT_EQ(L"香港", Control(L"line_name").text);
         }},
    };
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    WriteSetting(L"line", L"3");
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    // Each row starts disconnected: the first one ends so.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Connect());
        requests = ConnectRequests().size();
        ASSERT_NO_FATAL_FAILURE(row.openLower());
        HWND lower = BoxSaying(row.lowerText);
        ASSERT_NE(nullptr, lower);
        POINT at = {};
        ASSERT_TRUE(row.target(at));

        // The tray's exit reaches the user under the box: it asks over it.
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        HWND upper = BoxSaying(L"退出程序将停止加速，确定退出吗？");
        ASSERT_NE(nullptr, upper) << "boxes open:" << BoxTexts() << "; tray menu still up: "
                                  << (ClientDriver::FindNow(L"#32768", nullptr, client.dwProcessId, true) != nullptr);
        PutBeside(upper, true);
        PutBeside(lower, false);
        Snapshot(row.shot);
        // Under both, the tray's menu still opens and takes keys.
        HWND menu = OpenTrayMenu(main, client.dwProcessId);
        ASSERT_NE(nullptr, menu);
        ASSERT_TRUE(PickFromTrayMenu(main, menu, -1));
        ASSERT_NO_FATAL_FAILURE(PressInBox(upper, L"msgbox_cancel", false));
        EXPECT_FALSE(IsWindowEnabled(main)) << "the window takes input under the box still open";

        // The click on the window, then one on the box's answer.
        ASSERT_TRUE(OnlyTheMainWindowAt(at)) << "a box covers the point";
        POINT answer = {};
        ASSERT_TRUE(driver.CentreOnScreen(lower, row.lowerButton, answer));
        ASSERT_EQ(lower, WindowFromPoint(answer));
        ASSERT_TRUE(ClientDriver::XClicks({at, answer}));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(lower); })) << "the box's answer was not taken";
        EXPECT_EQ(0, OpenBoxes()) << "the click under the box opened one";
        // The connected look, or its hover look: the posted clicks move the
        // window's idea of the pointer, whatever the real one does.
        const std::wstring look = Control(L"start_btn").text;
        EXPECT_TRUE(look == L"连接成功" || look == L"点击断开") << Utf8(look);
        EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
        EXPECT_EQ(L"香港", Control(L"line_name").text);
        EXPECT_EQ(requests, ConnectRequests().size());
        EXPECT_EQ(1, CoreProcesses());

        // No box now: the window takes the same click.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return IsWindowEnabled(main) != FALSE; }));
        ASSERT_TRUE(OnlyTheMainWindowAt(at));
        ASSERT_NO_FATAL_FAILURE(row.acts(at));
        // The tray's menu opens where the pointer is: left over the window,
        // the pointer would hover the menu's first item.
        ASSERT_TRUE(ClientDriver::XPark());
    }
}

}  // namespace
}  // namespace clienttest
