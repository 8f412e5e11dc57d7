// The date field: a label that shows a date as "yyyy-mm-dd" and, while it
// has the focus, lays the system's date picker over itself. When the picker
// loses the focus the picked date becomes the text; Delete or Backspace
// clears it, Escape keeps the previous text.
#pragma once

#include <windows.h>

#include "ui/controls/Label.h"

namespace VexaUI {

class CDateTimeWnd;

// What the next text update does.
enum TDateTimeUpdate {
    DateTimeEditing = 0,    // the picker is open: nothing
    DateTimeShowDate = 1,   // show the date
    DateTimeCleared = 2,    // empty text
    DateTimeCancelled = 3,  // keep the text
};

class CDateTimeUI : public CLabelUI {
public:
    // Shows today's date.
    CDateTimeUI();
    // Destroys an open picker, which would otherwise refer to a destroyed
    // control.
    ~CDateTimeUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "DateTime", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Always a Tab stop.
    UINT GetInputFlags() override;
    // The picker's window while it is open, else null.
    HWND GetHostWindow() const override;
    // The base operation, then an open picker follows the visible area
    // (hidden when that is empty).
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // Opens the picker on focus and on presses, keeps the I-beam cursor.
    void HandleEvent(TUIEvent& event) override;

    // The date last picked (today's at first).
    const SYSTEMTIME& GetTime() const { return m_sysTime; }
    int GetUpdateMode() const { return m_nDTUpdateFlag; }
    // Mode 1 shows the date ("%4d-%02d-%02d"), mode 2 empties the text;
    // the other modes change nothing.
    void UpdateText();

private:
    friend class CDateTimeWnd;

    // Creates the picker when none is open, then opens and shows it.
    void OpenPicker();
    void PlacePicker();

    SYSTEMTIME m_sysTime;
    int m_nDTUpdateFlag;
    CDateTimeWnd* m_pWindow;
};

}  // namespace VexaUI
