// The horizontal layout: two-pass arrangement and the width separator.
#include "ui/controls/HorizontalLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSeparator.h"
#include "ui/controls/LayoutSizing.h"

namespace VexaUI {

// Lays visible children out from left to right, measuring them twice. The first pass adds up the
// widths, paddings and gaps that are already settled and counts the children that stretch; the
// second shares out the remaining width and places each child, shifted by the scroll position. The
// extents needed then go to UpdateScrollBars, and the scroll range read at the start of an
// arrangement widens the space it works with. GetThumbRect supplies the strip along one side edge
// that serves as the width separator.
CHorizontalLayoutUI::CHorizontalLayoutUI() : CLinearLayoutUI(false) {}

LPCWSTR CHorizontalLayoutUI::GetTypeName() const
{
    return L"HorizontalLayout";
}

void* CHorizontalLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"HorizontalLayout") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

void CHorizontalLayoutUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    ResetScrollRangesForSize(rc);
    CControlUI::Arrange(rc, bNeedInvalidate);

    const RECT area = ClientArea();
    // Reporting a need of 0 by 0 keeps an emptied layout from holding on to its earlier scroll
    // extents.
    if (m_items.IsEmpty()) {
        UpdateScrollBars(area, 0, 0);
        return;
    }
    // Hidden or absent bars answer 0, so these apply only to visible bars.
    const SIZE pos = GetScrollPos();
    const SIZE range = GetScrollRange();
    // The space is the whole scrolled content, not just the view: a client width of 300 with a
    // range of 100 gives 400.
    const SIZE avail = {area.right - area.left + range.cx, area.bottom - area.top + range.cy};
    const int cp = m_iChildPadding;

    // First pass: the widths the children ask for, and the tallest child.
    int fixedTotal = 0;
    int neededHeight = 0;
    int counted = 0;
    int stretchable = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat()) continue;
        ++counted;
        const RECT pad = child->GetPadding();
        SIZE box = {avail.cx, avail.cy - pad.top - pad.bottom};
        if (box.cx > LimitWidth(*child)) box.cx = LimitWidth(*child);
        if (box.cy > LimitHeight(*child)) box.cy = LimitHeight(*child);
        SIZE m = child->MeasureSize(box);
        if (child->GetFixedWidth() == 0) {
            // Without a width of its own a child stretches, unless it sizes
            // itself; an automatic width is taken as measured.
            if (!child->IsAutoCalcWidth()) {
                ++stretchable;
                m.cx = 0;
            }
            // A child without a fixed width counts towards the needed height with its fixed
            // height, not its measured one; the clamp below still applies its minimum.
            m.cy = child->GetFixedHeight();
        } else if (m.cx == 0) {
            ++stretchable;
        } else {
            m.cx = ClampExtent(m.cx, child->GetMinWidth(), child->GetMaxWidth());
        }
        // A stretching child adds only its padding here, because its width was set to 0.
        fixedTotal += m.cx + pad.left + pad.right;
        const int h = ClampExtent(m.cy < 0 ? 0 : m.cy, child->GetMinHeight(), child->GetMaxHeight());
        if (h + pad.top + pad.bottom > neededHeight) neededHeight = h + pad.top + pad.bottom;
    }
    fixedTotal += (counted - 1) * cp;

    int stretch = 0;
    if (stretchable > 0) {
        // With 400 available, 90 fixed and three stretching children, each gets 310 / 3 = 103, and
        // the odd pixel is left for the second pass.
        stretch = (avail.cx - fixedTotal) / stretchable;
        if (stretch < 0) stretch = 0;
    }

    // Second pass: place every child, handing the last stretchable one
    // whatever the division left over.
    int remainingWidth = avail.cx;
    int x = area.left - pos.cx;
    // Holds what later children still claim in widths, paddings and gaps; each child takes its own
    // share out as it is reached.
    int remainingFixed = fixedTotal;
    int neededWidth = 0;
    int placed = 0;
    int stretched = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            // Floating children are positioned on their own and move neither x nor the counters.
            ArrangeFloating(i);
            continue;
        }
        ++placed;
        const RECT pad = child->GetPadding();
        remainingWidth -= pad.left;
        SIZE box = {remainingWidth, avail.cy - pad.top - pad.bottom};
        if (box.cx > LimitWidth(*child)) box.cx = LimitWidth(*child);
        if (box.cy > LimitHeight(*child)) box.cy = LimitHeight(*child);
        remainingFixed -= pad.left + pad.right;
        if (placed > 1) remainingFixed -= cp;
        // Measured again because the box is now the width really left at this point, not the full
        // width of the first pass.
        const SIZE m = child->MeasureSize(box);

        int w;
        if (!child->IsAutoCalcWidth() && (child->GetFixedWidth() == 0 || m.cx == 0)) {
            ++stretched;
            w = stretch;
            // The last stretching child is recognised by reaching the first pass's count, so a
            // change to either pass's stretch test needs the matching change in the other.
            if (stretched == stretchable) {
                // Continuing the example, 400 - 90 - 103 - 103 leaves 104. Since remainingWidth
                // falls by the widths actually used, this child also absorbs what an earlier one
                // gave up to its maximum.
                w = remainingWidth - pad.right - remainingFixed;
                if (w < 0) w = 0;
            }
            w = ClampExtent(w, child->GetMinWidth(), child->GetMaxWidth());
        } else {
            w = ClampExtent(m.cx, child->GetMinWidth(), child->GetMaxWidth());
            remainingFixed -= w;
        }

        int h = child->IsAutoCalcHeight() ? m.cy : child->GetMaxHeight();
        // A height of 0 means none was asked for, so the child fills the available height less its
        // padding.
        if (h == 0) h = avail.cy - pad.top - pad.bottom;
        if (h < 0) h = 0;
        if (h > box.cy) h = box.cy;
        // Applied last, so the minimum wins over the box: a box of 40 and a minimum of 60 give 60.
        if (h < child->GetMinHeight()) h = child->GetMinHeight();

        int top;
        int bottom;
        if (m_iChildVAlign == DT_VCENTER) {
            // The middle of the whole scrolled content, moved by the scroll position. Using h - h
            // / 2 below keeps odd heights intact: 31 splits into 15 above and 16 below.
            const int centre = (area.top + area.bottom) / 2 + range.cy / 2 - pos.cy;
            top = centre - h / 2 + pad.top - pad.bottom;
            bottom = centre + h - h / 2 + pad.top - pad.bottom;
        } else if (m_iChildVAlign == DT_BOTTOM) {
            const int edge = area.bottom + range.cy - pos.cy;
            top = edge - pad.bottom - h;
            bottom = edge - pad.bottom;
        } else {
            top = area.top - pos.cy + pad.top;
            bottom = top + h;
        }
        const int left = x + pad.left;
        child->Arrange(RECT{left, top, left + w, bottom}, false);

        x += w + cp + pad.left + pad.right;
        neededWidth += w + pad.left + pad.right;
        // The left padding was already taken off before measuring.
        remainingWidth -= w + cp + pad.right;
    }
    neededWidth += (counted - 1) * cp;
    UpdateScrollBars(area, neededWidth, neededHeight);
}

RECT CHorizontalLayoutUI::GetThumbRect(bool bUseNew) const
{
    // The dragged rectangle is used only when asked for and while a drag is running; otherwise the
    // strip lies on the current item.
    const RECT base = bUseNew && (m_uDragState & SeparatorDragging) != 0 ? m_rcNewPos : m_rcItem;
    // The sign picks the edge: 4 gives the last four pixels on the right, -4 the first four on the
    // left, and 0 an empty strip.
    if (m_iSepSize >= 0) return RECT{base.right - m_iSepSize, base.top, base.right, base.bottom};
    return RECT{base.left, base.top, base.left - m_iSepSize, base.bottom};
}

void CHorizontalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"sepwidth") == 0)
        SetSepWidth(_wtoi(pstrValue));
    else
        CLinearLayoutUI::SetAttribute(pstrName, pstrValue);
}

void CHorizontalLayoutUI::SetSepWidth(int iWidth)
{
    m_iSepSize = iWidth;
}

}  // namespace VexaUI
