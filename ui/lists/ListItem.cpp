// The repaint and the state background that every list item uses.
#include "ui/lists/ListItem.h"

#include "ui/controls/Container.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

void InvalidateListItem(CControlUI* pControl)
{
    if (!pControl || !pControl->IsVisible()) return;
    CControlUI* parent = pControl->GetParent();
    auto* container = parent ? static_cast<CContainerUI*>(parent->QueryByName(L"Container")) : nullptr;
    if (!container) {
        pControl->Invalidate();
        return;
    }
    RECT client = container->GetPos();
    const RECT inset = container->GetInset();
    client.left += inset.left;
    client.top += inset.top;
    client.right -= inset.right;
    client.bottom -= inset.bottom;
    CScrollBarUI* vbar = container->GetVerticalScrollBar();
    if (vbar && vbar->IsVisible()) client.right -= vbar->GetFixedWidth();
    CScrollBarUI* hbar = container->GetHorizontalScrollBar();
    if (hbar && hbar->IsVisible()) client.bottom -= hbar->GetFixedHeight();

    RECT rc;
    if (!::IntersectRect(&rc, &pControl->GetPos(), &client)) return;
    for (CControlUI* ancestor = parent->GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (!::IntersectRect(&rc, &rc, &ancestor->GetPos())) return;
    if (CWindowManagerUI* manager = pControl->GetManager()) manager->Invalidate(rc);
}

void PaintListItemBackground(CControlUI& item, HDC hDC, const RECT& rcItem, TListInfo* pInfo,
                             const TListItemState& state, TImageSpec& ownBkImage)
{
    if (!pInfo) return;
    const bool oddAlternate = pInfo->bAlternateBk && (state.iPaintIndex % 2) != 0;

    DWORD color = oddAlternate ? 0 : pInfo->dwBkColor;
    if (state.bHot) color = pInfo->dwHotBkColor;
    if (state.bSelected) color = pInfo->dwSelectedBkColor;
    if (!state.bEnabled) color = pInfo->dwDisabledBkColor;
    if (color != 0) CRenderer::FillColor(hDC, rcItem, item.GetAdjustColor(color));

    if (!state.bEnabled && item.DrawImage(hDC, pInfo->diDisabled)) return;
    if (state.bSelected && item.DrawImage(hDC, pInfo->diSelected)) return;
    if (state.bHot && item.DrawImage(hDC, pInfo->diHot)) return;
    if (item.DrawImage(hDC, ownBkImage)) return;
    if (!oddAlternate) item.DrawImage(hDC, pInfo->diBk);
}

}  // namespace VexaUI
