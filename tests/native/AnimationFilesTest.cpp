// The animation test files, good and hostile, through the controls' chain
// under the sanitizers: the good ones give their frames, the hostile ones are
// refused, none reads out of bounds.
#include "AnimationChain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadFile(const std::string& name)
{
    std::ifstream in(std::string(VEXA_ANIMATION_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(AnimationFiles, GoodAndHostileFiles)
{
    struct Case {
        const char* file;
        int frames;
    } cases[] = {
        {"apng_ops.png", 5},
        {"apng_hidden.png", 3},
        {"anim_big.png", 8},
        {"still_3x2.png", 0},
        {"gif_delays.gif", 3},
        {"anim_big.gif", 8},
        {"hostile_truncated.png", -1},
        {"hostile_huge_canvas.png", -1},
        {"hostile_huge_canvas.gif", -1},
        {"hostile_many_frames.gif", -1},
        {"hostile_int_overflow.gif", -1},
        {"hostile_no_fdat.png", -1},
        {"hostile_actl_lies.png", -1},
        {"hostile_frame_outside.png", -1},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> data = ReadFile(c.file);
        ASSERT_FALSE(data.empty()) << c.file;
        EXPECT_EQ(c.frames, animationchain::DecodeLikeTheControls(data.data(), data.size())) << c.file;
    }
    // The reader keeps what it decoded before the cut: no more than whole frames.
    const std::vector<unsigned char> cut = ReadFile("hostile_truncated.gif");
    EXPECT_LE(animationchain::DecodeLikeTheControls(cut.data(), cut.size()), 3);
}

TEST(AnimationFiles, EveryCutOfAGoodFileFailsCleanly)
{
    // Every byte prefix of a good file: a cut anywhere fails or decodes, never more.
    for (const char* name : {"apng_ops.png", "apng_hidden.png", "gif_delays.gif"}) {
        const std::vector<unsigned char> data = ReadFile(name);
        for (size_t n = 0; n < data.size(); ++n) {
            std::vector<unsigned char> prefix(data.begin(), data.begin() + long(n));
            animationchain::DecodeLikeTheControls(prefix.data(), prefix.size());
        }
    }
}
