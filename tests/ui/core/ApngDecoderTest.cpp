// The APNG decoder and the reader's PNG and GIF paths. Built for Windows
// (run under Wine) and natively with the sanitizers.
#include "ui/core/ApngDecoder.h"
#include "ui/core/ImageReader.h"

#include "tests/ui/core/ApngTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include "test_support.h"
#endif

using namespace apngtest;
using namespace VexaUI;

namespace {

// Reads a fixture whole, in blocks of 4096 bytes. A missing file is recorded as a failure but does
// not end the test: the caller gets an empty buffer and should check the size before taking slices
// from it.
Bytes ReadData(const std::string& name)
{
#ifdef _WIN32
    // Each character is widened on its own, which is right only for plain ASCII names.
    const std::wstring path = vexatest::SourcePath(L"tests/ui/core/data/" + std::wstring(name.begin(), name.end()));
    FILE* f = _wfopen(path.c_str(), L"rb");
#else
    const std::string path = std::string(VEXA_SOURCE_ROOT) + "/tests/ui/core/data/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
#endif
    Bytes out;
    if (!f) {
        ADD_FAILURE() << "missing fixture " << name;
        return out;
    }
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Lets a unique_ptr hand the block back through the reader's own release function instead of
// delete, also when an ASSERT leaves the test early.
struct FreeBlock {
    void operator()(void* p) const { FreeDecodedImage(p); }
};
using BlockPtr = std::unique_ptr<unsigned char, FreeBlock>;

// The block starts with the default image as RGBA, followed by the pixels of the other frames and
// then the directory. The offset counts bytes from the start of the block, and 0 means there is no
// directory.
struct Decoded {
    BlockPtr block;
    int width = 0, height = 0;
    uint32_t offset = 0;
};

// On failure the block is null and the reason can be read from ImageReaderFailure until another
// decode replaces it, so tests ask for it straight away.
Decoded Decode(const Bytes& file)
{
    Decoded d;
    d.block.reset(DecodeApngBlock(file.data(), file.size(), &d.width, &d.height, &d.offset));
    return d;
}

// Copies n bytes so that EXPECT_EQ compares contents and not addresses. The caller must know that
// many bytes are there.
Bytes Slice(const unsigned char* p, size_t n)
{
    return Bytes(p, p + n);
}

// The frame records of a block's directory.
struct Record {
    uint32_t w, h, x, y;
    uint16_t num, den;
    uint8_t dispose, blend;
};
// Skips the header and i records. In the byte-exact block below, with its directory at 28, record
// 1 starts at 28 + 16 + 24 = 68. The index is not checked, so it must be below the count in the
// header.
Record RecordAt(const Decoded& d, uint32_t i)
{
    const unsigned char* p = d.block.get() + d.offset + kApngDirectoryHeaderSize + i * kApngFrameRecordSize;
    // All numbers are stored low byte first: 0x34, 0x12 is read as 0x1234. The last two bytes of a
    // record are zero filler and are not read.
    return {Le32(p), Le32(p + 4), Le32(p + 8), Le32(p + 12), uint16_t(p[16] | p[17] << 8), uint16_t(p[18] | p[19] << 8),
            p[20],   p[21]};
}

}  // namespace

TEST(ApngDecoder, PlainPngIsTheDefaultImageWithoutDirectory)
{
    const Bytes file = Join({Signature(), Ihdr(3, 2), Idat(Pixels8(3, 2, 7)), Iend()});
    Decoded d = Decode(file);
    ASSERT_TRUE(d.block) << ImageReaderFailure();
    EXPECT_EQ(3, d.width);
    EXPECT_EQ(2, d.height);
    // Tells a still image from an animation: a caller must test for 0 before looking for a
    // directory.
    EXPECT_EQ(0u, d.offset);
    EXPECT_EQ(Pattern(3, 2, 7), Slice(d.block.get(), 3 * 2 * 4));

    int w = 0, h = 0;
    // The path without a directory must give the same pixels for the same file.
    BlockPtr plain(DecodeImageRgba(file.data(), file.size(), &w, &h));
    ASSERT_TRUE(plain);
    EXPECT_EQ(Pattern(3, 2, 7), Slice(plain.get(), 3 * 2 * 4));
}

// The whole block, byte for byte, for both values of the hidden flag.
TEST(ApngDecoder, DirectoryBlockIsByteExact)
{
    // First fcTL before IDAT: frame 1 is the default image (flag 1); frame 2
    // is 1 x 1 at (2, 1). Default 3 x 2 x 4 = 24 bytes, frame 4 bytes: no fill.
    const Bytes hidden =
        Join({Signature(), Ihdr(3, 2), Actl(2, 7), Fctl(0, 3, 2, 0, 0, 5, 100, 2, 1), Idat(Pixels8(3, 2, 1)),
              Fctl(1, 1, 1, 2, 1, 0x1234, 0xABCD, 2, 1), Fdat(2, Pixels8(1, 1, 9)), Iend()});
    // The expected block is put together in storage order: default image, remaining frames,
    // 16-byte header, then one 24-byte record per frame. Frame 1 adds no pixels of its own because
    // it is the default image.
    Bytes expected = Pattern(3, 2, 1);
    expected.insert(expected.end(), {0, 0, 9, 255});
    // Marker, frame count 2, flag 1 for a default image that belongs to the animation, and 7
    // plays.
    expected.insert(expected.end(), {'A', 'P', 'N', 'G', 2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0});
    // Frame 1: the first frame's dispose "previous" is stored as "background".
    expected.insert(expected.end(), {3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 100, 0, 1, 1, 0, 0});
    // Only the first frame has its dispose value changed; here 2 stays 2. The two delay numbers
    // have different bytes in each half, so a swapped byte order would show.
    expected.insert(expected.end(),
                    {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0x34, 0x12, 0xCD, 0xAB, 2, 1, 0, 0});
    Decoded d = Decode(hidden);
    ASSERT_TRUE(d.block) << ImageReaderFailure();
    EXPECT_EQ(28u, d.offset);
    EXPECT_EQ(expected, Slice(d.block.get(), expected.size()));

    // First fcTL after IDAT (flag 0): default 2 x 1, frames 1 x 1 at (1, 0)
    // and 2 x 1: 20 bytes of pixels, so the directory is at 20.
    const Bytes shown =
        Join({Signature(), Ihdr(2, 1), Actl(2, 0), Idat(Pixels8(2, 1, 3)), Fctl(0, 1, 1, 1, 0),
              Fdat(1, Pixels8(1, 1, 4)), Fctl(2, 2, 1, 0, 0, 1, 0, 0, 1), Fdat(3, Pixels8(2, 1, 5)), Iend()});
    // Both frames bring their own pixels here, so they are stored in addition to the default
    // image: 8 + 4 + 8 = 20 bytes.
    Bytes expected2 = Pattern(2, 1, 3);
    expected2.insert(expected2.end(), {0, 0, 4, 255});
    const Bytes f3 = Pattern(2, 1, 5);
    expected2.insert(expected2.end(), f3.begin(), f3.end());
    expected2.insert(expected2.end(), {'A', 'P', 'N', 'G', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The fcTL was built without delay arguments and shows the helper's defaults: 1/10, dispose 0,
    // blend 0.
    expected2.insert(expected2.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 0, 0, 0});
    // A delay denominator of 0 is stored as it came, not replaced, so whoever reads the directory
    // has to deal with it.
    expected2.insert(expected2.end(), {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
    Decoded d2 = Decode(shown);
    ASSERT_TRUE(d2.block) << ImageReaderFailure();
    EXPECT_EQ(20u, d2.offset);
    EXPECT_EQ(expected2, Slice(d2.block.get(), expected2.size()));
}

TEST(ApngDecoder, DirectoryFollowsAllFramePixels)
{
    // The documented example: 100 x 100 image, frames 100 x 100, 50 x 20 and
    // 10 x 10, first fcTL after IDAT: (10000 + 10000 + 1000 + 100) x 4.
    const Bytes big = Join({Signature(), Ihdr(100, 100), Actl(3, 0), Idat(Pixels8(100, 100, 0)),
                            Fctl(0, 100, 100, 0, 0), Fdat(1, Pixels8(100, 100, 1)), Fctl(2, 50, 20, 50, 80),
                            Fdat(3, Pixels8(50, 20, 2)), Fctl(4, 10, 10, 90, 90), Fdat(5, Pixels8(10, 10, 3)), Iend()});
    Decoded d = Decode(big);
    ASSERT_TRUE(d.block) << ImageReaderFailure();
    EXPECT_EQ(84400u, d.offset);
    // The last frame starts after 21000 pixels, at byte 84000, and its 10 x 10 x 4 = 400 bytes end
    // exactly where the directory begins.
    EXPECT_EQ(Pattern(10, 10, 3), Slice(d.block.get() + (10000 + 10000 + 1000) * 4, 400));
    EXPECT_EQ(kApngMarker, Le32(d.block.get() + d.offset));
}

TEST(ApngDecoder, FramesOfInterlacedPalettedAndSixteenBitFiles)
{
    // Interlaced: each frame de-interlaced with its own size.
    const Bytes inter =
        Join({Signature(), Ihdr(9, 9, 8, 6, 1), Actl(2, 0), Fctl(0, 9, 9, 0, 0), Idat(Pixels8(9, 9, 1, true)),
              Fctl(1, 5, 3, 4, 6), Fdat(2, Pixels8(5, 3, 2, true)), Iend()});
    Decoded d = Decode(inter);
    ASSERT_TRUE(d.block) << ImageReaderFailure();
    EXPECT_EQ(Pattern(9, 9, 1), Slice(d.block.get(), 9 * 9 * 4));
    // The first frame is the default image, so the second one's pixels follow directly after 9 * 9
    // * 4 = 324 bytes.
    EXPECT_EQ(Pattern(5, 3, 2), Slice(d.block.get() + 9 * 9 * 4, 5 * 3 * 4));

    // Palette with tRNS: every frame expanded through the same palette.
    Bytes plte = {10, 20, 30, 40, 50, 60}, trns = {255, 0};
    const Bytes indexFrame = Zlib({0, 0, 1, 0, 1, 0});  // 2 x 2 indices, rows "0 1" and "1 0"
    const Bytes pal =
        Join({Signature(), Ihdr(2, 2, 8, 3), Chunk("PLTE", plte), Chunk("tRNS", trns), Actl(2, 0), Idat(indexFrame),
              Fctl(0, 1, 1, 1, 1), Fdat(1, Zlib({0, 1})), Fctl(2, 2, 1, 0, 0), Fdat(3, Zlib({0, 1, 0})), Iend()});
    Decoded p = Decode(pal);
    ASSERT_TRUE(p.block) << ImageReaderFailure();
    const Bytes c0 = {10, 20, 30, 255}, c1 = {40, 50, 60, 0};
    // Seven pixels in all: indices 0, 1, 1, 0 from the default image, 1 from the single-pixel
    // frame and 1, 0 from the last one.
    EXPECT_EQ(Join({c0, c1, c1, c0, c1, c1, c0}), Slice(p.block.get(), 7 * 4));

    // 16 bits: the high byte of every channel, default image and frames.
    auto sixteen = [](uint32_t w, uint32_t h, uint8_t tag) {
        Bytes px;
        // PNG stores the high byte first. The low bytes 0x11 to 0x44 differ from the high ones, so
        // a decoder that kept the wrong half would be noticed.
        for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {uint8_t(i), 0x11, tag, 0x22, 0xFF, 0x33, 0x80, 0x44});
        return Zlib(Scanlines(px, w, h, 8, false));
    };
    const Bytes deep = Join({Signature(), Ihdr(2, 1, 16, 6), Actl(1, 0), Idat(sixteen(2, 1, 5)), Fctl(0, 1, 1, 1, 0),
                             Fdat(1, sixteen(1, 1, 6)), Iend()});
    Decoded s = Decode(deep);
    ASSERT_TRUE(s.block) << ImageReaderFailure();
    EXPECT_EQ(Bytes({0, 5, 0xFF, 0x80, 1, 5, 0xFF, 0x80, 0, 6, 0xFF, 0x80}), Slice(s.block.get(), 12));
}

// One row per failure text of the decoder's own rules.
TEST(ApngDecoder, EachRuleFailsWithItsText)
{
    // Valid 4 x 4 parts shared by the rows, so each file differs from a good one mainly in the
    // point its text names.
    const Bytes sig = Signature(), ihdr = Ihdr(4, 4), idat = Idat(Pixels8(4, 4, 0)), iend = Iend();
    const Bytes px22 = Pixels8(2, 2, 1);
    // Each file must reach its own rule before any other stops it. For the bounds rule, a width of
    // 3 at x 2 ends at 5 in an image of 4. For the second sequence row, fcTL 1 must be followed by
    // fdAT 2, and 3 is given.
    struct Row {
        const char* text;
        Bytes file;
    } rows[] = {
        {"bad png sig", Join({Bytes{1, 2, 3, 4, 5, 6, 7, 8}, ihdr, idat, iend})},
        {"acTL after IDAT", Join({sig, ihdr, idat, Actl(1, 0), Fctl(0, 4, 4, 0, 0), Fdat(1, px22), iend})},
        {"acTL with 0 frames", Join({sig, ihdr, Actl(0, 0), idat, iend})},
        {"fcTL before acTL", Join({sig, ihdr, Fctl(0, 4, 4, 0, 0), idat, iend})},
        {"too many frames", Join({sig, ihdr, Actl(1, 0), Fctl(0, 4, 4, 0, 0), idat, Fctl(1, 2, 2, 0, 0), iend})},
        {"invalid sequence number", Join({sig, ihdr, Actl(1, 0), Fctl(1, 4, 4, 0, 0), idat, iend})},
        {"invalid sequence number",
         Join({sig, ihdr, Actl(2, 0), Fctl(0, 4, 4, 0, 0), idat, Fctl(1, 2, 2, 0, 0), Fdat(3, px22), iend})},
        {"zero width in fcTL", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 0, 4, 0, 0), iend})},
        {"zero height in fcTL", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 4, 0, 0, 0), iend})},
        {"fcTL out of image bounds", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 3, 2, 2, 0), iend})},
        {"fcTL out of image bounds", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 3, 0, 2), iend})},
        {"invalid x_offset in fcTL for default image", Join({sig, ihdr, Actl(1, 0), Fctl(0, 2, 4, 1, 0), idat, iend})},
        {"invalid y_offset in fcTL for default image", Join({sig, ihdr, Actl(1, 0), Fctl(0, 4, 2, 0, 1), idat, iend})},
        {"invalid width in fcTL for default image", Join({sig, ihdr, Actl(1, 0), Fctl(0, 3, 4, 0, 0), idat, iend})},
        {"invalid height in fcTL for default image", Join({sig, ihdr, Actl(1, 0), Fctl(0, 4, 3, 0, 0), idat, iend})},
        {"missing fcTL", Join({sig, ihdr, Actl(1, 0), idat, Fdat(0, px22), iend})},
        {"invalid sequence number for IDAT",
         Join({sig, ihdr, Actl(2, 0), Fctl(0, 4, 4, 0, 0), Fdat(1, px22), idat, iend})},
        // "IDAT after more than one fcTL" cannot come first: a second fcTL
        // always carries a sequence number above 0.
        {"no IDAT", Join({sig, ihdr, Actl(1, 0), Fctl(0, 4, 4, 0, 0), iend})},
        {"missing fcTL chunks", Join({sig, ihdr, Actl(3, 0), idat, Fctl(0, 2, 2, 0, 0), Fdat(1, px22), iend})},
        // Mended: chunk lengths, a second acTL, a frame without data.
        {"bad acTL len", Join({sig, ihdr, Chunk("acTL", {0, 0, 0, 1}), idat, iend})},
        {"bad fcTL len", Join({sig, ihdr, Actl(1, 0), Chunk("fcTL", {0, 0, 0, 0}), idat, iend})},
        {"bad fdAT len", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 2, 0, 0), Chunk("fdAT", {0, 0}), iend})},
        {"multiple acTL", Join({sig, ihdr, Actl(1, 0), Actl(2, 0), idat, iend})},
        {"missing fdAT", Join({sig, ihdr, Actl(2, 0), Fctl(0, 4, 4, 0, 0), idat, Fctl(1, 2, 2, 0, 0), iend})},
        {"missing fdAT", Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 2, 0, 0), iend})},
        // The reader's own texts still apply.
        {"first not IHDR", Join({sig, Actl(1, 0), ihdr, idat, iend})},
        {"multiple IHDR", Join({sig, ihdr, ihdr, idat, iend})},
        {"bad IHDR len", Join({sig, Chunk("IHDR", {0, 0, 0, 1}), idat, iend})},
        {"0-pixel image", Join({sig, Ihdr(0, 4), idat, iend})},
        {"bad ctype", Join({sig, Ihdr(4, 4, 8, 7), idat, iend})},
        {"1/2/4/8/16-bit only", Join({sig, Ihdr(4, 4, 3, 6), idat, iend})},
        {"bad interlace method", Join({sig, Ihdr(4, 4, 8, 6, 2), idat, iend})},
        {"no PLTE", Join({sig, Ihdr(4, 4, 8, 3), idat, iend})},
        {"tRNS after IDAT", Join({sig, Ihdr(4, 4, 8, 2), idat, Chunk("tRNS", {0, 0, 0, 0, 0, 0}), iend})},
        {"tRNS with alpha", Join({sig, ihdr, Chunk("tRNS", {0, 0}), idat, iend})},
        {"ABCD PNG chunk not known", Join({sig, ihdr, Chunk("ABCD", {}), idat, iend})},
        {"not enough pixels", Join({sig, ihdr, Idat(Pixels8(4, 2, 0)), iend})},
    };
    for (const Row& row : rows) {
        Decoded d = Decode(row.file);
        EXPECT_FALSE(d.block) << row.text;
        // Read before the next decode can replace it. A null is shown as "(none)", so a file that
        // was wrongly accepted is easy to spot.
        const char* why = ImageReaderFailure();
        EXPECT_STREQ(row.text, why ? why : "(none)");
    }
    // The same rules hold on the ordinary PNG path.
    int w = 0, h = 0;
    // Picked by position: row 1 has to remain the "acTL after IDAT" file, or the text expected
    // below no longer fits.
    const Bytes bad = rows[1].file;
    EXPECT_EQ(nullptr, DecodeImageRgba(bad.data(), bad.size(), &w, &h));
    EXPECT_STREQ("acTL after IDAT", ImageReaderFailure());
}

