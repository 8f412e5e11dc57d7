// The push button: one "click" per activation from real key and mouse
// messages, hover, the fade timer, the state images (five-state columns
// included), state colours, border, cursor and attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/WindowTestSupport.h"
#include "ControlsTestSupport.h"
#include "FreedMemoryPoison.h"
#include "test_support.h"
#include "ui/controls/Button.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

// Notifications as "name:type" text in the order they came, for example "a:click".
typedef std::vector<std::wstring> Lines;
const DWORD kWhite = 0xFFFFFFFF;

std::wstring Fixture(const wchar_t* name)
{
    return vexatest::SourcePath(std::wstring(L"tests/ui/controls/data/") + name);
}

// A window with two floating buttons, a at (10, 10, 110, 40) and b at
// (150, 10, 250, 40), and a recorder of their notifications.
class ButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [this](CWindowManagerUI&) {
            auto* root = new CContainerUI;
            root->SetBkColor(kWhite);
            auto add = [root](const wchar_t* name, const wchar_t* pos) {
                auto* button = new CButtonUI;
                button->SetName(name);
                button->SetText(name);
                button->SetAttribute(L"float", L"true");
                button->SetAttribute(L"pos", pos);
                root->Add(button);
                return button;
            };
            a = add(L"a", L"10,10,110,40");
            b = add(L"b", L"150,10,250,40");
            return root;
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"buttons", WS_POPUP | WS_VISIBLE, 0,
                                           windowtest::LeftClearOfThePointer(50, 50, 300, 200), 50, 300, 200));
        window.manager.AddListener(&recorder);
        ::UpdateWindow(window.GetHWND());
        windowtest::Pump();
        // The tests aim the mouse by coordinates, so they need the layout done: a bottom edge of
        // 40 shows that the "pos" attribute has been applied.
        ASSERT_EQ(40, a->GetPos().bottom);
        // Drops whatever creating and showing the window raised, so that a test starts from an
        // empty record.
        recorder.Take();
    }
    void TearDown() override
    {
        // Clears the thread's key table, so that no key left down by one test is seen by the next.
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
    }

    void Send(UINT msg, WPARAM wParam, int x, int y)
    {
        ::SendMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(x, y));
    }
    // A key pressed and released through the queue, translated as every
    // message loop of the framework does (so WM_CHAR comes too).
    void Key(WPARAM vk)
    {
        ::PostMessageW(window.GetHWND(), WM_KEYDOWN, vk, 1);
        ::PostMessageW(window.GetHWND(), WM_KEYUP, vk, 0xC0000001);
        windowtest::Pump();
    }
    // Notifications other than focus changes.
    Lines Take()
    {
        // The recorder hands over what came since the last call, so each step of a test compares
        // its own lines only. Focus lines are left out because clicks and SetFocusControl move the
        // focus as a side effect.
        Lines out;
        for (const std::wstring& line : recorder.Take())
            if (line.find(L"focus") == std::wstring::npos) out.push_back(line);
        return out;
    }

    CRecorder recorder;  // outlives the window
    windowtest::CTestWindow window;
    // Both buttons belong to the window's root, which frees a control when it is removed. These
    // pointers are borrowed and go stale at that moment.
    CButtonUI* a = nullptr;
    CButtonUI* b = nullptr;
};

}  // namespace

