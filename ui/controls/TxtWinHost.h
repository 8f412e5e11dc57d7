// The host of the platform's windowless text services (msftedit.dll) for one
// rich edit: it answers their questions (device context, view rectangle,
// default formats, property bits) and carries out their requests (caret,
// timers, capture, scroll bars, repaints, notifications) through the rich
// edit and its window manager.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <richedit.h>
// The platform's own declarations: on 32-bit x86 the text host and text
// services methods use the thiscall convention.
#include <textserv.h>

namespace VexaUI {

class CRichEditUI;
class CWindowManagerUI;

// The published interface identifiers.
extern const IID kIidTextHost;      // {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}
extern const IID kIidTextServices;  // {8D33F740-CF58-11CE-A89D-00AA006CADC5}

class CTxtWinHost : public ITextHost {
public:
    CTxtWinHost();
    // Deactivates and releases the text services, when they came into being.
    virtual ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Builds the default formats from the control, loads msftedit.dll and
    // creates the text services with the record's style and initial text
    // (its window name). False when any of it fails, the library or its
    // entry point missing included.
    bool Init(CRichEditUI* re, const CREATESTRUCTW* pcs);
    // Null when Init failed.
    ITextServices* GetTextServices() const { return m_pServ; }
    // The control's release of its reference. A call into the text services
    // still running holds a reference of its own; the host then forgets the
    // control, which is going away, before it outlives it.
    void ReleaseFromOwner();
    ULONG GetRefCount() const { return m_cRefs; }

    // --- IUnknown ---
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Deletes the host at 0.
    ULONG STDMETHODCALLTYPE Release() override;

    // --- ITextHost, in the interface's order ---
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
    WINBOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
    WINBOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
    WINBOOL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
    void TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
    void TxViewChange(WINBOOL fUpdate) override;
    WINBOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    WINBOOL TxShowCaret(WINBOOL fShow) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TxKillTimer(UINT idTimer) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate,
                          UINT fuScroll) override;
    void TxSetCapture(WINBOOL fCapture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
    WINBOOL TxScreenToClient(LPPOINT lppt) override;
    WINBOOL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TxActivate(LONG* plOldState) override;
    HRESULT TxDeactivate(LONG lNewState) override;
    HRESULT TxGetClientRect(LPRECT prc) override;
    HRESULT TxGetViewInset(LPRECT prc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TxGetSysColor(int nIndex) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TxGetMaxLength(DWORD* plength) override;
    HRESULT TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) override;
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TxNotify(DWORD iNotify, void* pv) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC himc) override;
    HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

    // --- What the rich edit sets and asks ---
    RECT GetViewRect() const { return m_rcClient; }
    // The text area in window coordinates; the extent follows in HIMETRIC.
    void SetViewRect(const RECT& rc);
    // In-place activation of the text services; the flag drops again on a
    // failure status, which is returned.
    HRESULT ActivateInPlace(LPCRECT prcClient);
    // TRUE when the point lies in the rectangle (the view rectangle when
    // null): the text services then set the cursor.
    BOOL SetCursorAtPoint(LPCRECT prc, POINT pt);
    void SetTransparent(bool bTransparent);
    void SetRichText(bool bRich);
    void SetMultiLine(bool bMultiLine);
    DWORD GetStyle() const { return m_dwStyle; }
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void SetUsePassword(bool bUsePassword);
    void SetVerticalScrollStyle(bool bOn);
    void SetHorizontalScrollStyle(bool bOn);
    void SetAutoVerticalScroll(bool bOn);
    void SetAutoHorizontalScroll(bool bOn);
    // Nothing for a null font; the size at the paint device's resolution.
    void SetFont(HFONT hFont);
    void SetTextColor(DWORD argb);
    // 0 or negative: 32767.
    void SetMaxLength(LONG cchMax);
    bool IsCaptured() const { return m_bCaptured; }
    bool IsCaretShown() const { return m_bShowCaret; }
    void RequestCaretRefresh() { m_bNeedFreshCaret = true; }
    INT GetCaretWidth() const { return m_iCaretWidth; }
    INT GetCaretHeight() const { return m_iCaretHeight; }
    bool IsWordWrap() const { return m_bWordWrap; }
    const CHARFORMAT2W& GetCharFormat() const { return m_cf; }
    const PARAFORMAT2& GetParaFormat() const { return m_pf; }

private:
    CWindowManagerUI* Manager() const;
    HWND ManagerWindow() const;
    // The default character format from the font (the control's when null),
    // its size at the given vertical resolution. False without a font.
    bool MakeCharFormat(HFONT hFont, int pixelsPerInch);
    void AnnounceBits(DWORD dwMask, DWORD dwBits);

    CRichEditUI* m_re;
    ULONG m_cRefs;
    ITextServices* m_pServ;
    DWORD m_dwStyle;
    bool m_bEnableAutoWordSel;
    bool m_bWordWrap;
    bool m_bAllowBeep;
    bool m_bRich;
    bool m_bSaveSelection;
    bool m_bInplaceActive;
    bool m_bTransparent;
    bool m_bTimer;
    bool m_bCaptured;
    bool m_bShowCaret;
    bool m_bNeedFreshCaret;
    INT m_iCaretWidth;
    INT m_iCaretHeight;
    INT m_iCaretLastWidth;
    INT m_iCaretLastHeight;
    LONG m_lSelBarWidth;
    LONG m_cchTextMost;
    RECT m_rcClient;
    SIZEL m_sizelExtent;
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    LONG m_laccelpos;
    WCHAR m_chPasswordChar;
};

// Makes a host for the control; *ppHost receives it only when Init
// succeeded (a failed one is deleted). Always TRUE: the caller tests the
// pointer.
BOOL CreateTextHost(CRichEditUI* re, const CREATESTRUCTW* pcs, CTxtWinHost** ppHost);

}  // namespace VexaUI
