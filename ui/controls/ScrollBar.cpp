// The scroll bar: geometry, mouse and repeat timer, attributes and painting.
#include "ui/controls/ScrollBar.h"

#include <cwchar>

#include "ui/controls/Container.h"
#include "ui/controls/ControlImage.h"
#include "ui/core/IntegerClamp.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

bool IsAllZero(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// Leading characters 1 to 32 skipped, an optional '#', then hexadecimal ARGB.
DWORD ParseBarColor(LPCWSTR text)
{
    while (*text >= 1 && *text <= 32) ++text;
    if (*text == L'#') ++text;
    return DWORD(std::wcstoul(text, nullptr, 16));
}

}  // namespace

CScrollBarUI::CScrollBarUI()
    : m_bHorizontal(false),
      m_nRange(100),
      m_nScrollPos(0),
      m_nLineSize(8),
      m_nScrollUnit(1),
      m_pOwner(nullptr),
      m_ptLastMouse{0, 0},
      m_nLastScrollPos(0),
      m_nLastScrollOffset(0),
      m_nScrollRepeatDelay(0),
      m_button1{true, {0, 0, 0, 0}, 0, 0, {}},
      m_button2{true, {0, 0, 0, 0}, 0, 0, {}},
      m_thumb{true, {0, 0, 0, 0}, 0, 0, {}}
{
    m_cxyFixed.cx = 16;
}

CScrollBarUI::~CScrollBarUI() = default;

LPCWSTR CScrollBarUI::GetTypeName() const
{
    return L"ScrollBar";
}

void* CScrollBarUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ScrollBar") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

void CScrollBarUI::Rearrange()
{
    if (!IsFloat()) {
        Arrange(GetPos(), true);
        return;
    }
    // Arranging a floating control derives its fixed place from the
    // rectangle; before its first layout that rectangle is empty and the
    // bar would lose its place. Its parts are laid out in place instead.
    LayoutParts();
    Invalidate();
}

void CScrollBarUI::SetScrollRange(int nRange)
{
    if (m_nRange == nRange) return;
    m_nRange = nRange < 0 ? 0 : nRange;
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
    Rearrange();
}

void CScrollBarUI::SetScrollPos(int nPos, bool bNotify)
{
    if (m_nScrollPos == nPos) return;
    const int old = m_nScrollPos;
    long long pos = nPos < 0 ? 0 : nPos;
    if (m_nScrollUnit > 1 && pos % m_nScrollUnit != 0) pos += m_nScrollUnit - pos % m_nScrollUnit;
    if (pos > m_nRange) pos = m_nRange;
    m_nScrollPos = int(pos);
    Rearrange();
    if (bNotify && m_pManager)
        m_pManager->RaiseNotification(this, L"scroll", WPARAM(m_nScrollPos), LPARAM(old), true, false);
}

int CScrollBarUI::GetLineSize() const
{
    return m_nScrollUnit >= 2 ? m_nScrollUnit : m_nLineSize;
}

void CScrollBarUI::SetLineSize(int nSize)
{
    if (nSize >= 0) m_nLineSize = nSize;
}

void CScrollBarUI::SetScrollUnit(int nUnit)
{
    if (nUnit >= 0) m_nScrollUnit = nUnit;
}

void CScrollBarUI::SetHorizontal(bool bHorizontal)
{
    if (m_bHorizontal == bHorizontal) return;
    m_bHorizontal = bHorizontal;
    if (m_bHorizontal && m_cxyFixed.cy == 0) {
        m_cxyFixed.cx = 0;
        m_cxyFixed.cy = 16;
    } else if (!m_bHorizontal && m_cxyFixed.cx == 0) {
        m_cxyFixed.cx = 16;
        m_cxyFixed.cy = 0;
    }
    if (m_pOwner)
        m_pOwner->RequestLayout();
    else
        RequestParentLayout();
}

void CScrollBarUI::SetShowButton1(bool bShow)
{
    m_button1.bShown = bShow;
    Rearrange();
}