TEST_F(ButtonWindow, SpaceAndEnterClickExactlyOnce)
{
    // Each row changes one condition of button a, sends one key and lists the notifications that
    // must follow; an empty list means that the key must do nothing.
    struct Row {
        const char* what;
        WPARAM key;
        std::function<void()> setup;
        Lines expected;
    };
    const Row rows[] = {
        {"Space", VK_SPACE, [] {}, {L"a:click"}},
        {"Enter", VK_RETURN, [] {}, {L"a:click"}},
        {"another key", 'A', [] {}, {}},
        {"disabled", VK_SPACE, [this] { a->SetEnabled(false); }, {}},
        {"keyboard off", VK_RETURN, [this] { a->SetKeyboardEnabled(false); }, {}},
        {"hidden", VK_SPACE, [this] { a->SetVisible(false); }, {}},
    };
    for (const Row& row : rows) {
        // Undoes the setup of the row before, since all the rows share one button.
        a->SetEnabled(true);
        a->SetKeyboardEnabled(true);
        a->SetVisible(true);
        // The focus is given before setup runs, so that disabling or hiding acts on a button that
        // already has it.
        window.manager.SetFocusControl(a, false);
        row.setup();
        // A control that cannot have the focus still gets the keys of the
        // one it had: put them on a directly.
        if (window.manager.GetFocus() != a) {
            TUIEvent key = {};
            key.Type = UIEVENT_KEYDOWN;
            key.chKey = WORD(row.key);
            a->DispatchEvent(key);
        } else {
            Key(row.key);
        }
        // The whole list is compared, so a second click would fail as well. That matters for keys
        // sent through the queue, which arrive both as WM_KEYDOWN and as WM_CHAR.
        EXPECT_EQ(row.expected, Take()) << row.what;
    }
}

TEST_F(ButtonWindow, PressDragAndRelease)
{
    // The steps form one sequence: each starts from the state the previous one left, so a step
    // cannot be moved or dropped without revising those after it.
    struct Step {
        const char* what;
        UINT msg;
        int x, y;
        UINT state;  // hot, pushed, captured bits after the step
        Lines expected;
    };
    const UINT H = ButtonStateHot, P = ButtonStatePushed, C = ButtonStateCaptured;
    // Button a spans x 10 to 110 and y 10 to 40, so (120, 25) is just outside and (100, 25)
    // inside. While captured, leaving drops the pushed bit but keeps the hot one. After the
    // release outside the button stays hot until the next move, and as that move leads back in, no
    // second "mouseenter" is raised.
    const Step steps[] = {
        {"enter", WM_MOUSEMOVE, 60, 25, H, {L"a:mouseenter"}},
        {"press", WM_LBUTTONDOWN, 60, 25, H | P | C, {}},
        {"drag out", WM_MOUSEMOVE, 200, 100, H | C, {}},
        {"release outside: no click", WM_LBUTTONUP, 200, 100, H, {}},
        {"back in", WM_MOUSEMOVE, 60, 25, H, {}},
        {"press again", WM_LBUTTONDOWN, 60, 25, H | P | C, {}},
        {"drag out", WM_MOUSEMOVE, 120, 25, H | C, {}},
        {"drag back in", WM_MOUSEMOVE, 100, 25, H | P | C, {}},
        {"release inside: one click", WM_LBUTTONUP, 100, 25, H, {L"a:click"}},
        {"double click: the first press", WM_LBUTTONDOWN, 60, 25, H | P | C, {}},
        {"first release", WM_LBUTTONUP, 60, 25, H, {L"a:click"}},
        {"the double click presses", WM_LBUTTONDBLCLK, 60, 25, H | P | C, {}},
        {"and its release clicks", WM_LBUTTONUP, 60, 25, H, {L"a:click"}},
        {"leave", WM_MOUSEMOVE, 130, 100, 0, {L"a:mouseleave"}},
    };
    for (const Step& step : steps) {
        // Moves carry no MK_LBUTTON even in the middle of a drag, so the pushed bit has to follow
        // from the button's own capture and not from the key flags of the message.
        Send(step.msg, step.msg == WM_LBUTTONUP || step.msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, step.x, step.y);
        // The mask keeps other state bits, such as one for the focus, out of the comparison.
        EXPECT_EQ(step.state, a->GetButtonState() & (H | P | C)) << step.what;
        EXPECT_EQ(step.expected, Take()) << step.what;
    }
}

