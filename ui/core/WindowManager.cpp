#include "ui/core/WindowManager.h"

#include <string.h>

namespace VexaUI {

const wchar_t* const CWindowManagerUI::SKIN_ARCHIVE_MEMBUFFER = L"membuffer";

HINSTANCE CWindowManagerUI::m_hInstance = nullptr;
CUIString CWindowManagerUI::m_pStrResourcePath;
CUIString CWindowManagerUI::m_pStrSkinArchiveName;
bool CWindowManagerUI::m_bCachedSkinArchive = true;
HSKINARCHIVE CWindowManagerUI::m_hSkinArchive = nullptr;
char CWindowManagerUI::m_szSkinArchivePassword[CWindowManagerUI::SKIN_ARCHIVE_PASSWORD_SIZE] = {};
CUIPtrArray CWindowManagerUI::m_aPlugins;
bool CWindowManagerUI::m_bUseHSL = false;
short CWindowManagerUI::m_H = 180;
short CWindowManagerUI::m_S = 100;
short CWindowManagerUI::m_L = 100;

void CWindowManagerUI::SetInstance(HINSTANCE hInst)
{
    m_hInstance = hInst;
}

HINSTANCE CWindowManagerUI::GetInstance()
{
    return m_hInstance;
}

HINSTANCE CWindowManagerUI::GetResourceInstance()
{
    return m_hInstance;
}

const CUIString& CWindowManagerUI::GetResourcePath()
{
    return m_pStrResourcePath;
}

const CUIString& CWindowManagerUI::GetSkinArchiveName()
{
    return m_pStrSkinArchiveName;
}

bool CWindowManagerUI::IsSkinArchiveCached()
{
    return m_bCachedSkinArchive;
}

HSKINARCHIVE CWindowManagerUI::GetCachedSkinArchive()
{
    return m_hSkinArchive;
}

const char* CWindowManagerUI::GetSkinArchivePassword()
{
    return m_szSkinArchivePassword[0] != '\0' ? m_szSkinArchivePassword : nullptr;
}

void CWindowManagerUI::SetSkinArchive(const void* data, DWORD size, const char* password)
{
    size_t length = password != nullptr ? strlen(password) : 0;
    if (length > SKIN_ARCHIVE_PASSWORD_SIZE - 1)
        length = SKIN_ARCHIVE_PASSWORD_SIZE - 1;
    memset(m_szSkinArchivePassword, 0, sizeof(m_szSkinArchivePassword));
    if (length > 0)
        memcpy(m_szSkinArchivePassword, password, length);

    // The archive opened by the first call stays in use.
    if (m_pStrSkinArchiveName == SKIN_ARCHIVE_MEMBUFFER)
        return;
    if (m_bCachedSkinArchive && m_hSkinArchive != nullptr) {
        CloseSkinArchive(m_hSkinArchive);
        m_hSkinArchive = nullptr;
    }
    m_pStrSkinArchiveName = SKIN_ARCHIVE_MEMBUFFER;
    if (m_bCachedSkinArchive)
        m_hSkinArchive = OpenSkinArchiveFromMemory(data, size, GetSkinArchivePassword());
}

bool CWindowManagerUI::GetHsl(short* H, short* S, short* L)
{
    if (H != nullptr)
        *H = m_H;
    if (S != nullptr)
        *S = m_S;
    if (L != nullptr)
        *L = m_L;
    return m_bUseHSL;
}

CUIPtrArray* CWindowManagerUI::GetControlFactories()
{
    return &m_aPlugins;
}

}  // namespace VexaUI
