#include "ui/lists/AnimationLimits.h"

#include <cstring>

namespace VexaUI {
namespace {

// Skips GIF data sub-blocks (length byte, data) up to and including the
// terminator; false when the data ends first.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* pos)
{
    while (*pos < size) {
        const size_t len = data[(*pos)++];
        if (len == 0) return true;
        *pos += len;
    }
    return false;
}

uint32_t ReadBe32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

uint64_t AnimationCanvasBytes(uint64_t width, uint64_t height)
{
    // Each side is at most 32 bits wide here, so the product cannot wrap.
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return 0;
    const uint64_t bytes = width * height * 4;
    return bytes <= kMaxAnimationFrameBytes ? bytes : 0;
}

bool AnimationFitsLimits(uint64_t width, uint64_t height, uint64_t frames)
{
    const uint64_t canvas = AnimationCanvasBytes(width, height);
    if (canvas == 0 || frames == 0) return false;
    return frames <= kMaxAnimationBytes / canvas;
}

bool GifWithinLimits(const unsigned char* data, size_t size)
{
    if (!data || size < 13 || std::memcmp(data, "GIF8", 4) != 0) return true;
    const uint64_t width = uint64_t(data[6]) | uint64_t(data[7]) << 8;
    const uint64_t height = uint64_t(data[8]) | uint64_t(data[9]) << 8;
    // The same walk as the reader: every image descriptor it reaches can
    // become a frame, so their count bounds what it will compose.
    uint64_t frames = 0;
    size_t pos = 13;
    const unsigned char flags = data[10];
    if (flags & 0x80) pos += 3 * (size_t(2) << (flags & 7));
    while (pos < size) {
        const unsigned char tag = data[pos++];
        if (tag == 0x2C) {
            ++frames;
            if (pos + 9 > size) break;
            const unsigned char localFlags = data[pos + 8];
            pos += 9;
            if (localFlags & 0x80) pos += 3 * (size_t(2) << (localFlags & 7));
            ++pos;  // LZW minimum code size
            if (!SkipSubBlocks(data, size, &pos)) break;
        } else if (tag == 0x21) {
            if (pos >= size) break;
            const unsigned char label = data[pos++];
            if (label == 0xF9) {
                if (pos >= size) break;
                const size_t len = data[pos++];
                if (len != 4) {
                    pos += len;  // the reader goes straight on to the next block here
                    continue;
                }
                pos += 4;
            }
            if (!SkipSubBlocks(data, size, &pos)) break;
        } else {
            break;  // trailer, or a code the reader refuses
        }
    }
    // The reader sets up its canvas buffers before it looks for a frame.
    if (frames == 0) return AnimationCanvasBytes(width, height) != 0;
    return AnimationFitsLimits(width, height, frames);
}

bool PngWithinLimits(const unsigned char* data, size_t size)
{
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    // Signature, then the first chunk, which must be IHDR: length 13, type,
    // width, height.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return true;
    return AnimationCanvasBytes(ReadBe32(data + 16), ReadBe32(data + 20)) != 0;
}

}  // namespace VexaUI