TEST_F(ButtonWindow, DisabledButtonRaisesEnterButNeverClicks)
{
    a->SetEnabled(false);
    Send(WM_MOUSEMOVE, 0, 60, 25);
    // The pointer is reported as entering, yet not even the hot bit is set.
    EXPECT_EQ(0u, a->GetButtonState());
    EXPECT_EQ((Lines{L"a:mouseenter"}), Take());
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 25);
    EXPECT_EQ(0u, a->GetButtonState());
    Send(WM_LBUTTONUP, 0, 60, 25);
    EXPECT_EQ(Lines{}, Take());
    // Activating from code is refused too, so a disabled button cannot be clicked by going round
    // the mouse and the keys.
    EXPECT_FALSE(a->Activate());

    // Disabling a hot, pressed button clears every state bit.
    a->SetEnabled(true);
    Send(WM_MOUSEMOVE, 0, 61, 25);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 61, 25);
    // Makes sure there is a pressed state to clear; without it the check after disabling would
    // prove nothing.
    ASSERT_NE(0u, a->GetButtonState() & ButtonStatePushed);
    a->SetEnabled(false);
    EXPECT_EQ(0u, a->GetButtonState());
    Send(WM_LBUTTONUP, 0, 61, 25);
    // Covers everything since the button was enabled again: no second "mouseenter", as the pointer
    // had been over it all along, and no click from a release whose press was cancelled by
    // disabling.
    EXPECT_EQ(Lines{}, Take());
}

// A receiver of "mouseenter" or "mouseleave" may remove the button: it is
// not touched afterwards (its freed memory is poisoned), nor by the window.
TEST_F(ButtonWindow, HoverReceiverMayRemoveTheButton)
{
    struct Row {
        const char* what;
        const wchar_t* word;  // the notification whose receiver removes a
        std::vector<POINT> moves;
        Lines expected;
    };
    const Row rows[] = {
        {"removed on entering", L"mouseenter", {{60, 25}}, {L"a:mouseenter"}},
        {"removed on leaving", L"mouseleave", {{60, 25}, {130, 100}}, {L"a:mouseenter", L"a:mouseleave"}},
    };
    auto* root = static_cast<CContainerUI*>(window.manager.GetRoot());
    // Takes away the button made by SetUp, because every row adds and loses one of its own.
    ASSERT_TRUE(root->Remove(a));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Parks the pointer on the bare root, outside both buttons, so that the first move of the
        // row really enters the new button.
        Send(WM_MOUSEMOVE, 0, 5, 150);
        a = new CButtonUI;
        a->SetName(L"a");
        a->SetAttribute(L"float", L"true");
        a->SetAttribute(L"pos", L"10,10,110,40");
        // A fade to start, and a parent to hand the event to.
        a->SetFadeDelta(51);
        // From here the root owns the button, and removing it from the root frees it.
        ASSERT_TRUE(root->Add(a));
        ::UpdateWindow(window.GetHWND());
        windowtest::Pump();
        Take();
        {
            // Lives through the removal and the clicks and repaint after it, so that a late use of
            // the button meets poisoned memory instead of old contents that still look valid.
            poisontest::TFreedMemoryPoison poison;
            recorder.onNotify = [&](TNotifyMsg& msg) {
                // Once the button is removed, a is a stale pointer. It may be compared with the
                // sender but must not be followed until the next row assigns a new button.
                if (msg.pSender == a && msg.sType == row.word) root->Remove(a);
            };
            for (const POINT& pt : row.moves) Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
            // The callback refers to this row's locals and has to be gone before they are.
            recorder.onNotify = nullptr;
            // Shows that the memory really was released under the poison. Had the button merely
            // been detached, the rest of the row would pass without testing anything.
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned()) << "the button was freed";
            EXPECT_EQ(nullptr, window.manager.FindControlByName(L"a"));
            EXPECT_EQ(row.expected, Take());
            // The window goes on with the pointer over where it was.
            Send(WM_MOUSEMOVE, 0, 61, 26);
            // Presses and releases where the button used to be. A window that still remembered it
            // as hovered or pressed would send these events to freed memory.
            Send(WM_LBUTTONDOWN, MK_LBUTTON, 61, 26);
            Send(WM_LBUTTONUP, 0, 61, 26);
            ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
            ::UpdateWindow(window.GetHWND());
            windowtest::Pump();
        }
        // The clicks on the empty spot must not raise anything in the name of the removed button.
        EXPECT_EQ(Lines{}, Take());
    }
}

