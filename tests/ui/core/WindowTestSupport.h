// A real native window with a window manager, and small test controls that
// record the events and notifications they receive.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/Container.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace windowtest {

using namespace VexaUI;

// The events of every probe, in the order they arrive: "name:event" or
// "name:event<-sender".
inline std::vector<std::wstring>& Log()
{
    static std::vector<std::wstring> log;
    return log;
}

inline const wchar_t* EventName(int type)
{
    switch (type) {
    case UIEVENT_KEYDOWN:
        return L"keydown";
    case UIEVENT_KEYUP:
        return L"keyup";
    case UIEVENT_CHAR:
        return L"char";
    case UIEVENT_MOUSEMOVE:
        return L"move";
    case UIEVENT_MOUSELEAVE:
        return L"leave";
    case UIEVENT_MOUSEENTER:
        return L"enter";
    case UIEVENT_MOUSEHOVER:
        return L"hover";
    case UIEVENT_BUTTONDOWN:
        return L"down";
    case UIEVENT_BUTTONUP:
        return L"up";
    case UIEVENT_RBUTTONDOWN:
        return L"rdown";
    case UIEVENT_RBUTTONUP:
        return L"rup";
    case UIEVENT_DBLCLICK:
        return L"dblclick";
    case UIEVENT_CONTEXTMENU:
        return L"menu";
    case UIEVENT_SCROLLWHEEL:
        return L"wheel";
    case UIEVENT_KILLFOCUS:
        return L"killfocus";
    case UIEVENT_SETFOCUS:
        return L"setfocus";
    case UIEVENT_TIMER:
        return L"timer";
    case UIEVENT_SETCURSOR:
        return L"cursor";
    default:
        return L"other";
    }
}

// A control that records its events; optionally a Tab stop, optionally a
// "label" by its type name.
class CProbeUI : public CControlUI {
public:
    CProbeUI(const wchar_t* type = L"Probe", UINT flags = 0) : m_type(type), m_flags(flags) {}
    LPCWSTR GetTypeName() const override { return m_type.c_str(); }
    UINT GetInputFlags() override { return m_flags; }
    bool IsWantTab() override { return wantTab; }
    bool Activate() override
    {
        if (!CControlUI::Activate()) return false;
        Log().push_back(GetName().GetData() + std::wstring(L":activate"));
        return true;
    }
    void HandleEvent(TUIEvent& event) override
    {
        last = event;
        if (event.Type == UIEVENT_SCROLLWHEEL) wheel = event;
        std::wstring line = GetName().GetData() + std::wstring(L":") + EventName(event.Type);
        if (event.pSender && event.pSender != this) line += L"<-" + std::wstring(event.pSender->GetName().GetData());
        Log().push_back(line);
        if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) CControlUI::HandleEvent(event);
    }
    TUIEvent last = {};
    TUIEvent wheel = {};
    bool wantTab = false;

private:
    std::wstring m_type;
    UINT m_flags;
};

// A window of the framework: attaches its manager and root on WM_CREATE and
// hands every message to the manager first.
class CTestWindow : public CWindowWnd {
public:
    LPCWSTR GetWndClassName() const override { return L"VexaTestWindow"; }
    UINT GetWndClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE) {
            manager.AttachWindow(m_hWnd);
            if (build) manager.AttachRoot(build(manager));
        }
        if (onMessage) onMessage(uMsg, wParam, lParam);
        LRESULT lRes = 0;
        if (manager.HandleWindowMessage(uMsg, wParam, lParam, lRes)) return lRes;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    ~CTestWindow()
    {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    CWindowManagerUI manager;
    std::function<CControlUI*(CWindowManagerUI&)> build;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

// Dispatches what is queued, passing each message through the manager's
// thread filter as every message loop of the framework does.
inline void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CWindowManagerUI::TranslateThreadMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The pointer is shared by the tests on a display and rests wherever the
// last one left it: a window opened under it gets real mouse moves between
// a test's own messages. The left edge for a window of that size at (x, y)
// that keeps it clear of the pointer, which is not moved (a test beside may
// be using it).
inline int LeftClearOfThePointer(int x, int y, int width, int height)
{
    POINT pt = {};
    const RECT rc = {x, y, x + width, y + height};
    if (!::GetCursorPos(&pt) || !::PtInRect(&rc, pt)) return x;
    return pt.x + 40 + width <= ::GetSystemMetrics(SM_CXSCREEN) ? pt.x + 40 : pt.x - 40 - width;
}

// Reads the pixels of a bitmap as 32-bit top-down rows.
inline std::vector<DWORD> ReadPixels(HBITMAP hBitmap, int& width, int& height)
{
    BITMAP bm = {};
    ::GetObjectW(hBitmap, sizeof(bm), &bm);
    width = bm.bmWidth;
    height = bm.bmHeight;
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC hdc = ::GetDC(nullptr);
    ::GetDIBits(hdc, hBitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hdc);
    return pixels;
}

}  // namespace windowtest
