// Painting: invalidation, the off-screen bitmap, lazy layout, per-pixel
// layered windows with their background image and shadow, constant opacity.
#include "ui/core/WindowManager.h"

#include <objidl.h>
#include <gdiplus.h>
#include <string.h>

#include "ui/core/Control.h"
#include "ui/core/Renderer.h"

namespace VexaUI {

namespace {

// Taking the type from the header's declaration keeps the parameters and the calling convention in
// step with the real function.
typedef decltype(&::UpdateLayeredWindow) UpdateLayeredWindowFn;
typedef decltype(&::SetLayeredWindowAttributes) SetLayeredWindowAttributesFn;

// Stays null until SetLayered has looked the function up, and UpdateLayered fails as long as it is
// null.
UpdateLayeredWindowFn g_updateLayeredWindow = nullptr;

// GetModuleHandleW takes no reference, so there is nothing to free. The result is null if the
// function doesn't exist, and callers must test for it.
template <typename Fn>
Fn LookUpUser32(const char* name)
{
    HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

// Shows the whole source bitmap at the given screen position. AC_SRC_ALPHA uses the alpha of each
// pixel, with colours already multiplied by it, and opacity scales that again: 128 shows a fully
// opaque pixel at about half strength.
bool UpdateLayered(HWND hWnd, HDC hdcDst, POINT pos, SIZE size, HDC hdcSrc, BYTE opacity)
{
    if (!g_updateLayeredWindow) return false;
    POINT src = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    return g_updateLayeredWindow(hWnd, hdcDst, &pos, &size, hdcSrc, &src, 0, &blend, ULW_ALPHA) != FALSE;
}

}  // namespace

// Also corrects the caller's rectangle, which is passed by reference. {-5, 10, 20, 5} becomes {0,
// 10, 20, 10}: negative origins move to 0, and a reversed side collapses to an empty one.
void CWindowManagerUI::Invalidate(RECT& rcItem)
{
    if (rcItem.left < 0) rcItem.left = 0;
    if (rcItem.top < 0) rcItem.top = 0;
    if (rcItem.right < rcItem.left) rcItem.right = rcItem.left;
    if (rcItem.bottom < rcItem.top) rcItem.bottom = rcItem.top;
    // The area is only collected here. The repaint timer notices it, and OnPaint takes it and
    // empties it.
    if (m_bLayered) {
        ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcItem);
        return;
    }
    // InvalidateRect with no window would repaint the whole desktop.
    if (!m_hWndPaint) return;
    ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CWindowManagerUI::InvalidateAll()
{
    if (!m_hWndPaint) return;
    if (m_bLayered) {
        RECT rcClient = {0, 0, 0, 0};
        ::GetClientRect(m_hWndPaint, &rcClient);
        ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcClient);
        return;
    }
    ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

bool CWindowManagerUI::AddAfterPaint(CControlUI* pControl)
{
    // Each control once: a second entry would paint its overlay twice.
    if (!pControl || m_aPostPaintControls.Find(pControl) >= 0) return false;
    return m_aPostPaintControls.Add(pControl);
}

// Allowed while overlays are being painted: OnPaint looks each control up again before calling it.
bool CWindowManagerUI::RemoveAfterPaint(CControlUI* pControl)
{
    const int index = m_aPostPaintControls.Find(pControl);
    if (index < 0) return false;
    return m_aPostPaintControls.Remove(index);
}

bool CWindowManagerUI::HasLayeredPadding() const
{
    return m_rcLayeredInset.left != 0 || m_rcLayeredInset.top != 0 || m_rcLayeredInset.right != 0 ||
           m_rcLayeredInset.bottom != 0;
}

// A new shadow size, colour or scale only marks the shadow as stale; PaintShadow redraws the ring
// at the next paint. An unchanged value costs no repaint.
void CWindowManagerUI::SetShadowSize(int nSize)
{
    if (m_nShadowSize == nSize) return;
    m_nShadowSize = nSize;
    m_bShadowStale = true;
    InvalidateAll();
}

void CWindowManagerUI::SetShadowColor(DWORD dwColor)
{
    if (m_dwShadowColor == dwColor) return;
    m_dwShadowColor = dwColor;
    m_bShadowStale = true;
    InvalidateAll();
}

void CWindowManagerUI::SetShadowFocusScales(float fScale)
{
    if (m_fShadowFocusScale == fScale) return;
    m_fShadowFocusScale = fScale;
    m_bShadowStale = true;
    InvalidateAll();
}

// Exactly -1 means automatic: the scale follows from the shadow size and is kept within 0 to 1.
// Size 20 gives 0.8, and size 120 would give -0.2 and becomes 0.
float CWindowManagerUI::GetEffectiveShadowFocusScales() const
{
    if (m_fShadowFocusScale != -1.0f) return m_fShadowFocusScale;
    float scale = float(100 - m_nShadowSize) / 100.0f;
    if (scale < 0.0f) scale = 0.0f;
    if (scale > 1.0f) scale = 1.0f;
    return scale;
}

// Changes only the layered bit and keeps the other extended styles. Nothing is written when the
// bit already has the wanted state.
void CWindowManagerUI::SetLayeredStyle(bool bOn)
{
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
    const LONG_PTR newStyle = bOn ? (exStyle | WS_EX_LAYERED) : (exStyle & ~LONG_PTR(WS_EX_LAYERED));
    if (newStyle != exStyle) ::SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, newStyle);
}

// Switches per-pixel transparency on or off. It does nothing for child windows or when
// UpdateLayeredWindow isn't available, and those tests come before the first change, so a refusal
// leaves no half-made state.
void CWindowManagerUI::SetLayered(bool bLayered)
{
    if (!m_hWndPaint || bLayered == m_bLayered) return;
    if ((::GetWindowLongPtrW(m_hWndPaint, GWL_STYLE) & WS_CHILD) != 0) return;
    if (!g_updateLayeredWindow) g_updateLayeredWindow = LookUpUser32<UpdateLayeredWindowFn>("UpdateLayeredWindow");
    if (!g_updateLayeredWindow) return;
    // The timer, every 10 ms, is what gets a layered window painted; see OnTimer.
    if (bLayered) {
        ::SetTimer(m_hWndPaint, TIMER_LAYERED_REPAINT, 10, nullptr);
    } else {
        ::KillTimer(m_hWndPaint, TIMER_LAYERED_REPAINT);
    }
    SetLayeredStyle(bLayered);
    m_bLayered = bLayered;
    // Makes the next OnPaint arrange the tree again, clear the bitmap and redraw the background
    // image.
    m_bLayeredChanged = true;
    if (m_pRoot) m_pRoot->RequestLayout();
    InvalidateAll();
}

// Gives the whole window one constant opacity. This excludes the per-pixel mode, as
// UpdateLayeredWindow fails once SetLayeredWindowAttributes has been used on the same layered
// style, so m_bLayered is switched off.
void CWindowManagerUI::SetOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    if (!m_hWndPaint) return;
    auto setAttributes = LookUpUser32<SetLayeredWindowAttributesFn>("SetLayeredWindowAttributes");
    if (!setAttributes) return;
    SetLayeredStyle(true);
    setAttributes(m_hWndPaint, 0, nOpacity, LWA_ALPHA);
    m_bLayered = false;
    InvalidateAll();
}

