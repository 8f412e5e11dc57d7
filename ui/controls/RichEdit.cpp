// The rich edit: settings, text through the text services, layout and
// painting, the message filter, events, notifications and scrolling.
#include "ui/controls/RichEdit.h"

#include <imm.h>
#include <windowsx.h>

#include <cwchar>
#include <vector>

#include "ui/controls/CaretTimer.h"
#include "ui/controls/ControlImage.h"
#include "ui/controls/TxtWinHost.h"
#include "ui/core/ClipScope.h"
#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"

namespace VexaUI {

namespace {

// The top byte is the alpha, so the default tip colour is an opaque grey.
const DWORD kDefaultTipColor = 0xFF8E8E8E;
// Mouse messages as the filter counts them (WM_MOUSEMOVE to WM_MOUSEWHEEL's
// neighbours), and the keyboard ones.
const UINT kMouseFirst = 0x200;
// The range takes in the wheel (0x20A) and the extra buttons (0x20B to 0x20D), but not the
// horizontal wheel (0x20E).
const UINT kMouseLast = 0x20D;
// WM_KEYDOWN, WM_KEYUP, WM_CHAR and the WM_SYS variants fall inside this range.
// WM_IME_STARTCOMPOSITION (0x10D) lies outside and has its own branch in FilterMessage.
const UINT kKeyFirst = 0x100;
const UINT kKeyLast = 0x108;

bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= kMouseFirst && uMsg <= kMouseLast;
}

bool IsKeyMessage(UINT uMsg)
{
    return uMsg >= kKeyFirst && uMsg <= kKeyLast;
}

// Hexadecimal ARGB after any leading blanks or control characters and one '#'.
DWORD ParseTextColor(LPCWSTR value)
{
    while (*value != L'\0' && *value <= L' ') ++value;
    if (*value == L'#') ++value;
    // Reading stops at the first character that is not a hexadecimal digit, and text without
    // digits gives 0. "#FF8000" gives 0x00FF8000, which Opaque later turns into 0xFFFF8000.
    return DWORD(wcstoul(value, nullptr, 16));
}

// A colour of six hexadecimal digits is opaque.
DWORD Opaque(DWORD argb)
{
    // 0 stays 0 and a colour with an alpha of its own is kept: 0x80FF0000 is returned unchanged,
    // while 0x00FF0000 becomes 0xFFFF0000.
    return (argb != 0 && (argb & 0xFF000000) == 0) ? (argb | 0xFF000000) : argb;
}

// Moves each edge inwards by its own amount: {10,10,110,60} by {5,2,5,2} gives {15,12,105,58}.
// Nothing is clamped, so amounts larger than the rectangle turn it inside out.
RECT Deflate(RECT rc, const RECT& by)
{
    rc.left += by.left;
    rc.top += by.top;
    rc.right -= by.right;
    rc.bottom -= by.bottom;
    return rc;
}

}  // namespace

// There is no text host until OnInit. Until then the setters only record their values in these
// members, and every use of m_pTwh has to allow for null.
CRichEditUI::CRichEditUI()
    : m_pTwh(nullptr),
      m_bVScrollBarFixing(false),
      m_bWantTab(true),
      m_bWantReturn(true),
      m_bWantCtrlReturn(true),
      m_bTransparent(true),
      m_bRich(true),
      m_bReadOnly(false),
      m_dwTextColor(0),
      m_iFont(-1),
      m_iLimitText(32767),
      m_lTwhStyle(ES_MULTILINE),
      m_bShowCaret(true),
      m_bDrawCaret(true),
      m_bInited(false),
      m_rcTextPadding{0, 0, 0, 0},
      m_dwTipColor(kDefaultTipColor)
{
}

CRichEditUI::~CRichEditUI()
{
    if (m_pTwh) {
        // The manager must stop calling FilterMessage on this object before it goes away. OnInit
        // adds the filter only when a host was made, so the removal sits under the same condition.
        if (m_pManager) m_pManager->RemoveMessageFilter(this);
        CTxtWinHost* host = m_pTwh;
        // Cleared before the release, so a call that comes back into this control during it finds
        // no host.
        m_pTwh = nullptr;
        host->ReleaseFromOwner();
    }
}

LPCWSTR CRichEditUI::GetTypeName() const
{
    return L"RichEdit";
}

void* CRichEditUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"RichEdit") == 0) return static_cast<CRichEditUI*>(this);
    return CContainerUI::QueryByName(pstrName);
}

UINT CRichEditUI::GetInputFlags()
{
    // A disabled edit asks for neither a tab stop nor the cursor.
    return IsEnabled() ? (ControlFlagTabStop | ControlFlagCursor) : 0;
}

bool CRichEditUI::IsWantTab()
{
    return m_bWantTab;
}

// Nearly all traffic to the text services passes through here. Without a host it returns S_FALSE
// and leaves *plresult alone, which is why callers start their result at 0 and can be used before
// OnInit.
HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) const
{
    LRESULT ignored = 0;
    if (!plresult) plresult = &ignored;
    if (!m_pTwh) return S_FALSE;
    if (msg == WM_KEYDOWN && wparam == VK_RETURN) {
        // Enter becomes a "return" notification instead of a line break when it is not wanted.
        // With m_bWantReturn on and m_bWantCtrlReturn off, plain Enter goes to the text and
        // Ctrl+Enter notifies. S_OK makes the filter count the key as handled.
        if (!m_bWantReturn || (::GetKeyState(VK_CONTROL) < 0 && !m_bWantCtrlReturn)) {
            if (m_pManager) m_pManager->RaiseNotification(const_cast<CRichEditUI*>(this), L"return");
            return S_OK;
        }
    }
    // A listener reached from inside the text services may destroy this
    // control; the host (and with it the text services) lives until the
    // call has returned.
    CTxtWinHost* host = m_pTwh;
    host->AddRef();
    const HRESULT hr = host->GetTextServices()->TxSendMessage(msg, wparam, lparam, plresult);
    host->Release();
    return hr;
}

