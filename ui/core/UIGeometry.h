// Small value types over the Windows RECT and SIZE, and resource names.
#pragma once

#include <windows.h>

namespace VexaUI {

class CUIRect : public tagRECT {
public:
    CUIRect();
    CUIRect(const RECT& src);
    CUIRect(int iLeft, int iTop, int iRight, int iBottom);

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    // Smaller left/top, larger right/bottom; empty rectangles are not special.
    void Join(const RECT& rc);
    // Moves left/top to 0, keeping the size.
    void ResetOffset();
    void Offset(int cx, int cy);
};

class CUISize : public tagSIZE {
public:
    CUISize(int cx = 0, int cy = 0);
};

// A resource name as the resource functions take it: a text pointer, or an
// integer id in the low 16 bits.
class CUIResourceName {
public:
    CUIResourceName(const wchar_t* name);
    CUIResourceName(WORD id);

    const wchar_t* GetName() const { return m_lpstr; }
    operator const wchar_t*() const { return m_lpstr; }
    bool IsId() const { return IS_INTRESOURCE(m_lpstr); }

private:
    const wchar_t* m_lpstr;
};

}  // namespace VexaUI
