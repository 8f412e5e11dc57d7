// Feeds arbitrary bytes to the APNG decoder and the reader's PNG path.
#include "ui/core/ApngDecoder.h"
#include "ui/core/ImageReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int w = 0, h = 0;
    uint32_t offset = 0;
    VexaUI::FreeDecodedImage(VexaUI::DecodeApngBlock(data, size, &w, &h, &offset));
    VexaUI::FreeDecodedImage(VexaUI::DecodePngDefaultImage(data, size, &w, &h));
    return 0;
}
