// Narrows a DC's clip to a rectangle or rounded rectangle for the painting of
// one control, and puts back the previous clip's bounding box afterwards.
#pragma once

#include <windows.h>

namespace VexaUI {

class CClipScope {
public:
    CClipScope() : rcItem{0, 0, 0, 0}, hDC(nullptr), hRgn(nullptr), hOldRgn(nullptr) {}
    // Selects the old region into the DC, then deletes both regions.
    ~CClipScope();
    CClipScope(const CClipScope&) = delete;
    CClipScope& operator=(const CClipScope&) = delete;

    // Clip = rc intersected with the current clip box.
    static void ClipToRect(HDC hDC, RECT rc, CClipScope& clip);
    // Clip = rc intersected with the current clip box and with the rounded
    // rectangle rcItem (right and bottom enlarged by 1) of corners width x height.
    static void ClipToRoundRect(HDC hDC, RECT rc, RECT rcItem, int width, int height, CClipScope& clip);
    // Selects the clip that was in force before the scope (its bounding box).
    static void UseOldClip(HDC hDC, CClipScope& clip);
    // Selects the scope's clip again.
    static void UseNewClip(HDC hDC, CClipScope& clip);

    RECT rcItem;
    HDC hDC;
    HRGN hRgn;
    HRGN hOldRgn;
};

}  // namespace VexaUI
