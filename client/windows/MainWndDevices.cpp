// The device page: one row per device signed in to the account, rebuilt
// from the device list after every sign-in, and removing a device.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;

namespace {

const wchar_t kDeviceRowLayout[] = L"device_row.xml";

// Children of a device row, in the order device_row.xml makes them.
enum DeviceRowChild { kRowIcon = 0, kRowTitle = 1, kRowDetail = 2, kRowRemove = 3 };

// The icon of an operating system text, compared whole and without regard
// to letter case; anything unknown is shown as Windows.
const wchar_t* DeviceIcon(const std::string& os)
{
    std::string lower = os;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "ios") return L"img/ios.png";
    if (lower == "android") return L"img/android.png";
    if (lower == "mac") return L"img/mac.png";
    return L"img/win.png";
}

UINT_PTR DeviceTag(int deviceId)
{
    return static_cast<UINT_PTR>(static_cast<INT_PTR>(deviceId));
}

}  // namespace

void CMainWnd::OnDeviceListOk(int /*code*/, std::wstring* /*message*/)
{
    // The message slot points at the global list, which the next worker may
    // rewrite: the rows are built from a copy.
    const DeviceInfoList devices = GetDeviceList();
    CControlUI* list = Find(L"device_list");
    IContainerUI* rows = AsContainer(list);
    if (!rows) return;
    rows->RemoveAll();
    CDialogBuilder builder;
    bool loaded = false;
    for (const DeviceInfo& device : devices) {
        CControlUI* row = loaded ? builder.Create(nullptr, &manager_, list)
                                 : builder.Create(kDeviceRowLayout, nullptr, nullptr, &manager_, list);
        loaded = true;
        if (!row) continue;
        row->SetTag(DeviceTag(device.deviceId));
        if (CControlUI* icon = ChildAt(row, kRowIcon)) icon->SetBkImage(DeviceIcon(device.deviceOs));
        if (CControlUI* title = ChildAt(row, kRowTitle)) {
            std::wstring text = Utf8ToWide(device.deviceOs);
            if (device.current == 1) text += L"（本机设备）";
            title->SetText(text.c_str());
        }
        if (CControlUI* detail = ChildAt(row, kRowDetail)) detail->SetText(Utf8ToWide(device.deviceDetail).c_str());
        if (CControlUI* remove = ChildAt(row, kRowRemove)) {
            remove->SetTag(DeviceTag(device.deviceId));
            // The device running this client cannot sign itself out here.
            remove->SetVisible(device.current != 1);
        }
    }
}

void CMainWnd::OnDeviceListFailed(int code, std::wstring* message)
{
    // The page keeps the rows it had.
    if (message) OutputDebugStringW(message->c_str());
    if (code == 400) {
        // Run only for the sign-in its result was for: the one now.
        PostForcedLogout(SignInGeneration(), message);
        return;
    }
    delete message;
}

void CMainWnd::ConfirmRemoveDevice(CControlUI* button)
{
    if (!button) return;
    // Read before the box: a rebuild while it is open destroys the button.
    const UINT_PTR deviceId = button->GetTag();
    // A forced logout and the next sign-in may run while the box is open: the
    // device is then another account's and is not sent with the new token;
    // nor is it for a window that has started to leave meanwhile.
    if (!ConfirmedForThisSignIn(L"注销设备", L"是否确认删除设备，删除以后，原设备无法登录", L"确定", L"取消")) return;
    std::unique_ptr<DeviceRemoval> removal(
        new DeviceRemoval{SignInGeneration(), static_cast<int>(static_cast<INT_PTR>(deviceId))});
    if (workers_.StartThread(&DeviceOfflineWorker, std::move(removal)) == 0) ShowNotStartedBox();
}

void CMainWnd::OnDeviceRemoved(int /*code*/, std::wstring* message)
{
    // The message slot carries the device's id itself.
    const UINT_PTR deviceId = DeviceTag(static_cast<int>(reinterpret_cast<intptr_t>(message)));
    if (IContainerUI* rows = AsContainer(Find(L"device_list"))) {
        for (int i = 0; i < rows->GetCount(); ++i) {
            CControlUI* row = rows->GetItemAt(i);
            if (row && row->GetTag() == deviceId) {
                rows->Remove(row);
                break;
            }
        }
    }
    ShowAccountMessageBox(m_hWnd, L"删除设备", L"设备删除成功！", kMessageBoxOneButton, L"我知道了", L"取消");
}

void CMainWnd::OnDeviceRemoveFailed(int /*code*/, std::wstring* message)
{
    const std::wstring text = message ? *message : std::wstring();
    delete message;
    ShowAccountMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
}
