// The animated PNG (APNG) player: the GIF player with the frames composed
// on a canvas by their blend and dispose operations. A plain PNG is shown
// still.
#pragma once

#include <windows.h>

#include "ui/lists/ApngComposer.h"
#include "ui/lists/GifAnim.h"

namespace VexaUI {

// One composed APNG frame (the canvas after the frame), with its directory
// entry. The decoder's own frame record is TApngFrame.
struct TApngFrameRecord : TGifFrame {
    TApngFrameRecord(int index, HBITMAP bitmap, int delay, const TApngFrameControl& control)
        : TGifFrame(index, bitmap, delay), frameControl(control)
    {
    }
    TApngFrameControl frameControl;
};

class CApngAnimUI : public CGifAnimUI {
public:
    CApngAnimUI() = default;
    ~CApngAnimUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "ApngAnim", else the GIF player's answer (so "GifAnim"
    // answers too).
    void* QueryByName(LPCWSTR pstrName) override;
    // As the GIF player's.
    void PaintBkImage(HDC hDC) override;
    // As the GIF player's; a file that is no animation (a plain PNG, say)
    // becomes the still background image.
    void SetAnimationImage(LPCWSTR pstrDescription) override;
    // Decodes an APNG and composes every frame. A plain PNG gives true with
    // no frames (the still image is painted). False when nothing can be
    // decoded, the directory does not describe the pixels, the frames would
    // pass the size limits or a bitmap cannot be made; then no frame stays.
    bool BuildFrames(LPBYTE pData, DWORD dwSize, DWORD dwMask) override;
};

}  // namespace VexaUI