void CScrollBarUI::SetShowButton2(bool bShow)
{
    m_button2.bShown = bShow;
    Rearrange();
}

void CScrollBarUI::SetPartColor(TPart& part, DWORD dwColor)
{
    if (part.dwColor == dwColor) return;
    part.dwColor = dwColor;
    Invalidate();
}

void CScrollBarUI::SetButton1Color(DWORD dwColor)
{
    SetPartColor(m_button1, dwColor);
}

void CScrollBarUI::SetButton2Color(DWORD dwColor)
{
    SetPartColor(m_button2, dwColor);
}

void CScrollBarUI::SetThumbColor(DWORD dwColor)
{
    SetPartColor(m_thumb, dwColor);
}

void CScrollBarUI::SetButton1NormalImage(LPCWSTR s)
{
    SetControlImage(*this, m_button1.images[ImageNormal], s);
}
void CScrollBarUI::SetButton1HotImage(LPCWSTR s)
{
    SetControlImage(*this, m_button1.images[ImageHot], s);
}
void CScrollBarUI::SetButton1PushedImage(LPCWSTR s)
{
    SetControlImage(*this, m_button1.images[ImagePushed], s);
}
void CScrollBarUI::SetButton1DisabledImage(LPCWSTR s)
{
    SetControlImage(*this, m_button1.images[ImageDisabled], s);
}
void CScrollBarUI::SetButton2NormalImage(LPCWSTR s)
{
    SetControlImage(*this, m_button2.images[ImageNormal], s);
}
void CScrollBarUI::SetButton2HotImage(LPCWSTR s)
{
    SetControlImage(*this, m_button2.images[ImageHot], s);
}
void CScrollBarUI::SetButton2PushedImage(LPCWSTR s)
{
    SetControlImage(*this, m_button2.images[ImagePushed], s);
}
void CScrollBarUI::SetButton2DisabledImage(LPCWSTR s)
{
    SetControlImage(*this, m_button2.images[ImageDisabled], s);
}
void CScrollBarUI::SetThumbNormalImage(LPCWSTR s)
{
    SetControlImage(*this, m_thumb.images[ImageNormal], s);
}
void CScrollBarUI::SetThumbHotImage(LPCWSTR s)
{
    SetControlImage(*this, m_thumb.images[ImageHot], s);
}
void CScrollBarUI::SetThumbPushedImage(LPCWSTR s)
{
    SetControlImage(*this, m_thumb.images[ImagePushed], s);
}
void CScrollBarUI::SetThumbDisabledImage(LPCWSTR s)
{
    SetControlImage(*this, m_thumb.images[ImageDisabled], s);
}
void CScrollBarUI::SetRailNormalImage(LPCWSTR s)
{
    SetControlImage(*this, m_railImages[ImageNormal], s);
}
void CScrollBarUI::SetRailHotImage(LPCWSTR s)
{
    SetControlImage(*this, m_railImages[ImageHot], s);
}
void CScrollBarUI::SetRailPushedImage(LPCWSTR s)
{
    SetControlImage(*this, m_railImages[ImagePushed], s);
}
void CScrollBarUI::SetRailDisabledImage(LPCWSTR s)
{
    SetControlImage(*this, m_railImages[ImageDisabled], s);
}
void CScrollBarUI::SetBkNormalImage(LPCWSTR s)
{
    SetControlImage(*this, m_bkImages[ImageNormal], s);
}
void CScrollBarUI::SetBkHotImage(LPCWSTR s)
{
    SetControlImage(*this, m_bkImages[ImageHot], s);
}
void CScrollBarUI::SetBkPushedImage(LPCWSTR s)
{
    SetControlImage(*this, m_bkImages[ImagePushed], s);
}
void CScrollBarUI::SetBkDisabledImage(LPCWSTR s)
{
    SetControlImage(*this, m_bkImages[ImageDisabled], s);
}

int CScrollBarUI::Length() const
{
    return m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
}

