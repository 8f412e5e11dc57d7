// GDI+ text through the flat interface: every object is checked, so a call
// that fails leaves a null that the later steps skip.
#include "ui/controls/TextEffect.h"

#include <memory>

#include "ui/controls/GdiplusHeaders.h"

namespace VexaUI {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Draws text through GDI+, either in one solid colour or with the glow, stroke and shadow of a
// prepared plan. Both ways build the font, graphics, format and brushes into owning pointers and
// pass them to one drawing helper. A failed creation travels on as a null, which makes the helper
// skip that layer, and no error reaches the caller. The layers are painted back to front, each
// over the earlier ones, with the text itself last. GDI+ must have been started before any of this
// runs.
struct GraphicsDeleter {
    void operator()(GpGraphics* p) const { GdipDeleteGraphics(p); }
};
struct BrushDeleter {
    void operator()(GpBrush* p) const { GdipDeleteBrush(p); }
};
struct FontDeleter {
    void operator()(GpFont* p) const { GdipDeleteFont(p); }
};
struct FormatDeleter {
    void operator()(GpStringFormat* p) const { GdipDeleteStringFormat(p); }
};
// A bitmap is a GDI+ image and is released by the image call; the flat interface has no separate
// one for bitmaps.
struct ImageDeleter {
    void operator()(GpBitmap* p) const { GdipDisposeImage(p); }
};

// unique_ptr calls its deleter only for a non-null pointer, so a creation that failed needs no
// clean-up.
typedef std::unique_ptr<GpGraphics, GraphicsDeleter> GraphicsPtr;
typedef std::unique_ptr<GpBrush, BrushDeleter> BrushPtr;
typedef std::unique_ptr<GpFont, FontDeleter> FontPtr;
typedef std::unique_ptr<GpStringFormat, FormatDeleter> FormatPtr;
typedef std::unique_ptr<GpBitmap, ImageDeleter> BitmapPtr;

GraphicsPtr GraphicsOnDC(HDC hDC, int hint)
{
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(hDC, &graphics) != Ok) return GraphicsPtr();
    // The status is not looked at: if the hint is refused, the graphics object is still returned
    // and draws with its default hint.
    GdipSetTextRenderingHint(graphics, TextRenderingHint(hint));
    return GraphicsPtr(graphics);
}

GraphicsPtr GraphicsOnBitmap(GpBitmap* bitmap)
{
    GpGraphics* graphics = nullptr;
    // Accepts null, so the result of NewBitmap can be passed on without a check in between.
    if (!bitmap || GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) return GraphicsPtr();
    return GraphicsPtr(graphics);
}

BitmapPtr NewBitmap(int width, int height)
{
    GpBitmap* bitmap = nullptr;
    // With stride 0 and no pixel pointer, GDI+ allocates and owns the pixel memory. A size it
    // refuses gives null.
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) return BitmapPtr();
    return BitmapPtr(bitmap);
}

FormatPtr NewFormat(const TTextFormat& f)
{
    GpStringFormat* format = nullptr;
    if (GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != Ok) return FormatPtr();
    GdipSetStringFormatLineAlign(format, StringAlignment(f.iLineAlign));
    GdipSetStringFormatAlign(format, StringAlignment(f.iAlign));
    GdipSetStringFormatFlags(format, f.iFlags);
    return FormatPtr(format);
}

// A tiled linear gradient; null when GDI+ refuses it (both points equal).
BrushPtr NewGradient(POINT from, POINT to, DWORD c1, DWORD c2)
{
    const GpPoint p1(from.x, from.y);
    const GpPoint p2(to.x, to.y);
    GpLineGradient* brush = nullptr;
    // Tiling repeats the gradient beyond its two points, so text reaching past them is still
    // painted. The points are fixed in the target's coordinates and do not move with the text
    // rectangle.
    if (GdipCreateLineBrushI(&p1, &p2, ArgbToColor(c1), ArgbToColor(c2), WrapModeTile, &brush) != Ok) return BrushPtr();
    return BrushPtr(brush);
}

RectF ToRectF(const TRectF& r)
{
    return RectF(r.x, r.y, r.width, r.height);
}

