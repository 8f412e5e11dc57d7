// Keys posted to the real client reach its rich edit: the notice on the
// message page is read-only, so typed characters and deletions leave it as
// it is, and it wants Tab, so a Tab keeps the focus in it instead of moving
// on. (The login window's edits take typed text in LoginWindowTest.)
#include "SignInScenario.h"

namespace clienttest {
namespace {

using NoticeInputTest = ClientFixture;

std::wstring FocusOf(vexatest::ClientDriver& driver, HWND window)
{
    return driver.Ask(window, L"window")[L"focus"];
}

TEST_F(NoticeInputTest, PostedKeysReachTheReadOnlyNotice)
{
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(driver.Click(window, L"msgcenter_opt"));
    ASSERT_TRUE(driver.WaitForControl(window, L"msg_center_text",
                                      [](const vexatest::ControlState& s) { return s.visible && !s.text.empty(); }));
    const vexatest::ControlState notice = driver.Query(window, L"msg_center_text");
    EXPECT_EQ(L"RichEdit", notice.cls);
    EXPECT_EQ(L"欢迎使用\rhttps://vexa.test/notice", notice.text) << "the test service's notice and its link";

    ASSERT_TRUE(driver.Click(window, L"msg_center_text"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return FocusOf(driver, window) == L"msg_center_text"; }))
        << FocusOf(driver, window);
    vexatest::ClientDriver::TypeText(window, L"typed 文字");
    vexatest::ClientDriver::PostKey(window, VK_BACK);
    vexatest::ClientDriver::PostKey(window, VK_DELETE);
    vexatest::ClientDriver::PostKey(window, VK_RETURN);
    vexatest::ClientDriver::PostKey(window, VK_TAB);
    vexatest::PumpFor(800);
    EXPECT_EQ(notice.text, driver.Query(window, L"msg_center_text").text) << "read-only";
    EXPECT_EQ(L"msg_center_text", FocusOf(driver, window)) << "the notice keeps the Tab key";
    EXPECT_TRUE(Running());
}

}  // namespace
}  // namespace clienttest
