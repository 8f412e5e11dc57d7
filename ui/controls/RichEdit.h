// The multi-line, optionally formatted text field. Its text lives in the
// platform's windowless text services behind a CTxtWinHost; the control is a
// container (for its scroll bars and any children) and a message filter of
// its window, so that raw mouse and keyboard messages over it reach the text
// services first. It reports "textchanged", "return" and "link", shows a tip
// while it is empty, offers a copy and paste menu and places the input
// method's composition window at its caret.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <richedit.h>

#include "ui/controls/Container.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

class CTxtWinHost;

// Commands of the context menu.
const UINT kRichEditMenuCopy = 1000;
const UINT kRichEditMenuPaste = 1001;

class CRichEditUI : public CContainerUI, public IMessageFilterUI {
public:
    CRichEditUI();
    // Leaves the message filters and releases the host.
    ~CRichEditUI() override;

    LPCWSTR GetTypeName() const override;
    // This rich edit for "RichEdit", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Tab stop and cursor while enabled, else 0.
    UINT GetInputFlags() override;
    // "wanttab": a focused rich edit keeps the Tab key.
    bool IsWantTab() override;
    // The text of the text services; empty without them.
    CUIString GetText() const override;
    // Replaces the whole text; "textchanged" once when it differs from the
    // stored text. Without text services only stores it.
    void SetText(LPCWSTR pstrText) override;
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // Once: makes the host and the text services, joins the message filters
    // and, in a layered window, starts the caret timer.
    void OnInit() override;
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The fixed size.
    CUISize MeasureSize(SIZE szAvailable) override;
    // Background, images and border, the text services' drawing, the tip
    // while empty, children, the layered caret, the scroll bars.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    // The focused image when focused, the disabled image when disabled.
    void PaintStateImage(HDC hDC) override;
    // Scrolling goes through the text services, which move the bars back.
    void SetScrollPos(SIZE szPos, bool bMsg = true) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;

    // A message to the text services. Enter raises "return" instead when
    // return (or Ctrl+return) is not wanted. S_FALSE without text services.
    virtual HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) const;
    // True: the control repaints when the text services' view changes.
    virtual bool OnTxViewChanged();
    // The text services' notifications (EN_...): changes, links, and the
    // records forwarded to the window as WM_NOTIFY.
    virtual void OnTxNotify(DWORD iNotify, void* pv);

    // --- IMessageFilterUI ---
    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // --- Text and selection (nothing without text services) ---
    // EM_GETTEXTLENGTHEX in UTF-16; 0 without text services.
    long GetTextLength(DWORD dwFlags = GTL_DEFAULT) const;
    int SetSel(long nStartChar, long nEndChar);
    void SetSelNone();
    void ReplaceSel(LPCWSTR lpszNewText, bool bCanUndo);
    int AppendText(LPCWSTR pstrText, bool bCanUndo = false);
    DWORD GetEventMask() const;
    // The previous mask.
    DWORD SetEventMask(DWORD dwEventMask);
    // Applies the format to the selection; true when the text services took it.
    bool SetSelectionCharFormat(CHARFORMAT2W& cf);
    void Copy();
    void Paste();

    // --- Settings (the host is told at once) ---
    void SetWantTab(bool bWantTab) { m_bWantTab = bWantTab; }
    bool IsWantReturn() const { return m_bWantReturn; }
    void SetWantReturn(bool bWantReturn) { m_bWantReturn = bWantReturn; }
    bool IsWantCtrlReturn() const { return m_bWantCtrlReturn; }
    void SetWantCtrlReturn(bool bWantCtrlReturn) { m_bWantCtrlReturn = bWantCtrlReturn; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool bTransparent);
    bool IsRich() const { return m_bRich; }
    void SetRich(bool bRich);
    bool IsReadOnly() const { return m_bReadOnly; }
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    DWORD GetTextColor() const { return m_dwTextColor; }
    // A non-zero colour with alpha 0 becomes opaque.
    void SetTextColor(DWORD dwTextColor);
    int GetMaxChars() const { return m_iLimitText; }
    void SetMaxChars(int nMax);
    DWORD GetWinStyle() const { return m_lTwhStyle; }
    void SetPassword(bool bPassword);
    bool IsMultiLine() const { return (m_lTwhStyle & ES_MULTILINE) != 0; }
    void SetMultiLine(bool bMultiLine);
    void SetVerticalScrollStyle(bool bOn);
    void SetHorizontalScrollStyle(bool bOn);
    void SetAutoVerticalScroll(bool bOn);
    void SetAutoHorizontalScroll(bool bOn);
    bool IsCaretEnabled() const { return m_bShowCaret; }
    void SetCaretEnabled(bool bEnabled);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    CUIString GetTipValue() const { return m_sTipValue; }
    void SetTipValue(LPCWSTR pStrTipValue);
    DWORD GetTipColor() const { return m_dwTipColor; }
    void SetTipColor(DWORD dwColor);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);
    // The host, or null before initialisation and when it could not be made.
    CTxtWinHost* GetTextHost() const { return m_pTwh; }

private:
    // The composition window of the input method at the caret, in the
    // control's font.
    void PlaceComposition();
    // The copy and paste menu at the cursor.
    void TrackContextMenu();
    // The text rectangle's natural height at a width, from the text services.
    LONG NaturalHeight(LONG width) const;

    CTxtWinHost* m_pTwh;
    bool m_bVScrollBarFixing;
    bool m_bWantTab;
    bool m_bWantReturn;
    bool m_bWantCtrlReturn;
    bool m_bTransparent;
    bool m_bRich;
    bool m_bReadOnly;
    DWORD m_dwTextColor;
    int m_iFont;
    int m_iLimitText;
    DWORD m_lTwhStyle;
    bool m_bShowCaret;
    bool m_bDrawCaret;
    bool m_bInited;
    RECT m_rcTextPadding;
    CUIString m_sTipValue;
    DWORD m_dwTipColor;
    TImageSpec m_diFocused;
    TImageSpec m_diDisabled;
};

}  // namespace VexaUI