bool CRichEditUI::OnTxViewChanged()
{
    return true;
}

long CRichEditUI::GetTextLength(DWORD dwFlags) const
{
    // Code page 1200 is UTF-16, matching the wchar_t buffer that GetText fills.
    GETTEXTLENGTHEX request = {dwFlags, 1200};
    LRESULT length = 0;
    TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0, &length);
    return long(length);
}

CUIString CRichEditUI::GetText() const
{
    const long length = GetTextLength(GTL_DEFAULT);
    if (length <= 0) return CUIString();
    // One extra character for the terminator; the buffer starts zeroed, so it is a valid string
    // even if nothing is written to it.
    std::vector<wchar_t> text(size_t(length) + 1, L'\0');
    GETTEXTEX request = {};
    // cb counts bytes including the terminator: a text of 5 characters needs (5 + 1) * 2 = 12.
    // Both the length and the text are requested with default flags, so neither expands line
    // breaks to CR LF and the two sizes agree.
    request.cb = DWORD((length + 1) * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    LRESULT result = 0;
    TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(text.data()), &result);
    return CUIString(text.data());
}

void CRichEditUI::SetText(LPCWSTR pstrText)
{
    const bool changed = !(m_sText == pstrText);
    // Stored before the text services are touched, because OnTxNotify compares their text with
    // this member. Before OnInit this is all that happens, and OnInit hands the stored text to the
    // new host.
    m_sText = pstrText;
    if (!m_pTwh) return;
    // Selects everything, so the replacement that follows takes the place of the whole text.
    SetSel(0, -1);
    // The text services' own EN_CHANGE finds the stored text already equal.
    ReplaceSel(pstrText ? pstrText : L"", false);
    if (changed && m_pManager) m_pManager->RaiseNotification(this, L"textchanged");
}

int CRichEditUI::SetSel(long nStartChar, long nEndChar)
{
    CHARRANGE range = {nStartChar, nEndChar};
    LRESULT result = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    return int(result);
}

void CRichEditUI::SetSelNone()
{
    // A start of -1 drops the selection instead of setting one.
    SetSel(-1, 0);
}

void CRichEditUI::ReplaceSel(LPCWSTR lpszNewText, bool bCanUndo)
{
    LRESULT result = 0;
    TxSendMessage(EM_REPLACESEL, bCanUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(lpszNewText), &result);
}

int CRichEditUI::AppendText(LPCWSTR pstrText, bool bCanUndo)
{
    // Moves the insertion point to the end with nothing selected, so the replacement adds text and
    // overwrites none. The caller's own selection is not restored.
    const int result = SetSel(-1, -1);
    ReplaceSel(pstrText, bCanUndo);
    return result;
}

DWORD CRichEditUI::GetEventMask() const
{
    LRESULT result = 0;
    TxSendMessage(EM_GETEVENTMASK, 0, 0, &result);
    return DWORD(result);
}

// Replaces the whole mask and returns the previous one. To add an event, combine it with
// GetEventMask as OnInit does; leaving out ENM_CHANGE would stop the "textchanged" notifications
// for typing.
DWORD CRichEditUI::SetEventMask(DWORD dwEventMask)
{
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, dwEventMask, &result);
    return DWORD(result);
}

bool CRichEditUI::SetSelectionCharFormat(CHARFORMAT2W& cf)
{
    if (!m_pTwh) return false;
    // The size tells the text services which version of the structure they are given, so it is
    // filled in here; the caller sets dwMask and the fields it names.
    cf.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf), &result);
    return result == 1;
}

void CRichEditUI::Copy()
{
    LRESULT result = 0;
    TxSendMessage(WM_COPY, 0, 0, &result);
}

void CRichEditUI::Paste()
{
    LRESULT result = 0;
    TxSendMessage(WM_PASTE, 0, 0, &result);
}

// Like the setters after it, this stores the value first and passes it on only when a host exists,
// so a setting may arrive before or after OnInit.
void CRichEditUI::SetTransparent(bool bTransparent)
{
    m_bTransparent = bTransparent;
    if (m_pTwh) m_pTwh->SetTransparent(bTransparent);
}

void CRichEditUI::SetRich(bool bRich)
{
    m_bRich = bRich;
    if (m_pTwh) m_pTwh->SetRichText(bRich);
}

void CRichEditUI::SetFont(int index)
{
    // The index is kept as well as passed on: the tip text and the input method's composition font
    // look it up again by m_iFont.
    m_iFont = index;
    if (m_pTwh && m_pManager) m_pTwh->SetFont(m_pManager->GetFont(index));
}

void CRichEditUI::SetTextColor(DWORD dwTextColor)
{
    // Completed before the comparison, so 0x00FF0000 and 0xFFFF0000 count as the same colour and
    // setting one after the other does nothing.
    dwTextColor = Opaque(dwTextColor);
    if (m_dwTextColor == dwTextColor) return;
    m_dwTextColor = dwTextColor;
    if (m_pTwh) m_pTwh->SetTextColor(dwTextColor);
}

void CRichEditUI::SetMaxChars(int nMax)
{
    m_iLimitText = nMax;
    if (m_pTwh) m_pTwh->SetMaxLength(nMax);
}

