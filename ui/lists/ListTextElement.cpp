// The column text list item: cells, links, measuring by the columns.
#include "ui/lists/ListTextElement.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// Draws a row as one cell per column and makes the links in its tagged text clickable. Painting
// fills the link table: DrawItemText passes a running count through DrawCell, and HandleEvent,
// GetInputFlags and GetLinkRect work from that result until the next paint. Cell text comes from
// the list's text provider if it has one, else from the strings this element owns. SetOwner has to
// come first, since measuring and drawing both go through m_pListFace.
CListTextElementUI::CListTextElementUI() : m_nLinks(0), m_rcLinks{}, m_nHoverLink(-1), m_pListFace(nullptr) {}

CListTextElementUI::~CListTextElementUI()
{
    for (int i = 0; i < m_aColumnTexts.GetSize(); ++i) delete static_cast<CUIString*>(m_aColumnTexts[i]);
    m_aColumnTexts.Empty();
}

LPCWSTR CListTextElementUI::GetTypeName() const
{
    return L"ListTextElement";
}

void* CListTextElementUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListTextElement") == 0) return this;
    return CListLabelElementUI::QueryByName(pstrName);
}

UINT CListTextElementUI::GetInputFlags()
{
    UINT flags = ControlFlagListItem;
    if (IsEnabled() && m_nLinks > 0) flags |= ControlFlagCursor;
    return flags;
}

void CListTextElementUI::SetOwner(CControlUI* pOwner)
{
    // A null owner is ignored, so the earlier owner and m_pListFace stay in place.
    if (!pOwner) return;
    m_bNeedEstimateSize = true;
    CListElementUI::SetOwner(pOwner);
    // The cast from void* holds only if the owner answers "IList" with an IListUI pointer; a null
    // answer leaves the row without size or text.
    m_pListFace = static_cast<IListUI*>(pOwner->QueryByName(L"IList"));
}

LPCWSTR CListTextElementUI::GetColumnText(int iColumn) const
{
    auto* text = static_cast<CUIString*>(m_aColumnTexts.GetAt(iColumn));
    return text ? text->GetData() : nullptr;
}

void CListTextElementUI::SetColumnText(int iColumn, LPCWSTR pstrText)
{
    if (iColumn < 0) return;
    // Missing columns are filled with null: setting column 2 on an empty array adds slots 0 to 2,
    // and 0 and 1 stay without text.
    while (m_aColumnTexts.GetSize() <= iColumn)
        if (!m_aColumnTexts.Add(nullptr)) return;
    void** slots = m_aColumnTexts.GetData();
    delete static_cast<CUIString*>(slots[iColumn]);
    slots[iColumn] = pstrText ? new CUIString(pstrText) : nullptr;
    m_bNeedEstimateSize = true;
    Invalidate();
}

RECT CListTextElementUI::GetLinkRect(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_nLinks) return RECT{0, 0, 0, 0};
    return m_rcLinks[iIndex];
}

CUIString CListTextElementUI::MeasuringText()
{
    // Only the first column is measured, from the provider if there is one. The element's own text
    // stands in when no column text is set.
    IListTextProviderUI* provider = m_pListFace ? m_pListFace->GetTextProvider() : nullptr;
    if (provider) return CUIString(provider->GetItemText(this, m_iIndex, 0));
    bool hasColumnTexts = false;
    for (int i = 0; i < m_aColumnTexts.GetSize() && !hasColumnTexts; ++i) hasColumnTexts = m_aColumnTexts[i] != nullptr;
    if (!hasColumnTexts) return m_sText;
    return CUIString(GetColumnText(0));
}

CUISize CListTextElementUI::MeasureSize(SIZE szAvailable)
{
    TListInfo* info = m_pListFace ? m_pListFace->GetListAppearance() : nullptr;
    if (!info) return CUISize(0, 0);
    int width = m_cxyFixed.cx;
    if (width == 0 && info->nColumns > 0) {
        // Columns 0 to 100 and 100 to 250 give 250. MeasureIsStale does not look at the columns,
        // so a new total width is caught here against the last measured one.
        width = info->rcColumn[info->nColumns - 1].right - info->rcColumn[0].left;
        if (width != m_cxyMeasured.cx) m_bNeedEstimateSize = true;
    }
    if (width > 0) {
        if (m_cxyFixed.cy > 0) return CUISize(width, m_cxyFixed.cy);
        if (info->nItemHeight != 0) return CUISize(width, info->nItemHeight);
    }
    if (MeasureIsStale(*info, szAvailable)) m_bNeedEstimateSize = true;
    const CUIString text = MeasuringText();
    // A provider can return other text without a setter being called, so the text itself is
    // compared with the last one measured.
    if (text != m_sTextLast.GetData()) m_bNeedEstimateSize = true;
    if (m_bNeedEstimateSize) {
        m_sTextLast = text;
        m_cxyMeasured = Remeasure(*info, szAvailable, text.GetData(), width);
    }
    return CUISize(m_cxyMeasured.cx, m_cxyMeasured.cy);
}

