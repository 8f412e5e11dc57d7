#include "ui/core/ImageReader.h"

#include "ui/core/ApngDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <vector>

namespace VexaUI {

unsigned char* DecodeImageRgba(const unsigned char* data, size_t size, int* width, int* height)
{
    static const unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!data || size > size_t(INT_MAX)) return nullptr;
    // PNG is the reader's first format; route it through the APNG-aware path.
    if (size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0)
        return DecodePngDefaultImage(data, size, width, height);
    int comp = 0;
    return stbi_load_from_memory(data, int(size), width, height, &comp, 4);
}

namespace {

// Skips GIF data sub-blocks (length byte, data) up to and including the
// terminator. Returns false when the data ends first.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* pos)
{
    while (*pos < size) {
        const size_t len = data[(*pos)++];
        if (len == 0) return true;
        *pos += len;
    }
    return false;
}

}  // namespace

int ClampGifDisposal(unsigned char* data, size_t size)
{
    // Walks the blocks the way the reader reads them, so it sees the same
    // graphic control extensions.
    if (!data || size < 13 || std::memcmp(data, "GIF8", 4) != 0) return 0;
    size_t pos = 13;
    const unsigned char flags = data[10];
    if (flags & 0x80) pos += 3 * (size_t(2) << (flags & 7));
    int changed = 0;
    while (pos < size) {
        const unsigned char tag = data[pos++];
        if (tag == 0x2C) {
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
                if (pos < size && ((data[pos] & 0x1C) >> 2) == 3) {
                    data[pos] = static_cast<unsigned char>((data[pos] & ~0x1C) | (2 << 2));
                    ++changed;
                }
                pos += 4;
            }
            if (!SkipSubBlocks(data, size, &pos)) break;
        } else {
            break;  // trailer, or a code the reader refuses
        }
    }
    return changed;
}

unsigned char* DecodeGifFrames(const unsigned char* data, size_t size, int** delays, int* width, int* height,
                               int* frameCount)
{
    *delays = nullptr;
    if (!data || size > size_t(INT_MAX)) return nullptr;
    std::vector<unsigned char> copy(data, data + size);
    ClampGifDisposal(copy.data(), copy.size());
    int comp = 0;
    return stbi_load_gif_from_memory(copy.data(), int(copy.size()), delays, width, height, frameCount, &comp, 4);
}

void FreeDecodedImage(void* block)
{
    stbi_image_free(block);
}

const char* ImageReaderFailure()
{
    return stbi_failure_reason();
}

}  // namespace VexaUI
