// The control base's painting: cover, paint handlers, the rounded clip and
// the five layers.
#include "ui/core/Control.h"

#include "ui/core/ClipScope.h"
#include "ui/core/Renderer.h"

namespace VexaUI {

// Paints one control in layers, limited to the part of it that needs painting. PaintWithCover
// stores that part in m_rcPaint, asks the paint handlers, calls Paint and then lets the cover draw
// on top. Paint runs background colour, background image, state image, text and border in that
// order, each over the one before. A false result tells the caller to stop painting, which happens
// when the stop control is reached; a control that has nothing to draw answers true.
bool CControlUI::PaintWithCover(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    if (pStopControl == this) return false;
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
    // A handler that answers false replaces the painting, cover included, while the caller carries
    // on.
    if (PaintHandlers.HasHandlers() && !PaintHandlers(this)) return true;
    if (!Paint(hDC, m_rcPaint, pStopControl)) return false;
    if (m_pCover) return m_pCover->PaintWithCover(hDC, rcPaint, nullptr);
    return true;
}

bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* /*pStopControl*/)
{
    // Declared outside the if so that it lives until all the layers are drawn.
    CClipScope roundClip;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        CClipScope::ClipToRoundRect(hDC, rcPaint, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, roundClip);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStateImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    if (m_dwBackColor == 0) return;
    const DWORD c1 = GetAdjustColor(m_dwBackColor);
    // Without a second colour the third is ignored.
    if (m_dwBackColor2 == 0) {
        // An opaque colour covers only what is being painted.
        if (m_dwBackColor >= 0xFF000000)
            CRenderer::FillColor(hDC, m_rcPaint, c1);
        else
            CRenderer::FillColor(hDC, m_rcItem, c1);
        return;
    }
    const DWORD c2 = GetAdjustColor(m_dwBackColor2);
    if (m_dwBackColor3 != 0) {
        const DWORD c3 = GetAdjustColor(m_dwBackColor3);
        RECT rc = m_rcItem;
        // For top 10 and bottom 31 the middle is 20: the halves run 10 to 20 and 20 to 31, leaving
        // no gap.
        rc.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
        CRenderer::FillGradient(hDC, rc, c1, c2, true, 8);
        rc.top = rc.bottom;
        rc.bottom = m_rcItem.bottom;
        CRenderer::FillGradient(hDC, rc, c2, c3, true, 8);
        return;
    }
    CRenderer::FillGradient(hDC, m_rcItem, c1, c2, true, 16);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    DrawImage(hDC, m_diBk);
}

void CControlUI::PaintStateImage(HDC hDC)
{
    DrawImage(hDC, m_diFore);
}

void CControlUI::PaintText(HDC /*hDC*/) {}

void CControlUI::PaintBorder(HDC hDC)
{
    const RECT& b = m_rcBorderSize;
    if (b.left <= 0 && b.top <= 0 && b.right <= 0 && b.bottom <= 0) return;
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0) return;
    const DWORD colour =
        GetAdjustColor((m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor);
    const int style = m_nBorderStyle;
    const RECT& rc = m_rcItem;

    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
        // A rounded border has one width, taken from the left side.
        CRenderer::DrawRoundRect(hDC, rc, b.left, m_cxyBorderRound.cx, m_cxyBorderRound.cy, colour, style);
        return;
    }
    if (b.left == b.top && b.left == b.right && b.left == b.bottom) {
        CRenderer::DrawRect(hDC, rc, b.left, colour, style);
        return;
    }
    if (b.left > 0) {
        const int x = rc.left + b.left / 2;
        CRenderer::DrawLine(hDC, RECT{x, rc.top, x, rc.bottom}, b.left, colour, style);
    }
    if (b.top > 0) {
        const int y = rc.top + b.top / 2;
        CRenderer::DrawLine(hDC, RECT{rc.left + b.left, y, rc.right - b.right, y}, b.top, colour, style);
    }
    if (b.right > 0) {
        // With right 100 and width 3, x becomes 98, so a line centred there covers 97 to 99, the
        // last columns inside the rectangle.
        int x = rc.right - b.right / 2;
        if (b.right % 2 != 0) --x;
        CRenderer::DrawLine(hDC, RECT{x, rc.top, x, rc.bottom}, b.right, colour, style);
    }
    if (b.bottom > 0) {
        int y = rc.bottom - b.bottom / 2;
        if (b.bottom % 2 != 0) --y;
        CRenderer::DrawLine(hDC, RECT{rc.left + b.left, y, rc.right - b.right, y}, b.bottom, colour, style);
    }
}

bool CControlUI::PaintOverlay(HDC /*hDC*/, const RECT& /*rcPaint*/)
{
    if (!PostPaintHandlers.HasHandlers()) return true;
    return PostPaintHandlers(this);
}

}  // namespace VexaUI
