// A column header: separator drags, "headerclick", state images and text.
#include "ui/lists/ListHeaderItem.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Runs a column header as a small state machine whose bits live in m_uButtonState. HandleEvent
// sets and clears the captured, pushed and hot bits, and PaintStateImage picks the image from
// them. A press in the separator band starts a drag, whose moves write the fixed width and ask the
// parent for a new layout until the release. A press elsewhere raises "headerclick". Hit test,
// cursor and separator painting share GetSeparatorRect, so they agree on where the band lies.
CListHeaderItemUI::CListHeaderItemUI()
    : m_ptLastMouse{0, 0},
      m_bDragable(true),
      m_uButtonState(0),
      m_iSepWidth(4),
      m_dwTextColor(0),
      m_dwSepColor(0),
      m_iFont(-1),
      m_uTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
      m_bShowHtml(false),
      m_rcTextPadding{2, 0, 2, 0}
{
    SetMinWidth(16);
}

CListHeaderItemUI::~CListHeaderItemUI() = default;

LPCWSTR CListHeaderItemUI::GetTypeName() const
{
    return L"ListHeaderItem";
}

void* CListHeaderItemUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListHeaderItem") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

UINT CListHeaderItemUI::GetInputFlags()
{
    // A negative width counts as well, since a band on the left edge also shows the resize cursor.
    // Whether dragging is on is tested later, in UIEVENT_SETCURSOR.
    return IsEnabled() && m_iSepWidth != 0 ? ControlFlagCursor : 0;
}

void CListHeaderItemUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // The move and release cases do not test IsEnabled, so clearing the bits here is what stops a
    // drag under way.
    if (!IsEnabled()) m_uButtonState = 0;
}

RECT CListHeaderItemUI::GetSeparatorRect() const
{
    // With right edge 200, width 4 gives the band 196 to 200; with left edge 100, width -4 gives
    // 100 to 104. PtInRect leaves out the right edge, so 199 hits the first band and 200 does not.
    if (m_iSepWidth >= 0) return RECT{m_rcItem.right - m_iSepWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
    return RECT{m_rcItem.left, m_rcItem.top, m_rcItem.left - m_iSepWidth, m_rcItem.bottom};
}

void CListHeaderItemUI::HandleEvent(TUIEvent& event)
{
    // With the mouse turned off, every event type numbered within this range goes to the parent,
    // so the header row handles it as its own.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
        if (!IsEnabled()) return;
        const RECT sep = GetSeparatorRect();
        if (::PtInRect(&sep, event.ptMouse)) {
            // With dragging off, a press in the band does nothing: it must not count as a click on
            // the column.
            if (m_bDragable) {
                m_uButtonState |= ButtonStateCaptured;
                m_ptLastMouse = event.ptMouse;
            }
        } else {
            m_uButtonState |= ButtonStatePushed;
            Invalidate();
            // Last: a listener may remove the column.
            if (m_pManager) m_pManager->RaiseNotification(this, L"headerclick");
        }
        return;
    }
    case UIEVENT_BUTTONUP:
        // A release ends either the drag or the press; after a drag the parent is asked for one
        // more layout with the final width.
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            m_uButtonState &= ~ButtonStateCaptured;
            if (m_pParent) m_pParent->RequestParentLayout();
        } else if ((m_uButtonState & ButtonStatePushed) != 0) {
            m_uButtonState &= ~ButtonStatePushed;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            RECT rc = m_rcItem;
            // Only the distance since the last accepted move is added. A column from 100 to 180
            // with the mouse going from 178 to 188 gets d = 10 and the new width 90.
            const int d = event.ptMouse.x - m_ptLastMouse.x;
            // With the band on the left edge a move to the left widens the column, so the left
            // side takes the distance.
            if (m_iSepWidth >= 0)
                rc.right += d;
            else
                rc.left += d;
            // A refused move leaves m_ptLastMouse alone, so the edge waits for the mouse to come
            // back. At width 17 with the last point at 97, a move to 90 is refused, and a return
            // to 99 gives width 19.
            if (rc.right - rc.left > GetMinWidth()) {
                // Directly: the header's layout gives the column this width.
                m_cxyFixed.cx = rc.right - rc.left;
                m_ptLastMouse = event.ptMouse;
                if (m_pParent) m_pParent->RequestParentLayout();
            }
        }
        return;
    case UIEVENT_SETCURSOR:
        if (IsEnabled() && m_bDragable) {
            const RECT sep = GetSeparatorRect();
            if (::PtInRect(&sep, event.ptMouse)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
                // Returning here keeps the base class from handling the cursor event after the
                // resize cursor is set.
                return;
            }
        }
        break;
    case UIEVENT_MOUSEENTER:
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSELEAVE:
        // A leave reported while the pointer is still inside keeps the hot bit and registers
        // again, so that the real leave is reported too.
        if (::PtInRect(&m_rcItem, event.ptMouse)) {
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
            m_uButtonState &= ~ButtonStateHot;
            Invalidate();
        }
        if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        break;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

void CListHeaderItemUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // The parsers and _wtoi below need a string, so a null value is read as empty text.
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"dragable") {
        SetDraggable(IsTrue(pstrValue));
    } else if (name == L"align") {
        ApplyAlignValue(m_uTextStyle, pstrValue);
    } else if (name == L"valign") {
        ApplyVAlignValue(m_uTextStyle, pstrValue);
    } else if (name == L"endellipsis") {
        if (IsTrue(pstrValue))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~UINT(DT_END_ELLIPSIS);
    } else if (name == L"multiline") {
        if (IsTrue(pstrValue)) {
            // DT_SINGLELINE has to go, because it would keep the text on one line in spite of
            // DT_WORDBREAK.
            m_uTextStyle &= ~UINT(DT_SINGLELINE);
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle |= DT_SINGLELINE;
        }
    } else if (name == L"font") {
        SetFont(_wtoi(pstrValue));
    } else if (name == L"textcolor") {
        SetTextColor(ParseColorValue(pstrValue));
    } else if (name == L"textpadding") {
        const RECT rc = ParseRectValue(pstrValue);
        SetTextPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (name == L"showhtml") {
        SetShowHtml(IsTrue(pstrValue));
    } else if (name == L"normalimage") {
        SetNormalImage(pstrValue);
    } else if (name == L"hotimage") {
        SetHotImage(pstrValue);
    } else if (name == L"pushedimage") {
        SetPushedImage(pstrValue);
    } else if (name == L"focusedimage") {
        SetFocusedImage(pstrValue);
    } else if (name == L"sepwidth") {
        SetSeparatorWidth(_wtoi(pstrValue));
    } else if (name == L"sepcolor") {
        SetSeparatorColor(ParseColorValue(pstrValue));
    } else if (name == L"sepimage") {
        SetSeparatorImage(pstrValue);
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

CUISize CListHeaderItemUI::MeasureSize(SIZE szAvailable)
{
    if (m_cxyFixed.cy != 0 || !m_pManager) return CControlUI::MeasureSize(szAvailable);
    // CListHeaderUI adds these widths up, so a column whose fixed width is 0 adds nothing here.
    return CUISize(m_cxyFixed.cx, m_pManager->GetDefaultFontRecord()->tm.tmHeight + 8);
}

void CListHeaderItemUI::SetDraggable(bool bDragable)
{
    m_bDragable = bDragable;
    if (!m_bDragable) m_uButtonState &= ~ButtonStateCaptured;
}

void CListHeaderItemUI::SetSeparatorWidth(int iWidth)
{
    m_iSepWidth = iWidth;
}

// Subtracting from alpha 0 wraps the top byte round to FF and leaves the rest alone: 0x00336699
// becomes 0xFF336699. Zero stays zero, which PaintText takes as "no colour set".
void CListHeaderItemUI::SetTextColor(DWORD dwTextColor)
{
    // Six hexadecimal digits mean an opaque colour.
    if (dwTextColor != 0 && (dwTextColor & 0xFF000000) == 0) dwTextColor -= 0x01000000;
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CListHeaderItemUI::SetSeparatorColor(DWORD dwSepColor)
{
    m_dwSepColor = dwSepColor;
    Invalidate();
}

void CListHeaderItemUI::SetTextPadding(int left, int top, int right, int bottom)
{
    m_rcTextPadding = RECT{left, top, right, bottom};
    Invalidate();
}

void CListHeaderItemUI::SetFont(int index)
{
    m_iFont = index;
}

void CListHeaderItemUI::SetShowHtml(bool bShowHtml)
{
    if (m_bShowHtml == bShowHtml) return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

void CListHeaderItemUI::SetStateImage(TImageSpec& image, LPCWSTR pStrImage)
{
    // The same text is skipped only while the record holds image info; without it the record is
    // set up anew.
    if (image.sDrawString == pStrImage && image.pImageInfo) return;
    image.Clear();
    image.sDrawString = pStrImage;
    Invalidate();
}

void CListHeaderItemUI::SetNormalImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diNormal, pStrImage);
}

void CListHeaderItemUI::SetHotImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diHot, pStrImage);
}

