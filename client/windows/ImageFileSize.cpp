#include "client/windows/ImageFileSize.h"

#include "ui/controls/GdiplusHeaders.h"

SIZE ReadImageFileSize(const std::wstring& path)
{
    SIZE size = {0, 0};
    if (path.empty()) return size;
    // Scoped: GDI+ keeps the file open while the bitmap lives.
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return size;
    size.cx = static_cast<LONG>(bitmap.GetWidth());
    size.cy = static_cast<LONG>(bitmap.GetHeight());
    return size;
}