void CRichEditUI::SetPassword(bool bPassword)
{
    if (bPassword)
        m_lTwhStyle |= ES_PASSWORD;
    else
        m_lTwhStyle &= ~DWORD(ES_PASSWORD);
    if (m_pTwh) {
        // The host receives both the new style word and the password switch, while m_lTwhStyle
        // keeps the setting for a host made later.
        m_pTwh->SetStyle(m_lTwhStyle);
        m_pTwh->SetUsePassword(bPassword);
    }
}

void CRichEditUI::SetMultiLine(bool bMultiLine)
{
    if (bMultiLine)
        m_lTwhStyle |= ES_MULTILINE;
    else
        m_lTwhStyle &= ~DWORD(ES_MULTILINE);
    if (m_pTwh) m_pTwh->SetMultiLine(bMultiLine);
}

void CRichEditUI::SetVerticalScrollStyle(bool bOn)
{
    if (bOn) {
        m_lTwhStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
    } else {
        m_lTwhStyle &= ~DWORD(WS_VSCROLL);
        // ES_DISABLENOSCROLL is shared by both scroll directions, so it goes only when the other
        // one is off too. With both on, turning the vertical one off keeps it; turning the
        // horizontal one off as well removes it.
        if ((m_lTwhStyle & WS_HSCROLL) == 0) m_lTwhStyle &= ~DWORD(ES_DISABLENOSCROLL);
    }
    if (m_pTwh) m_pTwh->SetVerticalScrollStyle(bOn);
}

void CRichEditUI::SetHorizontalScrollStyle(bool bOn)
{
    if (bOn) {
        m_lTwhStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
    } else {
        m_lTwhStyle &= ~DWORD(WS_HSCROLL);
        if ((m_lTwhStyle & WS_VSCROLL) == 0) m_lTwhStyle &= ~DWORD(ES_DISABLENOSCROLL);
    }
    if (m_pTwh) m_pTwh->SetHorizontalScrollStyle(bOn);
}

void CRichEditUI::SetAutoVerticalScroll(bool bOn)
{
    if (bOn)
        m_lTwhStyle |= ES_AUTOVSCROLL;
    else
        m_lTwhStyle &= ~DWORD(ES_AUTOVSCROLL);
    if (m_pTwh) m_pTwh->SetAutoVerticalScroll(bOn);
}

void CRichEditUI::SetAutoHorizontalScroll(bool bOn)
{
    if (bOn)
        m_lTwhStyle |= ES_AUTOHSCROLL;
    else
        m_lTwhStyle &= ~DWORD(ES_AUTOHSCROLL);
    if (m_pTwh) m_pTwh->SetAutoHorizontalScroll(bOn);
}

void CRichEditUI::SetCaretEnabled(bool bEnabled)
{
    if (m_bShowCaret == bEnabled) return;
    m_bShowCaret = bEnabled;
    // The host is told as well as the flag being changed, since Paint asks the host, not
    // m_bShowCaret, whether a caret is to be drawn.
    if (m_pTwh) m_pTwh->TxShowCaret(bEnabled);
    Invalidate();
}

void CRichEditUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

void CRichEditUI::SetTipValue(LPCWSTR pStrTipValue)
{
    if (m_sTipValue == pStrTipValue) return;
    m_sTipValue = pStrTipValue;
    Invalidate();
}

void CRichEditUI::SetTipColor(DWORD dwColor)
{
    dwColor = Opaque(dwColor);
    if (m_dwTipColor == dwColor) return;
    m_dwTipColor = dwColor;
    Invalidate();
}

void CRichEditUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diFocused, pStrImage);
}

void CRichEditUI::SetDisabledImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diDisabled, pStrImage);
}

void CRichEditUI::OnInit()
{
    // The host, filter and timer are set up once; a second call would replace the host pointer
    // without releasing the first.
    if (m_bInited) return;
    CREATESTRUCTW cs = {};
    // The style word and text collected by the setters so far reach the host through this
    // structure.
    cs.style = LONG(m_lTwhStyle);
    cs.lpszName = m_sText.GetData();
    CreateTextHost(this, &cs, &m_pTwh);
    if (m_pTwh) {
        if (m_bTransparent) m_pTwh->SetTransparent(true);
        LRESULT result = 0;
        // 0 turns off all language options of the text services, among them the automatic change
        // of font to suit the characters typed.
        m_pTwh->GetTextServices()->TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &result);
        m_pTwh->ActivateInPlace(nullptr);
        if (m_pManager) {
            m_pManager->AddMessageFilter(this);
            // A layered window draws its caret itself, so it needs its own blink timer, running at
            // the system's blink rate. HandleEvent toggles m_bDrawCaret at each tick.
            if (m_pManager->IsLayered()) m_pManager->StartTimer(this, TIMER_CARET, ::GetCaretBlinkTime());
        }
        // Without ENM_CHANGE the text services would not report edits, and m_sText would no longer
        // follow what the user types.
        SetEventMask(GetEventMask() | ENM_CHANGE);
    }
    // Set even when no host could be made, so creation is attempted once.
    m_bInited = true;
}

void CRichEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    // The scroll bar attributes are needed twice: the style word configures the text services, and
    // the container handles the same name for its own side.
    if (name == L"vscrollbar") {
        SetVerticalScrollStyle(IsTrue(pstrValue));
        CContainerUI::SetAttribute(pstrName, pstrValue);
    } else if (name == L"autovscroll") {
        SetAutoVerticalScroll(IsTrue(pstrValue));
        CContainerUI::SetAttribute(pstrName, pstrValue);
    } else if (name == L"hscrollbar") {
        SetHorizontalScrollStyle(IsTrue(pstrValue));
        CContainerUI::SetAttribute(pstrName, pstrValue);
    } else if (name == L"autohscroll") {
        SetAutoHorizontalScroll(IsTrue(pstrValue));
    } else if (name == L"wanttab") {
        SetWantTab(IsTrue(pstrValue));
    } else if (name == L"wantreturn") {
        SetWantReturn(IsTrue(pstrValue));
    } else if (name == L"wantctrlreturn") {
        SetWantCtrlReturn(IsTrue(pstrValue));
    } else if (name == L"transparent") {
        SetTransparent(IsTrue(pstrValue));
    } else if (name == L"rich") {
        SetRich(IsTrue(pstrValue));
    } else if (name == L"multiline") {
        // Unlike the other switches, this one is turned off only by exactly "false"; any other
        // value, an empty one included, means multi-line.
        SetMultiLine(wcscmp(pstrValue, L"false") != 0);
    } else if (name == L"readonly") {
        // Only the style word: it reaches the text services when they are made.
        if (IsTrue(pstrValue)) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
    } else if (name == L"password") {
        SetPassword(IsTrue(pstrValue));
    } else if (name == L"align") {
        // Left alignment has no style bit, so it is set by clearing the other two. The words are
        // searched for in turn and a later match wins: "left center" ends up centred. Only the
        // stored style word changes here.
        if (wcsstr(pstrValue, L"left")) m_lTwhStyle &= ~DWORD(ES_CENTER | ES_RIGHT);
        if (wcsstr(pstrValue, L"center")) {
            m_lTwhStyle &= ~DWORD(ES_RIGHT);
            m_lTwhStyle |= ES_CENTER;
        }
        if (wcsstr(pstrValue, L"right")) {
            m_lTwhStyle &= ~DWORD(ES_CENTER);
            m_lTwhStyle |= ES_RIGHT;
        }
    } else if (name == L"font") {
        SetFont(_wtoi(pstrValue));
    } else if (name == L"textcolor") {
        SetTextColor(ParseTextColor(pstrValue));
    } else if (name == L"textpadding") {
        SetTextPadding(ParseRectValue(pstrValue));
    } else if (name == L"maxchar") {
        SetMaxChars(_wtoi(pstrValue));
    } else if (name == L"focusedimage") {
        SetFocusedImage(pstrValue);
    } else if (name == L"disabledimage") {
        SetDisabledImage(pstrValue);
    } else if (name == L"showcaret") {
        SetCaretEnabled(IsTrue(pstrValue));
    } else if (name == L"tipvalue") {
        SetTipValue(pstrValue);
    } else if (name == L"tipcolor") {
        SetTipColor(ParseTextColor(pstrValue));
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

CUISize CRichEditUI::MeasureSize(SIZE szAvailable)
{
    // The control's measurement is used instead of the container's, so neither the children nor
    // the length of the text affect the size.
    return CControlUI::MeasureSize(szAvailable);
}

LONG CRichEditUI::NaturalHeight(LONG width) const
{
    if (!m_pTwh || !m_pManager) return 0;
    LONG height = 0;
    const SIZEL extent = {-1, -1};
    // The width is passed by address and may be changed by the call; it is this function's own
    // copy, so the caller's value is unaffected.
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr, nullptr,
                                                TXTNS_FITTOCONTENT, &extent, &width, &height);
    return height;
}

void CRichEditUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    CScrollBarUI* vertical = m_pVerticalScrollBar;
    CScrollBarUI* horizontal = m_pHorizontalScrollBar;
    // A scroll range belongs to the size it was measured for. It is dropped when the size changes,
    // so that the stale range does not stretch the content rectangle below. This has to come
    // before the base call, while m_rcItem still holds the old size.
    if (rc.right - rc.left != m_rcItem.right - m_rcItem.left && IsBarShown(horizontal)) horizontal->SetScrollRange(0);
    if (rc.bottom - rc.top != m_rcItem.bottom - m_rcItem.top && IsBarShown(vertical)) vertical->SetScrollRange(0);

    // Passes over the container's arrangement, because this method places the bars and children
    // itself.
    CControlUI::Arrange(rc, bNeedInvalidate);

    // R becomes the whole scrolled content and V the part of it that shows. With {0,0,200,100}
    // inside the inset and a vertical bar 16 wide at position 30 of range 80, R is
    // {0,-30,184,150}, which is 100 + 80 high, and V is {0,0,184,100}.
    RECT R = Deflate(m_rcItem, m_rcInset);
    RECT V = R;
    // Remembered from before SetViewRect, to recognise a bar that was hidden during that call.
    const bool verticalShown = IsBarShown(vertical);
    if (verticalShown) {
        R.top -= vertical->GetScrollPos();
        R.bottom += vertical->GetScrollRange() - vertical->GetScrollPos();
        R.right -= vertical->GetFixedWidth();
        V.right -= vertical->GetFixedWidth();
    }
    if (IsBarShown(horizontal)) {
        R.left -= horizontal->GetScrollPos();
        R.right += horizontal->GetScrollRange() - horizontal->GetScrollPos();
        R.bottom -= horizontal->GetFixedHeight();
        V.bottom -= horizontal->GetFixedHeight();
    }

    if (m_pTwh) {
        const RECT T = Deflate(R, m_rcTextPadding);
        m_pTwh->SetViewRect(Deflate(V, m_rcTextPadding));
        // The text services may have hidden the bar at the new size; a text
        // that still does not fit keeps it.
        if (vertical && ((verticalShown && !vertical->IsVisible()) || m_bVScrollBarFixing)) {
            // Measured with the bar's width added back, that is, as if the bar were absent. Text
            // that fits at that width does not need the bar.
            const LONG height = NaturalHeight((T.right - T.left) + vertical->GetFixedWidth());
            if (height > T.bottom - T.top) {
                vertical->SetVisible(true);
                vertical->SetScrollPos(0, true);
                // Marks the bar as forced on by the layout. While it is set, each layout checks
                // the text again, and Paint requests a layout once the text fits.
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                vertical->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }

    // Asked again instead of using verticalShown, since the steps above may have shown or hidden
    // the bar. The bars take the strips just outside V, which were cut from it earlier.
    if (IsBarShown(vertical))
        vertical->Arrange(RECT{V.right, V.top, V.right + vertical->GetFixedWidth(), V.bottom}, false);
    if (IsBarShown(horizontal))
        horizontal->Arrange(RECT{V.left, V.bottom, V.right, V.bottom + horizontal->GetFixedHeight()}, false);

    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (!control->IsVisible()) continue;
        if (control->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        // Children fill the whole content rectangle, not only the visible part, so they move along
        // with the scroll position.
        int cx = R.right - R.left;
        if (cx < control->GetMinWidth()) cx = control->GetMinWidth();
        // The maximum is applied last and so wins over a larger minimum: for a width of 184, a
        // minimum of 200 and a maximum of 150 give 150.
        if (cx > control->GetMaxWidth()) cx = control->GetMaxWidth();
        int cy = R.bottom - R.top;
        if (cy < control->GetMinHeight()) cy = control->GetMinHeight();
        if (cy > control->GetMaxHeight()) cy = control->GetMaxHeight();
        control->Arrange(RECT{R.left, R.top, R.left + cx, R.top + cy}, false);
    }
}

void CRichEditUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CContainerUI::Move(dx, dy, bNeedInvalidate);
    if (!m_pTwh) return;
    // The host's view rectangle does not move with the control, so it is worked out again from the
    // new position, using the same insets, bars and padding as in Arrange.
    RECT rc = Deflate(Deflate(m_rcItem, m_rcInset), m_rcTextPadding);
    if (IsBarShown(m_pVerticalScrollBar)) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsBarShown(m_pHorizontalScrollBar)) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    m_pTwh->SetViewRect(rc);
}

// Paints back to front: the control itself, text, tip, children, drawn caret, bars. False means
// that pStopControl was reached and the caller must stop painting too; true lets it go on, also
// when nothing here needed painting.
bool CRichEditUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp;
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CClipScope clip;
    CClipScope::ClipToRect(hDC, rcTemp, clip);
    CControlUI::Paint(hDC, rcPaint, pStopControl);

    if (m_pTwh) {
        RECT rcView = m_pTwh->GetViewRect();
        RECT rcUpdate = rcPaint;
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr,
                                          reinterpret_cast<LPCRECTL>(&rcView), nullptr, &rcUpdate, nullptr, 0,
                                          TXTVIEW_ACTIVE);
        // A bar the layout forced on is released once the text fits.
        if (m_bVScrollBarFixing && m_pVerticalScrollBar) {
            // The same measurement as in Arrange, at the width the text would have without the
            // bar, so both reach the same decision. The bar is not hidden here; the requested
            // layout does that.
            const LONG width = (rcView.right - rcView.left) + m_pVerticalScrollBar->GetFixedWidth();
            if (NaturalHeight(width) <= rcView.bottom - rcView.top) RequestLayout();
        }
        // The tip shows only while the text services hold no text, whether or not the edit has the
        // focus.
        if (!m_sTipValue.IsEmpty() && GetTextLength(GTL_DEFAULT) == 0) {
            // DT_VCENTER without DT_SINGLELINE: the tip starts at the top.
            CRenderer::DrawPlainText(hDC, m_pManager, rcView, m_sTipValue.GetData(), m_dwTipColor, m_iFont, DT_VCENTER);
        }
    }

    if (!m_items.IsEmpty()) {
        const RECT client = ClientArea();
        RECT rcInner;
        if (::IntersectRect(&rcInner, &rcPaint, &client)) {
            CClipScope childClip;
            CClipScope::ClipToRect(hDC, rcInner, childClip);
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                // Tested before visibility, so a hidden stop control ends the painting as well.
                if (control == pStopControl) return false;
                if (!control->IsVisible()) continue;
                if (!::IntersectRect(&rcTemp, &rcPaint, &control->GetPos())) continue;
                if (control->IsFloat()) {
                    if (!::IntersectRect(&rcTemp, &m_rcItem, &control->GetPos())) continue;
                    // A floating child may reach beyond the client area, so it is painted under
                    // the clip of the whole control. The narrower clip must be back before the
                    // next child, and also before an early return.
                    CClipScope::UseOldClip(hDC, childClip);
                    const bool go = control->PaintWithCover(hDC, rcPaint, pStopControl);
                    CClipScope::UseNewClip(hDC, childClip);
                    if (!go) return false;
                } else {
                    if (!::IntersectRect(&rcTemp, &client, &control->GetPos())) continue;
                    if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
                }
            }
        } else {
            // The area to paint misses the client area, so ordinary children cannot show in it,
            // but floating ones over the border or a bar still can.
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* control = static_cast<CControlUI*>(m_items[i]);
                if (control == pStopControl) return false;
                if (!control->IsVisible() || !control->IsFloat()) continue;
                if (!::IntersectRect(&rcTemp, &rcPaint, &control->GetPos())) continue;
                if (!::IntersectRect(&rcTemp, &m_rcItem, &control->GetPos())) continue;
                if (!control->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
            }
        }
    }

    // A layered window has no system caret: draw it.
    if (m_pTwh && m_pTwh->IsCaretShown() && m_pManager && m_pManager->IsLayered() && IsFocused() && m_bDrawCaret) {
        // The system still keeps a caret position for the window, although the caret itself is not
        // visible there.
        POINT pt = {0, 0};
        ::GetCaretPos(&pt);
        if (::PtInRect(&m_rcItem, pt)) {
            const RECT line = {pt.x, pt.y, pt.x, pt.y + m_pTwh->GetCaretHeight()};
            CRenderer::DrawLine(hDC, line, m_pTwh->GetCaretWidth(), m_dwTextColor, PS_SOLID);
        }
    }

    // The bars come last, so they lie over the text and the children. Either may be null.
    CControlUI* bars[2] = {m_pVerticalScrollBar, m_pHorizontalScrollBar};
    for (CControlUI* bar : bars) {
        if (!bar) continue;
        if (bar == pStopControl) return false;
        if (!bar->IsVisible() || !::IntersectRect(&rcTemp, &rcPaint, &bar->GetPos())) continue;
        if (!bar->PaintWithCover(hDC, rcPaint, pStopControl)) return false;
    }
    return true;
}

