// Helpers of the animation tests: fixtures, a window manager without a
// window for painting, access to a player's frames, and fed timer ticks.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/AnimationTimer.h"
#include "ui/lists/GifAnim.h"

namespace animtest {

using namespace VexaUI;

inline std::wstring DataPath(const std::wstring& name)
{
    return vexatest::SourcePath(L"tests/ui/lists/data/" + name);
}

// The fixture's bytes; a missing fixture fails the test.
inline std::string Fixture(const std::wstring& name)
{
    std::string bytes = vexatest::ReadFileBytes(DataPath(name));
    if (bytes.empty()) ADD_FAILURE() << "missing fixture";
    return bytes;
}

// Reads the player's frames and state for the tests.
template <class T>
class CPeek : public T {
public:
    int FrameCount() const { return this->m_aFrames.GetSize(); }
    UINT Current() const { return this->m_nFramePosition; }
    bool Playing() const { return this->m_bPlaying; }
    int Loops() const { return this->m_nLoopCount; }
    UINT FrameWidth() const { return this->m_nFrameWidth; }
    UINT FrameHeight() const { return this->m_nFrameHeight; }
    const TImageSpec& Record() const { return this->m_diBk; }
    TGifFrame* Frame(int i) const { return static_cast<TGifFrame*>(this->m_aFrames.GetAt(i)); }
    // The frame's pixels as 0xAARRGGBB words, top row first.
    std::vector<DWORD> Pixels(int i) const
    {
        std::vector<DWORD> out;
        TGifFrame* f = Frame(i);
        if (!f) return out;
        DIBSECTION ds = {};
        if (::GetObjectW(f->hBitmap, sizeof(ds), &ds) != sizeof(ds)) return out;
        const DWORD* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
        out.assign(bits, bits + size_t(ds.dsBm.bmWidth) * size_t(ds.dsBm.bmHeight));
        return out;
    }
    // Feeds one tick of the animation timer (or another id) through the event path.
    void Tick(UINT_PTR id = TIMER_ANIMATION)
    {
        TUIEvent event = {};
        event.Type = UIEVENT_TIMER;
        event.pSender = this;
        event.wParam = id;
        this->HandleEvent(event);
    }
};

// A memory DC over a top-down 32-bit DIB filled with one colour.
class CCanvas {
public:
    CCanvas(int width, int height, DWORD fill) : m_width(width)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = -height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bmp = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = ::SelectObject(m_dc, m_bmp);
        for (int i = 0; i < width * height; ++i) m_bits[i] = fill;
    }
    ~CCanvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bmp);
        ::DeleteDC(m_dc);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    HDC DC() const { return m_dc; }
    DWORD At(int x, int y) const
    {
        ::GdiFlush();
        return m_bits[size_t(y) * m_width + x];
    }

private:
    int m_width;
    HDC m_dc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// Paints a control placed at rc into the canvas.
inline void PaintInto(CControlUI& control, CCanvas& canvas, const RECT& rc)
{
    control.Arrange(rc, false);
    RECT paint = rc;
    control.PaintWithCover(canvas.DC(), paint, nullptr);
}

}  // namespace animtest
