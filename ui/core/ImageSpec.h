// An image description of a control ("file='a.png' dest='0,0,10,10' ...")
// with its parsed and loaded result.
#pragma once

#include <windows.h>

#include "ui/core/ImageRecord.h"
#include "ui/core/UIString.h"

namespace VexaUI {

struct TImageSpec {
    TImageSpec();
    // Empties both strings; fade 255, everything else 0 or false.
    void Clear();

    CUIString sDrawString;     // the description as set by its owner
    CUIString sImageName;      // parsed image name, the key of the image table
    bool bLoaded;              // parse and load attempted
    TImageRecord* pImageInfo;  // owned by the image table
    RECT rcDestOffset;
    RECT rcBmpPart;
    RECT rcCorner;
    BYTE uFade;
    bool bHole;
    bool bTiledX;
    bool bTiledY;
    // Image-table generation pImageInfo was looked up in; a record freed since
    // then is looked up again instead of being used.
    unsigned uGeneration;
};

// What a description asks of the image table.
struct TImageLoadArgs {
    CUIString sName;
    CUIString sResType;
    bool bResource;  // "res" or "color": loaded with sResType as resource type
    DWORD dwMask;
    bool bHsl;
};

// Parses a description: dest, source, corner, fade, hole and the tiling flags
// go into spec; name, resource type, mask and the HSL flag into args. A text
// with no name pair is an image name as a whole.
void ParseImageDescription(LPCWSTR text, TImageSpec& spec, TImageLoadArgs& args);

}  // namespace VexaUI
