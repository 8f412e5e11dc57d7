// The text list item: press, hot tracking, measuring and painting.
#include "ui/lists/ListLabelElement.h"

#include <cwchar>

#include "ui/controls/ButtonState.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// Sizes and paints a row of text whose look is read from the owner's TListInfo on each call.
// Measuring is cached: the setters raise m_bNeedEstimateSize, MeasureSize also raises it when
// MeasureIsStale finds a change, and Remeasure lowers it and records the values it measured with.
// The flag starts raised, so the first measuring does not depend on the recorded values. Painting
// does not use this cache; it lays the text over the state background.
CListLabelElementUI::CListLabelElementUI()
    : m_cxyMeasured{0, 0},
      m_bNeedEstimateSize(true),
      m_szAvailableLast{0, 0},
      m_nItemHeightLast(0),
      m_nFontLast(-1),
      m_uTextStyleLast(0),
      m_rcTextPaddingLast{0, 0, 0, 0}
{
}

LPCWSTR CListLabelElementUI::GetTypeName() const
{
    return L"ListLabelElement";
}

void* CListLabelElementUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListLabelElement") == 0) return this;
    return CListElementUI::QueryByName(pstrName);
}

void CListLabelElementUI::SetText(LPCWSTR pstrText)
{
    // MeasureIsStale does not compare the text, so without the flag the row would keep the size of
    // its old text.
    m_bNeedEstimateSize = true;
    CListElementUI::SetText(pstrText);
}

void CListLabelElementUI::SetFixedWidth(int cx)
{
    // The fixed sizes are not compared by MeasureIsStale either.
    m_bNeedEstimateSize = true;
    CListElementUI::SetFixedWidth(cx);
}

void CListLabelElementUI::SetFixedHeight(int cy)
{
    m_bNeedEstimateSize = true;
    CListElementUI::SetFixedHeight(cy);
}

void CListLabelElementUI::SetOwner(CControlUI* pOwner)
{
    m_bNeedEstimateSize = true;
    CListElementUI::SetOwner(pOwner);
}

void CListLabelElementUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->OwnerHandleEvent(event);
        else
            CListElementUI::HandleEvent(event);
        return;
    }
    if (HandleListRowMouse(*this, *this, m_pManager, m_rcItem, m_uButtonState, event)) return;
    CListElementUI::HandleEvent(event);
}

