// Flag and advertisement images: cache file names, downloads from the local
// test service, and SVG flags rasterised to PNG (decoded again with GDI+).
#include "client/services/account/FlagImages.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestService.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/account/ServiceRecords.h"
#include "test_support.h"

namespace {

using vexatest::TestService;

bool WriteFile(const std::wstring& path, const std::string& data)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Straight (not premultiplied) ARGB pixels of a decoded image.
struct Decoded {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(UINT x, UINT y) const { return argb[y * width + x]; }
};

bool DecodeWithGdiplus(const std::wstring& path, Decoded& out)
{
    using namespace Gdiplus;
    Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Ok) return false;
    out.width = bitmap.GetWidth();
    out.height = bitmap.GetHeight();
    Rect rect(0, 0, out.width, out.height);
    BitmapData data;
    if (bitmap.LockBits(&rect, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return false;
    out.argb.resize(out.width * out.height);
    for (UINT y = 0; y < out.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                                static_cast<ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + out.width, out.argb.begin() + y * out.width);
    }
    bitmap.UnlockBits(&data);
    return true;
}

int Alpha(uint32_t p)
{
    return p >> 24;
}
int Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
int Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
int Blue(uint32_t p)
{
    return p & 0xFF;
}

class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

class FlagImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = vexatest::MakeTempDir(L"flags");
        ASSERT_FALSE(dir.empty());
        RecordsLockGuard guard;
        savedProgramDirectory = ProgramDirectory;
        ProgramDirectory = dir;
    }
    void TearDown() override
    {
        {
            RecordsLockGuard guard;
            ProgramDirectory = savedProgramDirectory;
        }
        vexatest::RemoveTree(dir);
    }

    std::wstring dir;
    std::wstring savedProgramDirectory;
};

// A name of the pieces downloads are written to is refused too: it is
// never read as a file.
TEST_F(FlagImagesTest, CacheNamesThatCouldLeaveTheFolderAreRefused)
{
    struct Case {
        const wchar_t* name;
        bool safe;
    } cases[] = {
        {L"CN.png", true},      {L"ad.gif?v=2", true},
        {L"..png", true},       {L"CONSOLE.png", true},
        {L"COM10.png", true},   {L"", false},
        {L".", false},          {L"..", false},
        {L"...", false},        {L"flag.png.", false},
        {L"flag.png ", false},  {L"a:b.png", false},
        {L"C:", false},         {L"a\\b.png", false},
        {L"a/b.png", false},    {L"CON", false},
        {L"con.png", false},    {L"Nul .svg", false},
        {L"aux.tar.gz", false}, {L"COM1.svg", false},
        {L"lpt9", false},       {L"COM\u00B9.png", false},
        {L"CONIN$", false},     {L"tab\there.png", false},
        {L"notes.part", true},  {L"x.y-1.part", true},
        {L"x.4-1.part", false}, {L"X.8-1.PART", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsSafeCacheFileName(c.name)) << testing::PrintToString(std::wstring(c.name));

    struct UrlCase {
        const char* url;
        bool ok;
        const wchar_t* file;  // below the cache folder
    } urls[] = {
        {"https://127.0.0.1/pic/ad.gif", true, L"ad.gif"},
        {"https://127.0.0.1/pic/ad.gif?x=1", true, L"ad.gif?x=1"},
        {"https://127.0.0.1/a\\..\\b\\cn.png", true, L"cn.png"},
        {"https://127.0.0.1/flags/\xE4\xB8\xAD.png", true, L"\u4E2D.png"},
        {"https://127.0.0.1/flags/..", false, L""},
        {"https://127.0.0.1/flags/C:cn.png", false, L""},
        {"https://127.0.0.1/flags/nul", false, L""},
        {"https://127.0.0.1/flags/", false, L""},
        {"", false, L""},
    };
    for (const UrlCase& c : urls) {
        std::wstring path = L"untouched";
        EXPECT_EQ(c.ok, CacheFilePathForUrl(c.url, path)) << c.url;
        EXPECT_EQ(dir + L"cache\\" + c.file, path) << c.url;
    }
}

TEST_F(FlagImagesTest, DownloadIfMissingFetchesOnlyWhatIsMissingOrForced)
{
    ASSERT_TRUE(InitLibCurl());
    TestService svc;
    ASSERT_TRUE(svc.Start()) << svc.Error();
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/cn.png", "body": "first", "times": 1})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/cn.png", "body": "second", "times": 1})"));
    const std::string url = svc.HttpUrl("/flags/cn.png");
    const std::wstring path = dir + L"cache\\cn.png";

    EXPECT_FALSE(DownloadIfMissing(nullptr, path, false));
    EXPECT_FALSE(DownloadIfMissing("", path, true));

    // Missing: fetched, creating the cache folder.
    EXPECT_TRUE(DownloadIfMissing(url.c_str(), path, false));
    EXPECT_EQ("first", vexatest::ReadFileBytes(path));
    // Present: nothing transferred.
    EXPECT_TRUE(DownloadIfMissing(url.c_str(), path, false));
    EXPECT_EQ(1u, svc.Journal().size());
    // Forced: replaced.
    EXPECT_TRUE(DownloadIfMissing(url.c_str(), path, true));
    EXPECT_EQ("second", vexatest::ReadFileBytes(path));
    // Forced and refused (no rule left: 404): the old file is gone.
    EXPECT_FALSE(DownloadIfMissing(url.c_str(), path, true));
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(3u, svc.Journal().size());
    svc.Stop();
    CleanupLibCurl();
}

