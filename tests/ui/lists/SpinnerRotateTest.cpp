// The spinner's spokes (the alpha ramp, stepping, refused counts, a control
// of size 0) read from its own bitmap, and the rotating image's stepping,
// fixed angle and image loading, read from painted pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "ui/controls/GdiplusHeaders.h"
#include "ui/lists/ChrysanthemumLoading.h"
#include "ui/lists/RotateImage.h"

using namespace VexaUI;
using namespace animtest;

namespace {

// Opens the spinner's protected state to the tests and steps it by hand. Events go straight into
// HandleEvent, so each step happens exactly when a test asks for it and no test has to wait for a
// real timer.
class CSpinnerPeek : public CChrysanthemumLoadingUI {
public:
    int Head() const { return m_nHead; }
    bool HasBitmap() const { return m_pBitmap != nullptr; }
    // Alpha of the bitmap at the middle of the spoke drawn at angle index k
    // (angle (k + 1) x 360 / N, radius halfway between the two radii).
    int SpokeAlpha(int k) const
    {
        // Index 0 lies one step past 0 degrees: with ten spokes k = 0 is at 36 degrees and k = 9
        // at 360. Bitmap rows grow downwards, so rising indices run clockwise.
        const double angle = 360.0 / m_nSpokeCount * (k + 1);
        // The short value of pi hardly moves the sample: at 360 degrees it is off by about 0.003
        // radians, or 0.04 pixels at radius 13.
        const double t = angle * 3.14 / 180;
        // With radii 8 and 18 this is 13, the middle of the spoke's length and well away from both
        // of its ends.
        const double r = (m_nInnerRadius + m_nOuterRadius) / 2.0;
        const int x = int(std::lround(m_fCenterX + std::cos(t) * r));
        const int y = int(std::lround(m_fCenterY + std::sin(t) * r));
        Gdiplus::Color c;
        // The bitmap is used unchecked, so callers must first know that one exists, as HasBitmap
        // tells.
        m_pBitmap->GetPixel(x, y, &c);
        return c.GetA();
    }
    void Tick(UINT_PTR id = TIMER_ANIMATION)
    {
        TUIEvent event = {};
        event.Type = UIEVENT_TIMER;
        event.wParam = id;
        HandleEvent(event);
    }
};

// Gives the rotating image the same hand-driven timer, and shows whether a picture and the stream
// behind it are currently held.
class CRotatePeek : public CRotateImageUI {
public:
    bool HasImage() const { return m_pImage != nullptr; }
    bool HasStream() const { return m_pStream != nullptr; }
    float CenterX() const { return m_fCenterX; }
    void Tick(UINT_PTR id = TIMER_ANIMATION)
    {
        TUIEvent event = {};
        event.Type = UIEVENT_TIMER;
        event.wParam = id;
        HandleEvent(event);
    }
};

class CNotes : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        // Keeps the ids in order of arrival, so a test can check both which timers were passed on
        // and how often.
        if (msg.sType == L"timer") ids.push_back(msg.wParam);
    }
    std::vector<WPARAM> ids;
};

// Expected alpha at angle index k with the head at h: the head in the full
// colour, then 25, 50 ... 225 clockwise from it.
int RampAlpha(int k, int head, int headAlpha)
{
    // Clockwise steps from the head to k. Adding 10 keeps the left side of % from going negative:
    // k = 0 with the head at 9 gives 1, so alpha 25; k = 9 with the head at 0 gives 9, so 225.
    const int j = (k - head + 10) % 10;
    return j == 0 ? headAlpha : 25 * j;
}

// 'R' for mostly red, 'B' for mostly blue, '.' otherwise.
char Shade(DWORD p)
{
    const int r = (p >> 16) & 255, b = p & 255, g = (p >> 8) & 255;
    // The margins accept slightly blended colours, while white and an even mix of red and blue
    // both end up as '.'.
    if (r > 200 && b < 60 && g < 60) return 'R';
    if (b > 200 && r < 60 && g < 60) return 'B';
    return '.';
}

