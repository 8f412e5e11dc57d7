// The account page's dialogs and the account's cancellation as a signed-in
// guest meets them: what each dialog accepts, sends and shows, what the
// page says afterwards, that Enter in a field sends nothing, the way back
// to the login window when the service no longer accepts the sign-in, and
// that a dialog or box of an account, and its request's answer, go with
// its sign-in, whichever request of the account ended it; so does the
// version check's offer of an update, answered or not.
#include <string>
#include <vector>

#include "SignInScenario.h"

namespace clienttest {
namespace {

const unsigned kTipRed = 0xFFFF0000;
const unsigned kTipNormal = 0xFF299ABA;

// Shown and placed: a control comes up visible before the window's next
// layout places it; until then it sits at (0, 0), where clicks and hit tests
// at its centre miss it.
bool Shown(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

struct BoxTexts {
    std::wstring title, text, first, second;  // second: empty when not shown
};

std::wstring Widen(const std::string& s)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n);
    return out;
}

class ClientAccountTest : public ClientFixture {
protected:
    // Starts the client and waits for its main page, showing the account page.
    void StartSignedIn()
    {
        ASSERT_TRUE(StartClient());
        window = MainWindow();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(WaitForMainPage(window));
        ASSERT_TRUE(WaitForTheLists());
        ShowAccountPage();
    }

    // The sign-in's line and device lists have come and are shown (the
    // sign-out emptied both): a list still under way when a test revokes the
    // sign-in would put a box of its own before the one the test expects.
    bool WaitForTheLists()
    {
        return vexatest::PumpUntil([&] {
            return driver.Query(window, L"line_tile").count > 0 && driver.Query(window, L"device_list").count > 0;
        });
    }

    // The sign-in made after an old one's request is as it was: its account
    // and token, its main page, the program running.
    void ExpectStillSignedIn(const std::wstring& account, const std::wstring& token)
    {
        EXPECT_EQ(account, ClientValue(L"account"));
        EXPECT_EQ(token, ClientValue(L"token")) << "the new sign-in was signed out";
        EXPECT_TRUE(Shown(driver.Query(window, L"main_page")));
        EXPECT_TRUE(Running());
    }