// The fade timer runs by itself, 5 ticks of step 51 from 255 to 0, and stops.
TEST_F(ButtonWindow, FadeRunsOnTheWindowTimerAndStops)
{
    a->SetFadeDelta(51);
    std::vector<int> seen;
    // The hook runs before the button handles the tick, so it records the value each tick starts
    // from: the first entry is 255 and the final 0 is never recorded.
    window.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_TIMER) seen.push_back(a->GetFadeAlpha());
    };
    Send(WM_MOUSEMOVE, 0, 60, 25);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return a->GetFadeAlpha() == 0; }));
    // Keeps pumping after the end value is reached, so that a timer left running would add entries
    // to the list.
    vexatest::PumpFor(150);
    // The value each tick found: the fifth tick reaches 0 and no tick follows.
    EXPECT_EQ((std::vector<int>{255, 204, 153, 102, 51}), seen);

    seen.clear();
    Send(WM_MOUSEMOVE, 0, 130, 100);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return a->GetFadeAlpha() == 255; }));
    vexatest::PumpFor(150);
    // The way back mirrors the first fade: the fifth tick finds 204, steps to 255 and stops the
    // timer.
    EXPECT_EQ((std::vector<int>{0, 51, 102, 153, 204}), seen);

    // Without a step no timer starts.
    a->SetFadeDelta(0);
    seen.clear();
    Send(WM_MOUSEMOVE, 0, 60, 25);
    // Nothing is expected here, so the wait has to be a fixed time; there is no condition that
    // could end it early.
    vexatest::PumpFor(150);
    EXPECT_TRUE(seen.empty());
}

// Each tick compares before it steps, so no step wraps the 8-bit value.
TEST(Button, FadeStepsNeverWrap)
{
    struct Row {
        int step;
        std::vector<int> down, up;
    };
    // The expected values after each tick. With step 100 the alpha goes 255, 155, 55 and then 0:
    // 55 is less than the step, and subtracting it in 8 bits would give 211. Upwards, 200 plus 100
    // would wrap to 44, so it ends at 255.
    const Row rows[] = {
        {51, {204, 153, 102, 51, 0}, {51, 102, 153, 204, 255}},
        {100, {155, 55, 0}, {100, 200, 255}},
        {200, {55, 0}, {200, 255}},
        {255, {0}, {255}},
        {1, {254}, {1}},  // first tick only
    };
    for (const Row& row : rows) {
        CHost host;
        // Declared after the host so that it is destroyed first, while the host it was adopted by
        // still exists. The other tests that adopt a button keep the same order.
        CButtonUI button;
        host.Adopt(&button, RECT{0, 0, 50, 20});
        button.SetFadeDelta(BYTE(row.step));
        // Delivers the timer event by hand, so the arithmetic is tested without waiting for a real
        // timer.
        auto tick = [&] {
            TUIEvent e = {};
            e.Type = UIEVENT_TIMER;
            e.wParam = ButtonFadeTimerId;
            button.DispatchEvent(e);
            return int(button.GetFadeAlpha());
        };
        TUIEvent enter = {};
        enter.Type = UIEVENT_MOUSEENTER;
        enter.ptMouse = POINT{5, 5};
        button.DispatchEvent(enter);
        std::vector<int> down;
        for (size_t i = 0; i < row.down.size(); ++i) down.push_back(tick());
        // After its single tick this row stands at 254, so the checks below, which start from a
        // finished fade, do not apply to it.
        if (row.step == 1) {
            EXPECT_EQ(row.down, down);
            continue;
        }
        EXPECT_EQ(row.down, down) << "step " << row.step;
        // One tick beyond the end, where a step without a comparison would wrap to a high value.
        EXPECT_EQ(0, tick()) << "stays at 0";
        TUIEvent leave = {};
        leave.Type = UIEVENT_MOUSELEAVE;
        leave.ptMouse = POINT{100, 100};
        button.DispatchEvent(leave);
        std::vector<int> up;
        for (size_t i = 0; i < row.up.size(); ++i) up.push_back(tick());
        EXPECT_EQ(row.up, up) << "step " << row.step;
    }
}