// Files from the network must fail cleanly, whatever they hold.
TEST(ApngDecoder, HostileFilesFailCleanly)
{
    const Bytes sig = Signature(), ihdr = Ihdr(4, 4), idat = Idat(Pixels8(4, 4, 0)), iend = Iend();
    // A complete two-frame file, used only as the source of the two cut rows, so that the cut is
    // the one thing wrong with them.
    const Bytes good =
        Join({sig, ihdr, Actl(2, 0), Fctl(0, 4, 4, 0, 0), idat, Fctl(1, 2, 2, 1, 1), Fdat(2, Pixels8(2, 2, 1)), iend});
    Bytes hugeFdat = Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 2, 0, 0)});
    // A chunk's length comes before its type. This one claims almost 4 GB where a few bytes
    // follow, and adding it to a position in 32 bits would wrap to a small number that seems to
    // fit.
    Put32(hugeFdat, 0xFFFFFFF0u);
    hugeFdat.insert(hugeFdat.end(), {'f', 'd', 'A', 'T', 0, 0, 0, 1, 0x78, 1});
    Bytes hugeIdat = Join({sig, ihdr});
    // The largest length a signed 32-bit integer can hold, again with only four bytes of data
    // behind it.
    Put32(hugeIdat, 0x7FFFFFFFu);
    hugeIdat.insert(hugeIdat.end(), {'I', 'D', 'A', 'T', 0x78, 1, 0, 0});
    // The wrapping rows are chosen so that a 32-bit sum looks valid: x 0xFFFFFFFF plus width 2
    // gives 1, width 0xFFFFFFFE plus x 3 gives 1, and 0x80000000 twice gives 0, all within an
    // image of 4. The bounds check must therefore not rely on such a sum.
    const Bytes rows[] = {
        Bytes(good.begin(), good.begin() + 60),  // cut inside a chunk
        Bytes(good.begin(), good.end() - 12),    // no IEND
        // A frame count of 4 billion must not size a table.
        Join({sig, ihdr, Actl(0xFFFFFFFFu, 0), Fctl(0, 4, 4, 0, 0), idat, iend}),
        // Offsets that wrap around 32 bits.
        Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 2, 0xFFFFFFFFu, 0), Fdat(1, Pixels8(2, 2, 1)), iend}),
        Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 0xFFFFFFFEu, 2, 3, 0), Fdat(1, Pixels8(2, 2, 1)), iend}),
        Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 0x80000000u, 0, 0x80000000u), iend}),
        hugeFdat,
        hugeIdat,
        // Huge image, tiny data: refused before the pixel buffer is made.
        Join({sig, Ihdr(16384, 16384, 8, 0), Idat(Pixels8(1, 1, 0)), iend}),
        // Frame data too short for its rectangle.
        Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 4, 4, 0, 0), Fdat(1, Pixels8(4, 2, 1)), iend}),
        // Frame data that is not zlib.
        Join({sig, ihdr, Actl(1, 0), idat, Fctl(0, 2, 2, 0, 0), Fdat(1, Bytes{1, 2, 3, 4, 5}), iend}),
        // fdAT for the default-image frame between IDAT and IEND, then a second IDAT.
        Join({sig, ihdr, Actl(1, 0), Fctl(0, 4, 4, 0, 0), idat, Fdat(1, Pixels8(4, 4, 2)), idat, iend}),
        Bytes{},
        Bytes{137, 80, 78, 71},
    };
    // The rows carry no text, so this number is what identifies a failing one. Only the refusal is
    // checked, not the reason given.
    int i = 0;
    for (const Bytes& file : rows) {
        Decoded d = Decode(file);
        EXPECT_FALSE(d.block) << "row " << i;
        int w = 0, h = 0;
        // The same bytes go through the plain path as well, since both entrances have to refuse
        // them.
        unsigned char* plain = DecodeImageRgba(file.data(), file.size(), &w, &h);
        EXPECT_EQ(nullptr, plain) << "row " << i;
        // Normally passes null. If a file was accepted against expectation, its block is still
        // released.
        FreeDecodedImage(plain);
        ++i;
    }
}

