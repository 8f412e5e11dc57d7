// Image descriptions and the nine-part blit, checked on 32-bit DIB pixels.
#include "ui/core/ImageSpec.h"
#include "ui/core/Renderer.h"
#include "ui/core/ResourceTables.h"

#include "tests/ui/core/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace VexaUI;
using namespace imagetest;

namespace {

// Its blue is 0x56, while each pixel of the test picture has blue 77, or 0x4D. A copied pixel can
// thus never be mistaken for an untouched one.
const DWORD kSentinel = 0xFF123456;

// nine_6x6.png: pixel (x, y) is R 40x+10, G 40y+10, B 77, opaque.
DWORD Nine(int x, int y)
{
    // Each source pixel has a colour of its own, so a pixel taken from the wrong place shows.
    // Nine(5, 2) has red 210 and green 90, which is 0xFFD25A4D.
    return 0xFF000000u | DWORD(40 * x + 10) << 16 | DWORD(40 * y + 10) << 8 | 77u;
}

// Loads the picture when it is made and frees it at the end of the test, also when an ASSERT
// leaves early. Tests check r before they use it.
struct Image {
    TImageRecord* r = CRenderer::LoadImageRecord(DataPath(L"nine_6x6.png").c_str(), nullptr, 0);
    ~Image() { CRenderer::FreeImageRecord(r, true); }
};

// Compares every pixel of the canvas with expect(x, y); 0 means untouched.
void ExpectCanvas(const CCanvas& c, const std::function<DWORD(int, int)>& expect, const char* what)
{
    int wrong = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            DWORD want = expect(x, y);
            // 0 is free to stand for "untouched" because the pixels expected here are opaque and
            // so never 0.
            if (!want) want = kSentinel;
            // The count goes up only for a wrong pixel, and only the first five of a canvas are
            // reported, so one shifted blit does not flood the output.
            if (c.At(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << std::hex << c.At(x, y)
                              << ", expected " << want;
        }
}

// Left and top belong to the rectangle, right and bottom do not, as in GDI's fills and blits.
bool Inside(int x, int y, const RECT& rc)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

}  // namespace

TEST(ImageDescription, ParserTable)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* name;
        // Members left out of a row take these defaults, which are what the parser must deliver
        // when the key is absent.
        bool resource = false;
        const wchar_t* type = L"";
        DWORD mask = 0;
        RECT dest = {}, source = {}, corner = {};
        // 0 here stands for the default of 255, not for an expected fade of 0. The given 300 ends
        // up as 44, that is 300 - 256, since the value is kept in one byte.
        int fade = 0;
        // Only the exact text 'true' switches a flag on, so 'TRUE' leaves xtiled false.
        bool hole = false, xtiled = false, ytiled = false, hsl = false;
    } rows[] = {
        {L"img/item_bk.png", L"img/item_bk.png", false, L"", 0, {}, {}, {}, 255, false, false, false, false},
        {L"file=\"a.png\" dest='1,1,2,2'", L"file=\"a.png\" dest='1,1,2,2'", false, L"", 0, {}, {}, {}, 255},
        {L"file='img/item_opt.png' dest='184,23,209,48'", L"img/item_opt.png", false, L"", 0, {184, 23, 209, 48}},
        // Blanks before a key are skipped.
        {L"file='a.png'  dest='0,0,10,10'", L"a.png", false, L"", 0, {0, 0, 10, 10}},
        {L"  file = 'a.png'", L"a.png", false, L""},
        // Anything but one space after a pair ends the scan.
        {L"file='a.png',dest='1,1,2,2'", L"a.png", false, L""},
        {L"file='a.png' dest='1,2,3,4", L"a.png", false, L""},  // never closed: dropped
        {L"res='101' restype='PNG'", L"101", true, L"PNG"},
        {L"restype='PNG' res='logo'", L"logo", true, L"PNG"},
        {L"color='#FF00FF00'", L"#FF00FF00", true, L"*COLOR*"},
        // "file" sets only the name: the colour's resource mode and type stay.
        {L"file='a.png' color='FF0000FF' file='b.png'", L"b.png", true, L"*COLOR*"},
        {L"file='a.png' mask='#FFFF00FF' fade='300' hole='true' xtiled='TRUE' ytiled='true' hsl='true'",
         L"a.png",
         false,
         L"",
         0xFFFF00FF,
         {},
         {},
         {},
         44,
         true,
         false,
         true,
         true},
        {L"file='a.png' corner='1,2,3,4' scale9='5,6'", L"a.png", false, L"", 0, {}, {}, {5, 6, 0, 0}},
        {L"file='a.png' source='3'", L"a.png", false, L"", 0, {}, {3, 0, 0, 0}},
        {L"file='a.png' File='b.png'", L"a.png", false, L""},  // keys are case-sensitive
        {L"file='' dest='1,1,2,2'", L"file='' dest='1,1,2,2'", false, L"", 0, {1, 1, 2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)));
        // New objects for each row, so that a value set by one description cannot pass for the
        // result of the next.
        TImageSpec spec;
        TImageLoadArgs args;
        ParseImageDescription(row.text, spec, args);
        EXPECT_STREQ(row.name, args.sName.GetData());
        EXPECT_EQ(row.resource, args.bResource);
        EXPECT_STREQ(row.type, args.sResType.GetData());
        EXPECT_EQ(row.mask, args.dwMask);
        // Rectangles given with fewer than four numbers have zeros in the rest. corner and scale9
        // write the same rectangle, so the later key wins.
        EXPECT_TRUE(EqualRect(&row.dest, &spec.rcDestOffset));
        EXPECT_TRUE(EqualRect(&row.source, &spec.rcBmpPart));
        EXPECT_TRUE(EqualRect(&row.corner, &spec.rcCorner));
        EXPECT_EQ(row.fade ? row.fade : 255, spec.uFade);
        EXPECT_EQ(row.hole, spec.bHole);
        EXPECT_EQ(row.xtiled, spec.bTiledX);
        EXPECT_EQ(row.ytiled, spec.bTiledY);
        EXPECT_EQ(row.hsl, args.bHsl);
    }
}