TEST(Button, Attributes)
{
    CButtonUI button;
    EXPECT_EQ(UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE), button.GetTextStyle());
    EXPECT_EQ(CUIString(L"hand"), button.GetCursorName().GetData());
    // Colours are given with and without the leading "#", and both forms must be read alike.
    const std::pair<const wchar_t*, const wchar_t*> attrs[] = {
        {L"fadedelta", L"300"},
        {L"hotbkcolor", L"#FF010203"},
        {L"hottextcolor", L"FF040506"},
        {L"hotbordercolor", L"#FF070809"},
        {L"pushedtextcolor", L"#FF0A0B0C"},
        {L"focusedtextcolor", L"#FF0D0E0F"},
        {L"focusedbkcolor", L"#FF101112"},
        {L"cursor", L"arrow"},
        {L"normalimage", L"n.png"},
        {L"hotimage", L"h.png"},
        {L"pushedimage", L"p.png"},
        {L"focusedimage", L"f.png"},
        {L"disabledimage", L"d.png"},
        {L"hotforeimage", L"hf.png"},
        {L"foreimage", L"fore.png"},
        {L"textcolor", L"#00FF0000"},
    };
    for (const auto& a : attrs) button.SetAttribute(a.first, a.second);
    // 300 is 256 + 44, so 44 is what remains in a byte.
    EXPECT_EQ(44, button.GetFadeDelta()) << "300 kept in 8 bits";
    EXPECT_EQ(0xFF010203u, button.GetHotBkColor());
    EXPECT_EQ(0xFF040506u, button.GetHotTextColor());
    EXPECT_EQ(0xFF070809u, button.GetHotBorderColor());
    EXPECT_EQ(0xFF0A0B0Cu, button.GetPushedTextColor());
    EXPECT_EQ(0xFF0D0E0Fu, button.GetFocusedTextColor());
    EXPECT_EQ(0xFF101112u, button.GetFocusedBkColor());
    EXPECT_EQ(CUIString(L"arrow"), button.GetCursorName().GetData());
    EXPECT_STREQ(L"n.png", button.GetNormalImage());
    EXPECT_STREQ(L"h.png", button.GetHotImage());
    EXPECT_STREQ(L"p.png", button.GetPushedImage());
    EXPECT_STREQ(L"f.png", button.GetFocusedImage());
    EXPECT_STREQ(L"d.png", button.GetDisabledImage());
    EXPECT_STREQ(L"hf.png", button.GetHotForeImage());
    EXPECT_STREQ(L"fore.png", button.GetForeImage());
    // The colour was given with alpha 00 and is read back with FF: this text colour is made
    // opaque.
    EXPECT_EQ(0xFFFF0000u, button.GetTextColor()) << "label attributes still apply";
    EXPECT_EQ(&button, button.QueryByName(L"Button"));
    // The same object must answer to the name of its base as well, at the same address.
    EXPECT_EQ(static_cast<void*>(&button), button.QueryByName(L"Label"));
    EXPECT_STREQ(L"Button", button.GetTypeName());
}

TEST(Button, InputFlagsAndCursor)
{
    CHost host;
    CButtonUI button;
    host.Adopt(&button, RECT{0, 0, 50, 20});
    // The flags depend on the button's state: without the keyboard it is no tab stop but keeps its
    // cursor, and when disabled it has neither.
    EXPECT_EQ(ControlFlagTabStop | ControlFlagCursor, button.GetInputFlags());
    button.SetKeyboardEnabled(false);
    EXPECT_EQ(ControlFlagCursor, button.GetInputFlags());
    button.SetKeyboardEnabled(true);
    button.SetEnabled(false);
    EXPECT_EQ(0u, button.GetInputFlags());
    button.SetEnabled(true);

    TUIEvent cursor = {};
    cursor.Type = UIEVENT_SETCURSOR;
    const struct {
        const wchar_t* name;
        LPCWSTR expected;
    } rows[] = {{L"hand", IDC_HAND}, {L"arrow", IDC_ARROW}, {L"anything", IDC_HAND}};
    // The cursor is cleared before each row, so a row cannot pass on the cursor the previous one
    // left. An unknown name falls back to the hand.
    for (const auto& row : rows) {
        ::SetCursor(nullptr);
        button.SetCursorName(row.name);
        button.DispatchEvent(cursor);
        EXPECT_EQ(::LoadCursorW(nullptr, row.expected), ::GetCursor());
    }
}

