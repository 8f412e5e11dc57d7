// A list item of one line or block of text: "itemclick" on a press, hot
// tracking, and its size measured from the text and the owner's appearance
// (kept until something it depends on changes).
#pragma once

#include <windows.h>

#include "ui/lists/ListElement.h"

namespace VexaUI {

class CListLabelElementUI : public CListElementUI {
public:
    CListLabelElementUI();

    LPCWSTR GetTypeName() const override;
    // This element for "ListLabelElement", else the list element's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // These four measure the element again at the next layout.
    void SetText(LPCWSTR pstrText) override;
    void SetFixedWidth(int cx) override;
    void SetFixedHeight(int cy) override;
    void SetOwner(CControlUI* pOwner) override;
    // A left or right press on an enabled element notifies "itemclick" and
    // then selects it; enter and leave make it hot and not hot.
    void HandleEvent(TUIEvent& event) override;
    // (0, 0) without an owner. A fixed width with a fixed height (or the
    // owner's item height) is the answer as it is. Otherwise single lines are
    // the text's width and the font's height + 8 (plus the owner's text
    // padding) unless fixed; several lines fill the available width and are
    // as high as the wrapped text.
    CUISize MeasureSize(SIZE szAvailable) override;
    // The owner's state background, then the text; nothing else of the control.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    // In the owner's colour for the element's state, inside the text padding.
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

protected:
    // The size of text in the owner's font and style, single line in
    // (0, 0, 9999, height) or wrapped in (padding left, 0, width - padding
    // right, 9999).
    SIZE MeasureItemText(const TListInfo& info, LPCWSTR text, int width, int height);
    // Whether the appearance or (for several lines) the available size has
    // changed since the last measuring.
    bool MeasureIsStale(const TListInfo& info, SIZE szAvailable) const;
    // Measures afresh: the size for text (fixed sizes and item height first).
    SIZE Remeasure(const TListInfo& info, SIZE szAvailable, LPCWSTR text, int width);

    SIZE m_cxyMeasured;
    bool m_bNeedEstimateSize;
    SIZE m_szAvailableLast;
    int m_nItemHeightLast;
    int m_nFontLast;
    UINT m_uTextStyleLast;
    RECT m_rcTextPaddingLast;
};

}  // namespace VexaUI
