// The image reader (stb_image) as the framework uses it: 4-channel decoding
// from memory, GIF frames, and release of what it returns. Free of
// <windows.h>.
#pragma once

#include <cstddef>

namespace VexaUI {

// Decodes any format the reader knows (PNG through the APNG-aware decoder,
// giving the default image; JPEG, BMP, GIF first frame, TGA, PSD, PIC, HDR,
// PNM) into R, G, B, A bytes, 8 bits each. Null on failure.
unsigned char* DecodeImageRgba(const unsigned char* data, size_t size, int* width, int* height);

// Every frame of an animated GIF, each the complete composed picture, R, G,
// B, A straight alpha; *delays receives one delay per frame in milliseconds
// (release it with FreeDecodedImage). Never flipped. Null on failure.
unsigned char* DecodeGifFrames(const unsigned char* data, size_t size, int** delays, int* width, int* height,
                               int* frameCount);

// Rewrites, in place, every "restore to previous" disposal of a GIF's
// graphic control extensions to "restore to background". The reader reads
// outside its frame buffer when it restores to previous from the third frame
// on; it falls back to the same rewrite itself where it has no previous frame.
// Returns the number of extensions changed.
int ClampGifDisposal(unsigned char* data, size_t size);

// Releases a block or delay array returned by the reader (its free).
void FreeDecodedImage(void* block);

// The reader's failure text of the calling thread's last failed decode.
const char* ImageReaderFailure();

}  // namespace VexaUI
