/*
 * Draws a spinner into its own bitmap and copies that bitmap to the window when painting.
 * BuildSpokeArrays prepares one angle and one colour per spoke; RenderSpokes moves the head on and
 * draws colour j at angle position head + j, so the colours travel round while both arrays stay as
 * they are. Timer ticks, a new layout and changes of spoke count or colour lead to RenderSpokes,
 * and a render with a usable size is one step. m_nArraySize tells whether the arrays still match
 * the wanted count.
 */
#include "ui/lists/ChrysanthemumLoading.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <new>

#include "ui/controls/GdiplusHeaders.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/AnimationTimer.h"

namespace VexaUI {
namespace {

// Colours written with or without '#', after leading blanks; taken as
// written, so six digits give alpha 0.
DWORD ReadColor(LPCWSTR value)
{
    while (std::iswspace(*value)) ++value;
    if (*value == L'#') ++value;
    // Reading stops at the first character that is no hex digit, and a value without digits gives
    // 0.
    return DWORD(std::wcstoul(value, nullptr, 16));
}

int ReadInt(LPCWSTR value)
{
    return int(std::wcstol(value, nullptr, 10));
}

// The caller deletes the result. DT_LEFT and DT_TOP are 0 and cannot be tested for, so near
// alignment is what remains when neither other bit is set; a centre bit wins over right or bottom.
Gdiplus::StringFormat* MakeStringFormat(UINT style)
{
    auto* format = new Gdiplus::StringFormat();
    if (style & DT_VCENTER)
        format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    else if (style & DT_BOTTOM)
        format->SetLineAlignment(Gdiplus::StringAlignmentFar);
    else
        format->SetLineAlignment(Gdiplus::StringAlignmentNear);
    if (style & DT_CENTER)
        format->SetAlignment(Gdiplus::StringAlignmentCenter);
    else if (style & DT_RIGHT)
        format->SetAlignment(Gdiplus::StringAlignmentFar);
    else
        format->SetAlignment(Gdiplus::StringAlignmentNear);
    if (style & DT_SINGLELINE) format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    return format;
}

}  // namespace

// The array size of 0 makes the first BuildSpokeArrays allocate. With 10 spokes and 40 ms a tick,
// a full turn takes about 400 ms. Both radii start at 0 and have to be set for the spokes to have
// a length.
CChrysanthemumLoadingUI::CChrysanthemumLoadingUI()
    : m_nInterval(40),
      m_nSpokeCount(10),
      m_nThickness(4),
      m_nHead(0),
      m_nOuterRadius(0),
      m_nInnerRadius(0),
      m_fCenterX(0),
      m_fCenterY(0),
      m_dwSpokeColor(0xFF000000),
      m_pSpokeColors(nullptr),
      m_pSpokeAngles(nullptr),
      m_nArraySize(0),
      m_uTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
      m_dwTextColor(0xFF000000),
      m_iFont(-1),
      m_rcTextPadding{0, 0, 0, 0},
      m_nTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias),
      m_pBitmap(nullptr)
{
}

CChrysanthemumLoadingUI::~CChrysanthemumLoadingUI()
{
    // The timer was registered with this pointer, so it has to end before the object does.
    if (m_pManager) m_pManager->StopTimer(this, TIMER_ANIMATION);
    delete[] m_pSpokeColors;
    delete[] m_pSpokeAngles;
    delete m_pBitmap;
}

LPCWSTR CChrysanthemumLoadingUI::GetTypeName() const
{
    return L"ChrysanthemumLoading";
}

void* CChrysanthemumLoadingUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"ChrysanthemumLoading") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

void CChrysanthemumLoadingUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    // First the base, since RenderSpokes sizes the bitmap from the control's new width and height.
    CControlUI::Arrange(rc, bNeedInvalidate);
    RebuildSpokes();
}

void CChrysanthemumLoadingUI::SetVisible(bool bVisible)
{
    if (m_pManager) {
        if (bVisible)
            m_pManager->StartTimer(this, TIMER_ANIMATION, UINT(m_nInterval));
        else
            m_pManager->StopTimer(this, TIMER_ANIMATION);
    }
    CControlUI::SetVisible(bVisible);
}

void CChrysanthemumLoadingUI::OnInit()
{
    RebuildSpokes();
    if (m_pManager) m_pManager->StartTimer(this, TIMER_ANIMATION, UINT(m_nInterval));
}

void CChrysanthemumLoadingUI::HandleEvent(TUIEvent& event)
{
    if (event.Type == UIEVENT_TIMER) {
        if (event.wParam == TIMER_ANIMATION) {
            RenderSpokes();
            Invalidate();
        } else if (m_pManager) {
            m_pManager->RaiseNotification(this, L"timer", event.wParam, event.lParam, false, true);
        }
        return;
    }
    CControlUI::HandleEvent(event);
}