namespace {

// Composes frame after frame per APNG rules (pixels are either opaque or
// clear, so "over" needs no arithmetic) and returns every shown canvas.
std::vector<Bytes> Compose(const Decoded& d)
{
    // Reads the directory without checking for one, so the block must be valid and its offset not
    // 0.
    const uint32_t count = Le32(d.block.get() + d.offset + 4);
    const bool hidden = Le32(d.block.get() + d.offset + 8) == 0;  // flag 0: default image not a frame
    // The width is converted first, which makes the whole product a size_t calculation.
    const size_t canvasBytes = size_t(d.width) * d.height * 4;
    const unsigned char* pixels = d.block.get() + canvasBytes;
    Bytes canvas(canvasBytes, 0);
    std::vector<Bytes> shown;
    for (uint32_t i = 0; i < count; ++i) {
        const Record r = RecordAt(d, i);
        // Taken before the pointer moves on, so src stays at this frame's pixels while pixels
        // advances to the next frame's. Frame 1 leaves pixels alone when it is the default image,
        // because its data lies in front of that area.
        const unsigned char* src = pixels;
        if (i == 0 && !hidden)
            src = d.block.get();  // the default image is frame 1
        else
            pixels += size_t(r.w) * r.h * 4;
        // Kept for dispose 2, which puts back what was there before this frame was drawn.
        const Bytes before = canvas;
        for (uint32_t y = 0; y < r.h; ++y)
            for (uint32_t x = 0; x < r.w; ++x) {
                const unsigned char* s = src + (size_t(y) * r.w + x) * 4;
                // Turns a position inside the frame into one on the canvas. On a canvas 12 wide,
                // the first pixel of a frame at (2,1) goes to byte (1 * 12 + 2) * 4 = 56.
                unsigned char* t = &canvas[((r.y + y) * size_t(d.width) + r.x + x) * 4];
                // Blend 0 replaces the canvas pixel even with a clear one; blend 1 leaves the
                // canvas as it is wherever the frame is clear.
                if (r.blend == 0 || s[3] == 255) std::memcpy(t, s, 4);
            }
        // Must come before the disposal below, which only prepares the canvas for the next frame
        // and is not part of what this one shows.
        shown.push_back(canvas);
        // With dispose 0 the condition fails at once and the frame stays. Otherwise only the
        // frame's own rectangle is touched: 1 clears it and 2 restores the saved pixels.
        for (uint32_t y = 0; y < r.h && r.dispose; ++y)
            for (uint32_t x = 0; x < r.w; ++x) {
                const size_t at = ((r.y + y) * size_t(d.width) + r.x + x) * 4;
                for (int k = 0; k < 4; ++k) canvas[at + k] = r.dispose == 1 ? 0 : before[at + k];
            }
    }
    return shown;
}

}  // namespace

