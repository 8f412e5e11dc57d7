// The list control: its two children, the container face that routes items,
// header items and headers, arrangement with the header's columns, and the
// scrolling operations that belong to the body.
#include "ui/lists/List.h"

#include <cwchar>

#include "ui/lists/ListBody.h"
#include "ui/lists/ListHeader.h"
#include "ui/lists/ListItem.h"

namespace VexaUI {

namespace {

// Asks by name instead of comparing types, so a derived header counts too when it passes the
// question on to its base.
bool IsHeader(CControlUI* pControl)
{
    return pControl->QueryByName(L"ListHeader") != nullptr;
}

// A substring match: longer type names that contain the word count as header items too.
bool IsHeaderItem(CControlUI* pControl)
{
    LPCWSTR type = pControl->GetTypeName();
    return type && wcsstr(type, L"ListHeaderItem") != nullptr;
}

}  // namespace

CListUI::CListUI()
    : m_bScrollSelect(false),
      m_iCurSel(-1),
      m_iExpandedItem(-1),
      m_pTextProvider(nullptr),
      m_pList(nullptr),
      m_pHeader(nullptr)
{
    InitListAppearance(m_ListInfo);
    m_pList = new CListBodyUI(this);
    m_pHeader = new CListHeaderUI;
    // Both children must exist by now, because Add searches each of them for duplicates. This
    // header is already m_pHeader, so nothing is replaced; it goes to index 0 and the body to
    // index 1.
    CListUI::Add(m_pHeader);
    // The container's own insertion: the list's would take the body for an item.
    CContainerUI::AddAt(m_pList, m_items.GetSize());
}

CListUI::~CListUI() = default;

LPCWSTR CListUI::GetTypeName() const
{
    return L"List";
}

void* CListUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"List") == 0) return this;
    // Cast before the conversion to void*: the interface part can lie at another address than the
    // list itself, and a caller casting back needs that address.
    if (pstrName && (wcscmp(pstrName, L"IList") == 0 || wcscmp(pstrName, L"IListOwner") == 0))
        return static_cast<IListUI*>(this);
    return CVerticalLayoutUI::QueryByName(pstrName);
}

UINT CListUI::GetInputFlags()
{
    return ControlFlagTabStop;
}

// --- Children ---

CControlUI* CListUI::GetItemAt(int iIndex) const
{
    // Indexes mean items of the body; the header and the body themselves cannot be reached this
    // way.
    return m_pList->GetItemAt(iIndex);
}

int CListUI::GetItemIndex(CControlUI* pControl) const
{
    if (!pControl) return -1;
    // Three separate numberings: a header is counted among the list's own children, a header item
    // among the columns, and other controls among the items.
    if (IsHeader(pControl)) return CContainerUI::GetItemIndex(pControl);
    if (IsHeaderItem(pControl)) return m_pHeader->GetItemIndex(pControl);
    return m_pList->GetItemIndex(pControl);
}

int CListUI::GetCount() const
{
    return m_pList->GetCount();
}

void CListUI::RefreshColumnCount()
{
    const int count = m_pHeader->GetCount();
    // Header items past the limit stay in the header but get no column rectangle.
    m_ListInfo.nColumns = count < LIST_MAX_COLUMNS ? count : LIST_MAX_COLUMNS;
}

// Writes the positions back into the items after the body's order has changed. Both ends are
// inclusive and kept within the list, and an empty range does nothing. Controls that are not list
// items are passed over but still take up a number.
void CListUI::Renumber(int first, int last)
{
    if (first < 0) first = 0;
    for (int k = first; k <= last && k < m_pList->GetCount(); ++k)
        if (IListItemUI* item = AsListItem(m_pList->GetItemAt(k))) item->SetIndex(k);
}

// Covers the three places where Add can put a control.
bool CListUI::Holds(CControlUI* pControl) const
{
    return CContainerUI::GetItemIndex(pControl) >= 0 || m_pHeader->GetItemIndex(pControl) >= 0 ||
           m_pList->GetItemIndex(pControl) >= 0;
}

