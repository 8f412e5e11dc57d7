// Fills, gradients, lines, rectangles, plain text, window snapshots and text
// measuring.
#include "ui/core/RenderPrimitives.h"

#include "ui/core/Control.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

#include <cstring>

namespace VexaUI {
namespace {

using AlphaBlendFn = decltype(&::AlphaBlend);
using GradientFillFn = decltype(&::GradientFill);

// Read at each FillGradient call, so a change takes effect with the next gradient although the
// routines are looked up only once.
bool g_forceBanded = false;

// Gives the fallback the platform routine's calling convention and BOOL result, so that either
// fits the same function pointer.
BOOL WINAPI BlendFallbackThunk(HDC hDC, int dx, int dy, int dw, int dh, HDC hSrcDC, int sx, int sy, int sw, int sh,
                               BLENDFUNCTION ftn)
{
    return AlphaBlendFallback(hDC, dx, dy, dw, dh, hSrcDC, sx, sy, sw, sh, ftn) ? TRUE : FALSE;
}

// Looked up once per process in msimg32 as the process has loaded it.
struct TGradientRoutines {
    // Not null after the lookup; callers use it without a test.
    AlphaBlendFn blend;
    // Null where the platform has no such routine; FillGradient then draws bands.
    GradientFillFn gradient;
};

const TGradientRoutines& GradientRoutines()
{
    static const TGradientRoutines routines = [] {
        TGradientRoutines r{nullptr, nullptr};
        // GetModuleHandleW finds the module only if it is already loaded and adds no reference.
        // When it isn't, blend gets the fallback and gradient stays null for the rest of the
        // process.
        if (HMODULE msimg = ::GetModuleHandleW(L"msimg32.dll")) {
            r.blend = reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void*>(::GetProcAddress(msimg, "AlphaBlend")));
            r.gradient =
                reinterpret_cast<GradientFillFn>(reinterpret_cast<void*>(::GetProcAddress(msimg, "GradientFill")));
        }
        if (!r.blend) r.blend = &BlendFallbackThunk;
        return r;
    }();
    return routines;
}

// Solid bands from colour 2 (bottom or right) to colour 1, drawn into a
// 32-bit DIB whose alpha is then made opaque: GDI brushes leave it at 0,
// which the blend would take as fully clear.
void FillBands(HDC hDibDC, LPBYTE bits, int width, int height, DWORD c1, DWORD c2, bool vertical, int steps)
{
    // n is the base-2 logarithm of the band count, so the divisions below are shifts. The step
    // count is rounded down to a power of two within 2 to 64: 20 steps give n = 4 and 16 bands.
    int n = 1;
    if (steps >= 64)
        n = 6;
    else if (steps >= 32)
        n = 5;
    else if (steps >= 16)
        n = 4;
    else if (steps >= 8)
        n = 3;
    else if (steps >= 4)
        n = 2;
    const int bands = 1 << n;
    for (int i = 0; i < bands; ++i) {
        auto channel = [&](int shift) {
            const DWORD a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            // Band 0 is exactly colour 2, and the last band stops one step short of colour 1. With
            // 4 bands, a = 255 and b = 0 the values are 0, 63, 127 and 191.
            return (b * DWORD(bands - i) + a * DWORD(i)) >> n;
        };
        const DWORD colour = RGB(channel(16), channel(8), channel(0));
        RECT band;
        // Neighbouring bands compute their common edge with the same expression, so rounding
        // leaves no gap or overlap. A height of 10 in 4 bands gives rows 8-10, 5-8, 3-5 and 0-3,
        // from the bottom up.
        if (vertical)
            band = RECT{0, height - (((i + 1) * height) >> n), width, height - ((i * height) >> n)};
        else
            band = RECT{width - (((i + 1) * width) >> n), 0, width - ((i * width) >> n), height};
        // An area with fewer pixels than bands makes some bands empty.
        if (band.right <= band.left || band.bottom <= band.top) continue;
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(hDibDC, &band, brush);
        ::DeleteObject(brush);
    }
    ::GdiFlush();
    // The flush has to come first: GDI may batch the fills, and they must be finished before the
    // pixel memory is touched directly.
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) bits[i * 4 + 3] = 0xFF;
}

