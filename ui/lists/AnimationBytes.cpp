#include "ui/lists/AnimationBytes.h"

#include <cstdlib>

#include "ui/core/SkinArchive.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

CAnimationBytes::~CAnimationBytes()
{
    Reset();
}

void CAnimationBytes::Reset()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

bool CAnimationBytes::Read(LPCWSTR name)
{
    Reset();
    if (!name || !*name) return false;
    if (CWindowManagerUI::GetSkinArchiveName().IsEmpty()) {
        CUIString path = CWindowManagerUI::GetResourcePath();
        path += name;
        ReadFile(path.GetData());
    } else {
        ReadArchiveEntry(name);
    }
    // The advertisement image lives in the cache folder, outside the skin.
    if (IsEmpty()) ReadFile(name);
    return !IsEmpty();
}

bool CAnimationBytes::ReadFile(LPCWSTR path)
{
    HANDLE h =
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    // Sizes of 4 GB and more cannot be read in one call; such a file is no image.
    if (::GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < LONGLONG(MAXDWORD)) {
        const DWORD bytes = DWORD(size.QuadPart);
        // One byte more, a terminating zero: the size passed on leaves it out.
        m_data = static_cast<LPBYTE>(std::malloc(size_t(bytes) + 1));
        DWORD read = 0;
        if (m_data && ::ReadFile(h, m_data, bytes, &read, nullptr) && read == bytes) {
            m_data[bytes] = 0;
            m_size = bytes;
        } else {
            Reset();
        }
    }
    ::CloseHandle(h);
    return !IsEmpty();
}

bool CAnimationBytes::ReadArchiveEntry(LPCWSTR name)
{
    HSKINARCHIVE archive = nullptr;
    bool opened = false;
    if (CWindowManagerUI::IsSkinArchiveCached()) {
        archive = CWindowManagerUI::GetCachedSkinArchive();
    } else {
        CUIString path = CWindowManagerUI::GetResourcePath();
        path += CWindowManagerUI::GetSkinArchiveName();
        archive = OpenSkinArchiveFile(path.GetData(), CWindowManagerUI::GetSkinArchivePassword());
        opened = archive != nullptr;
    }
    if (!archive) return false;
    int index = -1;
    DWORD size = 0;
    if (FindSkinArchiveEntry(archive, name, &index, &size) == SKINARCHIVE_OK && size > 0) {
        m_data = static_cast<LPBYTE>(std::malloc(size));
        if (m_data) {
            const int res = UnpackSkinArchiveEntry(archive, index, m_data, size);
            if (res == SKINARCHIVE_OK || res == SKINARCHIVE_MORE)
                m_size = size;
            else
                Reset();
        }
    }
    // The archive the manager keeps open stays open.
    if (opened) CloseSkinArchive(archive);
    return !IsEmpty();
}

}  // namespace VexaUI
