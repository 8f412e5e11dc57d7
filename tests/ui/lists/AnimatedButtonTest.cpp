// The animated buttons in a real window driven by real mouse and key
// messages: one "click" per press and release inside, none when released
// outside, hover kept over a control lying on the button, the hot colours,
// the query words, and the animation still stepping underneath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "WindowTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/lists/ApngButton.h"
#include "ui/lists/GifButton.h"

using namespace VexaUI;
using namespace animtest;
using namespace windowtest;

namespace {

typedef std::vector<std::wstring> Lines;

// Records "sender:type" of the notifications that matter here.
class CRecorder : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (msg.sType == L"click" || msg.sType == L"mouseenter" || msg.sType == L"mouseleave" || msg.sType == L"menu")
            lines.push_back(std::wstring(msg.pSender->GetName().GetData()) + L":" + msg.sType.GetData());
    }
    Lines Take()
    {
        Lines out = lines;
        lines.clear();
        return out;
    }
    Lines lines;
};

// Removes the target from its container when the target raises the word.
class CRemover : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (!target || msg.pSender != target || msg.sType != word.c_str()) return;
        CControlUI* gone = target;
        target = nullptr;
        static_cast<CContainerUI*>(gone->GetParent())->Remove(gone);
    }
    CControlUI* target = nullptr;
    std::wstring word;
};

class AnimatedButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [this](CWindowManagerUI&) {
            auto* root = new CContainerUI;
            root->SetName(L"root");
            root->SetBkColor(0xFFFFFFFF);
            gif = new CPeek<CGifButtonUI>;
            gif->SetName(L"gif");
            gif->ApplyAttributes(L"float=\"true\" pos=\"10,10,110,50\" bkcolor=\"#FF808080\" "
                                 L"textcolor=\"#FFFFFFFF\" text=\"WWWW\" hotbkcolor=\"#FF00C000\" "
                                 L"textpadding=\"20,0,0,0\"");
            root->Add(gif);
            apng = new CPeek<CApngButtonUI>;
            apng->SetName(L"apng");
            apng->ApplyAttributes(L"float=\"true\" pos=\"130,10,230,50\"");
            root->Add(apng);
            cover = new CProbeUI;
            cover->SetName(L"cover");
            cover->ApplyAttributes(L"float=\"true\" pos=\"80,40,100,50\"");
            root->Add(cover);
            return root;
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"buttons", WS_POPUP | WS_VISIBLE, 0, 700, 600, 240, 60));
        window.manager.AddListener(&recorder);
        // The faces: a GIF stretched into the left 10 pixels, an APNG. Their
        // real timers are off; the tests feed the ticks.
        gif->SetAttribute(L"autoplay", L"false");
        apng->SetAttribute(L"autoplay", L"false");
        const std::wstring face = L"file='" + DataPath(L"gif_delays.gif") + L"' dest='0,0,10,40'";
        gif->SetAttribute(L"bkimage", face.c_str());
        apng->SetAttribute(L"bkimage", DataPath(L"apng_ops.png").c_str());
        ::UpdateWindow(window.GetHWND());
        Pump();
        // Other test programs may have left the real pointer over this
        // window: start every test from the pointer over the bare root.
        Send(WM_MOUSEMOVE, 0, 5, 5);
        recorder.Take();
    }
    LRESULT Send(UINT msg, WPARAM wParam, int x, int y)
    {
        return ::SendMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(x, y));
    }
    // The window's last painted pixel.
    DWORD Painted(int x, int y)
    {
        ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(window.GetHWND());
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = ReadPixels(window.manager.GetOffscreenBitmap(), w, h);
        return pixels.empty() ? 0 : pixels[size_t(y) * w + x] & 0xFFFFFF;
    }
    // Counts the pixels of the text band that are much lighter and much
    // darker than the button's background there (the glyphs are smoothed).
    void TextShades(int* lighter, int* darker)
    {
        ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(window.GetHWND());
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = ReadPixels(window.manager.GetOffscreenBitmap(), w, h);
        auto level = [&](int x, int y) {
            const DWORD p = pixels[size_t(y) * w + x];
            return int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
        };
        const int background = level(104, 14);
        *lighter = *darker = 0;
        for (int y = 12; y < 48; ++y)
            for (int x = 32; x < 108; ++x) {
                if (level(x, y) > background + 90) ++*lighter;
                if (level(x, y) < background - 90) ++*darker;
            }
    }

    CTestWindow window;
    CRecorder recorder;
    CPeek<CGifButtonUI>* gif = nullptr;
    CPeek<CApngButtonUI>* apng = nullptr;
    CProbeUI* cover = nullptr;
};

}  // namespace

