#include "client/windows/StartRing.h"

#include "ui/controls/GdiplusHeaders.h"

namespace {

const int kRingOffsetX = 13;
const int kRingOffsetY = 10;
const int kRingSize = 164;
const float kRingPenWidth = 10.0f;
// Degrees from the positive x axis, clockwise: the top of the circle.
const float kRingStartAngle = 270.0f;

}  // namespace

RECT StartRingRect(const RECT& button)
{
    const LONG x = button.left + kRingOffsetX;
    const LONG y = button.top + kRingOffsetY;
    return RECT{x, y, x + kRingSize, y + kRingSize};
}

void DrawStartRing(HDC dc, const RECT& button, DWORD argb, int sweepDegrees)
{
    if (!dc || sweepDegrees <= 0) return;
    const RECT ring = StartRingRect(button);
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(Gdiplus::Color(argb), kRingPenWidth);
    // Round ends: the ring grows from a dot at the top.
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    graphics.DrawArc(&pen, static_cast<Gdiplus::REAL>(ring.left), static_cast<Gdiplus::REAL>(ring.top),
                     static_cast<Gdiplus::REAL>(kRingSize), static_cast<Gdiplus::REAL>(kRingSize), kRingStartAngle,
                     static_cast<Gdiplus::REAL>(sweepDegrees));
}