void DrawString(GpGraphics* graphics, LPCWSTR text, GpFont* font, const RectF& rc, GpStringFormat* format,
                GpBrush* brush)
{
    // The format is left out of the test because GDI+ accepts a null one and lays the text out
    // with its defaults. The length of -1 means that the text ends at its terminating null.
    if (!graphics || !font || !brush) return;
    GdipDrawString(graphics, text, -1, font, &rc, format, brush);
}

// The glow: the text drawn into A, shrunk into B, B stretched back into A at
// the offset (the scaling blurs it), and A put on the DC.
void DrawGlow(GpGraphics* graphics, LPCWSTR text, GpFont* font, GpStringFormat* format, GpBrush* brush,
              const TTextEffectPlan& plan)
{
    BitmapPtr a = NewBitmap(plan.nGlowWidth, plan.nGlowHeight);
    BitmapPtr b = NewBitmap(plan.nGlowSmallWidth, plan.nGlowSmallHeight);
    GraphicsPtr ga = GraphicsOnBitmap(a.get());
    GraphicsPtr gb = GraphicsOnBitmap(b.get());
    if (ga) {
        GdipSetSmoothingMode(ga.get(), SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(ga.get(), TextRenderingHint(plan.iRenderingHint));
        GdipSetCompositingQuality(ga.get(), CompositingQualityAssumeLinear);
    }
    if (gb) {
        // This interpolation governs the shrinking into B, since GDI+ applies the settings of the
        // graphics object being drawn to. The stretch back into A uses the settings of A.
        GdipSetInterpolationMode(gb.get(), InterpolationModeHighQualityBicubic);
        GdipSetPixelOffsetMode(gb.get(), PixelOffsetModeNone);
    }
    // Bitmap A has its own coordinates, so the text starts at (0, 0) there; the position of the
    // layout is added only when A is drawn on the DC.
    const RectF inA(0, 0, plan.rcLayout.width, plan.rcLayout.height);
    DrawString(ga.get(), text, font, inA, format, brush);
    // If A is 200 by 40 and B is 40 by 8, each pixel of B stands for a 5 by 5 block of A. That
    // loss of detail is what softens the text when B is stretched back.
    if (gb && a) GdipDrawImageRectI(gb.get(), a.get(), 0, 0, plan.nGlowSmallWidth, plan.nGlowSmallHeight);
    if (ga) {
        // Colour 0 is fully transparent and wipes the sharp text from A, leaving room for the
        // blurred copy alone. If B could not be made, A stays empty and the glow adds nothing.
        GdipGraphicsClear(ga.get(), 0);
        if (b)
            GdipDrawImageRectI(ga.get(), b.get(), plan.ptGlowOffset.x, plan.ptGlowOffset.y, plan.nGlowWidth,
                               plan.nGlowHeight);
    }
    // A's graphics must be gone before A is read.
    ga.reset();
    if (graphics && a)
        GdipDrawImageRect(graphics, a.get(), plan.rcLayout.x, plan.rcLayout.y, REAL(plan.nGlowWidth),
                          REAL(plan.nGlowHeight));
}

}  // namespace

TTextFormat MapTextStyle(UINT uStyle)
{
    TTextFormat f;
    // Centring wins when both vertical flags are set. DT_TOP and DT_LEFT are 0 and cannot be
    // tested for, so they are the fallback. DT_CENTER with DT_VCENTER and DT_SINGLELINE gives
    // centre on both axes and no wrapping.
    if ((uStyle & DT_VCENTER) != 0)
        f.iLineAlign = StringAlignmentCenter;
    else if ((uStyle & DT_BOTTOM) != 0)
        f.iLineAlign = StringAlignmentFar;
    else
        f.iLineAlign = StringAlignmentNear;
    if ((uStyle & DT_CENTER) != 0)
        f.iAlign = StringAlignmentCenter;
    else if ((uStyle & DT_RIGHT) != 0)
        f.iAlign = StringAlignmentFar;
    else
        f.iAlign = StringAlignmentNear;
    f.iFlags = (uStyle & DT_SINGLELINE) != 0 ? StringFormatFlagsNoWrap : 0;
    return f;
}

