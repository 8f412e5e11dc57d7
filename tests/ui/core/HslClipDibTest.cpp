// HSL conversions and recolouring, clip scopes and 32-bit DIB sections.
#include "ui/core/ClipScope.h"
#include "ui/core/Renderer.h"

#include "tests/ui/core/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace VexaUI;
using namespace imagetest;

TEST(Hsl, ShiftTable)
{
    struct Row {
        DWORD in;
        // 180, 100, 100 is neutral. The hue is an offset around 180, so 300 turns by +120 degrees
        // and 60 by -120; saturation and lightness are percentages of the colour's own values.
        short h, s, l;
        DWORD out;
    } rows[] = {
        {0x12345678, 180, 100, 100, 0x12345678},                                           // neutral: bit for bit
        {0x00000000, 180, 100, 100, 0x00000000}, {0xFFFF0000, 300, 100, 100, 0xFF00FF00},  // +120 degrees: red to green
        {0xFFFF0000, 60, 100, 100, 0xFF0000FF},                                            // -120 wraps to 240: blue
        {0x80FF0000, 180, 0, 100, 0x807F7F7F},  // no saturation: grey of lightness 0.5
        {0xFF0000FF, 180, 0, 100, 0xFF7F7F7F},   {0x40FFFFFF, 180, 0, 100, 0x40FFFFFF},
        {0xFF00FF00, 180, 100, 0, 0xFF000000},  // no lightness: black
    };
    // The alpha byte is part of the comparison and must come through each shift unchanged, as 0x80
    // and 0x40 do in the table.
    for (const Row& row : rows)
        EXPECT_EQ(row.out, ShiftHsl(row.in, row.h, row.s, row.l)) << std::hex << row.in << " " << std::dec << row.h;
}

TEST(Hsl, ConversionsRoundTrip)
{
    struct Row {
        DWORD colour;
        // Hue is in degrees, the other two from 0 to 1. For 336699 the channels are 0.2, 0.4 and
        // 0.6: lightness (0.6 + 0.2) / 2 = 0.4, saturation 0.4 / 0.8 = 0.5, hue 240 - 30 = 210. A
        // grey has no hue and reports 0.
        float h, s, l;
    } rows[] = {
        {0xFFFF0000, 0, 1, 0.5f},
        {0xFF00FF00, 120, 1, 0.5f},
        {0xFF0000FF, 240, 1, 0.5f},
        {0xFF808080, 0, 0, 128 / 255.0f},
        {0xFFFF8080, 0, 1, (255 + 128) / 510.0f},
        {0x7F336699, 210, 0.5f, 0.4f},
    };
    for (const Row& row : rows) {
        float h, s, l;
        CRenderer::RgbToHsl(row.colour, &h, &s, &l);
        EXPECT_NEAR(row.h, h, 0.01) << std::hex << row.colour;
        EXPECT_NEAR(row.s, s, 0.01) << std::hex << row.colour;
        EXPECT_NEAR(row.l, l, 0.01) << std::hex << row.colour;
        DWORD back = 0xAB000000;  // the alpha of the colour passed in stays
        CRenderer::HslToRgb(&back, h, s, l);
        EXPECT_EQ(0xABu, back >> 24);
        // Converting back may be off by one step per channel, since the fractions have to become
        // whole bytes again.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(double((row.colour >> shift) & 0xFF), double((back >> shift) & 0xFF), 1.0);
    }
}

TEST(Hsl, ImagesRecolourFromTheirUnadjustedPixels)
{
    // The type *COLOR* makes a picture of a single pixel from the colour text, so its pixel data
    // is just four bytes.
    TImageRecord* r = CRenderer::LoadImageRecord(L"FFFF0000", L"*COLOR*", 0);
    ASSERT_TRUE(r);
    CRenderer::ApplyHslToImage(true, r, 300, 100, 100);  // does not follow HSL
    EXPECT_EQ(0xFFFF0000u, PixelAt(r->pBits, 1, 0, 0));
    r->bUseHSL = true;
    // The record was loaded without HSL, so the test sets up the unadjusted copy by hand. It must
    // hold the pixels from before the first change.
    r->pSrcBits = new BYTE[4];
    std::memcpy(r->pSrcBits, r->pBits, 4);
    CRenderer::ApplyHslToImage(true, r, 300, 100, 100);
    EXPECT_EQ(0xFF00FF00u, PixelAt(r->pBits, 1, 0, 0));
    // From the original red, -120 degrees gives blue. Starting from the green of the previous call
    // it would give red, so blue proves which pixels were used.
    CRenderer::ApplyHslToImage(true, r, 60, 100, 100);  // always from the unadjusted pixels
    EXPECT_EQ(0xFF0000FFu, PixelAt(r->pBits, 1, 0, 0));
    // With false the unadjusted pixels are put back, whatever the three numbers say.
    CRenderer::ApplyHslToImage(false, r, 60, 100, 100);
    EXPECT_EQ(0xFFFF0000u, PixelAt(r->pBits, 1, 0, 0));
    CRenderer::FreeImageRecord(r, true);
}

