// The label: properties, attributes, measuring with its cache, background
// and text painting.
#include "ui/controls/Label.h"

#include <cwchar>

#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Wider and taller than any text a label measures on one line.
const int kMeasureExtent = 99999;

// Holds a label's text style, colours and effect settings, measures its text for layouts and
// paints it. Setters for the text, font, padding, fixed size, line mode and tagged mode raise
// m_bNeedEstimateSize; MeasureSize clears it and otherwise answers from its cache. Painting first
// fills in text colours of 0 from the window. It then either draws through CRenderer in one
// colour, or packs the settings into a TTextEffectPlan and hands that to DrawEffectText. Language
// tokens are replaced in local copies, so the stored text keeps them.
int ReadInt(LPCWSTR value)
{
    return value ? int(std::wcstol(value, nullptr, 10)) : 0;
}

// A memory DC for measuring when the window has no paint DC yet.
class CMeasureDC {
public:
    explicit CMeasureDC(HDC hDC) : m_hDC(hDC), m_hOwn(nullptr)
    {
        // Only a DC created here is recorded in m_hOwn, so the destructor leaves the window's
        // paint DC alone.
        if (!m_hDC) m_hDC = m_hOwn = ::CreateCompatibleDC(nullptr);
    }
    ~CMeasureDC()
    {
        if (m_hOwn) ::DeleteDC(m_hOwn);
    }
    // A copy would hold the same m_hOwn and delete the DC a second time.
    CMeasureDC(const CMeasureDC&) = delete;
    CMeasureDC& operator=(const CMeasureDC&) = delete;
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
    HDC m_hOwn;
};

}  // namespace

// The measuring flag starts raised, so the zeroed cache is not taken for a real size. Both second
// colours start as 0xFFFFFFFF, which GetTextEffectPlan reads as "no gradient".
CLabelUI::CLabelUI()
    : m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_dwDisabledBkColor(0),
      m_iFont(-1),
      m_uTextStyle(DT_VCENTER | DT_SINGLELINE),
      m_rcTextPadding{0, 0, 0, 0},
      m_bShowHtml(false),
      m_szAvailableLast{0, 0},
      m_cxyMeasured{0, 0},
      m_bNeedEstimateSize(true),
      m_bEnableEffect(false),
      m_bEnableLuminous(false),
      m_bEnableStroke(false),
      m_bEnableShadow(false),
      m_fLuminousFuzzy(3.0f),
      m_iGradientLength(0),
      m_iGradientAngle(0),
      m_dwTextColor2(0xFFFFFFFF),
      m_dwTextShadowColorA(0xFF000000),
      m_dwTextShadowColorB(0xFFFFFFFF),
      m_dwStrokeColor(0),
      m_fShadowOffsetX(0.0f),
      m_fShadowOffsetY(0.0f),
      m_iTextRenderingHint(4)
{
}

CLabelUI::~CLabelUI() = default;

LPCWSTR CLabelUI::GetTypeName() const
{
    return L"Label";
}

void* CLabelUI::QueryByName(LPCWSTR pstrName)
{
    // The cast fixes the type behind the void pointer: a caller has to cast the result back to
    // CLabelUI* and to no other class.
    if (pstrName && wcscmp(pstrName, L"Label") == 0) return static_cast<CLabelUI*>(this);
    return CControlUI::QueryByName(pstrName);
}

void CLabelUI::SetText(LPCWSTR pstrText)
{
    CControlUI::SetText(pstrText);
    m_bNeedEstimateSize = true;
}

void CLabelUI::SetFixedWidth(int cx)
{
    // The cached size contains the fixed width it was made with, so a new width makes it stale.
    m_bNeedEstimateSize = true;
    CControlUI::SetFixedWidth(cx);
}

void CLabelUI::SetFixedHeight(int cy)
{
    m_bNeedEstimateSize = true;
    CControlUI::SetFixedHeight(cy);
}