TEST(ApngDecoder, FilesOfOtherWritersDecodeToTheirFrames)
{
    // One set of finished canvases serves all three files. Writers may cut frames into different
    // rectangles, so the composed pictures are compared and not the stored frame pixels.
    const Bytes frames = ReadData("anim_frames.rgba");
    const size_t frameBytes = 12 * 10 * 4;
    // Three canvases of 12 * 10 * 4 = 480 bytes. A missing or short fixture stops the test here,
    // before the slices below would read past its end.
    ASSERT_EQ(3 * frameBytes, frames.size());
    struct Row {
        const char* file;
        uint32_t plays;
        uint32_t flag;
        uint16_t num[3], den[3];
    } rows[] = {
        {"anim_apngasm.png", 2, 1, {1, 1, 1}, {20, 20, 20}},
        {"anim_pil.png", 0, 1, {100, 150, 200}, {1000, 1000, 1000}},
        {"anim_pil_hidden.png", 3, 0, {100, 100, 100}, {1000, 1000, 1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const Bytes file = ReadData(row.file);
        Decoded d = Decode(file);
        ASSERT_TRUE(d.block) << ImageReaderFailure();
        ASSERT_EQ(12, d.width);
        ASSERT_EQ(10, d.height);
        // Checked before dir is used: with an offset of 0 it would point at pixels.
        ASSERT_NE(0u, d.offset);
        const unsigned char* dir = d.block.get() + d.offset;
        EXPECT_EQ(kApngMarker, Le32(dir));
        EXPECT_EQ(3u, Le32(dir + 4));
        EXPECT_EQ(row.flag, Le32(dir + 8));
        EXPECT_EQ(row.plays, Le32(dir + 12));
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(row.num[i], RecordAt(d, i).num);
            EXPECT_EQ(row.den[i], RecordAt(d, i).den);
        }
        const std::vector<Bytes> shown = Compose(d);
        // Guards the indexing in the loop below, which expects one canvas per frame.
        ASSERT_EQ(3u, shown.size());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Slice(frames.data() + i * frameBytes, frameBytes), shown[i]) << "frame " << i;
    }
    const Bytes hiddenDefault = ReadData("anim_pil_default.rgba");
    const Bytes hiddenFile = ReadData("anim_pil_hidden.png");
    Decoded d = Decode(hiddenFile);
    ASSERT_TRUE(d.block);
    // With flag 0 the default image is no frame of the animation, so the composed canvases above
    // never show it. It is still decoded, at the start of the block.
    EXPECT_EQ(hiddenDefault, Slice(d.block.get(), frameBytes));
}