// The missing files of a list come in one go; a file on disk stays as it is
// and is not asked for, and a file named twice (letter case aside) is
// fetched once, whole. Pieces a killed client left in the folder go, also
// when nothing is missing, and an empty file (an earlier client killed
// while it downloaded) is fetched again.
TEST_F(FlagImagesTest, DownloadMissingFilesFetchesEachMissingFileOnce)
{
    ASSERT_TRUE(InitLibCurl());
    TestService svc;
    ASSERT_TRUE(svc.Start()) << svc.Error();
    const std::string big(64 * 1024, 'B');
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/jp.png", "body": "jp"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/us.png", "body": ")" + big + R"("})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/cn.png", "body": "new cn"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/kr.png", "body": "kr"})"));
    ASSERT_TRUE(CreateDirectoryW((dir + L"cache").c_str(), nullptr));
    ASSERT_TRUE(WriteFile(dir + L"cache\\cn.png", "cached cn"));
    ASSERT_TRUE(WriteFile(dir + L"cache\\kr.png", ""));
    // Pieces of downloads another process left: us.png's is not the file.
    const wchar_t* const pieces[] = {L"us.png.4194303-1.part", L"cn.png.4194303-2.part"};
    for (const wchar_t* piece : pieces) ASSERT_TRUE(WriteFile(dir + L"cache\\" + piece, "torn"));
    struct Row {
        const char* name;
        std::string url;
        std::wstring file;
        const char* expected;  // the file's text afterwards
    } rows[] = {
        {"missing", svc.HttpUrl("/flags/jp.png"), L"jp.png", "jp"},
        {"missing, larger", svc.HttpsUrl("/flags/us.png"), L"us.png", big.c_str()},
        {"the same file again", svc.HttpsUrl("/flags/us.png"), L"us.png", big.c_str()},
        {"the same file in other letters", svc.HttpUrl("/flags/US.png"), L"US.png", big.c_str()},
        {"on disk", svc.HttpUrl("/flags/cn.png"), L"cn.png", "cached cn"},
        {"on disk but empty", svc.HttpUrl("/flags/kr.png"), L"kr.png", "kr"},
    };
    std::vector<DownloadJob> files;
    for (const Row& r : rows) files.push_back(DownloadJob{r.url, dir + L"cache\\" + r.file, false});
    DownloadMissingFiles(files);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string saved = vexatest::ReadFileBytes(dir + L"cache\\" + r.file);
        EXPECT_TRUE(saved == r.expected) << "the file holds " << saved.size() << " bytes: " << saved.substr(0, 16);
    }
    int jp = 0, us = 0, kr = 0, other = 0;
    for (const Json::Value& e : svc.Journal()) {
        const std::string path = e["path"].asString();
        (path == "/flags/jp.png" ? jp : path == "/flags/us.png" ? us : path == "/flags/kr.png" ? kr : other) += 1;
    }
    EXPECT_EQ(1, jp);
    EXPECT_EQ(1, us);
    EXPECT_EQ(1, kr);
    EXPECT_EQ(0, other);
    const std::vector<std::wstring> whole{L"cn.png", L"jp.png", L"kr.png", L"us.png"};
    EXPECT_EQ(whole, vexatest::FolderNames(dir + L"cache"));

    // Nothing missing: nothing asked for, and the pieces go all the same.
    for (const wchar_t* piece : pieces) ASSERT_TRUE(WriteFile(dir + L"cache\\" + piece, "torn"));
    svc.Journal(true);
    DownloadMissingFiles(files);
    EXPECT_EQ(0u, svc.Journal().size());
    EXPECT_EQ(whole, vexatest::FolderNames(dir + L"cache"));
    svc.Stop();
    CleanupLibCurl();
}

