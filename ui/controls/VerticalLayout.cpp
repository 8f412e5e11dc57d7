// The vertical layout: two-pass arrangement and the height separator.
#include "ui/controls/VerticalLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSeparator.h"
#include "ui/controls/LayoutSizing.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

CVerticalLayoutUI::CVerticalLayoutUI()
    : m_iSepHeight(0), m_uDragState(0), m_ptLastMouse{0, 0}, m_rcNewPos{0, 0, 0, 0}, m_bImmMode(false)
{
}

LPCWSTR CVerticalLayoutUI::GetTypeName() const
{
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"VerticalLayout") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

UINT CVerticalLayoutUI::GetInputFlags()
{
    return SeparatorInputFlags(*this, m_iSepHeight);
}

void CVerticalLayoutUI::Arrange(RECT rc, bool bNeedInvalidate)
{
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
        fixedTotal += m.cy + pad.top + pad.bottom;
        const int w = ClampExtent(m.cx < 0 ? 0 : m.cx, child->GetMinWidth(), child->GetMaxWidth());
        if (w + pad.left + pad.right > neededWidth) neededWidth = w + pad.left + pad.right;
    }
    fixedTotal += (counted - 1) * cp;

    int stretch = 0;
    if (stretchable > 0) {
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
        if (w < child->GetMinWidth()) w = child->GetMinWidth();

        int left;
        int right;
        if (m_iChildAlign == DT_CENTER) {
            // Centred on the content, paddings aside.
            const int centre = (area.left + area.right) / 2 + range.cx / 2 - pos.cx;
            left = centre - w / 2;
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
        neededHeight += h + pad.top + pad.bottom;
        remainingHeight -= h + cp + pad.bottom;
    }
    neededHeight += (counted - 1) * cp;
    UpdateScrollBars(area, neededWidth, neededHeight);
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const
{
    const RECT base = bUseNew && (m_uDragState & SeparatorDragging) != 0 ? m_rcNewPos : m_rcItem;
    if (m_iSepHeight >= 0) {
        const int top = base.bottom - m_iSepHeight > base.top ? base.bottom - m_iSepHeight : base.top;
        return RECT{base.left, top, base.right, base.bottom};
    }
    const int bottom = base.top - m_iSepHeight < base.bottom ? base.top - m_iSepHeight : base.bottom;
    return RECT{base.left, base.top, base.right, bottom};
}

void CVerticalLayoutUI::HandleEvent(TUIEvent& event)
{
    if (m_iSepHeight != 0) {
        const bool dragging = (m_uDragState & SeparatorDragging) != 0;
        if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.ptMouse)) {
                m_uDragState |= SeparatorDragging;
                m_ptLastMouse = event.ptMouse;
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager) m_pManager->AddAfterPaint(this);
                return;
            }
        } else if (event.Type == UIEVENT_BUTTONUP && dragging) {
            m_uDragState &= ~SeparatorDragging;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager) m_pManager->RemoveAfterPaint(this);
            RequestParentLayout();
            return;
        } else if (event.Type == UIEVENT_MOUSEMOVE && dragging) {
            const int delta = event.ptMouse.y - m_ptLastMouse.y;
            m_ptLastMouse = event.ptMouse;
            TSeparatorSpan span = {m_rcNewPos.top, m_rcNewPos.bottom};
            if (!DragSeparatorSpan(m_iSepHeight, event.ptMouse.y, delta, GetMinHeight(), GetMaxHeight(), span))
                return;
            CUIRect invalid = GetThumbRect(true);
            m_rcNewPos.top = span.nearEdge;
            m_rcNewPos.bottom = span.farEdge;
            // Directly: the parent is asked to re-arrange below, or not at all
            // until the button is released.
            m_cxyFixed.cy = m_rcNewPos.bottom - m_rcNewPos.top;
            if (m_bImmMode) {
                m_rcItem = m_rcNewPos;
                RequestParentLayout();
            } else {
                invalid.Join(GetThumbRect(true));
                invalid.Join(GetThumbRect(false));
                if (m_pManager) m_pManager->Invalidate(invalid);
            }
            return;
        } else if (event.Type == UIEVENT_SETCURSOR && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.ptMouse)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CVerticalLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"sepheight") == 0)
        SetSepHeight(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"sepimm") == 0)
        SetSepImmMode(wcscmp(pstrValue, L"true") == 0);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

bool CVerticalLayoutUI::PaintOverlay(HDC hDC, const RECT& rcPaint)
{
    if ((m_uDragState & SeparatorDragging) != 0 && !m_bImmMode)
        CRenderer::FillColor(hDC, GetThumbRect(true), 0xAA000000);
    return CContainerUI::PaintOverlay(hDC, rcPaint);
}

void CVerticalLayoutUI::SetSepHeight(int iHeight)
{
    m_iSepHeight = iHeight;
}

void CVerticalLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately) return;
    // A preview in progress ends; the rest of the drag resizes at once.
    if ((m_uDragState & SeparatorDragging) != 0 && !m_bImmMode && m_pManager) m_pManager->RemoveAfterPaint(this);
    m_bImmMode = bImmediately;
}

}  // namespace VexaUI
