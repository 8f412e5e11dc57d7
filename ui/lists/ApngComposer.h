// Composing the frames of an APNG onto its canvas from the decoder's block
// (the default image, the frames' own pixels, then the frame directory),
// following each frame's blend and dispose operations. Free of <windows.h>:
// the block comes from downloaded bytes, so this also runs natively under
// the sanitizers and a fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VexaUI {

enum : uint8_t {
    kApngDisposeNone = 0,
    kApngDisposeBackground = 1,
    kApngDisposePrevious = 2,
};
enum : uint8_t {
    kApngBlendSource = 0,
    kApngBlendOver = 1,
};

// One 24-byte entry of the frame directory.
struct TApngFrameControl {
    uint32_t width;
    uint32_t height;
    uint32_t xOffset;
    uint32_t yOffset;
    uint16_t delayNum;
    uint16_t delayDen;
    uint8_t disposeOp;
    uint8_t blendOp;
};

// Reads a directory entry (little-endian).
TApngFrameControl ReadApngFrameControl(const unsigned char* record);

// A frame's display time in milliseconds: num / den seconds, a denominator
// of 0 meaning 100; worked out in floating point and cut toward zero.
int ApngDelayMilliseconds(uint16_t num, uint16_t den);

// Blends one R, G, B, A pixel over another (straight alpha), in place.
void ApngBlendOver(unsigned char* dst, const unsigned char* src);

// The decoder's APNG block as the renderer hands it over.
struct TApngBlockView {
    const unsigned char* pixels;   // the default image, then every frame's own pixels
    size_t pixelBytes;             // bytes from pixels up to the directory header
    const unsigned char* records;  // frameCount entries of 24 bytes
    uint32_t frameCount;
    uint32_t canvasWidth;
    uint32_t canvasHeight;
    // Directory flag 1: the first frame is the default image and has no
    // pixels of its own. Flag 0: the default image is not part of the
    // animation; the first frame's pixels follow it.
    bool firstFrameIsDefault;
};

// Walks the frames in order; each call composes the next one.
class CApngComposer {
public:
    CApngComposer() = default;
    CApngComposer(const CApngComposer&) = delete;
    CApngComposer& operator=(const CApngComposer&) = delete;

    // Checks the whole directory against the block before any pixel is read:
    // every frame rectangle must lie on the canvas and every frame's pixels
    // inside the pixel area, and the frames must fit the animation limits.
    // Then allocates the canvas and the saved canvas, both clear. False when
    // the directory does not describe the block or memory runs out.
    bool Begin(const TApngBlockView& view);

    // Disposes of the previous frame as it asked, then composes the next one
    // (the first frame always as SOURCE, and PREVIOUS there acts as
    // BACKGROUND). Returns the canvas after it, canvas width x height R, G,
    // B, A, valid until the next call; null after the last frame. *control
    // receives the frame's entry with those first-frame rules applied.
    const unsigned char* NextFrame(TApngFrameControl* control);

private:
    void Dispose();
    size_t CanvasIndex(uint32_t x, uint32_t y) const;

    TApngBlockView m_view = {};
    size_t m_canvasBytes = 0;
    std::unique_ptr<unsigned char[]> m_canvas;
    std::unique_ptr<unsigned char[]> m_saved;
    uint32_t m_next = 0;     // index of the frame NextFrame composes
    size_t m_offset = 0;     // where that frame's pixels start
    bool m_pending = false;  // the last frame's dispose operation is due
    TApngFrameControl m_last = {};
};

}  // namespace VexaUI
