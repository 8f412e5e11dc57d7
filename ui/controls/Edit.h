// The single-line text field: a windowless control that paints its text (or
// a mask in password mode) and, while it has the focus, opens a native edit
// window over its text area for the typing. Changes are copied back and
// reported with "textchanged"; Enter raises "return".
#pragma once

#include <windows.h>

#include "ui/controls/Label.h"

namespace VexaUI {

class CEditWnd;

class CEditUI : public CLabelUI {
public:
    CEditUI();
    // Closes an open native window first, so that it never refers to a
    // destroyed control.
    ~CEditUI() override;

    LPCWSTR GetTypeName() const override;
    // This edit for "Edit", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Tab stop and cursor while enabled, else 0.
    UINT GetInputFlags() override;
    // The native window while it is open, else null.
    HWND GetHostWindow() const override;
    // Stores the text; an open native window takes it too, which reports
    // "textchanged". Repaints even when unchanged.
    void SetText(LPCWSTR pstrText) override;
    // The base operation, then the native window follows the control's
    // visible text area (hidden when that is empty).
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // A control that ends up hidden while its native window is open drops
    // the window's focus, which closes the native window.
    void SetVisible(bool bVisible = true) override;
    void SetVisibleByParent(bool bVisible) override;
    // Disabling clears the state bits; an open native window stays enabled.
    void SetEnabled(bool bEnable = true) override;
    // Opens the native window on focus and on a press while focused, passes
    // presses into an open one, keeps the hot state and the I-beam cursor.
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Without a fixed height: (fixed width, font height + 8).
    CUISize MeasureSize(SIZE szAvailable) override;
    // Disabled, focused or hot image, falling back to the normal image.
    void PaintStateImage(HDC hDC) override;
    // One line in the padded rectangle; a password shows one mask character
    // per character.
    void PaintText(HDC hDC) override;

    UINT GetMaxChars() const { return m_uMaxChar; }
    // Sent to an open native window as its limit (EM_LIMITTEXT).
    void SetMaxChars(UINT uMax);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly);
    // ES_NUMBER in the edit style; used when the native window next opens.
    void SetNumberOnly(bool bNumberOnly);
    bool IsNumberOnly() const { return (m_iWindowStyles & ES_NUMBER) != 0; }
    UINT GetEditStyle() const { return m_iWindowStyles; }
    bool IsPassword() const { return m_bPasswordMode; }
    // Changes the painting; an open native window keeps its style.
    void SetPassword(bool bPassword);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    bool IsAutoSelectAll() const { return m_bAutoSelAll; }
    void SetAutoSelectAll(bool bAutoSelectAll) { m_bAutoSelAll = bAutoSelectAll; }
    // 0xFFFFFFFF (the default) leaves the native window its own colours.
    DWORD GetNativeBkColor() const { return m_dwEditbkColor; }
    void SetNativeBkColor(DWORD dwBkColor) { m_dwEditbkColor = dwBkColor; }
    // State images; an unchanged description whose image is loaded is kept.
    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);
    UINT GetButtonState() const { return m_uButtonState; }

private:
    friend class CEditWnd;

    // Creates and opens the native window; a window that cannot be created
    // leaves no object behind.
    void OpenNativeWindow();
    // Closes the native window when the control is no longer visible.
    void DropFocusWhenHidden();
    // Places an open native window over the visible text area.
    void PlaceNativeWindow();

    CEditWnd* m_pWindow;
    UINT m_uMaxChar;
    bool m_bReadOnly;
    bool m_bPasswordMode;
    bool m_bAutoSelAll;
    wchar_t m_cPasswordChar;
    UINT m_uButtonState;
    DWORD m_dwEditbkColor;
    UINT m_iWindowStyles;
    TImageSpec m_diNormal;
    TImageSpec m_diHot;
    TImageSpec m_diFocused;
    TImageSpec m_diDisabled;
};

}  // namespace VexaUI
