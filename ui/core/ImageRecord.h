// One loaded image: a premultiplied 32-bit top-down DIB section.
#pragma once

#include <windows.h>

#include "ui/core/UIString.h"

namespace VexaUI {

struct TImageRecord {
    HBITMAP hBitmap;     // owned
    LPBYTE pBits;        // the DIB section's pixels, B G R A, premultiplied
    LPBYTE pSrcBits;     // copy of pBits as loaded when the record follows HSL; owned
    int nX;              // width
    int nY;              // height
    bool bAlpha;         // some pixel has alpha below 255 or was masked out
    bool bUseHSL;        // follows the process-wide HSL adjustment
    CUIString sResType;  // resource type the image was asked for with
    DWORD dwMask;        // mask colour it was loaded with
};

}  // namespace VexaUI