namespace {

// A button of the host in a given state, painted on a white canvas.
enum PaintState { Normal, Hot, Pushed, Focused, Disabled };

// Reaches the state through the events and setters a window would use, so the button's own
// handling is part of the test. Pushed sends only the press and no enter before it: the button is
// then pressed but not hot, and a test that needs both calls this twice, first with Hot. Normal
// leaves the button as it is.
void Into(CButtonUI& button, PaintState state)
{
    TUIEvent e = {};
    // Two pixels inside the top left corner, so that the event falls on the button wherever it was
    // placed.
    e.ptMouse = POINT{button.GetPos().left + 2, button.GetPos().top + 2};
    switch (state) {
    case Hot:
        e.Type = UIEVENT_MOUSEENTER;
        button.DispatchEvent(e);
        break;
    case Pushed:
        e.Type = UIEVENT_BUTTONDOWN;
        button.DispatchEvent(e);
        break;
    case Focused:
        button.SetFocus();
        break;
    case Disabled:
        button.SetEnabled(false);
        break;
    default:
        break;
    }
}

}  // namespace

TEST(Button, FiveStatusImageColumns)
{
    CHost host;
    CButtonUI button;
    host.Adopt(&button, RECT{0, 0, 20, 8});
    button.SetFloat(true);
    button.SetFiveStatusImage(Fixture(L"five_states.png").c_str());
    // The division drops the remainder: 5 columns of 20 pixels use 100 of the 103, and the last 3
    // belong to no state.
    EXPECT_EQ(20, button.GetFixedWidth()) << "103 / 5 pixels wide";
    EXPECT_EQ(8, button.GetFixedHeight());

    struct Row {
        PaintState state;
        DWORD colour;
    };
    const Row rows[] = {
        {Normal, 0xFFFF0000}, {Pushed, 0xFF00FF00}, {Hot, 0xFF0000FF}, {Focused, 0xFFFFFF00}, {Disabled, 0xFF00FFFF},
    };
    auto check = [&](const char* when) {
        for (const Row& row : rows) {
            // A new button for every state, so that no hot, pushed or disabled bit carries over.
            // The canvas has the size of one column, 20 x 8, which makes 160 pixels to match.
            CButtonUI probe;
            host.Adopt(&probe, RECT{0, 0, 20, 8});
            probe.SetFiveStatusImage(Fixture(L"five_states.png").c_str());
            Into(probe, row.state);
            CCanvas canvas(20, 8, kWhite);
            canvas.Paint(probe);
            // Every pixel is the state's column: the 3-pixel tail never shows.
            EXPECT_EQ(
                160,
                canvas.Find([&](int r, int g, int b) { return DWORD(0xFF000000 | r << 16 | g << 8 | b) == row.colour; })
                    .count)
                << when << ", state " << int(row.state);
        }
    };
    check("at first");

    // Another window freeing its images makes every description load afresh;
    // the columns must survive that.
    CButtonUI kept;
    host.Adopt(&kept, RECT{0, 0, 20, 8});
    kept.SetFiveStatusImage(Fixture(L"five_states.png").c_str());
    // Made hot before the images are freed, so that the paint below has to find the right column
    // again from the description it kept.
    Into(kept, Hot);
    {
        CHost other;
        other.manager->AddImage(Fixture(L"five_states.png").c_str());
    }
    CCanvas canvas(20, 8, kWhite);
    canvas.Paint(kept);
    // Looks at the middle and at the last pixel of the width, where a column cut at the wrong
    // place would let its neighbour show.
    EXPECT_EQ(0xFF0000FFu, canvas.At(10, 4) | 0xFF000000) << "still the hot column after a reload";
    EXPECT_EQ(0xFF0000FFu, canvas.At(19, 4) | 0xFF000000);
}

