/*
 * Rewrites decoder output one pixel at a time, testing the mask last, on the finished bytes.
 */
#include "ui/lists/FramePixels.h"

#include <cstring>

namespace VexaUI {

void ConvertToPremultipliedBgra(const unsigned char* rgba, unsigned char* bgra, size_t count, uint32_t mask)
{
    for (size_t i = 0; i < count; ++i, rgba += 4, bgra += 4) {
        const unsigned a = rgba[3];
        bgra[3] = static_cast<unsigned char>(a);
        if (a == 255) {
            bgra[0] = rgba[2];
            bgra[1] = rgba[1];
            bgra[2] = rgba[0];
        } else {
            // The division drops the fraction: red 200 at alpha 128 gives 25600 / 255 = 100.
            bgra[0] = static_cast<unsigned char>(rgba[2] * a / 255);
            bgra[1] = static_cast<unsigned char>(rgba[1] * a / 255);
            bgra[2] = static_cast<unsigned char>(rgba[0] * a / 255);
        }
        // Built by shifts, so alpha is the top byte whatever the machine's byte order.
        const uint32_t pixel =
            uint32_t(bgra[0]) | uint32_t(bgra[1]) << 8 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[3]) << 24;
        if (pixel == mask) std::memset(bgra, 0, 4);
    }
}

}  // namespace VexaUI
