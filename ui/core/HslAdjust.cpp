// Hue, saturation and lightness: conversions and the recolouring of colours
// and images by the process-wide setting.
#include "ui/core/Renderer.h"

#include <cstring>

namespace VexaUI {
namespace {

// Converts colours between RGB and HSL and recolours them by shifting hue and scaling saturation
// and lightness. ShiftHsl takes one colour and ApplyHslToImage a whole image; both go through
// Adjust, which converts to HSL, changes the values and converts back. Images are computed from
// pSrcBits and written to pBits, so a second setting replaces the first and does not add to it.
// The setting 180, 100, 100 changes nothing and skips the conversion, which avoids its rounding.
float HueToChannel(float m1, float m2, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    else if (t > 1.0f)
        t -= 1.0f;
    if (6.0f * t < 1.0f) return m1 + (m2 - m1) * 6.0f * t;
    if (2.0f * t < 1.0f) return m2;
    if (3.0f * t < 2.0f) return m1 + (m2 - m1) * 6.0f * (2.0f / 3.0f - t);
    return m1;
}

DWORD ChannelByte(float v)
{
    // Scaling saturation or lightness past 1 can push a channel out of range, so it is clamped
    // before the cast, which drops the fraction.
    float scaled = v * 255.0f;
    if (scaled < 0.0f) scaled = 0.0f;
    if (scaled > 255.0f) scaled = 255.0f;
    return DWORD(scaled);
}

bool IsNeutral(short H, short S, short L)
{
    return H == 180 && S == 100 && L == 100;
}

// Shifts and scales one colour's HSL, keeping its alpha.
DWORD Adjust(DWORD argb, short H, short S, short L)
{
    float h, s, l;
    CRenderer::RgbToHsl(argb, &h, &s, &l);
    // H is centred on 180: 200 turns the hue by +20 degrees, 150 by -30.
    h += float(H - 180);
    if (h <= 0.0f) h += 360.0f;
    s *= float(S) / 100.0f;
    l *= float(L) / 100.0f;
    CRenderer::HslToRgb(&argb, h, s, l);
    return argb;
}

}  // namespace

void CRenderer::RgbToHsl(DWORD argb, float* h, float* s, float* l)
{
    const float r = float((argb >> 16) & 0xFF) / 255.0f;
    const float g = float((argb >> 8) & 0xFF) / 255.0f;
    const float b = float(argb & 0xFF) / 255.0f;
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    *l = (mn + mx) / 2.0f;
    // Greys have no hue, and the divisions by mx - mn below would be by zero.
    if (mx == mn) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    float hue;
    if (r == mn)
        hue = 3.0f - (g - b) / (mx - mn);
    else if (g == mn)
        hue = 5.0f - (b - r) / (mx - mn);
    else
        hue = 1.0f - (r - g) / (mx - mn);
    // Pure red has green as its minimum and gives 5 + 1 = 6, which wraps to 0.
    if (hue >= 6.0f) hue -= 6.0f;
    *h = hue * 60.0f;
    *s = (*l * 2.0f <= 1.0f) ? (mx - mn) / (mx + mn) : (mx - mn) / (2.0f - mx - mn);
}

void CRenderer::HslToRgb(DWORD* argb, float h, float s, float l)
{
    const float m2 = (l * 2.0f < 1.0f) ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    const float hh = h / 360.0f;
    const DWORD r = ChannelByte(HueToChannel(m1, m2, hh + 1.0f / 3.0f));
    const DWORD g = ChannelByte(HueToChannel(m1, m2, hh));
    const DWORD b = ChannelByte(HueToChannel(m1, m2, hh - 1.0f / 3.0f));
    *argb = (*argb & 0xFF000000u) | r << 16 | g << 8 | b;
}

DWORD ShiftHsl(DWORD argb, short H, short S, short L)
{
    if (IsNeutral(H, S, L)) return argb;
    return Adjust(argb, H, S, L);
}

void CRenderer::ApplyHslToImage(bool enable, TImageRecord* record, short H, short S, short L)
{
    if (!record || !record->bUseHSL || !record->hBitmap || !record->pBits || !record->pSrcBits) return;
    const size_t count = size_t(record->nX) * size_t(record->nY);
    if (!enable || IsNeutral(H, S, L)) {
        std::memcpy(record->pBits, record->pSrcBits, count * 4);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        DWORD src, dst;
        std::memcpy(&src, record->pSrcBits + i * 4, 4);
        std::memcpy(&dst, record->pBits + i * 4, 4);
        DWORD out = Adjust(src, H, S, L);
        // The alpha already in pBits is kept; only the colour bytes come from the recalculated
        // source.
        out = (out & 0x00FFFFFFu) | (dst & 0xFF000000u);
        std::memcpy(record->pBits + i * 4, &out, 4);
    }
}

}  // namespace VexaUI
