// The animated GIF player: a label whose background is an animation,
// decoded once into premultiplied DIB sections and stepped on a timer.
#pragma once

#include <windows.h>

#include "ui/controls/Label.h"
#include "ui/core/UIPtrArray.h"

namespace VexaUI {

// One decoded frame: the whole canvas as it is shown.
struct TGifFrame {
    TGifFrame(int index, HBITMAP bitmap, int delay) : nFrameIndex(index), hBitmap(bitmap), nDelay(delay) {}
    // Deletes the bitmap.
    virtual ~TGifFrame();
    TGifFrame(const TGifFrame&) = delete;
    TGifFrame& operator=(const TGifFrame&) = delete;

    int nFrameIndex;  // position in the file, 0 first
    HBITMAP hBitmap;  // 32-bit top-down DIB section, premultiplied B, G, R, A
    int nDelay;       // milliseconds as the decoder reports them; 0: none given
};

class CGifAnimUI : public CLabelUI {
public:
    CGifAnimUI();
    // Deletes every frame and stops the animation timer.
    ~CGifAnimUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "GifAnim", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The base's setter, then plays (shown with auto play on) or stops.
    void SetVisible(bool bVisible = true) override;
    // Timer events go to OnTimer and nowhere else; the rest to the label.
    void HandleEvent(TUIEvent& event) override;
    // "bkimage" (any case) loads an animation, "autoplay" (any case) and
    // "autosize" (exact) set their flags; other names go to the label.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The current frame into the item rectangle (or its "dest" part) with the
    // description's source, corner, fade, hole and tiling; without frames the
    // background-image record as a still image.
    void PaintBkImage(HDC hDC) override;

    // Loads a new animation from an image description; an unchanged
    // description does nothing. What cannot be loaded as an animation is
    // shown as an ordinary still background image.
    virtual void SetAnimationImage(LPCWSTR pstrDescription);
    // Plays when turned on, stops when turned off; nothing when unchanged.
    virtual void SetAutoPlay(bool bAutoPlay);
    virtual bool IsAutoPlay() const;
    // Turned on with frames loaded, the control takes the frame size as its
    // fixed size; turning it off changes no size.
    virtual void SetAutoSize(bool bAutoSize);
    virtual bool IsAutoSize() const;
    // Starts the timer with the current frame's delay (100 ms for 0) and
    // counts the cycles from 0; nothing while playing or without frames.
    virtual void Play();
    // Stops the timer and keeps the frame; nothing unless playing.
    virtual void Pause();
    // Stops the timer and goes back to frame 0; nothing unless playing.
    virtual void Stop();
    // Timer 100: shows the next frame for its delay. With a loop count N,
    // the animation rests on frame 0 after N cycles. Nothing without frames.
    virtual void OnTimer(UINT_PTR idEvent);
    // Parses the description into the background-image record, reads the
    // bytes (skin archive or resource folder, then the name as a path) and
    // builds the frames. False when there are no bytes or no frames.
    virtual bool LoadAnimation(LPCWSTR pstrDescription);
    // Decodes bytes into frames; pixels equal to mask (0xAARRGGBB after
    // premultiplying) become clear. False when nothing can be decoded or
    // the frames would pass the animation size limits.
    virtual bool BuildFrames(LPBYTE pData, DWORD dwSize, DWORD dwMask);

protected:
    // Deletes every frame and empties the list.
    void DeleteFrames();
    // Starts timer 100 for the current frame's delay.
    void StartFrameTimer();
    // A 32-bit top-down DIB section of the canvas with the pixels (R, G, B, A,
    // straight alpha) converted into it; null when it cannot be made.
    HBITMAP CreateFrameBitmap(const BYTE* pRgba, DWORD dwMask) const;

    CUIPtrArray m_aFrames;  // TGifFrame*, owned
    UINT m_nFramePosition;
    UINT m_nFrameWidth;
    UINT m_nFrameHeight;
    int m_nLoopCount;  // cycles to play; 0 or less: without end
    int m_nPlayCount;  // cycles begun since Play
    CUIString m_sAnimationImage;
    bool m_bAutoPlay;
    bool m_bAutoSize;
    bool m_bPlaying;
};

}  // namespace VexaUI