void CListTextElementUI::DrawCell(HDC hDC, RECT rc, LPCWSTR text, DWORD color, const TListInfo& info, int* count)
{
    if (info.bShowHtml) {
        // The renderer leaves the count alone when it draws nothing at all
        // (a cell without room): it would stay the free capacity.
        if (!m_pManager || !text || ::IsRectEmpty(&rc)) return;
        // Goes in as the number of free slots and comes back as the links found, so the next cell
        // writes its links after this one's.
        int found = LIST_MAX_LINKS - *count;
        CRenderer::DrawTaggedText(hDC, m_pManager, rc, text, color, &m_rcLinks[*count], &m_sLinks[*count], &found,
                                  info.nFont, info.uTextStyle);
        *count += found;
    } else {
        CRenderer::DrawPlainText(hDC, m_pManager, rc, text, color, info.nFont, info.uTextStyle);
    }
}

void CListTextElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    TListInfo* info = m_pListFace ? m_pListFace->GetListAppearance() : nullptr;
    if (!info) return;
    DWORD color = info->dwTextColor;
    if ((m_uButtonState & ButtonStateHot) != 0) color = info->dwHotTextColor;
    if (m_bSelected) color = info->dwSelectedTextColor;
    if (!IsEnabled()) color = info->dwDisabledTextColor;
    const RECT& pad = info->rcTextPadding;
    auto inside = [&pad](RECT rc) {
        rc.left += pad.left;
        rc.top += pad.top;
        rc.right -= pad.right;
        rc.bottom -= pad.bottom;
        return rc;
    };

    int count = 0;
    if (info->nColumns <= 0) {
        DrawCell(hDC, inside(rcItem), MeasuringText().GetData(), color, *info, &count);
    } else {
        IListTextProviderUI* provider = m_pListFace->GetTextProvider();
        const int v = info->iVLineSize;
        for (int i = 0; i < info->nColumns; ++i) {
            RECT rc = {info->rcColumn[i].left, rcItem.top, info->rcColumn[i].right, rcItem.bottom};
            // The last column gets no line. With right 100 and v 2 the line is centred on 99 and
            // the cell ends at 98 before padding, which keeps the text clear of it.
            if (v > 0 && i < info->nColumns - 1) {
                const int x = rc.right - v / 2;
                CRenderer::DrawLine(hDC, RECT{x, rcItem.top, x, rcItem.bottom}, v, GetAdjustColor(info->dwVLineColor),
                                    PS_SOLID);
                rc.right -= v;
            }
            LPCWSTR text = provider ? provider->GetItemText(this, m_iIndex, i) : GetColumnText(i);
            DrawCell(hDC, inside(rc), text ? text : L"", color, *info, &count);
        }
    }
    // Clears what an earlier paint left in the slots beyond the new count.
    for (int i = count; i < LIST_MAX_LINKS; ++i) {
        m_rcLinks[i] = RECT{0, 0, 0, 0};
        m_sLinks[i].Empty();
    }
    m_nLinks = count;
}

void CListTextElementUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pListFace)
            m_pListFace->OwnerHandleEvent(event);
        else
            CListLabelElementUI::HandleEvent(event);
        return;
    }
    auto linkAt = [this](POINT pt) {
        for (int i = 0; i < m_nLinks; ++i)
            if (::PtInRect(&m_rcLinks[i], pt)) return i;
        return -1;
    };
    if (event.Type == UIEVENT_SETCURSOR) {
        if (linkAt(event.ptMouse) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
    }
    // A release on a link ends here with the link's index as WPARAM; the press before it took the
    // ordinary path to the label element.
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        const int link = linkAt(event.ptMouse);
        if (link >= 0) {
            if (m_pManager) m_pManager->RaiseNotification(this, L"link", WPARAM(link));
            return;
        }
    }
    if (m_nLinks > 0) {
        if (event.Type == UIEVENT_MOUSEMOVE) {
            const int hover = linkAt(event.ptMouse);
            // No link (-1) counts as a value too, so moving off a link also repaints, while moves
            // within one link do not.
            if (hover != m_nHoverLink) {
                InvalidateListItem(this);
                m_nHoverLink = hover;
            }
        } else if (event.Type == UIEVENT_MOUSELEAVE && m_nHoverLink >= 0) {
            // A leave with the pointer still on the link is dropped and the listener added again.
            // After a repaint with fewer links the hover index can name a cleared slot; an empty
            // rectangle contains no point, so that leave goes through.
            if (::PtInRect(&m_rcLinks[m_nHoverLink], event.ptMouse)) {
                if (m_pManager) m_pManager->AddMouseLeaveListener(this);
                return;
            }
            m_nHoverLink = -1;
            InvalidateListItem(this);
            if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        }
    }
    CListLabelElementUI::HandleEvent(event);
}

}  // namespace VexaUI
