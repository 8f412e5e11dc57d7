// 32-bit DIB sections for the off-screen paint buffer.
#include "ui/core/Renderer.h"

#include <cstdlib>
#include <cstring>

namespace VexaUI {

// Creates a 32-bit bitmap whose pixels the caller can read and write directly through bits. GDI
// owns that memory, so it lasts until the bitmap is deleted. On failure the result is null; when
// the info block was allocated, *bits is null too.
HBITMAP CRenderer::CreateDibSection32(HDC hDC, int width, int height, LPBYTE* bits)
{
    auto* info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    if (!info) return nullptr;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;  // positive: bottom-up rows
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    void* pixels = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hDC, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    std::free(info);
    if (bits) *bits = static_cast<LPBYTE>(pixels);
    return hBitmap;
}

}  // namespace VexaUI
