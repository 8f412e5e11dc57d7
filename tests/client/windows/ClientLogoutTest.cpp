// The way back to the login window when the service no longer accepts the
// sign-in: two rejections arriving together show one message and open one
// login window, and the user signs in again.
#include "SignInScenario.h"

namespace clienttest {
namespace {

using ClientLogoutTest = ClientFixture;

TEST_F(ClientLogoutTest, TwoRejectedSignInsInARowOpenOneLoginWindow)
{
    // Both lists of the new sign-in are refused (the service's "404": the
    // sign-in is no longer valid), once each.
    ASSERT_TRUE(vexatest::ApiScript(
        svc, R"({"path": "/v1/node", "times": 1, "ret": 404, "message": "登录已失效，请重新登录"})"));
    ASSERT_TRUE(vexatest::ApiScript(
        svc,
        R"({"path": "/v1/device", "method": "GET", "times": 1, "ret": 404, "message": "登录已失效，请重新登录"})"));
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));

    HWND box = WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    const std::wstring text = driver.Query(box, L"msgbox_text").text;
    EXPECT_NE(std::wstring::npos, text.find(L"登录已失效，请重新登录")) << "the worker's message";
    EXPECT_EQ(L"我知道了", driver.Query(box, L"msgbox_ok").text);
    // Both rejections have arrived by now; the second says nothing.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return CountRequests(svc, "/v1/device") == 1; }));
    vexatest::PumpFor(800);
    EXPECT_EQ(1, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));

    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    vexatest::PumpFor(800);
    EXPECT_EQ(1, CountWindows(L"CLoginWnd", client.dwProcessId));
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(L"<none>", ClientValue(L"token"));
    EXPECT_EQ(0, TrayIconCount());

    // Signing in again leads back to the main page, with no more boxes.
    ASSERT_TRUE(driver.Click(login, L"device_login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return CountRequests(svc, "/v1/device") == 2; }));
    vexatest::PumpFor(800);  // time for a box that must not come
    EXPECT_EQ(0, CountWindows(L"CMsgBoxWnd", client.dwProcessId));
    EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, L"main_page").visible; }));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return TrayIconCount() == 1; })) << TrayIconCount();
    EXPECT_TRUE(Running());
}

}  // namespace
}  // namespace clienttest
