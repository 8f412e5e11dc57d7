// Turning decoded frames into the pixels of 32-bit DIB sections. Free of
// <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VexaUI {

// Converts count pixels of R, G, B, A with straight alpha into B, G, R, A
// with premultiplied alpha (each colour byte x alpha / 255, copied as it is
// when alpha is 255). A converted pixel whose 0xAARRGGBB word equals mask
// becomes 0, so a mask without an alpha byte matches only clear pixels.
void ConvertToPremultipliedBgra(const unsigned char* rgba, unsigned char* bgra, size_t count, uint32_t mask);

}  // namespace VexaUI