void CListHeaderItemUI::SetPushedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diPushed, pStrImage);
}

void CListHeaderItemUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diFocused, pStrImage);
}

void CListHeaderItemUI::SetSeparatorImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diSep, pStrImage);
}

void CListHeaderItemUI::PaintStateImage(HDC hDC)
{
    // The focus events only invalidate, so the focused bit is brought up to date here, before the
    // image is chosen.
    if (IsFocused())
        m_uButtonState |= ButtonStateFocused;
    else
        m_uButtonState &= ~ButtonStateFocused;

    TImageSpec* state = nullptr;
    // Pushed wins over hot, and hot over focused, when several bits are set.
    if ((m_uButtonState & ButtonStatePushed) != 0)
        state = &m_diPushed;
    else if ((m_uButtonState & ButtonStateHot) != 0)
        state = &m_diHot;
    else if ((m_uButtonState & ButtonStateFocused) != 0)
        state = &m_diFocused;
    if (!state || !DrawImage(hDC, *state)) DrawImage(hDC, m_diNormal);

    if (m_iSepWidth > 0) {
        const RECT sep = GetSeparatorRect();
        // The offset is relative to the item and worked out at each paint, since a drag changes
        // the width. An item from 100 to 200 with width 4 gives left 96 and right 100.
        m_diSep.rcDestOffset = RECT{sep.left - m_rcItem.left, sep.top - m_rcItem.top, sep.right - m_rcItem.left,
                                    sep.bottom - m_rcItem.top};
        if (!DrawImage(hDC, m_diSep) && m_dwSepColor != 0) {
            // The pen is centred on x, so a band from 196 to 200 needs x = 198. The line stands in
            // only when no separator image draws.
            const int x = sep.left + m_iSepWidth / 2;
            CRenderer::DrawLine(hDC, RECT{x, sep.top, x, sep.bottom}, m_iSepWidth, GetAdjustColor(m_dwSepColor),
                                PS_SOLID);
        }
    }
}

void CListHeaderItemUI::PaintText(HDC hDC)
{
    // The default colour is stored in the member, so from then on the item keeps it and
    // GetTextColor returns it.
    if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->GetDefaultFontColor();
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    if (m_sText.IsEmpty()) return;
    if (m_bShowHtml)
        CRenderer::DrawTaggedText(hDC, m_pManager, rc, m_sText.GetData(), m_dwTextColor, nullptr, nullptr, nullptr,
                                  m_iFont, m_uTextStyle);
    else
        CRenderer::DrawPlainText(hDC, m_pManager, rc, m_sText.GetData(), m_dwTextColor, m_iFont, m_uTextStyle);
}

}  // namespace VexaUI
