// Loading images into premultiplied DIB records from colours, resources,
// files and the skin archive; the GIF and APNG frame loaders.
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

#include "tests/ui/core/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VexaUI;
using namespace imagetest;

namespace {

struct FreeRecord {
    void operator()(TImageRecord* r) const { CRenderer::FreeImageRecord(r, true); }
};
using RecordPtr = std::unique_ptr<TImageRecord, FreeRecord>;

std::vector<DWORD> Pixels(const TImageRecord& r)
{
    std::vector<DWORD> out;
    for (int y = 0; y < r.nY; ++y)
        for (int x = 0; x < r.nX; ++x) out.push_back(PixelAt(r.pBits, r.nX, x, y));
    return out;
}

}  // namespace

TEST(LoadImageRecord, ColorsAndMask)
{
    struct Row {
        const wchar_t* name;
        DWORD mask;
        DWORD pixel;
        bool alpha;
    } rows[] = {
        {L"#FF0000", 0, 0x00000000, true},             // six digits: alpha 0
        {L"#FFFF0000", 0, 0xFFFF0000, false},          // opaque red
        {L"80FF0000", 0, 0x80800000, true},            // 255 x 128 / 255 = 128
        {L"FFFF00FF", 0x00FF00FF, 0xFFFF00FF, false},  // mask without alpha matches no opaque pixel
        {L"FFFF00FF", 0xFFFF00FF, 0x00000000, true},   // whole-word match clears it
        {L"FF102030", 0, 0xFF102030, false},
    };
    for (const Row& row : rows) {
        RecordPtr r(CRenderer::LoadImageRecord(row.name, L"*COLOR*", row.mask));
        ASSERT_TRUE(r);
        EXPECT_EQ(1, r->nX);
        EXPECT_EQ(1, r->nY);
        EXPECT_EQ(row.pixel, PixelAt(r->pBits, 1, 0, 0)) << row.name;
        EXPECT_EQ(row.alpha, r->bAlpha) << row.name;
        EXPECT_FALSE(r->bUseHSL);
        EXPECT_EQ(nullptr, r->pSrcBits);
        EXPECT_EQ(0u, r->dwMask);
    }
}

TEST(LoadImageRecord, FilePixelsArePremultipliedAndMasked)
{
    const std::wstring mixed = DataPath(L"mixed_3x1.png");
    RecordPtr plain(CRenderer::LoadImageRecord(mixed.c_str(), nullptr, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::vector<DWORD>({0xFFFF00FF, 0x80800000, 0xFF00FF00}), Pixels(*plain));
    EXPECT_TRUE(plain->bAlpha);

    RecordPtr masked(CRenderer::LoadImageRecord(mixed.c_str(), nullptr, 0xFFFF00FF));
    ASSERT_TRUE(masked);
    EXPECT_EQ(std::vector<DWORD>({0, 0x80800000, 0xFF00FF00}), Pixels(*masked));

    RecordPtr opaque(CRenderer::LoadImageRecord(DataPath(L"red_2x2.png").c_str(), nullptr, 0));
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->bAlpha);
    EXPECT_EQ(std::vector<DWORD>(4, 0xFFFF0000), Pixels(*opaque));

    // The record is a top-down 32-bit DIB section: the top-left pixel comes
    // first in memory.
    DIBSECTION ds = {};
    ASSERT_EQ(int(sizeof(ds)), ::GetObjectW(opaque->hBitmap, sizeof(ds), &ds));
    EXPECT_EQ(32, ds.dsBm.bmBitsPixel);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, opaque->hBitmap);
    ::SetPixelV(dc, 0, 0, RGB(1, 2, 3));
    ::GdiFlush();
    EXPECT_EQ(0x010203u, PixelAt(opaque->pBits, 2, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, PixelAt(opaque->pBits, 2, 0, 1) & 0xFFFFFF);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    // Without the delete flag the record survives without bitmap.
    TImageRecord* r = CRenderer::LoadImageRecord(mixed.c_str(), nullptr, 0);
    ASSERT_TRUE(r);
    CRenderer::FreeImageRecord(r, false);
    EXPECT_EQ(nullptr, r->hBitmap);
    EXPECT_EQ(nullptr, r->pSrcBits);
    CRenderer::FreeImageRecord(r, true);
    CRenderer::FreeImageRecord(nullptr, true);
}

