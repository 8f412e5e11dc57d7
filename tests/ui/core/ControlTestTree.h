// A small parent control for tests of the control base: it owns children,
// searches, paints and binds them the way containers do, and records the
// events that bubble up to it.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

namespace controltest {

using namespace VexaUI;

// Keeps raw child pointers in insertion order, and that order drives everything: painting runs
// front to back of the vector, so the last child ends up on top, and a top-first search walks it
// backwards. Binding to a manager passes down through the children, whether they were added before
// or after this control got its own. The destructor destroys the children still listed, so a child
// must not be destroyed elsewhere while it is in the list.
class CTestParent : public CControlUI {
public:
    ~CTestParent() override
    {
        for (CControlUI* child : m_items) child->Destroy();
    }
    LPCWSTR GetTypeName() const override { return L"TestParent"; }

    void Add(CControlUI* child)
    {
        m_items.push_back(child);
        child->SetManager(m_pManager, this, m_pManager != nullptr);
    }

    // Takes a child out without destroying it.
    void Remove(CControlUI* child)
    {
        // Only the first match goes. The child keeps its manager and parent pointers, and
        // destroying it is now up to the caller.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == child) {
                m_items.erase(m_items.begin() + long(i));
                return;
            }
    }

    void SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit) override
    {
        for (CControlUI* child : m_items) child->SetManager(pManager, this, bInit);
        CControlUI::SetManager(pManager, pParent, bInit);
    }

    CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override
    {
        if ((uFlags & FindVisible) != 0 && !IsVisible()) return nullptr;
        if ((uFlags & FindEnabled) != 0 && !IsEnabled()) return nullptr;
        if ((uFlags & FindHitTest) != 0 && !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData))) return nullptr;
        // Here a non-null answer from Proc means "skip", so the whole subtree is left out.
        if ((uFlags & FindUpdateTest) != 0 && Proc(this, pData) != nullptr) return nullptr;
        // In a hit test, a control with the mouse disabled is not offered itself, yet its cover
        // and children are still searched.
        const bool offerSelf = (uFlags & FindHitTest) == 0 || IsMouseEnabled();
        CControlUI* result = nullptr;
        if ((uFlags & FindSelfFirst) != 0 && offerSelf) result = Proc(this, pData);
        if (!result && m_pCover) result = m_pCover->FindControl(Proc, pData, uFlags);
        const int n = int(m_items.size());
        for (int k = 0; !result && k < n; ++k) {
            // With three children, top-first visits indexes 2, 1, 0.
            CControlUI* child = m_items[(uFlags & FindTopFirst) != 0 ? n - 1 - k : k];
            result = child->FindControl(Proc, pData, uFlags);
        }
        if (!result && (uFlags & FindSelfFirst) == 0 && offerSelf) result = Proc(this, pData);
        return result;
    }

    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override
    {
        if (!CControlUI::Paint(hDC, rcPaint, pStopControl)) return false;
        for (CControlUI* child : m_items) {
            if (!child->IsVisible()) continue;
            if (!child->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
        }
        return true;
    }

    void HandleEvent(TUIEvent& event) override { received.push_back(event.Type); }

    std::vector<int> received;

private:
    std::vector<CControlUI*> m_items;
};

}  // namespace controltest
