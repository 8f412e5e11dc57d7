// Drawing image descriptions: nine-part stretching with tiling, fade and hole.
#include "ui/core/Renderer.h"

#include "ui/core/ImageSpec.h"
#include "ui/core/ResourceTables.h"

#include <cstring>

namespace VexaUI {
namespace {

using AlphaBlendFn = decltype(&::AlphaBlend);

// Gives AlphaBlendFallback the signature, calling convention and BOOL result of AlphaBlend, so
// that one function pointer can hold either routine.
BOOL WINAPI FallbackThunk(HDC hDC, int dx, int dy, int dw, int dh, HDC hSrcDC, int sx, int sy, int sw, int sh,
                          BLENDFUNCTION ftn)
{
    return AlphaBlendFallback(hDC, dx, dy, dw, dh, hSrcDC, sx, sy, sw, sh, ftn) ? TRUE : FALSE;
}

// Chosen once per process: msimg32's AlphaBlend when the process has loaded
// it, else our own.
AlphaBlendFn BlendRoutine()
{
    static AlphaBlendFn routine = [] {
        AlphaBlendFn found = nullptr;
        // GetModuleHandleW finds only a module that is already loaded and takes no reference to
        // it. An msimg32 that loads after this choice is not picked up.
        if (HMODULE msimg = ::GetModuleHandleW(L"msimg32.dll"))
            found = reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void*>(::GetProcAddress(msimg, "AlphaBlend")));
        return found ? found : &FallbackThunk;
    }();
    return routine;
}

// Rectangles that only share an edge do not meet: 0..10 and 10..20 have an empty intersection.
bool Meets(const RECT& a, const RECT& b)
{
    RECT tmp;
    return ::IntersectRect(&tmp, &a, &b) != FALSE;
}

// DrawImageSpec reads an all-zero rectangle as "not given", for the source part as well as for the
// destination offset.
bool IsZero(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// Draws one piece: blended, or copied (BitBlt when the sizes match).
struct TPainter {
    HDC hDC;
    HDC hMem;
    bool blend;
    BLENDFUNCTION bf;

    void Piece(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
    {
        // Corners wider than the destination make the middle negative: a width of 20 with corners
        // of 12 and 12 leaves -4. Such a piece is dropped here, because StretchBlt would take a
        // negative size as a request to mirror.
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
        if (blend)
            BlendRoutine()(hDC, dx, dy, dw, dh, hMem, sx, sy, sw, sh, bf);
        else if (dw == sw && dh == sh)
            ::BitBlt(hDC, dx, dy, dw, dh, hMem, sx, sy, SRCCOPY);
        else
            ::StretchBlt(hDC, dx, dy, dw, dh, hMem, sx, sy, sw, sh, SRCCOPY);
    }
};

}  // namespace

// Weighs the three colour channels separately and leaves the top byte zero, so the caller must add
// the alpha itself. The weights need not sum to 1; a sum past 255 is clamped so that it cannot
// spill into the next channel.
DWORD BlendPixel(DWORD a, double weightA, DWORD b, double weightB)
{
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double v = double((a >> shift) & 0xFF) * weightA + double((b >> shift) & 0xFF) * weightB;
        if (v < 0.0) v = 0.0;
        if (v > 255.0) v = 255.0;
        out |= DWORD(v) << shift;
    }
    return out;
}

// Scales the source into one DIB, copies the current destination into another of the same size,
// mixes them there pixel by pixel and copies the result back. Of ftn only the constant alpha is
// used, and the source must be premultiplied. If a DC or DIB cannot be made, it returns false with
// the destination untouched.
bool AlphaBlendFallback(HDC hDC, int dx, int dy, int dw, int dh, HDC hSrcDC, int sx, int sy, int sw, int sh,
                        BLENDFUNCTION ftn)
{
    if (dw <= 0 || dh <= 0) return false;
    HDC hTempDC = ::CreateCompatibleDC(hDC);
    if (!hTempDC) return false;
    LPBYTE srcBits = nullptr, dstBits = nullptr;
    HBITMAP hSrcBmp = CRenderer::CreateDibSection32(hSrcDC, dw, dh, &srcBits);
    HBITMAP hDstBmp = CRenderer::CreateDibSection32(hDC, dw, dh, &dstBits);
    bool ok = false;
    if (hSrcBmp && hDstBmp && srcBits && dstBits) {
        // The DC's first bitmap is kept so that it can be selected back at the end: a bitmap still
        // selected into a DC cannot be deleted.
        HGDIOBJ old = ::SelectObject(hTempDC, hSrcBmp);
        ::SetStretchBltMode(hTempDC, COLORONCOLOR);
        ::StretchBlt(hTempDC, 0, 0, dw, dh, hSrcDC, sx, sy, sw, sh, SRCCOPY);
        ::SelectObject(hTempDC, hDstBmp);
        ::BitBlt(hTempDC, 0, 0, dw, dh, hDC, dx, dy, SRCCOPY);
        ::GdiFlush();
        // Premultiplied source-over: the source's colours already carry its
        // alpha, so they are scaled by the constant alpha only.
        const double k = double(ftn.SourceConstantAlpha) / 255.0;
        // Both DIBs have the same size and row order, and 32-bit rows have no padding, so one
        // index reaches matching pixels in both. The GdiFlush above makes sure GDI has finished
        // drawing before the bits are read.
        const size_t count = size_t(dw) * size_t(dh);
        for (size_t i = 0; i < count; ++i) {
            DWORD s, d;
            std::memcpy(&s, srcBits + i * 4, 4);
            std::memcpy(&d, dstBits + i * 4, 4);
            // f is the share of the destination that the source covers. With k = 1 and a source
            // alpha of 51, f is 0.2: a source channel of 50 over 100 gives 50 + 100 * 0.8 = 130.
            const double f = double(s >> 24) * k / 255.0;
            DWORD out = BlendPixel(s, k, d, 1.0 - f);
            // Alpha follows the same source-over rule as the colours: 51 over an opaque 255 gives
            // 51 + 204 = 255.
            double alpha = double(s >> 24) * k + double(d >> 24) * (1.0 - f);
            if (alpha > 255.0) alpha = 255.0;
            out |= DWORD(alpha) << 24;
            std::memcpy(dstBits + i * 4, &out, 4);
        }
        ::BitBlt(hDC, dx, dy, dw, dh, hTempDC, 0, 0, SRCCOPY);
        ::SelectObject(hTempDC, old);
        ok = true;
    }
    if (hSrcBmp) ::DeleteObject(hSrcBmp);
    if (hDstBmp) ::DeleteObject(hDstBmp);
    ::DeleteDC(hTempDC);
    return ok;
}

// Draws the part rcBmpPart of the bitmap into rc as a grid of nine pieces. rcCorners is not a
// position: its four values are the thickness of the left, top, right and bottom borders, used
// alike in source and destination. Corners keep their size, edges stretch along their length, and
// the middle is stretched, tiled, or left out when hole is set and the pieces are drawn singly.
void CRenderer::BlitImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                          const RECT& rcCorners, bool bAlpha, BYTE uFade, bool hole, bool xtiled, bool ytiled)
{
    BlendRoutine();  // chosen once, on the first call
    if (!hBitmap) return;
    HDC hMem = ::CreateCompatibleDC(hDC);
    if (!hMem) return;
    HGDIOBJ old = ::SelectObject(hMem, hBitmap);
    ::SetStretchBltMode(hDC, COLORONCOLOR);

    const int cl = rcCorners.left, ct = rcCorners.top, cr = rcCorners.right, cb = rcCorners.bottom;
    const int dw = rc.right - rc.left, dh = rc.bottom - rc.top;
    const int sw = rcBmpPart.right - rcBmpPart.left, sh = rcBmpPart.bottom - rcBmpPart.top;
    // A fade below 255 needs blending even for an opaque image. AC_SRC_ALPHA expects premultiplied
    // pixels, which is how LoadImageRecord stores them.
    TPainter painter{hDC, hMem, bAlpha || uFade < 255, {AC_SRC_OVER, 0, uFade, AC_SRC_ALPHA}};

    // An opaque image at its own size without borders needs one copy, cut to the paint rectangle.
    // The source start moves by the same amount: with rc.left 10 and the visible area starting at
    // 15, copying begins 5 pixels into the part.
    if (!painter.blend && dw == sw && dh == sh && cl == 0 && ct == 0 && cr == 0 && cb == 0) {
        RECT rcI;
        if (::IntersectRect(&rcI, &rc, &rcPaint))
            ::BitBlt(hDC, rcI.left, rcI.top, rcI.right - rcI.left, rcI.bottom - rcI.top, hMem,
                     rcBmpPart.left + rcI.left - rc.left, rcBmpPart.top + rcI.top - rc.top, SRCCOPY);
    } else {
        // Draws one part when its destination meets the paint rectangle.
        auto part = [&](int x, int y, int w, int h, int sx, int sy, int sW, int sH) {
            // A part that meets the paint rectangle is drawn whole, not trimmed to it, so its
            // stretching stays the same however little of it needs repainting.
            const RECT d = {x, y, x + w, y + h};
            if (Meets(d, rcPaint)) painter.Piece(x, y, w, h, sx, sy, sW, sH);
        };
        if (!hole) {
            const RECT m = {rc.left + cl, rc.top + ct, rc.right - cr, rc.bottom - cb};
            const int mw = m.right - m.left, mh = m.bottom - m.top;
            const int sx = rcBmpPart.left + cl, sy = rcBmpPart.top + ct;
            // Size of the source's middle, which is also the size of one tile. A zero here would
            // keep the tiling loops below from advancing.
            const int tw = sw - cl - cr, th = sh - ct - cb;
            // A tile of no size cannot repeat: that direction is stretched.
            const bool tileX = xtiled && tw > 0, tileY = ytiled && th > 0;
            if (Meets(m, rcPaint)) {
                if (!tileX && !tileY) {
                    painter.Piece(m.left, m.top, mw, mh, sx, sy, tw, th);
                } else if (tileX && !tileY) {
                    // Tiles run across while the height is stretched. The last tile is cut, not
                    // squeezed: a middle 25 wide with tiles of 10 draws 10, 10 and 5, the last
                    // from the first 5 source columns.
                    for (int x = m.left; x < m.right; x += tw) {
                        const int w = (x + tw < m.right ? x + tw : m.right) - x;
                        painter.Piece(x, m.top, w, mh, sx, sy, w, th);
                    }
                } else if (tileY && !tileX) {
                    for (int y = m.top; y < m.bottom; y += th) {
                        const int h = (y + th < m.bottom ? y + th : m.bottom) - y;
                        painter.Piece(m.left, y, mw, h, sx, sy, tw, h);
                    }
                } else {
                    // With tiling both ways nothing is stretched: each piece has equal source and
                    // destination sizes, cut at the right and bottom ends.
                    for (int y = m.top; y < m.bottom; y += th) {
                        const int h = (y + th < m.bottom ? y + th : m.bottom) - y;
                        for (int x = m.left; x < m.right; x += tw) {
                            const int w = (x + tw < m.right ? x + tw : m.right) - x;
                            painter.Piece(x, y, w, h, sx, sy, w, h);
                        }
                    }
                }
            }
        }
        if (cl > 0 && ct > 0) part(rc.left, rc.top, cl, ct, rcBmpPart.left, rcBmpPart.top, cl, ct);
        // Edges are stretched even when the middle is tiled. A source 30 wide with corners of 10,
        // drawn 100 wide, stretches its 10 middle columns to 80.
        if (ct > 0) part(rc.left + cl, rc.top, dw - cl - cr, ct, rcBmpPart.left + cl, rcBmpPart.top, sw - cl - cr, ct);
        if (cr > 0 && ct > 0) part(rc.right - cr, rc.top, cr, ct, rcBmpPart.right - cr, rcBmpPart.top, cr, ct);
        if (cl > 0) part(rc.left, rc.top + ct, cl, dh - ct - cb, rcBmpPart.left, rcBmpPart.top + ct, cl, sh - ct - cb);
        if (cr > 0)
            part(rc.right - cr, rc.top + ct, cr, dh - ct - cb, rcBmpPart.right - cr, rcBmpPart.top + ct, cr,
                 sh - ct - cb);
        if (cl > 0 && cb > 0) part(rc.left, rc.bottom - cb, cl, cb, rcBmpPart.left, rcBmpPart.bottom - cb, cl, cb);
        if (cb > 0)
            part(rc.left + cl, rc.bottom - cb, dw - cl - cr, cb, rcBmpPart.left + cl, rcBmpPart.bottom - cb,
                 sw - cl - cr, cb);
        if (cr > 0 && cb > 0)
            part(rc.right - cr, rc.bottom - cb, cr, cb, rcBmpPart.right - cr, rcBmpPart.bottom - cb, cr, cb);
    }
    ::SelectObject(hMem, old);
    ::DeleteDC(hMem);
}

