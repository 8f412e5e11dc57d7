// The login window as a user meets it: a stored account waits for its
// password, a stored pair signs in at once; failures show a red tip for 7 s
// (the timer fired by the probe instead of waited for); the password
// reminder goes out at most once per 30 s (the client's clock moved by the
// probe); Enter on a sign-in button signs in, elsewhere it does nothing; the
// header drags the window; closing it ends the program, also while a
// sign-in is under way.
#include "SignInScenario.h"

namespace clienttest {
namespace {

const unsigned kTipRed = 0xFFFF0000;
const unsigned kTipBlue = 0xFF299ABA;

class LoginWindowTest : public ClientFixture {
protected:
    // Starts the client with the stored values and waits for its login window.
    void StartToLogin(const wchar_t* account, const wchar_t* password)
    {
        if (account) SetClientValue(L"account", account);
        if (password) SetClientValue(L"pwd", password);
        ASSERT_TRUE(StartClient());
        main = MainWindow();
        ASSERT_NE(nullptr, main);
        login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
    }

    vexatest::ControlState Tip() { return driver.Query(login, L"msg_lab"); }

    // Waits until the tip line reads text.
    bool WaitForTip(const std::wstring& text)
    {
        return vexatest::PumpUntil([&] { return Tip().text == text; });
    }

    // The live window timers of the login window with that period.
    int TimersOf(UINT period)
    {
        const std::map<std::wstring, std::wstring> timers = driver.Ask(login, L"timers");
        const std::wstring window = std::to_wstring(reinterpret_cast<ULONG_PTR>(login));
        int n = 0;
        for (const auto& t : timers) {
            if (t.first.rfind(L"timer", 0) != 0) continue;
            if (t.second.rfind(window + L",", 0) == 0 &&
                t.second.substr(t.second.find_last_of(L',') + 1) == std::to_wstring(period))
                ++n;
        }
        return n;
    }

    // The 7 s of the tip pass at once: the probe fires the tip's timer.
    void LetTheTipExpire()
    {
        ASSERT_EQ(1, TimersOf(7000)) << "one tip timer of 7000 ms";
        EXPECT_EQ(L"1", driver.Ask(login, L"firetimer\n7000")[L"fired"]);
        EXPECT_TRUE(WaitForTip(L""));
        EXPECT_EQ(0, TimersOf(7000));
    }

    void SetClock(DWORD tick) { driver.Ask(login, L"clock\nset\n" + std::to_wstring(tick)); }
    void AdvanceClock(DWORD ms) { driver.Ask(login, L"clock\nadd\n" + std::to_wstring(ms)); }

    std::wstring Focus() { return driver.Ask(login, L"window")[L"focus"]; }

    // Moves the framework's focus with Tab until name has it. Each Tab goes
    // only once the one before has moved the focus: a Tab sent ahead of a slow
    // window would pass name over.
    bool TabTo(const std::wstring& name)
    {
        std::wstring focus = Focus();
        for (int i = 0; i < 12 && focus != name; ++i) {
            const std::wstring before = focus;
            vexatest::ClientDriver::PostKey(login, VK_TAB);
            vexatest::PumpUntil([&] { return (focus = Focus()) != before; });
        }
        return focus == name;
    }

    HWND main = nullptr;
    HWND login = nullptr;
};

LRESULT HitTestAt(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y), SMTO_NORMAL,
                        vexatest::MustHappenBound(), &result);
    return static_cast<LRESULT>(result);
}

POINT Centre(const vexatest::ControlState& s)
{
    return POINT{(s.pos.left + s.pos.right) / 2, (s.pos.top + s.pos.bottom) / 2};
}