TEST(LoadImageRecord, SourcesInTheirOrder)
{
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    const std::wstring red = DataPath(L"red_2x2.png"), blue = DataPath(L"blue_2x2.png");
    struct Row {
        LPCWSTR name;
        LPCWSTR type;
        DWORD pixel;  // 0: no image
    } rows[] = {
        {MAKEINTRESOURCEW(101), L"PNG", 0xFFFF0000},  // resource by id
        {L"BLUEPNG", L"PNG", 0xFF0000FF},             // resource by name
        {MAKEINTRESOURCEW(999), L"PNG", 0},           // missing id: there is no file to fall back to
        {blue.c_str(), L"PNG", 0xFF0000FF},           // missing resource: the file of that name
        {red.c_str(), nullptr, 0xFFFF0000},           // resource folder (empty) + path
        {L"no-such-picture.png", nullptr, 0},
        {L"no-such-picture.png", L"PNG", 0},
    };
    for (const Row& row : rows) {
        RecordPtr r(CRenderer::LoadImageRecord(row.name, row.type, 0));
        if (!row.pixel) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(row.pixel, PixelAt(r->pBits, r->nX, 1, 1));
    }
    // A name relative to the current directory.
    wchar_t old[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, old);
    ASSERT_TRUE(::SetCurrentDirectoryW(DataPath(L"").c_str()));
    RecordPtr relative(CRenderer::LoadImageRecord(L"blue_2x2.png", nullptr, 0));
    ::SetCurrentDirectoryW(old);
    ASSERT_TRUE(relative);
    EXPECT_EQ(0xFF0000FFu, PixelAt(relative->pBits, 2, 0, 0));
}

TEST(FrameLoaders, GifAndApngBlocks)
{
    std::vector<BYTE> gif = ReadFixture(L"dispose3.gif");
    int* delays = nullptr;
    int w = 0, h = 0, frames = 0, plays = -1;
    LPBYTE block = CRenderer::LoadGifFramesFromMemory(gif.data(), DWORD(gif.size()), &delays, &w, &h, &frames, &plays);
    ASSERT_TRUE(block);
    EXPECT_EQ(5, frames);
    EXPECT_EQ(0, plays);
    EXPECT_EQ(ReadFixture(L"dispose3_frames.rgba"), std::vector<BYTE>(block, block + 5 * 4 * 4 * 4));
    CRenderer::FreeDecodedImage(block);
    CRenderer::FreeDecodedImage(delays);

    std::vector<BYTE> apng = ReadFixture(L"anim_apngasm.png");
    LPBYTE records = nullptr;
    int count = -1;
    plays = -1;
    bool hidden = true;
    block = CRenderer::LoadApngFromMemory(apng.data(), DWORD(apng.size()), &records, &w, &h, &count, &plays, &hidden);
    ASSERT_TRUE(block);
    EXPECT_EQ(12, w);
    EXPECT_EQ(10, h);
    EXPECT_EQ(3, count);
    EXPECT_EQ(2, plays);
    EXPECT_FALSE(hidden);  // the first frame is the default image
    // Default image and frames 2 and 3, then the 16-byte header.
    EXPECT_EQ(block + 3 * 12 * 10 * 4 + 16, records);
    EXPECT_EQ(12, records[0]);
    CRenderer::FreeDecodedImage(block);

    // A plain PNG: the picture alone, the counts left as they were.
    std::vector<BYTE> png = ReadFixture(L"red_2x2.png");
    count = plays = -7;
    block = CRenderer::LoadApngFromMemory(png.data(), DWORD(png.size()), &records, &w, &h, &count, &plays, &hidden);
    ASSERT_TRUE(block);
    EXPECT_EQ(-7, count);
    EXPECT_EQ(-7, plays);
    EXPECT_EQ(0xFF, block[0]);
    CRenderer::FreeDecodedImage(block);

    std::vector<BYTE> junk(64, 0x41);
    EXPECT_EQ(nullptr, CRenderer::LoadApngFromMemory(junk.data(), DWORD(junk.size()), &records, &w, &h, &count, &plays,
                                                     &hidden));
}

// Sets the process-wide skin archive, so it runs as the last test.
TEST(LoadImageRecord, ZArchiveEntriesWhateverTheirCase)
{
    static std::vector<BYTE> archive = ReadFixture(L"skin.zip");  // must outlive the process's archive
    ASSERT_FALSE(archive.empty());
    CWindowManagerUI::SetSkinArchive(archive.data(), DWORD(archive.size()), "vexa-skin");
    ASSERT_NE(nullptr, CWindowManagerUI::GetCachedSkinArchive());

    RecordPtr mixed(CRenderer::LoadImageRecord(L"img/mixed_3x1.png", nullptr, 0));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(std::vector<DWORD>({0xFFFF00FF, 0x80800000, 0xFF00FF00}), Pixels(*mixed));
    RecordPtr nine(CRenderer::LoadImageRecord(L"IMG/NINE_6X6.PNG", nullptr, 0));
    ASSERT_TRUE(nine);
    EXPECT_EQ(6, nine->nX);
    EXPECT_EQ(6, nine->nY);
    EXPECT_FALSE(CRenderer::LoadImageRecord(L"img/none.png", nullptr, 0));
    // Not in the archive: the name as a path of its own.
    RecordPtr red(CRenderer::LoadImageRecord(DataPath(L"red_2x2.png").c_str(), nullptr, 0));
    ASSERT_TRUE(red);
    EXPECT_EQ(0xFFFF0000u, PixelAt(red->pBits, 2, 0, 0));
}
