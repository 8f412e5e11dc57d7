// Notifications from controls to the window: delivered at once or queued
// and delivered on UM_ASYNC_NOTIFY, together with deferred destruction.
#include "ui/core/WindowManager.h"

#include "ui/core/Control.h"
#include "ui/core/DestroyWatch.h"

namespace VexaUI {

void CWindowManagerUI::RaiseNotification(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam, LPARAM lParam,
                                         bool bAsync, bool bAllowRepeat)
{
    TNotifyMsg msg;
    msg.sType = pstrMessage;
    msg.pSender = pControl;
    msg.dwTimestamp = 0;
    msg.ptMouse = POINT{0, 0};
    msg.wParam = wParam;
    msg.lParam = lParam;
    DispatchNotification(msg, bAsync, bAllowRepeat);
}

void CWindowManagerUI::DispatchNotification(TNotifyMsg& Msg, bool bAsync, bool bAllowRepeat)
{
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSender) Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();

    if (!bAsync) {
        DeliverNotification(Msg);
        return;
    }
    if (!bAllowRepeat) {
        for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
            auto* queued = static_cast<TNotifyMsg*>(m_aAsyncNotify[i]);
            if (queued->pSender != Msg.pSender || !(queued->sType == Msg.sType.GetData())) continue;
            if (m_bUsedVirtualWnd) queued->sVirtualWnd = Msg.sVirtualWnd;
            queued->wParam = Msg.wParam;
            queued->lParam = Msg.lParam;
            queued->ptMouse = Msg.ptMouse;
            queued->dwTimestamp = Msg.dwTimestamp;
            return;
        }
    }
    auto* copy = new TNotifyMsg(Msg);
    if (!m_aAsyncNotify.Add(copy)) {
        delete copy;
        return;
    }
    PostAsyncNotify();
}

void CWindowManagerUI::DeliverNotification(TNotifyMsg& Msg)
{
    // A receiver may destroy the sender: the receivers after it would be
    // handed a freed control, so they are not called.
    CDestroyWatch sender(Msg.pSender);
    if (Msg.pSender && Msg.pSender->NotifyHandlers.HasHandlers()) Msg.pSender->NotifyHandlers(&Msg);
    // A listener may add listeners; those are not called for this one.
    const int count = m_aNotifiers.GetSize();
    for (int i = 0; i < count && i < m_aNotifiers.GetSize() && !sender.Destroyed(); ++i)
        static_cast<INotifyUI*>(m_aNotifiers[i])->OnNotify(Msg);
}

void CWindowManagerUI::PostAsyncNotify()
{
    if (m_bAsyncNotifyPosted) return;
    if (m_hWndPaint) ::PostMessageW(m_hWndPaint, UM_ASYNC_NOTIFY, 0, 0);
    m_bAsyncNotifyPosted = true;
}

void CWindowManagerUI::OnAsyncNotify()
{
    m_bAsyncNotifyPosted = false;
    while (!m_aAsyncNotify.IsEmpty()) {
        auto* msg = static_cast<TNotifyMsg*>(m_aAsyncNotify[0]);
        m_aAsyncNotify.Remove(0);
        DeliverNotification(*msg);
        delete msg;
    }
    DestroyQueuedControls();
}

void CWindowManagerUI::FreeQueuedNotifications()
{
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) delete static_cast<TNotifyMsg*>(m_aAsyncNotify[i]);
    m_aAsyncNotify.Empty();
}

}  // namespace VexaUI
