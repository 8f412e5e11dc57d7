// Readers for the small value syntaxes of layout attributes and image
// descriptions.
#pragma once

#include <windows.h>

namespace VexaUI {

// Reads up to count decimal numbers, each followed by one separator character
// of any kind (a comma as a rule). Numbers missing from the text are 0; the
// text is never read past its end. Returns how many numbers were read.
int ParseNumberList(LPCWSTR text, long* out, int count);
// The four numbers of a rectangle, as left, top, right, bottom.
RECT ParseRectValue(LPCWSTR text);
// Hexadecimal AARRGGBB with an optional leading '#'.
DWORD ParseColorValue(LPCWSTR text);
// True when the text is "true" ignoring case.
bool ParseBoolValue(LPCWSTR text);
// True only for the exact text "true" (most flag attributes); false for null.
bool IsTrue(LPCWSTR text);
// The DrawText flags of "align": "left", "center" and "right", each applied
// in that order when the text contains it; the other flags stay.
void ApplyAlignValue(UINT& style, LPCWSTR text);
// The same for "valign": "top", "vcenter" and "bottom".
void ApplyVAlignValue(UINT& style, LPCWSTR text);

}  // namespace VexaUI
