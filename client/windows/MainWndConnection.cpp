// The connection control of the home page: the checks before a connect and
// the handlers the connect, watch and disconnection workers post to. Each
// hands what happened to the connection state (Dispatch), which decides.
#include <cstdint>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/VipMsgBoxWnd.h"

namespace {

typedef ConnectionEventKind Kind;

// Takes the message a worker handed over.
std::wstring TakeText(std::wstring* message)
{
    const std::wstring text = message ? *message : std::wstring();
    delete message;
    return text;
}

}  // namespace

void CMainWnd::OnStartClicked()
{
    Dispatch(ConnectionEvent(Kind::StartClicked));
}

void CMainWnd::ShowUpgradePrompt(const wchar_t* text)
{
    // The pay page takes the token of the sign-in that was asked; a window
    // that decided to close opens none.
    const unsigned signIn = SignInGeneration();
    if (ShowVipMsgBox(m_hWnd, text) == 1 && StillActsFor(signIn)) OpenPayPage();
}

void CMainWnd::Connect()
{
    const UserInfo user = CopyUserInfo();
    if (LeadingInteger(user.userNumber) < 1) {
        ShowMessageBox(m_hWnd, L"Vexa VPN", L"用户信息缺失，无法加速！请稍后重试", kMessageBoxOneButton, L"确定",
                       L"取消");
        return;
    }
    const NodeInfoList paidLines = GetVipNodeList();
    if (paidLines.empty()) {
        ShowMessageBox(m_hWnd, L"Vexa VPN", L"正在获取线路，请稍后再试", kMessageBoxOneButton, L"确定", L"取消");
        return;
    }
    const int lineId = static_cast<int>(reinterpret_cast<intptr_t>(ChosenLineParam()));
    bool paid = false;
    for (const NodeInfo& line : paidLines) {
        if (line.country_id == lineId) {
            paid = true;
            break;
        }
    }
    if (paid) {
        const UserInfo fresh = CopyUserInfo();
        if (fresh.userType == "free") {
            ShowUpgradePrompt(fresh.expire != 0 ? L"请升级高级会员，解锁高速无限制线路"
                                                : L"您的使用时间已过期，请升级高级会员");
            return;
        }
        if (fresh.expire == 0) {
            ShowUpgradePrompt(L"您的使用时间已过期，请续订高级会员");
            return;
        }
    } else if (user.expire == 0) {
        ShowUpgradePrompt(L"您的使用时间已过期，请升级高级会员");
        return;
    }
    Dispatch(ConnectionEvent(Kind::LineChecked));
}

void CMainWnd::SwitchLine(int lineId, int previousLineId)
{
    // The line in use chosen again calls off a switch that waits: the tunnel
    // is on that line already.
    ConnectionEvent event(lineId == lineInUse_.id ? Kind::LineKept : Kind::LineSwitched);
    event.code = previousLineId;
    Dispatch(event);
}

void CMainWnd::OnConnected(int code, std::wstring* /*message*/)
{
    // The connect has answered: no other result of it comes.
    AwaitConnect(0);
    ConnectionEvent event(Kind::ConnectSucceeded);
    event.code = code;
    Dispatch(event);
}

void CMainWnd::OnConnectFailed(int code, std::wstring* message)
{
    AwaitConnect(0);
    ConnectionEvent event(Kind::ConnectFailed);
    event.rejected = code == 400;
    // Its connection, when the service granted one, is closed in the
    // background (the attempt goes to that worker).
    event.connectionOpen = attempt_ && attempt_->OwesClose();
    event.text = TakeText(message);
    Dispatch(event);
}

void CMainWnd::OnBackgroundDisconnected(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(Kind::BackgroundDone));
}

void CMainWnd::OnCoreExited(int code, std::wstring* message)
{
    // The report is not shown.
    delete message;
    const LONG_PTR handle = reinterpret_cast<LONG_PTR>(ProcessHandleFromCode(code));
    ConnectionEvent event(Kind::CoreEnded);
    // A report about an older program than the one watched now is stale.
    event.current = handle != 0 && handle == coreHandle_;
    event.code = code;
    Dispatch(event);
}

void CMainWnd::OnDisconnected(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(Kind::DisconnectReported));
}

void CMainWnd::ShowErrorBox(int /*code*/, std::wstring* message)
{
    ConnectionEvent event(Kind::DisconnectReported);
    event.text = TakeText(message);
    Dispatch(event);
}

void CMainWnd::Reconnect(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(Kind::DisconnectReported));
}