GpFont* CreateTextFont(HDC hDC, HFONT hFont)
{
    GpFont* font = nullptr;
    LOGFONTW lf = {};
    // A full LOGFONTW must come back, which rules out handles of other object kinds. GDI+ also
    // refuses fonts that are not TrueType or otherwise unsupported; each of these cases falls
    // through to the font selected into the DC.
    if (hFont && ::GetObjectW(hFont, sizeof(lf), &lf) == int(sizeof(lf)) &&
        GdipCreateFontFromLogfontW(hDC, &lf, &font) == Ok)
        return font;
    font = nullptr;
    if (GdipCreateFontFromDC(hDC, &font) != Ok) return nullptr;
    return font;
}

void DrawEffectText(HDC hDC, HFONT hFont, LPCWSTR pstrText, const TTextEffectPlan& plan)
{
    if (!pstrText || !*pstrText) return;
    FontPtr font(CreateTextFont(hDC, hFont));
    GraphicsPtr graphics = GraphicsOnDC(hDC, plan.iRenderingHint);
    FormatPtr format = NewFormat(plan.format);
    // Shadow and text share the same gradient points in DC coordinates. The shadow is drawn at an
    // offset, but its gradient does not shift with it.
    BrushPtr shadowBrush = NewGradient(plan.ptGradientFrom, plan.ptGradientTo, plan.dwShadowFrom, plan.dwShadowTo);
    BrushPtr textBrush = NewGradient(plan.ptGradientFrom, plan.ptGradientTo, plan.dwTextFrom, plan.dwTextTo);

    if (plan.bGlow) DrawGlow(graphics.get(), pstrText, font.get(), format.get(), textBrush.get(), plan);

    if (plan.bStroke) {
        // The same colour at both ends makes this gradient a solid colour, whatever its points
        // are.
        BrushPtr strokeBrush = NewGradient(plan.ptGradientFrom, plan.ptStrokeTo, plan.dwStroke, plan.dwStroke);
        const RectF r = ToRectF(plan.rcLayout);
        // Four copies, each one unit off to the left, right, top or bottom: for a layout at x 10
        // the first two start at 9 and 11. The text drawn later covers the middle and leaves their
        // edges as an outline.
        const RectF copies[4] = {
            RectF(r.X - 1, r.Y, r.Width, r.Height),
            RectF(r.X + 1, r.Y, r.Width, r.Height),
            RectF(r.X, r.Y - 1, r.Width, r.Height),
            RectF(r.X, r.Y + 1, r.Width, r.Height),
        };
        for (const RectF& rc : copies)
            DrawString(graphics.get(), pstrText, font.get(), rc, format.get(), strokeBrush.get());
    }

    // Drawn after the stroke, so the shadow covers the outline where the two overlap.
    if (plan.bShadow)
        DrawString(graphics.get(), pstrText, font.get(), ToRectF(plan.rcShadow), format.get(), shadowBrush.get());

    DrawString(graphics.get(), pstrText, font.get(), ToRectF(plan.rcLayout), format.get(), textBrush.get());
}

void DrawSolidText(HDC hDC, HFONT hFont, LPCWSTR pstrText, const RECT& rc, UINT uStyle, DWORD dwColor,
                   int iRenderingHint)
{
    if (!pstrText || !*pstrText) return;
    FontPtr font(CreateTextFont(hDC, hFont));
    GraphicsPtr graphics = GraphicsOnDC(hDC, iRenderingHint);
    FormatPtr format = NewFormat(MapTextStyle(uStyle));
    GpSolidFill* fill = nullptr;
    // A failed fill becomes a null brush, and DrawString then draws nothing.
    if (GdipCreateSolidFill(ArgbToColor(dwColor), &fill) != Ok) fill = nullptr;
    BrushPtr brush(fill);
    // Edges become origin and size: left 10, top 5, right 110, bottom 25 gives a layout at (10,
    // 5), 100 wide and 20 high.
    const RectF layout(REAL(rc.left), REAL(rc.top), REAL(rc.right - rc.left), REAL(rc.bottom - rc.top));
    DrawString(graphics.get(), pstrText, font.get(), layout, format.get(), brush.get());
}

}  // namespace VexaUI
