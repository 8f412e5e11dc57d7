// An answer the user gives beneath the window's way out: a question about
// the account answered 确定 while a box over it keeps it from returning,
// and the window decides to leave before it returns (the session ends, or
// 退出程序, at once while not connected, or confirmed while connected, when
// the tunnel goes down first). The cancellation and the device's removal
// start nothing for the leaving window; a line the user chose that way is
// still saved, and the next start uses it. Once the window is leaving, no
// question or window of the account opens at all.
#include <functional>
#include <string>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "SignInScenario.h"

namespace clienttest {
namespace {

const wchar_t kCancelQuestion[] = L"注销后此账号将被删除，您确定注销吗？";
const wchar_t kRemoveQuestion[] = L"是否确认删除设备，删除以后，原设备无法登录";
const wchar_t kLineQuestion[] = L"正在加速中，是否切换线路重新加速？";
const wchar_t kExitQuestion[] = L"退出程序将停止加速，确定退出吗？";

bool Placed(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

class LeavingAnswersTest : public ConnectionFixture {
protected:
    // A member (or a user of that type) with the cancellation offered and
    // one more device than this one, signed in with the lines and devices
    // shown.
    void StartMember(const char* userType = "vip")
    {
        ASSERT_NO_FATAL_FAILURE(SetUpService(userType, "30"));
        ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"userCancel": "1"}})"));
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "data": {"device_list": [
          {"deviceId": 11, "deviceOs": "Windows 10", "deviceDetail": "Vexa-PC", "time": "2024-05-01", "current": 1},
          {"deviceId": 12, "deviceOs": "IOS", "deviceDetail": "iPhone 15", "time": "2024-05-02", "current": 0}]}})"));
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
        ASSERT_TRUE(
            vexatest::PumpUntilOr([&] { return Control(L"device_list").count == 2; }, [&] { return !Running(); }))
            << "device rows: " << Control(L"device_list").count;
    }

    // The account page's button, clicked there as a user does.
    void ClickOnAccountPage(const wchar_t* button)
    {
        ASSERT_TRUE(driver.Click(main, L"my_opt"));
        ASSERT_TRUE(driver.WaitForControl(main, button, &Placed));
        ASSERT_TRUE(driver.Click(main, button));
    }

    void AskToCancel() { ClickOnAccountPage(L"go_unregist_user"); }

    void AskToRemoveTheOtherDevice()
    {
        ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n6")[L"ok"]);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return Placed(driver.QueryChild(main, L"device_list", L"1/3")); }));
        ASSERT_TRUE(driver.ClickChild(main, L"device_list", L"1/3"));
    }

    // The thread starts of that worker so far, as the probe counts them;
    // -1 when it does not answer.
    int Starts(const wchar_t* worker)
    {
        const std::wstring count = driver.Ask(main, L"starts\n" + std::wstring(worker))[L"count"];
        return count.empty() ? -1 : _wtoi(count.c_str());
    }
};

// Not connected, the window closes at once inside the loop of a box over
// the question, after the user has answered the question beneath that box:
// its loop returns 确定 to a window that has decided to close, and the
// cancellation does not start. The window's own close is held, so the
// program can still say what it started.
TEST_F(LeavingAnswersTest, TheCancellationAnsweredAsTheWindowClosesStartsNothing)
{
    const struct {
        const char* name;
        bool fromTheTray;  // else the session ends
    } rows[] = {{"the session ends", false}, {"退出程序 from the tray", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(StartMember());
        ASSERT_NO_FATAL_FAILURE(AskToCancel());
        HWND question = BoxSaying(kCancelQuestion);
        ASSERT_NE(nullptr, question);
        ASSERT_EQ(L"1", driver.Ask(main, L"msgbox\n1\n提示\n一个盖在上面的框\n好的\n取消")[L"ok"]);
        HWND over = BoxSaying(L"一个盖在上面的框");
        ASSERT_NE(nullptr, over);
        ASSERT_TRUE(AnswerBox(question, L"msgbox_ok")) << "确定 beneath the box over the question";
        EXPECT_TRUE(IsWindowVisible(over));

        ASSERT_EQ(L"1", driver.Ask(main, L"closehold\narm\nhere")[L"ok"]);
        if (row.fromTheTray) {
            ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        } else {
            DWORD_PTR answer = 0;
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(),
                                            &answer));
        }
        ASSERT_TRUE(vexatest::PumpUntilOr([&] { return driver.Ask(main, L"closehold")[L"reached"] == L"1"; },
                                          [&] { return !Running(); }))
            << "the window did not close";
        // The box over the question has gone, so its loop and the question's
        // have returned before the window's close.
        EXPECT_FALSE(IsWindow(over));
        EXPECT_EQ(0, Starts(L"cancelaccount")) << "the cancellation started for a window that closes";
        ASSERT_EQ(L"1", driver.Ask(main, L"closehold\nrelease")[L"ok"]);
        EXPECT_EQ(0u, WaitForExit());
        StopClient();
    }
}

