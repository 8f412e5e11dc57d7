// The GIF and APNG players: decoded and composed frames with exact pixels,
// delays, the loop count with fed timer ticks, play, pause, stop, hiding,
// auto size, attributes, painting, and hostile files.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "WindowTestSupport.h"
#include "ui/lists/ApngAnim.h"

using namespace VexaUI;
using namespace animtest;

namespace {

typedef std::vector<DWORD> Words;

// Counts the "timer" notifications of a manager.
class CTimerCounter : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (msg.sType == L"timer") ++timers;
    }
    int timers = 0;
};

std::vector<UINT> Walk(CPeek<CApngAnimUI>& anim, int ticks)
{
    std::vector<UINT> shown = {anim.Current()};
    for (int i = 0; i < ticks; ++i) {
        anim.Tick();
        shown.push_back(anim.Current());
    }
    return shown;
}

}  // namespace

TEST(GifAnim, FramesDelaysAndTheMask)
{
    CPeek<CGifAnimUI> gif;
    gif.SetAnimationImage(DataPath(L"gif_delays.gif").c_str());
    ASSERT_EQ(3, gif.FrameCount());
    EXPECT_EQ(2u, gif.FrameWidth());
    EXPECT_EQ(1u, gif.FrameHeight());
    EXPECT_EQ((Words{0xFFFF0000, 0xFF00FF00}), gif.Pixels(0));
    EXPECT_EQ((Words{0xFF0000FF, 0xFFFF00FF}), gif.Pixels(1));
    EXPECT_EQ((Words{0xFF00FF00, 0xFFFF0000}), gif.Pixels(2));
    EXPECT_EQ(0, gif.Frame(0)->nDelay) << "no delay in the file: 0, shown for 100 ms";
    EXPECT_EQ(50, gif.Frame(1)->nDelay);
    EXPECT_EQ(120, gif.Frame(2)->nDelay);
    EXPECT_EQ(0, gif.Loops()) << "GIF animations repeat without end";
    EXPECT_TRUE(gif.Playing()) << "auto play";
    const RECT source = gif.Record().rcBmpPart;
    EXPECT_EQ(2, source.right);
    EXPECT_EQ(1, source.bottom);

    struct Case {
        const wchar_t* mask;
        Words pixels;
    } masks[] = {
        {L"", {0xFFFF00FF, 0xFFFF0000}},
        {L" mask='#FFFF00FF'", {0x00000000, 0xFFFF0000}},
        {L" mask='FF00FF'", {0xFFFF00FF, 0xFFFF0000}},  // alpha 0 matches no pixel
    };
    for (const Case& c : masks) {
        CPeek<CGifAnimUI> masked;
        const std::wstring description = L"file='" + DataPath(L"gif_mask.gif") + L"'" + c.mask;
        masked.SetAnimationImage(description.c_str());
        EXPECT_EQ(c.pixels, masked.Pixels(0));
    }
}

TEST(ApngAnim, ComposedFramesWithTheFirstFrameAsDefaultImage)
{
    // Flag 1: frame 0 has no fdAT, its pixels are the default image.
    CPeek<CApngAnimUI> apng;
    apng.SetAnimationImage(DataPath(L"apng_ops.png").c_str());
    ASSERT_EQ(5, apng.FrameCount());
    const Words expected[] = {
        {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
        {0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF},  // SOURCE, then PREVIOUS puts frame 0 back
        {0xFFFF0000, 0xFF00FF00, 0xFF80007F},  // OVER of red at 128 on blue, then BACKGROUND
        {0xFFFF0000, 0x00000000, 0x00000000},  // SOURCE of a clear pixel
        {0xFFFF0000, 0x00000000, 0x80050A0F},  // OVER: clear source keeps, clear canvas takes (premultiplied)
    };
    const int delays[] = {10, 0, 333, 300, 20};  // 1/0, 0/100, 1/3, 3/10, 2/100 s
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], apng.Pixels(i)) << "frame " << i;
        EXPECT_EQ(delays[i], apng.Frame(i)->nDelay) << "frame " << i;
        EXPECT_EQ(i, apng.Frame(i)->nFrameIndex);
    }
    const auto* record = static_cast<TApngFrameRecord*>(apng.Frame(2));
    EXPECT_EQ(kApngDisposeBackground, record->frameControl.disposeOp);
    EXPECT_EQ(kApngBlendOver, record->frameControl.blendOp);
    EXPECT_EQ(2, apng.Loops()) << "the file's play count";
}