    // The service rejects the sign-in: what was open for it (opened, when
    // not null) goes with the sign-out, and at the login window account (or
    // the guest, for none) signs in again.
    void RejectAndSignInAgain(HWND opened, const char* whenItStays, const wchar_t* account)
    {
        ASSERT_NO_FATAL_FAILURE(RejectTheSignIn());
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        if (opened) {
            EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(opened); })) << whenItStays;
        }
        ASSERT_NO_FATAL_FAILURE(SignInAt(login, account));
        ASSERT_NE(L"<none>", ClientValue(L"token"));
    }

    // Once what was queued has run, no box of the ended sign-in is open over
    // the next one (one that is, is answered so the test can go on).
    void ExpectNoBoxForTheNextSignIn()
    {
        vexatest::PumpFor(1000);
        ASSERT_TRUE(PostedHandled(window));
        HWND box = vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId);
        EXPECT_EQ(nullptr, box) << "a box for the next sign-in: "
                                << testing::PrintToString(box ? driver.Query(box, L"msgbox_text").text : L"");
        if (box) AnswerBox(box, L"msgbox_ok");
    }

    // Signs in at the login window as account (password "pw-456") or, with
    // none, as the guest, and waits for the main page and its lists.
    void SignInAt(HWND login, const wchar_t* account)
    {
        if (account) {
            ASSERT_TRUE(TypeInto(driver, login, L"account_edit", account));
            ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-456"));
            ASSERT_TRUE(driver.Click(login, L"login_btn"));
        } else {
            ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
        }
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
        ASSERT_TRUE(WaitForMainPage(window));
        ASSERT_TRUE(WaitForTheLists());
    }

    void ShowAccountPage()
    {
        ASSERT_TRUE(driver.Click(window, L"my_opt"));
        ASSERT_TRUE(driver.WaitForControl(window, L"my_page", &Shown));
    }

    // Opens a dialog from its button on the account page, once its
    // "windowinit" has run.
    HWND OpenDialog(const wchar_t* button, const wchar_t* cls, const wchar_t* title)
    {
        EXPECT_TRUE(driver.Click(window, button));
        HWND dialog = vexatest::ClientDriver::WaitForVisibleWindow(cls, title, client.dwProcessId);
        EXPECT_NE(nullptr, dialog);
        if (!dialog) return nullptr;
        // Laid out: clicks at the controls' centres reach them.
        EXPECT_TRUE(driver.WaitForControl(
            dialog, L"msg_lab", [](const vexatest::ControlState& s) { return s.found && s.pos.right > s.pos.left; }));
        if (WantSnapshots()) {
            // Beside the main window, where Xvfb paints it.
            SetWindowPos(dialog, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return dialog;
    }

    // The requests to path with their decrypted data, oldest first.
    std::vector<Json::Value> Sent(const std::string& path)
    {
        std::vector<Json::Value> out;
        for (const Json::Value& entry : vexatest::ApiJournal(svc))
            if (entry["path"].asString() == path) out.push_back(entry["data"]);
        return out;
    }

    // Clicks submit and waits until the dialog has handled the click, which
    // gives the button the focus (a field has it before).
    void Submit(HWND dialog)
    {
        ASSERT_NE(L"submit_btn", driver.Ask(dialog, L"window")[L"focus"]);
        ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(dialog, L"window")[L"focus"] == L"submit_btn"; }));
    }

    // Enter typed into the field's open native edit, followed by one more
    // character: once the field holds it, the Enter has been handled; then
    // Tab moves on.
    void PressEnterInField(HWND dialog, const wchar_t* field, const std::wstring& text)
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info));
        ASSERT_NE(nullptr, info.hwndFocus);
        ASSERT_NE(dialog, info.hwndFocus) << "no field is open";
        vexatest::ClientDriver::PostKey(info.hwndFocus, VK_RETURN);
        PostMessageW(info.hwndFocus, WM_CHAR, L'!', 1);
        const std::wstring after = text + L"!";
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Query(dialog, field).text == after; }));
        // Tab leaves the field (so that a click on it opens it again).
        vexatest::ClientDriver::PostKey(info.hwndFocus, VK_TAB);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(dialog, L"window")[L"focus"] != field; }));
    }

    // The tip's 7 s are up at once, so that the next tip is a new one.
    void ClearTip(HWND dialog)
    {
        // A slow screenshot may have outlasted the 7 s; the tip is gone then.
        if (driver.Ask(dialog, L"firetimer\n7000")[L"fired"] == L"0") {
            EXPECT_TRUE(driver.Query(dialog, L"msg_lab").text.empty()) << "a tip without its timer";
        }
        ASSERT_TRUE(
            driver.WaitForControl(dialog, L"msg_lab", [](const vexatest::ControlState& s) { return s.text.empty(); }));
    }

    void ExpectIdle(HWND dialog, const std::wstring& tip)
    {
        const vexatest::ControlState submit = driver.Query(dialog, L"submit_btn");
        EXPECT_TRUE(submit.enabled);
        EXPECT_EQ(L"提交", submit.text);
        EXPECT_EQ(tip, driver.Query(dialog, L"msg_lab").text);
    }

    // The message box the main window shows next: its texts, then the click.
    BoxTexts Box(const wchar_t* button = L"msgbox_ok")
    {
        BoxTexts texts;
        HWND box = WaitForMessageBox();
        EXPECT_NE(nullptr, box);
        if (!box) return texts;
        texts.title = driver.Query(box, L"msgbox_title").text;
        texts.text = driver.Query(box, L"msgbox_text").text;
        texts.first = driver.Query(box, L"msgbox_ok").text;
        const vexatest::ControlState second = driver.Query(box, L"msgbox_cancel");
        texts.second = second.visible ? second.text : L"";
        EXPECT_TRUE(AnswerBox(box, button));
        return texts;
    }

    // Another request of the signed-in account (its device list) is
    // rejected: the forced logout's box, answered.
    void RejectTheSignIn()
    {
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404,
          "message": "登录已失效，请重新登录"})"));
        ASSERT_EQ(L"1", driver.Ask(window, L"worker\ndevicelist")[L"ok"]);
        HWND told = BoxHolding(L"登录已失效，请重新登录");
        ASSERT_NE(nullptr, told);
        ASSERT_TRUE(AnswerBox(told, L"msgbox_ok"));
    }

    HWND window = nullptr;
};

