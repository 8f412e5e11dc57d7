// Windows built from a layout text, and helpers shared by the ActiveX and
// web browser tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/core/WindowTestSupport.h"
#include "test_support.h"
#include "ui/core/DialogBuilder.h"

namespace liststest {

using namespace VexaUI;

typedef std::vector<std::wstring> Lines;

// Splits a journal text at its line feeds.
inline Lines SplitLines(const std::wstring& text)
{
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines that start with the prefix, in order.
inline Lines Only(const Lines& lines, const std::wstring& prefix)
{
    Lines out;
    for (const std::wstring& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

inline int Count(const Lines& lines, const std::wstring& line)
{
    int n = 0;
    for (const std::wstring& l : lines) n += l == line ? 1 : 0;
    return n;
}

// A top-level window of the framework whose tree is built from a layout text.
class CLayoutWindow : public windowtest::CTestWindow {
public:
    // Creates the window at (x, y) with the size the layout's Window gives.
    bool Open(const std::wstring& layout, int x = 40, int y = 40, bool layered = false)
    {
        m_layout = layout;
        build = [this, layered](CWindowManagerUI& manager) -> CControlUI* {
            if (layered) manager.SetLayered(true);
            CDialogBuilder builder;
            return builder.Create(CUIResourceName(m_layout.c_str()), nullptr, nullptr, &manager);
        };
        // Shown without activation: Wine treats an active popup as managed
        // and, with no window manager on the display, waits two seconds for
        // it to be withdrawn when it is destroyed.
        if (!CreateAt(nullptr, L"lists test", WS_POPUP, 0, x, y, 10, 10)) return false;
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        return true;
    }
    // Pumps until the first paint has laid the tree out.
    bool WaitForPaint(DWORD timeoutMs = 3000)
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return vexatest::PumpUntil([this] { return manager.GetOffscreenBitmap() != nullptr; }, timeoutMs);
    }
    template <class T>
    T* Find(const wchar_t* name)
    {
        return static_cast<T*>(manager.FindControlByName(name));
    }

private:
    std::wstring m_layout;
};

// One pixel of a 32-bit bitmap, top-down coordinates.
inline DWORD Pixel(HBITMAP bitmap, int x, int y)
{
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = windowtest::ReadPixels(bitmap, width, height);
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEADBEEF;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

// A COLORREF as the 0x00RRGGBB of a DIB pixel.
inline DWORD DibRgb(COLORREF color)
{
    return (DWORD(GetRValue(color)) << 16) | (DWORD(GetGValue(color)) << 8) | GetBValue(color);
}

// The window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND hWnd)
{
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

inline std::wstring RectText(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

}  // namespace liststest
