// The per-window manager operations that controls call: the tree, names,
// focus, invalidation, notifications and the resource look-ups.
#include "ui/core/WindowManager.h"

#include "ui/core/Control.h"

namespace VexaUI {

CWindowManagerUI::CWindowManagerUI() : m_mNameHash(83), m_ResContext{&m_ResInfo, &SharedResourceTables(), nullptr, false} {
    InitSharedResources();
    const TResourceTables& shared = SharedResourceTables();
    m_ResInfo.dwDisabledColor = shared.dwDisabledColor;
    m_ResInfo.dwDefaultFontColor = shared.dwDefaultFontColor;
    m_ResInfo.dwLinkFontColor = shared.dwLinkFontColor;
    m_ResInfo.dwLinkHoverFontColor = shared.dwLinkHoverFontColor;
    m_ResInfo.dwSelectedBkColor = shared.dwSelectedBkColor;
    // The renderer looks AlphaBlend and GradientFill up in the loaded module.
    static const HMODULE msimg = ::LoadLibraryW(L"msimg32.dll");
    (void)msimg;
}

CWindowManagerUI::~CWindowManagerUI() {
    m_mNameHash.Resize(0);
    if (m_pRoot) {
        CControlUI* root = m_pRoot;
        m_pRoot = nullptr;
        root->Destroy();
    }
    if (m_hDcPaint) ::ReleaseDC(m_hWndPaint, m_hDcPaint);
}

void CWindowManagerUI::AttachWindow(HWND hWnd, LPCWSTR pstrName) {
    m_sName = pstrName;
    if (hWnd == m_hWndPaint) return;
    if (m_hDcPaint) ::ReleaseDC(m_hWndPaint, m_hDcPaint);
    m_hWndPaint = hWnd;
    m_hDcPaint = hWnd ? ::GetDC(hWnd) : nullptr;
    m_ResContext.hPaintDC = m_hDcPaint;
}

bool CWindowManagerUI::AttachRoot(CControlUI* pControl) {
    SetFocusControl(nullptr);
    m_pRoot = pControl;
    m_bUpdateNeeded = true;
    return BindControlTree(pControl, nullptr);
}

bool CWindowManagerUI::BindControlTree(CControlUI* pControl, CControlUI* pParent) {
    if (!pControl) return false;
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    pControl->FindControl(RegisterNameVisitor, this, 0);
    return true;
}

CControlUI* CWindowManagerUI::RegisterNameVisitor(CControlUI* pThis, void* pData) {
    auto* manager = static_cast<CWindowManagerUI*>(pData);
    const CUIString name = pThis->GetName();
    if (!name.IsEmpty()) manager->m_mNameHash.Set(name.GetData(), pThis);
    return nullptr;
}

bool CWindowManagerUI::RenameControl(CControlUI* pControl, LPCWSTR pstrName) {
    if (!pControl || pControl->GetManager() != this || !pstrName || !*pstrName) return false;
    const CUIString oldName = pControl->GetName();
    if (oldName == pstrName) return true;
    CControlUI* holder = static_cast<CControlUI*>(m_mNameHash.Find(pstrName, false));
    if (holder && holder != pControl) return false;
    if (!oldName.IsEmpty() && m_mNameHash.Find(oldName.GetData(), false) == pControl)
        m_mNameHash.Remove(oldName.GetData());
    if (!holder && !m_mNameHash.Insert(pstrName, pControl)) return false;
    pControl->SetName(pstrName);
    return true;
}

CControlUI* CWindowManagerUI::FindControlByName(LPCWSTR pstrName) const {
    if (!pstrName) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName, false));
}

void CWindowManagerUI::ForgetControl(CControlUI* pControl) {
    if (!pControl) return;
    if (m_pFocus == pControl) m_pFocus = nullptr;
    if (m_pRoot == pControl) m_pRoot = nullptr;
    const int leave = m_aNeedMouseLeaveNeeded.Find(pControl);
    if (leave >= 0) m_aNeedMouseLeaveNeeded.Remove(leave);
    const CUIString name = pControl->GetName();
    if (!name.IsEmpty() && m_mNameHash.Find(name.GetData(), false) == pControl) m_mNameHash.Remove(name.GetData());
}

