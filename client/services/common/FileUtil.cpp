/*
 * Wraps Win32, shell and C runtime calls on files and paths behind plain strings, flags and small
 * result codes. Handles and shell memory are released inside the function that obtained them, so
 * callers have nothing to free. The functions share no changing state and need no order of calls.
 * Failure shows in the return value: empty text, false or a code.
 */
#include "client/services/common/FileUtil.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "client/services/common/TextUtil.h"

namespace {

bool IsDirectory(const std::wstring& path)
{
    // A missing path yields INVALID_FILE_ATTRIBUTES, which has all bits set, so the folder bit
    // alone would wrongly pass it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// {F1B32785-6FBA-4FCF-9D55-7B8E7F157091}, kept here so no GUID library is needed.
const GUID kFolderLocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

}  // namespace

bool CreateDirectoryRecursive(const std::wstring& path)
{
    if (IsDirectory(path)) return true;
    // For "C:\a\b" the calls go down through "C:\a" to the parent "C:", which ends the recursion;
    // the folders are then created from the top down.
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    const std::wstring parent = path.substr(0, slash);
    // A drive root ("C:") or an empty parent is taken as existing.
    if (!parent.empty() && parent.back() != L':' && !CreateDirectoryRecursive(parent)) return false;
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    // Another thread or process may have created the folder since the check at the top.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool FileExists(const wchar_t* path)
{
    if (!path || !*path) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) != FALSE;
}

std::wstring GetModuleDirectory(HMODULE module)
{
    wchar_t file[512] = {};
    GetModuleFileNameW(module, file, 512);
    wchar_t drive[32] = {};
    wchar_t dir[512] = {};
    wchar_t name[512] = {};
    wchar_t ext[128] = {};
    // "C:\App\x.exe" splits into drive "C:" and dir "\App\", so joining the two needs no
    // separator. If the module name cannot be read, the zeroed buffer gives an empty result.
    _wsplitpath_s(file, drive, 32, dir, 512, name, 512, ext, 128);
    return std::wstring(drive) + dir;
}

std::wstring GetFileExtensionLower(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return std::wstring();
    return ToLowerString(path.substr(dot + 1));
}

std::wstring GetFileNameFromPath(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string ReadWholeFile(const std::wstring& path)
{
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        OutputDebugStringW(L"文件打开失败\n");
        return text;
    }
    // An allocation may throw here; catching it lets CloseHandle below still run.
    try {
        const DWORD size = GetFileSize(file, nullptr);
        if (size != INVALID_FILE_SIZE) {
            // The four spare zero bytes end the text even when the file holds no zero: 10 bytes
            // are read into a buffer of 14.
            std::vector<char> buffer(static_cast<size_t>(size) + 4, '\0');
            DWORD read = 0;
            ReadFile(file, buffer.data(), size, &read, nullptr);
            text = buffer.data();
        }
    } catch (...) {
        OutputDebugStringW(L"文件读写异常\n");
    }
    CloseHandle(file);
    return text;
}

int WriteWholeFile(const std::string& text, const std::wstring& path)
{
    if (text.empty() || path.empty()) return -1;
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return 0;
    // The result is kept rather than returned at once, so that the file is closed after a short
    // write too.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A full disk shows up at the write or at the flush on close.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

std::wstring GetLocalAppDataPath()
{
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(kFolderLocalAppData, 0, nullptr, &folder)) && folder) {
        path = folder;
        while (!path.empty() && path.back() == L'\\') path.pop_back();
    }
    // The shell allocates the string and the caller must free it, even after a failed call; null
    // is accepted.
    CoTaskMemFree(folder);
    return path;
}

std::wstring TempFolderFromEnvironment()
{
    wchar_t temp[kTempFolderChars] = {};
    const DWORD length = GetEnvironmentVariableW(L"TEMP", temp, kTempFolderChars);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, terminator included. So 1022 characters still fit, while 1023 give 1024 and are
    // refused.
    if (length == 0 || length >= kTempFolderChars) return std::wstring();
    return std::wstring(temp, length);
}