TEST_F(ClientAccountTest, ThePasswordAndEmailDialogsCheckSendAndUpdateThePage)
{
    StartSignedIn();
    EXPECT_EQ(L"设置密码", driver.Query(window, L"set_pwd_title").text);
    EXPECT_EQ(L"为了您的账户安全，请尽快设定密码", driver.Query(window, L"set_pwd_tip").text);

    // A guest without a password: "设置密码" and no old-password row.
    HWND dialog = OpenDialog(L"go_set_pwd", L"CSetPwdWnd", L"设置密码");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"设置密码", driver.Query(dialog, L"title_lab").text);
    EXPECT_FALSE(driver.Query(dialog, L"pwd_edit").visible);
    Snapshot(L"dialog-set-password");

    // Incomplete or differing input sends nothing and says nothing.
    const struct {
        const wchar_t* first;
        const wchar_t* second;
    } refused[] = {{L"", L""}, {L"secret-1", L""}, {L"", L"secret-1"}, {L"secret-1", L"secret-2"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.first) + L" / " + row.second));
        ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", row.first));
        ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", row.second));
        Submit(dialog);
        ExpectIdle(dialog, L"");
    }
    // Enter in a field sends nothing either.
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-1"));
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", L"secret-1"));
    PressEnterInField(dialog, L"pwd2_edit", L"secret-1");
    EXPECT_TRUE(Sent("/v1/user/password").empty());
    ExpectIdle(dialog, L"");
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-1!"));

    // A slow refusal: the button waits, then the service's reason in red.
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/user/password", "stall_ms": 1500, "ret": 300, "message": "密码过于简单", "times": 1})"));
    ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
    ASSERT_TRUE(driver.WaitForControl(
        dialog, L"submit_btn", [](const vexatest::ControlState& s) { return !s.enabled && s.text == L"提交中..."; }));
    ASSERT_TRUE(
        driver.WaitForControl(dialog, L"submit_btn", [](const vexatest::ControlState& s) { return s.enabled; }));
    ExpectIdle(dialog, L"设置失败：密码过于简单");
    EXPECT_EQ(kTipRed, driver.Query(dialog, L"msg_lab").textColor);
    std::vector<Json::Value> sent = Sent("/v1/user/password");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("", sent[0]["oldPassword"].asString()) << "no old password is asked for";
    EXPECT_EQ("secret-1!", sent[0]["newPassword"].asString());

    // Accepted: the dialog ends, the page says so and a box confirms it.
    ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }));
    BoxTexts box = Box();
    EXPECT_EQ(L"设置成功", box.title);
    EXPECT_EQ(L"密码设置成功！", box.text);
    EXPECT_EQ(L"好的", box.first);
    EXPECT_EQ(L"", box.second);
    EXPECT_EQ(L"修改密码", driver.Query(window, L"set_pwd_title").text);
    EXPECT_EQ(L"您可通过旧密码来重新设置新的密码", driver.Query(window, L"set_pwd_tip").text);
    sent = Sent("/v1/user/password");
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("", sent[1]["oldPassword"].asString());
    EXPECT_EQ("secret-1!", sent[1]["newPassword"].asString());

    // With a password: "修改密码" and the old password's row, which must be
    // filled; closed, the dialog changes nothing.
    dialog = OpenDialog(L"go_set_pwd", L"CSetPwdWnd", L"设置密码");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"修改密码", driver.Query(dialog, L"title_lab").text);
    EXPECT_TRUE(driver.Query(dialog, L"pwd_edit").visible);
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-2"));
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", L"secret-2"));
    Submit(dialog);
    ExpectIdle(dialog, L"");
    EXPECT_EQ(2u, Sent("/v1/user/password").size());
    Snapshot(L"dialog-change-password");
    ASSERT_TRUE(driver.Click(dialog, L"close_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(vexatest::ClientDriver::NoOwnBoxWithin(L"CMsgBoxWnd", client.dwProcessId, 500));

    // The e-mail dialog. Refused addresses: the tip in the normal colour and
    // no request. Accepted ones are sent as typed; the service refuses all
    // but the last here, so the dialog stays until then.
    EXPECT_EQ(L"绑定邮箱", driver.Query(window, L"set_email_title").text);
    dialog = OpenDialog(L"go_set_email", L"CSetEmailWnd", L"设置邮箱");
    ASSERT_NE(nullptr, dialog);
    // An empty address does nothing at all.
    ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", L""));
    Submit(dialog);
    ExpectIdle(dialog, L"");
    const wchar_t* const rejected[] = {
        L"user",           L"user@example",          L"user.example.com",  L"user name@example.com",
        L"名字@例子.中国", L"user-name@example.com", L"user@exa#mple.com", L"<a@b.c>",
    };
    for (const wchar_t* address : rejected) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(address)));
        ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", address));
        ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
        ASSERT_TRUE(driver.WaitForControl(dialog, L"msg_lab",
                                          [](const vexatest::ControlState& s) { return s.text == L"错误的邮箱"; }));
        EXPECT_EQ(kTipNormal, driver.Query(dialog, L"msg_lab").textColor);
        ExpectIdle(dialog, L"错误的邮箱");
        if (address == rejected[0]) Snapshot(L"dialog-set-email");
        ClearTip(dialog);
    }
    EXPECT_TRUE(Sent("/v1/user/email").empty());
    // Enter in the field sends nothing.
    ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", L"first_last@example.com"));
    PressEnterInField(dialog, L"email_edit", L"first_last@example.com");
    EXPECT_TRUE(Sent("/v1/user/email").empty());
    ExpectIdle(dialog, L"");

    const wchar_t* const accepted[] = {
        L"@.", L".@", L"first+tag@mail.example", L"A9.Z@x", L"first_last@example.com",
    };
    const size_t refusedByService = sizeof(accepted) / sizeof(accepted[0]) - 1;
    ASSERT_TRUE(
        vexatest::ApiScript(svc, R"({"path": "/v1/user/email", "ret": 300, "message": "邮箱已被使用", "times": )" +
                                     std::to_string(refusedByService) + "}"));
    for (size_t i = 0; i < refusedByService; ++i) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(accepted[i])));
        ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", accepted[i]));
        ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
        ASSERT_TRUE(driver.WaitForControl(
            dialog, L"msg_lab", [](const vexatest::ControlState& s) { return s.text == L"设置失败：邮箱已被使用"; }));
        EXPECT_EQ(kTipRed, driver.Query(dialog, L"msg_lab").textColor);
        ExpectIdle(dialog, L"设置失败：邮箱已被使用");
        const std::vector<Json::Value> emails = Sent("/v1/user/email");
        ASSERT_EQ(i + 1, emails.size());
        EXPECT_EQ(std::wstring(accepted[i]), Widen(emails.back()["email"].asString()));
        ClearTip(dialog);
    }
    ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", accepted[refusedByService]));
    ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }));
    box = Box();
    EXPECT_EQ(L"设置成功", box.title);
    EXPECT_EQ(L"邮箱设置成功！", box.text);
    EXPECT_EQ(L"好的", box.first);
    EXPECT_EQ(L"", box.second);
    EXPECT_EQ(L"修改邮箱", driver.Query(window, L"set_email_title").text);
    EXPECT_EQ(L"first_last@example.com", driver.Query(window, L"set_email_tip").text);
    const Json::Value state = vexatest::ApiCall(svc, "api_state");
    EXPECT_EQ("first_last@example.com", state["users"][0]["email"].asString());
    EXPECT_EQ("secret-1!", state["users"][0]["password"].asString());

    // The service no longer accepts the sign-in: the dialog ends, the main
    // window says why and returns to the login window.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"revoke_tokens": true})"));
    dialog = OpenDialog(L"go_set_pwd", L"CSetPwdWnd", L"设置密码");
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd_edit", L"secret-1!"));
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-3"));
    ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", L"secret-3"));
    ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }));
    box = Box();
    EXPECT_EQ(L"Vexa VPN", box.title);
    EXPECT_EQ(L"设置失败：登录已失效，请重新登录", box.text);
    EXPECT_EQ(L"我知道了", box.first);
    sent = Sent("/v1/user/password");
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("secret-1!", sent[2]["oldPassword"].asString());
    EXPECT_EQ("secret-3", sent[2]["newPassword"].asString());
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    ASSERT_TRUE(driver.Click(login, L"close_btn"));
    EXPECT_EQ(0u, WaitForExit());
}

