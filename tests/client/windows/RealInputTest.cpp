// Real X input reaches the client's hit test: xdotool clicks the loading
// page's close button on the display, and the program ends.
#include "ClientFixture.h"

namespace clienttest {
namespace {

using RealInputTest = ClientFixture;

TEST_F(RealInputTest, AnXClickOnTheCloseButtonEndsTheLoadingClient)
{
    HoldStatus();
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    // Placed by the first layout (until then it sits at (0, 0), outside the
    // rounded frame) on a window that is shown.
    ASSERT_TRUE(driver.WaitForControl(window, L"loading_close_btn", [](const vexatest::ControlState& s) {
        return s.found && s.visible && s.pos.right > s.pos.left;
    }));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
    POINT centre = {};
    ASSERT_TRUE(driver.CentreOnScreen(window, L"loading_close_btn", centre));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return WindowFromPoint(centre) == window; }));
    ASSERT_TRUE(vexatest::ClientDriver::XClick(centre));
    EXPECT_EQ(0u, WaitForExit());
}

}  // namespace
}  // namespace clienttest