// For the per-pixel mode: the value is only stored, and the next paint passes it to UpdateLayered.
void CWindowManagerUI::SetLayeredOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    m_bLayeredChanged = true;
    InvalidateAll();
}

void CWindowManagerUI::SetLayeredImage(LPCWSTR pstrImage)
{
    SetLayered(true);
    m_diLayered.Clear();
    m_diLayered.sDrawString = pstrImage;
    RECT empty = {0, 0, 0, 0};
    // With no device context and empty rectangles nothing can be drawn; the call is made for the
    // image information in m_diLayered. OnPaint repeats it while pImageInfo is still null.
    CRenderer::DrawImageSpec(nullptr, &m_ResContext, empty, empty, m_diLayered);
}

// The device contexts go first, because a bitmap can't be deleted while it is selected in one, and
// the background bitmap stays selected. The bit pointers belong to the bitmaps and end with them.
// OnPaint makes new buffers when it finds none.
void CWindowManagerUI::DropPaintBuffers()
{
    if (m_hDcOffscreen) ::DeleteDC(m_hDcOffscreen);
    if (m_hDcBackground) ::DeleteDC(m_hDcBackground);
    if (m_hbmpOffscreen) ::DeleteObject(m_hbmpOffscreen);
    if (m_hbmpBackground) ::DeleteObject(m_hbmpBackground);
    m_hDcOffscreen = nullptr;
    m_hDcBackground = nullptr;
    m_hbmpOffscreen = nullptr;
    m_hbmpBackground = nullptr;
    m_pOffscreenBits = nullptr;
    m_pBackgroundBits = nullptr;
}