TEST_F(ClientAccountTest, CancellingTheAccountAndARejectedSignInLeadToTheLoginWindow)
{
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"userCancel": "1"}})"));
    StartSignedIn();
    ASSERT_TRUE(driver.Query(window, L"go_unregist_user").visible);

    // Declined: nothing is sent.
    ASSERT_TRUE(driver.Click(window, L"go_unregist_user"));
    BoxTexts box = Box(L"msgbox_cancel");
    EXPECT_EQ(L"确定注销吗？", box.title);
    EXPECT_EQ(L"注销后此账号将被删除，您确定注销吗？", box.text);
    EXPECT_EQ(L"确定", box.first);
    EXPECT_EQ(L"取消", box.second);
    EXPECT_TRUE(Sent("/v1/user/cancel").empty());

    // Refused by the service: its reason, and the user stays signed in.
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/user/cancel", "ret": 300, "message": "请先处理未完成的订单", "times": 1})"));
    ASSERT_TRUE(driver.Click(window, L"go_unregist_user"));
    Box();
    box = Box();
    EXPECT_EQ(L"Vexa VPN", box.title);
    EXPECT_EQ(L"注销失败：请先处理未完成的订单", box.text);
    EXPECT_EQ(L"我知道了", box.first);
    EXPECT_EQ(L"", box.second);
    ASSERT_EQ(1u, Sent("/v1/user/cancel").size());
    EXPECT_EQ("cancel", Sent("/v1/user/cancel")[0]["action"].asString());
    EXPECT_TRUE(Shown(driver.Query(window, L"main_page")));
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId));

    // The sign-in is no longer valid, for the e-mail dialog and then for the
    // cancellation: each time the reason, then the login window, where the
    // guest signs in again.
    const struct {
        const wchar_t* what;
        const wchar_t* text;
    } rejections[] = {{L"go_set_email", L"设置失败：登录已失效，请重新登录"},
                      {L"go_unregist_user", L"注销失败：登录已失效，请重新登录"}};
    for (const auto& row : rejections) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.what)));
        ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"revoke_tokens": true})"));
        if (lstrcmpW(row.what, L"go_set_email") == 0) {
            HWND dialog = OpenDialog(L"go_set_email", L"CSetEmailWnd", L"设置邮箱");
            ASSERT_NE(nullptr, dialog);
            ASSERT_TRUE(TypeInto(driver, dialog, L"email_edit", L"guest@vexa.test"));
            ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
            EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }));
        } else {
            ASSERT_TRUE(driver.Click(window, L"go_unregist_user"));
            Box();
        }
        box = Box();
        EXPECT_EQ(L"Vexa VPN", box.title);
        EXPECT_EQ(row.text, box.text);
        EXPECT_EQ(L"我知道了", box.first);
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        EXPECT_EQ(L"<none>", ClientValue(L"token"));
        ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
        ASSERT_TRUE(WaitForMainPage(window));
        ASSERT_TRUE(WaitForTheLists());
        ShowAccountPage();
    }

    // Cancelled: the box says so, then the guest is asked before the logout.
    ASSERT_TRUE(driver.Click(window, L"go_unregist_user"));
    Box();
    box = Box();
    EXPECT_EQ(L"已申请注销", box.title);
    EXPECT_EQ(L"已成功申请注销，您的账号将被删除", box.text);
    EXPECT_EQ(L"确定", box.first);
    EXPECT_EQ(L"", box.second);
    box = Box();
    EXPECT_EQ(L"切换账户", box.title);
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    const Json::Value state = vexatest::ApiCall(svc, "api_state");
    EXPECT_TRUE(state["users"][0]["cancelled"].asBool());
    ASSERT_TRUE(driver.Click(login, L"close_btn"));
    EXPECT_EQ(0u, WaitForExit());
}