TEST(GifFrames, DisposeToPreviousDecodesAsShown)
{
    const Bytes file = ReadData("dispose3.gif");
    const Bytes expected = ReadData("dispose3_frames.rgba");
    // Five frames of 4 x 4 pixels with 4 bytes each, 320 bytes. An empty buffer from a missing
    // fixture ends the test here.
    ASSERT_EQ(5u * 4 * 4 * 4, expected.size());
    // ClampGifDisposal is given writable data, so it gets a copy and the decode below starts from
    // the untouched file.
    Bytes copy = file;
    EXPECT_EQ(2, ClampGifDisposal(copy.data(), copy.size()));

    int* delays = nullptr;
    int w = 0, h = 0, count = 0;
    BlockPtr frames(DecodeGifFrames(file.data(), file.size(), &delays, &w, &h, &count));
    ASSERT_TRUE(frames) << ImageReaderFailure();
    EXPECT_EQ(4, w);
    EXPECT_EQ(4, h);
    ASSERT_EQ(5, count);
    // The frames lie one after another without gaps, each 64 bytes, so the whole animation is
    // compared in one go.
    EXPECT_EQ(expected, Slice(frames.get(), expected.size()));
    ASSERT_NE(nullptr, delays);
    const int ms[] = {100, 200, 300, 400, 500};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ms[i], delays[i]);
    // The delays are a block of their own, apart from the pixels that BlockPtr releases, and have
    // to be given back separately through the same function.
    FreeDecodedImage(delays);
    // The caller's data is left as it was.
    EXPECT_EQ(ReadData("dispose3.gif"), file);
}
