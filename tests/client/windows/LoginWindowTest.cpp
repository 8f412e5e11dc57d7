// The login window as a user meets it: a stored account waits for its
// password, a stored pair signs in at once; failures show a red tip for 7 s
// (the timer fired by the probe instead of waited for); the password
// reminder goes out at most once per 30 s (the client's clock moved by the
// probe); Enter on a sign-in button signs in, elsewhere it does nothing, and
// while a sign-in runs it starts none; the header drags the window; closing
// it ends the program, also while a sign-in is under way; and a late answer
// of a sign-in that another one overtook leaves the account that the
// registry holds signed in.
#include <functional>
#include <string>

#include "SignInScenario.h"

namespace clienttest {
namespace {

const unsigned kTipRed = 0xFFFF0000;
const unsigned kTipBlue = 0xFF299ABA;

// The service's account of the sign-in races, with a line of its own, so
// the lines show whose token asked for them.
const char kAlice[] = R"({"users": [{"userName": "alice@vexa.test", "password": "pw-a", "userNumber": "U-ALICE",
  "lines": [{"country_id": 21, "country_cn_name": "甲", "country_sort": 1}]}]})";

// Names the guest of the device whose sign-in the service received (held,
// not yet answered) U-GUEST; it gets the service's two lines.
::testing::AssertionResult NameTheGuest(vexatest::TestService& svc)
{
    std::string device;
    for (const Json::Value& entry : vexatest::ApiJournal(svc))
        if (entry["path"].asString() == "/v1/user" && entry["data"]["type"].asInt() == 1)
            device = entry["data"]["deviceId"].asString();
    if (device.empty()) return ::testing::AssertionFailure() << "no guest sign-in arrived";
    Json::Value setup;
    Json::Value guest;
    guest["guestDevice"] = device;
    guest["userNumber"] = "U-GUEST";
    setup["users"].append(guest);
    if (!vexatest::ApiSetup(svc, Compact(setup))) return ::testing::AssertionFailure() << "cannot set the guest up";
    return ::testing::AssertionSuccess();
}

// The next sign-in waits at the service under that hold until it is released.
bool HoldNextSignIn(vexatest::TestService& svc, const std::string& hold)
{
    return vexatest::ApiScript(svc, R"({"path": "/v1/user", "times": 1, "pass": true, "hold": ")" + hold + "\"}");
}

bool Arrived(vexatest::TestService& svc, const std::string& hold)
{
    return vexatest::PumpUntil(
        [&] { return vexatest::ApiCall(svc, "api_holds")["holds"][hold]["arrived"].asInt() == 1; });
}

bool Release(vexatest::TestService& svc, const std::string& hold)
{
    Json::Value args;
    args["hold"] = hold;
    return vexatest::ApiCall(svc, "api_release", args)["ok"].asBool();
}

