// Switches of the renderer's drawing primitives.
#pragma once

namespace VexaUI {

// Makes CRenderer::FillGradient use its banded fill even where the platform's
// GradientFill exists, so systems without it can be reproduced.
void ForceBandedGradient(bool force);

// Colours 0 and opaque black become 0xFF000001 before pens, brushes and text
// use them.
inline unsigned long SubstituteBlack(unsigned long argb)
{
    return (argb == 0 || argb == 0xFF000000UL) ? 0xFF000001UL : argb;
}

// 0xAARRGGBB to the GDI colour (red | green << 8 | blue << 16).
inline unsigned long GdiColor(unsigned long argb)
{
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

}  // namespace VexaUI
