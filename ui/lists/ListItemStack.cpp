// The item stack's paint: paint indices and the lines under the items.
#include "ui/lists/ListItemStack.h"

#include "ui/core/ClipScope.h"
#include "ui/core/Renderer.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

// Paints a stack in layers: its own control painting, the children, then the scroll bars, so that
// the bars lie on top. The pass over the children also hands out paint indices from 0 and draws
// the lines under the rows. The appearance is fetched from the owner at every paint; without one
// the lines are left out, but the rows are still numbered. Meeting the stop control among the
// children or bars ends the paint with false.
CListItemStackUI::CListItemStackUI(IListOwnerUI* pAppearanceOwner) : m_pAppearanceOwner(pAppearanceOwner) {}

bool CListItemStackUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp;
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    TListInfo* info = m_pAppearanceOwner ? m_pAppearanceOwner->GetListAppearance() : nullptr;
    CClipScope clip;
    CClipScope::ClipToRect(hDC, rcTemp, clip);
    CControlUI::Paint(hDC, rcPaint, pStopControl);

    if (!m_items.IsEmpty()) {
        const RECT client = ClientArea();
        RECT rcInner;
        if (::IntersectRect(&rcInner, &rcPaint, &client)) {
            CClipScope childClip;
            CClipScope::ClipToRect(hDC, rcInner, childClip);
            int paintIndex = 0;
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                if (control == pStopControl) return false;
                if (!control->IsVisible()) continue;
                const RECT& pos = control->GetPos();
                // Numbering comes before the test against rcPaint below: a row outside the dirty
                // area must still use up its index, or a partial repaint would count from the
                // first row it touches.
                if (!control->IsFloat()) {
                    // Only what is shown counts, so alternate rows alternate on screen.
                    if (IListItemUI* item = AsListItem(control)) item->SetPaintIndex(paintIndex++);
                    if (info && info->iHLineSize > 0) {
                        const int size = info->iHLineSize;
                        // The line lies below the item and its bottom padding, so it has its own
                        // dirty test. With bottom 40, padding 2 and size 3 the band is 42 to 45
                        // and the line runs at 43.
                        const int top = pos.bottom + control->GetPadding().bottom;
                        const RECT band = {pos.left, top, pos.right, top + size};
                        if (::IntersectRect(&rcTemp, &rcPaint, &band)) {
                            const RECT line = {band.left, band.top + size / 2, band.right, band.top + size / 2};
                            CRenderer::DrawLine(hDC, line, size, GetAdjustColor(info->dwHLineColor), PS_SOLID);
                        }
                    }
                }
                if (!::IntersectRect(&rcTemp, &rcPaint, &pos)) continue;
                if (control->IsFloat()) {
                    if (!::IntersectRect(&rcTemp, &m_rcItem, &pos)) continue;
                    // A floating child may reach outside the client area, so the child clip is
                    // lifted for it and put back before the early return.
                    CClipScope::UseOldClip(hDC, childClip);
                    const bool go = control->PaintWithCover(hDC, rcPaint, pStopControl);
                    CClipScope::UseNewClip(hDC, childClip);
                    if (!go) return false;
                } else {
                    if (!::IntersectRect(&rcTemp, &client, &pos)) continue;
                    if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
                }
            }
        } else {
            // With no client area to repaint, only floating children can show; paint indices are
            // left alone here.
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                if (control == pStopControl) return false;
                if (!control->IsVisible() || !control->IsFloat()) continue;
                if (!::IntersectRect(&rcTemp, &rcPaint, &control->GetPos())) continue;
                if (!::IntersectRect(&rcTemp, &m_rcItem, &control->GetPos())) continue;
                if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
            }
        }
    }

    CControlUI* bars[2] = {m_pVerticalScrollBar, m_pHorizontalScrollBar};
    for (CControlUI* bar : bars) {
        if (!bar) continue;
        if (bar == pStopControl) return false;
        if (!bar->IsVisible() || !::IntersectRect(&rcTemp, &rcPaint, &bar->GetPos())) continue;
        if (!bar->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
    }
    return true;
}

}  // namespace VexaUI