// Connected, 退出程序 asks first and the question opens over the one about
// the account or the line; the user answers that one beneath, then
// confirms the exit, whose disconnection is slow here. The window is
// leaving from the confirmation on: the answer beneath starts no worker for
// it. The line chosen so is saved all the same: the next start shows it.
TEST_F(LeavingAnswersTest, AnAnswerBeneathAConfirmedExitStartsNothingAndAChosenLineIsKept)
{
    const struct {
        const char* name;
        std::function<void()> ask;
        const wchar_t* question;
        const wchar_t* worker;  // what the answer would start
        bool lineKept;
    } rows[] = {
        {"the account's cancellation", [&] { AskToCancel(); }, kCancelQuestion, L"cancelaccount", false},
        {"the other device's removal", [&] { AskToRemoveTheOtherDevice(); }, kRemoveQuestion, L"deviceoffline", false},
        {"a line chosen while connected", [&] { ClickLine(kHongKong); }, kLineQuestion, L"switchline", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(StartMember());
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NE(L"香港", Control(L"line_name").text);
        ASSERT_NO_FATAL_FAILURE(row.ask());
        HWND question = BoxSaying(row.question);
        ASSERT_NE(nullptr, question);
        ASSERT_NO_FATAL_FAILURE(ExitFromTray());
        HWND exit = BoxSaying(kExitQuestion);
        ASSERT_NE(nullptr, exit);

        ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
        ASSERT_TRUE(AnswerBox(question, L"msgbox_ok")) << "the answer beneath the exit's question";
        ASSERT_TRUE(AnswerBox(exit, L"msgbox_ok"));
        ASSERT_TRUE(vexatest::PumpUntilOr([&] { return DisconnectionHeld(); }, [&] { return !Running(); }))
            << "the exit's disconnection did not start";
        // The code after both questions has run: the window is leaving.
        ASSERT_TRUE(PostedHandled(main));
        EXPECT_EQ(0, Starts(row.worker)) << "the answer beneath started a worker for a leaving window";
        ReleaseTheDisconnection();
        EXPECT_EQ(0u, WaitForExit());
        EXPECT_TRUE(vexatest::PumpUntil([] { return CoreProcesses() == 0; }));
        StopClient();
        if (!row.lineKept) continue;
        EXPECT_EQ(std::to_wstring(kHongKong), ReadSetting(L"line")) << "the chosen line was not saved";
        ASSERT_NO_FATAL_FAILURE(StartMember());
        EXPECT_TRUE(WaitText(L"line_name", L"香港")) << "the next start does not use the chosen line";
        StopClient();
    }
}

// Connected, 退出程序 is confirmed and the exit's disconnection is slow
// here: the window is leaving and goes within seconds. Whatever
// the user clicks meanwhile opens no question and no window of the account;
// then the window closes with nothing left behind.
TEST_F(LeavingAnswersTest, NothingOfTheAccountOpensWhileTheWindowLeaves)
{
    const struct {
        const char* name;
        std::function<void()> click;
        const wchar_t* opens;  // the class of the window it opens otherwise
    } rows[] = {
        // The account page's rows first: its tab, once marked, does not
        // bring it back from the device page.
        {"注销账号", [&] { AskToCancel(); }, L"CMsgBoxWnd"},
        {"设置密码", [&] { ClickOnAccountPage(L"go_set_pwd"); }, L"CSetPwdWnd"},
        {"绑定邮箱", [&] { ClickOnAccountPage(L"go_set_email"); }, L"CSetEmailWnd"},
        {"the other device's removal", [&] { AskToRemoveTheOtherDevice(); }, L"CMsgBoxWnd"},
        {"a paid line chosen by a free user", [&] { ClickLine(kHongKong); }, L"CVipMsgBoxWnd"},
    };
    // Free, so a paid line asks for the membership; connected on the
    // automatic line.
    ASSERT_NO_FATAL_FAILURE(StartMember("free"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(ExitFromTray());
    HWND exit = BoxSaying(kExitQuestion);
    ASSERT_NE(nullptr, exit);
    ASSERT_NO_FATAL_FAILURE(HoldTheDisconnection());
    ASSERT_TRUE(AnswerBox(exit, L"msgbox_ok"));
    ASSERT_TRUE(vexatest::PumpUntilOr([&] { return DisconnectionHeld(); }, [&] { return !Running(); }))
        << "the exit's disconnection did not start";

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(row.click());
        // A window the click opens exists once the click has been handled.
        ASSERT_TRUE(PostedHandled(main));
        HWND opened = vexatest::ClientDriver::VisibleWindowWithin(row.opens, nullptr, client.dwProcessId, 300);
        EXPECT_EQ(nullptr, opened) << "it opened over a window on its way out";
        if (!opened) continue;
        // Closed as its close button would, so the next row can click.
        PostMessageW(opened, WM_CLOSE, 0, 0);
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(opened); }));
    }
    ASSERT_TRUE(Running()) << "the window left before every click was made";
    ReleaseTheDisconnection();
    EXPECT_EQ(0u, WaitForExit());
    EXPECT_TRUE(NothingLeftBehind(true));
}

}  // namespace
}  // namespace clienttest