TEST(BlitImage, NinePartsHoleTilesAndPaintRectangle)
{
    Image img;
    ASSERT_TRUE(img.r);
    // The comparisons below are exact, which needs a picture that is copied and not blended.
    ASSERT_FALSE(img.r->bAlpha);
    const RECT whole = {0, 0, 24, 24}, src = {0, 0, 6, 6}, corners = {1, 1, 1, 1};
    // Middle of 4 x 4 source pixels stretched twice: destination 10 x 10 at (2, 3).
    const RECT dest = {2, 3, 12, 13};
    // Maps a destination pixel back to its source. Columns 0 and 9 are the corners and edges, one
    // pixel each; the 8 between them show source columns 1 to 4 twice each. Column 6, for example,
    // gives 1 + 5 / 2 = 3.
    auto ninePart = [&](int x, int y) -> DWORD {
        if (!Inside(x, y, dest)) return 0;
        const int dx = x - dest.left, dy = y - dest.top;
        const int sx = dx == 0 ? 0 : dx == 9 ? 5 : 1 + (dx - 1) / 2;
        const int sy = dy == 0 ? 0 : dy == 9 ? 5 : 1 + (dy - 1) / 2;
        return Nine(sx, sy);
    };
    struct Row {
        const char* what;
        RECT paint;
        bool hole;
        // Says only whether a pixel is drawn; ninePart gives its colour. The rows can therefore
        // share one mapping and differ only in what the hole and the paint rectangle leave out.
        std::function<bool(int, int)> drawn;  // which destination pixels are drawn
    } rows[] = {
        {"all nine parts", whole, false, [](int, int) { return true; }},
        {"hole", whole, true,
         [&](int x, int y) {
             // The middle is the destination less one corner pixel on each side. With a hole it
             // stays untouched while the eight parts around it are drawn.
             return !Inside(x, y, RECT{3, 4, 11, 12});
         }},
        // A part meeting the paint rectangle is drawn whole; the others not at all.
        {"top-left only", RECT{2, 3, 3, 4}, false, [&](int x, int y) { return x == 2 && y == 3; }},
        {"middle only", RECT{6, 6, 7, 7}, false,
         [&](int x, int y) {
             // The paint rectangle is a single pixel, yet the entire 8 x 8 middle is expected,
             // because parts are chosen and not cut.
             return Inside(x, y, RECT{3, 4, 11, 12});
         }},
        {"bottom edge and corners", RECT{0, 12, 24, 13}, false, [&](int, int y) { return y == 12; }},
        {"right edge", RECT{11, 5, 12, 6}, false, [&](int x, int y) { return x == 11 && y > 3 && y < 12; }},
    };
    for (const Row& row : rows) {
        CCanvas canvas(24, 24, kSentinel);
        CRenderer::BlitImage(canvas.DC(), img.r->hBitmap, dest, row.paint, src, corners, false, 255, row.hole);
        ExpectCanvas(
            canvas, [&](int x, int y) { return row.drawn(x, y) ? ninePart(x, y) : 0; }, row.what);
    }

    // Exact size without corners: only the part inside the paint rectangle is copied.
    CCanvas copy(24, 24, kSentinel);
    // The two rectangles share columns 7 to 10 and rows 6 and 7, so 4 x 2 pixels are copied,
    // starting at source pixel (2, 1).
    const RECT at = {5, 5, 11, 11}, paint = {7, 6, 20, 8};
    CRenderer::BlitImage(copy.DC(), img.r->hBitmap, at, paint, src, RECT{}, false);
    ExpectCanvas(
        copy, [&](int x, int y) -> DWORD { return Inside(x, y, at) && Inside(x, y, paint) ? Nine(x - 5, y - 5) : 0; },
        "exact copy");
}

