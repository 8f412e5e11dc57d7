// The list's header row.
#include "ui/lists/ListHeader.h"

#include <cwchar>

#include "ui/core/WindowManager.h"

namespace VexaUI {

// Tells the layout how much room the header row needs by asking the children to measure
// themselves: their widths add up, while their heights compete for the largest.
CListHeaderUI::CListHeaderUI() = default;

LPCWSTR CListHeaderUI::GetTypeName() const
{
    return L"ListHeader";
}

void* CListHeaderUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListHeader") == 0) return this;
    return CHorizontalLayoutUI::QueryByName(pstrName);
}

CUISize CListHeaderUI::MeasureSize(SIZE szAvailable)
{
    int height = m_cxyFixed.cy;
    // Without a manager there is no default font to ask, so an unset height stays 0 even with
    // columns present.
    if (height == 0 && m_pManager) {
        for (int i = 0; i < m_items.GetSize(); ++i) {
            const int h = static_cast<CControlUI*>(m_items[i])->MeasureSize(szAvailable).cy;
            if (h > height) height = h;
        }
        // A font height of 16 gives a row of at least 24, even without columns.
        const int fontHeight = m_pManager->GetDefaultFontRecord()->tm.tmHeight + 8;
        if (height < fontHeight) height = fontHeight;
    }
    int width = 0;
    for (int i = 0; i < m_items.GetSize(); ++i)
        width += static_cast<CControlUI*>(m_items[i])->MeasureSize(szAvailable).cx;
    return CUISize(width, height);
}

}  // namespace VexaUI
