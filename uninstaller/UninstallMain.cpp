// The uninstaller's entry point: the skin, the relaunch from the temporary
// folder, one instance, and the uninstall window's modal loop.
#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "client/services/common/SingleInstanceGuard.h"
#include "ui/core/WindowManager.h"
#include "uninstaller/MainWnd.h"
#include "uninstaller/Relaunch.h"

namespace {

const UINT kSkinResource = 102;
const char kInstanceName[] = "Global\\_ONCE_RUN_Vexa VPN_uninstall_";

// Hands the plain skin archive of the resources to the framework; the copy
// lives until the program ends. False when the resource is unusable.
bool LoadSkin()
{
    HINSTANCE instance = VexaUI::CWindowManagerUI::GetResourceInstance();
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(kSkinResource), L"ZIPRES");
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(instance, found);
    if (!loaded) {
        ::FreeResource(loaded);
        return false;
    }
    const DWORD size = ::SizeofResource(instance, found);
    const void* bytes = ::LockResource(loaded);
    if (size == 0 || !bytes) return false;
    BYTE* copy = new BYTE[size];
    std::memcpy(copy, bytes, size);
    ::FreeResource(loaded);
    VexaUI::CWindowManagerUI::SetSkinArchive(copy, size, nullptr);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (FAILED(::CoInitialize(nullptr))) return 0;
    VexaUI::CWindowManagerUI::SetInstance(instance);
    if (!LoadSkin()) return 0;

    wchar_t error[1024] = {};
    if (!RelaunchFromTemp(error, 1023)) {
        ::MessageBoxW(nullptr, error, kUninstallTitle, MB_OK);
        return 0;
    }

    SingleInstanceGuard guard;
    guard.Create(kInstanceName);
    if (guard.AlreadyExists()) {
        // The window decides: a semaphore left without a window still runs.
        if (HWND existing = ::FindWindowW(L"CMainWnd", kUninstallTitle)) {
            ::ShowWindow(existing, SW_RESTORE);
            ::SetWindowPos(existing, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            ::SetWindowPos(existing, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            guard.Close();
            return 0;
        }
    }

    {
        CMainWnd window;
        window.CreateAt(nullptr, kUninstallTitle, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
        window.CenterWindow();
        window.ShowModal();
        ::CoUninitialize();
    }
    guard.Close();
    return 0;
}