// The quarters of the 16 x 16 picture drawn about (20, 20): top-left,
// top-right, bottom-left, bottom-right.
std::string Quarters(CControlUI& image)
{
    CCanvas canvas(40, 40, 0xFFFFFFFF);
    PaintInto(image, canvas, RECT{0, 0, 40, 40});
    // The picture covers 12 to 28 on both axes, so samples at 15 and 25 stay clear of its outer
    // edge and of the middle seam. Red on the left and blue on the right reads "RBRB".
    return {Shade(canvas.At(15, 15)), Shade(canvas.At(25, 15)), Shade(canvas.At(15, 25)), Shade(canvas.At(25, 25))};
}

}  // namespace

TEST(Spinner, AlphaRampForTenSpokesStepsClockwise)
{
    CWindowManagerUI manager;  // GDI+ lives as long as a manager
    CSpinnerPeek spinner;
    spinner.ApplyAttributes(L"innerradius=\"8\" outradius=\"18\" thickness=\"4\" spokecolor=\"#FF0000FF\"");
    EXPECT_EQ(10, spinner.GetSpokeCount());
    spinner.Arrange(RECT{0, 0, 60, 60}, false);
    ASSERT_TRUE(spinner.HasBitmap());
    EXPECT_EQ(1, spinner.Head()) << "each render steps the head on";
    for (int step = 0; step < 3; ++step) {
        const int head = spinner.Head();
        // The stored head is the index of the full spoke in the current bitmap. With the head at
        // 1, index 1 has 255, index 2 has 25 and index 0 has 225.
        for (int k = 0; k < 10; ++k) EXPECT_NEAR(RampAlpha(k, head, 255), spinner.SpokeAlpha(k), 2) << "spoke " << k;
        spinner.Tick();
        EXPECT_EQ((head + 1) % 10, spinner.Head());
    }

    // Six digits: the head spoke has alpha 0, the others keep the ramp.
    spinner.SetAttribute(L"spokecolor", L" #0000FF");
    EXPECT_EQ(0x000000FFu, spinner.GetSpokeColor());
    // Read again after the colour change, because a render moves the head. No tick comes in
    // between, so setting the colour must itself redraw the bitmap.
    const int head = spinner.Head();
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(RampAlpha(k, head, 0), spinner.SpokeAlpha(k), 2) << "spoke " << k;
}

TEST(Spinner, CountsBelowOneAreRefusedAndOtherTimersNotify)
{
    CWindowManagerUI manager;
    CNotes notes;
    manager.AddListener(&notes);
    CSpinnerPeek spinner;
    spinner.SetManager(&manager, nullptr, false);
    spinner.ApplyAttributes(L"innerradius=\"4\" outradius=\"9\" timeinterval=\"100\"");
    EXPECT_EQ(100, spinner.GetInterval());
    spinner.Arrange(RECT{0, 0, 30, 30}, false);
    for (int count : {0, -3}) {
        spinner.SetSpokeCount(count);
        EXPECT_EQ(10, spinner.GetSpokeCount());
    }
    spinner.SetAttribute(L"spokenum", L"-1");
    EXPECT_EQ(10, spinner.GetSpokeCount());
    spinner.Tick();
    EXPECT_TRUE(spinner.HasBitmap()) << "a tick still renders";

    const int head = spinner.Head();
    spinner.Tick(7);
    EXPECT_EQ(head, spinner.Head()) << "another timer does not step";
    // One entry only: the animation tick above was used up by the spinner and raised no
    // notification.
    EXPECT_EQ(std::vector<WPARAM>{7}, notes.ids);

    spinner.SetSpokeCount(1);
    spinner.Tick();
    spinner.Tick();
    // The head wraps at the spoke count, so with a count of 1 it comes back to 0 whatever it was
    // under ten spokes.
    EXPECT_EQ(0, spinner.Head()) << "one spoke never moves";
    spinner.SetManager(nullptr, nullptr, false);
}