void CWindowManagerUI::SetFocusControl(CControlUI* pControl, bool bFocusWnd) {
    if (bFocusWnd && m_hWndPaint && ::GetFocus() != m_hWndPaint && pControl != m_pFocus) ::SetFocus(m_hWndPaint);
    if (pControl == m_pFocus) return;
    if (m_pFocus) {
        TUIEvent event = {};
        event.Type = UIEVENT_KILLFOCUS;
        event.pSender = pControl;
        event.dwTimestamp = ::GetTickCount();
        CControlUI* old = m_pFocus;
        old->DispatchEvent(event);
        RaiseNotification(old, L"killfocus");
        m_pFocus = nullptr;
    }
    if (!pControl) return;
    if (pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
        m_pFocus = pControl;
        TUIEvent event = {};
        event.Type = UIEVENT_SETFOCUS;
        event.pSender = pControl;
        event.dwTimestamp = ::GetTickCount();
        pControl->DispatchEvent(event);
        RaiseNotification(pControl, L"setfocus");
    }
}

bool CWindowManagerUI::AddMouseLeaveListener(CControlUI* pControl) {
    if (!pControl || m_aNeedMouseLeaveNeeded.Find(pControl) >= 0) return false;
    return m_aNeedMouseLeaveNeeded.Add(pControl);
}

bool CWindowManagerUI::RemoveMouseLeaveListener(CControlUI* pControl) {
    const int index = m_aNeedMouseLeaveNeeded.Find(pControl);
    if (index < 0) return false;
    return m_aNeedMouseLeaveNeeded.Remove(index);
}

void CWindowManagerUI::Invalidate(RECT& rcItem) {
    if (rcItem.left < 0) rcItem.left = 0;
    if (rcItem.top < 0) rcItem.top = 0;
    if (rcItem.right < rcItem.left) rcItem.right = rcItem.left;
    if (rcItem.bottom < rcItem.top) rcItem.bottom = rcItem.top;
    // InvalidateRect with no window would repaint the whole desktop.
    if (!m_hWndPaint) return;
    ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CWindowManagerUI::RaiseNotification(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam, LPARAM lParam,
                                         bool bAsync, bool bAllowRepeat) {
    TNotifyMsg msg;
    msg.sType = pstrMessage;
    msg.pSender = pControl;
    msg.dwTimestamp = 0;
    msg.ptMouse = POINT{0, 0};
    msg.wParam = wParam;
    msg.lParam = lParam;
    DispatchNotification(msg, bAsync, bAllowRepeat);
}

void CWindowManagerUI::DispatchNotification(TNotifyMsg& Msg, bool bAsync, bool /*bAllowRepeat*/) {
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSender) Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();
    if (bAsync) return;
    if (Msg.pSender && Msg.pSender->NotifyHandlers.HasHandlers()) Msg.pSender->NotifyHandlers(&Msg);
}

HFONT CWindowManagerUI::AddFont(int id, LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                bool bStrikeout, bool bShared) {
    return m_ResContext.AddFont(id, pStrFontName, nSize, bBold, bUnderline, bItalic, bStrikeout, bShared);
}

HFONT CWindowManagerUI::GetFont(int id) {
    return m_ResContext.GetFont(id);
}

TFontRecord* CWindowManagerUI::GetFontInfo(int id) {
    return m_ResContext.GetFontInfo(id);
}

TFontRecord* CWindowManagerUI::GetFontInfoByHandle(HFONT hFont) {
    return m_ResContext.GetFontInfoByHandle(hFont);
}

HFONT CWindowManagerUI::FindFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                 bool bStrikeout) {
    return m_ResContext.FindFont(pStrFontName, nSize, bBold, bUnderline, bItalic, bStrikeout);
}

TImageRecord* CWindowManagerUI::GetImage(LPCWSTR bitmap) {
    return m_ResContext.GetImage(bitmap);
}

TImageRecord* CWindowManagerUI::GetImageEx(LPCWSTR bitmap, LPCWSTR type, DWORD mask, bool bUseHSL) {
    return m_ResContext.GetImageEx(bitmap, type, mask, bUseHSL);
}

}  // namespace VexaUI
