// Painting of the control base and the renderer's primitives, checked on the
// pixels of 32-bit DIB sections; text measuring against the font's metrics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestTree.h"
#include "ImageTestUtil.h"
#include "ui/core/RenderPrimitives.h"
#include "ui/core/Renderer.h"

using namespace VexaUI;
using controltest::CTestParent;
using imagetest::CCanvas;

namespace {

// Colours are written 0xAARRGGBB. All three have alpha FF, so comparing a whole pixel with one of
// them also checks that the painting left the pixel opaque.
const DWORD kWhite = 0xFFFFFFFF;
const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;

// Each channel within tolerance.
::testing::AssertionResult Near(DWORD expected, DWORD actual, int tolerance)
{
    // The loop runs over shifts 0, 8, 16 and 24, so alpha counts as well: a pixel with the right
    // colour but alpha 0 does not pass.
    for (int shift = 0; shift < 32; shift += 8) {
        const int e = int((expected >> shift) & 0xFF), a = int((actual >> shift) & 0xFF);
        // The limit is inclusive: a difference equal to the tolerance passes, and tolerance 0 asks
        // for an exact match.
        if (std::abs(e - a) > tolerance) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "expected %08lx, got %08lx", (unsigned long)expected, (unsigned long)actual);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// Straight colour c over opaque white with alpha a (0..255).
DWORD OverWhite(DWORD rgb, int a)
{
    // Anything blended over opaque white stays opaque, so alpha starts at FF. The loop below stops
    // before the top byte, which means that an alpha left in rgb has no effect.
    DWORD out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((rgb >> shift) & 0xFF);
        // The division cuts off. For 0xFF0000 at alpha 128, red gives (255 * 128 + 255 * 127) /
        // 255 = 255 and the other two give 255 * 127 / 255 = 127, so the result is 0xFFFF7F7F.
        out |= DWORD((c * a + 255 * (255 - a)) / 255) << shift;
    }
    return out;
}

// Paints the control with no stop control, which is what the null argument means. The answer is
// dropped because these tests judge only the pixels.
void Paint(CControlUI& control, HDC hDC, RECT rcPaint)
{
    control.PaintWithCover(hDC, rcPaint, nullptr);
}

}  // namespace

TEST(Drawing, BackgroundFills)
{
    // The item is always 20 x 20 while the paint rectangle may be smaller. A probe at (15, 15)
    // therefore lies inside the item but outside a 10 x 10 paint rectangle, which is where opaque
    // and translucent fills differ.
    struct Row {
        const char* what;
        DWORD colour;
        RECT paint;
        POINT probe;
        DWORD expected;
    };
    const Row rows[] = {
        {"opaque fills the paint rectangle", kRed, {0, 0, 10, 10}, {5, 5}, kRed},
        {"opaque leaves the rest", kRed, {0, 0, 10, 10}, {15, 15}, kWhite},
        {"translucent fills the whole item", 0x80FF0000, {0, 0, 10, 10}, {15, 15}, OverWhite(0xFF0000, 128)},
        {"alpha 0 draws nothing", 0x00FF0000, {0, 0, 20, 20}, {5, 5}, kWhite},
    };
    for (const Row& row : rows) {
        CCanvas canvas(20, 20, kWhite);
        CControlUI control;
        control.Arrange(RECT{0, 0, 20, 20});
        control.SetBkColor(row.colour);
        Paint(control, canvas.DC(), row.paint);
        // One step of tolerance per channel, because OverWhite cuts fractions off while a blend
        // may round them.
        EXPECT_TRUE(Near(row.expected, canvas.At(row.probe.x, row.probe.y), 1)) << row.what;
    }
}

