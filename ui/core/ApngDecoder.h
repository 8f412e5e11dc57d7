// APNG-aware PNG decoding on top of stb_image, and the image reader entry
// points the renderer uses. Free of <windows.h>: the decoder also builds
// natively for the sanitizer and fuzzer runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VexaUI {

// One animation frame as the decoder collects it.
struct TApngFrame {
    uint32_t compressedLength;  // bytes in compressedData
    uint32_t inflatedLength;    // expected, then real size of inflatedData
    uint32_t width;
    uint32_t height;
    uint32_t xOffset;
    uint32_t yOffset;
    uint16_t delayNum;
    uint16_t delayDen;
    uint8_t disposeOp;              // 0 none, 1 background, 2 previous
    uint8_t blendOp;                // 0 source, 1 over
    unsigned char* compressedData;  // fdAT contents, sequence numbers removed
    unsigned char* inflatedData;
    unsigned char* pixels;  // null when the frame is the default image
};

// Decoder state for one file; set up zeroed, emptied by its caller.
struct TApngDecoder {
    void* stream;                   // the image reader's input stream
    unsigned char* compressedData;  // concatenated IDAT contents
    unsigned char* inflatedData;
    unsigned char* defaultImage;
    TApngFrame* frames;
    uint32_t frameCount;  // num_frames of acTL
    uint32_t playCount;   // num_plays of acTL, 0 = endless
    int32_t bitDepth;
    uint32_t framesAllocated;  // records in the frame table so far
};

// Size of the directory header and of one frame record in the APNG block.
constexpr uint32_t kApngDirectoryHeaderSize = 16;
constexpr uint32_t kApngFrameRecordSize = 24;
// 'A','P','N','G' read as a little-endian 32-bit word.
constexpr uint32_t kApngMarker = 0x474E5041;

// Decodes a PNG or APNG held in memory into the APNG block: the default
// image, the frames that have pixels of their own, fill, then the frame
// directory at *directoryOffset (0 when the file has no acTL and the block is
// the default image alone). 4 bytes per pixel R, G, B, A, straight alpha,
// 8 bits per channel, rows top to bottom unless the reader's flip-on-load
// setting is on. Returns null on failure (the reader's failure text says why). Release
// the block with FreeDecodedImage (ImageReader.h).
unsigned char* DecodeApngBlock(const unsigned char* data, size_t size, int* width, int* height,
                               uint32_t* directoryOffset);

// The reader's ordinary PNG load through this decoder: the default image
// only, converted to 4 channels of 8 bits (16-bit files reduced), flipped
// when the reader's flip-on-load setting is on. Null on failure.
unsigned char* DecodePngDefaultImage(const unsigned char* data, size_t size, int* width, int* height);

}  // namespace VexaUI
