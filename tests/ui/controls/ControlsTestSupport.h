// Shared pieces of the control tests: a hidden window whose manager gives
// fonts and colours, a 32-bit DIB to paint into, pixel counting, and a
// notification recorder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/WindowTestSupport.h"
#include "ui/controls/Container.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

namespace controlstest {

using namespace VexaUI;

// A hidden popup window with a manager attached; font 1 is Tahoma 16 and
// font 2 Tahoma 24 bold.
class CHost {
public:
    CHost()
    {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        manager.reset(new CWindowManagerUI);
        manager->AttachWindow(m_hWnd);
        manager->AddFont(1, L"Tahoma", 16, false, false, false, false);
        manager->AddFont(2, L"Tahoma", 24, true, false, false, false);
    }
    ~CHost()
    {
        manager.reset();
        if (m_hWnd) ::DestroyWindow(m_hWnd);
    }
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;
    HWND Window() const { return m_hWnd; }
    // Gives the control the manager (no parent) and places it.
    template <class T>
    T* Adopt(T* control, RECT rc)
    {
        manager->BindControlTree(control, nullptr);
        control->Arrange(rc, false);
        return control;
    }

    std::unique_ptr<CWindowManagerUI> manager;

private:
    HWND m_hWnd = nullptr;
};

// A memory DC with a top-down 32-bit DIB section filled with one colour.
class CCanvas {
public:
    CCanvas(int width, int height, DWORD fill) : m_width(width), m_height(height)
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
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0xAARRGGBB as stored (B G R A bytes).
    DWORD At(int x, int y) const
    {
        ::GdiFlush();
        return m_bits[size_t(y) * size_t(m_width) + size_t(x)];
    }
    // Paints the control over the whole canvas (or rcPaint).
    void Paint(CControlUI& control) { Paint(control, RECT{0, 0, m_width, m_height}); }
    void Paint(CControlUI& control, RECT rcPaint) { control.PaintWithCover(m_dc, rcPaint, nullptr); }

    // The pixels the predicate accepts: how many, and their bounding box.
    struct TMatch {
        int count;
        RECT box;  // empty when count is 0
    };
    TMatch Find(const std::function<bool(int r, int g, int b)>& pred, RECT area) const
    {
        TMatch m = {0, {0, 0, 0, 0}};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const DWORD c = At(x, y);
                if (!pred(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF))) continue;
                if (m.count++ == 0) {
                    m.box = RECT{x, y, x + 1, y + 1};
                } else {
                    if (x < m.box.left) m.box.left = x;
                    if (y < m.box.top) m.box.top = y;
                    if (x + 1 > m.box.right) m.box.right = x + 1;
                    if (y + 1 > m.box.bottom) m.box.bottom = y + 1;
                }
            }
        return m;
    }
    TMatch Find(const std::function<bool(int r, int g, int b)>& pred) const
    {
        return Find(pred, RECT{0, 0, m_width, m_height});
    }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// Colour tests for anti-aliased text: one channel clearly above the others.
inline bool Reddish(int r, int g, int b)
{
    return r > 160 && g < 100 && b < 100;
}
inline bool Greenish(int r, int g, int b)
{
    return g > 120 && r < 100 && b < 100;
}
inline bool Bluish(int r, int g, int b)
{
    return b > 160 && r < 100 && g < 100;
}
inline bool NotWhite(int r, int g, int b)
{
    return r < 250 || g < 250 || b < 250;
}

// Records every notification of a manager as "sender:type" (or
// "sender:type:wParam" when wParam is not 0).
class CRecorder : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        std::wstring line = msg.pSender ? msg.pSender->GetName().GetData() : L"?";
        line += L":";
        line += msg.sType.GetData();
        if (msg.wParam != 0) line += L":" + std::to_wstring(msg.wParam);
        lines.push_back(line);
        if (onNotify) onNotify(msg);
    }
    // The lines so far, and a fresh start.
    std::vector<std::wstring> Take()
    {
        std::vector<std::wstring> out;
        out.swap(lines);
        return out;
    }

    std::vector<std::wstring> lines;
    std::function<void(TNotifyMsg&)> onNotify;
};

// Adds a floating control with a name and a "pos" to a container.
template <class T>
T* AddFloating(CContainerUI& root, T* control, const wchar_t* name, const wchar_t* pos)
{
    control->SetName(name);
    control->SetAttribute(L"float", L"true");
    control->SetAttribute(L"pos", pos);
    root.Add(control);
    return control;
}

// A visible 300 x 200 window at (50, 50) whose white root container the
// fill function stocks; its notifications go to a recorder. Input arrives as
// real window messages.
class CControlWindow {
public:
    explicit CControlWindow(const std::function<void(CContainerUI&)>& fill)
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [fill](CWindowManagerUI&) {
            auto* root = new CContainerUI;
            root->SetBkColor(0xFFFFFFFF);
            fill(*root);
            return root;
        };
        window.CreateAt(nullptr, L"controls", WS_POPUP | WS_VISIBLE, 0, 50, 50, 300, 200);
        window.manager.AddListener(&recorder);
        ::UpdateWindow(window.GetHWND());
        windowtest::Pump();
        recorder.Take();
    }
    ~CControlWindow()
    {
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
    }
    CControlWindow(const CControlWindow&) = delete;
    CControlWindow& operator=(const CControlWindow&) = delete;

    HWND Hwnd() const { return window.GetHWND(); }
    CWindowManagerUI& Manager() { return window.manager; }
    void Send(UINT msg, WPARAM wParam, int x, int y)
    {
        ::SendMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(x, y));
    }
    // A left click: press and release at one point.
    void Click(int x, int y)
    {
        Send(WM_MOUSEMOVE, 0, x, y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Send(WM_LBUTTONUP, 0, x, y);
    }
    // A key pressed and released through the queue and translated, as every
    // message loop of the framework does.
    void Key(WPARAM vk)
    {
        ::PostMessageW(window.GetHWND(), WM_KEYDOWN, vk, 1);
        ::PostMessageW(window.GetHWND(), WM_KEYUP, vk, 0xC0000001);
        windowtest::Pump();
    }
    // Notifications so far, without focus changes and hover.
    std::vector<std::wstring> Take()
    {
        std::vector<std::wstring> out;
        for (const std::wstring& line : recorder.Take())
            if (line.find(L"focus") == std::wstring::npos && line.find(L"mouse") == std::wstring::npos)
                out.push_back(line);
        return out;
    }

    // The recorder outlives the window, which may still notify while it is
    // destroyed.
    CRecorder recorder;
    windowtest::CTestWindow window;
};

}  // namespace controlstest
