// The removal steps of the uninstaller and the small file and registry
// functions they use. Each runs on the worker thread.
#pragma once

#include <windows.h>

#include <string>

// The installer's uninstall key (HKEY_LOCAL_MACHINE) and the client's
// settings key (HKEY_CURRENT_USER).
extern const wchar_t kUninstallKey[];
extern const wchar_t kClientSettingsKey[];

// Deletes a file or a whole folder tree for good, with no dialog of any kind
// (SHFileOperationW, FO_DELETE). Returns the shell's result, 0 on success.
int DeletePathSilently(const std::wstring& path);

// True when the folder can be listed and holds nothing but "." and "..".
bool IsFolderEmpty(const std::wstring& folder);

// Deletes the key with all its subkeys and values; true on success.
bool RegDeleteKeyTree(HKEY root, const wchar_t* key);

// The install folder from UninstallString (see InstallFolderFromUninstallString);
// empty when the value cannot be read or names no absolute path.
std::wstring ReadInstallFolder();

// Deletes every safe name of the list file that lies inside the install
// folder, then the install folder itself when it is left empty. Links
// (junctions, symbolic links) are left where they are and never followed:
// a name that is a link, lies behind one or resolves outside the install
// folder is skipped, and a listed folder holding links loses everything
// else. Nothing when
// the install folder is empty. Checks for a stop request before each
// deletion: false when it stopped early, else true.
bool RemoveListedFiles(const std::wstring& installFolder, const std::wstring& listPath);

// Deletes the file named by DisplayShortcut, when the value can be read and
// names a plain ".lnk" file: never a folder, a link or another kind of file.
bool RemoveDisplayShortcut();

// Deletes the uninstall key and the client's settings key.
void RemoveRegistryKeys();

// Deletes the two shortcuts of the Start-menu folder "Vexa VPN", and the
// folder when nothing else is left in it.
void RemoveStartMenuShortcuts();