int CScrollBarUI::Thickness() const
{
    return m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
}

void CScrollBarUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Arrange(rc, bNeedInvalidate);
    LayoutParts();
}

void CScrollBarUI::LayoutParts()
{
    const RECT R = m_rcItem;
    const int t = Thickness();
    const int L = Length();
    const int track = L - (m_button1.bShown ? t : 0) - (m_button2.bShown ? t : 0);

    // Laid out along y for a vertical bar; a horizontal bar swaps the axes.
    const int start = m_bHorizontal ? R.left : R.top;
    const int end = m_bHorizontal ? R.right : R.bottom;
    const int across = m_bHorizontal ? R.top : R.left;
    auto place = [this, across, t](int from, int to) {
        return m_bHorizontal ? RECT{from, across, to, across + t} : RECT{across, from, across + t, to};
    };
    auto emptyAt = [this, across](int at) {
        return m_bHorizontal ? RECT{at, across, at, across} : RECT{across, at, across, at};
    };

    if (track > t) {
        m_button1.rc = m_button1.bShown ? place(start, start + t) : emptyAt(start);
        m_button2.rc = m_button2.bShown ? place(end - t, end) : emptyAt(end);
        const int after1 = m_bHorizontal ? m_button1.rc.right : m_button1.rc.bottom;
        const int before2 = m_bHorizontal ? m_button2.rc.left : m_button2.rc.top;
        int from = after1;
        int to = before2;
        if (m_nRange > 0) {
            int length = int((long long)L * track / ((long long)m_nRange + L));
            if (length < t) length = t;
            from = int((long long)(track - length) * m_nScrollPos / m_nRange) + after1;
            to = from + length;
            if (to > before2) {
                to = before2;
                from = to - length;
            }
        }
        m_thumb.rc = place(from, to);
    } else {
        const int h = L / 2 < t ? L / 2 : t;
        if (m_button1.bShown) {
            m_button1.rc =
                m_bHorizontal ? RECT{R.left, R.top, R.left + h, R.top + t} : RECT{R.left, R.top, R.left + t, R.top + h};
        } else {
            m_button1.rc = emptyAt(start);
        }
        if (m_button2.bShown) {
            m_button2.rc = m_bHorizontal ? RECT{R.right - h, R.top, R.right, R.top + t}
                                         : RECT{R.left, R.bottom - h, R.left + t, R.bottom};
        } else {
            m_button2.rc = emptyAt(end);
        }
        m_thumb.rc = RECT{0, 0, 0, 0};
    }
}

void CScrollBarUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible) return;
    m_bVisible = bVisible;
    if (m_bFocused) m_bFocused = false;
}

void CScrollBarUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled()) {
        m_button1.uState = 0;
        m_button2.uState = 0;
        m_thumb.uState = 0;
    }
}

void CScrollBarUI::SetFocus()
{
    if (m_pOwner)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

void CScrollBarUI::LineUp()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->LineLeft() : m_pOwner->LineUp();
    else
        SetScrollPos(ClampToInt((long long)m_nScrollPos - GetLineSize()), true);
}

void CScrollBarUI::LineDown()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->LineRight() : m_pOwner->LineDown();
    else
        SetScrollPos(ClampToInt((long long)m_nScrollPos + GetLineSize()), true);
}

void CScrollBarUI::PageUp()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->PageLeft() : m_pOwner->PageUp();
    else
        SetScrollPos(ClampToInt((long long)m_nScrollPos - Length()), true);
}

void CScrollBarUI::PageDown()
{
    if (m_pOwner)
        m_bHorizontal ? m_pOwner->PageRight() : m_pOwner->PageDown();
    else
        SetScrollPos(ClampToInt((long long)m_nScrollPos + Length()), true);
}

