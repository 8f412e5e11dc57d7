// The control that holds other controls: an ordered, owned child list placed
// inside the rectangle less an inset, searched, painted and destroyed with it.
#pragma once

#include <windows.h>

#include "ui/controls/ScrollBar.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/UIPtrArray.h"

namespace VexaUI {

class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    // Leaves the after-paint list and destroys every child (at once) and the
    // scroll bars.
    ~CContainerUI() override;

    LPCWSTR GetTypeName() const override;
    // The IContainerUI face for "IContainer", this object for "Container".
    void* QueryByName(LPCWSTR pstrName) override;

    // --- IContainerUI ---
    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
    bool MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    // Always the base container's removal, never an override of Remove.
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    // --- Control base overrides ---
    // The children and scroll bars first, then the container itself.
    void SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    // The rectangle less the inset and the visible scroll bars.
    RECT GetClientPos() const override;
    // Every non-floating child gets the whole client area (clamped to its
    // minimum and maximum); floating children are placed by their anchors.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetVisibleByParent(bool bVisible) override;
    void SetMouseEnabled(bool bEnable = true) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override;
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    bool PaintOverlay(HDC hDC, const RECT& rcPaint) override;

    // --- Container operations ---
    virtual RECT GetInset() const;
    virtual void SetInset(RECT rcInset);
    virtual int GetChildPadding() const;
    // A negative padding becomes 0.
    virtual void SetChildPadding(int iPadding);
    virtual UINT GetChildAlign() const;
    virtual void SetChildAlign(UINT iAlign);
    virtual UINT GetChildVAlign() const;
    virtual void SetChildVAlign(UINT iVAlign);
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool bAuto);
    virtual bool IsDelayedDestroy() const;
    virtual void SetDelayedDestroy(bool bDelayed);
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool bEnable = true);
    // Index of a visible, enabled list item from iIndex on (or back), or -1.
    virtual int NextSelectableIndex(int iIndex, bool bForward = true) const;

    // --- Scrolling (positions and ranges of the bars; an absent or hidden
    // bar counts as 0) ---
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE szPos, bool bMsg = true);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void ScrollToTop();
    // Done after the next paint, with the range that paint's layout found.
    virtual void ScrollToBottom();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void HomeLeft();
    virtual void EndRight();
    // Creates a wanted bar that is missing (range 0, the window's default
    // attributes of "VScrollBar"/"HScrollBar") and destroys an unwanted one.
    virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;
    // Places floating child iIndex by its anchors in this container.
    virtual void ArrangeFloating(int iIndex);
    // Shows, hides, places and sizes the bars after a layout pass: rcClient
    // is the area the layout used, the sizes are those of the whole content.
    virtual void UpdateScrollBars(RECT rcClient, int cxRequired, int cyRequired);

protected:
    // The inset rectangle less the visible bars, not shifted by scrolling.
    RECT ClientArea() const;
    // Sets the range of a shown bar to 0 when rc changes its extent along it.
    void ResetScrollRangesForSize(const RECT& rc);
    bool IsBarShown(CControlUI* pBar) const;
    bool IsBarUsable(CControlUI* pBar) const;
    void DestroyChild(CControlUI* pControl);
    // Lays the container out again at its own place (relative when floating).
    void RearrangeSelf(bool bNeedInvalidate);
    int VerticalLineStep();
    int HorizontalLineStep() const;

    CUIPtrArray m_items;
    RECT m_rcInset;
    int m_iChildPadding;
    UINT m_iChildAlign;
    UINT m_iChildVAlign;
    bool m_bAutoDestroy;
    bool m_bDelayedDestroy;
    bool m_bMouseChildEnabled;
    bool m_bScrollProcess;  // UpdateScrollBars is re-arranging after showing a bar
    bool m_bScrollToEnd;    // ScrollToBottom waits for the next paint
    // Owned; not in the child list.
    CScrollBarUI* m_pVerticalScrollBar;
    CScrollBarUI* m_pHorizontalScrollBar;
};

}  // namespace VexaUI