void CLabelUI::HandleEvent(TUIEvent& event)
{
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

void CLabelUI::SetMultiLine(bool bMultiLine)
{
    if (bMultiLine) {
        // DT_SINGLELINE alone decides between the modes, here and in MeasureSize, so a
        // DT_WORDBREAK left over from multi-line mode does not make the label count as multi-line.
        m_uTextStyle &= ~UINT(DT_SINGLELINE);
        m_uTextStyle |= DT_WORDBREAK;
    } else {
        m_uTextStyle |= DT_SINGLELINE;
    }
    m_bNeedEstimateSize = true;
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    m_bNeedEstimateSize = true;
    Invalidate();
}

void CLabelUI::SetTextPadding(int left, int top, int right, int bottom)
{
    m_rcTextPadding = RECT{left, top, right, bottom};
    m_bNeedEstimateSize = true;
    Invalidate();
}

RECT CLabelUI::GetTextRect() const
{
    RECT rc = m_rcItem;
    // Padding moves each edge inward: an item from 10 to 50 with 5 on both sides gives 15 to 45.
    // Nothing is clamped, so padding larger than the item yields a right edge left of the left
    // edge.
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CLabelUI::SetShowHtml(bool bShowHtml)
{
    if (m_bShowHtml == bShowHtml) return;
    m_bShowHtml = bShowHtml;
    m_bNeedEstimateSize = true;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor)
{
    // Six hexadecimal digits mean an opaque colour.
    if (dwTextColor != 0 && (dwTextColor & 0xFF000000) == 0) dwTextColor |= 0xFF000000;
    // 0x00FF8000 has become 0xFFFF8000 by now, while 0x80FF8000 keeps its translucency. 0 stays 0,
    // because it asks the next paint to take the window's default.
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor)
{
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetDisabledBkColor(DWORD dwColor)
{
    m_dwDisabledBkColor = dwColor;
    Invalidate();
}

void CLabelUI::SetEnabledEffect(bool bEnable)
{
    m_bEnableEffect = bEnable;
    Invalidate();
}

void CLabelUI::SetEnabledLuminous(bool bEnable)
{
    m_bEnableLuminous = bEnable;
    Invalidate();
}

void CLabelUI::SetEnabledStroke(bool bEnable)
{
    m_bEnableStroke = bEnable;
    Invalidate();
}

void CLabelUI::SetEnabledShadow(bool bEnable)
{
    m_bEnableShadow = bEnable;
    Invalidate();
}

void CLabelUI::SetLuminousFuzzy(float fFuzzy)
{
    // The factor is a divisor in GetTextEffectPlan, so zero and negative values must not get
    // through.
    if (fFuzzy < 0.0001f) return;
    m_fLuminousFuzzy = fFuzzy;
    Invalidate();
}

void CLabelUI::SetGradientAngle(int angle)
{
    m_iGradientAngle = angle;
    Invalidate();
}

void CLabelUI::SetGradientLength(int length)
{
    m_iGradientLength = length;
    Invalidate();
}

void CLabelUI::SetTextColor1(DWORD dwColor)
{
    m_dwTextColor2 = dwColor;
    Invalidate();
}

void CLabelUI::SetTextShadowColorA(DWORD dwColor)
{
    m_dwTextShadowColorA = dwColor;
    Invalidate();
}

void CLabelUI::SetTextShadowColorB(DWORD dwColor)
{
    m_dwTextShadowColorB = dwColor;
    Invalidate();
}

void CLabelUI::SetStrokeColor(DWORD dwColor)
{
    m_dwStrokeColor = dwColor;
    Invalidate();
}

void CLabelUI::SetShadowOffset(int offset, int angle)
{
    if (angle > 180 || angle < -180) return;
    // Counted from the origin: starting from the control's position would
    // move the shadow by wherever the label happens to sit.
    float x = 0.0f;
    float y = 0.0f;
    // The angle only picks a direction for each axis; no sine or cosine is involved. An offset of
    // 3 gives (-3, -3) at 45 degrees, (-3, 3) at 135, (3, -3) at -45 and (3, 3) at -135.
    if (angle >= 0 && angle <= 180)
        x -= float(offset);
    else if (angle > -180 && angle < 0)
        x += float(offset);
    if (angle > -90 && angle <= 90)
        y -= float(offset);
    else if (angle > 90 || angle < -90)
        y += float(offset);
    m_fShadowOffsetX = x;
    m_fShadowOffsetY = y;
    Invalidate();
}

void CLabelUI::GetShadowOffset(float* x, float* y) const
{
    if (x) *x = m_fShadowOffsetX;
    if (y) *y = m_fShadowOffsetY;
}

void CLabelUI::SetTextRenderingHint(int hint)
{
    m_iTextRenderingHint = hint;
    Invalidate();
}

void CLabelUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // An empty string stands in for a null value, so the parsers below and the control base get a
    // real pointer.
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"align") {
        ApplyAlignValue(m_uTextStyle, pstrValue);
    } else if (name == L"valign") {
        ApplyVAlignValue(m_uTextStyle, pstrValue);
    } else if (name == L"endellipsis") {
        if (IsTrue(pstrValue))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~UINT(DT_END_ELLIPSIS);
    } else if (name == L"font") {
        SetFont(ReadInt(pstrValue));
    } else if (name == L"textcolor") {
        SetTextColor(ParseColorValue(pstrValue));
    } else if (name == L"disabledtextcolor") {
        // Unlike the text colour, the other colours are stored as parsed, without being made
        // opaque.
        SetDisabledTextColor(ParseColorValue(pstrValue));
    } else if (name == L"disabledbkcolor") {
        SetDisabledBkColor(ParseColorValue(pstrValue));
    } else if (name == L"textpadding") {
        const RECT rc = ParseRectValue(pstrValue);
        SetTextPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (name == L"multiline") {
        SetMultiLine(IsTrue(pstrValue));
    } else if (name == L"showhtml") {
        SetShowHtml(IsTrue(pstrValue));
    } else if (name == L"enabledeffect") {
        SetEnabledEffect(IsTrue(pstrValue));
    } else if (name == L"enabledluminous") {
        SetEnabledLuminous(IsTrue(pstrValue));
    } else if (name == L"rhaa") {
        SetTextRenderingHint(ReadInt(pstrValue));
    } else if (name == L"luminousfuzzy") {
        // Text that is no number reads as 0, which the setter ignores, so the previous factor
        // stays.
        SetLuminousFuzzy(float(std::wcstod(pstrValue, nullptr)));
    } else if (name == L"gradientangle") {
        SetGradientAngle(ReadInt(pstrValue));
    } else if (name == L"enabledstroke") {
        SetEnabledStroke(IsTrue(pstrValue));
    } else if (name == L"enabledshadow") {
        SetEnabledShadow(IsTrue(pstrValue));
    } else if (name == L"gradientlength") {
        SetGradientLength(ReadInt(pstrValue));
    } else if (name == L"shadowoffset") {
        long v[2];
        ParseNumberList(pstrValue, v, 2);
        // The first number is the distance, the second the angle; an angle out of range leaves the
        // old offset in place.
        SetShadowOffset(int(v[0]), int(v[1]));
    } else if (name == L"textcolor1") {
        SetTextColor1(ParseColorValue(pstrValue));
    } else if (name == L"textshadowcolora") {
        SetTextShadowColorA(ParseColorValue(pstrValue));
    } else if (name == L"textshadowcolorb") {
        SetTextShadowColorB(ParseColorValue(pstrValue));
    } else if (name == L"strokecolor") {
        SetStrokeColor(ParseColorValue(pstrValue));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

CUISize CLabelUI::MeasureSize(SIZE szAvailable)
{
    const int fixedWidth = m_cxyFixed.cx;
    const int fixedHeight = m_cxyFixed.cy;
    if (fixedWidth > 0 && fixedHeight > 0) return CUISize(fixedWidth, fixedHeight);
    // Wrapped text depends on the width offered, so a result made for another available size
    // cannot be reused.
    if (szAvailable.cx != m_szAvailableLast.cx || szAvailable.cy != m_szAvailableLast.cy) m_bNeedEstimateSize = true;
    if (!m_bNeedEstimateSize) return CUISize(m_cxyMeasured.cx, m_cxyMeasured.cy);

    m_bNeedEstimateSize = false;
    m_szAvailableLast = szAvailable;
    CUIString text = GetText();
    CWindowManagerUI::ReplaceLanguageTokens(text);
    const RECT& pad = m_rcTextPadding;

    RECT rcMeasure = {0, 0, 0, 0};
    if ((m_uTextStyle & DT_SINGLELINE) != 0) {
        int height = fixedHeight;
        if (height == 0) {
            TFontRecord* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
            // An automatic single-line height comes from the font, not from the text: a tmHeight
            // of 16 with padding of 2 above and below gives 16 + 8 + 4 = 28. Without a manager the
            // font part is 0.
            height = (font ? int(font->tm.tmHeight) : 0) + 8 + pad.top + pad.bottom;
        }
        // With the width fixed and the height known there is nothing left to measure, so no DC is
        // needed.
        if (fixedWidth != 0) {
            m_cxyMeasured = SIZE{fixedWidth, height};
            return CUISize(fixedWidth, height);
        }
        rcMeasure.right = kMeasureExtent;
        rcMeasure.bottom = height;
    } else {
        // Lines wrap at the fixed width, or else at the width offered, and the height is left open
        // so that they all fit.
        rcMeasure.right = fixedWidth > 0 ? fixedWidth : szAvailable.cx;
        rcMeasure.bottom = fixedHeight > 0 ? fixedHeight : kMeasureExtent;
    }

    // DT_CALCRECT makes the text call compute the rectangle instead of drawing. Centre and right
    // alignment are taken out because they would place the text relative to the very wide
    // measuring rectangle.
    const UINT style = (m_uTextStyle & ~UINT(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    if (m_pManager) {
        CMeasureDC dc(m_pManager->GetPaintDC());
        if (m_bShowHtml) {
            int links = 0;
            CRenderer::DrawTaggedText(dc.Get(), m_pManager, rcMeasure, text.GetData(), 0, nullptr, nullptr, &links,
                                      m_iFont, style);
        } else {
            CRenderer::DrawPlainText(dc.Get(), m_pManager, rcMeasure, text.GetData(), 0, m_iFont, style);
        }
    } else {
        // Without a window there is no font to measure with.
        rcMeasure = RECT{0, 0, 0, 0};
    }

    // A fixed extent already includes the padding; a measured one gets it added. Text 60 wide with
    // padding of 5 on each side gives 70, and the effect widens that to int(72.1) = 72. Without a
    // manager only the padding remains.
    int width = fixedWidth != 0 ? fixedWidth : rcMeasure.right - rcMeasure.left + pad.left + pad.right;
    const int height = fixedHeight != 0 ? fixedHeight : rcMeasure.bottom - rcMeasure.top + pad.top + pad.bottom;
    // GDI+ text runs wider than GDI's measure.
    if (m_bEnableEffect && fixedWidth <= 0) width = int(width * 1.03);
    m_cxyMeasured = SIZE{width, height};
    return CUISize(width, height);
}

void CLabelUI::FillStateColor(HDC hDC, DWORD dwColor)
{
    const DWORD colour = GetAdjustColor(dwColor);
    // Alpha is the top byte, so this comparison holds only for alpha 0xFF: 0xFF102030 passes,
    // 0x80102030 does not. The colour is tested as given, before its adjustment.
    if (dwColor >= 0xFF000000)
        CRenderer::FillColor(hDC, m_rcPaint, colour);
    else
        CRenderer::FillColor(hDC, m_rcItem, colour);
}

void CLabelUI::PaintBkColor(HDC hDC)
{
    // The disabled colour replaces the normal background: the base is not called after it.
    if (!IsEnabled() && m_dwDisabledBkColor != 0) {
        FillStateColor(hDC, m_dwDisabledBkColor);
        return;
    }
    CControlUI::PaintBkColor(hDC);
}

void CLabelUI::TakeWindowTextColors()
{
    if (!m_pManager) return;
    // Setting a colour back to 0 brings the default in again at the next paint. A colour already
    // filled in does not follow later changes of the window's default.
    if (m_dwTextColor == 0) m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->GetDisabledFontColor();
}

HFONT CLabelUI::GetFontHandle() const
{
    return m_pManager ? m_pManager->GetFont(m_iFont) : nullptr;
}

// The renderer gets rc by reference, so callers should pass a rectangle they can spare, as
// PaintText does with its local copy.
void CLabelUI::DrawTextInColor(HDC hDC, RECT& rc, LPCWSTR pstrText, DWORD dwColor)
{
    if (m_bShowHtml) {
        int links = 0;
        CRenderer::DrawTaggedText(hDC, m_pManager, rc, pstrText, dwColor, nullptr, nullptr, &links, m_iFont,
                                  m_uTextStyle);
    } else {
        CRenderer::DrawPlainText(hDC, m_pManager, rc, pstrText, dwColor, m_iFont, m_uTextStyle);
    }
}

// Only computes and draws nothing. The text colours are read as stored, so PaintText calls
// TakeWindowTextColors first; otherwise a colour of 0 would enter the plan.
TTextEffectPlan CLabelUI::GetTextEffectPlan(const RECT& rcText) const
{
    TTextEffectPlan plan = {};
    plan.format = MapTextStyle(m_uTextStyle);
    plan.iRenderingHint = m_iTextRenderingHint;
    const TRectF r = {float(rcText.left), float(rcText.top), float(rcText.right - rcText.left),
                      float(rcText.bottom - rcText.top)};
    plan.rcLayout = r;
    // The shadow rectangle keeps the size of the text rectangle and is only shifted.
    plan.rcShadow = TRectF{r.x + m_fShadowOffsetX, r.y + m_fShadowOffsetY, r.width, r.height};

    const int length = m_iGradientLength != 0 ? m_iGradientLength : int(r.height);
    // The gradient angle serves as the x coordinate of the start point, not as a rotation: 20 with
    // a text height of 30 and no set length runs from (20, 0) to (0, 30).
    plan.ptGradientFrom = POINT{m_iGradientAngle, 0};
    plan.ptGradientTo = POINT{0, length};
    plan.dwTextFrom = m_dwTextColor;
    // 0xFFFFFFFF marks "no second colour", so opaque white cannot be chosen as the end of a
    // gradient.
    plan.dwTextTo = m_dwTextColor2 == 0xFFFFFFFF ? m_dwTextColor : m_dwTextColor2;
    plan.dwShadowFrom = m_dwTextShadowColorA;
    plan.dwShadowTo = m_dwTextShadowColorB == 0xFFFFFFFF ? m_dwTextShadowColorA : m_dwTextShadowColorB;

    plan.bGlow = m_bEnableLuminous;
    plan.nGlowWidth = int(r.width);
    plan.nGlowHeight = int(r.height);
    // With the factor 3, a 90 by 24 rectangle shrinks to 30 by 8. The lower bound of 1 below keeps
    // a tiny or empty rectangle from giving a glow size of zero or less.
    const int smallWidth = int(r.width / m_fLuminousFuzzy);
    const int smallHeight = int(r.height / m_fLuminousFuzzy);
    plan.nGlowSmallWidth = smallWidth > 1 ? smallWidth : 1;
    plan.nGlowSmallHeight = smallHeight > 1 ? smallHeight : 1;
    plan.ptGlowOffset = POINT{int(m_fShadowOffsetX), int(m_fShadowOffsetY)};

    plan.bStroke = m_bEnableStroke && m_dwStrokeColor != 0;
    plan.dwStroke = m_dwStrokeColor;
    plan.ptStrokeTo = POINT{0, int(r.height) + 2};

    plan.bShadow = m_bEnableShadow && (m_dwTextShadowColorA != 0 || m_dwTextShadowColorB != 0);
    return plan;
}

void CLabelUI::PaintText(HDC hDC)
{
    // Has to come first, since both the plain path and the effect plan read the colours it fills
    // in.
    TakeWindowTextColors();
    RECT rc = GetTextRect();
    if (!m_bEnableEffect) {
        if (m_sText.IsEmpty()) return;
        DrawTextInColor(hDC, rc, m_sText.GetData(), IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor);
        return;
    }
    // The effect draws in the text colour whether enabled or not.
    CUIString text = m_sText;
    CWindowManagerUI::ReplaceLanguageTokens(text);
    // Checked after the replacement, because that can change whether there is anything to draw.
    if (text.IsEmpty()) return;
    DrawEffectText(hDC, GetFontHandle(), text.GetData(), GetTextEffectPlan(rc));
}

}  // namespace VexaUI
