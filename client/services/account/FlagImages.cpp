#include "client/services/account/FlagImages.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define NANOSVG_IMPLEMENTATION
#include <nanosvg/nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg/nanosvgrast.h>

#include "client/services/common/FileUtil.h"
#include "client/services/common/PartialFile.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Far beyond any flag tile; keeps width x height x 4 well inside size_t.
const int kMaxSvgSide = 4096;

bool IsDeviceName(std::wstring base)
{
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* name : kNames) {
        if (base == name) return true;
    }
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
        const wchar_t n = base[3];
        // Digits and the superscripts 1, 2 and 3 name ports.
        return (n >= L'0' && n <= L'9') || n == 0x00B9 || n == 0x00B2 || n == 0x00B3;
    }
    return false;
}

}  // namespace

std::wstring CacheFolder()
{
    std::wstring folder;
    {
        RecordsLockGuard guard;
        folder = ProgramDirectory;
    }
    return folder + L"cache\\";
}

bool IsSafeCacheFileName(const std::wstring& name)
{
    if (name.empty()) return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':') return false;
    }
    if (name.back() == L'.' || name.back() == L' ') return false;
    // The pieces downloads are written to are never read as files.
    if (IsPartialFileName(name)) return false;
    return !IsDeviceName(name.substr(0, name.find(L'.')));
}

bool CacheFilePathForUrl(const std::string& url, std::wstring& path)
{
    const std::wstring name = GetFileNameFromPath(Utf8ToWide(url));
    path = CacheFolder();
    if (!IsSafeCacheFileName(name)) return false;
    path += name;
    return true;
}

namespace {

// A cached file is there once it holds something: an empty one is what an
// earlier client, killed while it downloaded, left under the file's own
// name, and it is fetched again.
bool CachedFileThere(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

}  // namespace

bool DownloadIfMissing(const char* url, const std::wstring& path, const bool& force, long timeoutMs)
{
    if (!url || !*url) return false;
    if (CachedFileThere(path) && !force) return true;
    CHttpClient client;
    client.DownloadFile(nullptr, url, path, nullptr, timeoutMs);
    return FileExists(path);
}

void DownloadMissingFiles(const std::vector<DownloadJob>& files, long timeoutMs)
{
    std::vector<DownloadJob> missing;
    for (const DownloadJob& file : files) {
        if (file.url.empty() || CachedFileThere(file.path)) continue;
        bool named = false;
        // File names differ on Windows only beyond letter case.
        for (const DownloadJob& earlier : missing)
            named = named || lstrcmpiW(earlier.path.c_str(), file.path.c_str()) == 0;
        if (!named) missing.push_back(DownloadJob{file.url, file.path, false});
    }
    if (missing.empty()) {
        // DownloadFiles clears away the pieces a killed process left before
        // it fetches; with nothing to fetch they go here.
        std::vector<std::wstring> paths;
        for (const DownloadJob& file : files) paths.push_back(file.path);
        SweepStalePartialFiles(paths);
        return;
    }
    CHttpClient client;
    client.DownloadFiles(missing, timeoutMs);
}

bool SvgToPng(const std::wstring& svgPath, const std::wstring& pngPath, const int& width, const int& height)
{
    const int w = width;
    const int h = height;
    if (w <= 0 || h <= 0 || w > kMaxSvgSide || h > kMaxSvgSide) return false;

    // nanosvg parses in place and needs the whole file as one zero-ended text.
    std::string text = ReadWholeFile(svgPath);
    std::vector<char> source(text.begin(), text.end());
    source.push_back('\0');
    NSVGimage* image = nsvgParse(source.data(), "px", 96.0f);
    if (!image) return false;
    // A picture without size would need an infinite scale.
    if (!(image->width > 0.0f && image->height > 0.0f)) {
        nsvgDelete(image);
        return false;
    }
    NSVGrasterizer* rasterizer = nsvgCreateRasterizer();
    if (!rasterizer) {
        nsvgDelete(image);
        return false;
    }

    const float scale = std::min(static_cast<float>(w) / image->width, static_cast<float>(h) / image->height);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> rgba(rowBytes * h);
    nsvgRasterize(rasterizer, image, 0, 0, scale, rgba.data(), w, h, w * 4);
    nsvgDeleteRasterizer(rasterizer);
    nsvgDelete(image);

    // nanosvg gives straight RGBA; the bitmap takes premultiplied BGRA.
    std::vector<unsigned char> bgra(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        bgra[i + 3] = static_cast<unsigned char>(a);
        for (int c = 0; c < 3; ++c) {
            const unsigned v = rgba[i + c];
            bgra[i + 2 - c] = static_cast<unsigned char>(a == 255 ? v : v * a / 255);
        }
    }

    // Declared premultiplied, so that the encoder's straight-alpha PNG gets the
    // colours back instead of darkened edges.
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok || !bitmap) return false;
    GpRect rect = {0, 0, w, h};
    BitmapData locked = {};
    if (GdipBitmapLockBits(bitmap, &rect, ImageLockModeWrite, PixelFormat32bppPARGB, &locked) != Ok) {
        GdipDisposeImage(bitmap);
        return false;
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = static_cast<unsigned char*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
        std::memcpy(row, bgra.data() + rowBytes * y, rowBytes);
    }
    GdipBitmapUnlockBits(bitmap, &locked);

    UINT encoderCount = 0;
    UINT encoderBytes = 0;
    if (GdipGetImageEncodersSize(&encoderCount, &encoderBytes) != Ok || encoderBytes == 0) {
        GdipDisposeImage(bitmap);
        return false;
    }
    ImageCodecInfo* encoders = static_cast<ImageCodecInfo*>(std::malloc(encoderBytes));
    if (!encoders) {
        GdipDisposeImage(bitmap);
        return false;
    }
    if (GdipGetImageEncoders(encoderCount, encoderBytes, encoders) != Ok) {
        std::free(encoders);
        GdipDisposeImage(bitmap);
        return false;
    }
    // Saved beside the PNG and moved onto it once whole: a process ended in
    // the middle of the save leaves no torn flag.
    CPartialFile piece(pngPath);
    bool saved = false;
    for (UINT i = 0; i < encoderCount; ++i) {
        if (encoders[i].MimeType && lstrcmpiW(encoders[i].MimeType, L"image/png") == 0) {
            saved = GdipSaveImageToFile(bitmap, piece.Path().c_str(), &encoders[i].Clsid, nullptr) == Ok;
            break;
        }
    }
    std::free(encoders);
    GdipDisposeImage(bitmap);
    if (saved) piece.Commit();
    return true;
}