TEST_F(ClientAccountTest, TheCancellationsBoxGoesWithItsSignInAndLeavesTheNextAccountSignedIn)
{
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"userCancel": "1"}, "users": [{"userNumber": "200042",
      "userName": "next@vexa.test", "password": "pw-456", "userType": "vip", "expire": "30"}]})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn());
    ASSERT_TRUE(driver.Click(window, L"go_unregist_user"));
    Box();
    HWND cancelled = BoxHolding(L"已成功申请注销");
    ASSERT_NE(nullptr, cancelled);

    // Under the open box the service rejects the sign-in: its logout runs,
    // and the box of the signed-out account goes before the login window.
    ASSERT_NO_FATAL_FAILURE(RejectTheSignIn());
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(cancelled); }))
        << "the signed-out account's box stays open beside the login window";

    // Another account signs in, not a guest, and stays signed in.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"next@vexa.test"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-456"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(WaitForTheLists());
    const std::wstring token = ClientValue(L"token");
    ASSERT_NE(L"<none>", token);
    vexatest::PumpFor(2000);  // ten polls of what waits
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "the new account was signed out";
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(L"next@vexa.test", ClientValue(L"account"));
    EXPECT_EQ(L"pw-456", ClientValue(L"pwd")) << "the new account was signed out";
    EXPECT_EQ(token, ClientValue(L"token")) << "the new account was signed out";
    EXPECT_TRUE(Shown(driver.Query(window, L"main_page")));
    EXPECT_EQ(L"Account ID：200042", driver.Query(window, L"accountid_lab").text);
    EXPECT_TRUE(Running());
}

