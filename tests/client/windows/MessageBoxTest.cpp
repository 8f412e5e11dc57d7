// The client's message boxes and the membership prompt, opened in the
// running client through its probe and answered as a user would: buttons
// by real mouse messages, keys, the close button, and the drag band.
#include "ClientFixture.h"

namespace clienttest {
namespace {

class MessageBoxTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        if (HasFatalFailure()) return;
        HoldStatus();
        ASSERT_TRUE(StartClient());
        main = MainWindow();
        ASSERT_NE(nullptr, main);
    }

    // Opens a box owned by the main window and returns it once shown.
    HWND Open(const std::wstring& request, const wchar_t* cls = L"CMsgBoxWnd")
    {
        EXPECT_EQ(L"1", driver.Ask(main, request)[L"ok"]);
        HWND box = vexatest::ClientDriver::WaitForOwnBox(cls, client.dwProcessId);
        EXPECT_NE(nullptr, box);
        // The box has its texts from its creation; its controls are placed
        // at its first layout (Shown).
        return box;
    }

    HWND OpenBox(int type, const std::wstring& caption, const std::wstring& text)
    {
        using vexatest::ClientDriver;
        return Open(L"msgbox\n" + std::to_wstring(type) + L"\n" + ClientDriver::Arg(caption) + L"\n" +
                    ClientDriver::Arg(text) + L"\n好的\n取消");
    }

    // The box's result once it has gone.
    int Result(HWND box)
    {
        EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(box); }));
        int result = -1;
        vexatest::PumpUntil([&] {
            result = _wtoi(driver.Ask(main, L"boxresult")[L"result"].c_str());
            return result >= 0;
        });
        return result;
    }

    HWND main = nullptr;
};

// Shown and placed: a control comes up visible before the window's next
// layout places it; until then it sits at (0, 0), where clicks and hit tests
// at its centre miss it.
bool Shown(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

LRESULT HitTestAt(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y), SMTO_NORMAL,
                        vexatest::MustHappenBound(), &result);
    return static_cast<LRESULT>(result);
}

TEST_F(MessageBoxTest, OneButtonAnswersOneOrZero)
{
    const struct {
        const wchar_t* press;
        int result;
    } cases[] = {{L"msgbox_ok", 1}, {L"close_btn", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        HWND box = OpenBox(1, L"Vexa VPN", L"第一行\n第二行");
        ASSERT_TRUE(driver.WaitForControl(box, L"msgbox_ok", &Shown));
        EXPECT_EQ(L"Vexa VPN", driver.Query(box, L"msgbox_title").text);
        EXPECT_EQ(L"第一行\n第二行", driver.Query(box, L"msgbox_text").text);
        EXPECT_EQ(L"好的", driver.Query(box, L"msgbox_ok").text);
        EXPECT_FALSE(driver.Query(box, L"msgbox_cancel").visible);
        // Modal: the owner takes no input meanwhile.
        EXPECT_FALSE(IsWindowEnabled(main));
        wchar_t title[64] = {};
        GetWindowTextW(box, title, 64);
        EXPECT_STREQ(L"Vexa VPN", title);
        EXPECT_EQ(main, GetWindow(box, GW_OWNER));
        ASSERT_TRUE(driver.Click(box, c.press));
        EXPECT_EQ(c.result, Result(box));
        EXPECT_TRUE(IsWindowEnabled(main));
    }
}

// A box is laid out once, with the buttons it was asked for: where it first
// places a button the button stays, so a click there reaches it however
// late the box paints again. The box's thread is held right after its first
// paint, so the place is asked before any later paint.
TEST_F(MessageBoxTest, AButtonStaysWhereTheBoxFirstPlacesIt)
{
    ASSERT_EQ(L"1", driver.Ask(main, L"paintstall\n1000")[L"ok"]);
    HWND box = OpenBox(1, L"Vexa VPN", L"一个按钮");
    ASSERT_NE(nullptr, box);
    vexatest::ControlState first;
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Shown(first = driver.Query(box, L"msgbox_ok")); }));
    // Whatever paint the box still owes is done before the click.
    RedrawWindow(box, nullptr, nullptr, RDW_UPDATENOW);
    const RECT now = driver.Query(box, L"msgbox_ok").pos;
    EXPECT_TRUE(EqualRect(&first.pos, &now)) << "the button moved from " << first.pos.left << ".." << first.pos.right
                                             << " to " << now.left << ".." << now.right;
    const LPARAM at = MAKELPARAM((first.pos.left + first.pos.right) / 2, (first.pos.top + first.pos.bottom) / 2);
    PostMessageW(box, WM_MOUSEMOVE, 0, at);
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(box, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(1, Result(box));
}