TEST(DibSection32, IsBottomUpWithItsPixels)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    LPBYTE bits = nullptr;
    HBITMAP bmp = CRenderer::CreateDibSection32(dc, 3, 2, &bits);
    ASSERT_TRUE(bmp);
    ASSERT_TRUE(bits);
    DIBSECTION ds = {};
    ASSERT_EQ(int(sizeof(ds)), ::GetObjectW(bmp, sizeof(ds), &ds));
    EXPECT_EQ(32, ds.dsBm.bmBitsPixel);
    // A positive height marks a bottom-up bitmap; a top-down one would report -2.
    EXPECT_EQ(2, ds.dsBmih.biHeight);
    EXPECT_EQ(3u * 2 * 4, ds.dsBmih.biSizeImage);
    // GDI sets the pixel in the top row, while the check reads memory directly, at row 1 of 0 and
    // 1. The flush between them is needed because GDI may hold drawing calls back in a batch.
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::SetPixelV(dc, 2, 0, RGB(1, 2, 3));
    ::GdiFlush();
    // The top row is the last one in memory.
    EXPECT_EQ(0x00010203u, PixelAt(bits, 3, 2, 1) & 0x00FFFFFF);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

TEST(ClipScope, NarrowsAndRestoresTheClip)
{
    CCanvas canvas(20, 20, 0);
    HDC dc = canvas.DC();
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    const RECT all = {0, 0, 20, 20};
    {
        // ClipToRect stores the old clip in the scope, and the end of the block puts it back, as
        // the second fill shows.
        CClipScope scope;
        CClipScope::ClipToRect(dc, RECT{5, 5, 5, 5}, scope);  // empty: nothing can be drawn
        ::FillRect(dc, &all, white);
        EXPECT_EQ(0u, canvas.At(10, 10));
    }
    ::FillRect(dc, &all, white);
    EXPECT_EQ(0x00FFFFFFu, canvas.At(10, 10) & 0x00FFFFFF);

    // A two-piece clip comes back as its bounding box.
    HRGN a = ::CreateRectRgn(0, 0, 5, 5), b = ::CreateRectRgn(10, 10, 15, 15);
    ::CombineRgn(a, a, b, RGN_OR);
    ::SelectClipRgn(dc, a);
    // The point lies in the gap between the two squares, so it can tell the real region from its
    // bounding box later on.
    EXPECT_FALSE(::PtVisible(dc, 7, 7));
    {
        CClipScope scope;
        // The old clip counts as its box, 0 to 15. Cut with 2 to 12, this leaves 2 to 12 both
        // ways.
        CClipScope::ClipToRect(dc, RECT{2, 2, 12, 12}, scope);
        RECT box;
        ::GetClipBox(dc, &box);
        EXPECT_EQ(2, box.left);
        EXPECT_EQ(12, box.right);
        EXPECT_TRUE(::PtVisible(dc, 7, 7));  // only the box of the old clip is kept
        // The two calls switch between the clips while the scope is still open. (14, 14) is inside
        // the old box but outside the new one, so it shows which is active.
        CClipScope::UseOldClip(dc, scope);
        EXPECT_TRUE(::PtVisible(dc, 14, 14));
        CClipScope::UseNewClip(dc, scope);
        EXPECT_FALSE(::PtVisible(dc, 14, 14));
    }
    RECT box;
    ::GetClipBox(dc, &box);
    EXPECT_EQ(0, box.left);
    // The scope restored the box and not the two squares, so the gap at (7, 7) can now be drawn
    // on.
    EXPECT_EQ(15, box.right);
    EXPECT_TRUE(::PtVisible(dc, 7, 7));
    ::DeleteObject(a);
    ::DeleteObject(b);
    ::SelectClipRgn(dc, nullptr);

    {
        CClipScope scope;
        CClipScope::ClipToRoundRect(dc, all, RECT{0, 0, 19, 19}, 10, 10, scope);
        EXPECT_FALSE(::PtVisible(dc, 0, 0));  // cut off by the corner
        EXPECT_TRUE(::PtVisible(dc, 10, 10));
        EXPECT_TRUE(::PtVisible(dc, 10, 18));  // the bottom is enlarged by 1
    }
    EXPECT_TRUE(::PtVisible(dc, 0, 0));
}