HPEN CreateStylePen(int style, int width, DWORD colour)
{
    return ::CreatePen(style, width, GdiColor(colour));
}

// True when the DC draws into a 32-bit DIB section, whose alpha byte a
// later blend or a layered window reads.
bool SurfaceKeepsAlpha(HDC hDC)
{
    HGDIOBJ bitmap = ::GetCurrentObject(hDC, OBJ_BITMAP);
    DIBSECTION section;
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller size of a BITMAP, which counts as keeping no alpha.
    if (!bitmap || ::GetObjectW(bitmap, sizeof(section), &section) != int(sizeof(section))) return false;
    return section.dsBm.bmBitsPixel == 32;
}

}  // namespace

void ForceBandedGradient(bool force)
{
    g_forceBanded = force;
}

void CRenderer::FillColor(HDC hDC, const RECT& rc, DWORD color)
{
    // True exactly when the alpha byte is 0.
    if (color <= 0x00FFFFFF) return;
    // Stretching a one-pixel bitmap over the area costs milliseconds for a
    // page-sized fill under the blend routine. An opaque colour gives the
    // same pixels with a plain fill wherever no alpha byte is kept; a 32-bit
    // DIB (a layered window's surface) needs the blend to set alpha to 255.
    if ((color >> 24) == 0xFF && !SurfaceKeepsAlpha(hDC)) {
        HBRUSH brush = ::CreateSolidBrush(RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
        if (brush) {
            ::FillRect(hDC, &rc, brush);
            ::DeleteObject(brush);
            return;
        }
    }
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 1;
    bmi.bmiHeader.biHeight = 1;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = 4;
    LPDWORD pixel = nullptr;
    // The pixel memory belongs to the bitmap and goes away with it.
    HBITMAP hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixel), nullptr, 0);
    if (!hBitmap || !pixel) {
        if (hBitmap) ::DeleteObject(hBitmap);
        return;
    }
    // The blend expects premultiplied colour: 0x80FF0000 has alpha 128 and red 255 * 128 / 255 =
    // 128, so the pixel becomes 0x80800000.
    const DWORD alpha = color >> 24;
    const DWORD r = ((color >> 16) & 0xFF) * alpha / 255;
    const DWORD g = ((color >> 8) & 0xFF) * alpha / 255;
    const DWORD b = (color & 0xFF) * alpha / 255;
    *pixel = (alpha << 24) | (r << 16) | (g << 8) | b;
    // With no corners the single pixel is stretched over the whole rectangle as the middle part.
    const RECT source = {0, 0, 1, 1};
    const RECT corners = {0, 0, 0, 0};
    BlitImage(hDC, hBitmap, rc, rc, source, corners, true, 255, false, false, false);
    ::DeleteObject(hBitmap);
}