// Notes each control that needs layout, in the list of its own manager, or in that of the
// searching manager if it has none yet.
CControlUI* CWindowManagerUI::CollectLayoutVisitor(CControlUI* pThis, void* pData)
{
    if (!pThis->IsLayoutNeeded()) return nullptr;
    auto* manager = static_cast<CWindowManagerUI*>(pData);
    if (pThis->GetManager())
        pThis->GetManager()->m_aFoundControls.Add(pThis);
    else
        manager->m_aFoundControls.Add(pThis);
    return pThis;
}

// Repairs the alpha channel after GDI has drawn, as the window would otherwise show those pixels
// as transparent. 0x00FF0000 becomes 0xFFFF0000, while 0x80400000 keeps its half transparency
// outside a padded inner area. The rectangle must lie within the bitmap, since the rows are
// addressed unchecked.
void CWindowManagerUI::FixLayeredAlpha(const RECT& rcPaint, int width, int height)
{
    RECT rcWnd = {0, 0, 0, 0};
    ::GetWindowRect(m_hWndPaint, &rcWnd);
    const RECT inner = {m_rcLayeredInset.left, m_rcLayeredInset.top,
                        (rcWnd.right - rcWnd.left) - m_rcLayeredInset.right,
                        (rcWnd.bottom - rcWnd.top) - m_rcLayeredInset.bottom};
    const bool padded = HasLayeredPadding();
    for (int y = rcPaint.top; y < rcPaint.bottom; ++y) {
        // The rows are stored from the bottom up: with a height of 100, y = 0 is row 99.
        DWORD* row = m_pOffscreenBits + size_t(height - 1 - y) * size_t(width);
        for (int x = rcPaint.left; x < rcPaint.right; ++x) {
            DWORD& p = row[x];
            if (p == 0) continue;
            const POINT pt = {x, y};
            // With an inset set, whatever was drawn inside it becomes fully opaque, and soft edges
            // survive only in the margin.
            if (padded && ::PtInRect(&inner, pt))
                p |= 0xFF000000;
            else if ((p & 0xFF000000) == 0)
                p |= 0xFF000000;  // GDI leaves alpha 0 where it draws
        }
    }
}

