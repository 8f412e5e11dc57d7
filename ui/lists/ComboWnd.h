// The popup a combo box opens: a top-level tool window with a manager of its
// own whose root is a CComboBodyUI. The combo box's items move into the
// body while the popup exists and go back when it closes; the popup passes
// the items' clicks on to the combo box's window and closes itself when the
// focus leaves it, on Enter or Escape, or on a click on an item.
#pragma once

#include <windows.h>

#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace VexaUI {

class CComboBodyUI;
class CComboUI;
class CControlUI;

class CComboWnd final : public CWindowWnd, public INotifyUI {
public:
    // Creates no window: PlacePopup does.
    CComboWnd();

    // Called once, right after construction: sizes the popup to the combo
    // box's visible items (at most the drop-box height) below the combo box,
    // or above it when it would pass the bottom of the work area, then
    // creates and shows it. False when the window could not be made: this
    // object is deleted then and the combo box has no drop-down.
    bool PlacePopup(CComboUI* pOwner);
    // Scrolls the body so that item iIndex lies inside it; nothing while the
    // combo box has no selection.
    void ScrollItemIntoView(int iIndex);
    // Moves the body's scroll position by (dx, dy).
    void ScrollBody(int dx, int dy, bool bNotify);

    // The combo box is going away: the items go back to its manager, the
    // popup forgets it and its window is destroyed (this object is deleted
    // with the window, once no message of it is being handled).
    void CloseForOwner();
    // The body lets go of an item that the combo box removes while open,
    // and the item belongs to the combo box's manager again.
    void DropItem(CControlUI* pControl);
    void DropAllItems();

    CComboBodyUI* GetBody() const { return m_pBody; }
    CWindowManagerUI& GetWindowManager() { return m_pm; }

    // "ComboWnd"; a plain class with the base's style.
    LPCWSTR GetWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Tells the combo box that the drop-down is gone and deletes this object.
    void OnWindowGone(HWND hWnd) override;
    // "itemclick", "itemactivate", "link" and "click" of the items are
    // raised again, queued, on the combo box's manager.
    void OnNotify(TNotifyMsg& msg) override;

private:
    ~CComboWnd() = default;

    LRESULT Route(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    // The combo box and its items go back to the combo box's manager and
    // are laid out there again (no room for the items); with bFocus the
    // combo box takes the focus. Once only.
    void GiveItemsBack(bool bFocus);
    // The popup's manager and body forget the items, which belong to the
    // combo box again.
    void ReleaseItems();
    // Binds a dropped item to the combo box's manager again.
    void ReturnItem(CControlUI* pControl);
    // The control under the mouse pointer, or null.
    CControlUI* ControlUnderCursor();

    CWindowManagerUI m_pm;
    CComboUI* m_pOwner;
    CComboBodyUI* m_pBody;
    int m_iOldSel;
    bool m_bScrollBarPress;
    bool m_bItemsBack;
    // Messages of this window being handled right now: the object outlives
    // a window destroyed under one of them until the last one returns.
    int m_nDepth;
    bool m_bGone;
};

}  // namespace VexaUI
