#include "client/services/common/PartialFile.h"

#include <windows.h>

#include <algorithm>

#include "client/services/common/FileUtil.h"

namespace {

const wchar_t kPieceEnding[] = L".part";
const size_t kPieceEndingLength = 5;

// The names of the pieces this process is writing now, which no sweep may
// take. Never freed: a worker still writing when the process ends may touch
// it after static destructors have run.
SRWLOCK g_liveLock = SRWLOCK_INIT;
std::vector<std::wstring>* g_live = nullptr;
volatile LONG g_pieces = 0;

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

void AddLive(const std::wstring& name)
{
    AcquireSRWLockExclusive(&g_liveLock);
    if (!g_live) g_live = new std::vector<std::wstring>;
    g_live->push_back(name);
    ReleaseSRWLockExclusive(&g_liveLock);
}

void RemoveLive(const std::wstring& name)
{
    AcquireSRWLockExclusive(&g_liveLock);
    if (g_live) {
        auto it = std::find(g_live->begin(), g_live->end(), name);
        if (it != g_live->end()) g_live->erase(it);
    }
    ReleaseSRWLockExclusive(&g_liveLock);
}

bool IsLive(const std::wstring& name)
{
    bool live = false;
    AcquireSRWLockShared(&g_liveLock);
    if (g_live) {
        for (const std::wstring& own : *g_live) live = live || SameName(own, name);
    }
    ReleaseSRWLockShared(&g_liveLock);
    return live;
}

bool AllDigits(const std::wstring& text)
{
    if (text.empty()) return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

}  // namespace

bool IsPartialFileName(const std::wstring& name)
{
    if (name.size() <= kPieceEndingLength) return false;
    const std::wstring stem = name.substr(0, name.size() - kPieceEndingLength);
    if (!SameName(name.substr(stem.size()), kPieceEnding)) return false;
    const size_t dot = stem.find_last_of(L'.');
    // A piece names the file it makes.
    if (dot == std::wstring::npos || dot == 0) return false;
    const std::wstring mark = stem.substr(dot + 1);
    const size_t dash = mark.find(L'-');
    return dash != std::wstring::npos && AllDigits(mark.substr(0, dash)) && AllDigits(mark.substr(dash + 1));
}

CPartialFile::CPartialFile(const std::wstring& target) : target_(target), settled_(false)
{
    const unsigned long number = static_cast<unsigned long>(InterlockedIncrement(&g_pieces));
    path_ = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(number) + kPieceEnding;
    // Known before the piece exists, so that no sweep takes it.
    AddLive(GetFileNameFromPath(path_));
}

CPartialFile::~CPartialFile()
{
    Discard();
}

bool CPartialFile::Commit()
{
    if (settled_) return false;
    settled_ = true;
    // The bytes reach the disk before the name does: after a power cut the
    // name holds the whole file or is missing.
    bool flushed = false;
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        flushed = FlushFileBuffers(file) != FALSE;
        CloseHandle(file);
    }
    bool whole =
        flushed && MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!whole) {
        DeleteFileW(path_.c_str());
        // A name in use cannot be replaced: another write of the same file
        // moving its piece there at this moment, or a reader. Whatever holds
        // the name came whole too.
        whole = flushed && GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    RemoveLive(GetFileNameFromPath(path_));
    return whole;
}

void CPartialFile::Discard()
{
    if (settled_) return;
    settled_ = true;
    DeleteFileW(path_.c_str());
    RemoveLive(GetFileNameFromPath(path_));
}

void SweepStalePartialFiles(const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> folders;
    for (const std::wstring& path : paths) {
        const std::wstring folder = path.substr(0, path.size() - GetFileNameFromPath(path).size());
        if (folder.empty()) continue;
        bool seen = false;
        for (const std::wstring& earlier : folders) seen = seen || SameName(earlier, folder);
        if (!seen) folders.push_back(folder);
    }
    for (const std::wstring& folder : folders) {
        std::vector<std::wstring> stale;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*" + kPieceEnding).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (IsPartialFileName(found.cFileName) && !IsLive(found.cFileName)) stale.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        for (const std::wstring& name : stale) DeleteFileW((folder + name).c_str());
    }
}
