// Composition of APNG frames from the decoder's block, the frame pixel
// conversion and the size limits, on blocks built here byte by byte. Free
// of <windows.h>: built under Wine and natively with the sanitizers, where
// a directory that lies must not make anything read past the block.
#include "ui/lists/AnimationLimits.h"
#include "ui/lists/ApngComposer.h"
#include "ui/lists/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace VexaUI;

namespace {

// Checks how APNG frames are composed onto a canvas, how delays and pixels are converted, and
// which sizes are refused. TBlock turns a default image and a list of TFrameData into a pixel
// area, 24-byte records and the view that CApngComposer takes. ComposeAll then calls Begin once
// and NextFrame until it returns null, and gives back a copy of each canvas for comparison with
// literal words. Tests of false directories change the view or leave out pixels after the same
// construction. Words and bytes are exchanged by memcpy, so the word layout assumes a
// little-endian machine.
typedef std::vector<uint32_t> Pixels;  // 0xAABBGGRR words: bytes R, G, B, A in memory order

uint32_t Rgba(int r, int g, int b, int a)
{
    // Converted to unsigned before shifting, as 255 << 24 does not fit a signed int. Rgba(10, 20,
    // 30, 128) gives 0x801E140A.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

const uint32_t kRed = Rgba(255, 0, 0, 255), kGreen = Rgba(0, 255, 0, 255), kBlue = Rgba(0, 0, 255, 255);
// Magenta fills default images that must stay hidden, so a composer that shows one produces a
// colour no expected canvas contains.
const uint32_t kClear = 0, kMagenta = Rgba(255, 0, 255, 255);

// The rectangle and the pixels are independent: own normally holds w * h words, and a shorter list
// is how a test makes a record promise more than the block has.
struct TFrameData {
    uint32_t x, y, w, h;
    uint8_t dispose, blend;
    Pixels own;  // empty: no pixels of its own
};

// A block laid out as the decoder lays it out: the default image, the
// frames' own pixels, then (separately) the directory entries.
struct TBlock {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> records;
    TApngBlockView view;

    // Writes the default image first, then each frame's own pixels in order. A frame with an empty
    // list still gets a record but adds nothing to the pixel area.
    TBlock(uint32_t w, uint32_t h, const Pixels& defaultImage, const std::vector<TFrameData>& frames, bool flag1)
    {
        Append(defaultImage);
        for (const TFrameData& f : frames) {
            Append(f.own);
            // Width, height, x and y go to offsets 0, 4, 8 and 12, the two 16-bit delay parts to
            // 16 and 18, dispose to 20 and blend to 21. The zeroed array supplies the high bytes
            // of the delay.
            unsigned char r[24] = {};
            Put32(r, f.w);
            Put32(r + 4, f.h);
            Put32(r + 8, f.x);
            Put32(r + 12, f.y);
            r[16] = 1;  // 1/100 s
            r[18] = 100;
            r[20] = f.dispose;
            r[21] = f.blend;
            records.insert(records.end(), r, r + 24);
        }
        // The pointers are taken only after the last append, since a growing vector may move its
        // storage. A copied or moved TBlock needs them set again.
        view.pixels = pixels.data();
        view.pixelBytes = pixels.size();
        view.records = records.data();
        view.frameCount = uint32_t(frames.size());
        view.canvasWidth = w;
        view.canvasHeight = h;
        view.firstFrameIsDefault = flag1;
    }
    void Append(const Pixels& p)
    {
        const size_t at = pixels.size();
        pixels.resize(at + p.size() * 4);
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!p.empty()) std::memcpy(pixels.data() + at, p.data(), p.size() * 4);
    }
    // Stores the low byte first whatever the machine's order: 0x00000102 becomes 02 01 00 00.
    static void Put32(unsigned char* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
};

// Every canvas the composer produces, as words.
std::vector<Pixels> ComposeAll(const TBlock& block)
{
    // Stays empty when Begin refuses the block, so such a block cannot match a list of expected
    // canvases.
    std::vector<Pixels> out;
    CApngComposer composer;
    if (!composer.Begin(block.view)) return out;
    const size_t count = size_t(block.view.canvasWidth) * block.view.canvasHeight;
    TApngFrameControl control;
    // Each canvas is copied before the next call, so the collected list does not depend on how
    // long the returned pointer stays valid.
    while (const unsigned char* canvas = composer.NextFrame(&control)) {
        Pixels p(count);
        std::memcpy(p.data(), canvas, count * 4);
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(ApngComposer, DisposeAndBlendOperations)
{
    // Over opaque blue the weights are 128 * 255 = 32640 for red and 127 * 255 = 32385 for blue,
    // of 65025 in total, which gives red 128 and blue 127. In the last case 255 * 32640 / 48896 =
    // 170.2 and 255 * 16256 / 48896 = 84.8 are cut to 170 and 84.
    const uint32_t halfRed = Rgba(255, 0, 0, 128);
    // Each expected canvas is the one shown with its frame, before that frame's dispose operation.
    // The effect of the dispose shows only in the next canvas, which is why some cases end with a
    // fully clear OVER frame that draws nothing itself.
    struct Case {
        const char* what;
        std::vector<TFrameData> frames;
        std::vector<Pixels> expected;
    } cases[] = {
        {"SOURCE replaces, clear pixels too; NONE keeps",
         {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kRed, kGreen}},
          {1, 0, 1, 1, kApngDisposeNone, kApngBlendSource, {kClear}}},
         {{kRed, kGreen}, {kRed, kClear}}},
        {"BACKGROUND clears the frame's rectangle only",
         {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kRed, kGreen}},
          {1, 0, 1, 1, kApngDisposeBackground, kApngBlendSource, {kBlue}},
          {0, 0, 1, 1, kApngDisposeNone, kApngBlendOver, {Rgba(0, 0, 0, 0)}}},
         {{kRed, kGreen}, {kRed, kBlue}, {kRed, kClear}}},
        {"PREVIOUS restores the canvas from before the frame",
         {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kRed, kGreen}},
          {0, 0, 2, 1, kApngDisposePrevious, kApngBlendSource, {kBlue, kBlue}},
          {1, 0, 1, 1, kApngDisposeNone, kApngBlendOver, {Rgba(0, 0, 0, 0)}}},
         {{kRed, kGreen}, {kBlue, kBlue}, {kRed, kGreen}}},
        {"a first frame marked PREVIOUS acts as BACKGROUND, and blends as SOURCE",
         {{0, 0, 1, 1, kApngDisposePrevious, kApngBlendOver, {halfRed}},
          {1, 0, 1, 1, kApngDisposeNone, kApngBlendSource, {kGreen}}},
         {{halfRed, kClear}, {kClear, kGreen}}},
        {"OVER of half-transparent red on opaque blue keeps each channel in place",
         {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kBlue, kBlue}},
          {0, 0, 1, 1, kApngDisposeNone, kApngBlendOver, {halfRed}}},
         {{kBlue, kBlue}, {Rgba(128, 0, 127, 255), kBlue}}},
        {"OVER: a clear source keeps the canvas, a clear canvas takes the source",
         {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kRed, kClear}},
          {0, 0, 2, 1, kApngDisposeNone, kApngBlendOver, {Rgba(9, 9, 9, 0), Rgba(10, 20, 30, 128)}}},
         {{kRed, kClear}, {kRed, Rgba(10, 20, 30, 128)}}},
        {"OVER of two translucent pixels",
         {{0, 0, 1, 1, kApngDisposeNone, kApngBlendSource, {Rgba(0, 0, 255, 128)}},
          {0, 0, 1, 1, kApngDisposeNone, kApngBlendOver, {Rgba(255, 0, 0, 128)}}},
         // u = 32640, v = 127 * 128 = 16256, t = 48896
         {{Rgba(0, 0, 255, 128)}, {Rgba(170, 0, 84, 191)}}},
    };
    for (const Case& c : cases) {
        // The canvas is one row high and as wide as the first expected list, so each expected list
        // needs the same length.
        const uint32_t w = uint32_t(c.expected[0].size());
        TBlock block(w, 1, Pixels(w, kMagenta), c.frames, false);
        EXPECT_EQ(c.expected, ComposeAll(block)) << c.what;
    }
}

