// The per-window manager of windowless controls, and the state that all
// managers of the process share (module instance, resource folder, skin
// archive, list of managers).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/core/ImageSpec.h"
#include "ui/core/ResourceTables.h"
#include "ui/core/SkinArchive.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"

namespace VexaUI {

class CControlUI;

// A control factory: creates the control for a tag name, or returns null.
typedef CControlUI* (*LPCREATECONTROL)(const wchar_t* pstrType);

// Posted by a manager to its own window: deliver queued notifications and
// destroy the controls queued for deletion.
const UINT UM_ASYNC_NOTIFY = WM_APP + 1;
// Window timer of a per-pixel layered window, every 10 ms.
const UINT_PTR TIMER_LAYERED_REPAINT = 0x2000;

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

// One timer owned by a control.
struct TTimerRecord {
    CControlUI* pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT uWinTimer;  // the id given to SetTimer
    bool bKilled;    // killed, kept for re-arming with the same id
};

// Receives every notification of the managers it was added to.
class INotifyUI {
public:
    virtual void OnNotify(TNotifyMsg& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Offered every window message before the manager handles it.
class IMessageFilterUI {
public:
    // Setting bHandled ends the manager's processing with the result.
    virtual LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// Offered every queued message of the window before it is dispatched.
class ITranslateAccelerator {
public:
    // 0 when the message was consumed.
    virtual LRESULT TranslateAccelerator(MSG* pMsg) = 0;

protected:
    ~ITranslateAccelerator() = default;
};

class CWindowManagerUI {
public:
    CWindowManagerUI();
    // Destroys the control tree, queued controls and notifications, timers
    // and every GDI object the manager made; the window itself stays.
    ~CWindowManagerUI();
    CWindowManagerUI(const CWindowManagerUI&) = delete;
    CWindowManagerUI& operator=(const CWindowManagerUI&) = delete;

    // Binds the manager to its window (from WM_CREATE): empties the window's
    // tables, takes the window's DC as paint DC and joins the manager list.
    void AttachWindow(HWND hWnd, LPCWSTR pstrName = nullptr);
    LPCWSTR GetName() const { return m_sName.GetData(); }
    HWND GetWindowHandle() const { return m_hWndPaint; }
    HDC GetPaintDC() const { return m_hDcPaint; }
    HDC GetOffscreenDC() const { return m_hDcOffscreen; }
    // The picture of the last paint; null before the first one and after a
    // layout of the root.
    HBITMAP GetOffscreenBitmap() const { return m_hbmpOffscreen; }
    POINT GetMousePos() const { return m_ptLastMousePos; }

    // --- Window properties ---
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    // Resizes the window at once while no root is attached.
    void SetInitSize(int cx, int cy);
    RECT GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(const RECT& rcSizeBox) { m_rcSizeBox = rcSizeBox; }
    // A bottom of -1 is replaced, in place, by the window's height.
    RECT& GetCaptionRect();
    void SetCaptionRect(const RECT& rcCaption) { m_rcCaption = rcCaption; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy);
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return m_szMaxWindow; }
    void SetMaxInfo(int cx, int cy);
    void SetShowDirty(bool show) { m_bShowUpdateRect = show; }
    bool IsShowDirty() const { return m_bShowUpdateRect; }
    bool IsNoActivate() const { return m_bNoActivate; }
    void SetNoActivate(bool bNoActivate) { m_bNoActivate = bNoActivate; }

    // --- Painting, layered windows and shadow ---
    // Clamps the rectangle in place; layered: joins the dirty rectangle,
    // otherwise invalidates it in the window.
    void Invalidate(RECT& rcItem);
    void InvalidateAll();
    bool IsPainting() const { return m_bIsPainting; }
    void SetPainting(bool bIsPainting) { m_bIsPainting = bIsPainting; }
    // Controls painted again (PaintOverlay) after every paint; each once.
    bool AddAfterPaint(CControlUI* pControl);
    bool RemoveAfterPaint(CControlUI* pControl);
    CUIPtrArray* GetControlsNeedingLayout() { return &m_aFoundControls; }
    bool IsLayered() const { return m_bLayered; }
    // Per-pixel layered painting driven by a 10 ms timer; nothing for a
    // child window or without UpdateLayeredWindow.
    void SetLayered(bool bLayered);
    // Constant window alpha through SetLayeredWindowAttributes; turns
    // per-pixel painting off.
    void SetOpacity(BYTE nOpacity);
    BYTE GetOpacity() const { return m_nOpacity; }
    void SetLayeredOpacity(BYTE nOpacity);
    // Makes the window layered with this background image description.
    void SetLayeredImage(LPCWSTR pstrImage);
    const TImageSpec& GetLayeredImage() const { return m_diLayered; }
    RECT& GetLayeredPadding() { return m_rcLayeredInset; }
    void SetLayeredPadding(const RECT& rcLayeredInset) { m_rcLayeredInset = rcLayeredInset; }
    bool HasLayeredPadding() const;
    int GetShadowSize() const { return m_nShadowSize; }
    void SetShadowSize(int nSize);
    DWORD GetShadowColor() const { return m_dwShadowColor; }
    void SetShadowColor(DWORD dwColor);
    float GetShadowFocusScales() const { return m_fShadowFocusScale; }
    void SetShadowFocusScales(float fScale);
    // The focus scales the shadow is drawn with: the set value, or derived
    // from the shadow size when it is -1.
    float GetEffectiveShadowFocusScales() const;
    // Draws the shadow ring when stale and puts the picture on the screen.
    void PaintShadow();

    // --- Messages and input ---
    // True when handled; the caller then returns lRes and does nothing more.
    bool HandleWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Keyboard pre-translation of one queued message (Tab, Alt keys).
    bool PreFilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Every message loop calls this first; true: do not dispatch the message.
    static bool TranslateThreadMessage(MSG* pMsg);
    bool TranslateAccelerator(MSG* pMsg);
    bool AddAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool RemoveAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);
    // The topmost visible, mouse-enabled control under the point; needs a root.
    CControlUI* FindControlAt(POINT pt) const;
    // Left button 1, right button 2, Shift 4, Control 8, Alt 0x20.
    static WORD GetKeyState();
    HWND GetTooltipWindow() const { return m_hwndTooltip; }

    // --- Control tree ---
    CControlUI* GetRoot() const { return m_pRoot; }
    // Replaces the root (the old one is destroyed later) and binds the new
    // one; the manager owns it from then on.
    bool AttachRoot(CControlUI* pControl);
    // Gives a subtree this manager and its parent (null: the control's own),
    // initialises it and registers its names.
    bool BindControlTree(CControlUI* pControl, CControlUI* pParent);
    // Re-keys the name table; false for another manager's control, an empty
    // name or a name taken by another control.
    bool RenameControl(CControlUI* pControl, LPCWSTR pstrName);
    CControlUI* FindControlByName(LPCWSTR pstrName) const;
    // True when the control's parents lead to this manager's root. Only such
    // controls keep their names in the table: a tree built or held apart
    // from the window registers its names when it is attached.
    bool IsInTree(const CControlUI* pControl) const;
    // Drops every reference the manager holds to a control being destroyed.
    void ForgetControl(CControlUI* pControl);
    // Detaches the control and destroys it at the next UM_ASYNC_NOTIFY.
    void DestroyLater(CControlUI* pControl);
    // A layout pass is due before the next paint.
    void RequestUpdate() { m_bUpdateNeeded = true; }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

    // --- Focus and capture ---
    CControlUI* GetFocus() const { return m_pFocus; }
    // Sends KillFocus to the old focus and SetFocus to the new one (when it
    // belongs here and is visible and enabled), with their notifications.
    void SetFocusControl(CControlUI* pControl, bool bFocusWnd = true);
    // The control gets the focus, with its events, at the next paint.
    void FocusOnNextPaint(CControlUI* pControl);
    // Moves the focus to the next (or previous) Tab stop, wrapping; always true.
    bool SetNextTabControl(bool bForward = true);
    void CaptureMouse();
    void ReleaseMouse();
    bool IsMouseCaptured() const { return m_bMouseCapture; }

    // --- Timers of controls ---
    bool StartTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool StopTimer(CControlUI* pControl, UINT nTimerID);
    void StopAllTimers(CControlUI* pControl);
    void RemoveAllTimers();

    // --- Listeners, native windows and option groups ---
    bool AddListener(INotifyUI* pNotifier);
    bool AddMouseLeaveListener(CControlUI* pControl);
    bool RemoveMouseLeaveListener(CControlUI* pControl);
    bool AddNativeWindow(CControlUI* pControl, HWND hChildWnd);
    bool RemoveNativeWindow(HWND hChildWnd);
    // The child window's rectangle in this window's client coordinates.
    RECT GetNativeWindowRect(HWND hChildWnd) const;
    bool AddOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl);
    CUIPtrArray* GetOptionGroup(LPCWSTR pStrGroupName) const;
    void RemoveOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl);
    void RemoveAllOptionGroups();

