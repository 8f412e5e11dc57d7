// The base of every control: placement, colours, border, images, tooltip,
// visibility, attributes, the event path and painting in layers.
#pragma once

#include <windows.h>

#include "ui/core/Delegate.h"
#include "ui/core/ImageSpec.h"
#include "ui/core/UIGeometry.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"

namespace VexaUI {

class CControlUI;
class CWindowManagerUI;

// Event numbers of TUIEvent::Type.
enum TUIEventType {
    UIEVENT_KEYDOWN = 3,
    UIEVENT_KEYUP = 4,
    UIEVENT_CHAR = 5,
    UIEVENT_SYSKEY = 6,
    UIEVENT_MOUSEMOVE = 9,
    UIEVENT_MOUSELEAVE = 10,
    UIEVENT_MOUSEENTER = 11,
    UIEVENT_MOUSEHOVER = 12,
    UIEVENT_BUTTONDOWN = 13,
    UIEVENT_BUTTONUP = 14,
    UIEVENT_RBUTTONDOWN = 15,
    UIEVENT_RBUTTONUP = 16,
    UIEVENT_DBLCLICK = 17,
    UIEVENT_CONTEXTMENU = 18,
    UIEVENT_SCROLLWHEEL = 19,
    UIEVENT_KILLFOCUS = 21,
    UIEVENT_SETFOCUS = 22,
    UIEVENT_WINDOWSIZE = 23,
    UIEVENT_SETCURSOR = 24,
    UIEVENT_TIMER = 25,
};

// One input, focus, timer or size event, filled on the stack by the manager.
struct TUIEvent {
    int Type;
    CControlUI* pSender;
    DWORD dwTimestamp;
    POINT ptMouse;
    WORD chKey;  // character (Char) or virtual-key code
    WORD wKeyState;
    // Pointer-sized: a context-menu event carries a control pointer.
    WPARAM wParam;  // the control's own timer id for Timer
    LPARAM lParam;
};

// FindControl flags.
const UINT FindVisible = 0x00000001;
const UINT FindEnabled = 0x00000002;
const UINT FindHitTest = 0x00000004;  // data points at a POINT
const UINT FindUpdateTest = 0x00000008;
const UINT FindTopFirst = 0x00000010;
const UINT FindSelfFirst = 0x80000000;

// GetInputFlags bits.
const UINT ControlFlagTabStop = 0x00000001;
const UINT ControlFlagCursor = 0x00000002;

// A tree-search visitor: a control to stop the search with, or null.
typedef CControlUI* (*FINDCONTROLPROC)(CControlUI* control, void* data);

// Anchors of a floating control: fractions of the parent's width (left,
// right) and height (top, bottom).
struct TPercentInfo {
    double left;
    double top;
    double right;
    double bottom;
};

class CControlUI {
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The virtual operations below keep their order: derived classes of the
    // framework rely on it.