TEST(Drawing, Gradients)
{
    // The first manager of a process loads msimg32, whose GradientFill the
    // renderer then uses.
    CWindowManagerUI manager;
    // Rows 0, 32 and 63 of a 64-row item; GradientFill steps 1/64 per row.
    struct Row {
        const char* what;
        // c3 of 0 means that there is no third colour, and the gradient then runs from c1 to c2
        // over the full height. With a third colour, c2 is reached halfway, at row 32.
        DWORD c1, c2, c3;
        DWORD top, middle, bottom;
    };
    const Row rows[] = {
        {"two colours", kRed, kBlue, 0, kRed, 0xFF7F007F, kBlue},
        {"three colours meet at the middle", kRed, 0xFF00FF00, kBlue, kRed, 0xFF00FF00, kBlue},
        {"translucent pair", 0x80FF0000, 0x800000FF, 0, OverWhite(0xFF0000, 128), OverWhite(0x7F007F, 128),
         OverWhite(0x0000FF, 128)},
        {"black becomes blue 1", 0xFF000000, kWhite, 0, 0xFF000001, 0xFF7F7F7F, kWhite},
    };
    for (const Row& row : rows) {
        CCanvas canvas(8, 64, kWhite);
        CControlUI control;
        control.Arrange(RECT{0, 0, 8, 64});
        control.SetBkColor(row.c1);
        control.SetBkColor2(row.c2);
        control.SetBkColor3(row.c3);
        Paint(control, canvas.DC(), RECT{0, 0, 8, 64});
        // The last row of each gradient stops one step short of its colour.
        EXPECT_TRUE(Near(row.top, canvas.At(4, 0), 2)) << row.what;
        // With three colours each half has only 32 rows, so one row changes a channel by 255 / 32,
        // about 8. Tolerance 9 covers that step and a rounding error; two colours over 64 rows
        // need only about 4.
        EXPECT_TRUE(Near(row.middle, canvas.At(4, 32), 9)) << row.what;
        EXPECT_TRUE(Near(row.bottom, canvas.At(4, 63), 9)) << row.what;
    }
}

TEST(Drawing, BandedGradientFallback)
{
    // The switch belongs to no object of this test, so it stays on until it is turned off again at
    // the end.
    ForceBandedGradient(true);
    // Band i from the bottom: (colour 2 x (n - i) + colour 1 x i) / n, opaque.
    auto band = [](DWORD c1, DWORD c2, int i, int n) {
        // For red over blue, band(kRed, kBlue, 7, 8) has red 255 * 7 / 8 = 223 and blue 255 * 1 /
        // 8 = 31, which makes 0xFFDF001F. The alphas of c1 and c2 are not used.
        DWORD out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            out |= DWORD((((c2 >> shift) & 0xFF) * DWORD(n - i) + ((c1 >> shift) & 0xFF) * DWORD(i)) / DWORD(n))
                   << shift;
        return out;
    };
    struct Row {
        const char* what;
        int steps;
        bool vertical;
        DWORD c1, c2;
        POINT probe;
        DWORD expected;
        int tolerance;
    };
    // Eight bands over 64 rows are 8 rows high and are counted from the bottom: band 0 takes rows
    // 56 to 63, band 3 rows 32 to 39, band 4 rows 24 to 31. The probes at 39 and 31 sit on the
    // lowest row of their band, so a split that is off by one row shows. With 64 steps across 64
    // columns each band is one column wide.
    const Row rows[] = {
        {"steps 8: bottom band is colour 2", 8, true, kRed, kBlue, {4, 63}, band(kRed, kBlue, 0, 8), 0},
        {"steps 8: top band", 8, true, kRed, kBlue, {4, 0}, band(kRed, kBlue, 7, 8), 0},
        {"steps 8: band 3 spans rows 32 to 39", 8, true, kRed, kBlue, {4, 39}, band(kRed, kBlue, 3, 8), 0},
        {"steps 8: band 4 starts at row 31", 8, true, kRed, kBlue, {4, 31}, band(kRed, kBlue, 4, 8), 0},
        {"steps 0: two halves", 0, true, kRed, kBlue, {4, 10}, band(kRed, kBlue, 1, 2), 0},
        {"horizontal: right band is colour 2", 64, false, kRed, kBlue, {63, 4}, band(kRed, kBlue, 0, 64), 0},
        {"translucent bands blend as opaque pixels",
         8,
         true,
         0x80FF0000,
         0x800000FF,
         {4, 0},
         OverWhite(band(kRed, kBlue, 7, 8) & 0xFFFFFF, 128),
         2},
    };
    for (const Row& row : rows) {
        CCanvas canvas(64, 64, kWhite);
        // The renderer is called directly, since the number of steps is an argument here and has
        // to differ from row to row. Each call fills the whole canvas.
        CRenderer::FillGradient(canvas.DC(), RECT{0, 0, 64, 64}, row.c1, row.c2, row.vertical, row.steps);
        EXPECT_TRUE(Near(row.expected, canvas.At(row.probe.x, row.probe.y), row.tolerance)) << row.what;
    }
    // The loop above uses EXPECT, which does not leave the test, so a failed row still gets here.
    // Without this call the gradients of later tests would be drawn in bands too.
    ForceBandedGradient(false);
}