    // --- Notifications ---
    void EnableVirtualWindowNames(bool bEnable) { m_bUsedVirtualWnd = bEnable; }
    bool IsVirtualWindowNamesEnabled() const { return m_bUsedVirtualWnd; }
    // Delivers at once (sender's NotifyHandlers, then the listeners) or
    // queues for UM_ASYNC_NOTIFY; a queued one of the same sender and type
    // is updated instead when repeats are not allowed.
    void RaiseNotification(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                           bool bAsync = false, bool bAllowRepeat = true);
    void DispatchNotification(TNotifyMsg& Msg, bool bAsync = false, bool bAllowRepeat = true);
    // Posts UM_ASYNC_NOTIFY unless one is pending.
    void PostAsyncNotify();

    // --- Fonts, colours, images, defaults (the window's tables, then the
    // process-wide ones) ---
    TResourceContext* GetResourceContext() { return &m_ResContext; }
    void SetUseSharedResources(bool bShared) { m_ResContext.bUseShared = bShared; }
    bool IsUsingSharedResources() const { return m_ResContext.bUseShared; }
    DWORD GetDefaultFontColor() const { return m_ResInfo.dwDefaultFontColor; }
    DWORD GetDisabledFontColor() const { return m_ResInfo.dwDisabledColor; }
    DWORD GetLinkFontColor() const { return m_ResInfo.dwLinkFontColor; }
    DWORD GetLinkHoverFontColor() const { return m_ResInfo.dwLinkHoverFontColor; }
    DWORD GetSelectedColor() const { return m_ResInfo.dwSelectedBkColor; }
    void SetDisabledFontColor(DWORD dwColor, bool bShared = false);
    void SetDefaultFontColor(DWORD dwColor, bool bShared = false);
    void SetLinkFontColor(DWORD dwColor, bool bShared = false);
    void SetLinkHoverFontColor(DWORD dwColor, bool bShared = false);
    void SetSelectedColor(DWORD dwColor, bool bShared = false);
    TFontRecord* GetDefaultFontRecord() { return m_ResContext.GetDefaultFontRecord(); }
    void SetDefaultFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bStrikeout,
                        bool bShared = false);
    HFONT AddFont(int id, LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bStrikeout,
                  bool bShared = false);
    HFONT GetFont(int id);
    TFontRecord* GetFontInfo(int id);
    TFontRecord* GetFontInfoByHandle(HFONT hFont);
    HFONT FindFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bStrikeout);
    void RemoveAllFonts(bool bShared = false);
    TImageRecord* GetImage(LPCWSTR bitmap);
    TImageRecord* GetImageEx(LPCWSTR bitmap, LPCWSTR type = nullptr, DWORD mask = 0, bool bUseHSL = false);
    TImageRecord* AddImage(LPCWSTR bitmap, LPCWSTR type = nullptr, DWORD mask = 0, bool bUseHSL = false,
                           bool bShared = false);
    void RemoveAllImages(bool bShared = false);
    void AddDefaultAttributes(LPCWSTR pStrControlName, LPCWSTR pStrControlAttrList, bool bShared = false);
    // The window's list for the class word, else the process-wide one, or null.
    LPCWSTR GetDefaultAttributes(LPCWSTR pStrControlName) const;
    void RemoveAllDefaultAttributes(bool bShared = false);
    // One attribute of the layout's Window element.
    void ApplyWindowAttribute(LPCWSTR pstrName, LPCWSTR pstrValue);
    // Keeps the first value of a name the manager does not know.
    void AddWindowCustomAttribute(LPCWSTR pstrName, LPCWSTR pstrAttr);
    LPCWSTR GetWindowCustomAttribute(LPCWSTR pstrName) const;
    void RemoveAllWindowCustomAttributes();
    static void AddMultiLanguageString(int id, LPCWSTR pStrMultiLanguage);
    static LPCWSTR GetMultiLanguageString(int id);
    // Replaces the %{n} language tokens of a text.
    static void ReplaceLanguageTokens(CUIString& text) { TResourceContext::ReplaceLanguageTokens(text); }

    // --- Process-wide set-up ---
    // Name of the skin archive once it was given from memory.
    static const wchar_t* const SKIN_ARCHIVE_MEMBUFFER;
    // Bytes of the stored password, terminator included.
    enum { SKIN_ARCHIVE_PASSWORD_SIZE = 64 };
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
    // Every manager attached to a window, in attach order.
    static const CUIPtrArray& GetManagers() { return m_aPreMessages; }

    // --- Tree visitors ---
    static CControlUI* RegisterNameVisitor(CControlUI* pThis, void* pData);
    static CControlUI* HitTestVisitor(CControlUI* pThis, void* pData);
    static CControlUI* CollectLayoutVisitor(CControlUI* pThis, void* pData);
    static CControlUI* TabStopVisitor(CControlUI* pThis, void* pData);
    static CControlUI* ShortcutVisitor(CControlUI* pThis, void* pData);