TEST_F(ClientAccountTest, APasswordChangeAnsweredAfterTheNextSignInChangesNothingForIt)
{
    // The dialog's request waits at the service while another request of the
    // account is rejected: the forced logout's box, then the login window,
    // where the user signs in again. Then the request answers, as a rejected
    // sign-in or with success. The dialog went with the first sign-out; its
    // answer tells the new sign-in nothing and signs it out of nothing.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userNumber": "200042", "userName": "next@vexa.test",
      "password": "pw-456", "userType": "vip", "expire": "30"}]})"));
    const struct {
        const char* name;
        const char* reply;
        const wchar_t* oldPassword;  // for the account signed in when the dialog opens
        const wchar_t* signInAgain;  // the account that signs in next; null: the guest again
    } rows[] = {
        {"answered as a rejected sign-in", R"("ret": 404, "message": "登录已失效，请重新登录")", nullptr,
         L"next@vexa.test"},
        {"answered with success", R"("ret": 200)", L"pw-456", nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(StartSignedIn());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HWND dialog = OpenDialog(L"go_set_pwd", L"CSetPwdWnd", L"设置密码");
        ASSERT_NE(nullptr, dialog);
        if (row.oldPassword) {
            ASSERT_TRUE(TypeInto(driver, dialog, L"pwd_edit", row.oldPassword));
        }
        ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-9"));
        ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", L"secret-9"));
        const std::string hold = std::string("password-") + row.name;
        ASSERT_TRUE(vexatest::ApiScript(svc, std::string(R"({"path": "/v1/user/password", "times": 1, "hold": ")") +
                                                 hold + R"(", )" + row.reply + "}"));
        auto held = [&] { return vexatest::ApiCall(svc, "api_holds")["holds"][hold]; };
        ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 1; }))
            << "the password request never came";

        ASSERT_NO_FATAL_FAILURE(RejectTheSignIn());
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        EXPECT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }))
            << "the dialog stays open beside the login window";
        ASSERT_NO_FATAL_FAILURE(SignInAt(login, row.signInAgain));
        const std::wstring account = ClientValue(L"account");
        const std::wstring token = ClientValue(L"token");
        ASSERT_NE(L"<none>", token);

        // The old request answers now. Once the window has run what came
        // of it, the new sign-in is as it was.
        Json::Value release;
        release["hold"] = hold;
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", release)["ok"].asBool());
        ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 0; }));
        vexatest::PumpFor(2000);
        ASSERT_TRUE(PostedHandled(window));
        EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
            << "a box of the old sign-in's request";
        EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "the new sign-in was signed out";
        EXPECT_EQ(0, CountWindows(L"CSetPwdWnd", client.dwProcessId));
        ExpectStillSignedIn(account, token);
        ShowAccountPage();
    }
}

TEST_F(ClientAccountTest, WhatIsOpenForASignInGoesWhenAnotherRequestEndsIt)
{
    // A window of the account is open when another request of the account
    // (the device list) is rejected: the forced logout's box, then the login
    // window, where another account signs in. Nothing of the window is left
    // beside the login window, and nothing of it shows for the next sign-in.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userNumber": "200042", "userName": "next@vexa.test",
      "password": "pw-456", "userType": "free", "expire": "30"}]})"));
    enum class Open { EmailDialog, MembershipPrompt, PasswordSuccessUnderABox };
    const struct {
        const char* name;
        Open open;
        const wchar_t* signInAgain;  // the account that signs in next; null: the guest
    } rows[] = {
        {"the e-mail dialog", Open::EmailDialog, L"next@vexa.test"},
        {"the membership prompt of a line", Open::MembershipPrompt, nullptr},
        // The dialog closed with its success under a box of the window, whose
        // loop still holds the dialog's: the dialog's answer comes only once
        // that box is answered, after the next sign-in.
        {"the password dialog's success", Open::PasswordSuccessUnderABox, L"next@vexa.test"},
    };
    const std::wstring overText = L"一个窗口的提示";
    ASSERT_NO_FATAL_FAILURE(StartSignedIn());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HWND opened = nullptr;  // what the sign-out must take along
        HWND over = nullptr;    // the box over the closed dialog
        switch (row.open) {
        case Open::EmailDialog:
            opened = OpenDialog(L"go_set_email", L"CSetEmailWnd", L"设置邮箱");
            ASSERT_NE(nullptr, opened);
            ASSERT_TRUE(TypeInto(driver, opened, L"email_edit", L"guest@vexa.test"));
            break;
        case Open::MembershipPrompt: {
            // A free account chooses a line of its own on the line page.
            ASSERT_EQ(L"1", driver.Ask(window, L"tab\nmaintab\n5")[L"ok"]);
            ASSERT_TRUE(vexatest::PumpUntil([&] { return Shown(driver.QueryChild(window, L"line_tile", L"1/2")); }));
            ASSERT_TRUE(driver.ClickChild(window, L"line_tile", L"1/2"));
            opened = vexatest::ClientDriver::WaitForVisibleWindow(L"CVipMsgBoxWnd", nullptr, client.dwProcessId);
            ASSERT_NE(nullptr, opened);
            break;
        }
        case Open::PasswordSuccessUnderABox: {
            HWND dialog = OpenDialog(L"go_set_pwd", L"CSetPwdWnd", L"设置密码");
            ASSERT_NE(nullptr, dialog);
            ASSERT_TRUE(TypeInto(driver, dialog, L"pwd1_edit", L"secret-9"));
            ASSERT_TRUE(TypeInto(driver, dialog, L"pwd2_edit", L"secret-9"));
            ASSERT_TRUE(vexatest::ApiScript(
                svc, R"({"path": "/v1/user/password", "times": 1, "hold": "password-success", "ret": 200})"));
            auto held = [&] { return vexatest::ApiCall(svc, "api_holds")["holds"]["password-success"]; };
            ASSERT_TRUE(driver.Click(dialog, L"submit_btn"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 1; }));
            // A box of the window opens over the dialog (the test build opens
            // it as the window opens any of its boxes); the request succeeds.
            ASSERT_EQ(L"1", driver.Ask(window, L"msgbox\n1\n提示\n" + vexatest::ClientDriver::Arg(overText) +
                                                   L"\n好的\n取消")[L"ok"]);
            over = BoxHolding(overText);
            ASSERT_NE(nullptr, over);
            Json::Value release;
            release["hold"] = "password-success";
            ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", release)["ok"].asBool());
            ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(dialog); }))
                << "the dialog did not close with its success";
            break;
        }
        }

        ASSERT_NO_FATAL_FAILURE(RejectAndSignInAgain(opened, "it stays open beside the login window", row.signInAgain));
        const std::wstring account = ClientValue(L"account");
        const std::wstring token = ClientValue(L"token");
        // The box over the dialog was not the account's: the user answers it.
        if (over) {
            ASSERT_TRUE(AnswerBox(over, L"msgbox_ok"));
        }

        ASSERT_NO_FATAL_FAILURE(ExpectNoBoxForTheNextSignIn());
        for (const wchar_t* cls : {L"CVipMsgBoxWnd", L"CSetEmailWnd", L"CSetPwdWnd", L"CLoginWnd"})
            EXPECT_EQ(0, CountWindows(cls, client.dwProcessId)) << testing::PrintToString(std::wstring(cls));
        ExpectStillSignedIn(account, token);
        ShowAccountPage();
    }
}