TEST(ApngComposer, DirectoryFlagDecidesWhereTheFirstFrameComesFrom)
{
    // Flag 1: the first frame has no pixels of its own, it is the default
    // image; the next frame's pixels follow the default image directly.
    TBlock shown(2, 1, {kRed, kGreen},
                 {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {}},
                  {1, 0, 1, 1, kApngDisposeNone, kApngBlendSource, {kBlue}}},
                 true);
    // The pixel area is three words: frame 1 starts at byte 8, right after the default image.
    EXPECT_EQ((std::vector<Pixels>{{kRed, kGreen}, {kRed, kBlue}}), ComposeAll(shown));

    // Flag 0: the default image is skipped, never taken as frame 0, and the
    // frames after it do not shift.
    TBlock hidden(2, 1, {kMagenta, kMagenta},
                  {{0, 0, 2, 1, kApngDisposeNone, kApngBlendSource, {kRed, kGreen}},
                   {1, 0, 1, 1, kApngDisposeNone, kApngBlendSource, {kBlue}}},
                  false);
    // Same canvases from five words: here frame 0 starts at byte 8 and frame 1 at byte 16.
    EXPECT_EQ((std::vector<Pixels>{{kRed, kGreen}, {kRed, kBlue}}), ComposeAll(hidden));
}

