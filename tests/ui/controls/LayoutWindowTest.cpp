// A window built from a layout file that uses every layout: horizontal and
// vertical layouts with separators, a tab layout whose first page is a child
// layout read from its own file, and a tile layout; read from a
// password-protected archive (resource ZIPRES 101), painted, and then
// resized by dragging the sidebar's separator with real mouse messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../core/WindowTestSupport.h"
#include "LayoutTestSupport.h"
#include "test_support.h"
#include "ui/controls/TabLayout.h"
#include "ui/controls/TileLayout.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace windowtest;
using layouttest::Describe;

namespace {

// Held on screen for a person to look at when asked: before, during and
// after the drag.
void HoldForALook()
{
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));
}

TEST(LayoutWindow, EveryLayoutBuiltPaintedAndResizedByItsSeparator)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    CWindowManagerUI::SetInstance(module);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES");
    ASSERT_NE(nullptr, resource) << "the archive the build embeds";
    const void* zip = ::LockResource(::LoadResource(module, resource));
    CWindowManagerUI::SetSkinArchive(zip, ::SizeofResource(module, resource), "vexa-layout-test");

    CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"main.xml", nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"layouts", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& manager = window.manager;
    ASSERT_NE(nullptr, manager.GetRoot());
    window.CenterWindow();
    // Aside from the pointer, which is left where it is: a window under it
    // gets the pointer's real moves between the test's own, and one taken in
    // the middle of the drag pulls the separator to wherever the pointer rests.
    RECT placed = {};
    ::GetWindowRect(window.GetHWND(), &placed);
    const int left =
        LeftClearOfThePointer(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
    ::SetWindowPos(window.GetHWND(), nullptr, left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.Show(true, false);
    ::UpdateWindow(window.GetHWND());
    Pump();

    // The tree: the child layout under the tab layout holds the tile file.
    auto* pages = static_cast<CTabLayoutUI*>(manager.FindControlByName(L"pages"));
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(0, pages->GetCurSel());
    CControlUI* tilesPage = manager.FindControlByName(L"tilespage");
    ASSERT_NE(nullptr, tilesPage);
    auto* tiles = static_cast<CTileLayoutUI*>(manager.FindControlByName(L"tiles"));
    ASSERT_NE(nullptr, tiles) << "tiles.xml read from the archive by the child layout";
    EXPECT_EQ(12, tiles->GetCount());
    EXPECT_EQ(tilesPage, tiles->GetParent()->GetParent());
    EXPECT_FALSE(manager.FindControlByName(L"emptypage")->IsVisible());

    // The menu and the tiles overflow their areas, so each shows the
    // slim vertical bar of the layout's defaults, 8 pixels wide, once the
    // scroll-bar control is in; until then the containers have no bar and
    // their content is cut at the inset.
    auto* menu = static_cast<CContainerUI*>(manager.FindControlByName(L"menu"));
    const bool bars = menu->GetVerticalScrollBar() != nullptr;
    for (CContainerUI* container : {menu, static_cast<CContainerUI*>(tiles)}) {
        CControlUI* bar = container->GetVerticalScrollBar();
        ASSERT_EQ(bars, bar != nullptr);
        if (!bar) continue;
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_EQ(8, bar->GetFixedWidth());
    }
    const int barWidth = bars ? 8 : 0;

    struct Place {
        const wchar_t* name;
        RECT rc;
    };
    // Without a bar the tiles spread over 304 pixels (gaps of 32), with one
    // over 296 (gaps of 28).
    const int gap = bars ? 28 : 32;
    const Place places[] = {
        {L"header", {0, 0, 480, 32}},
        {L"tab0", {8, 6, 72, 26}},
        {L"logo", {452, 6, 472, 26}},
        {L"sidebar", {0, 32, 140, 284}},
        {L"menu", {0, 32, 136, 284}},
        {L"item0", {8, 40, 128 - barWidth, 76}},
        {L"item7", {8, 334, 128 - barWidth, 370}},
        {L"pages", {140, 32, 480, 284}},
        {L"tilesframe", {150, 42, 470, 274}},
        {L"tile0", {158, 50, 238, 110}},
        {L"tile4", {158 + 80 + gap, 122, 238 + 80 + gap, 182}},
        {L"tile11", {158 + 2 * (80 + gap), 266, 238 + 2 * (80 + gap), 326}},
        {L"footer", {0, 284, 480, 320}},
        {L"dot0", {12, 297, 22, 307}},
    };
    for (const Place& place : places) {
        CControlUI* control = manager.FindControlByName(place.name);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(Describe(place.rc), Describe(control->GetPos()))
            << std::string(place.name, place.name + wcslen(place.name));
    }

    int width = 0, height = 0;
    std::vector<DWORD> px = ReadPixels(manager.GetOffscreenBitmap(), width, height);
    ASSERT_EQ(480, width);
    ASSERT_EQ(320, height);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
    struct Colour {
        const char* what;
        int x, y;
        DWORD rgb;
    };
    const Colour colours[] = {
        {"header", 100, 2, 0x1F3A5F},
        {"first tab", 20, 16, 0x3B82F6},
        {"sidebar", 4, 100, 0xE5E9F0},
        {"selected menu item", 60, 60, 0xDBEAFE},
        {"its border", 8, 60, 0x3B82F6},
        {"tile 0", 200, 80, 0x60A5FA},
        {"tile 4", 300, 150, 0xA78BFA},
        {"between tiles: the frame, not the hidden page", 252, 80, 0xFFFFFF},
        {"tiles are cut at the frame's inset", 400, 268, 0xFFFFFF},
        {"footer", 200, 300, 0x1F2937},
        {"status dot", 16, 302, 0x22C55E},
    };
    for (const Colour& c : colours) EXPECT_EQ(c.rgb, at(c.x, c.y)) << c.what;

    HoldForALook();

    // The sidebar's inset keeps its strip free of the menu, so the strip is
    // the sidebar's own and the manager asks it for the resize cursor.
    EXPECT_EQ(manager.FindControlByName(L"sidebar"), manager.FindControlAt(POINT{138, 150}));
    EXPECT_EQ(ControlFlagCursor, manager.FindControlAt(POINT{138, 150})->GetInputFlags());

    // Drag the sidebar's right edge 40 pixels to the right: the preview
    // first, the new layout at the release.
    ::SendMessageW(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(138, 150));
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(178, 150));
    // Painted at once, and nothing queued is taken before the release: a real
    // move of the pointer taken in between would drag the separator too.
    ::UpdateWindow(window.GetHWND());
    EXPECT_EQ(140, manager.FindControlByName(L"sidebar")->GetPos().right) << "only the preview moved";
    HoldForALook();
    ::SendMessageW(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(178, 150));
    ::UpdateWindow(window.GetHWND());
    Pump();
    EXPECT_EQ(Describe(RECT{0, 32, 180, 284}), Describe(manager.FindControlByName(L"sidebar")->GetPos()));
    EXPECT_EQ(Describe(RECT{180, 32, 480, 284}), Describe(pages->GetPos()));
    // 264 pixels for the tiles now (256 beside a bar): still three columns,
    // the gaps narrower.
    const int narrowGap = bars ? 8 : 12;
    EXPECT_EQ(Describe(RECT{198, 50, 278, 110}), Describe(manager.FindControlByName(L"tile0")->GetPos()));
    EXPECT_EQ(Describe(RECT{198 + 80 + narrowGap, 122, 278 + 80 + narrowGap, 182}),
              Describe(manager.FindControlByName(L"tile4")->GetPos()));

    HoldForALook();
}

}  // namespace
