// The text control: link tracking, hover and clicks.
#include "ui/controls/Text.h"

#include <cwchar>

#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Draws word-wrapped text and makes the links in it clickable. Painting and input meet in a small
// link table: a paint records how many links it placed, with their rectangles and texts, and the
// mouse events test the pointer against those rectangles. Hit-testing therefore reflects the last
// paint, and before the first one there are no links. Events that concern no link go on to the
// label.
CTextUI::CTextUI() : m_nLinks(0), m_rcLinks{}, m_nHoverLink(-1)
{
    m_uTextStyle = DT_WORDBREAK;
    m_rcTextPadding = RECT{2, 0, 2, 0};
}

CTextUI::~CTextUI() = default;

LPCWSTR CTextUI::GetTypeName() const
{
    return L"Text";
}

void* CTextUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Text") == 0) return static_cast<CTextUI*>(this);
    return CLabelUI::QueryByName(pstrName);
}

UINT CTextUI::GetInputFlags()
{
    return (IsEnabled() && m_nLinks > 0) ? ControlFlagCursor : 0;
}

RECT CTextUI::GetLinkRect(int i) const
{
    if (i < 0 || i >= m_nLinks) return RECT{0, 0, 0, 0};
    return m_rcLinks[i];
}

const CUIString* CTextUI::GetLinkContent(int i) const
{
    if (i < 0 || i >= m_nLinks) return nullptr;
    return &m_sLinks[i];
}

int CTextUI::LinkAt(POINT pt) const
{
    // Where rectangles overlap, the lowest index wins. PtInRect leaves out the right and bottom
    // edges, so a point on the border of two adjoining rectangles belongs to one of them.
    for (int i = 0; i < m_nLinks; ++i)
        if (::PtInRect(&m_rcLinks[i], pt)) return i;
    return -1;
}

void CTextUI::HandleEvent(TUIEvent& event)
{
    // With the mouse disabled, the parent handles the event in this control's place. The range
    // test relies on the mouse events being numbered consecutively, from the move to the wheel.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (LinkAt(event.ptMouse) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // A press on a link only repaints and stops here, without reaching the label; the "link"
        // notification waits for the release of the button.
        if ((event.Type == UIEVENT_BUTTONDOWN || IsEnabled()) && LinkAt(event.ptMouse) >= 0) {
            Invalidate();
            return;
        }
        break;
    case UIEVENT_BUTTONUP:
        if (IsEnabled()) {
            const int link = LinkAt(event.ptMouse);
            if (link >= 0) {
                // Nothing touches the control after this call, so a listener may destroy it.
                if (m_pManager) m_pManager->RaiseNotification(this, L"link", WPARAM(link));
                return;
            }
        }
        break;
    case UIEVENT_CONTEXTMENU:
        return;
    case UIEVENT_MOUSEMOVE:
        if (IsEnabled() && m_nLinks > 0) {
            const int hover = LinkAt(event.ptMouse);
            // Only a change of link repaints. Moving from link 0 onto plain text gives -1 and
            // counts as a change; a move within the same link goes on to the label.
            if (hover != m_nHoverLink) {
                m_nHoverLink = hover;
                Invalidate();
                return;
            }
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled() && m_nLinks > 0 && m_nHoverLink >= 0) {
            // A leave event can arrive with the pointer still inside the hovered link. The hover
            // then stays, and the control registers again to hear of the next leave.
            if (::PtInRect(&m_rcLinks[m_nHoverLink], event.ptMouse)) {
                if (m_pManager) m_pManager->AddMouseLeaveListener(this);
                return;
            }
            m_nHoverLink = -1;
            Invalidate();
            if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

void CTextUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty()) {
        // Each path that places no links clears the count; otherwise rectangles of an earlier
        // paint would still answer the mouse.
        m_nLinks = 0;
        return;
    }
    TakeWindowTextColors();
    const DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    RECT rc = GetTextRect();
    if (!m_bShowHtml) {
        CRenderer::DrawPlainText(hDC, m_pManager, rc, m_sText.GetData(), colour, m_iFont, m_uTextStyle);
        m_nLinks = 0;
        return;
    }
    // The renderer leaves the count alone when it draws nothing at all.
    if (!m_pManager || ::IsRectEmpty(&rc)) {
        m_nLinks = 0;
        return;
    }
    // In: the capacity and the rectangles of the last paint (for the hover
    // colour); out: the links placed now.
    m_nLinks = MaxLinks;
    CRenderer::DrawTaggedText(hDC, m_pManager, rc, m_sText.GetData(), colour, m_rcLinks, m_sLinks, &m_nLinks, m_iFont,
                              m_uTextStyle);
}

}  // namespace VexaUI
