// The manager object: process-wide state, construction, destruction,
// binding to a window and the plain window properties.
#include "ui/core/WindowManager.h"

#include <objidl.h>
#include <gdiplus.h>
#include <string.h>

#include "ui/core/Control.h"

namespace VexaUI {

const wchar_t* const CWindowManagerUI::SKIN_ARCHIVE_MEMBUFFER = L"membuffer";

HINSTANCE CWindowManagerUI::m_hInstance = nullptr;
CUIString CWindowManagerUI::m_pStrResourcePath;
CUIString CWindowManagerUI::m_pStrSkinArchiveName;
bool CWindowManagerUI::m_bCachedSkinArchive = true;
HSKINARCHIVE CWindowManagerUI::m_hSkinArchive = nullptr;
char CWindowManagerUI::m_szSkinArchivePassword[CWindowManagerUI::SKIN_ARCHIVE_PASSWORD_SIZE] = {};
CUIPtrArray CWindowManagerUI::m_aPreMessages;
CUIPtrArray CWindowManagerUI::m_aPlugins;
HPEN CWindowManagerUI::m_hUpdateRectPen = nullptr;
bool CWindowManagerUI::m_bUseHSL = false;
short CWindowManagerUI::m_H = 180;
short CWindowManagerUI::m_S = 100;
short CWindowManagerUI::m_L = 100;

// The resource context keeps the address of this manager's own m_ResInfo beside that of the
// process-wide tables.
CWindowManagerUI::CWindowManagerUI()
    : m_mNameHash(83),
      m_mWindowCustomAttrHash(83),
      m_mOptionGroup(83),
      m_ResContext{&m_ResInfo, &SharedResourceTables(), nullptr, false}
{
    // Has to come before the shared colours are read; they are then copied by value into the
    // window's own table.
    InitSharedResources();
    const TResourceTables& shared = SharedResourceTables();
    m_ResInfo.dwDisabledColor = shared.dwDisabledColor;
    m_ResInfo.dwDefaultFontColor = shared.dwDefaultFontColor;
    m_ResInfo.dwLinkFontColor = shared.dwLinkFontColor;
    m_ResInfo.dwLinkHoverFontColor = shared.dwLinkHoverFontColor;
    m_ResInfo.dwSelectedBkColor = shared.dwSelectedBkColor;
    m_diLayered.uFade = 255;

    // The pen doubles as the once-per-process flag: later managers find it set and skip the block.
    // The destructor leaves it alone because other managers share it.
    if (m_hUpdateRectPen == nullptr) {
        m_hUpdateRectPen = ::CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
        ::InitCommonControls();
        // The renderer looks AlphaBlend and GradientFill up in the loaded module.
        ::LoadLibraryW(L"msimg32.dll");
    }

    Gdiplus::GdiplusStartupInput input;
    // Each manager starts GDI+ for itself and ends it with its own token in the destructor.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

// Tears down in order of dependence: queued work and controls first, then the tables and buffers,
// then the window's DC, and GDI+ at the end.
CWindowManagerUI::~CWindowManagerUI()
{
    DestroyQueuedControls();
    FreeQueuedNotifications();
    // Without buckets the name table finds nothing and takes no new names while the tree is being
    // destroyed.
    m_mNameHash.Resize(0);
    if (m_pRoot) {
        CControlUI* root = m_pRoot;
        // Cleared before Destroy, so code that runs during the destruction sees no root instead of
        // a half-destroyed one.
        m_pRoot = nullptr;
        root->Destroy();
    }
    m_ResContext.hPaintDC = nullptr;
    ClearWindowResources();
    if (m_hwndTooltip) {
        ::DestroyWindow(m_hwndTooltip);
        m_hwndTooltip = nullptr;
    }
    m_pLastToolTip = nullptr;
    DropPaintBuffers();
    // ReleaseDC needs the window the DC came from, so m_hWndPaint must still hold it.
    if (m_hDcPaint) ::ReleaseDC(m_hWndPaint, m_hDcPaint);
    m_hDcPaint = nullptr;
    // A manager that was never attached is not in the list, and Find then returns a negative
    // index.
    const int index = m_aPreMessages.Find(this);
    if (index >= 0) m_aPreMessages.Remove(index);
    // Comes after the images and paint buffers are dropped, since GDI+ objects must not outlive
    // the shutdown.
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

void CWindowManagerUI::ClearWindowResources()
{
    // The namespace is spelled out because member functions with the same names would otherwise
    // hide these.
    VexaUI::RemoveAllFonts(m_ResInfo);
    VexaUI::RemoveAllImages(m_ResInfo);
    VexaUI::RemoveAllDefaultAttributes(m_ResInfo);
    RemoveAllWindowCustomAttributes();
    RemoveAllOptionGroups();
    RemoveAllTimers();
}

// Attaching the same window again still empties the tables and sets the name, but keeps the DC and
// the place in the list.
void CWindowManagerUI::AttachWindow(HWND hWnd, LPCWSTR pstrName)
{
    m_mNameHash.Resize(83);
    ClearWindowResources();
    m_sName = pstrName;
    if (hWnd == m_hWndPaint) return;
    // The old DC goes back before m_hWndPaint is overwritten, as the old handle is needed for it.
    if (m_hDcPaint) ::ReleaseDC(m_hWndPaint, m_hDcPaint);
    m_hWndPaint = hWnd;
    m_hDcPaint = hWnd ? ::GetDC(hWnd) : nullptr;
    m_ResContext.hPaintDC = m_hDcPaint;
    // The lookup keeps a manager that changes windows from being listed twice.
    if (m_aPreMessages.Find(this) < 0) m_aPreMessages.Add(this);
}

void CWindowManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize.cx = cx;
    m_szInitWindowSize.cy = cy;
    // SWP_NOMOVE and SWP_NOZORDER make the call ignore the zero position and the null window, so
    // just the size changes.
    if (m_hWndPaint && !m_pRoot)
        ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// A window from top 100 to bottom 700 turns -1 into 600. The -1 is then gone, so a later resize
// does not update the value.
RECT& CWindowManagerUI::GetCaptionRect()
{
    if (m_rcCaption.bottom == -1 && m_hWndPaint) {
        RECT rc = {0, 0, 0, 0};
        ::GetWindowRect(m_hWndPaint, &rc);
        m_rcCaption.bottom = rc.bottom - rc.top;
    }
    return m_rcCaption;
}

void CWindowManagerUI::SetRoundCorner(int cx, int cy)
{
    m_szRoundCorner.cx = cx;
    m_szRoundCorner.cy = cy;
}

void CWindowManagerUI::SetMinInfo(int cx, int cy)
{
    m_szMinWindow.cx = cx;
    m_szMinWindow.cy = cy;
}

void CWindowManagerUI::SetMaxInfo(int cx, int cy)
{
    m_szMaxWindow.cx = cx;
    m_szMaxWindow.cy = cy;
}

void CWindowManagerUI::SetInstance(HINSTANCE hInst)
{
    m_hInstance = hInst;
}

HINSTANCE CWindowManagerUI::GetInstance()
{
    return m_hInstance;
}

// The same handle as GetInstance, null until SetInstance is called.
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

// Returns the static buffer itself, so the text changes with the next SetSkinArchive.
const char* CWindowManagerUI::GetSkinArchivePassword()
{
    return m_szSkinArchivePassword[0] != '\0' ? m_szSkinArchivePassword : nullptr;
}

void CWindowManagerUI::SetSkinArchive(const void* data, DWORD size, const char* password)
{
    size_t length = password != nullptr ? strlen(password) : 0;
    // Leaves room for the terminator: a password of 70 bytes is stored as its first 63.
    if (length > SKIN_ARCHIVE_PASSWORD_SIZE - 1) length = SKIN_ARCHIVE_PASSWORD_SIZE - 1;
    // Zeroing the whole buffer ends the new password and removes the tail of a longer old one.
    memset(m_szSkinArchivePassword, 0, sizeof(m_szSkinArchivePassword));
    if (length > 0) memcpy(m_szSkinArchivePassword, password, length);

    // The archive opened by the first call stays in use.
    if (m_pStrSkinArchiveName == SKIN_ARCHIVE_MEMBUFFER) return;
    if (m_bCachedSkinArchive && m_hSkinArchive != nullptr) {
        CloseSkinArchive(m_hSkinArchive);
        m_hSkinArchive = nullptr;
    }
    m_pStrSkinArchiveName = SKIN_ARCHIVE_MEMBUFFER;
    // Opens with the stored password, already cut, or with null when it is empty.
    if (m_bCachedSkinArchive) m_hSkinArchive = OpenSkinArchiveFromMemory(data, size, GetSkinArchivePassword());
}

// Null pointers are skipped, and the values are written even when the result is false.
bool CWindowManagerUI::GetHsl(short* H, short* S, short* L)
{
    if (H != nullptr) *H = m_H;
    if (S != nullptr) *S = m_S;
    if (L != nullptr) *L = m_L;
    return m_bUseHSL;
}

// Hands out the shared list itself, so a factory added through the pointer is there for later
// callers.
CUIPtrArray* CWindowManagerUI::GetControlFactories()
{
    return &m_aPlugins;
}

}  // namespace VexaUI