// The accessToken header of the last request to path ("" for none).
std::wstring LastTokenTo(vexatest::TestService& svc, const std::string& path)
{
    std::string token;
    for (const Json::Value& entry : vexatest::ApiJournal(svc)) {
        if (entry["path"].asString() != path) continue;
        token.clear();
        for (const Json::Value& header : entry["headers"])
            if (header[0].asString() == "accessToken") token = header[1].asString();
    }
    return std::wstring(token.begin(), token.end());
}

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

    // The field takes the framework's focus and its edit opens; the user then
    // goes to another program and comes back, which closes the edit and
    // leaves the field focused: Enter reaches the window, not an edit.
    ::testing::AssertionResult FocusWithItsEditClosed(const std::wstring& field)
    {
        if (!driver.Click(login, field)) return ::testing::AssertionFailure() << "no field to click";
        const DWORD thread = GetWindowThreadProcessId(login, nullptr);
        auto keyboardFocus = [thread] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
        };
        HWND edit = nullptr;
        vexatest::PumpUntil([&] {
            edit = keyboardFocus();
            return edit && edit != login && Focus() == field;
        });
        if (!edit || edit == login) return ::testing::AssertionFailure() << "the field's edit did not open";
        HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                     nullptr, nullptr, nullptr);
        if (!other) return ::testing::AssertionFailure() << "no window of another program";
        SetForegroundWindow(other);
        const bool closed = vexatest::PumpUntil([&] { return !IsWindow(edit); });
        // Under X the activation of the other window can land after this
        // call and take the foreground back from the login window: the user
        // comes back as often as that happens (at most twice a second).
        DWORD asked = 0;
        const bool back = vexatest::PumpUntil([&] {
            if (keyboardFocus() == login) return true;
            if (asked == 0 || GetTickCount() - asked >= 500) {
                SetForegroundWindow(login);
                asked = GetTickCount() | 1;
            }
            return false;
        });
        DestroyWindow(other);
        if (!closed) return ::testing::AssertionFailure() << "the edit stayed open while the window was inactive";
        if (!back) return ::testing::AssertionFailure() << "the window did not take the keyboard focus back";
        const std::wstring now = Focus();
        if (now != field)
            return ::testing::AssertionFailure() << "the focus moved to " << std::string(now.begin(), now.end());
        return ::testing::AssertionSuccess();
    }

    // The login window has gone and the main window shows the account
    // number, the registry holds the account, the password and the token
    // that the line request carried, and the lines of that token's account
    // have come (firstLine: the name of the first after the automatic one).
    void ExpectSignedInAs(const std::wstring& number, const std::wstring& account, const std::wstring& password,
                          int lines, const std::wstring& firstLine)
    {
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); })) << "the login window stayed";
        ASSERT_TRUE(WaitForMainPage(main));
        EXPECT_TRUE(vexatest::PumpUntil([&] { return driver.Query(main, L"line_tile").count == lines + 1; }))
            << "the lines never came: " << driver.Query(main, L"line_tile").count << " cards";
        EXPECT_EQ(firstLine, driver.QueryChild(main, L"line_tile", L"1/1").text) << "the lines of another account";
        EXPECT_EQ(L"Account ID：" + number, driver.Query(main, L"accountid_lab").text);
        EXPECT_EQ(number, ClientValue(L"lastid"));
        EXPECT_EQ(account, ClientValue(L"account"));
        EXPECT_EQ(password, ClientValue(L"pwd"));
        const std::wstring token = ClientValue(L"token");
        // The service's tokens name their account.
        EXPECT_TRUE(token.find(number) != std::wstring::npos)
            << "the registry holds another account's token: " << std::string(token.begin(), token.end());
        EXPECT_EQ(token, LastTokenTo(svc, "/v1/node")) << "the lines were asked for with another token";
        EXPECT_EQ(1, TrayIconCount());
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