void CScrollBarUI::PageTowards(POINT pt)
{
    const int at = m_bHorizontal ? pt.x : pt.y;
    const int thumbStart = m_bHorizontal ? m_thumb.rc.left : m_thumb.rc.top;
    const int thumbEnd = m_bHorizontal ? m_thumb.rc.right : m_thumb.rc.bottom;
    if (at < thumbStart)
        PageUp();
    else if (at >= thumbEnd)
        PageDown();
}

void CScrollBarUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }

    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
    case UIEVENT_CONTEXTMENU:
        return;

    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled()) return;
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager) m_pManager->StartTimer(this, TIMER_SCROLL_REPEAT, SCROLL_REPEAT_PERIOD_MS);
        if (::PtInRect(&m_button1.rc, event.ptMouse)) {
            m_button1.uState |= ButtonStatePushed;
            LineUp();
        } else if (::PtInRect(&m_button2.rc, event.ptMouse)) {
            m_button2.uState |= ButtonStatePushed;
            LineDown();
        } else if (::PtInRect(&m_thumb.rc, event.ptMouse)) {
            m_thumb.uState |= ButtonStateCaptured | ButtonStatePushed;
            m_ptLastMouse = event.ptMouse;
            m_nLastScrollPos = m_nScrollPos;
        } else {
            PageTowards(event.ptMouse);
        }
        return;

    case UIEVENT_BUTTONUP: {
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager) m_pManager->StopTimer(this, TIMER_SCROLL_REPEAT);
        bool changed = true;
        if ((m_thumb.uState & ButtonStateCaptured) != 0)
            m_thumb.uState &= ~(ButtonStateCaptured | ButtonStatePushed);
        else if ((m_button1.uState & ButtonStatePushed) != 0)
            m_button1.uState &= ~ButtonStatePushed;
        else if ((m_button2.uState & ButtonStatePushed) != 0)
            m_button2.uState &= ~ButtonStatePushed;
        else
            changed = false;
        if (changed) Invalidate();
        return;
    }

    case UIEVENT_MOUSEMOVE:
        if ((m_thumb.uState & ButtonStateCaptured) != 0) {
            const int t = Thickness();
            const int thumbLength =
                m_bHorizontal ? m_thumb.rc.right - m_thumb.rc.left : m_thumb.rc.bottom - m_thumb.rc.top;
            const int free = Length() - thumbLength - (m_button1.bShown ? t : 0) - (m_button2.bShown ? t : 0);
            if (free != 0) {
                const long long moved = m_bHorizontal ? (long long)event.ptMouse.x - m_ptLastMouse.x
                                                      : (long long)event.ptMouse.y - m_ptLastMouse.y;
                m_nLastScrollOffset = ClampToInt(moved * m_nRange / free);
            }
        } else {
            const bool inThumb = ::PtInRect(&m_thumb.rc, event.ptMouse) != FALSE;
            if ((m_thumb.uState & ButtonStateHot) != 0) {
                if (!inThumb) {
                    m_thumb.uState &= ~ButtonStateHot;
                    Invalidate();
                }
            } else if (IsEnabled() && inThumb) {
                m_thumb.uState |= ButtonStateHot;
                Invalidate();
            }
        }
        return;

    case UIEVENT_TIMER:
        if (event.wParam != TIMER_SCROLL_REPEAT) break;
        ++m_nScrollRepeatDelay;
        if ((m_thumb.uState & ButtonStateCaptured) != 0) {
            const int target = ClampToInt((long long)m_nLastScrollPos + m_nLastScrollOffset);
            if (m_pOwner) {
                const SIZE pos = m_pOwner->GetScrollPos();
                m_pOwner->SetScrollPos(m_bHorizontal ? SIZE{target, pos.cy} : SIZE{pos.cx, target}, true);
            } else {
                SetScrollPos(target, true);
            }
            Invalidate();
        } else if (m_nScrollRepeatDelay > 5) {
            // The first repeat comes 300 ms after the press, then every tick.
            if ((m_button1.uState & ButtonStatePushed) != 0) {
                LineUp();
            } else if ((m_button2.uState & ButtonStatePushed) != 0) {
                LineDown();
            } else if (m_pManager) {
                // The rail pages towards wherever the cursor is now.
                POINT pt = {0, 0};
                ::GetCursorPos(&pt);
                ::ScreenToClient(m_pManager->GetWindowHandle(), &pt);
                PageTowards(pt);
            }
        }
        return;

    case UIEVENT_MOUSEENTER:
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
            m_button1.uState |= ButtonStateHot;
            m_button2.uState |= ButtonStateHot;
            if (::PtInRect(&m_thumb.rc, event.ptMouse)) m_thumb.uState |= ButtonStateHot;
            Invalidate();
        }
        break;

    case UIEVENT_MOUSELEAVE:
        if (::PtInRect(&m_rcItem, event.ptMouse)) {
            // Still over the bar (over a child part): wait for the real leave.
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled()) {
            m_button1.uState &= ~ButtonStateHot;
            m_button2.uState &= ~ButtonStateHot;
            m_thumb.uState &= ~ButtonStateHot;
            Invalidate();
        }
        if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        break;

    default:
        break;
    }

    if (m_pOwner)
        m_pOwner->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CScrollBarUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";

    // The twenty image descriptions, by part and state.
    struct ImageAttribute {
        const wchar_t* name;
        void (CScrollBarUI::*set)(LPCWSTR);
    };
    static const ImageAttribute kImages[] = {
        {L"button1normalimage", &CScrollBarUI::SetButton1NormalImage},
        {L"button1hotimage", &CScrollBarUI::SetButton1HotImage},
        {L"button1pushedimage", &CScrollBarUI::SetButton1PushedImage},
        {L"button1disabledimage", &CScrollBarUI::SetButton1DisabledImage},
        {L"button2normalimage", &CScrollBarUI::SetButton2NormalImage},
        {L"button2hotimage", &CScrollBarUI::SetButton2HotImage},
        {L"button2pushedimage", &CScrollBarUI::SetButton2PushedImage},
        {L"button2disabledimage", &CScrollBarUI::SetButton2DisabledImage},
        {L"thumbnormalimage", &CScrollBarUI::SetThumbNormalImage},
        {L"thumbhotimage", &CScrollBarUI::SetThumbHotImage},
        {L"thumbpushedimage", &CScrollBarUI::SetThumbPushedImage},
        {L"thumbdisabledimage", &CScrollBarUI::SetThumbDisabledImage},
        {L"railnormalimage", &CScrollBarUI::SetRailNormalImage},
        {L"railhotimage", &CScrollBarUI::SetRailHotImage},
        {L"railpushedimage", &CScrollBarUI::SetRailPushedImage},
        {L"raildisabledimage", &CScrollBarUI::SetRailDisabledImage},
        {L"bknormalimage", &CScrollBarUI::SetBkNormalImage},
        {L"bkhotimage", &CScrollBarUI::SetBkHotImage},
        {L"bkpushedimage", &CScrollBarUI::SetBkPushedImage},
        {L"bkdisabledimage", &CScrollBarUI::SetBkDisabledImage},
    };
    for (const ImageAttribute& image : kImages) {
        if (wcscmp(pstrName, image.name) == 0) {
            (this->*image.set)(pstrValue);
            return;
        }
    }

    const bool isTrue = wcscmp(pstrValue, L"true") == 0;
    if (wcscmp(pstrName, L"button1color") == 0)
        SetButton1Color(ParseBarColor(pstrValue));
    else if (wcscmp(pstrName, L"button2color") == 0)
        SetButton2Color(ParseBarColor(pstrValue));
    else if (wcscmp(pstrName, L"thumbcolor") == 0)
        SetThumbColor(ParseBarColor(pstrValue));
    else if (wcscmp(pstrName, L"hor") == 0)
        SetHorizontal(isTrue);
    else if (wcscmp(pstrName, L"linesize") == 0)
        SetLineSize(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"range") == 0)
        SetScrollRange(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"value") == 0)
        SetScrollPos(_wtoi(pstrValue), true);
    else if (wcscmp(pstrName, L"scrollunit") == 0)
        SetScrollUnit(_wtoi(pstrValue));
    else if (wcscmp(pstrName, L"showbutton1") == 0)
        SetShowButton1(isTrue);
    else if (wcscmp(pstrName, L"showbutton2") == 0)
        SetShowButton2(isTrue);
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