TEST(ApngAnim, DefaultImageOutsideTheAnimationIsSkipped)
{
    // Flag 0: a magenta default image that must never be shown; the first
    // frame is marked PREVIOUS and clears like BACKGROUND.
    CPeek<CApngAnimUI> apng;
    apng.SetAnimationImage(DataPath(L"apng_hidden.png").c_str());
    ASSERT_EQ(3, apng.FrameCount());
    EXPECT_EQ((Words{0xFFFF0000, 0x80000080}), apng.Pixels(0));
    EXPECT_EQ((Words{0x00000000, 0xFF00FF00}), apng.Pixels(1));
    EXPECT_EQ((Words{0xFFFFFF00, 0xFF00FF00}), apng.Pixels(2));
    EXPECT_EQ(0, apng.Loops());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(50, apng.Frame(i)->nDelay);
}

TEST(ApngAnim, PlaysTwiceThenRestsOnFrameZero)
{
    CWindowManagerUI manager;
    CTimerCounter counter;
    manager.AddListener(&counter);
    CPeek<CApngAnimUI> apng;
    apng.SetManager(&manager, nullptr, false);
    apng.SetAnimationImage(DataPath(L"apng_ops.png").c_str());
    ASSERT_TRUE(apng.Playing());
    // Plays 2: two full cycles, then frame 0 for good; the flag stays set.
    EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0, 0}), Walk(apng, 12));
    EXPECT_TRUE(apng.Playing());
    apng.Play();  // sees the flag: nothing
    EXPECT_EQ((std::vector<UINT>{0, 0}), Walk(apng, 1));
    // Stop clears the flag; Play then starts two new cycles.
    apng.Stop();
    apng.Play();
    EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0}), Walk(apng, 11));

    // Ticks of other timers are dropped: no frame, no "timer".
    apng.Stop();
    apng.Play();
    apng.Tick(7);
    EXPECT_EQ(0u, apng.Current());
    EXPECT_EQ(0, counter.timers);

    // Plays 0: without end.
    CPeek<CApngAnimUI> endless;
    endless.SetManager(&manager, nullptr, false);
    endless.SetAnimationImage(DataPath(L"apng_hidden.png").c_str());
    for (int i = 0; i < 100; ++i) endless.Tick();
    EXPECT_EQ(1u, endless.Current());
    EXPECT_TRUE(endless.Playing());
    apng.SetManager(nullptr, nullptr, false);
    endless.SetManager(nullptr, nullptr, false);
}

TEST(GifAnim, PauseStopHideAndTicksWithoutFrames)
{
    CPeek<CGifAnimUI> gif;
    gif.SetAnimationImage(DataPath(L"gif_delays.gif").c_str());
    gif.Tick();
    gif.Tick();
    EXPECT_EQ(2u, gif.Current());
    gif.Pause();
    EXPECT_FALSE(gif.Playing());
    EXPECT_EQ(2u, gif.Current()) << "a pause keeps the frame";
    gif.Stop();
    EXPECT_EQ(2u, gif.Current()) << "a stop after a pause does nothing";
    gif.Play();
    gif.Tick();
    EXPECT_EQ(0u, gif.Current());
    gif.Tick();
    gif.SetVisible(false);
    EXPECT_FALSE(gif.Playing());
    EXPECT_EQ(0u, gif.Current()) << "hiding rewinds";
    gif.SetVisible(true);
    EXPECT_TRUE(gif.Playing()) << "showing with auto play restarts";
    gif.SetAutoPlay(false);
    EXPECT_FALSE(gif.Playing());

    // No frames: a tick does nothing and reads nothing.
    CPeek<CGifAnimUI> empty;
    empty.Tick();
    empty.SetAnimationImage(DataPath(L"hostile_truncated.png").c_str());
    empty.Tick();
    EXPECT_EQ(0, empty.FrameCount());
    EXPECT_EQ(0u, empty.Current());
    EXPECT_FALSE(empty.Playing());
}