// Loads the image on first use, then draws it. False means there is no image to draw. The spec is
// changed along the way: it keeps the record, its generation and the adjusted source part for the
// next call.
bool CRenderer::DrawImageSpec(HDC hDC, TResourceContext* tables, const RECT& rcControl, const RECT& rcPaint,
                              TImageSpec& spec)
{
    if (!tables) return true;
    // A record freed since it was looked up is looked up again.
    if (spec.pImageInfo && spec.uGeneration != ImageTableGeneration()) {
        // The description is saved across Clear because the load below parses it again.
        const CUIString description = spec.sDrawString;
        spec.Clear();
        spec.sDrawString = description;
    }
    if (!spec.pImageInfo) {
        if (spec.bLoaded) return false;
        // Set before the attempt, so a description that fails to load is not tried again at every
        // paint.
        spec.bLoaded = true;
        if (spec.sDrawString.IsEmpty()) return false;
        TImageLoadArgs args;
        ParseImageDescription(spec.sDrawString.GetData(), spec, args);
        spec.sImageName = args.sName;
        TImageRecord* image = tables->GetImageEx(
            spec.sImageName.GetData(), args.bResource ? args.sResType.GetData() : nullptr, args.dwMask, args.bHsl);
        if (!image) return false;
        spec.pImageInfo = image;
        // Stored together with the pointer: a later mismatch is the only sign here that the record
        // may have been freed.
        spec.uGeneration = ImageTableGeneration();
        if (IsZero(spec.rcBmpPart)) spec.rcBmpPart = RECT{0, 0, image->nX, image->nY};
    }
    TImageRecord* image = spec.pImageInfo;
    // The part is cut to the image, so a right edge of 100 on an image 64 wide becomes 64.
    if (spec.rcBmpPart.right > image->nX) spec.rcBmpPart.right = image->nX;
    if (spec.rcBmpPart.bottom > image->nY) spec.rcBmpPart.bottom = image->nY;
    // A null DC asks only for loading; the record and source part are ready by this point.
    if (!hDC) return true;

    RECT rcDest = rcControl;
    if (!IsZero(spec.rcDestOffset)) {
        // All four offsets count from the control's top left corner, the right and bottom ones
        // too. In a control spanning 100..200, offsets 10 and 50 give 110..150; a right offset of
        // 150 would reach 250 and is cut to 200.
        rcDest.left = rcControl.left + spec.rcDestOffset.left;
        rcDest.top = rcControl.top + spec.rcDestOffset.top;
        rcDest.right = rcControl.left + spec.rcDestOffset.right;
        if (rcDest.right > rcControl.right) rcDest.right = rcControl.right;
        rcDest.bottom = rcControl.top + spec.rcDestOffset.bottom;
        if (rcDest.bottom > rcControl.bottom) rcDest.bottom = rcControl.bottom;
    }
    // An offset that starts beyond the control's edge leaves nothing to draw, yet the call still
    // returns true.
    if (Meets(rcDest, rcControl) && Meets(rcDest, rcPaint))
        BlitImage(hDC, image->hBitmap, rcDest, rcPaint, spec.rcBmpPart, spec.rcCorner, image->bAlpha, spec.uFade,
                  spec.bHole, spec.bTiledX, spec.bTiledY);
    return true;
}

}  // namespace VexaUI