private:
    struct TFindTabInfo {
        CControlUI* pFocus;
        CControlUI* pLast;
        bool bForward;
        bool bNextIsIt;
    };
    struct TFindShortcut {
        wchar_t ch;
        bool bPickNext;
    };

    // Drops the window's fonts, images, defaults, custom attributes, option
    // groups and timers (when the manager ends or attaches another window).
    void ClearWindowResources();

    // Message handlers, one per message family.
    void OnPaint();
    void OnPrintClient(HDC hDC, LPARAM lFlags);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnButtonDown(WPARAM wParam, LPARAM lParam);
    bool OnMouseHover(WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    void OnClose();
    void OnKillFocus(WPARAM wParam);
    void OnTimer(WPARAM wParam, LPARAM lParam);
    void OnAsyncNotify();
    void SendEvent(CControlUI* pTarget, int type, CControlUI* pSender, POINT pt, WPARAM wParam, LPARAM lParam,
                   WORD wKeyState, WORD chKey = 0);
    void DeliverNotification(TNotifyMsg& Msg);
    void DestroyQueuedControls();
    void FreeQueuedNotifications();
    void DropPaintBuffers();
    void FixLayeredAlpha(const RECT& rcPaint, int width, int height);
    void PrintNativeWindows(const RECT& rcPaint);
    void SetLayeredStyle(bool bOn);
    void ApplyColor(DWORD TResourceTables::*field, DWORD dwColor, bool bShared);

    CUIString m_sName;
    HWND m_hWndPaint = nullptr;
    HDC m_hDcPaint = nullptr;
    HDC m_hDcOffscreen = nullptr;
    HDC m_hDcBackground = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    DWORD* m_pOffscreenBits = nullptr;
    SIZE m_szOffscreen = {0, 0};  // the client size the paint buffers were made for
    HBITMAP m_hbmpBackground = nullptr;
    DWORD* m_pBackgroundBits = nullptr;
    int m_iTooltipWidth = -1;
    HWND m_hwndTooltip = nullptr;
    TOOLINFOW m_ToolTip = {};
    CUIString m_sToolTipText;  // the text m_ToolTip points at
    int m_iHoverTime = 1000;
    bool m_bNoActivate = false;
    bool m_bShowUpdateRect = false;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;
    CControlUI* m_pLastToolTip = nullptr;  // compared, never dereferenced
    POINT m_ptLastMousePos = {-1, -1};
    SIZE m_szMinWindow = {0, 0};
    SIZE m_szMaxWindow = {0, 0};
    SIZE m_szInitWindowSize = {0, 0};
    RECT m_rcSizeBox = {0, 0, 0, 0};
    SIZE m_szRoundCorner = {0, 0};
    RECT m_rcCaption = {0, 0, 0, 0};
    UINT m_uTimerID = 0x1000;
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    int m_nShadowSize = 0;
    DWORD m_dwShadowColor = 0xFF000000;
    float m_fShadowFocusScale = -1.0f;
    bool m_bShadowStale = false;
    BYTE m_nOpacity = 255;
    bool m_bLayered = false;
    bool m_bLayeredChanged = false;
    RECT m_rcLayeredUpdate = {0, 0, 0, 0};
    TImageSpec m_diLayered;
    RECT m_rcLayeredInset = {0, 0, 0, 0};
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bIsPainting = false;
    bool m_bUsedVirtualWnd = false;
    bool m_bAsyncNotifyPosted = false;
    CUIPtrArray m_aNotifiers;
    CUIPtrArray m_aTimers;
    CUIPtrArray m_aMessageFilters;
    CUIPtrArray m_aPostPaintControls;
    CUIPtrArray m_aNativeWindow;
    CUIPtrArray m_aNativeWindowControl;
    CUIPtrArray m_aDelayedCleanup;
    CUIPtrArray m_aAsyncNotify;
    CUIPtrArray m_aFoundControls;
    CUIPtrArray m_aNeedMouseLeaveNeeded;
    CUIStringMap m_mNameHash;
    CUIStringMap m_mWindowCustomAttrHash;
    CUIStringMap m_mOptionGroup;
    TResourceTables m_ResInfo;
    TResourceContext m_ResContext;
    ULONG_PTR m_gdiplusToken = 0;
    CUIPtrArray m_aTranslateAccelerator;

    static HINSTANCE m_hInstance;
    static CUIString m_pStrResourcePath;
    static CUIString m_pStrSkinArchiveName;
    static bool m_bCachedSkinArchive;
    static HSKINARCHIVE m_hSkinArchive;
    static char m_szSkinArchivePassword[SKIN_ARCHIVE_PASSWORD_SIZE];
    static CUIPtrArray m_aPreMessages;
    static CUIPtrArray m_aPlugins;
    static HPEN m_hUpdateRectPen;
    static bool m_bUseHSL;
    static short m_H;
    static short m_S;
    static short m_L;
};

}  // namespace VexaUI