TEST_F(FlagImagesTest, SvgFlagsAreRasterisedToStraightAlphaPng)
{
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.ok());
    // Expected pixels, straight ARGB after decoding; alpha -1 means "partly
    // covered": strictly between 0 and 255. Colours of partly covered pixels
    // went through three truncating steps (the rasteriser's, ours, the
    // encoder's), hence the tolerance; stored without premultiplied alpha they
    // would come back with about half their colour.
    struct Pixel {
        UINT x, y;
        int a, r, g, b, tolerance;
    };
    struct Case {
        const char* name;
        const char* svg;
        std::vector<Pixel> pixels;
    } cases[] = {
        // 100 x 50 at 35 x 35: scale 0.35 fills 35 x 17.5 from the top; the
        // half-covered row 17 stays pure red.
        {"wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">
                    <rect width="100" height="50" fill="#ff0000"/></svg>)",
         {{0, 0, 255, 255, 0, 0, 0},
          {34, 16, 255, 255, 0, 0, 0},
          {10, 17, -1, 255, 0, 0, 0},
          {10, 18, 0, 0, 0, 0, 0},
          {34, 34, 0, 0, 0, 0, 0}}},
        // Half a pixel column covered: the edge keeps its colour, only its
        // alpha drops; channel order checked by a colour of three values.
        {"edge",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="35" height="35">
                    <rect width="17.5" height="35" fill="#2080c0"/></svg>)",
         {{0, 0, 255, 0x20, 0x80, 0xC0, 0},
          {16, 34, 255, 0x20, 0x80, 0xC0, 0},
          {17, 5, -1, 0x20, 0x80, 0xC0, 4},
          {18, 5, 0, 0, 0, 0, 0}}},
        // Half-transparent red everywhere, scaled down from 70 x 70.
        {"translucent",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="70" height="70">
                    <rect width="70" height="70" fill="#ff0000" fill-opacity="0.5"/></svg>)",
         {{0, 0, -1, 255, 0, 0, 1}, {20, 30, -1, 255, 0, 0, 1}, {34, 34, -1, 255, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring svg = dir + L"flag.svg";
        const std::wstring png = svg + L".png";
        DeleteFileW(png.c_str());
        ASSERT_TRUE(WriteFile(svg, c.svg));
        ASSERT_TRUE(SvgToPng(svg, png, 35, 35));
        Decoded image;
        ASSERT_TRUE(DecodeWithGdiplus(png, image));
        ASSERT_EQ(35u, image.width);
        ASSERT_EQ(35u, image.height);
        for (const Pixel& p : c.pixels) {
            const uint32_t got = image.At(p.x, p.y);
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y << " = " << std::hex << got);
            if (p.a < 0) {
                EXPECT_GT(Alpha(got), 0);
                EXPECT_LT(Alpha(got), 255);
            } else {
                EXPECT_EQ(p.a, Alpha(got));
            }
            if (p.a == 0) continue;
            EXPECT_NEAR(p.r, Red(got), p.tolerance);
            EXPECT_NEAR(p.g, Green(got), p.tolerance);
            EXPECT_NEAR(p.b, Blue(got), p.tolerance);
        }
    }
}

TEST_F(FlagImagesTest, SvgThatCannotBeRasterisedFailsWithoutPng)
{
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.ok());
    struct Case {
        const char* name;
        const char* svg;  // null: no file at all
        int width, height;
    } cases[] = {
        {"zero size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"></svg>)", 35, 35},
        {"no size, no shapes", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)", 35, 35},
        {"not svg", "\x89PNG\r\n", 35, 35},
        {"empty file", "", 35, 35},
        {"missing file", nullptr, 35, 35},
        {"zero target",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)", 0,
         35},
        {"negative target",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)", 35,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring svg = dir + L"bad.svg";
        const std::wstring png = svg + L".png";
        DeleteFileW(svg.c_str());
        if (c.svg) {
            ASSERT_TRUE(WriteFile(svg, c.svg));
        }
        EXPECT_FALSE(SvgToPng(svg, png, c.width, c.height));
        EXPECT_FALSE(Exists(png));
    }
}

}  // namespace
