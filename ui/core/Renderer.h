// The renderer: static drawing and image functions of the framework.
#pragma once

#include <windows.h>

#include "ui/core/ImageRecord.h"
#include "ui/core/UIString.h"

namespace VexaUI {

class CControlUI;
class CWindowManagerUI;
struct TApngFrameRecord;
struct TImageSpec;
struct TResourceContext;

class CRenderer {
public:
    CRenderer() = delete;

    // --- Image loading ---
    // Loads an image into a new record owned by the caller, or null. name is
    // a text, or an integer resource id (MAKEINTRESOURCE) when type is given;
    // type L"*COLOR*" makes a 1 x 1 image of the colour written in name
    // (hexadecimal AARRGGBB, optional '#'). Without a type the bytes come from
    // the resource folder or the skin archive; a missing resource or file
    // falls back to name as a path of its own. A pixel equal to mask (whole
    // 0xAARRGGBB word, after premultiplying) becomes fully clear.
    static TImageRecord* LoadImageRecord(LPCWSTR name, LPCWSTR type, DWORD mask);
    // Deletes the bitmap and the unadjusted pixels; with bDelete also the
    // record. Null is allowed.
    static void FreeImageRecord(TImageRecord* record, bool bDelete = true);
    // Every frame of a GIF (frame count x width x height x 4 bytes, R G B A
    // straight alpha) and one delay in milliseconds per frame; the play count
    // is always 0. Null on failure.
    static LPBYTE LoadGifFramesFromMemory(LPBYTE data, DWORD size, int** delays, int* width, int* height,
                                          int* frameCount, int* playCount);
    // The APNG block (default image, frames with pixels of their own, frame
    // directory). For an animation *frames points at the first 24-byte frame
    // record and frameCount, playCount and hideDefault are set; for a plain
    // PNG they are left alone. Null on failure.
    static LPBYTE LoadApngFromMemory(LPBYTE data, DWORD size, LPBYTE* frames, int* width, int* height, int* frameCount,
                                     int* playCount, bool* hideDefault);
    // Releases a block of the two loaders above, or a GIF delay array.
    static void FreeDecodedImage(void* block);

    // --- HSL ---
    static void RgbToHsl(DWORD argb, float* h, float* s, float* l);
    // Replaces the red, green and blue of *argb; keeps its alpha.
    static void HslToRgb(DWORD* argb, float h, float s, float l);
    // Recolours a record that follows HSL from its unadjusted pixels; with
    // enable false or the neutral setting it restores them.
    static void ApplyHslToImage(bool enable, TImageRecord* record, short H, short S, short L);

    // --- DIB sections ---
    // A 32-bit bottom-up DIB section; its pixel memory through *bits. Null on failure.
    static HBITMAP CreateDibSection32(HDC hDC, int width, int height, LPBYTE* bits);

    // --- Image descriptions and blitting ---
    // Parses the description on first use, gets the image from the tables
    // (the manager's own, then the process-wide ones) and draws it into the
    // control rectangle. True when drawn, outside the rectangles or only
    // prepared (null DC); false for an empty description or an image that
    // cannot be loaded (not retried until the description changes). With no
    // tables nothing happens and the result is true.
    static bool DrawImageSpec(HDC hDC, TResourceContext* tables, const RECT& rcControl, const RECT& rcPaint,
                              TImageSpec& spec);
    // Draws a bitmap in nine parts: unscaled corners, edges stretched in one
    // direction, a middle stretched or tiled (xtiled/ytiled), optionally left
    // out (hole). Blends when bAlpha is set or fade is below 255.
    static void BlitImage(HDC hDC, HBITMAP hBitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcBmpPart,
                          const RECT& rcCorners, bool bAlpha, BYTE uFade = 255, bool hole = false, bool xtiled = false,
                          bool ytiled = false);

    // --- Drawing primitives and text ---
    // Fills the rectangle blending by the colour's alpha (through the blend
    // routine, opaque colours included when the DC draws into a 32-bit DIB;
    // elsewhere an opaque colour is a plain fill of the same pixels); alpha 0
    // draws nothing.
    static void FillColor(HDC hDC, const RECT& rc, DWORD color);
    // A two-colour gradient, colour 1 at the top (vertical) or the left;
    // translucent when the mean alpha of the colours is below 255. Without
    // the platform's GradientFill, 2 to 64 bands of solid colour.
    static void FillGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps);
    // A line from (left, top) to (right, bottom).
    static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    // An outline inside the rectangle; width 1 with a dashed or dotted style
    // uses a cosmetic pen.
    static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor,
                              int nStyle = PS_SOLID);
    // DrawTextW with the manager's font id and DT_NOPREFIX; with DT_CALCRECT
    // rc receives the extent. Nothing without a text or a manager.
    static void DrawPlainText(HDC hDC, CWindowManagerUI* pManager, RECT& rc, LPCWSTR pstrText, DWORD dwTextColor,
                              int iFont, UINT uStyle);
    // Text with tags (fonts, colours, links, images, spacing, alignment, raw
    // passages) laid out in rc, or measured into rc with DT_CALCRECT.
    // *pnLinkRects is the capacity of both link arrays on entry (0: none)
    // and the number of link parts on return; the rectangles passed in are
    // those of the previous drawing, used to find the hovered link.
    static void DrawTaggedText(HDC hDC, CWindowManagerUI* pManager, RECT& rc, LPCWSTR pstrText, DWORD dwTextColor,
                               RECT* prcLinks, CUIString* sLinks, int* pnLinkRects, int iFont, UINT uStyle);
    // What the window shows in rc (window coordinates) as a new 32-bit DIB
    // section owned by the caller, painted up to the stop control and covered
    // by the filter colour when it has alpha. Null without a manager.
    static HBITMAP RenderToBitmap(CWindowManagerUI* pManager, RECT rc, CControlUI* pStopControl = nullptr,
                                  DWORD dwFilterColor = 0);
    // The text's size; a width or height above 0 is kept, a missing one is
    // measured (plain or tagged), with the padding added and, with bWiden and
    // no given width, 3 % more width.
    static SIZE MeasureText(HDC hDC, CWindowManagerUI* pManager, LPCWSTR pstrText, int iFont, UINT uStyle, bool bTagged,
                            bool bWiden, int width, int height, const RECT* pPadding);
};

// Adjusts one colour by the HSL setting (hue in degrees around 180,
// saturation and lightness in percent around 100); alpha unchanged.
DWORD ShiftHsl(DWORD argb, short H, short S, short L);

// Draws like the platform's AlphaBlend with AC_SRC_ALPHA, for systems
// without it: premultiplied source-over with the constant alpha, written
// back with the resulting alpha. True when drawn.
bool AlphaBlendFallback(HDC hDC, int dx, int dy, int dw, int dh, HDC hSrcDC, int sx, int sy, int sw, int sh,
                        BLENDFUNCTION ftn);
// Mixes the blue, green and red bytes of two colours with their weights;
// the result's alpha byte is 0.
DWORD BlendPixel(DWORD a, double weightA, DWORD b, double weightB);

}  // namespace VexaUI
