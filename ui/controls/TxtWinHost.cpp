// The text host: default formats, creation of the text services, and the
// ITextHost requests mapped onto the rich edit and its window manager.
#include "ui/controls/TxtWinHost.h"

#include <cwchar>

#include "ui/controls/RichEdit.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/IntegerClamp.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Connects one rich edit control to the windowless text services of msftedit.dll: it creates the
// services, holds the formats and style bits they ask for, and carries out their requests on the
// control's window manager. CreateTextHost is the way in. Its Init stores the control, builds the
// default formats and only then creates the services, because these may call back into the host at
// once. Later, a setter such as SetMaxLength changes its field first and then announces the change
// through AnnounceBits, so that the services read the new value back through the matching TxGet
// method. Requests reach the window through Manager(), which gives null once the control has been
// forgotten.
const IID kIidTextHost = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
const IID kIidTextServices = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};

namespace {

// cbSize is filled from sizeof and tells the services which version of the structure they are
// given, so a different packing stops the build here instead of misleading them at run time.
static_assert(sizeof(CHARFORMAT2W) == 116, "the text services read a 116-byte character format");
static_assert(sizeof(PARAFORMAT2) == 188, "the text services read a 188-byte paragraph format");

// Twips per inch: character sizes are in twips.
const int kTwipsPerInch = 1440;
// The default format is computed at this resolution whatever the device.
const int kDefaultPixelsPerInch = 96;
const LONG kDefaultMaxLength = 32767;
const DWORD kParaFormatAll = 0x8001003F;  // PFM_ALL of rich edit 2.0
const DWORD kScrollBarStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// HIMETRIC (hundredths of a millimetre) of a length in pixels.
LONG PixelsToHimetric(LONG pixels, int pixelsPerInch)
{
    // MulDiv rounds to the nearest unit and keeps the product in 64 bits: 100 pixels at 96 per
    // inch give 2646. A resolution of 0 or less falls back to 96, which also avoids a division by
    // zero.
    return ::MulDiv(pixels, 2540, pixelsPerInch > 0 ? pixelsPerInch : kDefaultPixelsPerInch);
}

// Opaque black is passed as the nearest other colour.
COLORREF TextColorRef(DWORD argb)
{
    // Only these two exact values are replaced, and they become RGB(0, 0, 1). The alpha byte is
    // dropped below, so 0xFF336699 gives RGB(0x33, 0x66, 0x99).
    if (argb == 0 || argb == 0xFF000000) argb = 0xFF000001;
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

// Leaves the host inert, with no control, no services and a reference count of 0. Init must run
// before anything calls AddRef or Release, since it sets the count to 1.
CTxtWinHost::CTxtWinHost()
    : m_re(nullptr),
      m_cRefs(0),
      m_pServ(nullptr),
      m_dwStyle(0),
      m_bEnableAutoWordSel(false),
      m_bWordWrap(false),
      m_bAllowBeep(false),
      m_bRich(false),
      m_bSaveSelection(false),
      m_bInplaceActive(false),
      m_bTransparent(false),
      m_bTimer(false),
      m_bCaptured(false),
      m_bShowCaret(false),
      m_bNeedFreshCaret(false),
      m_iCaretWidth(0),
      m_iCaretHeight(0),
      m_iCaretLastWidth(0),
      m_iCaretLastHeight(0),
      m_lSelBarWidth(0),
      m_cchTextMost(kDefaultMaxLength),
      m_rcClient{0, 0, 0, 0},
      m_sizelExtent{0, 0},
      m_cf{},
      m_pf{},
      m_laccelpos(-1),
      m_chPasswordChar(0)
{
}

CTxtWinHost::~CTxtWinHost()
{
    // Text services that never came into being are never called.
    if (m_pServ) {
        // Deactivation can call back into the host, so it comes while m_pServ and the other
        // members are still intact. The Release after it gives up the one reference that Init
        // kept.
        m_pServ->OnTxInPlaceDeactivate();
        m_pServ->Release();
        m_pServ = nullptr;
    }
}

CWindowManagerUI* CTxtWinHost::Manager() const
{
    return m_re ? m_re->GetManager() : nullptr;
}

HWND CTxtWinHost::ManagerWindow() const
{
    CWindowManagerUI* manager = Manager();
    return manager ? manager->GetWindowHandle() : nullptr;
}

// Both callers test m_re first, because the text colour is read from the control without a check.
// That colour is read again on each call, so a font change also brings back the control's own
// colour over one set through SetTextColor alone.
bool CTxtWinHost::MakeCharFormat(HFONT hFont, int pixelsPerInch)
{
    CWindowManagerUI* manager = Manager();
    if (!hFont && manager) hFont = manager->GetFont(m_re->GetFont());
    LOGFONTW lf = {};
    if (!hFont || ::GetObjectW(hFont, sizeof(lf), &lf) == 0) return false;
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof(cf);
    cf.crTextColor = TextColorRef(m_re->GetTextColor());
    // A negative lfHeight is a character height in pixels, hence the sign change: -12 at 96 pixels
    // per inch gives 12 * 1440 / 96 = 180 twips, which is 9 points.
    cf.yHeight = -lf.lfHeight * kTwipsPerInch / pixelsPerInch;
    cf.yOffset = 0;
    cf.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                CFM_STRIKEOUT;
    if (lf.lfWeight >= FW_BOLD) cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) cf.dwEffects |= CFE_UNDERLINE;
    if (lf.lfStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied into the zeroed structure, so the name stays
    // terminated even when it fills the field.
    wcsncpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    // Assigned only after everything has succeeded, so a failed call leaves the previous format in
    // force.
    m_cf = cf;
    return true;
}

bool CTxtWinHost::Init(CRichEditUI* re, const CREATESTRUCTW* pcs)
{
    m_re = re;
    // The owner's reference. It must exist before the services are created below: a passing AddRef
    // and Release from them would otherwise bring the count back to 0 and delete the host inside
    // its own Init.
    m_cRefs = 1;
    if (!re || !MakeCharFormat(nullptr, kDefaultPixelsPerInch)) return false;

    m_pf = PARAFORMAT2{};
    m_pf.cbSize = sizeof(m_pf);
    m_pf.dwMask = kParaFormatAll;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // One tab stop at 720 twips, half an inch.
    m_pf.rgxTabs[0] = kTwipsPerInch / 2;

    m_bRich = re->IsRich();
    m_cchTextMost = LONG(re->GetMaxChars());
    if (pcs) {
        m_dwStyle = DWORD(pcs->style);
        // Wrapping is derived from the style here and nowhere else, so a later SetStyle or
        // SetAutoHorizontalScroll does not change it. Without a creation record the style stays 0
        // and wrapping stays off.
        m_bWordWrap = (m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
        if ((m_dwStyle & ES_CENTER) != 0)
            m_pf.wAlignment = PFA_CENTER;
        else if ((m_dwStyle & ES_RIGHT) != 0)
            m_pf.wAlignment = PFA_RIGHT;
    }
    m_bInplaceActive = true;

    // The library stays loaded for the rest of the process.
    HMODULE module = ::LoadLibraryW(L"msftedit.dll");
    if (!module) return false;
    auto create =
        reinterpret_cast<PCreateTextServices>(reinterpret_cast<void*>(::GetProcAddress(module, "CreateTextServices")));
    if (!create) return false;
    IUnknown* unknown = nullptr;
    if (FAILED(create(nullptr, this, &unknown)) || !unknown) return false;
    void* services = nullptr;
    const HRESULT hr = unknown->QueryInterface(kIidTextServices, &services);
    // QueryInterface has added a reference of its own, so this one is dropped whether or not it
    // succeeded. The reference behind m_pServ is the only one the host keeps.
    unknown->Release();
    if (FAILED(hr) || !services) return false;
    m_pServ = static_cast<ITextServices*>(services);

    // m_pServ is already set here, so when the initial text is refused the destructor deactivates
    // and releases the services.
    if (pcs && pcs->lpszName && FAILED(m_pServ->TxSetText(pcs->lpszName))) return false;
    return true;
}

// On failure *ppHost is not written at all, so the caller has to set it to null beforehand for its
// test of the pointer to mean anything.
BOOL CreateTextHost(CRichEditUI* re, const CREATESTRUCTW* pcs, CTxtWinHost** ppHost)
{
    auto* host = new CTxtWinHost;
    if (host->Init(re, pcs)) {
        *ppHost = host;
    } else {
        delete host;
    }
    return TRUE;
}

void CTxtWinHost::ReleaseFromOwner()
{
    // With a count of 1 the pointer is kept, because Release then runs the destructor at once and
    // its deactivation may still send requests meant for the control. The host may be gone after
    // Release, so nothing may follow that call.
    if (m_cRefs > 1) m_re = nullptr;
    Release();
}

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
        AddRef();
        *ppvObject = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return ++m_cRefs;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The count is copied out first because no member may be read after the delete.
    const ULONG refs = --m_cRefs;
    if (refs == 0) delete this;
    return refs;
}

HDC CTxtWinHost::TxGetDC()
{
    CWindowManagerUI* manager = Manager();
    return manager ? manager->GetPaintDC() : nullptr;
}

INT CTxtWinHost::TxReleaseDC(HDC /*hdc*/)
{
    // The manager keeps its window DC for the window's life.
    return 1;
}

WINBOOL CTxtWinHost::TxShowScrollBar(INT fnBar, WINBOOL fShow)
{
    if (!m_re) return TRUE;
    CScrollBarUI* vertical = m_re->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_re->GetHorizontalScrollBar();
    if ((fnBar == SB_VERT || fnBar == SB_BOTH) && vertical) vertical->SetVisible(fShow == TRUE);
    if ((fnBar == SB_HORZ || fnBar == SB_BOTH) && horizontal) horizontal->SetVisible(fShow == TRUE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags)
{
    if (!m_re) return TRUE;
    // The bar is hidden only when both arrows are disabled. With a single arrow disabled it stays
    // visible.
    const bool visible = fuArrowflags != ESB_DISABLE_BOTH;
    if (fuSBFlags == SB_VERT) {
        // The second argument repeats whether the horizontal bar exists, so that enabling one bar
        // leaves the other as it was. The SB_HORZ branch mirrors this.
        m_re->EnableScrollBar(true, m_re->GetHorizontalScrollBar() != nullptr);
        m_re->GetVerticalScrollBar()->SetVisible(visible);
    } else if (fuSBFlags == SB_HORZ) {
        m_re->EnableScrollBar(m_re->GetVerticalScrollBar() != nullptr, true);
        m_re->GetHorizontalScrollBar()->SetVisible(visible);
    } else if (fuSBFlags == SB_BOTH) {
        m_re->EnableScrollBar(true, true);
        m_re->GetVerticalScrollBar()->SetVisible(visible);
        m_re->GetHorizontalScrollBar()->SetVisible(visible);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL /*fRedraw*/)
{
    if (!m_re) return TRUE;
    CScrollBarUI* bar = nullptr;
    long long view = 0;
    if (fnBar == SB_VERT) {
        bar = m_re->GetVerticalScrollBar();
        // The view size comes from m_rcClient, so the range is only right once SetViewRect has
        // run. The subtraction is done in 64 bits, and ClampToInt narrows the result at the end.
        // SB_BOTH selects no bar and changes nothing.
        view = (long long)m_rcClient.bottom - m_rcClient.top;
    } else if (fnBar == SB_HORZ) {
        bar = m_re->GetHorizontalScrollBar();
        view = (long long)m_rcClient.right - m_rcClient.left;
    }
    if (!bar) return TRUE;
    // The bar scrolls by what does not fit into the view.
    const long long range = (long long)nMaxPos - nMinPos - view;
    // A text of 0 to 1000 in a view of 300 gives a range of 700. In a view of 1000 or more nothing
    // is left to scroll, and the bar is hidden with its old range untouched.
    if (range <= 0) {
        bar->SetVisible(false);
    } else {
        bar->SetVisible(true);
        bar->SetScrollRange(ClampToInt(range));
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT fnBar, INT nPos, WINBOOL /*fRedraw*/)
{
    if (!m_re) return TRUE;
    CScrollBarUI* bar = fnBar == SB_VERT   ? m_re->GetVerticalScrollBar()
                        : fnBar == SB_HORZ ? m_re->GetHorizontalScrollBar()
                                           : nullptr;
    if (bar) bar->SetScrollPos(nPos, true);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, WINBOOL /*fMode*/)
{
    CWindowManagerUI* manager = Manager();
    if (!manager) return;
    // A null rectangle stands for the whole view, not the whole window.
    RECT rc = prc ? *prc : m_rcClient;
    manager->Invalidate(rc);
}

void CTxtWinHost::TxViewChange(WINBOOL /*fUpdate*/)
{
    if (m_re && m_re->OnTxViewChanged()) m_re->Invalidate();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight)
{
    if (!m_re || !m_re->IsCaretEnabled()) return FALSE;
    // Remembered for TxSetCaretPos, which needs the size to work out the areas to repaint. A
    // refused caret leaves the earlier size in place.
    m_iCaretWidth = xWidth;
    m_iCaretHeight = yHeight;
    return ::CreateCaret(ManagerWindow(), hbmp, xWidth, yHeight);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL fShow)
{
    m_bShowCaret = fShow != FALSE;
    if (!m_re) return FALSE;
    return fShow ? ::ShowCaret(ManagerWindow()) : ::HideCaret(ManagerWindow());
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    CWindowManagerUI* manager = Manager();
    if (manager) {
        POINT old = {0, 0};
        ::GetCaretPos(&old);
        // The caret may have been created anew with another size since the last move, so the old
        // place is measured with the last size and the new one with the current size. It has to be
        // read before SetCaretPos below overwrites the position.
        RECT rcOld = {old.x, old.y, old.x + m_iCaretLastWidth, old.y + m_iCaretLastHeight};
        RECT rcNew = {x, y, x + m_iCaretWidth, y + m_iCaretHeight};
        // A layered window shows no system caret: the control draws it, so
        // both places are painted again.
        if (manager->IsLayered()) {
            manager->Invalidate(rcOld);
            manager->Invalidate(rcNew);
        } else if (m_bNeedFreshCaret) {
            // RequestCaretRefresh asks for this single repaint of the old place, and the flag is
            // cleared once it is done. On a layered window the flag is not consumed, as both
            // places are repainted on each move.
            manager->Invalidate(rcOld);
            m_bNeedFreshCaret = false;
        }
    }
    m_iCaretLastWidth = m_iCaretWidth;
    m_iCaretLastHeight = m_iCaretHeight;
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT idTimer, UINT uTimeout)
{
    m_bTimer = true;
    CWindowManagerUI* manager = Manager();
    // Manager() is null whenever m_re is, so the timer is never started for a forgotten control.
    return manager && manager->StartTimer(m_re, idTimer, uTimeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT idTimer)
{
    CWindowManagerUI* manager = Manager();
    if (manager) manager->StopTimer(m_re, idTimer);
    m_bTimer = false;
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT)
{
    // Scrolling shows at the next paint.
}

void CTxtWinHost::TxSetCapture(WINBOOL fCapture)
{
    CWindowManagerUI* manager = Manager();
    if (manager) {
        if (fCapture)
            manager->CaptureMouse();
        else
            manager->ReleaseMouse();
    }
    m_bCaptured = fCapture != FALSE;
}

void CTxtWinHost::TxSetFocus()
{
    if (m_re) m_re->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, WINBOOL /*fText*/)
{
    ::SetCursor(hcur);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt)
{
    return ::ScreenToClient(ManagerWindow(), lppt);
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt)
{
    return ::ClientToScreen(ManagerWindow(), lppt);
}

HRESULT CTxtWinHost::TxActivate(LONG* /*plOldState*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG /*lNewState*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc)
{
    if (!prc) return E_INVALIDARG;
    *prc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc)
{
    if (!prc) return E_INVALIDARG;
    *prc = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    if (!ppCF) return E_INVALIDARG;
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    if (!ppPF) return E_INVALIDARG;
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    if (!pstyle) return E_INVALIDARG;
    *pstyle = m_bTransparent ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength)
{
    if (!plength) return E_INVALIDARG;
    *plength = DWORD(m_cchTextMost);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    if (!pdwScrollBar) return E_INVALIDARG;
    *pdwScrollBar = m_dwStyle & kScrollBarStyles;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch)
{
    if (!pch) return E_INVALIDARG;
    *pch = m_chPasswordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp)
{
    if (!pcp) return E_INVALIDARG;
    *pcp = m_laccelpos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent)
{
    if (!lpExtent) return E_INVALIDARG;
    *lpExtent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW* /*pcf*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT* /*ppf*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    if (!pdwBits) return E_INVALIDARG;
    DWORD bits = 0;
    if (m_bRich) bits |= TXTBIT_RICHTEXT;
    if ((m_dwStyle & ES_MULTILINE) != 0) bits |= TXTBIT_MULTILINE;
    if ((m_dwStyle & ES_READONLY) != 0) bits |= TXTBIT_READONLY;
    if ((m_dwStyle & ES_PASSWORD) != 0) bits |= TXTBIT_USEPASSWORD;
    // The style bit has the opposite sense to the property: ES_NOHIDESEL absent means that the
    // selection is hidden when focus is lost.
    if ((m_dwStyle & ES_NOHIDESEL) == 0) bits |= TXTBIT_HIDESELECTION;
    if (m_bSaveSelection) bits |= TXTBIT_SAVESELECTION;
    if (m_bEnableAutoWordSel) bits |= TXTBIT_AUTOWORDSEL;
    if (m_bWordWrap) bits |= TXTBIT_WORDWRAP;
    if (m_bAllowBeep) bits |= TXTBIT_ALLOWBEEP;
    *pdwBits = bits & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv)
{
    if (iNotify == EN_REQUESTRESIZE) {
        if (pv) {
            const REQRESIZE* request = static_cast<const REQRESIZE*>(pv);
            RECT rc = m_rcClient;
            // The requested right and bottom are used as width and height from the view's own
            // corner: a view at (10, 10) and a request of 200 by 80 give (10, 10, 210, 90). The
            // request is settled here and not passed on to the control.
            rc.right = rc.left + request->rc.right;
            rc.bottom = rc.top + request->rc.bottom;
            SetViewRect(rc);
        }
        return S_OK;
    }
    if (m_re) m_re->OnTxNotify(iNotify, pv);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext()
{
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC /*himc*/) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    if (!lSelBarWidth) return E_INVALIDARG;
    *lSelBarWidth = m_lSelBarWidth;
    return S_OK;
}

void CTxtWinHost::AnnounceBits(DWORD dwMask, DWORD dwBits)
{
    // Before the services exist this does nothing. The value is still in its field, where they
    // will find it when they ask.
    if (m_pServ) m_pServ->OnTxPropertyBitsChange(dwMask, dwBits);
}

void CTxtWinHost::SetViewRect(const RECT& rc)
{
    // Rectangle and extent must both be up to date before the announcement at the end, since the
    // services may query them during that call.
    m_rcClient = rc;
    HDC hDC = TxGetDC();
    const int dpiX = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSX) : kDefaultPixelsPerInch;
    const int dpiY = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : kDefaultPixelsPerInch;
    m_sizelExtent.cx = PixelsToHimetric(m_rcClient.right - m_rcClient.left, dpiX);
    m_sizelExtent.cy = PixelsToHimetric(m_rcClient.bottom - m_rcClient.top, dpiY);
    AnnounceBits(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
}

HRESULT CTxtWinHost::ActivateInPlace(LPCRECT prcClient)
{
    if (!m_pServ) return E_FAIL;
    m_bInplaceActive = true;
    const HRESULT hr = m_pServ->OnTxInPlaceActivate(prcClient);
    if (FAILED(hr)) m_bInplaceActive = false;
    return hr;
}

BOOL CTxtWinHost::SetCursorAtPoint(LPCRECT prc, POINT pt)
{
    RECT rc = prc ? *prc : m_rcClient;
    if (!::PtInRect(&rc, pt)) return FALSE;
    if (m_pServ) {
        // The interface allows a null client rectangle for a control that is active in place. With
        // an explicit rectangle, or when inactive, the tested rectangle itself is passed. PtInRect
        // leaves out the right and bottom edges.
        const RECT* client = (m_bInplaceActive && !prc) ? nullptr : &rc;
        m_pServ->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, TxGetDC(), nullptr, client, pt.x, pt.y);
    }
    return TRUE;
}

void CTxtWinHost::SetTransparent(bool bTransparent)
{
    m_bTransparent = bTransparent;
    AnnounceBits(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetRichText(bool bRich)
{
    m_bRich = bRich;
    AnnounceBits(TXTBIT_RICHTEXT, bRich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetMultiLine(bool bMultiLine)
{
    if (bMultiLine)
        m_dwStyle |= ES_MULTILINE;
    else
        m_dwStyle &= ~DWORD(ES_MULTILINE);
    AnnounceBits(TXTBIT_MULTILINE, bMultiLine ? TXTBIT_MULTILINE : 0);
}

void CTxtWinHost::SetUsePassword(bool bUsePassword)
{
    AnnounceBits(TXTBIT_USEPASSWORD, bUsePassword ? TXTBIT_USEPASSWORD : 0);
}

void CTxtWinHost::SetVerticalScrollStyle(bool bOn)
{
    if (bOn) {
        m_dwStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
    } else {
        m_dwStyle &= ~DWORD(WS_VSCROLL);
        // ES_DISABLENOSCROLL is shared by both directions, so it is dropped only when the other
        // scroll bar style is off too.
        if ((m_dwStyle & WS_HSCROLL) == 0) m_dwStyle &= ~DWORD(ES_DISABLENOSCROLL);
    }
}

void CTxtWinHost::SetHorizontalScrollStyle(bool bOn)
{
    if (bOn) {
        m_dwStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
    } else {
        m_dwStyle &= ~DWORD(WS_HSCROLL);
        if ((m_dwStyle & WS_VSCROLL) == 0) m_dwStyle &= ~DWORD(ES_DISABLENOSCROLL);
    }
}

void CTxtWinHost::SetAutoVerticalScroll(bool bOn)
{
    if (bOn)
        m_dwStyle |= ES_AUTOVSCROLL;
    else
        m_dwStyle &= ~DWORD(ES_AUTOVSCROLL);
}

void CTxtWinHost::SetAutoHorizontalScroll(bool bOn)
{
    if (bOn)
        m_dwStyle |= ES_AUTOHSCROLL;
    else
        m_dwStyle &= ~DWORD(ES_AUTOHSCROLL);
}

void CTxtWinHost::SetFont(HFONT hFont)
{
    if (!hFont || !m_re) return;
    HDC hDC = TxGetDC();
    // Unlike Init, which always computes at 96 pixels per inch, this uses the paint device's
    // vertical resolution. If the font cannot be read, the old format stays and nothing is
    // announced.
    if (!MakeCharFormat(hFont, hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : kDefaultPixelsPerInch)) return;
    AnnounceBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetTextColor(DWORD argb)
{
    m_cf.crTextColor = TextColorRef(argb);
    AnnounceBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetMaxLength(LONG cchMax)
{
    m_cchTextMost = cchMax > 0 ? cchMax : kDefaultMaxLength;
    AnnounceBits(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

}  // namespace VexaUI
