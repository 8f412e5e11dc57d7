// Every file of the APNG fuzzer's corpus (seeds and the crashes it once
// found) decodes or fails without a sanitizer report.
#include "ui/core/ApngDecoder.h"
#include "ui/core/ImageReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(ApngCorpus, EveryFileDecodesOrFailsCleanly)
{
    namespace fs = std::filesystem;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(VEXA_APNG_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        uint32_t offset = 0;
        unsigned char* block = VexaUI::DecodeApngBlock(data.data(), data.size(), &w, &h, &offset);
        if (block) {
            EXPECT_GT(w, 0) << entry.path();
            EXPECT_GT(h, 0) << entry.path();
        }
        VexaUI::FreeDecodedImage(block);
        ++files;
    }
    EXPECT_NE(0u, files) << "empty corpus folder";
}