TEST(Spinner, PaintsItsBitmapAndNothingAtSizeZero)
{
    CWindowManagerUI manager;
    CSpinnerPeek spinner;
    spinner.ApplyAttributes(L"innerradius=\"8\" outradius=\"18\" spokecolor=\"#FF0000FF\" bkcolor=\"#FFFFFFFF\"");
    CCanvas canvas(80, 80, 0xFF404040);
    PaintInto(spinner, canvas, RECT{10, 10, 70, 70});
    // (40, 40) is the control's centre, inside the inner radius of 8, where no spoke reaches.
    EXPECT_EQ(0xFFFFFFFFu, canvas.At(40, 40)) << "the background colour fills the bitmap";
    EXPECT_EQ(0xFF404040u, canvas.At(5, 5)) << "nothing outside the control";

    // Size 0: no bitmap can be made, and nothing is drawn.
    CCanvas untouched(20, 20, 0xFF404040);
    // Only the width is 0 here; the height is 10. The bitmap from the earlier 60 x 60 layout must
    // go too, or the check below would still find it.
    PaintInto(spinner, untouched, RECT{5, 5, 5, 15});
    spinner.Tick();
    EXPECT_FALSE(spinner.HasBitmap());
    EXPECT_TRUE(spinner.Paint(untouched.DC(), RECT{0, 0, 20, 20}, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(0xFF404040u, untouched.At(x, y));

    // Hidden: nothing either.
    spinner.Arrange(RECT{0, 0, 20, 20}, false);
    spinner.SetVisible(false);
    EXPECT_TRUE(spinner.Paint(untouched.DC(), RECT{0, 0, 20, 20}, nullptr));
    EXPECT_EQ(0xFF404040u, untouched.At(10, 10));
}

TEST(RotateImage, StepsThirtyDegreesAndRepeatsEveryTwelveTicks)
{
    CWindowManagerUI manager;
    CRotatePeek image;
    image.SetManager(&manager, nullptr, false);
    const std::wstring file = DataPath(L"rotate_halves.png");
    image.SetAttribute(L"bkimage", file.c_str());
    image.ApplyAttributes(L"eachtimeangle=\"30\" timeinterval=\"100\"");
    image.Init();
    EXPECT_TRUE(image.IsRunning()) << "auto start";
    EXPECT_EQ("RBRB", Quarters(image)) << "0 degrees: red on the left";

    CCanvas start(40, 40, 0xFFFFFFFF);
    PaintInto(image, start, RECT{0, 0, 40, 40});
    const char* expected[] = {"RRBB", "BRBR", "BBRR", "RBRB"};  // 90, 180, 270, 360: clockwise
    for (const char* quarters : expected) {
        // Three ticks of 30 degrees make a quarter turn, which brings the red left half to the
        // top: "RRBB".
        for (int i = 0; i < 3; ++i) image.Tick();
        EXPECT_EQ(quarters, Quarters(image));
    }
    CCanvas again(40, 40, 0xFFFFFFFF);
    PaintInto(image, again, RECT{0, 0, 40, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(start.At(x, y), again.At(x, y)) << "after 12 ticks, as at the start";

    // Steps and intervals of 0 or less are ignored.
    image.ApplyAttributes(L"eachtimeangle=\"0\" timeinterval=\"-5\"");
    // The twelve ticks ended a full turn, so these three reach 90 degrees. Had the step of 0 been
    // accepted, the picture would still read "RBRB".
    for (int i = 0; i < 3; ++i) image.Tick();
    EXPECT_EQ("RRBB", Quarters(image)) << "still 30 degrees a tick";

    // "fixangle" while running is stored only.
    image.SetAttribute(L"fixangle", L"180");
    // Applying the 180 at once would have shown "BRBR".
    EXPECT_EQ("RRBB", Quarters(image));
    image.SetManager(nullptr, nullptr, false);
}

TEST(RotateImage, FixedAngleWaitsUntilShown)
{
    CWindowManagerUI manager;
    CRotatePeek image;
    image.SetManager(&manager, nullptr, false);
    image.ApplyAttributes(L"fixangle=\"90\" autostart=\"false\"");
    image.SetAttribute(L"bkimage", DataPath(L"rotate_halves.png").c_str());
    image.Init();
    EXPECT_FALSE(image.IsRunning());
    EXPECT_EQ("RRBB", Quarters(image)) << "shown turned by 90 degrees";
    image.SetAttribute(L"fixangle", L"-90");
    // A turn by -90 would have put red at the bottom, "BBRR".
    EXPECT_EQ("RRBB", Quarters(image)) << "negative angles are ignored";
    image.SetVisible(true);  // unchanged visibility, but the rotation starts
    EXPECT_TRUE(image.IsRunning());
    image.SetVisible(false);
    EXPECT_FALSE(image.IsRunning());

    // Stretched: the picture fills the control, still turned.
    image.SetAttribute(L"stretch", L"true");
    CCanvas canvas(40, 40, 0xFFFFFFFF);
    PaintInto(image, canvas, RECT{0, 0, 40, 40});
    // Both points lie outside the 12 to 28 span of the unstretched picture, so they would be white
    // without stretching. No tick has run, so the angle is still 90 and red is on top.
    EXPECT_EQ('R', Shade(canvas.At(3, 3)));
    EXPECT_EQ('B', Shade(canvas.At(36, 36)));

    // Size 0 keeps the old centre.
    image.Arrange(RECT{0, 0, 40, 40}, false);
    // The width is 0 at x = 60; working the centre out again would move it from 20 to 60.
    image.Arrange(RECT{60, 60, 60, 90}, false);
    EXPECT_FLOAT_EQ(20.0f, image.CenterX());
    image.SetManager(nullptr, nullptr, false);
}

TEST(RotateImage, EveryImageAndStreamIsLetGoOnce)
{
    CWindowManagerUI manager;
    CNotes notes;
    manager.AddListener(&notes);
    const std::wstring good = DataPath(L"rotate_halves.png");
    const std::wstring junk = DataPath(L"make_animations.py");  // bytes, but no image
    for (int round = 0; round < 3; ++round) {
        CRotatePeek image;
        image.SetManager(&manager, nullptr, false);
        image.SetImage(junk.c_str());
        EXPECT_FALSE(image.HasImage());
        EXPECT_FALSE(image.HasStream()) << "a failed decode lets its stream go";
        CCanvas canvas(40, 40, 0xFFFFFFFF);
        PaintInto(image, canvas, RECT{0, 0, 40, 40});
        EXPECT_EQ(0xFFFFFFFFu, canvas.At(20, 20)) << "nothing drawn without an image";
        image.SetImage(good.c_str());
        EXPECT_TRUE(image.HasImage());
        EXPECT_TRUE(image.HasStream());
        // Loading over an image already held must replace both image and stream, leaving one of
        // each for the next SetImage to release.
        image.LoadImage();
        image.LoadImage();
        EXPECT_TRUE(image.HasImage());
        // A failed load also drops the picture shown before, rather than keeping it.
        image.SetImage(L"no_such_image.png");
        EXPECT_FALSE(image.HasImage());
        EXPECT_FALSE(image.HasStream());
        // Loaded once more so that the destructor has an image and a stream to release.
        image.SetImage(good.c_str());
        image.Tick(9);
        image.SetManager(nullptr, nullptr, false);
    }  // each destructor lets the last image and stream go
    // The listener outlives the three rounds, and each round adds a single 9.
    EXPECT_EQ((std::vector<WPARAM>{9, 9, 9}), notes.ids) << "other timers raise \"timer\"";
}