void CRenderer::FillGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps)
{
    const TGradientRoutines& routines = GradientRoutines();
    // One opacity serves the whole gradient; it doesn't vary along it. Alphas 255 and 0 give 127,
    // and the halving rounds down, so 1 and 0 give 0 and nothing is drawn.
    const BYTE meanAlpha = BYTE(((dwFirst >> 24) + (dwSecond >> 24)) >> 1);
    if (meanAlpha == 0) return;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return;

    // A translucent gradient is drawn off-screen and blended on.
    HDC hTarget = hDC;
    HDC hMemDC = nullptr;
    HBITMAP hMemBitmap = nullptr;
    HGDIOBJ hOldBitmap = nullptr;
    LPBYTE memBits = nullptr;
    RECT fill = rc;
    if (meanAlpha != 0xFF) {
        hMemDC = ::CreateCompatibleDC(hDC);
        hMemBitmap = CreateDibSection32(hDC, width, height, &memBits);
        // Either creation may have failed alone, so each handle is tested before its release.
        if (!hMemDC || !hMemBitmap) {
            if (hMemBitmap) ::DeleteObject(hMemBitmap);
            if (hMemDC) ::DeleteDC(hMemDC);
            return;
        }
        // Kept so that it can be selected back before the cleanup: GDI doesn't delete a bitmap
        // that is still selected into a DC.
        hOldBitmap = ::SelectObject(hMemDC, hMemBitmap);
        hTarget = hMemDC;
        // The off-screen bitmap starts at its own origin, whatever the position of rc.
        fill = RECT{0, 0, width, height};
    }

    // Has to follow the mean alpha, because the substitute is opaque: colour 0 with 0xFFFFFFFF has
    // a mean of 127, but would have 255 after the substitution.
    dwFirst = SubstituteBlack(dwFirst);
    dwSecond = SubstituteBlack(dwSecond);

    if (routines.gradient && !g_forceBanded) {
        // Vertex channels are 16 bits wide with the 8-bit value in the high byte, so 0x80 becomes
        // 0x8000. Alpha 0xFF00 makes the pixels opaque, which leaves the opacity of a translucent
        // gradient to the blend's constant alpha.
        TRIVERTEX triv[2] = {
            {fill.left, fill.top, COLOR16(((dwFirst >> 16) & 0xFF) << 8), COLOR16(((dwFirst >> 8) & 0xFF) << 8),
             COLOR16((dwFirst & 0xFF) << 8), 0xFF00},
            {fill.right, fill.bottom, COLOR16(((dwSecond >> 16) & 0xFF) << 8), COLOR16(((dwSecond >> 8) & 0xFF) << 8),
             COLOR16((dwSecond & 0xFF) << 8), 0xFF00},
        };
        // Indices into triv of the upper left and the lower right corner.
        GRADIENT_RECT gradientRect = {0, 1};
        routines.gradient(hTarget, triv, 2, &gradientRect, 1, bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    } else if (hMemDC) {
        // The translucent case already has a 32-bit DIB, so the bands go straight into it and are
        // blended on below.
        FillBands(hMemDC, memBits, width, height, dwFirst, dwSecond, bVertical, nSteps);
    } else {
        // Opaque: bands in a DIB of our own, copied over.
        HDC hBandDC = ::CreateCompatibleDC(hDC);
        LPBYTE bandBits = nullptr;
        HBITMAP hBand = CreateDibSection32(hDC, width, height, &bandBits);
        if (hBandDC && hBand && bandBits) {
            HGDIOBJ old = ::SelectObject(hBandDC, hBand);
            FillBands(hBandDC, bandBits, width, height, dwFirst, dwSecond, bVertical, nSteps);
            ::BitBlt(hDC, rc.left, rc.top, width, height, hBandDC, 0, 0, SRCCOPY);
            ::SelectObject(hBandDC, old);
        }
        if (hBand) ::DeleteObject(hBand);
        if (hBandDC) ::DeleteDC(hBandDC);
    }

    if (hMemDC) {
        // The pixels have alpha 255 and so count as premultiplied already; the constant alpha
        // scales colour and alpha together.
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, meanAlpha, AC_SRC_ALPHA};
        routines.blend(hDC, rc.left, rc.top, width, height, hMemDC, 0, 0, width, height, bf);
        ::SelectObject(hMemDC, hOldBitmap);
        ::DeleteObject(hMemBitmap);
        ::DeleteDC(hMemDC);
    }
}

void CRenderer::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle)
{
    dwPenColor = SubstituteBlack(dwPenColor);
    LOGPEN lp;
    lp.lopnStyle = UINT(nStyle);
    lp.lopnWidth.x = nSize;
    lp.lopnWidth.y = 0;
    lp.lopnColor = GdiColor(dwPenColor);
    HPEN hPen = ::CreatePenIndirect(&lp);
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    // LineTo leaves out its end point: a line of width 1 from x = 0 to x = 10 covers pixels 0 to
    // 9.
    POINT ptTemp = {0, 0};
    ::MoveToEx(hDC, rc.left, rc.top, &ptTemp);
    ::LineTo(hDC, rc.right, rc.bottom);
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
}