// Which image each state draws: a 1 x 1 colour image per state stretched
// over the button.
TEST(Button, StateImagesAndTheirFallbacks)
{
    struct Row {
        const char* what;
        PaintState state;
        // Which images the button is given; a missing one shows what the state falls back to.
        bool normal, hot, pushed, focused, disabled, hotFore;
        DWORD expected;
    };
    const DWORD N = 0xFFFF0000, Hc = 0xFF00FF00, Pc = 0xFF0000FF, F = 0xFFFFFF00, D = 0xFF808080, HF = 0xFF00FFFF,
                Fore = 0xFFFF00FF;
    const Row rows[] = {
        {"normal", Normal, true, true, true, true, true, false, N},
        {"hot", Hot, true, true, true, true, true, false, Hc},
        {"hot without its image: normal", Hot, true, false, true, true, true, false, N},
        {"hot with a hot fore image: no fore image", Hot, true, true, true, true, true, true, HF},
        {"pushed", Pushed, true, true, true, true, true, false, Pc},
        {"pushed without its image: normal", Pushed, true, true, false, true, true, false, N},
        {"focused", Focused, true, true, true, true, true, false, F},
        {"focused without its image: normal", Focused, true, true, true, false, true, false, N},
        {"disabled", Disabled, true, true, true, true, true, false, D},
        {"disabled without its image: normal", Disabled, true, true, true, true, false, false, N},
    };
    for (const Row& row : rows) {
        CHost host;
        CButtonUI button;
        host.Adopt(&button, RECT{0, 0, 20, 10});
        // Describes an image by a plain colour, such as color='FFFF0000', so the test needs no
        // picture files.
        auto colour = [](DWORD c) {
            wchar_t text[64];
            swprintf(text, 64, L"color='%08lX'", (unsigned long)c);
            return std::wstring(text);
        };
        if (row.normal) button.SetNormalImage(colour(N).c_str());
        if (row.hot) button.SetHotImage(colour(Hc).c_str());
        if (row.pushed) button.SetPushedImage(colour(Pc).c_str());
        if (row.focused) button.SetFocusedImage(colour(F).c_str());
        if (row.disabled) button.SetDisabledImage(colour(D).c_str());
        // The hot fore image covers the upper half only, leaving the lower half to tell whether
        // painting went on to the ordinary fore image.
        if (row.hotFore) button.SetHotForeImage((colour(HF) + L" dest='0,0,20,5'").c_str());
        // The control's fore image covers the lower half, unless the hot fore
        // image stopped the painting.
        button.SetForeImage((colour(Fore) + L" dest='0,5,20,10'").c_str());
        Into(button, row.state);
        CCanvas canvas(20, 10, kWhite);
        canvas.Paint(button);
        // Row 2 lies in the upper half, which shows the state's image or the hot fore image over
        // it. Row 8 below lies in the lower half. The alpha byte is forced to FF so that only the
        // colour is compared.
        EXPECT_EQ(row.expected, canvas.At(10, 2) | 0xFF000000) << row.what;
        const DWORD lower = canvas.At(10, 8) | 0xFF000000;
        if (row.hotFore)
            EXPECT_EQ(Hc, lower) << row.what;
        else
            EXPECT_EQ(Fore, lower) << row.what;
    }
}

// With fading, the hot image shows through the normal one by the alpha.
TEST(Button, CrossFadeDrawsBothImages)
{
    CHost host;
    CButtonUI button;
    host.Adopt(&button, RECT{0, 0, 20, 10});
    button.SetNormalImage(L"color='FFFF0000'");
    button.SetHotImage(L"color='FF0000FF'");
    button.SetFadeDelta(51);
    // Entering starts the fade at alpha 255, where the normal image still covers everything.
    Into(button, Hot);
    auto tick = [&] {
        TUIEvent e = {};
        e.Type = UIEVENT_TIMER;
        e.wParam = ButtonFadeTimerId;
        button.DispatchEvent(e);
    };
    tick();
    tick();  // alpha 153: normal at 153 under hot at 102
    CCanvas canvas(20, 10, kWhite);
    canvas.Paint(button);
    // Pure red would have no blue and pure blue no red, so both channels above 40 mean that both
    // images were drawn. The bounds are loose so as not to depend on the exact rounding of the
    // blend.
    const DWORD mixed = canvas.At(10, 5);
    const int r = int((mixed >> 16) & 0xFF), b = int(mixed & 0xFF);
    EXPECT_GT(r, 40);
    EXPECT_GT(b, 40);
    // Three more ticks, 102, 51 and 0, complete the five.
    for (int i = 0; i < 3; ++i) tick();
    // A fresh white canvas, so that nothing of the half-faded picture lies under the final one.
    CCanvas done(20, 10, kWhite);
    done.Paint(button);
    EXPECT_EQ(0xFF0000FFu, done.At(10, 5) | 0xFF000000) << "alpha 0: only the hot image";
}