TEST_F(MessageBoxTest, TwoButtonsTakeOnlyEscapeFromTheKeyboard)
{
    HWND box = OpenBox(2, L"提示", L"是否继续？");
    ASSERT_TRUE(driver.WaitForControl(box, L"msgbox_cancel", &Shown));
    EXPECT_TRUE(driver.Query(box, L"msgbox_ok").visible);
    EXPECT_EQ(L"取消", driver.Query(box, L"msgbox_cancel").text);
    // Tab puts the focus on a button; Enter and Space do not press it.
    vexatest::ClientDriver::PostKey(box, VK_TAB);
    std::wstring focus;
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        focus = driver.Ask(box, L"window")[L"focus"];
        return !focus.empty();
    }));
    EXPECT_TRUE(focus == L"msgbox_ok" || focus == L"msgbox_cancel" || focus == L"close_btn") << focus.c_str();
    vexatest::ClientDriver::PostKey(box, VK_RETURN);
    vexatest::ClientDriver::PostKey(box, VK_SPACE);
    Sleep(500);
    ASSERT_TRUE(IsWindow(box)) << "a key pressed a button";
    vexatest::ClientDriver::PostKey(box, VK_ESCAPE);
    EXPECT_EQ(0, Result(box));

    box = OpenBox(2, L"提示", L"是否继续？");
    ASSERT_TRUE(driver.WaitForControl(box, L"msgbox_cancel", &Shown));
    ASSERT_TRUE(driver.Click(box, L"msgbox_cancel"));
    EXPECT_EQ(2, Result(box));

    box = OpenBox(2, L"提示", L"是否继续？");
    ASSERT_TRUE(driver.WaitForControl(box, L"msgbox_cancel", &Shown));
    PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, Result(box));
}

TEST_F(MessageBoxTest, AnUnknownTypeLeavesOnlyTheCloseButton)
{
    HWND box = OpenBox(7, L"Vexa VPN", L"x");
    ASSERT_TRUE(
        driver.WaitForControl(box, L"msgbox_text", [](const vexatest::ControlState& s) { return s.text == L"x"; }));
    EXPECT_FALSE(driver.Query(box, L"msgbox_ok").visible);
    EXPECT_FALSE(driver.Query(box, L"msgbox_cancel").visible);
    EXPECT_TRUE(driver.Query(box, L"close_btn").visible);
    ASSERT_TRUE(driver.Click(box, L"close_btn"));
    EXPECT_EQ(0, Result(box));
}

TEST_F(MessageBoxTest, TheTopBandDragsExceptOverButtons)
{
    HWND box = OpenBox(2, L"提示", L"拖动");
    ASSERT_TRUE(driver.WaitForControl(box, L"msgbox_ok", &Shown));
    const vexatest::ControlState close = driver.Query(box, L"close_btn");
    ASSERT_TRUE(close.found);
    const std::map<std::wstring, std::wstring> window = driver.Ask(box, L"window");
    EXPECT_EQ(L"0,0,0,35", window.at(L"caption"));
    EXPECT_EQ(HTCAPTION, HitTestAt(box, POINT{30, 5}));
    EXPECT_EQ(HTCAPTION, HitTestAt(box, POINT{30, 34}));
    EXPECT_EQ(HTCLIENT, HitTestAt(box, POINT{30, 35}));
    EXPECT_EQ(HTCLIENT, HitTestAt(box, POINT{(close.pos.left + close.pos.right) / 2, 20}));
    const vexatest::ControlState ok = driver.Query(box, L"msgbox_ok");
    EXPECT_EQ(HTCLIENT, HitTestAt(box, POINT{(ok.pos.left + ok.pos.right) / 2, (ok.pos.top + ok.pos.bottom) / 2}));

    // The box sits centred over its owner.
    RECT owner = {}, own = {};
    GetWindowRect(main, &owner);
    GetWindowRect(box, &own);
    EXPECT_NEAR((owner.left + owner.right) / 2, (own.left + own.right) / 2, 1);
    EXPECT_NEAR((owner.top + owner.bottom) / 2, (own.top + own.bottom) / 2, 1);
    vexatest::ClientDriver::PostKey(box, VK_ESCAPE);
    EXPECT_EQ(0, Result(box));
}

TEST_F(MessageBoxTest, TheMembershipPromptAnswersOneForItsButton)
{
    const struct {
        const wchar_t* press;
        int result;
    } cases[] = {{L"ok_btn", 1}, {L"close_btn", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press ? c.press : L"Escape");
        HWND prompt = Open(L"vipbox\n请升级高级会员，解锁高速无限制线路", L"CVipMsgBoxWnd");
        ASSERT_TRUE(driver.WaitForControl(prompt, L"tip_lab", [](const vexatest::ControlState& s) {
            return s.text == L"请升级高级会员，解锁高速无限制线路";
        }));
        if (c.press)
            ASSERT_TRUE(driver.Click(prompt, c.press));
        else
            vexatest::ClientDriver::PostKey(prompt, VK_ESCAPE);
        EXPECT_EQ(c.result, Result(prompt));
    }
}

}  // namespace
}  // namespace clienttest
