// Loading images into premultiplied DIB records, and the frame loaders of
// the animation controls.
#include "ui/core/Renderer.h"

#include "ui/core/ApngDecoder.h"
#include "ui/core/ImageReader.h"
#include "ui/core/SkinArchive.h"
#include "ui/core/WindowManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace VexaUI {
namespace {

// Turns an image name into a 32-bit DIB record with premultiplied alpha, and unpacks GIF and APNG
// frames for animation. LoadImageRecord takes its bytes from a resource, the skin archive or a
// file, decodes them to RGBA and converts each pixel into the DIB. With this type string the name
// is itself a hex colour, and the image is a single pixel. Records go back through
// FreeImageRecord, decoded blocks through FreeDecodedImage.
const wchar_t kColorType[] = L"*COLOR*";

// A heap buffer of bytes; empty when a source gave nothing.
struct TBytes {
    // Allocated with malloc and owned by this struct; copying is disabled because two owners would
    // free it twice.
    LPBYTE data = nullptr;
    DWORD size = 0;
    TBytes() = default;
    TBytes(const TBytes&) = delete;
    TBytes& operator=(const TBytes&) = delete;
    ~TBytes() { std::free(data); }
    void Reset()
    {
        std::free(data);
        data = nullptr;
        size = 0;
    }
};

// Copies the resource, since its memory belongs to the module while TBytes frees what it holds.
bool ReadResource(LPCWSTR name, LPCWSTR type, TBytes& out)
{
    HINSTANCE hInst = CWindowManagerUI::GetResourceInstance();
    HRSRC hRes = ::FindResourceW(hInst, name, type);
    if (!hRes) return false;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
    if (!hGlobal) return false;
    const DWORD size = ::SizeofResource(hInst, hRes);
    const void* res = ::LockResource(hGlobal);
    if (size == 0 || !res) return false;
    out.data = static_cast<LPBYTE>(std::malloc(size));
    if (!out.data) return false;
    std::memcpy(out.data, res, size);
    out.size = size;
    return true;
}

// Reads a whole file; a file that cannot be opened, is empty or reads short
// gives nothing.
bool ReadWholeFile(LPCWSTR path, TBytes& out)
{
    HANDLE h =
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD size = ::GetFileSize(h, nullptr);
    bool ok = false;
    if (size != 0 && size != INVALID_FILE_SIZE) {
        // The extra byte holds a terminating zero and is not counted in size.
        out.data = static_cast<LPBYTE>(std::malloc(size_t(size) + 1));
        DWORD read = 0;
        if (out.data && ::ReadFile(h, out.data, size, &read, nullptr) && read == size) {
            out.data[size] = 0;
            out.size = size;
            ok = true;
        } else {
            out.Reset();
        }
    }
    ::CloseHandle(h);
    return ok;
}

bool ReadFromSkinArchive(LPCWSTR name, TBytes& out)
{
    HSKINARCHIVE archive = nullptr;
    bool opened = false;
    // A cached archive is shared and must stay open; one opened here for a single read is closed
    // again at the end.
    if (CWindowManagerUI::IsSkinArchiveCached()) {
        archive = CWindowManagerUI::GetCachedSkinArchive();
    } else {
        CUIString path = CWindowManagerUI::GetResourcePath();
        path += CWindowManagerUI::GetSkinArchiveName();
        archive = OpenSkinArchiveFile(path.GetData(), CWindowManagerUI::GetSkinArchivePassword());
        opened = true;
    }
    if (!archive) return false;
    int index = -1;
    DWORD size = 0;
    bool ok = false;
    if (FindSkinArchiveEntry(archive, name, &index, &size) == SKINARCHIVE_OK && size > 0) {
        out.data = static_cast<LPBYTE>(std::malloc(size));
        if (out.data) {
            const int res = UnpackSkinArchiveEntry(archive, index, out.data, size);
            // Both codes count as success; with any other result the partly filled buffer is
            // dropped.
            if (res == SKINARCHIVE_OK || res == SKINARCHIVE_MORE) {
                out.size = size;
                ok = true;
            } else {
                out.Reset();
            }
        }
    }
    if (opened) CloseSkinArchive(archive);
    return ok;
}

// Resource names and types may be small integers stored in the pointer. Those must not be read as
// strings, so this check comes before any string use.
bool IsText(LPCWSTR name)
{
    return !IS_INTRESOURCE(name);
}

}  // namespace