TEST_F(AnimatedButtonWindow, OneClickForPressMoveOutBackRelease)
{
    const UINT pushed = ButtonStatePushed | ButtonStateCaptured;
    Send(WM_MOUSEMOVE, 0, 60, 30);
    EXPECT_EQ((Lines{L"gif:mouseenter"}), recorder.Take());
    EXPECT_EQ(UINT(ButtonStateHot), gif->GetButtonState() & ButtonStateHot);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 30);
    EXPECT_EQ(pushed, gif->GetButtonState() & pushed);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 30);
    EXPECT_EQ(UINT(ButtonStateCaptured), gif->GetButtonState() & pushed) << "outside: not pushed, still captured";
    Send(WM_MOUSEMOVE, MK_LBUTTON, 60, 30);
    EXPECT_EQ(pushed, gif->GetButtonState() & pushed) << "back inside: pushed again";
    Send(WM_LBUTTONUP, 0, 60, 30);
    EXPECT_EQ((Lines{L"gif:click"}), recorder.Take());
    EXPECT_EQ(0u, gif->GetButtonState() & pushed);

    // Released outside: no click, pushed and captured cleared.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 30);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 30);
    Send(WM_LBUTTONUP, 0, 120, 30);
    EXPECT_EQ(0u, gif->GetButtonState() & pushed);
    Lines lines = recorder.Take();
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), L"gif:click"));

    // A double click presses like a button-down; the release clicks.
    Send(WM_MOUSEMOVE, 0, 180, 30);
    recorder.Take();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 180, 30);
    Send(WM_LBUTTONUP, 0, 180, 30);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 180, 30);
    Send(WM_LBUTTONUP, 0, 180, 30);
    EXPECT_EQ((Lines{L"apng:click", L"apng:click"}), recorder.Take());
}

TEST_F(AnimatedButtonWindow, HoverStaysOverACoverAndKeysClick)
{
    Send(WM_MOUSEMOVE, 0, 60, 30);
    recorder.Take();
    // Onto the control lying over the button: still hot, no "mouseleave".
    Send(WM_MOUSEMOVE, 0, 90, 45);
    EXPECT_EQ(Lines{}, recorder.Take());
    EXPECT_EQ(UINT(ButtonStateHot), gif->GetButtonState() & ButtonStateHot);
    // Really out: one "mouseleave".
    Send(WM_MOUSEMOVE, 0, 5, 5);
    EXPECT_EQ((Lines{L"gif:mouseleave"}), recorder.Take());
    EXPECT_EQ(0u, gif->GetButtonState() & ButtonStateHot);

    EXPECT_EQ(ControlFlagTabStop | ControlFlagCursor, gif->GetInputFlags());
    window.manager.SetFocusControl(gif, false);
    Send(WM_KEYDOWN, VK_SPACE, 0, 0);
    Send(WM_KEYDOWN, VK_RETURN, 0, 0);
    Send(WM_KEYDOWN, 'A', 0, 0);
    EXPECT_EQ((Lines{L"gif:click", L"gif:click"}), recorder.Take());
    gif->SetEnabled(false);
    EXPECT_EQ(0u, gif->GetButtonState());
    EXPECT_EQ(0u, gif->GetInputFlags());
    EXPECT_FALSE(gif->Activate());
    TUIEvent key = {};
    key.Type = UIEVENT_KEYDOWN;
    key.chKey = VK_SPACE;
    gif->HandleEvent(key);
    EXPECT_EQ(Lines{}, recorder.Take()) << "nothing from a disabled button";
}

