// A real window for combo box tests, placed where a test needs it on the
// screen, with the combo box's notifications recorded and helpers that
// reach its drop-down with real messages.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "test_support.h"
#include "ui/lists/Combo.h"
#include "ui/lists/ComboBody.h"
#include "ui/lists/ComboWnd.h"

namespace combotest {

using namespace VexaUI;
using listtest::Xml;

typedef std::vector<std::wstring> Lines;

inline std::wstring RectText(const RECT& rc)
{
    return listtest::RectText(rc);
}

// count label items of the given height, named i0, i1 ... with texts
// "item 0", "item 1" ...
inline std::wstring Items(int count, const std::wstring& attrs = L"")
{
    std::wstring xml;
    for (int i = 0; i < count; ++i)
        xml += L"<ListLabelElement name='i" + std::to_wstring(i) + L"' text='item " + std::to_wstring(i) + L"' " +
               attrs + L"/>";
    return xml;
}

// A top-level window at (x, y) of the given size whose white root holds an
// event-logging container with the layout's controls. Notifications are
// recorded as "sender:type" ("sender:type:wParam:lParam" for "itemselect");
// focus, mouse, timer and scroll notifications are left out.
class CComboWindow {
public:
    CComboWindow(const std::wstring& layout, int x = 100, int y = 100, int cx = 300, int cy = 200)
    {
        m_layout = layout;
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [this](CWindowManagerUI&) -> CControlUI* {
            auto* root = new CContainerUI;
            root->SetBkColor(0xFFFFFFFF);
            log = new listtest::CEventLogUI;
            root->Add(log);
            CDialogBuilder builder;
            const std::wstring xml = Xml(L"<Window>" + m_layout + L"</Window>");
            builder.Create(xml.c_str(), nullptr, nullptr, nullptr, log);
            return root;
        };
        window.CreateAt(nullptr, L"combo test", WS_POPUP | WS_VISIBLE, 0, x, y, cx, cy);
        window.manager.AddListener(&recorder);
        recorder.onNotify = [this](TNotifyMsg& msg) {
            const std::wstring type = msg.sType.GetData();
            if (type.find(L"focus") != std::wstring::npos || type.find(L"mouse") != std::wstring::npos) return;
            if (type == L"scroll" || type == L"timer") return;
            std::wstring line = msg.pSender ? msg.pSender->GetName().GetData() : L"?";
            line += L":" + type;
            if (type == L"itemselect")
                line += L":" + std::to_wstring(long(msg.wParam)) + L":" + std::to_wstring(long(msg.lParam));
            notes.push_back(line);
        };
        ::SetFocus(Hwnd());
        Relayout();
        notes.clear();
    }
    ~CComboWindow()
    {
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
    }
    CComboWindow(const CComboWindow&) = delete;
    CComboWindow& operator=(const CComboWindow&) = delete;

    // Replaces the controls with those of another layout (a window costs
    // time under Wine: table tests keep one).
    void Rebuild(const std::wstring& layout)
    {
        log->RemoveAll();
        CDialogBuilder builder;
        const std::wstring xml = Xml(L"<Window>" + layout + L"</Window>");
        builder.Create(xml.c_str(), nullptr, nullptr, &Manager(), log);
        Relayout();
        notes.clear();
        log->events.clear();
    }
    HWND Hwnd() const { return window.GetHWND(); }
    CWindowManagerUI& Manager() { return window.manager; }
    template <class T = CControlUI>
    T* Find(const wchar_t* name)
    {
        return static_cast<T*>(window.manager.FindControlByName(name));
    }
    CComboUI* Combo() { return Find<CComboUI>(L"combo"); }
    // Paints now, laying out what asked for it first.
    void Relayout()
    {
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        ::UpdateWindow(Hwnd());
        windowtest::Pump();
    }
    void Send(UINT msg, WPARAM wParam, int x, int y) { ::SendMessageW(Hwnd(), msg, wParam, MAKELPARAM(x, y)); }
    // A left click in the window's client area.
    void Click(int x, int y)
    {
        Send(WM_MOUSEMOVE, 0, x, y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Send(WM_LBUTTONUP, 0, x, y);
    }
    // A click at the middle of the combo box: opens its drop-down.
    void ClickCombo()
    {
        const RECT rc = Combo()->GetPos();
        Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    // A key pressed and released through the queue of a window (this one
    // by default), translated as every message loop of the framework does.
    void Key(WPARAM vk, HWND target = nullptr)
    {
        if (!target) target = Hwnd();
        ::PostMessageW(target, WM_KEYDOWN, vk, 1);
        ::PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
        windowtest::Pump();
    }
    // The open drop-down's window, or null.
    HWND Popup()
    {
        CComboWnd* popup = Combo() ? Combo()->GetDropDown() : nullptr;
        return popup ? popup->GetHWND() : nullptr;
    }
    CComboWnd* DropDown() { return Combo() ? Combo()->GetDropDown() : nullptr; }
    // The combo box's rectangle on the screen.
    RECT ComboScreenRect()
    {
        RECT rc = Combo()->GetPos();
        ::MapWindowPoints(Hwnd(), HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    Lines Take()
    {
        Lines out;
        out.swap(notes);
        return out;
    }

    // A wheel step over a client point: toward the user (down) or away (up).
    void Wheel(int x, int y, bool down)
    {
        // The manager takes the wheel only while its window has the focus.
        ::SetFocus(Hwnd());
        POINT pt = {x, y};
        ::ClientToScreen(Hwnd(), &pt);
        ::SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(down ? -WHEEL_DELTA : WHEEL_DELTA)),
                       MAKELPARAM(pt.x, pt.y));
    }

    listtest::CEventLogUI* log = nullptr;
    Lines notes;
    // The recorder outlives the window, which may still notify while it is
    // destroyed.
    controlstest::CRecorder recorder;
    windowtest::CTestWindow window;

private:
    std::wstring m_layout;
};

// Pumps until the drop-down has painted once (its items are laid out then);
// false at once for one with no room, which gets no paint at all.
inline bool WaitForPopupPaint(CComboWnd* popup)
{
    if (!popup) return false;
    RECT client = {};
    if (!::GetClientRect(popup->GetHWND(), &client) || ::IsRectEmpty(&client)) return false;
    ::InvalidateRect(popup->GetHWND(), nullptr, FALSE);
    ::UpdateWindow(popup->GetHWND());
    return vexatest::PumpUntil([popup] { return popup->GetWindowManager().GetOffscreenBitmap() != nullptr; }, 3000);
}

// The window rectangle on the screen.
inline RECT ScreenRect(HWND hWnd)
{
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

// The work area of the monitor that shows the window.
inline RECT WorkArea(HWND hWnd)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

}  // namespace combotest
