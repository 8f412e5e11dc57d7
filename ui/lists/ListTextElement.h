// A list item with one text per column of its list (from the list's text
// provider when there is one) and up to 8 hyperlinks that notify "link".
#pragma once

#include <windows.h>

#include "ui/core/UIPtrArray.h"
#include "ui/lists/ListLabelElement.h"

namespace VexaUI {

// Links a text element keeps, counted across its columns.
const int LIST_MAX_LINKS = 8;

class CListTextElementUI : public CListLabelElementUI {
public:
    CListTextElementUI();
    ~CListTextElementUI() override;

    LPCWSTR GetTypeName() const override;
    // This element for "ListTextElement", else the label element's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The hand cursor is asked for while enabled with links.
    UINT GetInputFlags() override;
    // Link clicks ("link", wParam the link's number), the hand cursor over
    // links and their hover; the rest as a label element.
    void HandleEvent(TUIEvent& event) override;
    // (0, 0) outside a list (a combo box is no list). Without a width of
    // its own the element spans the columns; the text measured is the
    // provider's, its own, or the first column's.
    CUISize MeasureSize(SIZE szAvailable) override;
    // Keeps the list face too (null for an owner that is no list).
    void SetOwner(CControlUI* pOwner) override;
    // One cell per column, vertical lines between them; without columns the
    // element's text. Finds up to 8 links in tagged text.
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    // The text of a column, or null.
    LPCWSTR GetColumnText(int iColumn) const;
    // Sets (null: removes) the text of a column; measured again at the next layout.
    void SetColumnText(int iColumn, LPCWSTR pstrText);
    int GetLinkCount() const { return m_nLinks; }
    // The window rectangle of link i, as drawn last.
    RECT GetLinkRect(int iIndex) const;

protected:
    // The provider's text of column 0, else the own text when no column has
    // a text, else column 0's.
    CUIString MeasuringText();
    // Draws one cell (or the whole text) and records the links it finds in
    // the slots from *count on.
    void DrawCell(HDC hDC, RECT rc, LPCWSTR text, DWORD color, const TListInfo& info, int* count);

    int m_nLinks;
    RECT m_rcLinks[LIST_MAX_LINKS];
    CUIString m_sLinks[LIST_MAX_LINKS];
    int m_nHoverLink;
    IListUI* m_pListFace;
    CUIPtrArray m_aColumnTexts;  // owned CUIString pointers, index = column
    CUIString m_sTextLast;       // the text of the last measuring
};

}  // namespace VexaUI
