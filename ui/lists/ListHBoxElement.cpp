// The list row whose children sit in the list's columns.
#include "ui/lists/ListHBoxElement.h"

#include <cwchar>

#include "ui/core/Renderer.h"

namespace VexaUI {

// Lays out and paints a list row from the owner's appearance record, so children line up with the
// header's columns. Arrange stores the row rectangle first, then cuts one cell per column from it;
// Paint reads that rectangle and the same column edges to draw the separating lines before the
// children.
CListHBoxElementUI::CListHBoxElementUI() = default;

LPCWSTR CListHBoxElementUI::GetTypeName() const
{
    return L"ListHBoxElement";
}

void* CListHBoxElementUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListHBoxElement") == 0) return this;
    return CListContainerElementUI::QueryByName(pstrName);
}

void CListHBoxElementUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    if (!m_pOwner) {
        CContainerUI::Arrange(rc, bNeedInvalidate);
        return;
    }
    // The control base is called, not the container, so the children are placed only by the loop
    // below, which reads m_rcItem.
    CControlUI::Arrange(rc, bNeedInvalidate);
    const TListInfo* info = m_pOwner->GetListAppearance();
    if (!info) return;

    int column = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        // Hidden and floating children use up no column: the next ordinary child takes it.
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        if (info->nColumns < 1) {
            child->Arrange(RECT{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
                                m_rcItem.bottom - pad.bottom},
                           false);
            continue;
        }
        // Continues rather than breaks, because floating children further on must still be
        // arranged.
        if (column >= info->nColumns) continue;
        RECT cell = {info->rcColumn[column].left + pad.left, m_rcItem.top + pad.top,
                     info->rcColumn[column].right - pad.right, m_rcItem.bottom - pad.bottom};
        if (info->iVLineSize > 0 && column < info->nColumns - 1) cell.right -= info->iVLineSize;
        child->Arrange(cell, false);
        ++column;
    }
}

bool CListHBoxElementUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    const TListInfo* info = m_pOwner ? m_pOwner->GetListAppearance() : nullptr;
    if (!info) return true;
    PaintItemBackground(hDC, m_rcItem);
    const int v = info->iVLineSize;
    if (v > 0) {
        for (int i = 0; i < info->nColumns - 1; ++i) {
            // Centres the line in the strip Arrange left free: right edge 100 and width 4 end the
            // cell at 96 and put the line at 98.
            const int x = info->rcColumn[i].right - v / 2;
            CRenderer::DrawLine(hDC, RECT{x, m_rcItem.top, x, m_rcItem.bottom}, v, GetAdjustColor(info->dwVLineColor),
                                PS_SOLID);
        }
    }
    return CContainerUI::Paint(hDC, rcPaint, pStopControl);
}

}  // namespace VexaUI
