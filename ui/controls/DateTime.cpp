// The date field: its text, the events that open the picker, placement.
#include "ui/controls/DateTime.h"

#include <cwchar>

#include "ui/controls/DateTimeWnd.h"
#include "ui/controls/NativeChildWindow.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// The mode starts as DateTimeShowDate because UpdateText writes the date only in that mode. It
// then becomes DateTimeEditing, in which UpdateText leaves the text alone.
CDateTimeUI::CDateTimeUI() : m_sysTime{}, m_nDTUpdateFlag(DateTimeShowDate), m_pWindow(nullptr)
{
    ::GetLocalTime(&m_sysTime);
    UpdateText();
    m_nDTUpdateFlag = DateTimeEditing;
}

CDateTimeUI::~CDateTimeUI()
{
    if (m_pWindow) {
        CDateTimeWnd* window = m_pWindow;
        // Cleared first, so GetHostWindow answers null while the window is being destroyed.
        // CloseForOwner ends in the deletion of the picker object, so the local pointer must not
        // be used after it.
        m_pWindow = nullptr;
        window->CloseForOwner();
    }
}

LPCWSTR CDateTimeUI::GetTypeName() const
{
    return L"DateTime";
}

void* CDateTimeUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"DateTime") == 0) return static_cast<CDateTimeUI*>(this);
    return CLabelUI::QueryByName(pstrName);
}

UINT CDateTimeUI::GetInputFlags()
{
    return ControlFlagTabStop;
}

HWND CDateTimeUI::GetHostWindow() const
{
    return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

void CDateTimeUI::UpdateText()
{
    if (m_nDTUpdateFlag == DateTimeShowDate) {
        CUIString text;
        // Month and day are padded with zeros, so month 3 shows as "03".
        text.Format(L"%4d-%02d-%02d", m_sysTime.wYear, m_sysTime.wMonth, m_sysTime.wDay);
        CLabelUI::SetText(text.GetData());
    } else if (m_nDTUpdateFlag == DateTimeCleared) {
        CLabelUI::SetText(L"");
    }
}

void CDateTimeUI::OpenPicker()
{
    // The picker deletes itself and clears m_pWindow when its window goes, so nothing is deleted
    // here. An existing object is reused and Init runs on it again.
    if (!m_pWindow) m_pWindow = new CDateTimeWnd;
    m_pWindow->Init(this);
    // Init leaves no window when creation failed: nothing to show then.
    if (m_pWindow->GetHWND()) m_pWindow->Show();
}

void CDateTimeUI::PlacePicker()
{
    const HWND hWnd = GetHostWindow();
    if (!hWnd) return;
    PlaceNativeChild(hWnd, m_pWindow->CalcVisibleRect());
}

void CDateTimeUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // The base must run first, because the picker's rectangle is computed from this control's new
    // position.
    CLabelUI::Arrange(rc, bNeedInvalidate);
    PlacePicker();
}

void CDateTimeUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CLabelUI::Move(dx, dy, bNeedInvalidate);
    PlacePicker();
}

void CDateTimeUI::HandleEvent(TUIEvent& event)
{
    // The range test relies on the mouse events being consecutive in the event enumeration.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (IsEnabled()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case UIEVENT_WINDOWSIZE:
        if (m_pWindow && m_pManager) m_pManager->FocusOnNextPaint(this);
        break;
    case UIEVENT_SCROLLWHEEL:
        // The container behind an open picker does not scroll.
        if (m_pWindow) return;
        break;
    case UIEVENT_SETFOCUS:
        if (IsEnabled()) {
            // An open picker already has its date and window; opening it again would reset the
            // date being edited.
            if (m_pWindow) return;
            OpenPicker();
        }
        break;
    case UIEVENT_KILLFOCUS:
        if (IsEnabled()) Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
        if (!IsEnabled()) return;
        if (m_pManager) m_pManager->ReleaseMouse();
        // A press on an unfocused field without a picker opens nothing here; UIEVENT_SETFOCUS does
        // that.
        if (m_pWindow || IsFocused()) OpenPicker();
        return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
        // These end here and do not reach the label's handling.
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

}  // namespace VexaUI
