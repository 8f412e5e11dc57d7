// Feeds arbitrary bytes to the animation controls' decoding chain. GIF and
// PNG signatures go through the image reader; anything else is read as an
// APNG block with a directory of its own making, which may lie in any way.
#include "AnimationChain.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VexaUI;
    static const uint8_t kPng[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    const bool gif = size >= 10 && std::memcmp(data, "GIF8", 4) == 0;
    const bool png = size >= 24 && std::memcmp(data, kPng, 8) == 0;
    if (gif || png) {
        // Canvases of many megabytes are legal but make each run slow; their
        // limits are checked apart, so only small canvases are decoded here.
        auto be32 = [&](size_t i) {
            return uint32_t(data[i]) << 24 | uint32_t(data[i + 1]) << 16 | uint32_t(data[i + 2]) << 8 | data[i + 3];
        };
        const uint32_t w = gif ? uint32_t(data[6] | data[7] << 8) : be32(16);
        const uint32_t h = gif ? uint32_t(data[8] | data[9] << 8) : be32(20);
        if (uint64_t(w) * h > 256 * 256) {
            GifWithinLimits(data, size);
            PngWithinLimits(data, size);
            return 0;
        }
        animationchain::DecodeLikeTheControls(data, size);
        return 0;
    }
    // Canvas sides 1 to 16, 1 to 8 frames, the flag, the entries, then the
    // pixel area.
    if (size < 4) return 0;
    TApngBlockView view;
    view.canvasWidth = data[0] % 16 + 1u;
    view.canvasHeight = data[1] % 16 + 1u;
    view.frameCount = data[2] % 8 + 1u;
    view.firstFrameIsDefault = (data[3] & 1) != 0;
    const size_t directory = size_t(view.frameCount) * 24;
    if (size - 4 < directory) return 0;
    // Copies, so the sanitizer sees the exact bounds of each part.
    std::vector<unsigned char> records(data + 4, data + 4 + directory);
    std::vector<unsigned char> pixels(data + 4 + directory, data + size);
    view.records = records.data();
    view.pixels = pixels.data();
    view.pixelBytes = pixels.size();
    CApngComposer composer;
    if (!composer.Begin(view)) return 0;
    const size_t canvas = size_t(view.canvasWidth) * view.canvasHeight;
    std::vector<unsigned char> out(canvas * 4);
    TApngFrameControl control;
    while (const unsigned char* p = composer.NextFrame(&control))
        ConvertToPremultipliedBgra(p, out.data(), canvas, 0xFF00FF00);
    return 0;
}
