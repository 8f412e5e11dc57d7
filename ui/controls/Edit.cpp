// The edit: properties, attributes, events that open and feed the native
// window, measuring and painting.
#include "ui/controls/Edit.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/controls/ControlImage.h"
#include "ui/controls/EditWnd.h"
#include "ui/controls/GdiplusHeaders.h"
#include "ui/controls/NativeChildWindow.h"
#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Paints a single-line text field and hands the typing to a native edit window that exists only
// while m_pWindow is set. HandleEvent opens that window on focus or on a press, and the window
// closes itself when it loses the keyboard focus, clearing m_pWindow on the way out. Text travels
// both ways: SetText stores it and pushes it into the window, and the window copies each change
// back through the label's SetText. Setters store their value first, because the next window to
// open is set up from the stored properties.
bool IsMouseEvent(int type)
{
    return type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL;
}

}  // namespace

CEditUI::CEditUI()
    : m_pWindow(nullptr),
      m_uMaxChar(255),
      m_bReadOnly(false),
      m_bPasswordMode(false),
      m_bAutoSelAll(false),
      m_cPasswordChar(L'*'),
      m_uButtonState(0),
      m_dwEditbkColor(0xFFFFFFFF),
      m_iWindowStyles(0)
{
    // CalcEditRect takes this padding off the item rectangle, so it also decides how far inside
    // the edit the native window sits.
    SetTextPadding(4, 3, 4, 3);
}

CEditUI::~CEditUI()
{
    // There is no delete here: CloseForOwner ends with the window object deleting itself. It also
    // forgets its owner before destroying the window, so OnWindowGone does not reach back into
    // this half-destroyed edit.
    if (m_pWindow) {
        CEditWnd* window = m_pWindow;
        m_pWindow = nullptr;
        window->CloseForOwner();
    }
}

LPCWSTR CEditUI::GetTypeName() const
{
    return L"Edit";
}

void* CEditUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Edit") == 0) return static_cast<CEditUI*>(this);
    return CLabelUI::QueryByName(pstrName);
}

UINT CEditUI::GetInputFlags()
{
    return IsEnabled() ? (ControlFlagTabStop | ControlFlagCursor) : 0;
}

HWND CEditUI::GetHostWindow() const
{
    return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

void CEditUI::OpenNativeWindow()
{
    auto* window = new CEditWnd;
    // Attached before creation, so that an event arriving through messages sent meanwhile finds a
    // window in place and does not open a second one.
    m_pWindow = window;
    if (!window->CreateNativeEdit(this)) {
        // Never left attached: a later focus tries again.
        m_pWindow = nullptr;
        // Deleting is right only on failure: a window lost during creation leaves its object alive
        // for this call, while one that opened deletes itself later.
        delete window;
    }
}

void CEditUI::PlaceNativeWindow()
{
    const HWND hWnd = GetHostWindow();
    if (!hWnd) return;
    PlaceNativeChild(hWnd, m_pWindow->CalcEditRect());
}

void CEditUI::SetText(LPCWSTR pstrText)
{
    CLabelUI::SetText(pstrText);
    Invalidate();
    // Last: the copy-back reports "textchanged", whose listener may destroy
    // the edit.
    const HWND hWnd = GetHostWindow();
    // The native edit answers with a change notice, and CopyTextBack stores the text through
    // CLabelUI::SetText rather than this override, which keeps the two from calling each other
    // endlessly.
    if (hWnd) ::SetWindowTextW(hWnd, m_sText.GetData());
}

void CEditUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // The base goes first: the native window is placed from the control's position, which has to
    // be the new one by then.
    CLabelUI::Arrange(rc, bNeedInvalidate);
    PlaceNativeWindow();
}

void CEditUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CLabelUI::Move(dx, dy, bNeedInvalidate);
    PlaceNativeWindow();
}

void CEditUI::DropFocusWhenHidden()
{
    // Callers apply the visibility change first, so IsVisible gives the resulting state and not
    // merely the flag that was passed in.
    if (!IsVisible() && m_pWindow && m_pManager) m_pManager->SetFocusControl(nullptr, true);
}

void CEditUI::SetVisible(bool bVisible)
{
    CLabelUI::SetVisible(bVisible);
    DropFocusWhenHidden();
}

void CEditUI::SetVisibleByParent(bool bVisible)
{
    CLabelUI::SetVisibleByParent(bVisible);
    DropFocusWhenHidden();
}

void CEditUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    // The leave event clears the hot bit only on an enabled edit, so a bit kept here could survive
    // until the edit is enabled again.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CEditUI::SetMaxChars(UINT uMax)
{
    m_uMaxChar = uMax;
    const HWND hWnd = GetHostWindow();
    // The native limit restricts what the user enters, not text set by the program; 0 makes the
    // native edit use its own large maximum.
    if (hWnd) ::SendMessageW(hWnd, EM_LIMITTEXT, m_uMaxChar, 0);
}

void CEditUI::SetReadOnly(bool bReadOnly)
{
    if (m_bReadOnly == bReadOnly) return;
    m_bReadOnly = bReadOnly;
    const HWND hWnd = GetHostWindow();
    if (hWnd) ::SendMessageW(hWnd, EM_SETREADONLY, m_bReadOnly, 0);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool bNumberOnly)
{
    // ES_NUMBER only filters typed characters; text given to SetText is not checked against it.
    if (bNumberOnly)
        m_iWindowStyles |= ES_NUMBER;
    else
        m_iWindowStyles &= ~UINT(ES_NUMBER);
}

void CEditUI::SetPassword(bool bPassword)
{
    if (m_bPasswordMode == bPassword) return;
    m_bPasswordMode = bPassword;
    Invalidate();
}

void CEditUI::SetNormalImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diNormal, pStrImage);
}

void CEditUI::SetHotImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diHot, pStrImage);
}

void CEditUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diFocused, pStrImage);
}

void CEditUI::SetDisabledImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diDisabled, pStrImage);
}

void CEditUI::HandleEvent(TUIEvent& event)
{
    // With the mouse disabled the parent gets the event instead, while focus and other events
    // still go through the switch below. The test depends on the mouse types being contiguous,
    // from UIEVENT_MOUSEMOVE to UIEVENT_SCROLLWHEEL.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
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
        // The window takes the keyboard focus (closing the native window);
        // the next paint gives it back, at the new layout.
        if (m_pWindow && m_pManager) m_pManager->FocusOnNextPaint(this);
        break;
    case UIEVENT_SCROLLWHEEL:
        if (m_pWindow) return;
        break;
    case UIEVENT_SETFOCUS:
        if (IsEnabled()) {
            if (m_pWindow) return;
            OpenNativeWindow();
            Invalidate();
        }
        break;
    case UIEVENT_KILLFOCUS:
        // Only a repaint is needed: the native window closes from its own WM_KILLFOCUS.
        if (IsEnabled()) Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN: {
        if (!IsEnabled()) return;
        // Comes before the press is forwarded, since a native edit captures the mouse itself on
        // WM_LBUTTONDOWN to drag a selection.
        if (m_pManager) m_pManager->ReleaseMouse();
        if (IsFocused() && !m_pWindow) {
            // Back from another application: the focus stayed, the native
            // window did not.
            OpenNativeWindow();
        } else if (m_pWindow && !m_bAutoSelAll) {
            // Skipped with auto-select, where a forwarded press would collapse the selection of
            // the whole text.
            const HWND hWnd = GetHostWindow();
            if (!hWnd) return;
            // Converts to the client coordinates of a window whose corner is the item's corner
            // plus the padding: with the item at left 100 and a padding of 4, a press at 130
            // becomes 26.
            const int x = event.ptMouse.x - (m_rcItem.left + m_rcTextPadding.left);
            const int y = event.ptMouse.y - (m_rcItem.top + m_rcTextPadding.top);
            ::SendMessageW(hWnd, EM_SETSEL, 0, 0);
            ::SendMessageW(hWnd, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(x, y));
        }
        return;
    }
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
        return;
    case UIEVENT_MOUSEENTER:
        // Testing the bit as well limits the repaint to the first enter event of a visit.
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (!::PtInRect(&m_rcItem, event.ptMouse)) {
            if (IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
                m_uButtonState &= ~ButtonStateHot;
                Invalidate();
            }
            if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        } else {
            // Still over the edit (a child window took the pointer): wait
            // for the real leave.
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        break;
    default:
        break;
    }
    // Cases that break also get the label's handling; those that return keep the event from it.
    CLabelUI::HandleEvent(event);
}

void CEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // Lets every branch below compare or convert without a null check; a missing "maxchar" value
    // therefore becomes 0.
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"readonly") == 0)
        SetReadOnly(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"numberonly") == 0)
        SetNumberOnly(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"password") == 0)
        SetPassword(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"autoselall") == 0)
        SetAutoSelectAll(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"maxchar") == 0)
        SetMaxChars(UINT(_wtoi(pstrValue)));
    else if (wcscmp(pstrName, L"normalimage") == 0)
        SetNormalImage(pstrValue);
    else if (wcscmp(pstrName, L"hotimage") == 0)
        SetHotImage(pstrValue);
    else if (wcscmp(pstrName, L"focusedimage") == 0)
        SetFocusedImage(pstrValue);
    else if (wcscmp(pstrName, L"disabledimage") == 0)
        SetDisabledImage(pstrValue);
    else if (wcscmp(pstrName, L"nativebkcolor") == 0)
        SetNativeBkColor(ParseColorValue(pstrValue));
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

CUISize CEditUI::MeasureSize(SIZE szAvailable)
{
    if (m_cxyFixed.cy != 0) return CControlUI::MeasureSize(szAvailable);
    TFontRecord* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
    // A font height of 16 gives 24; without a manager or a font record only the 8 remain.
    return CUISize(m_cxyFixed.cx, (font ? int(font->tm.tmHeight) : 0) + 8);
}

void CEditUI::PaintStateImage(HDC hDC)
{
    // The events above maintain just the hot bit, so the focus and enabled state are brought up to
    // date at each paint.
    m_uButtonState = WithLiveFocusAndEnabled(*this, m_uButtonState);

    // The first matching state decides, and a failed draw goes straight to the normal image: a
    // focused edit under the pointer without a focused image shows the normal one, not the hot
    // one.
    if ((m_uButtonState & ButtonStateDisabled) != 0) {
        if (DrawImage(hDC, m_diDisabled)) return;
    } else if ((m_uButtonState & ButtonStateFocused) != 0) {
        if (DrawImage(hDC, m_diFocused)) return;
    } else if ((m_uButtonState & ButtonStateHot) != 0) {
        if (DrawImage(hDC, m_diHot)) return;
    }
    DrawImage(hDC, m_diNormal);
}

void CEditUI::PaintText(HDC hDC)
{
    TakeWindowTextColors();
    if (m_sText.IsEmpty()) return;
    CUIString text;
    if (m_bPasswordMode) {
        // Only the local copy is masked, "abc" becoming "***"; m_sText keeps the real text.
        for (LPCWSTR p = m_sText.GetData(); *p; p = ::CharNextW(p)) text += m_cPasswordChar;
    } else {
        text = m_sText;
    }
    RECT rc = GetTextRect();
    const DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (!m_bEnableEffect) {
        // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
        CRenderer::DrawPlainText(hDC, m_pManager, rc, text.GetData(), colour, m_iFont, m_uTextStyle | DT_SINGLELINE);
        return;
    }
    if (!m_pManager) return;
    // Replaces tokens in the copy, so the stored text keeps them for the next paint.
    CWindowManagerUI::ReplaceLanguageTokens(text);
    Gdiplus::Graphics graphics(hDC);
    Gdiplus::Font font(hDC, m_pManager->GetFont(m_iFont));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHint(m_iTextRenderingHint));
    Gdiplus::StringFormat format;
    // Line alignment is the vertical direction in GDI+ and alignment the horizontal one. DT_TOP
    // and DT_LEFT are 0 and cannot be tested as bits, so they are the final else of each chain.
    if ((m_uTextStyle & DT_VCENTER) != 0)
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    else if ((m_uTextStyle & DT_BOTTOM) != 0)
        format.SetLineAlignment(Gdiplus::StringAlignmentFar);
    else
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    if ((m_uTextStyle & DT_CENTER) != 0)
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
    else if ((m_uTextStyle & DT_RIGHT) != 0)
        format.SetAlignment(Gdiplus::StringAlignmentFar);
    else
        format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    // The top byte is used as alpha here: 0x80FF0000 paints a half-transparent red, and a colour
    // with a zero top byte paints nothing.
    Gdiplus::SolidBrush brush{Gdiplus::Color(Gdiplus::ARGB(colour))};
    const Gdiplus::RectF layout(Gdiplus::REAL(rc.left), Gdiplus::REAL(rc.top), Gdiplus::REAL(rc.right - rc.left),
                                Gdiplus::REAL(rc.bottom - rc.top));
    // A length of -1 makes GDI+ read up to the terminating null.
    graphics.DrawString(text.GetData(), -1, &font, layout, &format, &brush);
}

}  // namespace VexaUI