// Child windows don't show up by themselves in a window shown through UpdateLayeredWindow, so each
// visible one is printed into the off-screen bitmap. Entries of windows that no longer exist are
// dropped on the way.
void CWindowManagerUI::PrintNativeWindows(const RECT& rcPaint)
{
    for (int i = 0; i < m_aNativeWindow.GetSize();) {
        HWND hChild = static_cast<HWND>(m_aNativeWindow[i]);
        if (!::IsWindow(hChild)) {
            // Both arrays lose the same index to stay parallel, and i stays put because the next
            // entry has moved into its place.
            m_aNativeWindow.Remove(i);
            m_aNativeWindowControl.Remove(i);
            continue;
        }
        ++i;
        if (!::IsWindowVisible(hChild)) continue;
        RECT rcChild = GetNativeWindowRect(hChild);
        RECT rcTest;
        if (!::IntersectRect(&rcTest, &rcChild, &rcPaint)) continue;
        const int cx = rcChild.right - rcChild.left;
        const int cy = rcChild.bottom - rcChild.top;
        HDC hMemDC = ::CreateCompatibleDC(m_hDcOffscreen);
        LPBYTE bits = nullptr;
        HBITMAP hBmp = CRenderer::CreateDibSection32(m_hDcOffscreen, cx, cy, &bits);
        // If something could not be created, the child is left out of this paint, and what was
        // created is still released below.
        if (hMemDC && hBmp && bits) {
            memset(bits, 0, size_t(cx) * size_t(cy) * 4);
            HGDIOBJ old = ::SelectObject(hMemDC, hBmp);
            ::SendMessageW(hChild, WM_PRINT, reinterpret_cast<WPARAM>(hMemDC),
                           PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
            auto* px = reinterpret_cast<DWORD*>(bits);
            // A child painted with GDI leaves alpha at 0. Here every pixel is made opaque, black
            // ones included, as a child window covers its whole rectangle.
            for (size_t k = 0; k < size_t(cx) * size_t(cy); ++k) px[k] |= 0xFF000000;
            ::BitBlt(m_hDcOffscreen, rcChild.left, rcChild.top, cx, cy, hMemDC, 0, 0, SRCCOPY);
            ::SelectObject(hMemDC, old);
        }
        // The bitmap was taken out of the device context above; DeleteObject fails for one that is
        // still selected.
        if (hBmp) ::DeleteObject(hBmp);
        if (hMemDC) ::DeleteDC(hMemDC);
    }
}

// Runs in fixed stages: find the dirty area, bring focus and layout up to date, draw everything
// into the off-screen bitmap, then show it. Layout comes before the buffers are made because it
// may discard them.
void CWindowManagerUI::OnPaint()
{
    PAINTSTRUCT ps = {};
    // Even with nothing to draw, BeginPaint and EndPaint must run: they validate the window, which
    // would otherwise get WM_PAINT again and again.
    if (!m_pRoot) {
        ::BeginPaint(m_hWndPaint, &ps);
        ::EndPaint(m_hWndPaint, &ps);
        return;
    }
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWndPaint, &rcClient);
    const int width = rcClient.right - rcClient.left;
    const int height = rcClient.bottom - rcClient.top;

    // A layered window brings its own collected area. The others ask GetUpdateRect, which must
    // happen before BeginPaint empties the update region.
    RECT rcPaint = {0, 0, 0, 0};
    if (m_bLayered) {
        // The shadow ring belongs to the shadow: a dirty rectangle reaching
        // into it is cut back to the inner area, whatever edge it touches.
        RECT inner = rcClient;
        ::InflateRect(&inner, -m_nShadowSize, -m_nShadowSize);
        const bool any = !::IsRectEmpty(&m_rcLayeredUpdate) && ::IntersectRect(&rcPaint, &m_rcLayeredUpdate, &inner);
        ::SetRectEmpty(&m_rcLayeredUpdate);
        if (!any) {
            ::BeginPaint(m_hWndPaint, &ps);
            ::EndPaint(m_hWndPaint, &ps);
            return;
        }
    } else if (!::GetUpdateRect(m_hWndPaint, &rcPaint, FALSE)) {
        return;
    }

    // The buffers keep the size they were made for. A window that changed
    // size without a layout pass (its root hidden) gets new ones, painted
    // whole, before anything writes into them.
    if (m_hbmpOffscreen && (m_szOffscreen.cx != width || m_szOffscreen.cy != height)) {
        DropPaintBuffers();
        m_bShadowStale = true;
        if (m_bLayered) {
            rcPaint = rcClient;
            ::InflateRect(&rcPaint, -m_nShadowSize, -m_nShadowSize);
        }
    }

    // Handles a focus change that was put off until now, before anything is drawn.
    if (m_bFocusNeeded) SetNextTabControl(true);
    SetPainting(true);

    if (m_bUpdateNeeded) {
        // Cleared before the layout, so that a request made while controls are being arranged
        // survives and causes another pass at the end.
        m_bUpdateNeeded = false;
        if (!::IsRectEmpty(&rcClient)) {
            if (m_pRoot->IsLayoutNeeded()) {
                // The old bitmaps may have the wrong size for the new layout; they are made again
                // further down.
                DropPaintBuffers();
                RECT rcLayout = rcClient;
                if (m_bLayered) {
                    ::InflateRect(&rcLayout, -m_nShadowSize, -m_nShadowSize);
                    m_bShadowStale = true;
                }
                m_pRoot->Arrange(rcLayout, true);
            } else {
                // The root is in order, so only the controls that ask for it are arranged, each
                // within the rectangle it has.
                m_aFoundControls.Empty();
                m_pRoot->FindControl(CollectLayoutVisitor, this, FindVisible | FindUpdateTest | FindSelfFirst);
                for (int i = 0; i < m_aFoundControls.GetSize(); ++i) {
                    auto* control = static_cast<CControlUI*>(m_aFoundControls[i]);
                    control->Arrange(control->IsFloat() ? control->GetRelativePos() : control->GetPos(), true);
                }
            }
            if (m_bFirstLayout) {
                m_bFirstLayout = false;
                // Delivered at once and only for the first layout, so listeners find controls that
                // already have their positions.
                RaiseNotification(m_pRoot, L"windowinit", 0, 0, false, true);
                // Nothing is drawn in this round. m_bLayeredChanged stays set, so the paint
                // started by the timer goes through the branch below and arranges the tree again,
                // with whatever the listeners changed.
                if (m_bLayered && m_bLayeredChanged) {
                    InvalidateAll();
                    SetPainting(false);
                    return;
                }
            }
        }
    } else if (m_bLayered && m_bLayeredChanged) {
        RECT rcLayout = rcClient;
        if (m_pOffscreenBits) memset(m_pOffscreenBits, 0, size_t(width) * size_t(height) * 4);
        ::InflateRect(&rcLayout, -m_nShadowSize, -m_nShadowSize);
        m_pRoot->Arrange(rcLayout, true);
        m_bShadowStale = true;
    }
    // The windowinit listener may have destroyed the tree.
    if (!m_pRoot) {
        SetPainting(false);
        return;
    }

    if (!m_hbmpOffscreen) {
        m_hDcOffscreen = ::CreateCompatibleDC(m_hDcPaint);
        // A layered window needs direct access to its pixels to set alpha, hence a DIB section;
        // for the others a bitmap compatible with the window will do.
        if (m_bLayered) {
            LPBYTE bits = nullptr;
            m_hbmpOffscreen = CRenderer::CreateDibSection32(m_hDcPaint, width, height, &bits);
            m_pOffscreenBits = reinterpret_cast<DWORD*>(bits);
        } else {
            m_hbmpOffscreen = ::CreateCompatibleBitmap(m_hDcPaint, width, height);
        }
        m_szOffscreen = SIZE{width, height};
    }

    ::BeginPaint(m_hWndPaint, &ps);
    HGDIOBJ hOldBitmap = ::SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
    // Clipping and objects that the controls change are undone by RestoreDC before the result is
    // shown.
    const int saved = ::SaveDC(m_hDcOffscreen);

    if (m_bLayered && m_pOffscreenBits) {
        // Clipped to the bitmap, because the loops below write straight into memory.
        RECT rcBits;
        const RECT rcAll = {0, 0, width, height};
        ::IntersectRect(&rcBits, &rcPaint, &rcAll);
        if (!m_diLayered.sDrawString.IsEmpty() && !m_diLayered.pImageInfo) {
            RECT empty = {0, 0, 0, 0};
            CRenderer::DrawImageSpec(nullptr, &m_ResContext, empty, empty, m_diLayered);
        }
        if (m_diLayered.pImageInfo) {
            // The background image is drawn into its own bitmap once and copied from there row by
            // row, so a small dirty area doesn't draw the image again.
            const bool fresh = !m_hbmpBackground;
            if (fresh) {
                m_hDcBackground = ::CreateCompatibleDC(m_hDcPaint);
                LPBYTE bits = nullptr;
                m_hbmpBackground = CRenderer::CreateDibSection32(m_hDcPaint, width, height, &bits);
                m_pBackgroundBits = reinterpret_cast<DWORD*>(bits);
                ::SelectObject(m_hDcBackground, m_hbmpBackground);
            }
            if (m_pBackgroundBits && (fresh || m_bLayeredChanged)) {
                memset(m_pBackgroundBits, 0, size_t(width) * size_t(height) * 4);
                CRenderer::DrawImageSpec(m_hDcBackground, &m_ResContext, rcClient, rcClient, m_diLayered);
            }
            for (int y = rcBits.top; y < rcBits.bottom; ++y) {
                // Index of the first dirty pixel in a bottom-up bitmap. With 200 by 100 pixels, y
                // = 0 and left = 10 it is 99 * 200 + 10 = 19810.
                const size_t offset = size_t(height - 1 - y) * size_t(width) + size_t(rcBits.left);
                const size_t count = size_t(rcBits.right - rcBits.left);
                if (m_pBackgroundBits)
                    memcpy(m_pOffscreenBits + offset, m_pBackgroundBits + offset, count * 4);
                else
                    memset(m_pOffscreenBits + offset, 0, count * 4);
            }
        } else {
            // Without an image the dirty rows start fully transparent, or the new picture would
            // blend with the previous one.
            for (int y = rcBits.top; y < rcBits.bottom; ++y) {
                const size_t offset = size_t(height - 1 - y) * size_t(width) + size_t(rcBits.left);
                memset(m_pOffscreenBits + offset, 0, size_t(rcBits.right - rcBits.left) * 4);
            }
        }
    }

    m_pRoot->PaintWithCover(m_hDcOffscreen, rcPaint, nullptr);

    // Native children come after the controls and before the overlays, so overlays cover both.
    if (m_bLayered) PrintNativeWindows(rcPaint);

    // An overlay may register or unregister controls while it runs.
    const CUIPtrArray postPaint = m_aPostPaintControls;
    for (int i = 0; i < postPaint.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(postPaint[i]);
        // A control unregistered by an earlier overlay may be gone, so the copied pointer is used
        // only if the list still has it.
        if (m_aPostPaintControls.Find(control) < 0) continue;
        control->PaintOverlay(m_hDcOffscreen, rcPaint);
    }

    ::RestoreDC(m_hDcOffscreen, saved);

    if (m_bLayered) {
        if (m_pOffscreenBits) {
            RECT rcBits;
            const RECT rcAll = {0, 0, width, height};
            ::IntersectRect(&rcBits, &rcPaint, &rcAll);
            // Has to follow the last GDI drawing and come before the bitmap is shown.
            FixLayeredAlpha(rcBits, width, height);
        }
        if (m_nShadowSize > 0) {
            PaintShadow();
        } else {
            RECT rcWnd = {0, 0, 0, 0};
            ::GetWindowRect(m_hWndPaint, &rcWnd);
            // The complete bitmap is shown although only rcPaint was redrawn; the rest still holds
            // the earlier picture.
            UpdateLayered(m_hWndPaint, m_hDcPaint, POINT{rcWnd.left, rcWnd.top}, SIZE{width, height}, m_hDcOffscreen,
                          m_nOpacity);
        }
    } else {
        ::BitBlt(m_hDcPaint, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
                 m_hDcOffscreen, rcPaint.left, rcPaint.top, SRCCOPY);
    }
    ::SelectObject(m_hDcOffscreen, hOldBitmap);

    // The frame is drawn on the window and not in the bitmap, so it doesn't end up in later
    // paints.
    if (m_bShowUpdateRect && !m_bLayered) {
        HGDIOBJ hOldPen = ::SelectObject(m_hDcPaint, m_hUpdateRectPen);
        HGDIOBJ hOldBrush = ::SelectObject(m_hDcPaint, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(m_hDcPaint, rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
        ::SelectObject(m_hDcPaint, hOldBrush);
        ::SelectObject(m_hDcPaint, hOldPen);
    }

    ::EndPaint(m_hWndPaint, &ps);
    SetPainting(false);
    m_bLayeredChanged = false;
    // Handlers may have asked for layout or focus during painting; this gets them another paint.
    if (m_bUpdateNeeded || m_bFocusNeeded) InvalidateAll();
}

// Draws the ring if it is stale and then shows the bitmap in any case. A ring that is up to date
// is still there, because OnPaint restricts its drawing to the area inside it.
void CWindowManagerUI::PaintShadow()
{
    RECT rcWnd = {0, 0, 0, 0};
    ::GetWindowRect(m_hWndPaint, &rcWnd);
    const int w = rcWnd.right - rcWnd.left;
    const int h = rcWnd.bottom - rcWnd.top;
    if (m_bShadowStale && m_hDcOffscreen) {
        const Gdiplus::REAL s = Gdiplus::REAL(m_nShadowSize);
        const Gdiplus::REAL d = 2 * s;
        const Gdiplus::REAL W = Gdiplus::REAL(w);
        const Gdiplus::REAL H = Gdiplus::REAL(h);
        Gdiplus::Graphics graphics(m_hDcOffscreen);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        Gdiplus::GraphicsPath path;
        const Gdiplus::REAL z = 0;
        // The outline is a rounded rectangle whose corner arcs have the shadow size as radius, so
        // d is their diameter.
        path.AddArc(z, z, d, d, 180.0f, 90.0f);
        path.AddLine(s, z, W - s, z);
        path.AddArc(W - d, z, d, d, 270.0f, 90.0f);
        path.AddLine(W, s, W, H - s);
        path.AddArc(W - d, H - d, d, d, 0.0f, 90.0f);
        path.AddLine(W - s, H, s, H);
        path.AddArc(z, H - d, d, d, 90.0f, 90.0f);
        path.AddLine(z, H - s, z, s);
        Gdiplus::Region ring(&path);
        // Cuts the inner area out, so that the shadow isn't painted over the controls. For size 10
        // and a window of 200 by 100, that is 180 by 80 at (10, 10).
        ring.Exclude(Gdiplus::RectF(s, s, W - d, H - d));
        Gdiplus::PathGradientBrush brush(&path);
        brush.SetCenterColor(Gdiplus::Color(Gdiplus::ARGB(m_dwShadowColor)));
        Gdiplus::Color surround(0);
        // One surround colour serves for the whole outline: the shadow fades to fully transparent
        // there.
        INT count = 1;
        brush.SetSurroundColors(&surround, &count);
        // The centre colour fills this share of the outline before it starts to fade. At 0.8 the
        // fade takes up the outer fifth.
        const Gdiplus::REAL scale = GetEffectiveShadowFocusScales();
        brush.SetFocusScales(scale, scale);
        graphics.FillRegion(&brush, &ring);
        m_bShadowStale = false;
    }
    UpdateLayered(m_hWndPaint, m_hDcPaint, POINT{rcWnd.left, rcWnd.top}, SIZE{w, h}, m_hDcOffscreen, m_nOpacity);
}

// Draws straight into the caller's device context, without the off-screen bitmap and its alpha
// handling.
void CWindowManagerUI::OnPrintClient(HDC hDC, LPARAM lFlags)
{
    if (!m_pRoot) return;
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWndPaint, &rcClient);
    const int saved = ::SaveDC(hDC);
    m_pRoot->PaintWithCover(hDC, rcClient, nullptr);
    if ((lFlags & PRF_CHILDREN) != 0) {
        // Visits only direct children; each gets the same flags and so can print its own children.
        for (HWND hChild = ::GetWindow(m_hWndPaint, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
            // The child's position becomes a negative window origin: for a child at (30, 40) the
            // origin is (-30, -40), so its own (0, 0) lands at (30, 40). RestoreDC resets it after
            // the loop.
            RECT rcPos = {0, 0, 0, 0};
            ::GetWindowRect(hChild, &rcPos);
            ::MapWindowPoints(HWND_DESKTOP, m_hWndPaint, reinterpret_cast<POINT*>(&rcPos), 2);
            ::SetWindowOrgEx(hDC, -rcPos.left, -rcPos.top, nullptr);
            ::SendMessageW(hChild, WM_PRINT, reinterpret_cast<WPARAM>(hDC), lFlags | PRF_NONCLIENT);
        }
    }
    ::RestoreDC(hDC, saved);
}

}  // namespace VexaUI
