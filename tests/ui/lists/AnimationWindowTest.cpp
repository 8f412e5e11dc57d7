// One window built from a layout with every animated control's tag: a GIF,
// an APNG, both animated buttons, a spinner and a rotating image, read from
// the resource folder, painted, and left to run on their real timers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "WindowTestSupport.h"
#include "ui/core/DialogBuilder.h"
#include "ui/lists/ApngButton.h"
#include "ui/lists/ChrysanthemumLoading.h"
#include "ui/lists/GifButton.h"
#include "ui/lists/RotateImage.h"

using namespace VexaUI;
using namespace animtest;
using namespace windowtest;

namespace {

// Lays out six animated controls at fixed pixel positions, shows the window once, and judges the
// result from the manager's offscreen bitmap. The test first finds each control by its name
// attribute and checks its type word, then samples single pixels against the container's
// background colour F4F6FA, then waits for each animated area to differ from a first snapshot.
// Coordinates in the checks are copied by hand from the pos attributes here, so moving a control
// means changing its sample points and its area too.
const wchar_t kLayout[] =
    L"<Window size=\"460,190\" defaultfontcolor=\"#FF333333\">"
    L"<Font name=\"微软雅黑\" size=\"13\" default=\"true\" />"
    L"<Container bkcolor=\"#FFF4F6FA\">"
    L"  <Label float=\"true\" pos=\"0,0,460,30\" text=\"Vexa VPN 动画控件\" textpadding=\"12,0,0,0\""
    L"    bkcolor=\"#FF2D7DD2\" textcolor=\"#FFFFFFFF\" />"
    L"  <GifAnim name=\"gif\" float=\"true\" pos=\"20,44,60,84\" bkimage=\"anim_big.gif\" />"
    L"  <Label float=\"true\" pos=\"10,88,70,106\" text=\"GIF\" align=\"center\" />"
    L"  <ApngAnim name=\"apng\" float=\"true\" pos=\"90,44,130,84\" bkimage=\"anim_big.png\" />"
    L"  <Label float=\"true\" pos=\"80,88,140,106\" text=\"APNG\" align=\"center\" />"
    L"  <GifButton name=\"ads_btn\" float=\"true\" pos=\"160,44,300,84\" text=\"限时优惠\" textpadding=\"40,0,0,0\""
    L"    bkimage=\"file='anim_big.gif' dest='0,0,40,40'\" bkcolor=\"#FFFFFFFF\" textcolor=\"#FF2D7DD2\""
    L"    hotbkcolor=\"#FFE3EEFA\" bordersize=\"1\" bordercolor=\"#FFB8C7DA\" />"
    L"  <ApngButton name=\"check_version\" float=\"true\" pos=\"310,44,450,84\" text=\"检查更新\""
    L"    textpadding=\"40,0,0,0\" bkimage=\"file='anim_big.png' dest='0,0,40,40'\" bkcolor=\"#FFFFFFFF\""
    L"    textcolor=\"#FF2D7DD2\" bordersize=\"1\" bordercolor=\"#FFB8C7DA\" />"
    L"  <ChrysanthemumLoading name=\"spinner\" float=\"true\" pos=\"20,116,80,176\" innerradius=\"12\""
    L"    outradius=\"26\" thickness=\"5\" spokecolor=\"#FF2D7DD2\" />"
    L"  <RotateImage name=\"rotate\" float=\"true\" pos=\"100,116,160,176\" bkimage=\"refresh_arrow.png\""
    L"    eachtimeangle=\"30\" timeinterval=\"100\" stretch=\"false\" />"
    L"  <Label float=\"true\" pos=\"180,116,450,176\" text=\"加载中，请稍候…\" textcolor=\"#FF666666\" />"
    L"</Container>"
    L"</Window>";

}  // namespace