TEST(Button, TextBackgroundAndBorderColoursByState)
{
    struct Row {
        const char* what;
        PaintState state;
        bool pushedSet, hotSet, focusedSet;
        // Recognises the text by a range of colours, because smoothed glyph edges blend with the
        // background and few pixels have the exact text colour.
        bool (*text)(int, int, int);
        DWORD background;
    };
    const DWORD kBk = 0xFFF0F0F0, kHotBk = 0xFFFFE0E0, kFocusBk = 0xFFE0FFE0, kDisabledBk = 0xFFE0E0FF;
    // A pushed button keeps the hot background, and its text falls back to the hot colour when no
    // pushed one is set. Leaving out the hot text colour does not affect the hot background.
    const Row rows[] = {
        {"normal", Normal, true, true, true, Reddish, kBk},
        {"hot", Hot, true, true, true, Greenish, kHotBk},
        {"hot without a hot colour", Hot, true, false, true, Reddish, kHotBk},
        {"pushed", Pushed, true, true, true, Bluish, kHotBk},
        {"pushed without a pushed colour: the hot one", Pushed, false, true, true, Greenish, kHotBk},
        {"focused", Focused, true, true, true, [](int r, int g, int b) { return r > 160 && g > 160 && b < 80; },
         kFocusBk},
        {"disabled", Disabled, true, true, true, [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; },
         kDisabledBk},
    };
    for (const Row& row : rows) {
        CHost host;
        CButtonUI button;
        host.Adopt(&button, RECT{0, 0, 120, 30});
        button.SetFont(2);
        button.SetText(L"Vexa");
        button.SetBkColor(kBk);
        button.SetTextColor(0xFFFF0000);
        button.SetDisabledTextColor(0xFF202020);
        button.SetDisabledBkColor(kDisabledBk);
        button.SetHotBkColor(kHotBk);
        button.SetFocusedBkColor(kFocusBk);
        if (row.hotSet) button.SetHotTextColor(0xFF00C000);
        if (row.pushedSet) button.SetPushedTextColor(0xFF0000FF);
        if (row.focusedSet) button.SetFocusedTextColor(0xFFFFFF00);
        // The pointer is over a button that is being pressed, so hot comes first; the fallback to
        // the hot colours rests on that bit.
        if (row.state == Pushed) Into(button, Hot);
        Into(button, row.state);
        CCanvas canvas(120, 30, kWhite);
        canvas.Paint(button);
        // More than 10 matching pixels show that letters were drawn in this colour, without tying
        // the test to the shape of the font.
        EXPECT_GT(canvas.Find(row.text).count, 10) << row.what;
        // The corner is clear of the centred text and shows the background alone.
        EXPECT_EQ(row.background, canvas.At(2, 2) | 0xFF000000) << row.what;
    }

    // Border: a hot colour alone draws nothing; with a border it replaces it
    // while hot.
    CHost host;
    // Paints a new button with a border one pixel wide and returns the pixel in the middle of the
    // top edge, which lies on that border. The button goes at the end of each call while the host
    // stays.
    auto borderAt = [&](DWORD border, bool hot) {
        CButtonUI button;
        host.Adopt(&button, RECT{0, 0, 40, 20});
        button.SetBorderSize(1);
        button.SetBorderColor(border);
        button.SetHotBorderColor(0xFF00FF00);
        if (hot) Into(button, Hot);
        CCanvas canvas(40, 20, kWhite);
        canvas.Paint(button);
        return canvas.At(20, 0) | 0xFF000000;
    };
    // With a border colour of 0 no border is drawn, hot or not, so the white of the canvas shows
    // through.
    EXPECT_EQ(kWhite, borderAt(0, true)) << "hot border colour alone";
    EXPECT_EQ(0xFFFF0000u, borderAt(0xFFFF0000, false));
    EXPECT_EQ(0xFF00FF00u, borderAt(0xFFFF0000, true));
}
