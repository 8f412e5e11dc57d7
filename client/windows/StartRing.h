// The ring drawn over the start button while a connection is being made or
// taken down.
#pragma once

#include <windows.h>

// Where the ring runs inside the button: a circle of 164 x 164 whose box
// starts 13 pixels right of and 10 below the button's top-left corner.
RECT StartRingRect(const RECT& button);

// Draws sweepDegrees of the ring clockwise from the top with GDI+
// (anti-aliased, 10 pixels wide) in argb. Nothing for a sweep of 0 or less.
void DrawStartRing(HDC dc, const RECT& button, DWORD argb, int sweepDegrees);