    // Leaves the manager's mouse-leave listeners, then deletes the control.
    virtual void Destroy();
    // Destroys the cover, frees the custom attributes, runs DestroyHandlers
    // and makes the manager forget the control; a CDestroyWatch over it
    // learns that it is gone.
    virtual ~CControlUI();
    virtual CUIString GetName() const;
    // Within the window's tree the name table is re-keyed first, and a name
    // taken by another control of the window is refused; a control outside
    // the tree only keeps the name until it is attached.
    virtual void SetName(LPCWSTR pstrName);
    virtual LPCWSTR GetTypeName() const;
    // This control for "Control", else null.
    virtual void* QueryByName(LPCWSTR pstrName);
    virtual UINT GetInputFlags();
    // True when the control takes the Tab key itself while it has the focus
    // (a rich edit that wants Tab); false in the base, so Tab moves the focus.
    virtual bool IsWantTab();
    virtual HWND GetHostWindow() const;
    // True when visible and enabled.
    virtual bool Activate();
    virtual CWindowManagerUI* GetManager() const;
    // The cover first, then this control; with bInit and a parent, Init runs.
    virtual void SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const;
    virtual CControlUI* GetCover() const;
    // Destroys the old cover and adopts the new one (also without a manager).
    virtual void SetCover(CControlUI* pControl);
    virtual CUIString GetText() const;
    virtual void SetText(LPCWSTR pstrText);
    virtual const RECT& GetPos() const;
    // Relative to the parent's top-left; all zero without a parent.
    virtual RECT GetRelativePos() const;
    virtual RECT GetClientPos() const;
    virtual void Arrange(RECT rc, bool bNeedInvalidate = true);
    virtual void Move(int dx, int dy, bool bNeedInvalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(int left, int top, int right, int bottom);
    virtual SIZE GetFixedXY() const;
    virtual void SetFloatOffset(int x, int y);
    virtual TPercentInfo GetFloatPercent() const;
    virtual void SetFloatPercent(double left, double top, double right, double bottom);
    virtual int GetFixedWidth() const;
    // Negative widths are ignored; asks for a new layout even when unchanged.
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    // The larger of the maximum and the minimum width.
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    virtual CUIString GetToolTip() const;
    // Every "<n>" becomes a line break.
    virtual void SetToolTip(LPCWSTR pstrText);
    virtual void SetToolTipWidth(int nWidth);
    virtual int GetToolTipWidth() const;
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t ch);
    virtual bool IsContextMenuUsed() const;
    virtual void SetContextMenuUsed(bool bMenuUsed);
    virtual const CUIString& GetUserData() const;
    virtual void SetUserData(LPCWSTR pstrText);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR pTag);
    // Own visibility and the parent's.
    virtual bool IsVisible() const;
    virtual void SetVisible(bool bVisible = true);
    virtual void SetVisibleByParent(bool bVisible);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool bEnable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool bEnable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool bEnable = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool bFloat = true);
    virtual CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags);
    // OnInit, then InitHandlers.
    virtual void Init();
    virtual void OnInit();
    // EventHandlers first; a handler answering false swallows the event.
    virtual void DispatchEvent(TUIEvent& event);
    virtual void HandleEvent(TUIEvent& event);
    virtual CUIString GetAttribute(LPCWSTR pstrName);
    virtual void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue);
    virtual CUIString GetAttributeList();
    // name="value" pairs separated by single spaces.
    virtual void ApplyAttributes(LPCWSTR pstrList);
    virtual bool IsAutoCalcWidth() const;
    virtual void SetAutoCalcWidth(bool bAutoCalcWidth);
    virtual bool IsAutoCalcHeight() const;
    virtual void SetAutoCalcHeight(bool bAutoCalcHeight);
    // The fixed width and height; 0 leaves the size to the parent.
    virtual CUISize MeasureSize(SIZE szAvailable);
    // False stops the whole paint (the stop control was reached).
    virtual bool PaintWithCover(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
    virtual bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStateImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    // The answer of PostPaintHandlers (true when there are none).
    virtual bool PaintOverlay(HDC hDC, const RECT& rcPaint);

    // Colours, border and images.
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD dwBackColor);
    DWORD GetBkColor2() const { return m_dwBackColor2; }
    void SetBkColor2(DWORD dwBackColor);
    DWORD GetBkColor3() const { return m_dwBackColor3; }
    void SetBkColor3(DWORD dwBackColor);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD dwBorderColor);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD dwBorderColor);
    bool IsColorHsl() const { return m_bColorHSL; }
    void SetColorHsl(bool bColorHSL);
    RECT GetBorderSizes() const { return m_rcBorderSize; }
    void SetBorderSizes(int left, int top, int right, int bottom);
    void SetBorderSize(int nSize);
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(int cx, int cy);
    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int nStyle);
    LPCWSTR GetBkImage() const { return m_diBk.sDrawString.GetData(); }
    // Parses and loads the image at once; a floating control without a fixed
    // size takes the image's size.
    void SetBkImage(LPCWSTR pStrImage);
    LPCWSTR GetForeImage() const { return m_diFore.sDrawString.GetData(); }
    void SetForeImage(LPCWSTR pStrImage);

    // Notifications carry the nearest virtual-window name of the tree.
    void SetVirtualWnd(LPCWSTR pstrValue);
    // Own name, else the parent's (recursively), else empty.
    CUIString GetVirtualWnd() const;

    // Attributes no class recognised; the first value of a name is kept.
    void AddCustomAttribute(LPCWSTR pstrName, LPCWSTR pstrAttr);
    // The stored value, or null.
    LPCWSTR GetCustomAttribute(LPCWSTR pstrName) const;
    void RemoveAllCustomAttributes();

    // Layout and repaint requests.
    void Invalidate();
    void RequestLayout();
    void RequestParentLayout();
    bool IsLayoutNeeded() const { return m_bUpdateNeeded; }
    // The colour after the process-wide HSL shift when the control follows it.
    DWORD GetAdjustColor(DWORD dwColor) const;
    // Draws (or with a null DC prepares) an image description in the item
    // rectangle; false when it is empty or its image cannot be loaded.
    bool DrawImage(HDC hDC, TImageSpec& drawInfo);
    const RECT& GetPaintRect() const { return m_rcPaint; }

    CDelegateList InitHandlers;
    CDelegateList DestroyHandlers;
    CDelegateList SizeHandlers;
    CDelegateList EventHandlers;
    CDelegateList NotifyHandlers;
    CDelegateList PaintHandlers;
    CDelegateList PostPaintHandlers;

protected:
    CWindowManagerUI* m_pManager;
    CControlUI* m_pParent;
    CControlUI* m_pCover;
    CUIString m_sVirtualWnd;
    CUIString m_sName;
    bool m_bUpdateNeeded;
    bool m_bMenuUsed;
    RECT m_rcItem;
    RECT m_rcPadding;
    SIZE m_cXY;
    SIZE m_cxyFixed;
    SIZE m_cxyMin;
    SIZE m_cxyMax;
    bool m_bVisible;
    bool m_bInternVisible;
    bool m_bEnabled;
    bool m_bMouseEnabled;
    bool m_bKeyboardEnabled;
    bool m_bFocused;
    bool m_bFloat;
    TPercentInfo m_piFloatPercent;
    bool m_bSetPos;  // SizeHandlers are running
    CUIString m_sText;
    CUIString m_sToolTip;
    wchar_t m_chShortcut;
    CUIString m_sUserData;
    UINT_PTR m_pTag;
    DWORD m_dwBackColor;
    DWORD m_dwBackColor2;
    DWORD m_dwBackColor3;
    TImageSpec m_diBk;
    TImageSpec m_diFore;
    DWORD m_dwBorderColor;
    DWORD m_dwFocusBorderColor;
    bool m_bColorHSL;
    int m_nBorderStyle;
    int m_nTooltipWidth;
    SIZE m_cxyBorderRound;
    RECT m_rcPaint;
    RECT m_rcBorderSize;
    CUIStringMap m_mCustomAttrHash;
    bool m_bAutoCalcWidth;
    bool m_bAutoCalcHeight;

private:
    friend class CDestroyWatch;
    // The flag of the innermost CDestroyWatch over this control, or null;
    // the destructor sets it.
    bool* m_pDestroyedFlag;
};

}  // namespace VexaUI
