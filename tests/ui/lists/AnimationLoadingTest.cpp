// The animation controls' own description parser, and where their bytes
// come from: the resource folder or the skin archive, then the name as a
// path; what is no animation falls back to a still image.
#include <gtest/gtest.h>

#include <string>

#include "AnimationTestSupport.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/AnimationBytes.h"
#include "ui/lists/AnimationDescription.h"
#include "ui/lists/ApngAnim.h"
#include "ui/lists/RotateImage.h"

using namespace VexaUI;
using namespace animtest;

namespace {

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Bytes(const CAnimationBytes& b)
{
    return b.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

// Runs with the data folder as the current directory (the resource folder
// is empty, so relative names are read from there).
class DataFolder {
public:
    DataFolder()
    {
        wchar_t old[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, old);
        m_old = old;
        ::SetCurrentDirectoryW(DataPath(L"").c_str());
    }
    ~DataFolder() { ::SetCurrentDirectoryW(m_old.c_str()); }

private:
    std::wstring m_old;
};

}  // namespace

TEST(AnimationDescription, ParserTable)
{
    const RECT none = {0, 0, 0, 0};
    struct Row {
        const wchar_t* text;
        const wchar_t* name;
        RECT dest, source, corner;
        BYTE fade;
        bool hole, xtiled, ytiled;
        DWORD mask;
    } rows[] = {
        {L"a.gif", L"a.gif", none, none, none, 255, false, false, false, 0},
        {L"file='a.gif' dest='10,10,60,60'", L"a.gif", {10, 10, 60, 60}, none, none, 255, false, false, false, 0},
        {L"file='a.gif' mask='#FFFF00FF'", L"a.gif", none, none, none, 255, false, false, false, 0xFFFF00FF},
        {L"file='a.gif' mask='FF00FF'", L"a.gif", none, none, none, 255, false, false, false, 0x00FF00FF},
        {L"file='a.gif' source='1,2,3,4' corner='5,6,7,8' fade='128' hole='true' xtiled='true' ytiled='TRUE'",
         L"a.gif",
         none,
         {1, 2, 3, 4},
         {5, 6, 7, 8},
         128,
         true,
         true,
         false,
         0},
        {L"scale9='2,2,2,2' file='b.png'", L"b.png", none, none, {2, 2, 2, 2}, 255, false, false, false, 0},
        // A key and '=' without a quote: parsed no further, the whole text is the name.
        {L"file=a.gif dest='1,1,2,2'", L"file=a.gif dest='1,1,2,2'", none, none, none, 255, false, false, false, 0},
        {L"file = 'a.gif'", L"a.gif", none, none, none, 255, false, false, false, 0},
        // No space after the closing quote ends the reading.
        {L"file='a.gif'dest='1,1,2,2'", L"a.gif", none, none, none, 255, false, false, false, 0},
        {L"file='a.gif' dest='1,1,2,2", L"a.gif", none, none, none, 255, false, false, false, 0},
        {L"file='' dest='1,2,3,4'", L"file='' dest='1,2,3,4'", {1, 2, 3, 4}, none, none, 255, false, false, false, 0},
        {L"res='7' restype='PNG' file='c.gif'", L"c.gif", none, none, none, 255, false, false, false, 0},
        {L"file='a.gif'  dest='1,2,3,4'", L"a.gif", {1, 2, 3, 4}, none, none, 255, false, false, false, 0},
        {L"File='a.gif'", L"File='a.gif'", none, none, none, 255, false, false, false, 0},
        {L"dest", L"dest", none, none, none, 255, false, false, false, 0},
        {L"", L"", none, none, none, 255, false, false, false, 0},
    };
    for (const Row& r : rows) {
        TImageSpec spec;
        DWORD mask = 0;
        ParseAnimationDescription(r.text, spec, &mask);
        const std::wstring text = r.text;
        EXPECT_STREQ(r.text, spec.sDrawString.GetData());
        EXPECT_STREQ(r.name, spec.sImageName.GetData()) << std::string(text.begin(), text.end());
        EXPECT_TRUE(r.dest == spec.rcDestOffset) << std::string(text.begin(), text.end());
        EXPECT_TRUE(r.source == spec.rcBmpPart) << std::string(text.begin(), text.end());
        EXPECT_TRUE(r.corner == spec.rcCorner) << std::string(text.begin(), text.end());
        EXPECT_EQ(r.fade, spec.uFade);
        EXPECT_EQ(r.hole, spec.bHole);
        EXPECT_EQ(r.xtiled, spec.bTiledX);
        EXPECT_EQ(r.ytiled, spec.bTiledY);
        EXPECT_EQ(r.mask, mask);
    }
    // Keys not given keep what the record held.
    TImageSpec spec;
    DWORD mask = 0;
    ParseAnimationDescription(L"file='a.gif' dest='1,2,3,4' fade='9'", spec, &mask);
    ParseAnimationDescription(L"file='b.gif'", spec, &mask);
    EXPECT_STREQ(L"b.gif", spec.sImageName.GetData());
    EXPECT_TRUE((RECT{1, 2, 3, 4}) == spec.rcDestOffset);
    EXPECT_EQ(9, spec.uFade);
}

TEST(AnimationBytes, ResourceFolderThenPath)
{
    const std::string gif = Fixture(L"gif_delays.gif");
    CAnimationBytes bytes;
    {
        DataFolder cwd;
        ASSERT_TRUE(bytes.Read(L"gif_delays.gif"));
        EXPECT_EQ(gif, Bytes(bytes));
        EXPECT_EQ(0, bytes.Data()[bytes.Size()]) << "a terminating zero after the bytes";
    }
    ASSERT_TRUE(bytes.Read(DataPath(L"gif_delays.gif").c_str()));
    EXPECT_EQ(gif, Bytes(bytes));
    EXPECT_FALSE(bytes.Read(L"no_such_file.gif"));
    EXPECT_TRUE(bytes.IsEmpty());
    EXPECT_FALSE(bytes.Read(L""));

    const std::wstring dir = vexatest::MakeTempDir(L"anim");
    const std::wstring empty = dir + L"empty.gif";
    HANDLE h = ::CreateFileW(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ::CloseHandle(h);
    EXPECT_FALSE(bytes.Read(empty.c_str())) << "a file of size 0 gives no bytes";
    vexatest::RemoveTree(dir);
}

TEST(AnimationBytes, StillImagesFallBack)
{
    // A PNG given to the GIF player, and a file that is no image at all: the
    // description becomes the still background image.
    CWindowManagerUI manager;
    CPeek<CGifAnimUI> gif;
    gif.SetManager(&manager, nullptr, false);
    const std::wstring png = DataPath(L"still_3x2.png");
    gif.SetAnimationImage(png.c_str());
    EXPECT_EQ(0, gif.FrameCount());
    EXPECT_FALSE(gif.Playing());
    ASSERT_NE(nullptr, gif.Record().pImageInfo) << "loaded as a still image";
    CCanvas canvas(6, 4, 0xFF111111);
    PaintInto(gif, canvas, RECT{0, 0, 6, 4});
    EXPECT_EQ(0xFF0A141Eu, canvas.At(1, 1));
    EXPECT_EQ(0xFF0A141Eu, canvas.At(5, 3)) << "stretched over the control";

    // A plain PNG in the APNG player loads without frames and shows still;
    // auto size still takes the picture's size.
    CPeek<CApngAnimUI> apng;
    apng.SetManager(&manager, nullptr, false);
    apng.SetAttribute(L"autosize", L"true");
    apng.SetAttribute(L"bkimage", png.c_str());
    EXPECT_EQ(0, apng.FrameCount());
    EXPECT_EQ(3, apng.GetFixedWidth());
    EXPECT_EQ(2, apng.GetFixedHeight());
    CCanvas still(6, 4, 0xFF111111);
    PaintInto(apng, still, RECT{0, 0, 6, 4});
    EXPECT_EQ(0xFF0A141Eu, still.At(4, 2));

    // A load that found nothing, then a plain PNG: the new description is
    // loaded afresh, not taken for the missing one.
    CPeek<CApngAnimUI> after;
    after.SetManager(&manager, nullptr, false);
    after.SetAnimationImage(L"no_such_picture.png");
    CCanvas missing(6, 4, 0xFF111111);
    PaintInto(after, missing, RECT{0, 0, 6, 4});
    EXPECT_EQ(0xFF111111u, missing.At(1, 1));
    after.SetAnimationImage(png.c_str());
    CCanvas found(6, 4, 0xFF111111);
    PaintInto(after, found, RECT{0, 0, 6, 4});
    EXPECT_EQ(0xFF0A141Eu, found.At(1, 1));

    gif.SetManager(nullptr, nullptr, false);
    apng.SetManager(nullptr, nullptr, false);
    after.SetManager(nullptr, nullptr, false);
}

// Sets the process-wide skin archive, so it runs last.
TEST(AnimationBytes, ZArchiveEntriesThenPath)
{
    static const std::string archive = Fixture(L"anim_skin.zip");  // must outlive the archive
    ASSERT_FALSE(archive.empty());
    CWindowManagerUI::SetSkinArchive(archive.data(), DWORD(archive.size()), "vexa-anim");
    ASSERT_NE(nullptr, CWindowManagerUI::GetCachedSkinArchive());

    CAnimationBytes bytes;
    ASSERT_TRUE(bytes.Read(L"anim/gif_delays.gif")) << "entry names ignore letter case";
    EXPECT_EQ(Fixture(L"gif_delays.gif"), Bytes(bytes));
    // Not in the archive: the name as a path of its own.
    ASSERT_TRUE(bytes.Read(DataPath(L"still_3x2.png").c_str()));
    EXPECT_EQ(Fixture(L"still_3x2.png"), Bytes(bytes));
    {
        // The resource folder is not consulted while an archive is configured,
        // but a relative name is still a path from the current directory.
        DataFolder cwd;
        EXPECT_TRUE(bytes.Read(L"gif_mask.gif"));
    }
    EXPECT_FALSE(bytes.Read(L"Anim/missing.gif"));

    // The players and the rotating image read from the archive.
    CPeek<CApngAnimUI> apng;
    apng.SetAnimationImage(L"file='ANIM/APNG_OPS.PNG'");
    EXPECT_EQ(5, apng.FrameCount());
    CPeek<CGifAnimUI> gif;
    gif.SetAnimationImage(L"Anim/Gif_Delays.GIF");
    EXPECT_EQ(3, gif.FrameCount());
}