bool CListUI::Add(CControlUI* pControl)
{
    // Held twice, a control would be deleted twice.
    if (!pControl || Holds(pControl)) return false;
    if (IsHeader(pControl)) {
        auto* header = static_cast<CListHeaderUI*>(pControl->QueryByName(L"ListHeader"));
        // Only a header without columns is replaced. Otherwise the new one becomes a further child
        // at the front, and the columns still come from m_pHeader.
        if (header != m_pHeader && m_pHeader->GetCount() == 0) {
            // The list never refers to the old header once it goes.
            CListHeaderUI* old = m_pHeader;
            m_pHeader = header;
            CContainerUI::Remove(old, false);
        }
        RefreshColumnCount();
        return CContainerUI::AddAt(pControl, 0);
    }
    if (IsHeaderItem(pControl)) {
        const bool added = m_pHeader->Add(pControl);
        RefreshColumnCount();
        return added;
    }
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        // The count before the insertion is the position the item will get: with 3 items present
        // it is 3.
        item->SetIndex(m_pList->GetCount());
    }
    return m_pList->Add(pControl);
}

bool CListUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl || Holds(pControl)) return false;
    // The index is ignored for a header, which goes to the front.
    if (IsHeader(pControl)) return CListUI::Add(pControl);
    if (IsHeaderItem(pControl)) {
        const bool added = m_pHeader->AddAt(pControl, iIndex);
        RefreshColumnCount();
        return added;
    }
    // Done first, so a refused insertion leaves the numbering and the selection as they were.
    if (!m_pList->AddAt(pControl, iIndex)) return false;
    if (IListItemUI* item = AsListItem(pControl)) {
        item->SetOwner(this);
        item->SetIndex(iIndex);
    }
    Renumber(iIndex + 1, m_pList->GetCount() - 1);
    // Keeps the same item selected: with item 2 selected, an insertion at 2 moves it to 3. With no
    // selection, -1 stays below an insertion index of 0 or more.
    if (m_iCurSel >= iIndex) m_iCurSel += 1;
    return true;
}

bool CListUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    if (!pControl) return false;
    if (IsHeader(pControl)) {
        // The columns come from the current header: it stays while the list lives.
        if (pControl == m_pHeader) return false;
        return CContainerUI::Remove(pControl, bDoNotDestroy);
    }
    // The stored column count is not touched here; TakeColumns counts again at the next
    // arrangement.
    if (IsHeaderItem(pControl)) return m_pHeader->Remove(pControl, bDoNotDestroy);
    const int index = m_pList->GetItemIndex(pControl);
    if (index < 0) return false;
    // Goes through RemoveAt so that the numbering and the selection are repaired in one place.
    return CListUI::RemoveAt(index, bDoNotDestroy);
}

bool CListUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    if (!m_pList->RemoveAt(iIndex, bDoNotDestroy)) return false;
    // The items behind the gap have moved down by one. They get their new numbers before a new
    // selection is looked for.
    Renumber(iIndex, m_pList->GetCount() - 1);
    // The selection is cleared before a new one is made, because iIndex already names the item
    // that moved into the gap and has not been selected yet.
    if (iIndex == m_iCurSel) {
        // The item that followed the removed one takes the selection, else
        // the nearest selectable one before it.
        m_iCurSel = -1;
        SelectItem(NextSelectableIndex(iIndex, false), false, true);
    } else if (iIndex < m_iCurSel) {
        // The selected item has moved down: with 5 selected, removing item 2 leaves the selection
        // at 4.
        m_iCurSel -= 1;
    }
    return true;
}

void CListUI::RemoveAll()
{
    // Both indexes are cleared before the items go, so neither refers to a missing item while the
    // body empties. The header and its columns stay.
    m_iCurSel = -1;
    m_iExpandedItem = -1;
    m_pList->RemoveAll();
}

bool CListUI::SetItemIndex(CControlUI* pControl, int iNewIndex)
{
    if (!pControl) return false;
    if (IsHeader(pControl)) return CContainerUI::SetItemIndex(pControl, iNewIndex);
    if (IsHeaderItem(pControl)) return m_pHeader->SetItemIndex(pControl, iNewIndex);
    const int old = m_pList->GetItemIndex(pControl);
    if (old == -1) return false;
    if (old == iNewIndex) return true;
    // Remembered as an item, not as a number, because the move can shift it. After Renumber its
    // own index is the new selection: moving item 1 to 4 turns a selection of 3 into 2.
    IListItemUI* selected = m_iCurSel >= 0 ? AsListItem(m_pList->GetItemAt(m_iCurSel)) : nullptr;
    if (!m_pList->SetItemIndex(pControl, iNewIndex)) return false;
    // Only positions between the old and the new place change, whichever way the item moved.
    Renumber(old < iNewIndex ? old : iNewIndex, old > iNewIndex ? old : iNewIndex);
    if (selected) m_iCurSel = selected->GetIndex();
    return true;
}

