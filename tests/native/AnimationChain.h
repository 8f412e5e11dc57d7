// What the animation controls do with downloaded bytes, without the
// platform: the size limits, the image reader, the APNG directory and
// composition, and the conversion of every frame.
#pragma once

#include "ui/core/ApngDecoder.h"
#include "ui/core/ImageReader.h"
#include "ui/lists/AnimationLimits.h"
#include "ui/lists/ApngComposer.h"
#include "ui/lists/FramePixels.h"

#include <cstring>
#include <vector>

namespace animationchain {

using namespace VexaUI;

// Frames converted, 0 for a plain PNG, -1 when the bytes are refused.
inline int DecodeLikeTheControls(const unsigned char* data, size_t size)
{
    // The length test comes first because memcmp would read past a prefix shorter than four bytes.
    // Such input falls through to the PNG checks.
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) {
        if (!GifWithinLimits(data, size)) return -1;
        int* delays = nullptr;
        int w = 0, h = 0, frames = 0;
        unsigned char* block = DecodeGifFrames(data, size, &delays, &w, &h, &frames);
        int result = -1;
        // The signs are tested before the casts, since a negative int would become a huge
        // uint64_t.
        if (block && w > 0 && h > 0 && frames > 0 && AnimationFitsLimits(uint64_t(w), uint64_t(h), uint64_t(frames))) {
            const size_t canvas = size_t(w) * size_t(h);
            std::vector<unsigned char> out(canvas * 4);
            // Frames lie back to back at four bytes a pixel: on a 3x2 canvas each takes 24 bytes,
            // so frame 2 starts at byte 48. One output buffer serves them all.
            for (int i = 0; i < frames; ++i)
                ConvertToPremultipliedBgra(block + canvas * 4 * size_t(i), out.data(), canvas, 0);
            result = frames;
        }
        FreeDecodedImage(block);
        FreeDecodedImage(delays);
        return result;
    }
    if (!PngWithinLimits(data, size)) return -1;
    int w = 0, h = 0;
    uint32_t offset = 0;
    unsigned char* block = DecodeApngBlock(data, size, &w, &h, &offset);
    if (!block) return -1;
    int result = 0;
    // The offset is both the length of the pixel area and the start of the directory behind it; 0
    // means no directory, so the result stays 0.
    if (offset > 0) {
        uint32_t header[4];
        // Copied out because block + offset need not be aligned for uint32_t.
        std::memcpy(header, block + offset, sizeof(header));
        TApngBlockView view;
        view.pixels = block;
        view.pixelBytes = offset;
        view.records = block + offset + kApngDirectoryHeaderSize;
        view.frameCount = header[1];
        view.canvasWidth = uint32_t(w);
        view.canvasHeight = uint32_t(h);
        view.firstFrameIsDefault = header[2] != 0;
        CApngComposer composer;
        // Refused until both the marker and Begin accept the directory.
        result = -1;
        if (header[0] == kApngMarker && composer.Begin(view)) {
            const size_t canvas = size_t(w) * size_t(h);
            std::vector<unsigned char> out(canvas * 4);
            TApngFrameControl control;
            result = 0;
            while (const unsigned char* pixels = composer.NextFrame(&control)) {
                ConvertToPremultipliedBgra(pixels, out.data(), canvas, 0);
                // Counts the frames the composer delivers, not the header's frame count, so
                // stopping early gives a smaller result.
                ++result;
            }
        }
    }
    // The view points into this block, so it is freed only after the composer has gone out of
    // scope.
    FreeDecodedImage(block);
    return result;
}

}  // namespace animationchain
