// Text drawn through GDI+ for the label and the controls built on it: the
// font taken from a window font, DrawText styles mapped onto a string format,
// and the label's effects (gradient, glow, stroke, shadow).
#pragma once

#include <windows.h>

// Only TextEffect.cpp needs the GDI+ headers themselves.
namespace Gdiplus {
class GpFont;
}  // namespace Gdiplus

namespace VexaUI {

// The GDI+ colour value (Gdiplus::ARGB) of a 0xAARRGGBB word: the same four
// bytes.
inline DWORD ArgbToColor(DWORD argb)
{
    return argb;
}

// A rectangle of GDI+ layout: origin and size in floats.
struct TRectF {
    float x;
    float y;
    float width;
    float height;
};

// A DrawText style as a GDI+ string format.
struct TTextFormat {
    int iLineAlign;  // StringAlignment: 0 near, 1 centre, 2 far
    int iAlign;
    int iFlags;  // StringFormatFlagsNoWrap for single-line text, else 0
};

// DT_VCENTER / DT_BOTTOM give the line alignment, DT_CENTER / DT_RIGHT the
// alignment, DT_SINGLELINE no wrapping; ellipsis and word breaks are not
// mapped.
TTextFormat MapTextStyle(UINT uStyle);

// Everything one effect paint needs, worked out from a label's properties
// and its text rectangle. Points are in the painting DC's coordinates.
struct TTextEffectPlan {
    TTextFormat format;
    int iRenderingHint;
    TRectF rcLayout;  // R: the text rectangle
    TRectF rcShadow;  // S: R moved by the shadow offset
    // Both gradients run from (gradient angle, 0) to (0, gradient length or
    // R's height), tiled.
    POINT ptGradientFrom;
    POINT ptGradientTo;
    DWORD dwTextFrom;
    DWORD dwTextTo;  // dwTextFrom again when there is no second colour
    bool bGlow;
    int nGlowWidth;  // bitmap A, R's size truncated
    int nGlowHeight;
    int nGlowSmallWidth;  // bitmap B, A shrunk by the fuzziness (at least 1)
    int nGlowSmallHeight;
    POINT ptGlowOffset;  // where B is scaled back into A
    bool bStroke;
    DWORD dwStroke;
    POINT ptStrokeTo;  // (0, R's height + 2)
    bool bShadow;
    DWORD dwShadowFrom;
    DWORD dwShadowTo;  // dwShadowFrom again when there is no second colour
};

// A GDI+ font for a window font, read as a wide LOGFONT so that face names
// outside the ANSI code page survive; the DC's font when hFont is null or
// unreadable. Null when GDI+ makes neither. The caller deletes it.
Gdiplus::GpFont* CreateTextFont(HDC hDC, HFONT hFont);

// Draws the glow, the four stroke copies, the shadow and then the text, as
// the plan says. A GDI+ object that cannot be made is skipped together with
// the steps that need it; the other steps still draw.
void DrawEffectText(HDC hDC, HFONT hFont, LPCWSTR pstrText, const TTextEffectPlan& plan);

// Text in one solid colour through GDI+, laid out by the DrawText style.
void DrawSolidText(HDC hDC, HFONT hFont, LPCWSTR pstrText, const RECT& rc, UINT uStyle, DWORD dwColor,
                   int iRenderingHint);

}  // namespace VexaUI
