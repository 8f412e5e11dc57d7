// The framework's wide-character string: short texts live in an inline
// buffer, longer ones on the process heap.
#pragma once

#include <stdarg.h>
#include <wchar.h>

namespace VexaUI {

class CUIString {
public:
    // Texts of up to this many characters stay in the inline buffer.
    enum { MAX_LOCAL_STRING_LEN = 62 };

    CUIString();
    CUIString(const wchar_t* text, int length = -1);
    CUIString(const CUIString& src);
    ~CUIString();

    const wchar_t* GetData() const { return m_pstr; }
    int GetLength() const;
    bool IsEmpty() const { return m_pstr[0] == L'\0'; }
    // Frees heap storage; the string becomes the empty inline string.
    void Empty();
    // No range check.
    wchar_t GetAt(int index) const { return m_pstr[index]; }

    // Copies up to length characters of text (negative: all of it; null:
    // the empty text). Text may point into this string. Returns the length used.
    int Assign(const wchar_t* text, int length = -1);

    CUIString& operator=(const CUIString& src);
    // A null text empties the string.
    CUIString& operator=(const wchar_t* text);
    CUIString& operator+=(const CUIString& src);
    // A null text is ignored.
    CUIString& operator+=(const wchar_t* text);
    CUIString& operator+=(wchar_t ch);

    // Case-sensitive equality with a text (null counts as empty).
    bool operator==(const wchar_t* text) const;
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    // Ignores the case of A to Z only: negative, 0 or positive.
    int CompareNoCase(const wchar_t* text) const;
    // A to Z become a to z; every other character stays.
    void MakeLower();

    // The first n characters (clamped to 0..length).
    CUIString Left(int n) const;
    // n characters from start (n < 0: to the end); empty when start lies
    // outside 0..length.
    CUIString Mid(int start, int n = -1) const;
    // Index of the first occurrence at or after start, or -1.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    // Replaces every occurrence of from by to; inserted text is not searched
    // again. An empty or null from changes nothing. Returns the count.
    int Replace(const wchar_t* from, const wchar_t* to);
    // wsprintf-style formatting; the result is cut to 63 characters.
    // Returns the number of characters produced.
    int Format(const wchar_t* format, ...);

private:
    wchar_t* m_pstr;
    wchar_t m_szBuffer[MAX_LOCAL_STRING_LEN + 2];

    bool IsInline() const { return m_pstr == m_szBuffer; }
    bool Contains(const wchar_t* p) const;
    void Append(const wchar_t* text, int length);
};

}  // namespace VexaUI
