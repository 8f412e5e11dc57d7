// Fuzzes the uninstaller's list reader and install-folder rule: no crash, no
// sanitizer report, and nothing the reader hands out may be an unsafe name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uninstaller/InstallPaths.h"
#include "uninstaller/UninstallList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const UninstallList list = ReadUninstallList(text);
    for (const std::string& name : list.names) {
        if (!IsSafeListName(name) || name != TrimListName(name)) std::abort();
    }

    const std::wstring value(text.begin(), text.end());
    const std::wstring folder = InstallFolderFromUninstallString(value);
    if (!folder.empty() && folder.back() != L'\\') std::abort();
    const std::wstring base = ListBaseFolder(folder);
    if (!base.empty() && !IsBelowFolder(base + L"x", base)) std::abort();
    return 0;
}