TEST(GifAnim, AttributesAndAutoSize)
{
    const std::wstring file = DataPath(L"gif_delays.gif");
    {
        // "autosize" before "bkimage": applied at the load.
        CPeek<CGifAnimUI> gif;
        gif.SetAttribute(L"autosize", L"true");
        gif.SetAttribute(L"AUTOPLAY", L"false");  // any letter case
        gif.SetAttribute(L"BkImage", file.c_str());
        EXPECT_EQ(3, gif.FrameCount());
        EXPECT_EQ(2, gif.GetFixedWidth());
        EXPECT_EQ(1, gif.GetFixedHeight());
        EXPECT_FALSE(gif.IsAutoPlay());
        EXPECT_FALSE(gif.Playing());
    }
    {
        // After it: applied to the frames loaded. "AutoSize" is not ours.
        CPeek<CGifAnimUI> gif;
        gif.SetAttribute(L"bkimage", file.c_str());
        gif.SetAttribute(L"AutoSize", L"true");
        EXPECT_EQ(0, gif.GetFixedWidth());
        EXPECT_FALSE(gif.IsAutoSize());
        gif.SetAttribute(L"autosize", L"true");
        EXPECT_EQ(2, gif.GetFixedWidth());
        gif.SetAttribute(L"autoplay", L"True");  // compared exactly: false
        EXPECT_FALSE(gif.IsAutoPlay());
        gif.SetAttribute(L"autoplay", L"true");
        EXPECT_TRUE(gif.Playing());
        // The same description again: no reload, no restart.
        gif.Tick();
        gif.SetAttribute(L"bkimage", file.c_str());
        EXPECT_EQ(1u, gif.Current());
        // Another one: stopped, the frames replaced.
        gif.SetAnimationImage(DataPath(L"apng_ops.png").c_str());
        EXPECT_EQ(0, gif.FrameCount()) << "a PNG is no GIF: the still fallback";
        EXPECT_EQ(0u, gif.Current());
    }
}

TEST(GifAnim, PaintsTheCurrentFrameIntoDest)
{
    CWindowManagerUI manager;
    CPeek<CGifAnimUI> gif;
    gif.SetManager(&manager, nullptr, false);
    const std::wstring description = L"file='" + DataPath(L"gif_delays.gif") + L"' dest='2,1,60,60'";
    gif.SetAnimationImage(description.c_str());
    ASSERT_EQ(3, gif.FrameCount());
    // dest (2, 1, 60, 60) in a control at (10, 10, 18, 14): (12, 11, 18, 14),
    // cut at the control's right and bottom edges.
    CCanvas canvas(24, 20, 0xFF111111);
    PaintInto(gif, canvas, RECT{10, 10, 18, 14});
    EXPECT_EQ(0xFF111111u, canvas.At(11, 12)) << "left of dest";
    EXPECT_EQ(0xFF111111u, canvas.At(14, 10)) << "above dest";
    EXPECT_EQ(0xFFFF0000u, canvas.At(12, 11));
    EXPECT_EQ(0xFF00FF00u, canvas.At(17, 13));
    EXPECT_EQ(0xFF111111u, canvas.At(18, 13)) << "cut at the control's edge";
    gif.Tick();
    PaintInto(gif, canvas, RECT{10, 10, 18, 14});
    EXPECT_EQ(0xFF0000FFu, canvas.At(12, 11)) << "the next frame";
    EXPECT_EQ(0xFFFF00FFu, canvas.At(17, 13));
    gif.SetManager(nullptr, nullptr, false);
}