SIZE CListLabelElementUI::MeasureItemText(const TListInfo& info, LPCWSTR text, int width, int height)
{
    const RECT& pad = info.rcTextPadding;
    RECT rc =
        (info.uTextStyle & DT_SINGLELINE) != 0 ? RECT{0, 0, 9999, height} : RECT{pad.left, 0, width - pad.right, 9999};
    // Without a window there is nothing to measure with.
    if (!m_pManager) return SIZE{0, 0};
    // Alignment moves text without changing its extent, so those flags are dropped; DT_CALCRECT
    // has the extent written to rc instead of drawing.
    const UINT style = (info.uTextStyle & ~UINT(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    if (info.bShowHtml)
        CRenderer::DrawTaggedText(m_pManager->GetPaintDC(), m_pManager, rc, text, 0, nullptr, nullptr, nullptr,
                                  info.nFont, style);
    else
        CRenderer::DrawPlainText(m_pManager->GetPaintDC(), m_pManager, rc, text, 0, info.nFont, style);
    // The bare extent without padding, which Remeasure adds back.
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

bool CListLabelElementUI::MeasureIsStale(const TListInfo& info, SIZE szAvailable) const
{
    // A single line is not wrapped, so a new available size alone does not make its measure stale.
    if ((info.uTextStyle & DT_SINGLELINE) == 0 &&
        (szAvailable.cx != m_szAvailableLast.cx || szAvailable.cy != m_szAvailableLast.cy))
        return true;
    const RECT& pad = info.rcTextPadding;
    return info.nItemHeight != m_nItemHeightLast || info.nFont != m_nFontLast || info.uTextStyle != m_uTextStyleLast ||
           pad.left != m_rcTextPaddingLast.left || pad.top != m_rcTextPaddingLast.top ||
           pad.right != m_rcTextPaddingLast.right || pad.bottom != m_rcTextPaddingLast.bottom;
}

SIZE CListLabelElementUI::Remeasure(const TListInfo& info, SIZE szAvailable, LPCWSTR text, int width)
{
    // MeasureIsStale compares with these copies next time; an appearance value that affects the
    // size has to be in both places.
    m_bNeedEstimateSize = false;
    m_szAvailableLast = szAvailable;
    m_nItemHeightLast = info.nItemHeight;
    m_nFontLast = info.nFont;
    m_uTextStyleLast = info.uTextStyle;
    m_rcTextPaddingLast = info.rcTextPadding;

    const RECT& pad = info.rcTextPadding;
    SIZE size = {width, m_cxyFixed.cy};
    if (size.cy == 0) size.cy = info.nItemHeight;
    if ((info.uTextStyle & DT_SINGLELINE) != 0) {
        // With no fixed height and no item height the font decides: a tmHeight of 16 with paddings
        // 2 and 2 gives 28. Without a manager the height stays 0.
        if (size.cy == 0 && m_pManager)
            size.cy = m_pManager->GetFontInfo(info.nFont)->tm.tmHeight + 8 + pad.top + pad.bottom;
        if (size.cx == 0) size.cx = MeasureItemText(info, text, 0, size.cy).cx + pad.left + pad.right;
    } else {
        if (size.cx == 0) size.cx = szAvailable.cx;
        // Wrapping depends on the width, so that is settled first, and the height found here
        // replaces a fixed or item height. With width 200 and side paddings of 5 the text wraps in
        // 190.
        size.cy = MeasureItemText(info, text, size.cx, 0).cy + pad.top + pad.bottom;
    }
    return size;
}

CUISize CListLabelElementUI::MeasureSize(SIZE szAvailable)
{
    TListInfo* info = m_pOwner ? m_pOwner->GetListAppearance() : nullptr;
    if (!info) return CUISize(0, 0);
    // These answers bypass the cache and leave the flag as it is, so a later call that needs the
    // text can still find it raised.
    if (m_cxyFixed.cx > 0) {
        if (m_cxyFixed.cy > 0) return CUISize(m_cxyFixed.cx, m_cxyFixed.cy);
        if (info->nItemHeight != 0) return CUISize(m_cxyFixed.cx, info->nItemHeight);
    }
    if (MeasureIsStale(*info, szAvailable)) m_bNeedEstimateSize = true;
    if (m_bNeedEstimateSize) m_cxyMeasured = Remeasure(*info, szAvailable, m_sText.GetData(), m_cxyFixed.cx);
    return CUISize(m_cxyMeasured.cx, m_cxyMeasured.cy);
}

bool CListLabelElementUI::Paint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*pStopControl*/)
{
    PaintItemBackground(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem);
    return true;
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    if (m_sText.IsEmpty() || !m_pOwner) return;
    TListInfo* info = m_pOwner->GetListAppearance();
    if (!info) return;
    // Later tests win: disabled over selected over hot, so a hot selected row gets the selected
    // colour.
    DWORD color = info->dwTextColor;
    if ((m_uButtonState & ButtonStateHot) != 0) color = info->dwHotTextColor;
    if (m_bSelected) color = info->dwSelectedTextColor;
    if (!IsEnabled()) color = info->dwDisabledTextColor;
    RECT rc = rcItem;
    rc.left += info->rcTextPadding.left;
    rc.top += info->rcTextPadding.top;
    rc.right -= info->rcTextPadding.right;
    rc.bottom -= info->rcTextPadding.bottom;
    if (info->bShowHtml)
        CRenderer::DrawTaggedText(hDC, m_pManager, rc, m_sText.GetData(), color, nullptr, nullptr, nullptr, info->nFont,
                                  info->uTextStyle);
    else
        CRenderer::DrawPlainText(hDC, m_pManager, rc, m_sText.GetData(), color, info->nFont, info->uTextStyle);
}

}  // namespace VexaUI