// A type selects a resource; without one the name is looked up in the skin archive if one is
// named, else under the resource path. Returns null if nothing can be read or decoded; otherwise
// the caller owns the new record.
TImageRecord* CRenderer::LoadImageRecord(LPCWSTR name, LPCWSTR type, DWORD mask)
{
    if (!name) return nullptr;
    const bool isColor = type && IsText(type) && std::wcscmp(type, kColorType) == 0;
    TBytes bytes;
    if (!isColor) {
        if (type) {
            ReadResource(name, type, bytes);
        } else if (CWindowManagerUI::GetSkinArchiveName().IsEmpty()) {
            CUIString path = CWindowManagerUI::GetResourcePath();
            path += name;
            ReadWholeFile(path.GetData(), bytes);
        } else {
            ReadFromSkinArchive(name, bytes);
        }
        // Last resort for every source: the name is tried as a file path of its own.
        if (!bytes.data && IsText(name)) ReadWholeFile(name, bytes);
        if (!bytes.data) return nullptr;
    }

    int width = 0, height = 0;
    LPBYTE decoded = nullptr;
    BYTE color[4];
    if (isColor) {
        if (!IsText(name)) return nullptr;
        LPCWSTR text = name;
        if (*text == L'#') ++text;
        // The text is read as AARRGGBB, so opaque red is FFFF0000. With only six digits the alpha
        // is 0 and the pixel ends up fully transparent.
        const DWORD argb = std::wcstoul(text, nullptr, 16);
        color[0] = BYTE(argb >> 16);  // R
        color[1] = BYTE(argb >> 8);   // G
        color[2] = BYTE(argb);        // B
        color[3] = BYTE(argb >> 24);  // A
        // From here decoded may point to the stack array, which is why each FreeDecodedImage call
        // below is guarded by isColor.
        decoded = color;
        width = height = 1;
    } else {
        decoded = DecodeImageRgba(bytes.data, bytes.size, &width, &height);
        bytes.Reset();
        if (!decoded) return nullptr;
    }

    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // Top-down rows let pixel i of the decoded data go to pixel i of the DIB.
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    LPBYTE bits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (!hBitmap || !bits) {
        if (hBitmap) ::DeleteObject(hBitmap);
        if (!isColor) FreeDecodedImage(decoded);
        return nullptr;
    }

    bool hasAlpha = false;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const LPBYTE src = decoded + i * 4;
        const LPBYTE dst = bits + i * 4;
        const BYTE a = src[3];
        dst[3] = a;
        if (a == 255) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        } else {
            // Premultiplies while swapping RGBA to BGRA: a channel of 200 at alpha 128 becomes 200
            // * 128 / 255 = 100.
            dst[0] = BYTE(unsigned(src[2]) * a / 255);
            dst[1] = BYTE(unsigned(src[1]) * a / 255);
            dst[2] = BYTE(unsigned(src[0]) * a / 255);
            hasAlpha = true;
        }
        const DWORD pixel = DWORD(dst[0]) | DWORD(dst[1]) << 8 | DWORD(dst[2]) << 16 | DWORD(dst[3]) << 24;
        // The mask is compared as AARRGGBB after premultiplying, so 0xFFFF00FF matches opaque
        // magenta. A match is cleared to transparent, which makes the whole image need blending.
        if (pixel == mask) {
            std::memset(dst, 0, 4);
            hasAlpha = true;
        }
    }
    if (!isColor) FreeDecodedImage(decoded);

    TImageRecord* record = new TImageRecord;
    record->hBitmap = hBitmap;
    record->pBits = bits;
    // Without a source copy ApplyHslToImage leaves the record alone; recolouring needs both
    // pSrcBits and bUseHSL set.
    record->pSrcBits = nullptr;
    record->nX = width;
    record->nY = height;
    record->bAlpha = hasAlpha;
    record->bUseHSL = false;
    record->dwMask = 0;
    return record;
}

// pBits is only cleared, because its memory goes with the bitmap, while pSrcBits is a separate
// array. With bDelete false the record itself stays, emptied of its image.
void CRenderer::FreeImageRecord(TImageRecord* record, bool bDelete)
{
    if (!record) return;
    if (record->hBitmap) ::DeleteObject(record->hBitmap);
    record->hBitmap = nullptr;
    record->pBits = nullptr;
    delete[] record->pSrcBits;
    record->pSrcBits = nullptr;
    if (bDelete) delete record;
}

// The decoder reports no play count, so it is set to 0 first and holds that value even when
// decoding fails.
LPBYTE CRenderer::LoadGifFramesFromMemory(LPBYTE data, DWORD size, int** delays, int* width, int* height,
                                          int* frameCount, int* playCount)
{
    *playCount = 0;
    return DecodeGifFrames(data, size, delays, width, height, frameCount);
}

// The decoder returns one block with a directory at offset: marker, frame count, default-image
// flag and play count, followed by the frame data. *frames points into that block, so only the
// returned pointer is to be freed.
LPBYTE CRenderer::LoadApngFromMemory(LPBYTE data, DWORD size, LPBYTE* frames, int* width, int* height, int* frameCount,
                                     int* playCount, bool* hideDefault)
{
    uint32_t offset = 0;
    LPBYTE block = DecodeApngBlock(data, size, width, height, &offset);
    if (block && offset > 0) {
        DWORD header[4];
        std::memcpy(header, block + offset, sizeof(header));
        // A wrong marker means the directory cannot be relied on, so the block is freed here and
        // *frames is left unset.
        if (header[0] != kApngMarker) {
            std::fputs("invalid apng directory\n", stderr);
            FreeDecodedImage(block);
            return nullptr;
        }
        *frameCount = int(header[1]);
        *playCount = int(header[3]);
        *hideDefault = header[2] == 0;
    }
    if (frames) *frames = block ? block + offset + kApngDirectoryHeaderSize : nullptr;
    return block;
}

void CRenderer::FreeDecodedImage(void* block)
{
    // The namespace qualifier is needed: without it this method would call itself without end.
    VexaUI::FreeDecodedImage(block);
}

}  // namespace VexaUI
