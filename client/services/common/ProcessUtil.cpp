/*
 * Walks a snapshot of the running processes, picks entries by executable name and either reports
 * an id or ends the process. The two functions that return a count also wait after ending a
 * process and can compare the full image path, because a snapshot entry carries only the file
 * name. A snapshot is a picture of one moment, so a process started later is not seen, and one
 * that has already exited is skipped when it cannot be opened. Each process handle is closed
 * within its loop pass, and the snapshot after the loop.
 */
#include "client/services/common/ProcessUtil.h"

#include <windows.h>
#include <tlhelp32.h>

bool KillProcessesByName(const std::wstring& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    try {
        PROCESSENTRY32W entry = {};
        // Process32FirstW fails unless the structure's size is set beforehand.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (name != entry.szExeFile) continue;
            HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
            if (!process) continue;
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    } catch (...) {
    }
    CloseHandle(snapshot);
    // Reports that the list could be searched, not that a process was found or ended.
    return true;
}

bool IsCoreWindowVisible()
{
    return false;
}

namespace {

bool SameNameNoCase(const wchar_t* a, const wchar_t* b)
{
    // Ordinal comparison ignores case without depending on the user's language; -1 means the
    // strings are zero-terminated.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// True when the process's image file lies in folder or below it.
bool ImageLiesIn(HANDLE process, const std::wstring& folder)
{
    wchar_t image[MAX_PATH * 4] = {};
    // Goes in as the buffer's capacity in characters and comes back as the path's length without
    // the terminator.
    DWORD size = MAX_PATH * 4;
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
    if (size <= folder.size()) return false;
    // Compares only the leading part of the image path: with folder "C:\App\" the first 7
    // characters of "C:\App\bin\x.exe" match. The folder's closing "\" matters, since "C:\App"
    // would also match "C:\Application\x.exe".
    return CompareStringOrdinal(image, static_cast<int>(folder.size()), folder.c_str(), static_cast<int>(folder.size()),
                                TRUE) == CSTR_EQUAL;
}

// True when the process's image file is path.
bool ImageIs(HANDLE process, const std::wstring& path)
{
    wchar_t image[MAX_PATH * 4] = {};
    DWORD size = MAX_PATH * 4;
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
    // Both lengths are passed, so the whole paths must match; a path that merely begins with the
    // other is not equal.
    return CompareStringOrdinal(image, static_cast<int>(size), path.c_str(), static_cast<int>(path.size()), TRUE) ==
           CSTR_EQUAL;
}

// The file name part of a path.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

unsigned long FindProcessIdByName(const std::wstring& name, bool exact)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return kNoProcessId;
    // Zero would not do as the "none" value, because it is the id of the system idle process.
    unsigned long found = kNoProcessId;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const bool match = exact ? name == entry.szExeFile : SameNameNoCase(name.c_str(), entry.szExeFile);
        if (match) {
            found = entry.th32ProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

int KillProcessesByName(const std::wstring& name, bool allMatches, const std::wstring& imageFolder)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int ended = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (!SameNameNoCase(name.c_str(), entry.szExeFile)) continue;
        // Ending needs PROCESS_TERMINATE, the wait needs SYNCHRONIZE and reading the image path
        // needs the query right. If they are not all granted, the open fails and the process is
        // skipped.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;
        // An empty folder short-circuits the test, so the image path is not even read.
        if (imageFolder.empty() || ImageLiesIn(process, imageFolder)) {
            if (TerminateProcess(process, 0)) {
                // Termination is asynchronous; the image stays locked until it is done.
                WaitForSingleObject(process, 5000);
                // Counts accepted terminations; the wait's outcome does not change the number.
                ++ended;
            }
        }
        CloseHandle(process);
        // Placed after CloseHandle so that leaving early leaks nothing. It tests the count, so a
        // process that could not be ended does not stop the search.
        if (ended > 0 && !allMatches) break;
    }
    CloseHandle(snapshot);
    return ended;
}

int KillProcessesByImagePath(const std::wstring& imagePath)
{
    const std::wstring name = FileNameOf(imagePath);
    // A path ending in a separator has no file name and ends nothing, without a snapshot being
    // taken.
    if (name.empty()) return 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int ended = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // The name first: only candidates are opened.
        if (!SameNameNoCase(name.c_str(), entry.szExeFile)) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;
        // The path test comes first, so a process of the same name from another folder is never
        // terminated.
        if (ImageIs(process, imagePath) && TerminateProcess(process, 0)) {
            // The image stays locked until the process is really gone.
            WaitForSingleObject(process, 5000);
            ++ended;
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return ended;
}
