// The child-list interface of containers, reached with
// CControlUI::QueryByName(L"IContainer"). The window manager and the dialog
// builder add children through it; the container classes implement it.
// A tree view answers CControlUI::QueryByName(L"TreeView") with the
// IContainerUI through which it takes its nodes; the dialog builder adds the
// nodes of a layout there.
#pragma once

namespace VexaUI {

class CControlUI;

class IContainerUI {
public:
    // Null for an index outside 0..count-1.
    virtual CControlUI* GetItemAt(int iIndex) const = 0;
    // -1 when the control is not a child.
    virtual int GetItemIndex(CControlUI* pControl) const = 0;
    virtual bool SetItemIndex(CControlUI* pControl, int iNewIndex) = 0;
    // Moves a run of iCount children starting at pStartControl to iNewStartIndex.
    virtual bool MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex) = 0;
    virtual int GetCount() const = 0;
    // Appends; the container owns the child from then on and binds it to its
    // manager when it has one.
    virtual bool Add(CControlUI* pControl) = 0;
    virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
    // Takes the child out; destroys it unless bDoNotDestroy or auto-destroy is off.
    virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) = 0;
    virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

}  // namespace VexaUI