TEST(AnimationPlayers, HostileFilesFailCleanly)
{
    // Truncated, huge canvases, too many frames for the limits, frames
    // without data, a directory count that lies, a frame off the canvas.
    const wchar_t* files[] = {
        L"hostile_truncated.png",   L"hostile_huge_canvas.png",   L"hostile_no_fdat.png",
        L"hostile_actl_lies.png",   L"hostile_frame_outside.png", L"hostile_huge_canvas.gif",
        L"hostile_many_frames.gif", L"hostile_int_overflow.gif",
    };
    CWindowManagerUI manager;
    for (const wchar_t* file : files) {
        const std::wstring path = DataPath(file);
        ASSERT_FALSE(Fixture(file).empty());
        CPeek<CApngAnimUI> apng;
        apng.SetManager(&manager, nullptr, false);
        apng.SetAnimationImage(path.c_str());
        CPeek<CGifAnimUI> gif;
        gif.SetManager(&manager, nullptr, false);
        gif.SetAnimationImage(path.c_str());
        const std::string name(path.begin(), path.end());
        EXPECT_EQ(0, apng.FrameCount()) << name;
        EXPECT_EQ(0, gif.FrameCount()) << name;
        EXPECT_FALSE(apng.Playing()) << name;
        EXPECT_STREQ(path.c_str(), apng.Record().sDrawString.GetData()) << "the still fallback: " << name;
        apng.Tick();
        gif.Tick();
        CCanvas canvas(4, 4, 0xFF111111);
        PaintInto(apng, canvas, RECT{0, 0, 4, 4});
        PaintInto(gif, canvas, RECT{0, 0, 4, 4});
        apng.SetManager(nullptr, nullptr, false);
        gif.SetManager(nullptr, nullptr, false);
    }
    // The limits are checked before the reader composes anything: the files
    // that announce gigabytes of frames never cost more than a little memory.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)));
    // (Without the checks the reader takes over 4 GB and most of a minute.)
    EXPECT_LT(counters.PeakWorkingSetSize, SIZE_T(512) << 20);

    // A cut GIF keeps at most the frames before the cut.
    CPeek<CGifAnimUI> cut;
    cut.SetAnimationImage(DataPath(L"hostile_truncated.gif").c_str());
    EXPECT_LE(cut.FrameCount(), 3);
}

TEST(AnimationPlayers, QueryWords)
{
    CGifAnimUI gif;
    CApngAnimUI apng;
    EXPECT_STREQ(L"GifAnim", gif.GetTypeName());
    EXPECT_STREQ(L"ApngAnim", apng.GetTypeName());
    EXPECT_EQ(&gif, gif.QueryByName(L"GifAnim"));
    EXPECT_NE(nullptr, gif.QueryByName(L"Label"));
    EXPECT_EQ(nullptr, gif.QueryByName(L"ApngAnim"));
    EXPECT_EQ(&apng, apng.QueryByName(L"ApngAnim"));
    EXPECT_NE(nullptr, apng.QueryByName(L"GifAnim"));
    EXPECT_NE(nullptr, apng.QueryByName(L"Control"));
}

// The timer behind the ticks: a frame without a delay is shown for 100 ms,
// the next for its own 50 ms. Timers never fire early, so only the lower
// bounds are held against the clock. Each tick is recorded as its message
// arrives, with the frame it found: a loaded machine can hand over two ticks
// before the test next looks.
TEST(GifAnim, RealTimerUsesTheFrameDelays)
{
    using namespace windowtest;
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPeek<CGifAnimUI>* gif = nullptr;
    CTestWindow window;
    window.build = [&](CWindowManagerUI&) {
        gif = new CPeek<CGifAnimUI>;
        gif->SetAttribute(L"autoplay", L"false");
        return gif;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"gif", WS_POPUP | WS_VISIBLE, 0, 0, 0, 40, 20));
    Pump();
    gif->SetAnimationImage(DataPath(L"gif_delays.gif").c_str());
    ASSERT_EQ(3, gif->FrameCount());
    struct Tick {
        DWORD at;
        UINT found;  // the frame shown when the tick came
    };
    std::vector<Tick> ticks;
    window.onMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_TIMER) ticks.push_back({::GetTickCount(), gif->Current()});
    };
    const DWORD start = ::GetTickCount();
    gif->Play();
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ticks.size() >= 2; }));
    EXPECT_EQ(0u, ticks[0].found);
    EXPECT_EQ(1u, ticks[1].found) << "the first tick shows the second frame";
    EXPECT_GE(ticks[0].at - start, 95u) << "delay 0 is shown for 100 ms";
    EXPECT_GE(ticks[1].at - ticks[0].at, 45u);
}