TEST(BlitImage, TilingCutsTheLastTile)
{
    Image img;
    ASSERT_TRUE(img.r);
    const RECT whole = {0, 0, 24, 24};
    struct Row {
        const char* what;
        RECT dest, src;
        bool xt, yt;
        // The remainder picks the source column or row within a tile. A cut tile shows the start
        // of the source at its normal size: for xtiled, destination columns 8 and 9 repeat source
        // columns 0 and 1. In the last row the 1 is added because the source rectangle starts at
        // (1, 1).
        std::function<DWORD(int, int)> pixel;  // of destination-relative x, y
    } rows[] = {
        // Columns of 4 over 10: 4, 4 and a cut 2; rows stretched twice.
        {"xtiled", {1, 1, 11, 13}, {0, 0, 4, 6}, true, false, [](int x, int y) { return Nine(x % 4, y / 2); }},
        {"ytiled", {1, 1, 13, 8}, {0, 0, 6, 3}, false, true, [](int x, int y) { return Nine(x / 2, y % 3); }},
        {"both", {0, 0, 10, 9}, {1, 1, 5, 4}, true, true, [](int x, int y) { return Nine(1 + x % 4, 1 + y % 3); }},
    };
    for (const Row& row : rows) {
        CCanvas canvas(24, 24, kSentinel);
        CRenderer::BlitImage(canvas.DC(), img.r->hBitmap, row.dest, whole, row.src, RECT{}, false, 255, false, row.xt,
                             row.yt);
        ExpectCanvas(
            canvas,
            [&](int x, int y) -> DWORD {
                return Inside(x, y, row.dest) ? row.pixel(x - row.dest.left, y - row.dest.top) : 0;
            },
            row.what);
    }
    // Tiles of no width: the middle is stretched (here from nothing), the
    // edges drawn, and the call returns.
    CCanvas canvas(24, 24, kSentinel);
    // The left and right corners of 3 use up the whole source width of 6, so the middle tile is 0
    // wide. A tiling loop that moved on by that width would never end.
    CRenderer::BlitImage(canvas.DC(), img.r->hBitmap, RECT{0, 0, 12, 6}, whole, RECT{0, 0, 6, 6}, RECT{3, 0, 3, 0},
                         false, 255, false, true, true);
    EXPECT_EQ(Nine(0, 0), canvas.At(0, 0));
    EXPECT_EQ(Nine(5, 5), canvas.At(11, 5));
    // Column 6 lies between the two edges, which cover columns 0 to 2 and 9 to 11, so nothing may
    // be drawn there.
    EXPECT_EQ(kSentinel, canvas.At(6, 3));
}

