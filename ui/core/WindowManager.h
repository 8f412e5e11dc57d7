// The per-window manager of windowless controls, and the state that all
// managers of the process share (module instance, resource folder, skin
// archive).
#pragma once

#include <windows.h>

#include "ui/core/ResourceTables.h"
#include "ui/core/SkinArchive.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"

namespace VexaUI {

class CControlUI;

// A control factory: creates the control for a tag name, or returns null.
typedef CControlUI* (*LPCREATECONTROL)(const wchar_t* pstrType);

// A notification from a control to its window.
struct TNotifyMsg {
    CUIString sType;
    CUIString sVirtualWnd;
    CControlUI* pSender;
    DWORD dwTimestamp;
    POINT ptMouse;
    WPARAM wParam;
    LPARAM lParam;
};

class CWindowManagerUI {
public:
    CWindowManagerUI();
    // Destroys the control tree and releases the paint DC; the window itself
    // stays.
    ~CWindowManagerUI();
    CWindowManagerUI(const CWindowManagerUI&) = delete;
    CWindowManagerUI& operator=(const CWindowManagerUI&) = delete;

    // Binds the manager to its window and takes the window's DC as paint DC.
    void AttachWindow(HWND hWnd, LPCWSTR pstrName = nullptr);
    HWND GetWindowHandle() const { return m_hWndPaint; }
    HDC GetPaintDC() const { return m_hDcPaint; }
    // The picture of the last paint; null before the first one.
    HBITMAP GetOffscreenBitmap() const { return m_hbmpOffscreen; }
    POINT GetMousePos() const { return m_ptLastMousePos; }
    bool IsLayered() const { return m_bLayered; }

    // --- Control tree ---
    CControlUI* GetRoot() const { return m_pRoot; }
    // Makes the control the root (the manager then owns it) and binds it.
    bool AttachRoot(CControlUI* pControl);
    // Gives a subtree this manager and its parent (null: the control's own),
    // initialises it and registers its names.
    bool BindControlTree(CControlUI* pControl, CControlUI* pParent);
    // Re-keys the name table; false for another manager's control, an empty
    // name or a name taken by another control.
    bool RenameControl(CControlUI* pControl, LPCWSTR pstrName);
    CControlUI* FindControlByName(LPCWSTR pstrName) const;
    // Drops every reference the manager holds to a control being destroyed.
    void ForgetControl(CControlUI* pControl);
    static CControlUI* RegisterNameVisitor(CControlUI* pThis, void* pData);

    // --- Focus ---
    CControlUI* GetFocus() const { return m_pFocus; }
    // Sends KillFocus to the old focus and SetFocus to the new one (when it
    // belongs here and is visible and enabled), with their notifications.
    void SetFocusControl(CControlUI* pControl, bool bFocusWnd = true);

    // --- Listeners ---
    bool AddMouseLeaveListener(CControlUI* pControl);
    bool RemoveMouseLeaveListener(CControlUI* pControl);

    // --- Invalidation and layout ---
    // Clamps the rectangle in place and invalidates it in the window; a
    // manager without a window invalidates nothing.
    void Invalidate(RECT& rcItem);
    // A layout pass is due before the next paint.
    void RequestUpdate() { m_bUpdateNeeded = true; }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

    // --- Notifications ---
    void EnableVirtualWindowNames(bool bEnable) { m_bUsedVirtualWnd = bEnable; }
    bool IsVirtualWindowNamesEnabled() const { return m_bUsedVirtualWnd; }
    // Synchronous notifications reach the sender's NotifyHandlers now;
    // queued ones are not delivered yet.
    void RaiseNotification(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                           bool bAsync = false, bool bAllowRepeat = true);
    void DispatchNotification(TNotifyMsg& Msg, bool bAsync = false, bool bAllowRepeat = true);

    // --- Fonts, colours and images (the window's tables, then the process-wide ones) ---
    TResourceContext* GetResourceContext() { return &m_ResContext; }
    DWORD GetDefaultFontColor() const { return m_ResInfo.dwDefaultFontColor; }
    DWORD GetDisabledFontColor() const { return m_ResInfo.dwDisabledColor; }
    DWORD GetLinkFontColor() const { return m_ResInfo.dwLinkFontColor; }
    DWORD GetLinkHoverFontColor() const { return m_ResInfo.dwLinkHoverFontColor; }
    DWORD GetSelectedColor() const { return m_ResInfo.dwSelectedBkColor; }
    TFontRecord* GetDefaultFontRecord() { return m_ResContext.GetDefaultFontRecord(); }
    HFONT AddFont(int id, LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                  bool bStrikeout, bool bShared = false);
    HFONT GetFont(int id);
    TFontRecord* GetFontInfo(int id);
    TFontRecord* GetFontInfoByHandle(HFONT hFont);
    HFONT FindFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bStrikeout);
    TImageRecord* GetImage(LPCWSTR bitmap);
    TImageRecord* GetImageEx(LPCWSTR bitmap, LPCWSTR type = nullptr, DWORD mask = 0, bool bUseHSL = false);
    // Replaces the %{n} language tokens of a text.
    static void ReplaceLanguageTokens(CUIString& text) { TResourceContext::ReplaceLanguageTokens(text); }
    // Name of the skin archive once it was given from memory.
    static const wchar_t* const SKIN_ARCHIVE_MEMBUFFER;
    // Bytes of the stored password, terminator included.
    enum { SKIN_ARCHIVE_PASSWORD_SIZE = 64 };

    // Process-wide set-up.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // The module that program resources (layouts, images, the skin archive)
    // are looked up in.
    static HINSTANCE GetResourceInstance();
    // Put before layout and image file names read from disk; empty, so such
    // names are relative to the current directory.
    static const CUIString& GetResourcePath();
    // "membuffer" once an archive was given from memory; empty: no archive.
    static const CUIString& GetSkinArchiveName();
    static bool IsSkinArchiveCached();
    // The kept-open archive, or null when it could not be opened.
    static HSKINARCHIVE GetCachedSkinArchive();
    // The stored password, or null when it is empty.
    static const char* GetSkinArchivePassword();
    // Hands the skin archive over from memory; data must stay valid while the
    // archive is open. The password is cut to 63 bytes. A second call only
    // replaces the stored password: the first archive stays open.
    static void SetSkinArchive(const void* data, DWORD size, const char* password);
    // The HSL adjustment (off, hue 180, saturation 100, lightness 100).
    static bool GetHsl(short* H, short* S, short* L);
    // Factories the dialog builder asks for tags it does not know.
    static CUIPtrArray* GetControlFactories();

private:
    HWND m_hWndPaint = nullptr;
    HDC m_hDcPaint = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    POINT m_ptLastMousePos = {-1, -1};
    bool m_bLayered = false;
    bool m_bUpdateNeeded = false;
    bool m_bUsedVirtualWnd = false;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CUIString m_sName;
    CUIPtrArray m_aNeedMouseLeaveNeeded;
    CUIStringMap m_mNameHash;
    TResourceTables m_ResInfo;
    TResourceContext m_ResContext;

    static HINSTANCE m_hInstance;
    static CUIString m_pStrResourcePath;
    static CUIString m_pStrSkinArchiveName;
    static bool m_bCachedSkinArchive;
    static HSKINARCHIVE m_hSkinArchive;
    static char m_szSkinArchivePassword[SKIN_ARCHIVE_PASSWORD_SIZE];
    static CUIPtrArray m_aPlugins;
    static bool m_bUseHSL;
    static short m_H;
    static short m_S;
    static short m_L;
};

}  // namespace VexaUI