TEST_F(LoginWindowTest, AStoredAccountWaitsForItsPasswordAndTheReminderKeepsToItsLimits)
{
    ASSERT_TRUE(vexatest::ApiSetup(
        svc, R"({"users": [{"userName": "user@vexa.test", "email": "user@vexa.test", "password": "secret"}]})"));
    ASSERT_NO_FATAL_FAILURE(StartToLogin(L"user@vexa.test", nullptr));

    // The account is filled in, nothing starts and no button is focused.
    EXPECT_TRUE(driver.WaitForControl(login, L"account_edit",
                                      [](const vexatest::ControlState& s) { return s.text == L"user@vexa.test"; }));
    EXPECT_EQ(L"", driver.Query(login, L"pwd_edit").text);
    vexatest::PumpFor(500);
    EXPECT_EQ(0, CountRequests(svc, "/v1/user"));
    const vexatest::ControlState loginButton = driver.Query(login, L"login_btn");
    EXPECT_TRUE(loginButton.enabled);
    EXPECT_EQ(L"账户登录", loginButton.text);
    EXPECT_FALSE(loginButton.focused);
    EXPECT_EQ(L"匿名登录", driver.Query(login, L"device_login_btn").text);
    wchar_t title[32] = {};
    GetWindowTextW(login, title, 32);
    EXPECT_STREQ(L"登录", title);
    EXPECT_EQ(main, GetWindow(login, GW_OWNER));
    if (WantSnapshots()) {
        // Without a window manager Wine leaves a window lying wholly inside
        // another unpainted on the screen: the picture shows it beside.
        RECT rc = {};
        GetWindowRect(main, &rc);
        SetWindowPos(login, nullptr, 24, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Snapshot(L"login-window");
    }

    // The header drags the window except over its close button; the fields
    // below it take clicks.
    EXPECT_EQ(L"0,0,0,150", driver.Ask(login, L"window")[L"caption"]);
    EXPECT_EQ(HTCAPTION, HitTestAt(login, POINT{60, 100}));
    EXPECT_EQ(HTCLIENT, HitTestAt(login, Centre(driver.Query(login, L"close_btn"))));
    EXPECT_EQ(HTCLIENT, HitTestAt(login, Centre(driver.Query(login, L"account_edit"))));

    // The reminder: the program's last request starts at 0, so within 30 s of
    // the system's start nothing is asked.
    SetClock(10000);
    ASSERT_TRUE(driver.Click(login, L"forget_pwd"));
    vexatest::PumpFor(500);
    EXPECT_EQ(0, CountRequests(svc, "/v1/user/forgot"));
    EXPECT_EQ(L"", Tip().text);
    // Later the request goes out and the service's answer shows in blue.
    SetClock(1000000);
    ASSERT_TRUE(driver.Click(login, L"forget_pwd"));
    ASSERT_TRUE(WaitForTip(L"重置密码邮件已发送，请查收"));
    EXPECT_EQ(kTipBlue, Tip().textColor);
    EXPECT_EQ(1, CountRequests(svc, "/v1/user/forgot"));
    LetTheTipExpire();
    // A second request within 30 s does nothing, not even a tip...
    AdvanceClock(10000);
    ASSERT_TRUE(driver.Click(login, L"forget_pwd"));
    vexatest::PumpFor(500);
    EXPECT_EQ(1, CountRequests(svc, "/v1/user/forgot"));
    EXPECT_EQ(L"", Tip().text);
    // ...an empty account after them is refused in red without restarting
    // the 30 s...
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L""));
    AdvanceClock(21000);
    ASSERT_TRUE(driver.Click(login, L"forget_pwd"));
    ASSERT_TRUE(WaitForTip(L"账户不能为空"));
    EXPECT_EQ(kTipRed, Tip().textColor);
    // ...so the account's next request, 32 s after the first, goes out; its
    // tip replaces the red one and restarts the 7 s.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"nobody@vexa.test"));
    AdvanceClock(1000);
    ASSERT_TRUE(driver.Click(login, L"forget_pwd"));
    ASSERT_TRUE(WaitForTip(L"找回失败：账号不存在"));
    EXPECT_EQ(kTipRed, Tip().textColor);
    EXPECT_EQ(2, CountRequests(svc, "/v1/user/forgot"));
    LetTheTipExpire();

    // Enter on a button that does not sign in is consumed; on login_btn it
    // signs in with what was typed, and a failure enables both buttons again.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"user@vexa.test"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"wrong"));
    ASSERT_TRUE(TabTo(L"forget_pwd"));
    vexatest::ClientDriver::PostKey(login, VK_RETURN);
    vexatest::PumpFor(500);  // time for a sign-in it must not start
    EXPECT_TRUE(vexatest::PumpUntil([&] { return CountRequests(svc, "/v1/user/forgot") == 2; }))
        << "Enter pressed the reminder";
    EXPECT_EQ(0, CountRequests(svc, "/v1/user"));
    ASSERT_TRUE(TabTo(L"login_btn"));
    vexatest::ClientDriver::PostKey(login, VK_RETURN);
    ASSERT_TRUE(WaitForTip(L"登录失败：账号或密码错误"));
    EXPECT_EQ(kTipRed, Tip().textColor);
    EXPECT_EQ(1, CountRequests(svc, "/v1/user"));
    EXPECT_EQ(L"user@vexa.test", ClientValue(L"account"));
    EXPECT_EQ(L"wrong", ClientValue(L"pwd")) << "stored before the request, kept after its failure";
    EXPECT_TRUE(driver.Query(login, L"login_btn").enabled);
    EXPECT_TRUE(driver.Query(login, L"device_login_btn").enabled);

    // Closing the login window ends the program, also while a sign-in is
    // still on its way: its late result finds no window and is dropped.
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/user", "times": 1, "stall_ms": 3000, "ret": 300, "message": "迟到的结果"})"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(driver.WaitForControl(login, L"login_btn",
                                      [](const vexatest::ControlState& s) { return s.text == L"登录中..."; }));
    ASSERT_TRUE(driver.Click(login, L"close_btn"));
    EXPECT_EQ(0u, WaitForExit());
}