namespace {

// Premultiplied source-over with constant alpha k, per channel.
DWORD Over(DWORD s, DWORD d, int k)
{
    // f is the source's alpha and k multiplied together, as a share of 1. The source channels
    // already contain their alpha, so below they are scaled by k alone; scaling them by f would
    // apply the alpha twice.
    const double f = double(s >> 24) * k / 255.0 / 255.0;
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = double((s >> shift) & 0xFF) * k / 255.0 + double((d >> shift) & 0xFF) * (1.0 - f);
        // Rounds to the nearest value. For 0x80801020 over 0xFF204060 at k 255, red is 128 + 32 *
        // 127 / 255 = 143.9, so 144.
        out |= DWORD(v + 0.5) << shift;
    }
    return out;
}

// channels counts from the lowest byte: 3 compares the colour only, 4 includes alpha.
void ExpectNear(DWORD want, DWORD got, int channels, const char* what)
{
    for (int shift = 0; shift < channels * 8; shift += 8)
        EXPECT_NEAR(double((want >> shift) & 0xFF), double((got >> shift) & 0xFF), 1.0)
            << what << std::hex << " want " << want << " got " << got;
}

}  // namespace

TEST(BlitImage, FadeAndTheBlendFallback)
{
    ASSERT_TRUE(::LoadLibraryW(L"msimg32.dll"));  // as the window manager does
    Image img;
    ASSERT_TRUE(img.r);
    const RECT whole = {0, 0, 24, 24}, src = {0, 0, 6, 6}, dest = {4, 4, 10, 10};
    CCanvas canvas(24, 24, kSentinel);
    // Source and destination are both 6 x 6, so nothing is stretched: (4, 4) shows source pixel
    // (0, 0) and (9, 6) shows (5, 2).
    CRenderer::BlitImage(canvas.DC(), img.r->hBitmap, dest, whole, src, RECT{}, false, 128);
    ExpectNear(Over(Nine(0, 0), kSentinel, 128), canvas.At(4, 4), 3, "fade 128 ");
    ExpectNear(Over(Nine(5, 2), kSentinel, 128), canvas.At(9, 6), 3, "fade 128 ");
    EXPECT_EQ(kSentinel, canvas.At(3, 4));
    EXPECT_EQ(kSentinel, canvas.At(10, 10));

    // The fallback: opaque and half-transparent premultiplied sources.
    TImageRecord* half = CRenderer::LoadImageRecord(L"80FF2040", L"*COLOR*", 0);
    ASSERT_TRUE(half);
    struct Row {
        HBITMAP bmp;
        // The pixel as it is stored, colour already multiplied by alpha. For 80FF2040, 255 becomes
        // 128, 32 becomes 16 and 64 becomes 32, hence 0x80801020.
        DWORD source;
        int k;
    } rows[] = {{img.r->hBitmap, Nine(0, 0), 255},
                {img.r->hBitmap, Nine(0, 0), 100},
                {half->hBitmap, 0x80801020, 255},
                {half->hBitmap, 0x80801020, 128}};
    for (const Row& row : rows) {
        CCanvas target(8, 8, 0xFF204060);
        HDC mem = ::CreateCompatibleDC(target.DC());
        HGDIOBJ old = ::SelectObject(mem, row.bmp);
        // The constant alpha k and the alpha of each pixel apply together, which is the
        // calculation that Over repeats.
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, BYTE(row.k), AC_SRC_ALPHA};
        // One source pixel is stretched to 2 x 2 at (2, 2). (3, 3) is the last pixel covered, and
        // (1, 1) and (4, 4) lie just outside.
        EXPECT_TRUE(AlphaBlendFallback(target.DC(), 2, 2, 2, 2, mem, 0, 0, 1, 1, bf));
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ExpectNear(Over(row.source, 0xFF204060, row.k), target.At(3, 3), 4, "fallback ");
        EXPECT_EQ(0xFF204060u, target.At(1, 1));
        EXPECT_EQ(0xFF204060u, target.At(4, 4));
    }
    CRenderer::FreeImageRecord(half, true);
    // Each colour channel is halved, 80 to 40, 40 to 20 and 20 to 10, while the alpha byte of the
    // result is 0 although the first colour had FF.
    EXPECT_EQ(0x00402010u, BlendPixel(0xFF804020, 0.5, 0x00000000, 0.5));
}