void CRichEditUI::PaintStateImage(HDC hDC)
{
    // The focused image comes first; the disabled one is tried only when no focused image was
    // drawn.
    if (IsFocused() && DrawImage(hDC, m_diFocused)) return;
    if (!IsEnabled()) DrawImage(hDC, m_diDisabled);
}

void CRichEditUI::PlaceComposition()
{
    if (!m_pManager || !m_pTwh) return;
    const HWND hWnd = m_pManager->GetWindowHandle();
    POINT pt = {0, 0};
    ::GetCaretPos(&pt);
    HIMC himc = ::ImmGetContext(hWnd);
    if (!himc) return;
    COMPOSITIONFORM form = {};
    form.dwStyle = CFS_FORCE_POSITION;
    // The composition starts just right of the caret, so it does not cover it.
    form.ptCurrentPos.x = pt.x + m_pTwh->GetCaretWidth();
    form.ptCurrentPos.y = pt.y;
    ::ImmSetCompositionWindow(himc, &form);
    LOGFONTW lf = {};
    // Gives the composition the font of the edit, so text being composed looks like the text
    // around it. Without a usable font the input method keeps its own.
    HFONT font = m_pManager->GetFont(m_iFont);
    if (font && ::GetObjectW(font, sizeof(lf), &lf) != 0) ::ImmSetCompositionFontW(himc, &lf);
    ::ImmReleaseContext(hWnd, himc);
}

void CRichEditUI::TrackContextMenu()
{
    const HWND hWnd = m_pManager->GetWindowHandle();
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    ::AppendMenuW(menu, MF_STRING, kRichEditMenuCopy, L"复制(&C)");
    ::AppendMenuW(menu, MF_STRING, kRichEditMenuPaste, L"粘贴(&P)");
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::SetForegroundWindow(hWnd);
    // TPM_RETURNCMD makes the call wait for the choice and return its identifier, instead of
    // sending a command to the window. Dismissing the menu returns 0, which matches neither entry.
    const UINT command = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD, pt.x, pt.y, 0, hWnd, nullptr));
    ::DestroyMenu(menu);
    if (command == kRichEditMenuCopy)
        Copy();
    else if (command == kRichEditMenuPaste)
        Paste();
}

// Sees window messages ahead of the framework's events. Leaving bHandled alone and returning 0
// lets a message continue on its normal way; setting it claims the message for the text services.
LRESULT CRichEditUI::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (!IsVisible() || !IsEnabled() || !m_pTwh || !m_pManager) return 0;
    if (!IsMouseEnabled() && IsMouseMessage(uMsg)) return 0;
    // A plain wheel scrolls through the framework.
    if (uMsg == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0) return 0;

    bool bWasHandled = true;
    if (IsMouseMessage(uMsg) || uMsg == WM_SETCURSOR) {
        if (!m_pTwh->IsCaptured() && uMsg >= WM_MOUSEMOVE && uMsg <= WM_RBUTTONUP) {
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Another control may lie over this one, so the message is taken only when this
            // control is the one found at the point. During a capture the test is skipped, so a
            // selection drag can go on outside.
            if (m_pManager->FindControlAt(pt) != this) return 0;
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_SETCURSOR carries no position in lParam, so the cursor is asked for. The wheel
        // message carries screen coordinates, which have to be converted like the cursor's before
        // the comparison with the view.
        if (uMsg == WM_SETCURSOR) {
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_pManager->GetWindowHandle(), &pt);
        } else if (uMsg == WM_MOUSEWHEEL) {
            ::ScreenToClient(m_pManager->GetWindowHandle(), &pt);
        }
        const RECT rcView = m_pTwh->GetViewRect();
        // A capture held by the host keeps the mouse wherever it goes, while one held through the
        // manager for something else keeps it away from the text.
        const bool hit = m_pTwh->IsCaptured() || (::PtInRect(&rcView, pt) && !m_pManager->IsMouseCaptured());
        if (!hit) return 0;
        if (uMsg == WM_SETCURSOR) {
            // The text services see the message, but it is not claimed, so the usual cursor
            // handling still follows.
            bWasHandled = false;
        } else if (uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDOWN) {
            // The window needs the keyboard focus before its control can receive keys. A window
            // marked as not activating is left without it, and only the control's focus is set.
            if (!m_pManager->IsNoActivate()) ::SetFocus(m_pManager->GetWindowHandle());
            SetFocus();
        }
    } else if (IsKeyMessage(uMsg)) {
        if (!IsFocused()) return 0;
    } else if (uMsg == WM_IME_STARTCOMPOSITION) {
        // Only positions the input method's window. The message is not claimed, so composition
        // itself proceeds as usual.
        if (IsFocused()) PlaceComposition();
        return 0;
    } else if (uMsg == WM_CONTEXTMENU) {
        if (IsContextMenuUsed()) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ScreenToClient(m_pManager->GetWindowHandle(), &pt);
            // The menu opens only when this control is the one under the point, which arrives in
            // screen coordinates.
            if (m_pManager->FindControlAt(pt) != this) return 0;
            TrackContextMenu();
        }
    } else if (uMsg == WM_HELP) {
        bWasHandled = false;
    } else {
        return 0;
    }

    // The host stays alive through the call, also when a listener reached
    // from it destroys this control; only locals are used afterwards.
    CTxtWinHost* host = m_pTwh;
    host->AddRef();
    LRESULT lResult = 0;
    const HRESULT hr = TxSendMessage(uMsg, wParam, lParam, &lResult);
    // Read while the extra reference still holds the host, since Release may destroy it.
    const bool captured = host->IsCaptured();
    host->Release();
    // S_OK claims the message unless its branch above ruled that out. Keyboard messages are
    // claimed even when the text services decline them, so a focused edit keeps its keys. Declined
    // mouse messages are claimed only during a capture.
    if (hr == S_OK)
        bHandled = bWasHandled;
    else if (IsKeyMessage(uMsg) || uMsg == WM_CHAR || uMsg == WM_IME_CHAR)
        bHandled = bWasHandled;
    else if (IsMouseMessage(uMsg) && captured)
        bHandled = bWasHandled;
    return lResult;
}