// Thickness, radii and text settings are only stored and take effect at the next render, usually
// the next tick. bkcolor and spokecolor are read as plain hex, textcolor by ParseColorValue. Names
// not listed go to the base.
void CChrysanthemumLoadingUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    const CUIString name(pstrName);
    if (name == L"timeinterval") {
        SetInterval(ReadInt(pstrValue));
    } else if (name == L"spokenum") {
        SetSpokeCount(ReadInt(pstrValue));
    } else if (name == L"thickness") {
        m_nThickness = ReadInt(pstrValue);
    } else if (name == L"outradius") {
        m_nOuterRadius = ReadInt(pstrValue);
    } else if (name == L"innerradius") {
        m_nInnerRadius = ReadInt(pstrValue);
    } else if (name == L"bkcolor") {
        // Used from the next render; no repaint of its own.
        m_dwBackColor = ReadColor(pstrValue);
    } else if (name == L"spokecolor") {
        SetSpokeColor(ReadColor(pstrValue));
    } else if (name == L"align") {
        // At most one of the two bits stays set; left is neither. Any other word leaves the
        // alignment as it was.
        if (std::wcscmp(pstrValue, L"left") == 0) {
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        } else if (std::wcscmp(pstrValue, L"center") == 0) {
            m_uTextStyle &= ~DT_RIGHT;
            m_uTextStyle |= DT_CENTER;
        } else if (std::wcscmp(pstrValue, L"right") == 0) {
            m_uTextStyle &= ~DT_CENTER;
            m_uTextStyle |= DT_RIGHT;
        }
    } else if (name == L"valign") {
        if (std::wcscmp(pstrValue, L"top") == 0) {
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        } else if (std::wcscmp(pstrValue, L"vcenter") == 0) {
            m_uTextStyle &= ~DT_BOTTOM;
            m_uTextStyle |= DT_VCENTER;
        } else if (std::wcscmp(pstrValue, L"bottom") == 0) {
            m_uTextStyle &= ~DT_VCENTER;
            m_uTextStyle |= DT_BOTTOM;
        }
    } else if (name == L"textcolor") {
        m_dwTextColor = ParseColorValue(pstrValue);
    } else if (name == L"rhaa") {
        m_nTextRenderingHint = ReadInt(pstrValue);
    } else if (name == L"multiline") {
        if (std::wcscmp(pstrValue, L"true") == 0) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle |= DT_SINGLELINE;
        }
    } else if (name == L"font") {
        m_iFont = ReadInt(pstrValue);
    } else if (name == L"textpadding") {
        m_rcTextPadding = ParseRectValue(pstrValue);
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CChrysanthemumLoadingUI::SetInterval(int ms)
{
    // An unchanged period returns early, so setting it again does not restart the running tick.
    if (ms == m_nInterval) return;
    m_nInterval = ms;
    if (m_pManager) {
        m_pManager->StopTimer(this, TIMER_ANIMATION);
        m_pManager->StartTimer(this, TIMER_ANIMATION, UINT(m_nInterval));
    }
}

void CChrysanthemumLoadingUI::SetSpokeCount(int count)
{
    // Arrays of a negative size cannot be made, and a tick needs one spoke.
    if (count <= 0 || count == m_nSpokeCount) return;
    const int old = m_nSpokeCount;
    // Set first because BuildSpokeArrays reads it; put back on failure, when the old arrays are
    // still in place.
    m_nSpokeCount = count;
    if (!BuildSpokeArrays()) {
        m_nSpokeCount = old;
        return;
    }
    RenderSpokes();
}

void CChrysanthemumLoadingUI::SetSpokeColor(DWORD argb)
{
    if (argb == m_dwSpokeColor) return;
    m_dwSpokeColor = argb;
    RebuildSpokes();
}

bool CChrysanthemumLoadingUI::BuildSpokeArrays()
{
    const int n = m_nSpokeCount;
    if (n <= 0) return false;
    if (n != m_nArraySize) {
        // Both new arrays are made before the old ones are freed, so a failure leaves the old pair
        // and m_nArraySize in step.
        auto* angles = new (std::nothrow) double[size_t(n)];
        auto* colors = new (std::nothrow) DWORD[size_t(n)];
        if (!angles || !colors) {
            delete[] angles;
            delete[] colors;
            return false;
        }
        delete[] m_pSpokeAngles;
        delete[] m_pSpokeColors;
        m_pSpokeAngles = angles;
        m_pSpokeColors = colors;
        m_nArraySize = n;
    }
    const double step = 360.0 / n;
    m_pSpokeAngles[0] = step;
    for (int k = 1; k < n; ++k) m_pSpokeAngles[k] = m_pSpokeAngles[k - 1] + step;
    // The head keeps the colour as given; the others ramp up in alpha.
    m_pSpokeColors[0] = m_dwSpokeColor;
    DWORD alpha = 0;
    for (int j = 1; j < n; ++j) {
        // With 10 spokes the step is 25, giving alphas 25, 50 and so on up to 225. The sum stays
        // below 255 for any count, so the mask cuts nothing off.
        alpha += DWORD(255 / n);
        m_pSpokeColors[j] = (m_dwSpokeColor & 0x00FFFFFF) | (alpha & 0xFF) << 24;
    }
    return true;
}

void CChrysanthemumLoadingUI::RebuildSpokes()
{
    if (!BuildSpokeArrays()) return;
    RenderSpokes();
}

void CChrysanthemumLoadingUI::RenderSpokes()
{
    // A tick can come before the first build (the interval set early).
    if (m_nArraySize != m_nSpokeCount && !BuildSpokeArrays()) return;
    const int w = GetWidth();
    const int h = GetHeight();
    // Halved as whole numbers: a width of 41 puts the centre at 20.
    m_fCenterX = float(w / 2);
    m_fCenterY = float(h / 2);
    // Freed before the size check, so a control shrunk to nothing does not keep showing its old
    // picture.
    delete m_pBitmap;
    m_pBitmap = nullptr;
    // GDI+ makes no bitmap of size 0; then nothing is drawn until the control has a size.
    if (w <= 0 || h <= 0) return;
    auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
    if (!bitmap) return;
    // GDI+ reports a failed construction through the status, not through the pointer.
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        return;
    }
    m_pBitmap = bitmap;
    Gdiplus::Graphics graphics(bitmap);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.Clear(Gdiplus::Color(m_dwBackColor));

    const int n = m_nSpokeCount;
    // With 10 spokes and the head moving from 0 to 1, the full colour lands at 72 degrees, the
    // faintest at 108 and the strongest faded one at 36. Since y grows downward, the spokes turn
    // clockwise with the tail behind the head.
    m_nHead = (m_nHead + 1) % n;
    int k = m_nHead;
    for (int j = 0; j < n; ++j, k = (k + 1) % n) {
        Gdiplus::Pen pen(Gdiplus::Color(m_pSpokeColors[j]), Gdiplus::REAL(m_nThickness));
        pen.SetStartCap(Gdiplus::LineCapRound);
        pen.SetEndCap(Gdiplus::LineCapRound);
        const double t = m_pSpokeAngles[k] * 3.14 / 180;
        const float c = float(std::cos(t));
        const float s = float(std::sin(t));
        graphics.DrawLine(&pen, c * m_nInnerRadius + m_fCenterX, s * m_nInnerRadius + m_fCenterY,
                          c * m_nOuterRadius + m_fCenterX, s * m_nOuterRadius + m_fCenterY);
    }
    if (!m_sText.IsEmpty()) RenderText(graphics, w, h);
}

