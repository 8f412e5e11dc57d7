// A window built from main.xml inside the password-protected skin archive
// (resource ZIPRES 101): window attributes, fonts, images, defaults, an
// include with a count, nested containers, floating children, colours,
// images and borders, checked on the pixels of the off-screen bitmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowTestSupport.h"
#include "test_support.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace windowtest;

namespace {

TEST(WindowFromSkinArchive, BuiltCentredAndPainted)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    CWindowManagerUI::SetInstance(module);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES");
    ASSERT_NE(nullptr, resource) << "the archive the build embeds";
    const void* zip = ::LockResource(::LoadResource(module, resource));
    CWindowManagerUI::SetSkinArchive(zip, ::SizeofResource(module, resource), "vexa-window-test");
    ASSERT_NE(nullptr, CWindowManagerUI::GetCachedSkinArchive());

    CTestWindow window;
    int builtInWindowInit = -1;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"main.xml", nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"skin", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& manager = window.manager;
    ASSERT_NE(nullptr, manager.GetRoot()) << "main.xml read from the archive";
    struct Probe : INotifyUI {
        void OnNotify(TNotifyMsg& msg) override
        {
            if (msg.sType == L"windowinit") *seen = msg.pSender ? 1 : 0;
        }
        int* seen;
    } probe;
    probe.seen = &builtInWindowInit;
    manager.AddListener(&probe);

    // Window attributes.
    RECT rc = {};
    ::GetWindowRect(window.GetHWND(), &rc);
    EXPECT_EQ(320, rc.right - rc.left);
    EXPECT_EQ(240, rc.bottom - rc.top);
    EXPECT_EQ(30, manager.GetCaptionRect().bottom);
    EXPECT_EQ(6, manager.GetRoundCorner().cx);
    EXPECT_EQ(6, manager.GetRoundCorner().cy);
    EXPECT_EQ(200, manager.GetMinInfo().cx);
    EXPECT_STREQ(L"kept", manager.GetWindowCustomAttribute(L"customflag"));
    // Fonts: id 1 as declared, id 0 also the window's default font.
    TFontRecord* big = manager.GetFontInfo(1);
    EXPECT_EQ(18, big->iSize);
    EXPECT_TRUE(big->bBold);
    EXPECT_STREQ(L"Tahoma", manager.GetDefaultFontRecord()->sFontName.GetData());
    EXPECT_EQ(13, manager.GetDefaultFontRecord()->iSize);
    EXPECT_NE(nullptr, manager.GetImage(L"blue.png"));

    // The tree: three included rows and the badge in the panel.
    auto* panel = static_cast<CContainerUI*>(manager.FindControlByName(L"panel"));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(4, panel->GetCount());
    EXPECT_EQ(manager.GetRoot(), panel->GetParent());

    // Centred in the work area.
    window.CenterWindow();
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTONEAREST), &info);
    ::GetWindowRect(window.GetHWND(), &rc);
    EXPECT_EQ((info.rcWork.left + info.rcWork.right) / 2 - 160, rc.left);
    EXPECT_EQ((info.rcWork.top + info.rcWork.bottom) / 2 - 120, rc.top);

    window.Show(true, false);
    ::UpdateWindow(window.GetHWND());
    Pump();
    EXPECT_EQ(1, builtInWindowInit) << "windowinit from the root at the first paint";
    ASSERT_NE(nullptr, manager.GetOffscreenBitmap());
    int width = 0, height = 0;
    const std::vector<DWORD> px = ReadPixels(manager.GetOffscreenBitmap(), width, height);
    ASSERT_EQ(320, width);
    ASSERT_EQ(240, height);
    struct Row {
        const char* what;
        int x, y;
        DWORD rgb;
    };
    // The panel fills the root less its inset: (10,40)-(310,230).
    const Row rows[] = {
        {"root background", 5, 5, 0xFFFFFF},
        {"root inset band", 315, 235, 0xFFFFFF},
        {"panel border, top-left", 10, 40, 0x000080},
        {"panel border, inner pixel", 11, 41, 0x000080},
        {"panel border, bottom-right", 309, 229, 0x000080},
        {"panel background", 150, 150, 0x00FF00},
        {"badge image over its default colour", 35, 65, 0x0000FF},
        {"included row with the default colour", 265, 65, 0xFF0000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.rgb, px[size_t(row.y) * size_t(width) + size_t(row.x)] & 0xFFFFFF) << row.what;

    // Held on screen for a person to look at when asked.
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));
}

}  // namespace