// Begin has to return false for each block, and NextFrame has to return null after the refusal.
TEST(ApngComposer, DirectoriesThatLieAreRefusedBeforeAnyPixelIsRead)
{
    const Pixels two = {kRed, kGreen};
    struct Case {
        const char* what;
        TBlock block;
    };
    std::vector<Case> cases;
    // x 1 plus width 2 is 3, one more than the canvas width.
    cases.push_back({"rectangle past the right edge", TBlock(2, 1, two, {{1, 0, 2, 1, 0, 0, two}}, false)});
    // In 32 bits 0xFFFFFFFF + 2 is 1, which would pass as inside a canvas of width 2, so the sum
    // needs a wider type or a subtraction.
    cases.push_back({"offset that wraps 32 bits", TBlock(2, 1, two, {{0xFFFFFFFFu, 0, 2, 1, 0, 0, two}}, false)});
    cases.push_back({"rectangle past the bottom", TBlock(2, 1, two, {{0, 1, 1, 1, 0, 0, {kRed}}}, false)});
    // The frame needs 8 bytes after the default image, but only 4 follow it.
    cases.push_back({"pixels past the pixel area", TBlock(2, 1, two, {{0, 0, 2, 1, 0, 0, {kRed}}}, false)});
    // The second frame would start at byte 16, exactly where the pixel area ends.
    cases.push_back({"frames without data of their own, flag 0",
                     TBlock(2, 1, two, {{0, 0, 2, 1, 0, 0, two}, {0, 0, 2, 1, 0, 0, {}}}, false)});
    // The default image has the canvas size, so a first frame taken from it cannot be 1 x 1 here.
    cases.push_back({"flag 1 with a first frame smaller than the canvas",
                     TBlock(2, 1, two, {{0, 0, 1, 1, 0, 0, {}}, {0, 0, 1, 1, 0, 0, {kRed}}}, true)});
    cases.push_back({"no frames", TBlock(2, 1, two, {}, false)});
    TBlock noDefault(2, 1, {}, {{0, 0, 1, 1, 0, 0, {}}}, true);
    cases.push_back({"no default image in the block", noDefault});
    TBlock huge(2, 1, two, {{0, 0, 2, 1, 0, 0, two}}, false);
    // Only the view grows: 5000 * 5000 * 4 is 100,000,000 bytes against a limit of 67,108,864,
    // while the vector still holds two small images.
    huge.view.canvasWidth = 5000;
    huge.view.canvasHeight = 5000;
    cases.push_back({"canvas past the frame limit", huge});
    TBlock many(2, 1, two, {{0, 0, 2, 1, 0, 0, two}}, false);
    // One 8-byte canvas for each of 0x40000000 frames makes 8 GiB, a product that would wrap to 0
    // in 32 bits.
    many.view.frameCount = 0x40000000;
    cases.push_back({"frame count past the animation limit", many});
    for (Case& c : cases) {
        // The views point into the vectors, which moved with the cases.
        c.block.view.pixels = c.block.pixels.data();
        c.block.view.records = c.block.records.empty() ? nullptr : c.block.records.data();
        CApngComposer composer;
        EXPECT_FALSE(composer.Begin(c.block.view)) << c.what;
        TApngFrameControl control;
        EXPECT_EQ(nullptr, composer.NextFrame(&control)) << c.what;
    }
}