TEST(AnimationWindow, EveryAnimatedControlFromOneLayout)
{
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    // The resource folder is empty: names are read from the current directory.
    wchar_t old[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, old);
    // Has to come before the window is created, because the layout gives bare names such as
    // anim_big.gif.
    ASSERT_TRUE(::SetCurrentDirectoryW(DataPath(L"").c_str()));

    CTestWindow window;
    // Set before CreateAt, since the root it builds is expected right after that call.
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(kLayout, nullptr, nullptr, &manager);
    };
    // Created at 100 x 100; the width of 460 asserted further down therefore has to come from the
    // layout's size attribute.
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"Vexa VPN", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& manager = window.manager;
    ASSERT_NE(nullptr, manager.GetRoot());
    window.CenterWindow();
    // UpdateWindow sends WM_PAINT at once when an area is invalid, so the bitmap read below
    // already holds a painted picture.
    window.Show(true, false);
    ::UpdateWindow(window.GetHWND());
    Pump();

    // Pairs the layout's name attribute with the type word that both QueryByName and GetTypeName
    // have to accept or return.
    struct Tag {
        const wchar_t* name;
        const wchar_t* word;
    } tags[] = {{L"gif", L"GifAnim"},
                {L"apng", L"ApngAnim"},
                {L"ads_btn", L"GifButton"},
                {L"check_version", L"ApngButton"},
                {L"spinner", L"ChrysanthemumLoading"},
                {L"rotate", L"RotateImage"}};
    for (const Tag& t : tags) {
        CControlUI* control = manager.FindControlByName(t.name);
        // Stops here on a missing control, as the next lines dereference it.
        ASSERT_NE(nullptr, control);
        EXPECT_NE(nullptr, control->QueryByName(t.word));
        EXPECT_STREQ(t.word, control->GetTypeName());
    }
    auto* rotate = static_cast<CRotateImageUI*>(manager.FindControlByName(L"rotate"));
    EXPECT_TRUE(rotate->IsRunning());

    int width = 0, height = 0;
    std::vector<DWORD> px = ReadPixels(manager.GetOffscreenBitmap(), width, height);
    // An assertion and not an expectation: rows are indexed by width, so another width would shift
    // every sample below.
    ASSERT_EQ(460, width);
    // Masks off the top byte, leaving 0xRRGGBB as in the layout's colours. at(5, 40) reads element
    // 40 * 460 + 5 = 18405.
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(0xF4F6FAu, at(5, 40)) << "background";
    EXPECT_NE(0xF4F6FAu, at(20 + 20, 44 + 34)) << "a dot of the GIF's ring";
    EXPECT_NE(0xF4F6FAu, at(90 + 20, 44 + 34)) << "a dot of the APNG's ring";
    // The arrow (40 x 40, centred in the control at (130, 146), already
    // turning): a ring of colour round a clear middle.
    int ring = 0;
    // The square holds 40 * 40 = 1600 pixels, each adding 0 or 1, so more than 250 is roughly a
    // sixth of it.
    for (int y = 126; y < 166; ++y)
        for (int x = 110; x < 150; ++x) ring += at(x, y) != 0xF4F6FAu;
    EXPECT_GT(ring, 250) << "the rotating arrow";
    EXPECT_EQ(0xF4F6FAu, at(130, 146)) << "the arrow's middle is clear";
    // The spinner's centre is (50, 146); 22 pixels to the right lies between innerradius 12 and
    // outradius 26.
    EXPECT_NE(0xF4F6FAu, at(20 + 30 + 22, 116 + 30)) << "a spoke of the spinner";

    // The real timers run: every animation moves on by itself.
    const std::vector<DWORD> first = px;
    // Reads px by reference, so it sees the latest bitmap, while first stays a copy. The right and
    // bottom edges are exclusive.
    auto changed = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (px[size_t(y) * size_t(width) + size_t(x)] != first[size_t(y) * size_t(width) + size_t(x)])
                    return true;
        return false;
    };
    // For the two buttons only the left 40 x 40 is watched, which is the image's dest rectangle,
    // so a change in the text cannot count as animation.
    const struct Area {
        const char* what;
        int left, top, right, bottom;
    } areas[] = {{"GIF", 20, 44, 60, 84},          {"APNG", 90, 44, 130, 84},
                 {"GIF button", 160, 44, 200, 84}, {"APNG button", 310, 44, 350, 84},
                 {"spinner", 20, 116, 80, 176},    {"rotating image", 100, 116, 160, 176}};
    for (const Area& a : areas) {
        // Each area has its own limit of 5000 ms. The snapshot is not renewed between areas, so a
        // later one may already differ at its first try.
        const bool moved = vexatest::PumpUntil(
            [&] {
                ::UpdateWindow(window.GetHWND());
                px = ReadPixels(manager.GetOffscreenBitmap(), width, height);
                return changed(a.left, a.top, a.right, a.bottom);
            },
            5000);
        EXPECT_TRUE(moved) << a.what;
    }

    // Held on screen for a person to look at when asked.
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));
    ::SetCurrentDirectoryW(old);
}