void CRichEditUI::HandleEvent(TUIEvent& event)
{
    // With the mouse disabled, the event goes to the parent as if this control were not there; a
    // control without a parent uses the basic handling.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    LRESULT result = 0;
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (IsEnabled() && m_pTwh && m_pTwh->SetCursorAtPoint(nullptr, event.ptMouse)) return;
        break;
    case UIEVENT_WINDOWSIZE:
        // The window's size change continues to the container afterwards.
        if (m_pTwh) m_pTwh->RequestCaretRefresh();
        break;
    case UIEVENT_SETFOCUS:
        if (m_pTwh) {
            // The text services are made active in place before the focus message, which they act
            // on only in that state.
            m_pTwh->ActivateInPlace(nullptr);
            TxSendMessage(WM_SETFOCUS, 0, 0, &result);
        }
        // Focus events end here and do not reach the container, so the flag and the repaint are
        // taken care of in this place.
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        if (m_pTwh) {
            m_pTwh->ActivateInPlace(nullptr);
            TxSendMessage(WM_KILLFOCUS, 0, 0, &result);
        }
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (event.wParam == TIMER_CARET) {
            if (m_pTwh && m_pManager && m_pManager->IsLayered() && IsFocused() &&
                ::GetFocus() == m_pManager->GetWindowHandle()) {
                // One tick flips between drawn and not drawn. The flag flips even when the caret
                // turns out to be clipped away below and nothing is repainted.
                m_bDrawCaret = !m_bDrawCaret;
                POINT pt = {0, 0};
                ::GetCaretPos(&pt);
                RECT rcCaret = {pt.x, pt.y, pt.x + m_pTwh->GetCaretWidth(), pt.y + m_pTwh->GetCaretHeight()};
                RECT rcTemp = rcCaret;
                if (!::IntersectRect(&rcCaret, &rcTemp, &m_rcItem)) return;
                // The caret's rectangle is cut by the control and by each ancestor, so a caret
                // scrolled out of sight causes no repaint and a partly hidden one repaints only
                // what shows.
                for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent()) {
                    rcTemp = rcCaret;
                    if (!::IntersectRect(&rcCaret, &rcTemp, &parent->GetPos())) return;
                }
                m_pManager->Invalidate(rcCaret);
            }
            return;
        }
        // The text services' own timers, started through the host.
        if (m_pTwh) TxSendMessage(WM_TIMER, event.wParam, event.lParam, &result);
        return;
    case UIEVENT_SCROLLWHEEL:
        // With Ctrl the filter gave the wheel to the text services.
        if ((event.wKeyState & MK_CONTROL) != 0) return;
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_KEYDOWN:
    case UIEVENT_KEYUP:
    case UIEVENT_CHAR:
    case UIEVENT_SYSKEY:
        // The filter gave these messages to the text services.
        return;
    default:
        break;
    }
    CContainerUI::HandleEvent(event);
}

