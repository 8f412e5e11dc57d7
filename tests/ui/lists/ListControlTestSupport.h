// Shared pieces of the list tests: lists built from layout texts, with or
// without a real window, and a recorder of list notifications with both
// parameters.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/ui/controls/ControlsTestSupport.h"
#include "ui/core/DialogBuilder.h"
#include "ui/lists/List.h"
#include "ui/lists/ListBody.h"
#include "ui/lists/ListHeader.h"
#include "ui/lists/ListHeaderItem.h"

namespace listtest {

using namespace VexaUI;

inline std::wstring RectText(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

// Deletes a control tree that no container or manager owns.
struct CControlDeleter {
    void operator()(CControlUI* control) const
    {
        if (control) control->Destroy();
    }
};
typedef std::unique_ptr<CControlUI, CControlDeleter> ControlPtr;

// The layouts of the tests are written with single quotes around values
// (and double quotes inside them) for legibility; the layout parser takes
// double quotes around values, so the two are swapped.
inline std::wstring Xml(std::wstring layout)
{
    for (wchar_t& ch : layout) {
        if (ch == L'\'')
            ch = L'"';
        else if (ch == L'"')
            ch = L'\'';
    }
    return layout;
}

// The first control of a layout text ("<Window>...</Window>"), built with
// the manager's resources but in no window's tree.
inline ControlPtr Build(CWindowManagerUI& manager, const std::wstring& layout)
{
    CDialogBuilder builder;
    const std::wstring xml = Xml(layout);
    return ControlPtr(builder.Create(xml.c_str(), nullptr, nullptr, &manager));
}

// A list built from a layout text, bound to a hidden host's manager and
// placed at rc (no window paint involved).
class CLooseList {
public:
    CLooseList(const std::wstring& layout, RECT rc = RECT{10, 20, 210, 220})
    {
        m_tree = Build(*host.manager, layout);
        list = m_tree ? static_cast<CListUI*>(m_tree->QueryByName(L"List")) : nullptr;
        if (list) host.Adopt(list, rc);
    }
    // Lays the list out again where it is (or at rc).
    void Arrange() { list->Arrange(list->GetPos(), false); }
    void Arrange(RECT rc) { list->Arrange(rc, false); }
    CControlUI* Item(int i) const { return list->GetItemAt(i); }
    CControlUI* HeaderItem(int i) const { return list->GetHeader()->GetItemAt(i); }
    const TListInfo& Info() const { return *list->GetListAppearance(); }

    controlstest::CHost host;
    CListUI* list = nullptr;

private:
    ControlPtr m_tree;
};

// A container that records the key and wheel events that reach it.
class CEventLogUI : public CContainerUI {
public:
    void HandleEvent(TUIEvent& event) override
    {
        if (event.Type == UIEVENT_KEYDOWN || event.Type == UIEVENT_SCROLLWHEEL) events.push_back(event.Type);
        CContainerUI::HandleEvent(event);
    }
    std::vector<int> events;
};

// A real 300 x 200 window whose root holds an event-logging container with
// the layout's controls. Notifications are recorded as
// "sender:type:wParam:lParam" (focus and mouse notifications left out).
class CListWindow {
public:
    explicit CListWindow(const std::wstring& layout)
        : m_window([this, layout](CContainerUI& root) {
              log = new CEventLogUI;
              root.Add(log);
              CDialogBuilder builder;
              const std::wstring xml = Xml(layout);
              builder.Create(xml.c_str(), nullptr, nullptr, nullptr, log);
          })
    {
        m_window.recorder.onNotify = [this](TNotifyMsg& msg) {
            const std::wstring type = msg.sType.GetData();
            if (type.find(L"focus") != std::wstring::npos || type.find(L"mouse") != std::wstring::npos) return;
            if (type == L"scroll" || type == L"timer") return;
            std::wstring line = msg.pSender ? msg.pSender->GetName().GetData() : L"?";
            line += L":" + type;
            if (type == L"itemselect" || type == L"link")
                line += L":" + std::to_wstring(long(msg.wParam)) + L":" + std::to_wstring(long(msg.lParam));
            notes.push_back(line);
        };
        KeepClearOfThePointer();
        ::SetFocus(m_window.Hwnd());
        Relayout();
        notes.clear();
    }
    // The pointer is shared by every test on the display: a window opened
    // under it gets real mouse moves between the test's own messages (hot
    // rows, drags taken elsewhere). Move this window aside rather than the
    // pointer, which other tests may be using.
    void KeepClearOfThePointer()
    {
        RECT rc = {};
        POINT pt = {};
        if (!::GetWindowRect(Hwnd(), &rc) || !::GetCursorPos(&pt) || !::PtInRect(&rc, pt)) return;
        const int width = rc.right - rc.left;
        const int x = pt.x + 40 + width <= ::GetSystemMetrics(SM_CXSCREEN) ? pt.x + 40 : pt.x - 40 - width;
        ::SetWindowPos(Hwnd(), nullptr, x, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        windowtest::Pump();
    }
    // Replaces the controls with those of another layout.
    void Rebuild(const std::wstring& layout)
    {
        log->RemoveAll();
        CDialogBuilder builder;
        const std::wstring xml = Xml(layout);
        builder.Create(xml.c_str(), nullptr, nullptr, &Manager(), log);
        Relayout();
        notes.clear();
        log->events.clear();
    }
    HWND Hwnd() const { return m_window.Hwnd(); }
    CWindowManagerUI& Manager() { return m_window.Manager(); }
    template <class T = CControlUI>
    T* Find(const wchar_t* name)
    {
        return static_cast<T*>(m_window.Manager().FindControlByName(name));
    }
    CListUI* List() { return Find<CListUI>(L"list"); }
    // Paints now, laying out what asked for it first.
    void Relayout()
    {
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        ::UpdateWindow(Hwnd());
        windowtest::Pump();
    }
    void Send(UINT msg, WPARAM wParam, int x, int y) { m_window.Send(msg, wParam, x, y); }
    void Key(WPARAM vk) { m_window.Key(vk); }
    // A wheel step over a client point: toward the user (down) or away (up).
    // The manager takes the wheel only while its window has the keyboard
    // focus, which another test's window on the same display may have taken.
    void Wheel(int x, int y, bool down)
    {
        const bool focused = vexatest::PumpUntil(
            [this] {
                if (::GetFocus() == Hwnd()) return true;
                ::SetForegroundWindow(Hwnd());
                ::SetFocus(Hwnd());
                return ::GetFocus() == Hwnd();
            },
            3000);
        EXPECT_TRUE(focused) << "the window could not take the focus for the wheel";
        POINT pt = {x, y};
        ::ClientToScreen(Hwnd(), &pt);
        ::SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(down ? -WHEEL_DELTA : WHEEL_DELTA)),
                       MAKELPARAM(pt.x, pt.y));
    }
    std::vector<std::wstring> Take()
    {
        std::vector<std::wstring> out;
        out.swap(notes);
        return out;
    }
    // The pixels of the last paint.
    std::vector<DWORD> Pixels(int& width, int& height)
    {
        return windowtest::ReadPixels(Manager().GetOffscreenBitmap(), width, height);
    }

    CEventLogUI* log = nullptr;
    std::vector<std::wstring> notes;

private:
    controlstest::CControlWindow m_window;
};

typedef std::vector<std::wstring> Lines;

}  // namespace listtest