// While a sign-in runs, Enter starts none, wherever the focus is: on the
// disabled login_btn of a stored pair that signs in as the window opens, in
// a field whose edit has closed while the guest signs in, or on 匿名登录,
// where its click left the focus. The login window runs one sign-in; once it
// is answered the main window shows the account that the registry holds,
// and the next requests carry its token.
TEST_F(LoginWindowTest, EnterStartsNoSecondSignInWhileOneRuns)
{
    ASSERT_TRUE(vexatest::ApiSetup(svc, kAlice));
    struct Row {
        const char* name;
        // Starts the sign-in that is to run, held at the service as "first".
        std::function<void()> start;
        // Puts the focus where Enter lands.
        std::function<void()> focus;
        const wchar_t* number;  // who is signed in once it is answered
        const wchar_t* account;
        const wchar_t* password;
        int lines;
        const wchar_t* firstLine;
    } rows[] = {
        {"the stored pair signing in as the window opens, the focus on login_btn",
         [&] {
             ASSERT_TRUE(HoldNextSignIn(svc, "first"));
             ASSERT_NO_FATAL_FAILURE(StartToLogin(L"alice@vexa.test", L"pw-a"));
             ASSERT_TRUE(Arrived(svc, "first"));
         },
         [&] { ASSERT_EQ(L"login_btn", Focus()); }, L"U-ALICE", L"alice@vexa.test", L"pw-a", 1, L"甲"},
        {"the guest signing in, the focus in the account field, its edit closed",
         [&] {
             // The account's switch leads back to the login window, which
             // knows the account; the password is typed.
             ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
             login = WaitForLoginWindow(driver, client.dwProcessId);
             ASSERT_NE(nullptr, login);
             ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-a"));
             ASSERT_TRUE(HoldNextSignIn(svc, "second"));
             ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
             ASSERT_TRUE(Arrived(svc, "second"));
             ASSERT_TRUE(NameTheGuest(svc));
         },
         [&] { ASSERT_TRUE(FocusWithItsEditClosed(L"account_edit")); }, L"U-GUEST", L"<none>", L"<none>", 2, L"日本"},
        {"the guest signing in, the focus on 匿名登录, which was clicked",
         [&] {
             // The guest is asked before the login window.
             ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
             HWND ask = BoxSaying(L"退出匿名账户之后，需要重新授权一键登录");
             ASSERT_NE(nullptr, ask);
             ASSERT_TRUE(AnswerBox(ask, L"msgbox_ok"));
             login = WaitForLoginWindow(driver, client.dwProcessId);
             ASSERT_NE(nullptr, login);
             ASSERT_TRUE(HoldNextSignIn(svc, "third"));
             ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
             ASSERT_TRUE(Arrived(svc, "third"));
         },
         [&] { ASSERT_EQ(L"device_login_btn", Focus()); }, L"U-GUEST", L"<none>", L"<none>", 2, L"日本"},
    };
    const char* holds[] = {"first", "second", "third"};
    const wchar_t* pressed[] = {L"login_btn", L"device_login_btn", L"device_login_btn"};
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        vexatest::ApiJournal(svc, true);
        ASSERT_NO_FATAL_FAILURE(row.start());
        ASSERT_NO_FATAL_FAILURE(row.focus());
        const std::wstring account = ClientValue(L"account");
        const std::wstring password = ClientValue(L"pwd");

        // The window starts its sign-in while it handles the key: once the
        // key is handled, its workers say whether a second one runs.
        ASSERT_EQ(L"1", driver.Ask(login, L"workers\nlogin")[L"count"]) << "the held sign-in is not running";
        vexatest::ClientDriver::PostKey(login, VK_RETURN);
        ASSERT_TRUE(PostedHandled(login));
        EXPECT_EQ(L"1", driver.Ask(login, L"workers\nlogin")[L"count"]) << "Enter started a second sign-in";
        EXPECT_EQ(account, ClientValue(L"account")) << "Enter stored another account";
        EXPECT_EQ(password, ClientValue(L"pwd"));
        EXPECT_FALSE(driver.Query(login, L"login_btn").enabled);
        EXPECT_FALSE(driver.Query(login, L"device_login_btn").enabled);
        EXPECT_EQ(L"登录中...", driver.Query(login, pressed[i]).text);

        ASSERT_TRUE(Release(svc, holds[i]));
        ASSERT_NO_FATAL_FAILURE(ExpectSignedInAs(row.number, row.account, row.password, row.lines, row.firstLine));
    }
}

// The review's race, which the user can no longer start: the guest's
// sign-in held at the service, an account's sign-in started beside it by
// the probe as a second Enter once did (with the pair it stored), the
// account's answer closing the login window, whose close waits while the
// guest's answer arrives. The main window shows and uses the account the
// registry holds, and that account's lines come.
TEST_F(LoginWindowTest, AGuestsAnswerAfterAnAccountsSignInLeavesTheAccountSignedIn)
{
    ASSERT_TRUE(vexatest::ApiSetup(svc, kAlice));
    ASSERT_NO_FATAL_FAILURE(StartToLogin(L"alice@vexa.test", nullptr));
    ASSERT_TRUE(HoldNextSignIn(svc, "guest"));
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(Arrived(svc, "guest"));
    ASSERT_TRUE(NameTheGuest(svc));
    SetClientValue(L"account", L"alice@vexa.test");
    SetClientValue(L"pwd", L"pw-a");
    ASSERT_EQ(L"1", driver.Ask(login, L"closehold\narm")[L"ok"]);
    ASSERT_EQ(L"1", driver.Ask(login, L"worker\nlogin")[L"ok"]);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(login, L"closehold")[L"reached"] == L"1"; }))
        << "the account's sign-in did not close the login window";

    ASSERT_TRUE(Release(svc, "guest"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(login, L"workers\nlogin")[L"count"] == L"0"; }))
        << "the guest's sign-in did not end";
    EXPECT_EQ(2, CountRequests(svc, "/v1/user")) << "both sign-ins were answered";
    ASSERT_EQ(L"1", driver.Ask(login, L"closehold\nrelease")[L"ok"]);
    ASSERT_NO_FATAL_FAILURE(ExpectSignedInAs(L"U-ALICE", L"alice@vexa.test", L"pw-a", 1, L"甲"));
}

}  // namespace
}  // namespace clienttest