bool CListUI::MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex)
{
    if (!pStartControl || iCount < 0 || iNewStartIndex < 0) return false;
    if (IsHeader(pStartControl)) return CContainerUI::MoveItems(pStartControl, iCount, iNewStartIndex);
    if (IsHeaderItem(pStartControl)) return m_pHeader->MoveItems(pStartControl, iCount, iNewStartIndex);
    const int old = m_pList->GetItemIndex(pStartControl);
    if (old == iNewStartIndex) return true;
    const int count = m_pList->GetCount();
    // The block has to fit in the list at its old place and at its new one.
    if (old + iCount > count || iNewStartIndex + iCount > count) return false;
    IListItemUI* selected = m_iCurSel >= 0 ? AsListItem(m_pList->GetItemAt(m_iCurSel)) : nullptr;
    if (!m_pList->MoveItems(pStartControl, iCount, iNewStartIndex)) return false;
    // Runs from the lower start to the end of the block at the higher start. Moving 2 items from 1
    // to 4 renumbers 1 to 5, and so does moving them from 4 to 1.
    Renumber(old < iNewStartIndex ? old : iNewStartIndex, (old > iNewStartIndex ? old : iNewStartIndex) + iCount - 1);
    if (selected) m_iCurSel = selected->GetIndex();
    return true;
}

// --- Arrangement ---

void CListUI::TakeColumns(int left, int right, bool bPlaceHeader)
{
    RefreshColumnCount();
    // A hidden header's items are made visible to its layout for a moment, so
    // the columns get their x positions (at height 0).
    const bool hidden = !m_pHeader->IsVisible();
    const int headerCount = m_pHeader->GetCount();
    if (hidden)
        for (int i = headerCount - 1; i >= 0; --i) m_pHeader->GetItemAt(i)->SetVisibleByParent(true);
    // Only the x positions matter here, so the top and the height are 0.
    if (bPlaceHeader) m_pHeader->Arrange(RECT{left, 0, right, 0}, false);
    const int offset = m_pList->GetScrollPos().cx;
    for (int i = 0; i < m_ListInfo.nColumns; ++i) {
        CControlUI* item = m_pHeader->GetItemAt(i);
        if (!item->IsVisible() || item->IsFloat()) continue;
        // The header follows the body's horizontal scrolling: at offset 30 a column from 100 to
        // 180 moves to 70 to 150. The position is read again below, so the stored rectangle
        // includes the shift.
        if (offset > 0) {
            RECT rc = item->GetPos();
            rc.left -= offset;
            rc.right -= offset;
            item->Arrange(rc, false);
        }
        m_ListInfo.rcColumn[i] = item->GetPos();
    }
    if (hidden) {
        for (int i = headerCount - 1; i >= 0; --i) m_pHeader->GetItemAt(i)->SetVisibleByParent(false);
        // What the list imposes, not a plain false: the header's own flag
        // keeps it hidden, and showing it again later still works.
        m_pHeader->SetVisibleByParent(IsVisible());
    }
}

void CListUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    SIZE pos = m_pList->GetScrollPos();
    bool reset = false;
    // m_rcItem still holds the old rectangle, as the base arrangement has not run yet. A new width
    // resets the horizontal position and a new height the vertical one; a mere change of place
    // keeps both.
    if (rc.right - rc.left != m_rcItem.right - m_rcItem.left) {
        pos.cx = 0;
        reset = true;
    }
    if (rc.bottom - rc.top != m_rcItem.bottom - m_rcItem.top) {
        pos.cy = 0;
        reset = true;
    }
    // Has to come before TakeColumns, which shifts the columns by the body's horizontal position.
    if (reset) m_pList->SetScrollPos(pos, false);

    // The body sizes its items by the columns, so they are taken before the
    // layout and again from where the layout put the header.
    TakeColumns(rc.left + m_rcInset.left, rc.right - m_rcInset.right, true);
    CVerticalLayoutUI::Arrange(rc, bNeedInvalidate);
    // A visible header has just been placed by the layout and is only read. A hidden one is placed
    // here, from the rectangle that the base has stored by now.
    TakeColumns(m_rcItem.left + m_rcInset.left, m_rcItem.right - m_rcInset.right, !m_pHeader->IsVisible());
}

void CListUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CVerticalLayoutUI::Move(dx, dy, bNeedInvalidate);
    // A hidden header is moved separately so that it stays in line with the columns.
    if (!m_pHeader->IsVisible()) m_pHeader->Move(dx, dy, false);
    // The cells of the items are drawn at the column rectangles.
    for (int i = 0; i < m_ListInfo.nColumns; ++i) ::OffsetRect(&m_ListInfo.rcColumn[i], dx, dy);
}

// --- Face ---

TListInfo* CListUI::GetListAppearance()
{
    // Hands out the list's own record: a change made through the pointer takes effect without a
    // copy, but starts no layout or repaint by itself.
    return &m_ListInfo;
}

int CListUI::GetCurSel() const
{
    return m_iCurSel;
}

int CListUI::GetExpandedItem() const
{
    return m_iExpandedItem;
}

CListHeaderUI* CListUI::GetHeader() const
{
    return m_pHeader;
}

CListBodyUI* CListUI::GetList() const
{
    return m_pList;
}

IListTextProviderUI* CListUI::GetTextProvider() const
{
    return m_pTextProvider;
}

void CListUI::SetTextProvider(IListTextProviderUI* pProvider)
{
    // Nothing here deletes the provider, so it must live as long as the list may use it, or be
    // replaced by null before it goes.
    m_pTextProvider = pProvider;
}

void CListUI::OwnerHandleEvent(TUIEvent& event)
{
    // The qualified name switches off virtual dispatch, so the event gets this class's handling
    // even when a derived list overrides HandleEvent.
    CListUI::HandleEvent(event);
}

// --- Scrolling ---

void CListUI::ScrollBy(int dx, int dy, bool bMsg)
{
    if (dx == 0 && dy == 0) return;
    const SIZE pos = m_pList->GetScrollPos();
    // A relative move: from {0, 40}, a dy of 25 asks for {0, 65}. The sum is not limited here but
    // handed to the body as it is.
    m_pList->SetScrollPos(SIZE{pos.cx + dx, pos.cy + dy}, bMsg);
}

int CListUI::GetChildPadding() const
{
    // The padding is the gap between the items, not the one between header and body.
    return m_pList->GetChildPadding();
}

void CListUI::SetChildPadding(int iPadding)
{
    m_pList->SetChildPadding(iPadding);
}

SIZE CListUI::GetScrollPos() const
{
    // The position belongs to the body, as do the moves below, because the list's own layout holds
    // the header too, which must not scroll up with the items.
    return m_pList->GetScrollPos();
}

SIZE CListUI::GetScrollRange() const
{
    return m_pList->GetScrollRange();
}

void CListUI::SetScrollPos(SIZE szPos, bool bMsg)
{
    m_pList->SetScrollPos(szPos, bMsg);
}

void CListUI::LineUp()
{
    m_pList->LineUp();
}

void CListUI::LineDown()
{
    m_pList->LineDown();
}

void CListUI::PageUp()
{
    m_pList->PageUp();
}

void CListUI::PageDown()
{
    m_pList->PageDown();
}

void CListUI::ScrollToTop()
{
    m_pList->ScrollToTop();
}

void CListUI::ScrollToBottom()
{
    m_pList->ScrollToBottom();
}

void CListUI::LineLeft()
{
    m_pList->LineLeft();
}

void CListUI::LineRight()
{
    m_pList->LineRight();
}

void CListUI::PageLeft()
{
    m_pList->PageLeft();
}

void CListUI::PageRight()
{
    m_pList->PageRight();
}

void CListUI::HomeLeft()
{
    m_pList->HomeLeft();
}

void CListUI::EndRight()
{
    m_pList->EndRight();
}

void CListUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    // The bars are created in the body for the same reason: they serve the items and leave the
    // header in place.
    m_pList->EnableScrollBar(bEnableVertical, bEnableHorizontal);
}

CScrollBarUI* CListUI::GetVerticalScrollBar() const
{
    return m_pList->GetVerticalScrollBar();
}

CScrollBarUI* CListUI::GetHorizontalScrollBar() const
{
    return m_pList->GetHorizontalScrollBar();
}

}  // namespace VexaUI
