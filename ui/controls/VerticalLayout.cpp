// The vertical layout: two-pass arrangement and the height separator.
#include "ui/controls/VerticalLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSeparator.h"
#include "ui/controls/LayoutSizing.h"

namespace VexaUI {

// Stacks a container's visible children from top to bottom, sharing the spare height among those
// that measure a height of 0, and provides the strip used as a height separator. Arrange measures
// the children once to total the fixed heights, then measures them again while placing them, and
// finally passes the needed size to UpdateScrollBars. Floating children are arranged separately
// and take no space in the stack. SetAttribute fills the separator size that GetThumbRect turns
// into a rectangle.
CVerticalLayoutUI::CVerticalLayoutUI() : CLinearLayoutUI(true) {}

LPCWSTR CVerticalLayoutUI::GetTypeName() const
{
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"VerticalLayout") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

void CVerticalLayoutUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // Has to come first, because the scroll ranges are read below and become part of the available
    // size.
    ResetScrollRangesForSize(rc);
    CControlUI::Arrange(rc, bNeedInvalidate);

    const RECT area = ClientArea();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(area, 0, 0);
        return;
    }
    // Hidden or absent bars answer 0, so these apply only to visible bars.
    // The layout's own bars: a list hands its scrolling slots to its body.
    const SIZE pos = CContainerUI::GetScrollPos();
    const SIZE range = CContainerUI::GetScrollRange();
    // The available size is the whole scrollable content, not just the view: a client height of
    // 300 with a range of 200 gives 500.
    const SIZE avail = {area.right - area.left + range.cx, area.bottom - area.top + range.cy};
    const int cp = m_iChildPadding;

    // First pass: the heights the children ask for, and the widest child.
    int fixedTotal = 0;
    int neededWidth = 0;
    int counted = 0;
    int stretchable = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat()) continue;
        ++counted;
        const RECT pad = child->GetPadding();
        SIZE box = {avail.cx - pad.left - pad.right, avail.cy};
        if (box.cx > LimitWidth(*child)) box.cx = LimitWidth(*child);
        if (box.cy > LimitHeight(*child)) box.cy = LimitHeight(*child);
        SIZE m = child->MeasureSize(box);
        if (m.cy == 0)
            ++stretchable;
        else
            m.cy = ClampExtent(m.cy, child->GetMinHeight(), child->GetMaxHeight());
        // The paddings of a stretchable child count as fixed too, so only its own height is left
        // to the division.
        fixedTotal += m.cy + pad.top + pad.bottom;
        const int w = ClampExtent(m.cx < 0 ? 0 : m.cx, child->GetMinWidth(), child->GetMaxWidth());
        if (w + pad.left + pad.right > neededWidth) neededWidth = w + pad.left + pad.right;
    }
    fixedTotal += (counted - 1) * cp;

    int stretch = 0;
    if (stretchable > 0) {
        // With 301 available, heights of 50, 0 and 0 and a child padding of 10, the fixed part is
        // 70 and each stretchable child gets 231 / 2 = 115.
        stretch = (avail.cy - fixedTotal) / stretchable;
        if (stretch < 0) stretch = 0;
    }

    // Second pass: place every child, handing the last stretchable one
    // whatever the division left over.
    int remainingHeight = avail.cy;
    int y = area.top - pos.cy;
    int remainingFixed = fixedTotal;
    int neededHeight = 0;
    int placed = 0;
    int stretched = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        ++placed;
        const RECT pad = child->GetPadding();
        remainingHeight -= pad.top;
        SIZE box = {avail.cx - pad.left - pad.right, remainingHeight};
        if (box.cx > LimitWidth(*child)) box.cx = LimitWidth(*child);
        if (box.cy > LimitHeight(*child)) box.cy = LimitHeight(*child);
        remainingFixed -= pad.top + pad.bottom;
        if (placed > 1) remainingFixed -= cp;
        const SIZE m = child->MeasureSize(box);

        int h;
        if (m.cy == 0) {
            ++stretched;
            h = stretch;
            if (stretched == stretchable) {
                // The last stretchable child takes what is left after the fixed space still to
                // come. In the example above that is 116, the odd pixel included. It also absorbs
                // what an earlier child gave up to its limits: if that one is held at 50, this one
                // gets 181.
                h = remainingHeight - pad.bottom - remainingFixed;
                if (h < 0) h = 0;
            }
            h = ClampExtent(h, child->GetMinHeight(), child->GetMaxHeight());
        } else {
            h = ClampExtent(m.cy, child->GetMinHeight(), child->GetMaxHeight());
            remainingFixed -= h;
        }

        int w = child->IsAutoCalcWidth() ? m.cx : child->GetMaxWidth();
        if (w == 0) w = avail.cx - pad.left - pad.right;
        if (w < 0) w = 0;
        if (w > box.cx) w = box.cx;
        // The minimum is applied last, so it wins over both the maximum and the available width.
        if (w < child->GetMinWidth()) w = child->GetMinWidth();

        int left;
        int right;
        if (m_iChildAlign == DT_CENTER) {
            // Centred on the content, paddings aside.
            const int centre = (area.left + area.right) / 2 + range.cx / 2 - pos.cx;
            left = centre - w / 2;
            // Subtracting the halved width keeps the odd pixel: around a centre of 200, a width of
            // 101 runs from 150 to 251.
            right = centre + w - w / 2;
        } else if (m_iChildAlign == DT_RIGHT) {
            const int edge = area.right + range.cx - pos.cx;
            left = edge - pad.right - w;
            right = edge - pad.right;
        } else {
            left = area.left - pos.cx + pad.left;
            right = left + w;
        }
        const int top = y + pad.top;
        child->Arrange(RECT{left, top, right, top + h}, false);

        y += h + cp + pad.top + pad.bottom;
        // Adds up the heights actually given, after clamping, so children whose minimums exceed
        // the available height produce a range to scroll.
        neededHeight += h + pad.top + pad.bottom;
        remainingHeight -= h + cp + pad.bottom;
    }
    neededHeight += (counted - 1) * cp;
    UpdateScrollBars(area, neededWidth, neededHeight);
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const
{
    const RECT base = bUseNew && (m_uDragState & SeparatorDragging) != 0 ? m_rcNewPos : m_rcItem;
    // The sign of the size picks the edge: on an item from 100 to 200, a size of 5 gives the strip
    // 195 to 200 and -5 gives 100 to 105. A size larger than the item is cut to the item's height,
    // and 0 gives an empty strip.
    if (m_iSepSize >= 0) {
        const int top = base.bottom - m_iSepSize > base.top ? base.bottom - m_iSepSize : base.top;
        return RECT{base.left, top, base.right, base.bottom};
    }
    const int bottom = base.top - m_iSepSize < base.bottom ? base.top - m_iSepSize : base.bottom;
    return RECT{base.left, base.top, base.right, bottom};
}

void CVerticalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"sepheight") == 0)
        SetSepHeight(_wtoi(pstrValue));
    else
        CLinearLayoutUI::SetAttribute(pstrName, pstrValue);
}

void CVerticalLayoutUI::SetSepHeight(int iHeight)
{
    m_iSepSize = iHeight;
}

}  // namespace VexaUI