TEST_F(ClientAccountTest, AVersionCheckAnsweredAfterItsSignInEndedChangesNothing)
{
    // The guest's version check waits at the service while another request
    // of the guest is rejected: the forced logout's box, then the login
    // window. The check then answers that the token is rejected, while the
    // login window is shown or once the next account has signed in. The
    // check was the guest's: its answer opens no box over the login window
    // or the next account, and leaves the next account's token where it is.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userNumber": "200042", "userName": "next@vexa.test",
      "password": "pw-456", "userType": "vip", "expire": "30"}]})"));
    const struct {
        const char* name;
        bool signedInFirst;  // the next account signs in before the answer
    } rows[] = {{"answered after the next sign-in", true}, {"answered while the login window is shown", false}};
    ASSERT_NO_FATAL_FAILURE(StartSignedIn());
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (n > 0) {
            // The guest again: the next account is signed out.
            ASSERT_NO_FATAL_FAILURE(RejectTheSignIn());
            HWND login = WaitForLoginWindow(driver, client.dwProcessId);
            ASSERT_NE(nullptr, login);
            ASSERT_NO_FATAL_FAILURE(SignInAt(login, nullptr));
        }
        ASSERT_TRUE(driver.Click(window, L"set_opt"));
        ASSERT_TRUE(driver.WaitForControl(window, L"check_version", [](const vexatest::ControlState& s) {
            return s.visible && s.enabled && s.pos.right > s.pos.left;
        }));
        // Past the minute between two checks.
        driver.Ask(window, L"clock\nadd\n61000");
        const std::string hold = "version-" + std::to_string(++n);
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/status", "method": "GET", "times": 1, "hold": ")" + hold +
                                                 R"(", "ret": 404, "message": "登录已失效，请重新登录"})"));
        auto held = [&] { return vexatest::ApiCall(svc, "api_holds")["holds"][hold]; };
        ASSERT_TRUE(driver.Click(window, L"check_version"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 1; }))
            << "the version check never came";

        ASSERT_NO_FATAL_FAILURE(RejectTheSignIn());
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        auto release = [&] {
            Json::Value args;
            args["hold"] = hold;
            ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", args)["ok"].asBool());
            ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 0; }));
            vexatest::PumpFor(2000);
        };
        if (!row.signedInFirst) {
            ASSERT_NO_FATAL_FAILURE(release());
            EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
                << "a box of the guest's version check over the login window";
            Snapshot(L"version-check-answered-at-login");
        }
        ASSERT_TRUE(IsWindow(login));
        ASSERT_NO_FATAL_FAILURE(SignInAt(login, L"next@vexa.test"));
        const std::wstring token = ClientValue(L"token");
        ASSERT_NE(L"<none>", token);
        if (row.signedInFirst) {
            ASSERT_NO_FATAL_FAILURE(release());
        }
        ASSERT_TRUE(PostedHandled(window));
        EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
            << "a box of the guest's version check over the next account";
        EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "the next account was signed out";
        EXPECT_EQ(token, ClientValue(L"token")) << "the next account's stored token was forgotten";
        EXPECT_TRUE(driver.Query(window, L"check_version").enabled) << "the check is still under way for the user";

        // The next account's next request carries its own token: the one in
        // memory is still there.
        vexatest::ApiJournal(svc, true);
        ASSERT_EQ(L"1", driver.Ask(window, L"worker\ndevicelist")[L"ok"]);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !Sent("/v1/device").empty(); }));
        std::string sentToken = "<none>";
        for (const Json::Value& entry : vexatest::ApiJournal(svc)) {
            if (entry["path"].asString() != "/v1/device") continue;
            for (const Json::Value& header : entry["headers"])
                if (header[0].asString() == "accessToken") sentToken = header[1].asString();
        }
        EXPECT_EQ(token, Widen(sentToken)) << "the next account's token in memory was forgotten";
        EXPECT_TRUE(Running());
    }
}

