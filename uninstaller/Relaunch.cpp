#include "uninstaller/Relaunch.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "client/services/common/FileUtil.h"

bool RelaunchFromTemp(wchar_t* error, size_t capacity)
{
    const std::wstring temp = TempFolderFromEnvironment();
    wchar_t own[512] = {};
    ::GetModuleFileNameW(nullptr, own, 511);

    // Exact, case-sensitive; an empty TEMP is found everywhere.
    const std::wstring ownPath(own);
    if (ownPath.find(temp) != std::wstring::npos) return true;

    const std::wstring copy = temp + L"\\uninstall.exe";
    if (!::CopyFileW(own, copy.c_str(), FALSE)) {
        std::swprintf(error, capacity, L"uninstall.exe复制失败,err=%ld", long(::GetLastError()));
        return false;
    }

    const std::wstring list = ownPath.substr(0, ownPath.rfind(L'\\') + 1) + L"uninstall.dat";
    // A copy that failed would leave an older list in TEMP to drive the
    // removal of another installation's names.
    if (!FileExists(list) || !::CopyFileW(list.c_str(), (temp + L"\\uninstall.dat").c_str(), FALSE)) {
        std::swprintf(error, capacity, L"uninstall.dat文件错误，无法卸载");
        return false;
    }

    const HINSTANCE started = ::ShellExecuteW(nullptr, L"open", copy.c_str(), nullptr, L"", SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(started) <= 32) {
        std::swprintf(error, capacity, L"uninstall.exe启动失败,err=%ld", long(reinterpret_cast<INT_PTR>(started)));
        return false;
    }
    ::ExitProcess(0);
}
