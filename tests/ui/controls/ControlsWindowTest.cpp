// One real window built from a layout with every basic control: a label of
// each text effect, a button in each state, an option group with a check box,
// a progress bar, a slider and a text with links. Checked on the pixels of
// the off-screen bitmap; held on screen for a person when VEXA_HOLD_WINDOW_MS
// is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "test_support.h"
#include "ui/controls/Button.h"
#include "ui/controls/Option.h"
#include "ui/controls/Progress.h"
#include "ui/controls/Text.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

DWORD Rgb(const std::vector<DWORD>& px, int width, int x, int y)
{
    return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// Pixels of a rectangle that differ from its background colour.
int Inked(const std::vector<DWORD>& px, int width, RECT rc, DWORD background)
{
    int n = 0;
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
        for (int x = rc.left + 1; x < rc.right - 1; ++x)
            if (Rgb(px, width, x, y) != background) ++n;
    return n;
}

}  // namespace

TEST(ControlsWindow, EveryControlInItsState)
{
    // Layout and images are read from the fixture folder.
    ASSERT_TRUE(::SetCurrentDirectoryW(vexatest::SourcePath(L"tests/ui/controls/data").c_str()));
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    windowtest::CTestWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"controls_window.xml", nullptr, nullptr, &manager);
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"Vexa controls", WS_POPUP, 0, 0, 0, 100, 100));
    CWindowManagerUI& m = window.manager;
    ASSERT_NE(nullptr, m.GetRoot()) << "the layout was read";
    window.CenterWindow();

    // Every tag made its class.
    const struct {
        const wchar_t* name;
        const wchar_t* type;
    } kinds[] = {{L"plain", L"Label"}, {L"b_hot", L"Button"},      {L"o_auto", L"Option"}, {L"c_start", L"CheckBox"},
                 {L"links", L"Text"},  {L"progress", L"Progress"}, {L"slider", L"Slider"}};
    for (const auto& k : kinds) {
        CControlUI* c = m.FindControlByName(k.name);
        ASSERT_NE(nullptr, c) << k.type;
        EXPECT_STREQ(k.type, c->GetTypeName());
    }
    auto button = [&](const wchar_t* name) { return static_cast<CButtonUI*>(m.FindControlByName(name)); };
    auto option = [&](const wchar_t* name) { return static_cast<COptionUI*>(m.FindControlByName(name)); };

    window.Show(true, true);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();

    // The states: hot by a real pointer, pushed by a real press held down
    // over it (the pointer then stays there), focused, disabled by the
    // layout.
    const RECT pushed = button(L"b_pushed")->GetPos();
    const RECT hot = button(L"b_hot")->GetPos();
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(hot.left + 40, hot.top + 15));
    EXPECT_NE(0u, button(L"b_hot")->GetButtonState() & ButtonStateHot);
    // Pushed without moving the real pointer away from the hot one: the
    // events a press gives, sent to the button itself.
    TUIEvent e = {};
    e.ptMouse = POINT{pushed.left + 40, pushed.top + 15};
    e.Type = UIEVENT_MOUSEENTER;
    button(L"b_pushed")->DispatchEvent(e);
    e.Type = UIEVENT_BUTTONDOWN;
    button(L"b_pushed")->DispatchEvent(e);
    m.SetFocusControl(button(L"b_focused"), true);
    EXPECT_TRUE(option(L"o_auto")->IsSelected());
    EXPECT_TRUE(option(L"c_start")->IsSelected());
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();

    ASSERT_NE(nullptr, m.GetOffscreenBitmap());
    int width = 0, height = 0;
    const std::vector<DWORD> px = windowtest::ReadPixels(m.GetOffscreenBitmap(), width, height);
    ASSERT_EQ(620, width);
    ASSERT_EQ(420, height);

    // Each button shows its own column of the five-state picture.
    const struct {
        const wchar_t* name;
        DWORD face;
    } faces[] = {{L"b_normal", 0xF4F7FC}, {L"b_hot", 0xDCE8FB}, {L"b_pushed", 0x2F5DAA}, {L"b_disabled", 0xE6E6E6}};
    for (const auto& f : faces) {
        const RECT rc = button(f.name)->GetPos();
        EXPECT_EQ(f.face, Rgb(px, width, rc.left + 8, rc.top + 6)) << "face of " << f.name;
    }
    const RECT focused = button(L"b_focused")->GetPos();
    EXPECT_EQ(0xF08A24u, Rgb(px, width, focused.left + 20, focused.top)) << "the focused border";

    // Every effect label has ink; the stroke label's white text shows only
    // through its outline.
    for (const wchar_t* name : {L"plain", L"gradient", L"glow", L"stroke", L"shadow", L"all"}) {
        const RECT rc = m.FindControlByName(name)->GetPos();
        EXPECT_GT(Inked(px, width, rc, 0xFFFFFF), 150) << name;
    }

    // The selected option shows the filled mark, the others the empty ring.
    const RECT sel = option(L"o_auto")->GetPos();
    const RECT other = option(L"o_hk")->GetPos();
    EXPECT_EQ(0x4A7BD0u, Rgb(px, width, sel.left + 8, sel.top + 12)) << "centre of the selected mark";
    EXPECT_NE(0x4A7BD0u, Rgb(px, width, other.left + 8, other.top + 12));
    // Clicking another line moves the selection.
    ::SendMessageW(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(pushed.left + 40, pushed.top + 15));
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(other.left + 40, other.top + 12));
    ::SendMessageW(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(other.left + 40, other.top + 12));
    ::SendMessageW(window.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(other.left + 40, other.top + 12));
    EXPECT_TRUE(option(L"o_hk")->IsSelected());
    EXPECT_FALSE(option(L"o_auto")->IsSelected());
    option(L"o_auto")->Activate();
    EXPECT_TRUE(option(L"o_auto")->IsSelected());

    // The progress bar is filled to 60 %.
    const RECT bar = m.FindControlByName(L"progress")->GetPos();
    const int fill = (bar.right - bar.left) * 60 / 100;
    EXPECT_EQ(0x2F80EDu, Rgb(px, width, bar.left + fill - 2, bar.top + 6));
    EXPECT_EQ(0xE3E8F0u, Rgb(px, width, bar.left + fill + 2, bar.top + 6));

    // The text placed both links.
    EXPECT_EQ(2, static_cast<CTextUI*>(m.FindControlByName(L"links"))->GetLinkCount());

    // Put the pressed look back for a person looking at the window.
    e.Type = UIEVENT_BUTTONDOWN;
    button(L"b_pushed")->DispatchEvent(e);
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(hot.left + 40, hot.top + 15));
    m.SetFocusControl(button(L"b_focused"), true);
    ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
    ::UpdateWindow(window.GetHWND());
    windowtest::Pump();
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));
}
