// Size limits for animations decoded from bytes nobody vouches for (the
// advertisement image is downloaded from the service). Every size is worked
// out in 64 bits before anything is allocated. Free of <windows.h>: it also
// builds natively for the sanitizer and fuzzer runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VexaUI {

// One frame's canvas, 4 bytes a pixel: 64 MiB (4096 x 4096).
constexpr uint64_t kMaxAnimationFrameBytes = uint64_t(64) << 20;
// Every frame of one animation together (each frame is a whole canvas).
constexpr uint64_t kMaxAnimationBytes = uint64_t(128) << 20;

// Bytes of one 32-bit canvas of width x height; 0 when either side is 0 or
// the canvas passes the frame limit.
uint64_t AnimationCanvasBytes(uint64_t width, uint64_t height);

// True when frames canvases of width x height stay within both limits
// (at least one frame, sides above 0).
bool AnimationFitsLimits(uint64_t width, uint64_t height, uint64_t frames);

// GIF: the logical screen times the number of image descriptors, counted by
// walking the blocks as the image reader does, must fit the limits. The
// reader would otherwise compose every frame into one buffer whose size it
// computes in an int; and it sets up three canvas-sized buffers before it
// finds any frame. Bytes that are not a GIF pass (the reader refuses them).
bool GifWithinLimits(const unsigned char* data, size_t size);

// PNG: the IHDR canvas must fit one frame's limit, checked before the decoder
// allocates anything for it. Bytes that are not a PNG pass.
bool PngWithinLimits(const unsigned char* data, size_t size);

}  // namespace VexaUI