bool CScrollBarUI::Paint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*pStopControl*/)
{
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintBk(hDC);
    PaintButton1(hDC);
    PaintButton2(hDC);
    PaintThumb(hDC);
    PaintRail(hDC);
    PaintBorder(hDC);
    return true;
}

void CScrollBarUI::DrawStateImage(HDC hDC, TImageSpec* images, UINT uState, const RECT* dest)
{
    TImageSpec* chosen = nullptr;
    if ((uState & ButtonStateDisabled) != 0)
        chosen = &images[ImageDisabled];
    else if ((uState & ButtonStatePushed) != 0)
        chosen = &images[ImagePushed];
    else if ((uState & ButtonStateHot) != 0)
        chosen = &images[ImageHot];

    auto draw = [this, hDC, dest](TImageSpec& image) {
        if (!dest) return DrawImage(hDC, image);
        // Parsed first, so the part's place replaces any "dest" the
        // description carries.
        if (!DrawImage(nullptr, image)) return false;
        image.rcDestOffset = *dest;
        return DrawImage(hDC, image);
    };
    if (chosen && draw(*chosen)) return;
    draw(images[ImageNormal]);
}

void CScrollBarUI::PaintBk(HDC hDC)
{
    if (IsEnabled())
        m_thumb.uState &= ~ButtonStateDisabled;
    else
        m_thumb.uState |= ButtonStateDisabled;
    DrawStateImage(hDC, m_bkImages, m_thumb.uState, nullptr);
}