TEST(ApngComposer, DelaysAndFirstFrameRules)
{
    // The result is num * 1000 / den, rounded down, with a denominator of 0 taken as 100. So 1/0
    // is 10 ms and 1/3 is 333 ms, while a numerator of 0 stays 0 with no minimum applied.
    struct Case {
        uint16_t num, den;
        int ms;
    } delays[] = {{1, 0, 10}, {0, 100, 0}, {0, 0, 0}, {1, 3, 333}, {3, 10, 300}, {2, 100, 20}, {65535, 1, 65535000}};
    for (const Case& c : delays) EXPECT_EQ(c.ms, ApngDelayMilliseconds(c.num, c.den)) << c.num << "/" << c.den;

    // The record says PREVIOUS and OVER; the control handed out has to carry the operations really
    // used for a first frame, with the delay unchanged at 1/100.
    TBlock block(1, 1, {kRed}, {{0, 0, 1, 1, kApngDisposePrevious, kApngBlendOver, {kGreen}}}, false);
    CApngComposer composer;
    ASSERT_TRUE(composer.Begin(block.view));
    TApngFrameControl control = {};
    ASSERT_NE(nullptr, composer.NextFrame(&control));
    EXPECT_EQ(kApngDisposeBackground, control.disposeOp);
    EXPECT_EQ(kApngBlendSource, control.blendOp);
    EXPECT_EQ(1u, control.delayNum);
    EXPECT_EQ(100u, control.delayDen);
}

TEST(FramePixels, PremultipliedBgraAndTheMask)
{
    const Pixels src = {Rgba(255, 0, 255, 255), Rgba(255, 0, 0, 128), Rgba(10, 20, 30, 0), Rgba(200, 100, 50, 255)};
    // The mask is compared with the converted word, alpha included, and a match becomes 0.
    // Half-transparent red turns into 0x80800000 because 255 * 128 / 255 = 128, so that is the
    // mask that removes it. A mask of 0 removes nothing.
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> bgra;  // 0xAARRGGBB words
    } cases[] = {
        {0, {0xFFFF00FF, 0x80800000, 0x00000000, 0xFFC86432}},
        {0xFFFF00FF, {0x00000000, 0x80800000, 0x00000000, 0xFFC86432}},
        // Six digits: alpha 0, which no converted pixel has with colour.
        {0x00FF00FF, {0xFFFF00FF, 0x80800000, 0x00000000, 0xFFC86432}},
        {0x80800000, {0xFFFF00FF, 0x00000000, 0x00000000, 0xFFC86432}},
    };
    for (const Case& c : cases) {
        // Filled with a value no case expects, so a pixel left unwritten is noticed.
        std::vector<uint32_t> out(src.size(), 0xDEADBEEF);
        // The size is a count of pixels, 4 here, not of bytes.
        ConvertToPremultipliedBgra(reinterpret_cast<const unsigned char*>(src.data()),
                                   reinterpret_cast<unsigned char*>(out.data()), src.size(), c.mask);
        EXPECT_EQ(c.bgra, out) << std::hex << c.mask;
    }
}

TEST(AnimationLimits, CanvasAndFrameLimits)
{
    EXPECT_EQ(uint64_t(4096) * 4096 * 4, AnimationCanvasBytes(4096, 4096));
    EXPECT_EQ(0u, AnimationCanvasBytes(4097, 4096));
    EXPECT_EQ(0u, AnimationCanvasBytes(0, 10));
    EXPECT_EQ(0u, AnimationCanvasBytes(uint64_t(1) << 32, 1));
    // Two canvases of 64 MiB make 128 MiB, the most that is accepted; a third is refused.
    EXPECT_TRUE(AnimationFitsLimits(4096, 4096, 2));
    EXPECT_FALSE(AnimationFitsLimits(4096, 4096, 3));
    EXPECT_FALSE(AnimationFitsLimits(10, 10, 0));
    // Pins the bound exactly: 32 Mi frames of 4 bytes are 128 MiB, and a single frame more is too
    // many.
    EXPECT_TRUE(AnimationFitsLimits(1, 1, uint64_t(32) << 20));
    EXPECT_FALSE(AnimationFitsLimits(1, 1, (uint64_t(32) << 20) + 1));
    EXPECT_FALSE(AnimationFitsLimits(65535, 65535, 1));
}
