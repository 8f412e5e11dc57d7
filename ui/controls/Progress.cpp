// The progress bar: range, value and the filled part.
#include "ui/controls/Progress.h"

#include <climits>
#include <cwchar>

namespace VexaUI {

CProgressUI::CProgressUI() : m_bHorizontal(true), m_nMax(100), m_nMin(0), m_nValue(0)
{
    m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    m_cxyFixed.cy = 12;
}

CProgressUI::~CProgressUI() = default;

LPCWSTR CProgressUI::GetTypeName() const
{
    return L"Progress";
}

void* CProgressUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Progress") == 0) return static_cast<CProgressUI*>(this);
    return CLabelUI::QueryByName(pstrName);
}

void CProgressUI::SetHorizontal(bool bHorizontal)
{
    if (m_bHorizontal == bHorizontal) return;
    m_bHorizontal = bHorizontal;
    Invalidate();
}

void CProgressUI::SetMinValue(int nMin)
{
    m_nMin = nMin;
    Invalidate();
}

void CProgressUI::SetMaxValue(int nMax)
{
    m_nMax = nMax;
    Invalidate();
}

void CProgressUI::SetValue(int nValue)
{
    m_nValue = nValue;
    if (m_nValue > m_nMax) m_nValue = m_nMax;
    if (m_nValue < m_nMin) m_nValue = m_nMin;
    Invalidate();
}

void CProgressUI::SetForeImage(LPCWSTR pStrImage)
{
    if (m_diProgressFore.sDrawString == pStrImage && m_diProgressFore.pImageInfo) return;
    m_diProgressFore.Clear();
    m_diProgressFore.sDrawString = pStrImage;
    Invalidate();
}

void CProgressUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"foreimage")
        SetForeImage(pstrValue);
    else if (name == L"hor")
        SetHorizontal(wcscmp(pstrValue, L"true") == 0);
    else if (name == L"min")
        SetMinValue(int(std::wcstol(pstrValue, nullptr, 10)));
    else if (name == L"max")
        SetMaxValue(int(std::wcstol(pstrValue, nullptr, 10)));
    else if (name == L"value")
        SetValue(int(std::wcstol(pstrValue, nullptr, 10)));
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

int CProgressUI::PartOf(int span) const
{
    // 64 bits: value - min and span x (value - min) both overflow 32 bits
    // for wide ranges.
    const long long range = (long long)m_nMax - m_nMin;
    if (range <= 0) return 0;
    return int((long long)span * ((long long)m_nValue - m_nMin) / range);
}

RECT CProgressUI::GetFilledRect() const
{
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    if (m_bHorizontal) return RECT{0, 0, PartOf(width), height};
    // From the bottom: the top is the unfilled share of the height.
    const long long range = (long long)m_nMax - m_nMin;
    const int top = range > 0 ? int((long long)height * ((long long)m_nMax - m_nValue) / range) : height;
    return RECT{0, top, width, height};
}

bool CProgressUI::DrawImageAt(HDC hDC, TImageSpec& image, const RECT& rcDest)
{
    const bool loaded = DrawImage(nullptr, image);
    // An all-zero destination would mean the whole control: an empty part
    // draws nothing.
    if (::IsRectEmpty(&rcDest)) return loaded;
    image.rcDestOffset = rcDest;
    return DrawImage(hDC, image);
}

void CProgressUI::PaintStateImage(HDC hDC)
{
    // Repaired here, at the first paint after the range went wrong; at the
    // very top of the int range the range stays empty.
    if (m_nMax <= m_nMin) m_nMax = m_nMin < INT_MAX ? m_nMin + 1 : INT_MAX;
    if (m_nValue > m_nMax) m_nValue = m_nMax;
    if (m_nValue < m_nMin) m_nValue = m_nMin;
    DrawImageAt(hDC, m_diProgressFore, GetFilledRect());
}

}  // namespace VexaUI