void CRenderer::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle)
{
    dwPenColor = SubstituteBlack(dwPenColor);
    HPEN hPen = nullptr;
    // Dashes and dots need a cosmetic pen of width 1.
    if (nSize == 1 && (nStyle & 0x7) != 0) hPen = CreateStylePen(nStyle, 1, dwPenColor);
    // PS_INSIDEFRAME draws a wide outline inward; a plain solid pen would be centred on the edge
    // and reach outside the rectangle. This also serves when the cosmetic pen could not be
    // created.
    if (!hPen) hPen = CreateStylePen(nStyle | PS_INSIDEFRAME, nSize, dwPenColor);
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
}

void CRenderer::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor, int nStyle)
{
    dwPenColor = SubstituteBlack(dwPenColor);
    // The width and height handed to RoundRect are those of the corner ellipse, so a corner's
    // radius is half of them.
    HPEN hPen = CreateStylePen(nStyle | PS_INSIDEFRAME, nSize, dwPenColor);
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, width, height);
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
}

void CRenderer::DrawPlainText(HDC hDC, CWindowManagerUI* pManager, RECT& rc, LPCWSTR pstrText, DWORD dwTextColor,
                              int iFont, UINT uStyle)
{
    if (!pstrText || !pManager) return;
    // Tokens are replaced in place, so this works on a copy and leaves the caller's text alone.
    CUIString text(pstrText);
    CWindowManagerUI::ReplaceLanguageTokens(text);
    dwTextColor = SubstituteBlack(dwTextColor);
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, GdiColor(dwTextColor));
    // The previous font is selected back after drawing, so the DC doesn't keep hold of the
    // manager's font.
    HGDIOBJ hOldFont = ::SelectObject(hDC, pManager->GetFont(iFont));
    ::DrawTextW(hDC, text.GetData(), -1, &rc, uStyle | DT_NOPREFIX);
    ::SelectObject(hDC, hOldFont);
}

// Works in two stages: a source bitmap in window coordinates is found or painted, then the part
// under rc is copied into a new section that starts at 0, 0. Only the new section is handed out.
HBITMAP CRenderer::RenderToBitmap(CWindowManagerUI* pManager, RECT rc, CControlUI* pStopControl, DWORD dwFilterColor)
{
    if (!pManager) return nullptr;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    HDC hPaintDC = pManager->GetPaintDC();
    HDC hMemDC = ::CreateCompatibleDC(hPaintDC);
    if (!hMemDC) return nullptr;

    HBITMAP hPainted = nullptr;
    HGDIOBJ hOldBitmap = nullptr;
    // The picture of the last paint when it shows what is asked for;
    // otherwise (also before the first paint) the root paints afresh.
    if (!pStopControl && !pManager->IsLayered() && pManager->GetOffscreenBitmap())
        hOldBitmap = ::SelectObject(hMemDC, pManager->GetOffscreenBitmap());
    // Also reached when the selection above failed, as it does for a bitmap that is selected into
    // another DC.
    if (!hOldBitmap) {
        LPBYTE bits = nullptr;
        // The bitmap reaches from the window's origin to the far corner of rc, so controls paint
        // at their usual coordinates. For rc 100,50,300,150 it is 300 x 150, and the copy below
        // takes 200 x 100 of it.
        const int cx = rc.right > 0 ? rc.right : 1;
        const int cy = rc.bottom > 0 ? rc.bottom : 1;
        hPainted = CreateDibSection32(hPaintDC, cx, cy, &bits);
        if (hPainted) {
            hOldBitmap = ::SelectObject(hMemDC, hPainted);
            if (CControlUI* root = pManager->GetRoot()) root->PaintWithCover(hMemDC, rc, pStopControl);
        }
    }

    // Stays null for an empty rectangle, which is then also the result.
    HBITMAP hSection = nullptr;
    if (width > 0 && height > 0) {
        LPBYTE sectionBits = nullptr;
        hSection = CreateDibSection32(hPaintDC, width, height, &sectionBits);
    }
    if (hSection) {
        HDC hCopyDC = ::CreateCompatibleDC(hPaintDC);
        if (hCopyDC) {
            HGDIOBJ hOldCopy = ::SelectObject(hCopyDC, hSection);
            ::BitBlt(hCopyDC, 0, 0, width, height, hMemDC, rc.left, rc.top, SRCCOPY);
            // The target is a 32-bit DIB, so even an opaque filter goes through the blend and sets
            // the alpha byte.
            if ((dwFilterColor >> 24) > 0) FillColor(hCopyDC, RECT{0, 0, width, height}, dwFilterColor);
            ::SelectObject(hCopyDC, hOldCopy);
            ::DeleteDC(hCopyDC);
        } else {
            ::DeleteObject(hSection);
            hSection = nullptr;
        }
    }
    ::GdiFlush();
    // Comes before the deletion, and also frees the manager's bitmap to be selected elsewhere.
    if (hOldBitmap) ::SelectObject(hMemDC, hOldBitmap);
    if (hPainted) ::DeleteObject(hPainted);
    ::DeleteDC(hMemDC);
    return hSection;
}