void CChrysanthemumLoadingUI::RenderText(Gdiplus::Graphics& graphics, int width, int height)
{
    if (!m_pManager) return;
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHint(m_nTextRenderingHint));
    Gdiplus::Font font(m_pManager->GetPaintDC(), m_pManager->GetFont(m_iFont));
    const RECT& pad = m_rcTextPadding;
    // A width of 100 with padding 10 left and 20 right gives a text box at 10, 70 wide.
    const Gdiplus::RectF layout(Gdiplus::REAL(pad.left), Gdiplus::REAL(pad.top),
                                Gdiplus::REAL(width - pad.right - pad.left),
                                Gdiplus::REAL(height - pad.bottom - pad.top));
    Gdiplus::StringFormat* format = MakeStringFormat(m_uTextStyle);
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_dwTextColor)};
    // A copy, because the tokens are replaced in place and m_sText must keep them for later
    // renders.
    CUIString text = m_sText;
    CWindowManagerUI::ReplaceLanguageTokens(text);
    graphics.DrawString(text.GetData(), text.GetLength(), &font, layout, format, &brush);
    delete format;
}

bool CChrysanthemumLoadingUI::Paint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*pStopControl*/)
{
    if (!IsVisible()) return true;
    if (!m_pBitmap) RebuildSpokes();
    if (!m_pBitmap) return true;
    Gdiplus::Graphics graphics(hDC);
    // The pixel size is passed because GDI+ would otherwise scale by the bitmap's and the device's
    // resolution.
    graphics.DrawImage(m_pBitmap, INT(m_rcItem.left), INT(m_rcItem.top), INT(m_pBitmap->GetWidth()),
                       INT(m_pBitmap->GetHeight()));
    return true;
}

}  // namespace VexaUI
