// Small helpers of the image tests: fixture files and pixel access.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace imagetest {

inline std::wstring DataPath(const std::wstring& name)
{
    return vexatest::SourcePath(L"tests/ui/core/data/" + name);
}

// Opens the file in binary mode so its bytes arrive unchanged. A file that can't be opened records
// a non-fatal failure and yields an empty vector, so the calling test runs on and must cope with
// having no data.
inline std::vector<BYTE> ReadFixture(const std::wstring& name)
{
    std::vector<BYTE> out;
    FILE* f = _wfopen(DataPath(name).c_str(), L"rb");
    if (!f) {
        ADD_FAILURE() << "missing fixture";
        return out;
    }
    BYTE buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Rows are taken to be packed at width * 4 bytes, and the coordinates are not checked. With width
// 2, pixel (0, 1) starts at byte 8. Bytes FF 00 00 80 give 0x800000FF.
inline DWORD PixelAt(const BYTE* bits, int width, int x, int y)
{
    const BYTE* p = bits + (size_t(y) * width + x) * 4;
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// A memory DC with a top-down 32-bit DIB filled with one colour.
class CCanvas {
public:
    CCanvas(int width, int height, DWORD fill) : m_width(width), m_height(height)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        // The negative height puts the top row first in memory, which is the order PixelAt counts
        // in.
        bmi.bmiHeader.biHeight = -height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bmp = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        // The previous bitmap is kept because the destructor must select it back before deleting
        // m_bmp, which GDI won't delete while it is selected.
        m_old = ::SelectObject(m_dc, m_bmp);
        for (int i = 0; i < width * height; ++i) reinterpret_cast<DWORD*>(m_bits)[i] = fill;
    }
    ~CCanvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bmp);
        ::DeleteDC(m_dc);
    }
    // A copy would release the same handles twice.
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    HDC DC() const { return m_dc; }
    // GDI may batch drawing calls, so they are flushed before the bits are read directly.
    DWORD At(int x, int y) const
    {
        ::GdiFlush();
        return PixelAt(m_bits, m_width, x, y);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
    BYTE* m_bits = nullptr;
};

}  // namespace imagetest