TEST_F(LoginWindowTest, AStoredPairSignsInAtOnceAndAFailureShowsItsTipForSevenSeconds)
{
    // The service takes its time and then refuses the pair.
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/user", "times": 1, "stall_ms": 1500, "ret": 300, "message": "账号或密码错误"})"));
    ASSERT_NO_FATAL_FAILURE(StartToLogin(L"user@vexa.test", L"secret"));

    // Already signing in: both buttons disabled, the focus on login_btn.
    ASSERT_TRUE(
        driver.WaitForControl(login, L"pwd_edit", [](const vexatest::ControlState& s) { return s.text == L"secret"; }));
    const vexatest::ControlState signingIn = driver.Query(login, L"login_btn");
    EXPECT_FALSE(signingIn.enabled);
    EXPECT_EQ(L"登录中...", signingIn.text);
    EXPECT_FALSE(driver.Query(login, L"device_login_btn").enabled);
    EXPECT_EQ(L"匿名登录", driver.Query(login, L"device_login_btn").text);
    EXPECT_TRUE(signingIn.focused);
    EXPECT_EQ(L"login_btn", driver.Ask(login, L"window")[L"focus"]);

    // The failure: the red tip, both buttons back with their texts.
    ASSERT_TRUE(WaitForTip(L"登录失败：账号或密码错误"));
    EXPECT_EQ(kTipRed, Tip().textColor);
    const vexatest::ControlState again = driver.Query(login, L"login_btn");
    EXPECT_TRUE(again.enabled);
    EXPECT_EQ(L"账户登录", again.text);
    EXPECT_TRUE(driver.Query(login, L"device_login_btn").enabled);
    EXPECT_EQ(L"secret", ClientValue(L"pwd"));
    LetTheTipExpire();

    // The guest sign-in forgets the stored pair and ends the dialog with 1.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    EXPECT_EQ(L"<none>", ClientValue(L"account"));
    EXPECT_EQ(L"<none>", ClientValue(L"pwd"));
    ASSERT_TRUE(WaitForMainPage(main));
    EXPECT_EQ(2, CountRequests(svc, "/v1/user"));
}

TEST_F(LoginWindowTest, AFailedGuestSignInForgetsThePasswordAndOffersTheLoginWindow)
{
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/user", "times": 1, "ret": 300, "message": "设备已被停用"})"));
    ASSERT_NO_FATAL_FAILURE(StartToLogin(nullptr, L"left-over"));
    EXPECT_EQ(L"自动登录失败：设备已被停用", driver.Query(main, L"loading_tip").text);
    EXPECT_EQ(L"<none>", ClientValue(L"pwd"));
    EXPECT_EQ(L"", driver.Query(login, L"account_edit").text);
    EXPECT_TRUE(driver.Query(login, L"login_btn").enabled);
    ASSERT_TRUE(driver.Click(login, L"close_btn"));
    EXPECT_EQ(0u, WaitForExit());
}

}  // namespace
}  // namespace clienttest