// A receiver of "mouseenter" or "mouseleave" may remove the button: it is
// not touched afterwards (its freed memory is poisoned), nor by the window.
TEST_F(AnimatedButtonWindow, HoverReceiverMayRemoveTheButton)
{
    // Listeners are never taken back: this one outlives the window.
    static CRemover remover;
    window.manager.AddListener(&remover);
    struct Row {
        const char* what;
        CControlUI* button;
        const wchar_t* word;
        std::vector<POINT> moves;
        Lines expected;
    };
    const Row rows[] = {
        {"the GIF button removed on entering", gif, L"mouseenter", {{60, 30}}, {L"gif:mouseenter"}},
        {"the APNG button removed on leaving",
         apng,
         L"mouseleave",
         {{180, 30}, {5, 5}},
         {L"apng:mouseenter", L"apng:mouseleave"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring name = row.button->GetName().GetData();
        poisontest::TFreedMemoryPoison poison;
        remover.target = row.button;
        remover.word = row.word;
        for (const POINT& pt : row.moves) Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
        EXPECT_EQ(nullptr, remover.target) << "removed";
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        EXPECT_EQ(nullptr, window.manager.FindControlByName(name.c_str()));
        EXPECT_EQ(row.expected, recorder.Take());
        // The window goes on with the pointer where the button was.
        Send(WM_MOUSEMOVE, 0, 61, 31);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 61, 31);
        Send(WM_LBUTTONUP, 0, 61, 31);
        Send(WM_MOUSEMOVE, 0, 5, 5);
        ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(window.GetHWND());
        Pump();
    }
    gif = nullptr;
    apng = nullptr;
    EXPECT_EQ(Lines{}, recorder.Take());
}

TEST_F(AnimatedButtonWindow, HotTextTurnsBlackAndHotBackground)
{
    int lighter = 0, darker = 0;
    TextShades(&lighter, &darker);
    EXPECT_GT(lighter, 20) << "white text while not hot";
    EXPECT_EQ(0, darker);
    EXPECT_EQ(0x808080u, Painted(104, 14));
    Send(WM_MOUSEMOVE, 0, 60, 30);
    TextShades(&lighter, &darker);
    EXPECT_GT(darker, 20) << "no hottextcolor: the text turns black";
    EXPECT_EQ(0, lighter);
    EXPECT_EQ(0x00C000u, Painted(104, 14)) << "the hot background";
    gif->SetAttribute(L"hottextcolor", L"#FFFFFFFF");
    TextShades(&lighter, &darker);
    EXPECT_GT(lighter, 20);
    EXPECT_EQ(0, darker);
}

TEST_F(AnimatedButtonWindow, TheAnimationRunsUnderneath)
{
    EXPECT_EQ(3, gif->FrameCount());
    EXPECT_EQ(5, apng->FrameCount());
    EXPECT_EQ(0xFF0000u, Painted(12, 30)) << "frame 0 of the face";
    gif->Tick();
    apng->Tick();
    EXPECT_EQ(1u, gif->Current());
    EXPECT_EQ(1u, apng->Current());
    EXPECT_EQ(0x0000FFu, Painted(12, 30)) << "frame 1 of the face";
    Send(WM_MOUSEMOVE, 0, 60, 30);
    gif->Tick();
    EXPECT_EQ(2u, gif->Current()) << "hover does not stop the animation";
}

TEST(AnimatedButtons, QueryWordsAndAttributes)
{
    CGifButtonUI gif;
    CApngButtonUI apng;
    EXPECT_STREQ(L"GifButton", gif.GetTypeName());
    EXPECT_STREQ(L"ApngButton", apng.GetTypeName());
    struct Row {
        const wchar_t* word;
        bool gif, apng;
    } rows[] = {
        {L"GifButton", true, false}, {L"ApngButton", false, true}, {L"GifAnim", true, true},
        {L"ApngAnim", false, true},  {L"Label", true, true},       {L"Control", true, true},
        {L"Button", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.gif, gif.QueryByName(r.word) != nullptr) << "GifButton asked " << r.word[0];
        EXPECT_EQ(r.apng, apng.QueryByName(r.word) != nullptr) << "ApngButton asked " << r.word[0];
    }
    EXPECT_EQ(&apng, apng.QueryByName(L"ApngButton"));
    EXPECT_EQ(UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE), gif.GetTextStyle());
    EXPECT_EQ(0xFF000000u, gif.GetHotTextColor());
    gif.SetAttribute(L"hottextcolor", L"FF0000");
    EXPECT_EQ(0x00FF0000u, gif.GetHotTextColor()) << "taken as written";
    gif.SetAttribute(L"HotTextColor", L"#FF00FF00");
    EXPECT_EQ(0x00FF0000u, gif.GetHotTextColor()) << "names compared exactly";
}