void CScrollBarUI::PaintPart(HDC hDC, TPart& part)
{
    if (IsEnabled())
        part.uState &= ~ButtonStateDisabled;
    else
        part.uState |= ButtonStateDisabled;
    if (part.dwColor != 0) {
        RECT rc;
        if (::IntersectRect(&rc, &part.rc, &m_rcPaint)) CRenderer::FillColor(hDC, rc, GetAdjustColor(part.dwColor));
    }
    RECT dest = part.rc;
    ::OffsetRect(&dest, -m_rcItem.left, -m_rcItem.top);
    DrawStateImage(hDC, part.images, part.uState, &dest);
}

void CScrollBarUI::PaintButton1(HDC hDC)
{
    if (m_button1.bShown) PaintPart(hDC, m_button1);
}

void CScrollBarUI::PaintButton2(HDC hDC)
{
    if (m_button2.bShown) PaintPart(hDC, m_button2);
}

void CScrollBarUI::PaintThumb(HDC hDC)
{
    if (!IsAllZero(m_thumb.rc)) PaintPart(hDC, m_thumb);
}

void CScrollBarUI::PaintRail(HDC hDC)
{
    if (IsAllZero(m_thumb.rc)) return;
    if (IsEnabled())
        m_thumb.uState &= ~ButtonStateDisabled;
    else
        m_thumb.uState |= ButtonStateDisabled;
    const int t = Thickness();
    const RECT& th = m_thumb.rc;
    RECT dest;
    if (m_bHorizontal) {
        const int c = (th.left + th.right) / 2 - m_rcItem.left;
        dest = RECT{c - t / 2, th.top - m_rcItem.top, c + t - t / 2, th.bottom - m_rcItem.top};
    } else {
        const int c = (th.top + th.bottom) / 2 - m_rcItem.top;
        dest = RECT{th.left - m_rcItem.left, c - t / 2, th.right - m_rcItem.left, c + t - t / 2};
    }
    DrawStateImage(hDC, m_railImages, m_thumb.uState, &dest);
}

}  // namespace VexaUI
