// Where the installation lies, worked out from the installer's registry
// values. No <windows.h>: pure text rules, also built natively.
#pragma once

#include <string>

// The install folder from the value of UninstallString: the path of the
// installed uninstaller with any quotes and arguments removed, cut after its
// last "\" (the folder keeps its trailing "\"). Empty when the value names no
// absolute path ("X:\..." or "\\server\..."), so that nothing is ever looked
// for relative to the current folder.
std::wstring InstallFolderFromUninstallString(const std::wstring& value);

// The folder the list's names are relative to: the install folder followed by
// "Vexa VPN\" unless the install folder already holds "Vexa VPN\" anywhere.
// Empty for an empty install folder.
std::wstring ListBaseFolder(const std::wstring& installFolder);

// True when path lies below folder (which ends in "\"), letters compared
// without regard to case, and is not the folder itself. Both must already be
// full paths without "." or ".." parts.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);