SIZE CRenderer::MeasureText(HDC hDC, CWindowManagerUI* pManager, LPCWSTR pstrText, int iFont, UINT uStyle, bool bTagged,
                            bool bWiden, int width, int height, const RECT* pPadding)
{
    if (width > 0 && height > 0) return SIZE{width, height};
    // Remembered because width is overwritten by the measuring, while the widening at the end
    // depends on what was asked for.
    const int givenWidth = width;
    CUIString text(pstrText);
    CWindowManagerUI::ReplaceLanguageTokens(text);
    // Centred or right-aligned text could shift the measured rectangle, so alignment is dropped;
    // DT_CALCRECT makes the draw calls measure without drawing.
    const UINT flags = (uStyle & ~UINT(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    auto measure = [&](RECT& rc, UINT f) {
        if (bTagged) {
            // Capacity 0 on entry tells the tagged drawing that there are no link arrays to fill.
            int links = 0;
            DrawTaggedText(hDC, pManager, rc, text.GetData(), 0, nullptr, nullptr, &links, iFont, f);
        } else {
            DrawPlainText(hDC, pManager, rc, text.GetData(), 0, iFont, f);
        }
    };
    TFontRecord* font = pManager ? pManager->GetFontInfo(iFont) : nullptr;
    // Counts as 0 without a manager or a font record.
    const int fontHeight = font ? int(font->tm.tmHeight) : 0;
    const int padL = pPadding ? pPadding->left : 0;
    const int padT = pPadding ? pPadding->top : 0;
    const int padR = pPadding ? pPadding->right : 0;
    const int padB = pPadding ? pPadding->bottom : 0;

    if ((uStyle & DT_SINGLELINE) != 0) {
        // A font height of 16 with padding 2 above and below gives 16 + 8 + 4 = 28.
        if (height == 0) height = fontHeight + 8 + padT + padB;
        if (width == 0) {
            RECT rc = {0, 0, 9999, height};
            measure(rc, flags);
            width = rc.right - rc.left + padL + padR;
        }
    } else if (height <= 0) {
        if (width > 0) {
            // Padding comes off before measuring, so lines wrap where they will when drawn: width
            // 200 with 10 on each side wraps at 180. The height is left open at 9999.
            RECT rc = {0, 0, width, 9999};
            rc.left += padL;
            rc.right -= padR;
            measure(rc, flags);
            height = rc.bottom - rc.top + padT + padB;
        } else {
            // With neither size given there is nothing to wrap against, so the text is measured as
            // a single line.
            height = fontHeight + 8 + padT + padB;
            RECT rc = {0, 0, 9999, height};
            measure(rc, flags | DT_SINGLELINE);
            width = rc.right - rc.left + padL + padR;
        }
    } else if (width <= 0) {
        // Only the width is missing; the given height, less the padding, bounds the text.
        RECT rc = {0, 0, 9999, height};
        rc.top += padT;
        rc.bottom -= padB;
        measure(rc, flags);
        width = rc.right - rc.left + padL + padR;
    }
    // A given width is kept as it is. The product is cut to a whole number: 50 becomes 51.
    if (bWiden && givenWidth <= 0) width = int(width * 1.03);
    return SIZE{width, height};
}

}  // namespace VexaUI