TEST(Drawing, Borders)
{
    struct Row {
        // One number in bordersize sets all four sides; four numbers are left, top, right and
        // bottom. "2,0,2,0" therefore colours two columns at the left and two at the right and
        // nothing along the top or bottom.
        const wchar_t* attributes;
        bool focused;
        std::vector<POINT> coloured;
        std::vector<POINT> untouched;
        DWORD colour;
    };
    // On the 20 x 20 item a border of 3 covers columns 0 to 2 and 17 to 19, so the probes at 2 and
    // 17 are coloured and those at 3 and 16 are not. The focus colour counts only when the control
    // has the focus and such a colour is set; otherwise the normal one is used. Without any border
    // colour nothing is drawn.
    const Row rows[] = {
        {L"bordersize=\"1\" bordercolor=\"#FFFF0000\"", false, {{0, 0}, {19, 19}, {0, 10}}, {{1, 1}, {10, 10}}, kRed},
        {L"bordersize=\"3\" bordercolor=\"#FFFF0000\"", false, {{2, 10}, {17, 10}, {10, 2}}, {{3, 10}, {16, 10}}, kRed},
        {L"bordersize=\"2,0,2,0\" bordercolor=\"#FFFF0000\"",
         false,
         {{0, 10}, {1, 10}, {18, 10}, {19, 10}},
         {{2, 10}, {17, 10}, {10, 0}, {10, 19}},
         kRed},
        {L"bordersize=\"0,0,3,0\" bordercolor=\"#FFFF0000\"",
         false,
         {{17, 10}, {18, 10}, {19, 10}},
         {{16, 10}, {0, 10}},
         kRed},
        {L"bordersize=\"0,0,0,1\" bordercolor=\"#FFFF0000\"", false, {{10, 19}, {0, 19}}, {{10, 18}, {10, 0}}, kRed},
        {L"bordersize=\"0,1,0,0\" bordercolor=\"#FFFF0000\"", false, {{10, 0}}, {{10, 1}, {10, 19}}, kRed},
        {L"bordersize=\"1\" borderround=\"10,10\" bordercolor=\"#FFFF0000\"",
         false,
         {{10, 0}, {0, 10}},
         {{0, 0}, {19, 19}},
         kRed},
        {L"bordersize=\"1\" bordercolor=\"#FFFF0000\" focusbordercolor=\"#FF0000FF\"", true, {{0, 10}}, {}, kBlue},
        {L"bordersize=\"1\" bordercolor=\"#FFFF0000\" focusbordercolor=\"#FF0000FF\"", false, {{0, 10}}, {}, kRed},
        {L"bordersize=\"1\" bordercolor=\"#FFFF0000\"", true, {{0, 10}}, {}, kRed},
        {L"bordersize=\"1\"", false, {}, {{0, 10}, {0, 0}}, kRed},
    };
    for (const Row& row : rows) {
        CCanvas canvas(20, 20, kWhite);
        CControlUI control;
        control.ApplyAttributes(row.attributes);
        control.Arrange(RECT{0, 0, 20, 20});
        // The focus reaches the control as an event sent straight to it, so no manager or window
        // is needed. It must come before the painting, which picks the border colour.
        if (row.focused) {
            TUIEvent event = {};
            event.Type = UIEVENT_SETFOCUS;
            control.DispatchEvent(event);
        }
        Paint(control, canvas.DC(), RECT{0, 0, 20, 20});
        // Only the three colour channels are compared, here and for the untouched points, so these
        // checks say nothing about alpha.
        for (POINT p : row.coloured)
            EXPECT_EQ(row.colour & 0xFFFFFF, canvas.At(p.x, p.y) & 0xFFFFFF)
                << testing::PrintToString(row.attributes) << " at " << p.x << "," << p.y;
        for (POINT p : row.untouched)
            EXPECT_EQ(kWhite & 0xFFFFFF, canvas.At(p.x, p.y) & 0xFFFFFF)
                << testing::PrintToString(row.attributes) << " at " << p.x << "," << p.y;
    }

    // A dashed outline of width 1 alternates along its edge.
    CCanvas canvas(40, 20, kWhite);
    CRenderer::DrawRect(canvas.DC(), RECT{0, 0, 40, 20}, 1, kRed, PS_DASH);
    // A solid line would give 40 red pixels on row 0 and a missing one none. The wide limits
    // accept 6 to 37, so the test does not depend on the exact lengths of GDI's dashes.
    int red = 0;
    for (int x = 0; x < 40; ++x) red += (canvas.At(x, 0) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    EXPECT_GT(red, 5);
    EXPECT_LT(red, 38);
}

// A window's off-screen bitmap is a device bitmap, which keeps no alpha:
// there an opaque fill is a plain fill, and must leave exactly the pixels
// the blend leaves in a 32-bit DIB, clip included. In the DIB the blend
// stays, so that an opaque fill sets alpha to 255 (a layered window's
// surface reads it; GDI's plain fill writes 0, and black would vanish).
TEST(Drawing, FillColorOnDeviceBitmapMatchesTheBlend)
{
    const int w = 16, h = 8;
    const DWORD background = 0xFF204060;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC on purpose. A new memory DC holds a monochrome bitmap
    // of one pixel, and a bitmap compatible with that would be monochrome too.
    HBITMAP device = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    ASSERT_TRUE(dc && device);
    // The former bitmap is kept because it has to go back into the DC whenever the device bitmap
    // must be free: for each reading of its pixels and before it is deleted.
    HGDIOBJ old = ::SelectObject(dc, device);
    // Reads the device bitmap back as 32-bit pixels. GetDIBits requires that the bitmap is not
    // selected into a DC, so it is swapped out for the call and put back afterwards; without the
    // second swap the next fill would go to the wrong bitmap.
    auto devicePixels = [&] {
        ::GdiFlush();
        std::vector<DWORD> px(size_t(w) * h);
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // The negative height asks for rows from top to bottom, so that px[y * w + x] is the same
        // pixel as canvas.At(x, y). Rows of 32-bit pixels need no padding, hence exactly w * h
        // values.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        ::SelectObject(dc, old);
        ::GetDIBits(dc, device, 0, h, px.data(), &bmi, DIB_RGB_COLORS);
        ::SelectObject(dc, device);
        return px;
    };
    const struct {
        DWORD colour;
        bool clipped;  // only the left half may be painted
    } cases[] = {{0xFF3366CC, false}, {0xFF000000, false}, {0xFFFFFFFF, true},
                 {0x80FF0000, false}, {0x80FF0000, true},  {0x00FFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.colour << (c.clipped ? " clipped" : ""));
        // Both targets must start equal. The canvas is new for each case, but the device bitmap is
        // reused and is filled again with the same colour, 20 40 60 in red, green, blue order.
        CCanvas canvas(w, h, background);
        HBRUSH brush = ::CreateSolidBrush(RGB(0x20, 0x40, 0x60));
        const RECT all = {0, 0, w, h};
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        // The region covers columns 0 to 7. SelectClipRgn works with a copy, so one region serves
        // both targets and can be deleted after the loop.
        HRGN clip = ::CreateRectRgn(0, 0, w / 2, h);
        for (HDC target : {dc, canvas.DC()}) {
            if (c.clipped) ::SelectClipRgn(target, clip);
            CRenderer::FillColor(target, RECT{2, 2, 14, 6}, c.colour);
            ::SelectClipRgn(target, nullptr);
        }
        ::DeleteObject(clip);
        const std::vector<DWORD> px = devicePixels();
        // The top byte is masked off because the device bitmap has no alpha to compare.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(canvas.At(x, y) & 0xFFFFFF, px[size_t(y) * w + x] & 0xFFFFFF) << x << "," << y;
        // Only an opaque fill leaves its own colour in the DIB, so only then is the full value
        // known, alpha included. Column 4 is in the left half and must be filled in each such
        // case; column 12 is past the clip edge at 8 and keeps the background when the case is
        // clipped.
        if (c.colour >> 24 == 0xFF) {
            EXPECT_EQ(c.colour, canvas.At(4, 4));
            EXPECT_EQ(c.clipped ? background : c.colour, canvas.At(12, 4));
        }
        EXPECT_EQ(background, canvas.At(0, 0)) << "outside the rectangle";
    }
    ::SelectObject(dc, old);
    ::DeleteObject(device);
    ::DeleteDC(dc);
}

TEST(Drawing, RoundedClipLeavesCornersUntouched)
{
    // The background has an alpha other than 0 or FF, so a corner that was written to at all, even
    // only in its alpha byte, differs from it.
    CCanvas canvas(20, 20, 0x11223344);
    CControlUI control;
    control.ApplyAttributes(L"bkcolor=\"#FFFF0000\" borderround=\"10,10\"");
    control.Arrange(RECT{0, 0, 20, 20});
    Paint(control, canvas.DC(), RECT{0, 0, 20, 20});
    for (POINT p : {POINT{0, 0}, POINT{19, 0}, POINT{0, 19}, POINT{19, 19}})
        EXPECT_EQ(0x11223344u, canvas.At(p.x, p.y)) << p.x << "," << p.y;
    // The centre and the middles of three edges lie inside the rounded shape. Together with the
    // corners above, this shows that the clip cuts the corners without shrinking the sides.
    for (POINT p : {POINT{10, 10}, POINT{0, 10}, POINT{10, 0}, POINT{19, 10}})
        EXPECT_EQ(kRed, canvas.At(p.x, p.y)) << p.x << "," << p.y;
    // The clip is given back: a later fill reaches the corner.
    CRenderer::FillColor(canvas.DC(), RECT{0, 0, 20, 20}, kBlue);
    EXPECT_EQ(kBlue, canvas.At(0, 0));
}

namespace {

// Attached to PaintHandlers, its false answer keeps the control from painting itself. The parent
// still goes on to the siblings and answers true, as the second row of the test below expects.
bool RefusePaint(void*)
{
    return false;
}

// A parent (green) with three 10-pixel children side by side: red, blue, red.
struct TPaintTree {
    // The struct has no destructor, so it does not free the controls. Its user has to see to the
    // root: one test calls Destroy on it, the other attaches it to a manager.
    CTestParent* root = new CTestParent;
    CControlUI* a = new CControlUI;
    CControlUI* b = new CControlUI;
    CControlUI* c = new CControlUI;
    TPaintTree()
    {
        // The root's green shows only where a child was not painted, so the colour of a column
        // tells whether its child was reached.
        root->SetBkColor(0xFF00FF00);
        a->SetBkColor(kRed);
        b->SetBkColor(kBlue);
        c->SetBkColor(kRed);
        root->Add(a);
        root->Add(b);
        root->Add(c);
        root->Arrange(RECT{0, 0, 30, 10});
        // The three columns fill the root exactly, so probes at x 5, 15 and 25 each hit the middle
        // of one child.
        a->Arrange(RECT{0, 0, 10, 10});
        b->Arrange(RECT{10, 0, 20, 10});
        c->Arrange(RECT{20, 0, 30, 10});
    }
};

}  // namespace

TEST(Drawing, PaintHandlersAndStopControl)
{
    struct Row {
        const char* what;
        // Each row brings its own call because the rows differ in the stop control and in whether
        // a handler is attached first.
        std::function<bool(TPaintTree&, HDC)> paint;
        // PaintWithCover answers false once the stop control has been met, which tells the caller
        // to paint nothing further. A control skipped by its handler does not change the answer.
        bool expectedAnswer;
        DWORD expectedA, expectedB, expectedC;
    };
    const DWORD green = 0xFF00FF00;
    const Row rows[] = {
        {"all layers",
         [](TPaintTree& t, HDC dc) {
             return t.root->PaintWithCover(dc, RECT{0, 0, 30, 10}, nullptr);
         },
         true, kRed, kBlue, kRed},
        {"a handler answering false skips only its control",
         [](TPaintTree& t, HDC dc) {
             t.b->PaintHandlers += MakeStaticDelegate(RefusePaint);
             return t.root->PaintWithCover(dc, RECT{0, 0, 30, 10}, nullptr);
         },
         true, kRed, green, kRed},
        {"the stop control and what follows are not painted",
         [](TPaintTree& t, HDC dc) {
             // The root's background and a are painted before b is reached. The columns of b and c
             // therefore show green, not the white of the canvas.
             return t.root->PaintWithCover(dc, RECT{0, 0, 30, 10}, t.b);
         },
         false, kRed, green, green},
        {"stopping at itself paints nothing",
         [](TPaintTree& t, HDC dc) {
             // The stop is checked before the control paints itself, so not even the root's own
             // background appears.
             return t.root->PaintWithCover(dc, RECT{0, 0, 30, 10}, t.root);
         },
         false, kWhite, kWhite, kWhite},
    };
    for (const Row& row : rows) {
        CCanvas canvas(30, 10, kWhite);
        TPaintTree tree;
        EXPECT_EQ(row.expectedAnswer, row.paint(tree, canvas.DC())) << row.what;
        EXPECT_EQ(row.expectedA, canvas.At(5, 5)) << row.what;
        EXPECT_EQ(row.expectedB, canvas.At(15, 5)) << row.what;
        EXPECT_EQ(row.expectedC, canvas.At(25, 5)) << row.what;
        tree.root->Destroy();
    }
}

TEST(Drawing, RenderToBitmap)
{
    // Without a manager there is no root to paint, and the answer is a null bitmap.
    EXPECT_EQ(nullptr, CRenderer::RenderToBitmap(nullptr, RECT{0, 0, 10, 10}));
    struct Row {
        const char* what;
        bool stopAtB;
        DWORD filter;
        DWORD expectedA, expectedB;
    };
    // The filter 0x80000000 is black with alpha 128, so 127 / 255 of the picture stays: 255
    // becomes 127, or 7F, in the channel that was full.
    const Row rows[] = {
        {"before the first paint the root paints", false, 0, kRed, kBlue},
        {"stop control shows what lies under it", true, 0, kRed, 0xFF00FF00},
        {"filter colour covers the picture", false, 0x80000000, 0xFF7F0000, 0xFF00007F},
    };
    for (const Row& row : rows) {
        // Manager and tree are made anew for each row, so each picture is taken before the root
        // has ever been painted.
        CWindowManagerUI manager;
        TPaintTree tree;
        manager.AttachRoot(tree.root);
        // Window coordinates (5, 0) to (30, 10): a begins at column 0 of the picture.
        HBITMAP bitmap =
            CRenderer::RenderToBitmap(&manager, RECT{5, 0, 30, 10}, row.stopAtB ? tree.b : nullptr, row.filter);
        ASSERT_NE(nullptr, bitmap) << row.what;
        DIBSECTION ds = {};
        // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns
        // a smaller size. The check thus also makes sure that bmBits, read below, points to the
        // pixels.
        ASSERT_EQ(int(sizeof(ds)), ::GetObjectW(bitmap, sizeof(ds), &ds));
        EXPECT_EQ(25, ds.dsBm.bmWidth);
        EXPECT_EQ(10, ds.dsBm.bmHeight);
        EXPECT_EQ(32, ds.dsBm.bmBitsPixel);
        const BYTE* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
        // The picture starts at window column 5. Its column 2 is window column 7, inside a, and
        // its column 10 is window column 15, inside b.
        EXPECT_TRUE(Near(row.expectedA, imagetest::PixelAt(bits, 25, 2, 5), 1)) << row.what;
        EXPECT_TRUE(Near(row.expectedB, imagetest::PixelAt(bits, 25, 10, 5), 1)) << row.what;
        ::DeleteObject(bitmap);
    }
}

// Expected sizes come from the same font's metrics, measured here with the
// platform's own calls.
TEST(Drawing, MeasureText)
{
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    {
        // The manager lives in an inner block so that it is gone before the window it is attached
        // to is destroyed.
        CWindowManagerUI manager;
        manager.AttachWindow(hWnd);
        ASSERT_NE(nullptr, manager.AddFont(1, L"Tahoma", 16, false, false, false, false));
        // Id 2 is the bold font that the tag in the last table row asks for; all rows measure with
        // font 1 as the base font.
        HFONT bold = manager.AddFont(2, L"Tahoma", 16, true, false, false, false);
        ASSERT_NE(nullptr, bold);
        CCanvas canvas(10, 10, kWhite);
        HDC dc = canvas.DC();
        ::SelectObject(dc, manager.GetFont(1));
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        // Measured single lines are expected to be 8 higher than the font. Wrapped text and a
        // given height get no such addition.
        const int lineHeight = tm.tmHeight + 8;
        // Leaves the font it measured with selected in dc, so font 1 has to be selected again
        // before DrawTextW computes the wrapped height below.
        auto extent = [&](HFONT font, const wchar_t* text) {
            ::SelectObject(dc, font);
            SIZE sz = {};
            ::GetTextExtentPoint32W(dc, text, int(wcslen(text)), &sz);
            return int(sz.cx);
        };
        const wchar_t* kLong = L"one two three four five six seven eight nine ten";
        // With DT_CALCRECT nothing is drawn; DrawTextW sets the bottom to the height the text
        // needs when wrapped at 100 pixels.
        RECT wrapped = {0, 0, 100, 9999};
        ::SelectObject(dc, manager.GetFont(1));
        ::DrawTextW(dc, kLong, -1, &wrapped, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        const int plainWidth = extent(manager.GetFont(1), L"Hello, world");
        const RECT padding = {2, 3, 4, 5};

        struct Row {
            const char* what;
            const wchar_t* text;
            UINT format;
            bool tagged, widen;
            // A width or height of 0 means that it is to be measured; any other value comes back
            // as it is.
            int width, height;
            const RECT* padding;
            SIZE expected;
        };
        // Widening multiplies by 1.03 and cuts the fraction off, so a width of 70 would become 72.
        // The padding adds left plus right, 2 + 4 = 6, to the width and top plus bottom, 3 + 5 =
        // 8, to the height. In the tagged row the tag itself takes no room and its text has the
        // bold font's width.
        const Row rows[] = {
            {"both given", L"Hello, world", DT_SINGLELINE, false, false, 30, 40, nullptr, {30, 40}},
            {"single line", L"Hello, world", DT_SINGLELINE, false, false, 0, 0, nullptr, {plainWidth, lineHeight}},
            {"centre and right ignored",
             L"Hello, world",
             DT_SINGLELINE | DT_CENTER | DT_RIGHT,
             false,
             false,
             0,
             0,
             nullptr,
             {plainWidth, lineHeight}},
            {"widened",
             L"Hello, world",
             DT_SINGLELINE,
             false,
             true,
             0,
             0,
             nullptr,
             {int(plainWidth * 1.03), lineHeight}},
            {"padding", L"Hello, world", DT_SINGLELINE, false, false, 0, 0, &padding, {plainWidth + 6, lineHeight + 8}},
            {"multi-line with a width wraps",
             kLong,
             DT_WORDBREAK,
             false,
             false,
             100,
             0,
             nullptr,
             {100, wrapped.bottom}},
            {"multi-line without a width is one line",
             L"Hello, world",
             DT_WORDBREAK,
             false,
             true,
             0,
             0,
             nullptr,
             {int(plainWidth * 1.03), lineHeight}},
            {"multi-line with a height", L"Hello, world", 0, false, false, 0, 40, nullptr, {plainWidth, 40}},
            {"tagged",
             L"<f 2>Hello, world</f>",
             DT_SINGLELINE,
             true,
             false,
             0,
             0,
             nullptr,
             {extent(bold, L"Hello, world"), lineHeight}},
        };
        for (const Row& row : rows) {
            // Building the last row left the bold font selected in dc. The other rows still expect
            // widths of font 1, so MeasureText has to go by the font id and not by what dc holds.
            const SIZE got = CRenderer::MeasureText(dc, &manager, row.text, 1, row.format, row.tagged, row.widen,
                                                    row.width, row.height, row.padding);
            EXPECT_EQ(row.expected.cx, got.cx) << row.what;
            EXPECT_EQ(row.expected.cy, got.cy) << row.what;
        }
    }
    ::DestroyWindow(hWnd);
}