TEST_F(ClientAccountTest, TheUpdateQuestionOfASignInStartsNothingForTheNext)
{
    // The version check offers an update to the signed-in account. Another
    // request of the account is then rejected: the forced logout's box, then
    // the login window, where the next account signs in. Left open, the
    // question goes with the sign-out. Answered 立即更新 under a box of the
    // window, whose loop holds the question's until after the next sign-in,
    // the answer is the ended sign-in's: no updater starts for the next
    // account, and its window stays as it is.
    ASSERT_TRUE(
        CopyFileW(vexatest::BinaryPath(L"testbed/updater/update.exe").c_str(), Installed(L"update.exe").c_str(), FALSE))
        << "the stand-in update.exe is not built";
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userNumber": "200042", "userName": "next@vexa.test",
      "password": "pw-456", "userType": "vip", "expire": "30"}]})"));
    const struct {
        const char* name;
        bool answeredUnderABox;
        const wchar_t* signInAgain;  // the account that signs in next; null: the guest
    } rows[] = {
        {"the question left open", false, L"next@vexa.test"},
        {"the question answered under a box of the window", true, nullptr},
    };
    const std::wstring overText = L"一个窗口的提示";
    ASSERT_NO_FATAL_FAILURE(StartSignedIn());
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.6"}})"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(driver.Click(window, L"set_opt"));
        ASSERT_TRUE(driver.WaitForControl(window, L"check_version", [](const vexatest::ControlState& s) {
            return s.visible && s.enabled && s.pos.right > s.pos.left;
        }));
        // Past the minute between two checks.
        driver.Ask(window, L"clock\nadd\n61000");
        ASSERT_TRUE(driver.Click(window, L"check_version"));
        HWND question = BoxSaying(L"发现新版本，是否立即更新？");
        ASSERT_NE(nullptr, question);
        HWND over = nullptr;
        if (row.answeredUnderABox) {
            // A box of the window opens over the question (the test build
            // opens it as the window opens any of its boxes); the user
            // answers the question beneath it.
            ASSERT_EQ(L"1", driver.Ask(window, L"msgbox\n1\n提示\n" + vexatest::ClientDriver::Arg(overText) +
                                                   L"\n好的\n取消")[L"ok"]);
            over = BoxHolding(overText);
            ASSERT_NE(nullptr, over);
            ASSERT_TRUE(driver.Click(question, L"msgbox_ok"));
            ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(question); }))
                << "the question did not take the answer";
            ASSERT_TRUE(IsWindowVisible(over));
        }

        ASSERT_NO_FATAL_FAILURE(
            RejectAndSignInAgain(question, "the update question stays open beside the login window", row.signInAgain));
        const std::wstring account = ClientValue(L"account");
        const std::wstring token = ClientValue(L"token");
        // The box over the question was not the account's: the user answers
        // it, and the question's loop returns with its 立即更新.
        if (over) {
            ASSERT_TRUE(AnswerBox(over, L"msgbox_ok"));
        }

        ASSERT_NO_FATAL_FAILURE(ExpectNoBoxForTheNextSignIn());
        EXPECT_TRUE(ShellCalls().empty()) << "the updater was started for the next account";
        EXPECT_TRUE(IsWindowVisible(window)) << "the window closed for the ended sign-in's update";
        EXPECT_TRUE(driver.Query(window, L"check_version").enabled) << "the check is still under way for the user";
        ExpectStillSignedIn(account, token);
        ShowAccountPage();
    }
}

}  // namespace
}  // namespace clienttest