TEST(DrawImageSpec, DestinationLoadingAndFailures)
{
    TResourceTables own, shared;
    TResourceContext ctx{&own, &shared, nullptr, false};
    const std::wstring nine = DataPath(L"nine_6x6.png");
    TImageSpec spec;
    // Control 20 x 20 at (2, 1); dest reaching past it is cut at its edges:
    // (4, 3) to (22, 21), the 6 x 6 image stretched three times.
    spec.sDrawString = (L"file='" + nine + L"' dest='2,2,500,500'").c_str();
    const RECT control = {2, 1, 22, 21}, paint = {0, 0, 24, 24};
    CCanvas canvas(24, 24, kSentinel);
    EXPECT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &ctx, control, paint, spec));
    ExpectCanvas(
        canvas,
        [](int x, int y) -> DWORD {
            // The area is 18 x 18, so each source pixel covers 3 x 3. The last one drawn, (21,
            // 20), comes from (17 / 3, 17 / 3) = (5, 5).
            return Inside(x, y, RECT{4, 3, 22, 21}) ? Nine((x - 4) / 3, (y - 3) / 3) : 0;
        },
        "dest");
    // The description names no source part, so drawing fills in the size of the whole picture.
    EXPECT_EQ(6, spec.rcBmpPart.right);
    EXPECT_EQ(6, spec.rcBmpPart.bottom);
    // The spec only points to the record kept in the tables, under the file's name.
    EXPECT_EQ(spec.pImageInfo, ctx.GetImage(nine.c_str()));

    // Outside the paint rectangle: nothing drawn, still true.
    CCanvas untouched(24, 24, kSentinel);
    // True tells that the picture is available, not that pixels were changed.
    EXPECT_TRUE(CRenderer::DrawImageSpec(untouched.DC(), &ctx, control, RECT{0, 0, 2, 2}, spec));
    EXPECT_EQ(kSentinel, untouched.At(10, 10));

    TImageSpec missing;
    missing.sDrawString = L"file='no-such-picture.png'";
    EXPECT_FALSE(CRenderer::DrawImageSpec(canvas.DC(), &ctx, control, paint, missing));
    // bLoaded means that loading was tried, so it is set after a failure as well. This spares a
    // new search for the file at each paint.
    EXPECT_TRUE(missing.bLoaded);
    // Not tried again, even once the picture could be found.
    ctx.AddImage(L"no-such-picture.png", L"*COLOR*", 0, false, false);
    EXPECT_FALSE(CRenderer::DrawImageSpec(canvas.DC(), &ctx, control, paint, missing));
    // Clear also forgets the description and the failed attempt and brings the fade back to 255.
    missing.Clear();
    EXPECT_EQ(255, missing.uFade);
    EXPECT_FALSE(CRenderer::DrawImageSpec(canvas.DC(), &ctx, control, paint, missing));  // empty description

    TImageSpec idle;
    idle.sDrawString = L"file='whatever.png'";
    // Without tables no loading is tried and bLoaded stays false, so the same spec can still load
    // once it is drawn with tables.
    EXPECT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), nullptr, control, paint, idle));  // no tables
    EXPECT_FALSE(idle.bLoaded);
}