void CRichEditUI::OnTxNotify(DWORD iNotify, void* pv)
{
    switch (iNotify) {
    case EN_CHANGE: {
        // The change notice carries no text, so the whole text is fetched and compared. A change
        // that leaves the characters alone, such as formatting, therefore raises nothing.
        const CUIString text = GetText();
        if (text == m_sText.GetData()) return;
        // Stored first: a listener that sets the same text again finds no
        // change.
        m_sText = text;
        if (m_pManager) m_pManager->RaiseNotification(this, L"textchanged");
        return;
    }
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_LINK:
    case EN_OBJECTPOSITIONS:
    case EN_DRAGDROPDONE: {
        // These notices are forwarded to the window as WM_NOTIFY, the way a rich edit window
        // reports to its parent. Without a record or a manager there is nothing to forward.
        if (!pv || !m_pManager) return;
        const HWND hWnd = m_pManager->GetWindowHandle();
        // Only a link record says which mouse message it is about; other
        // records hold other data in that place (a selection's start).
        if (iNotify == EN_LINK && static_cast<ENLINK*>(pv)->msg == WM_LBUTTONDOWN)
            m_pManager->RaiseNotification(this, L"link", 0, reinterpret_cast<LPARAM>(pv));
        // From here on only locals: the listener may have destroyed the control.
        if (!hWnd || !::IsWindow(hWnd)) return;
        // The records start with an NMHDR. Its sender fields are filled in here, because a host
        // without a window of its own has no handle or identifier to put there.
        auto* header = static_cast<NMHDR*>(pv);
        header->hwndFrom = hWnd;
        header->idFrom = UINT_PTR(::GetWindowLongPtrW(hWnd, GWLP_ID));
        header->code = iNotify;
        ::SendMessageW(hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        return;
    }
    default:
        return;
    }
}

void CRichEditUI::SetScrollPos(SIZE szPos, bool bMsg)
{
    CScrollBarUI* vertical = m_pVerticalScrollBar;
    CScrollBarUI* horizontal = m_pHorizontalScrollBar;
    int dx = 0;
    int dy = 0;
    if (IsBarShown(vertical)) {
        const int old = vertical->GetScrollPos();
        vertical->SetScrollPos(szPos.cy, bMsg);
        // The distance is read back from the bar, so what counts is where the bar settled: asked
        // to go from 60 to 100 and stopping at 80, it gives 20. With no movement, nothing is sent
        // to the text services.
        dy = vertical->GetScrollPos() - old;
    }
    if (IsBarShown(horizontal)) {
        const int old = horizontal->GetScrollPos();
        horizontal->SetScrollPos(szPos.cx, bMsg);
        dx = horizontal->GetScrollPos() - old;
    }
    LRESULT result = 0;
    if (dy != 0) {
        // Kept because handling the scroll message can move the bar again; the value is needed
        // afterwards for comparison and correction.
        const int set = vertical->GetScrollPos();
        TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, set), 0, &result);
        // Plain text may report a position short of the one asked for.
        if (m_pTwh && !m_bRich && dy > 0 && IsBarShown(vertical) && vertical->GetScrollPos() <= set)
            vertical->SetScrollPos(set, bMsg);
    }
    if (dx != 0) TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, horizontal->GetScrollPos()), 0, &result);
}

// Like the scroll commands after it, this only sends a scroll message and has no effect without a
// host. Apart from LineDown, they do not touch the bar themselves.
void CRichEditUI::LineUp()
{
    LRESULT result = 0;
    TxSendMessage(WM_VSCROLL, SB_LINEUP, 0, &result);
}

void CRichEditUI::LineDown()
{
    CScrollBarUI* vertical = m_pVerticalScrollBar;
    const bool plain = m_pTwh && !m_bRich && IsBarShown(vertical);
    // The position before the step shows whether the text moved. If plain text stays at, say, 60
    // of a range of 64, the bar is put at 64, so that it shows the end.
    const int before = plain ? vertical->GetScrollPos() : 0;
    LRESULT result = 0;
    TxSendMessage(WM_VSCROLL, SB_LINEDOWN, 0, &result);
    // Plain text that stops moving is at its end.
    if (plain && IsBarShown(vertical) && vertical->GetScrollPos() <= before)
        vertical->SetScrollPos(vertical->GetScrollRange(), true);
}

void CRichEditUI::PageUp()
{
    LRESULT result = 0;
    TxSendMessage(WM_VSCROLL, SB_PAGEUP, 0, &result);
}

void CRichEditUI::PageDown()
{
    LRESULT result = 0;
    TxSendMessage(WM_VSCROLL, SB_PAGEDOWN, 0, &result);
}

void CRichEditUI::ScrollToTop()
{
    LRESULT result = 0;
    // Goes straight to the first line, whatever the current position.
    TxSendMessage(WM_VSCROLL, SB_TOP, 0, &result);
}

void CRichEditUI::ScrollToBottom()
{
    LRESULT result = 0;
    TxSendMessage(WM_VSCROLL, SB_BOTTOM, 0, &result);
}

// The horizontal commands mirror the vertical ones through WM_HSCROLL, without the end-of-text
// correction that LineDown makes.
void CRichEditUI::LineLeft()
{
    LRESULT result = 0;
    TxSendMessage(WM_HSCROLL, SB_LINELEFT, 0, &result);
}

void CRichEditUI::LineRight()
{
    LRESULT result = 0;
    TxSendMessage(WM_HSCROLL, SB_LINERIGHT, 0, &result);
}

void CRichEditUI::PageLeft()
{
    LRESULT result = 0;
    TxSendMessage(WM_HSCROLL, SB_PAGELEFT, 0, &result);
}

void CRichEditUI::PageRight()
{
    LRESULT result = 0;
    TxSendMessage(WM_HSCROLL, SB_PAGERIGHT, 0, &result);
}

void CRichEditUI::HomeLeft()
{
    LRESULT result = 0;
    // SB_LEFT and, in EndRight, SB_RIGHT jump to the far ends, unlike the line and page commands,
    // which move by one step.
    TxSendMessage(WM_HSCROLL, SB_LEFT, 0, &result);
}

void CRichEditUI::EndRight()
{
    LRESULT result = 0;
    TxSendMessage(WM_HSCROLL, SB_RIGHT, 0, &result);
}

}  // namespace VexaUI
