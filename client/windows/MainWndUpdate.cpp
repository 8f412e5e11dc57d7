// The version check on demand and starting the updater: update.exe beside
// the client is copied into the update folder and the copy is started with
// the new version's description as its one-line JSON argument.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/StatusWorkers.h"
#include "client/services/common/FileUtil.h"
#include "client/services/common/ProcessUtil.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/UpdaterArgument.h"
#include "client/windows/VersionCheck.h"
#include "ui/core/Control.h"
#include "ui/lists/GifAnim.h"

using namespace VexaUI;

namespace {

// A check on demand is requested at most this often.
const DWORD kVersionCheckIntervalMs = 60000;

// When the last check on demand was started; 0 at program start, so a
// click within a minute of the system's start asks nothing.
DWORD g_lastVersionCheck = 0;

}  // namespace

void CMainWnd::SetCheckVersionBusy(bool busy)
{
    CControlUI* button = Find(L"check_version");
    if (!button) return;
    if (auto* player = static_cast<CGifAnimUI*>(button->QueryByName(L"GifAnim"))) {
        if (busy)
            player->Play();
        else
            player->Stop();
    }
    button->SetEnabled(!busy);
}

void CMainWnd::CheckVersion()
{
    // Unsigned, so the limit holds across the tick count's wrap.
    if (GetTickCount() - g_lastVersionCheck > kVersionCheckIntervalMs) {
        // The check is the account's: its answer goes with its sign-in.
        if (workers_.StartThread(&CheckUpdateWorker, SignInParam(SignInGeneration())) == 0) {
            // No check runs: the button stays as it was, and the next click asks.
            ShowNotStartedBox();
            return;
        }
        g_lastVersionCheck = GetTickCount();
        SetCheckVersionBusy(true);
        return;
    }
    ShowAccountMessageBox(m_hWnd, L"提示", L"当前已是最新版本！", kMessageBoxOneButton, L"确定", L"取消");
}

void CMainWnd::OnUpdateCheckOk(int /*code*/, std::wstring* /*message*/)
{
    // Reached only through the sign-in's own results; the message slot
    // carries the global StatusInfo: nothing to free.
    SetCheckVersionBusy(false);
    if (!IsNewerVersion(CopyStatusInfo().winVersion, kClientVersion)) {
        ShowAccountMessageBox(m_hWnd, L"提示", L"当前已是最新版本！", kMessageBoxOneButton, L"确定", L"取消");
        return;
    }
    // The boxes go with a sign-out; a question answered for another sign-in
    // does nothing.
    const unsigned signIn = SignInGeneration();
    if (ShowAccountMessageBox(m_hWnd, L"Vexa VPN", L"发现新版本，是否立即更新？", kMessageBoxTwoButtons, L"立即更新",
                              L"取消") != kMessageBoxFirst ||
        signIn != SignInGeneration())
        return;
    // Not connected, the client stays open beside the updater; connected, it
    // disconnects first and ends (UpdateAfterDisconnect).
    Dispatch(ConnectionEvent(ConnectionEventKind::UpdateAccepted));
}

void CMainWnd::OnUpdateCheckFailed(int /*code*/, std::wstring* message)
{
    const std::wstring text = message ? *message : std::wstring();
    delete message;
    SetCheckVersionBusy(false);
    ShowAccountMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
}

bool CMainWnd::LaunchUpdater()
{
    const std::wstring argument = Utf8ToWide(BuildUpdaterArgument(CopyStatusInfo()));
    const std::wstring installed = ProgramDirectory + L"update.exe";
    const std::wstring folder = ProgramDirectory + L"update";
    const std::wstring copy = folder + L"\\update.exe";
    bool started = false;
    if (FileExists(installed)) {
        CreateDirectoryRecursive(folder);
        if (!CopyFileW(installed.c_str(), copy.c_str(), FALSE)) {
            // The previous copy still runs and holds its file. Only that updater
            // ends: programs of the same name elsewhere are none of the client's.
            KillProcessesByImagePath(copy);
            CopyFileW(installed.c_str(), copy.c_str(), FALSE);
        }
        const HINSTANCE result = ShellExecuteW(nullptr, L"open", copy.c_str(), argument.c_str(), L"", SW_SHOWNORMAL);
        started = reinterpret_cast<INT_PTR>(result) > 32;
    }
    if (!started)
        ShowMessageBox(m_hWnd, L"Vexa VPN", L"更新错误，请重新安装软件！", kMessageBoxOneButton, L"我知道了", L"取消");
    return started;
}
