/*
 * Keeps wide text in an inline buffer or, past 62 characters, in a heap block from the UIStorage
 * functions, with m_pstr pointing at whichever is in use. Both are zero-terminated, and the length
 * is counted from the text each time instead of being stored. New text comes in through Assign and
 * additions through Append; both first copy a source that lies inside the string itself. When
 * m_pstr equals m_szBuffer there is no block to free, and the methods that change or release
 * storage test for that.
 */
#include "ui/core/UIString.h"

#include <windows.h>
#include <shlwapi.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "ui/core/UIStorage.h"

namespace VexaUI {

namespace {

const wchar_t kEmpty[] = L"";

wchar_t FoldAscii(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

}  // namespace

CUIString::CUIString() : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
}

CUIString::CUIString(const wchar_t* text, int length) : m_pstr(m_szBuffer)
{
    // Terminated before the call, because Assign measures the current text through Contains.
    m_szBuffer[0] = L'\0';
    Assign(text, length);
}

// A member-wise copy would leave m_pstr on the other string's buffer or heap block, which is why
// the text is copied here.
CUIString::CUIString(const CUIString& src) : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
    Assign(src.m_pstr);
}

CUIString::~CUIString()
{
    if (!IsInline()) FreeStorage(m_pstr);
}

int CUIString::GetLength() const
{
    return static_cast<int>(wcslen(m_pstr));
}

void CUIString::Empty()
{
    if (!IsInline()) FreeStorage(m_pstr);
    m_pstr = m_szBuffer;
    m_szBuffer[0] = L'\0';
}

// Tells whether p points into the current text, its terminator included. The addresses are
// compared as integers because C++ leaves the ordering of pointers into unrelated arrays
// unspecified.
bool CUIString::Contains(const wchar_t* p) const
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(m_pstr);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_pstr + wcslen(m_pstr));
    return at >= begin && at <= end;
}

int CUIString::Assign(const wchar_t* text, int length)
{
    if (text == nullptr) text = kEmpty;
    if (length < 0) length = static_cast<int>(wcslen(text));
    if (Contains(text)) {
        // The source would be freed or overwritten under the copy.
        CUIString copy(text, length);
        // The copy lies outside this string, so the call nests one level only.
        return Assign(copy.m_pstr, length);
    }
    // 62 characters still fit inline, and any heap block is given back; 63 need a block of 64 with
    // the terminator.
    if (length <= MAX_LOCAL_STRING_LEN) {
        if (!IsInline()) {
            FreeStorage(m_pstr);
            m_pstr = m_szBuffer;
        }
    } else if (IsInline() || length > GetLength()) {
        // Reached when leaving the inline buffer or outgrowing the current text; a long text that
        // is no longer than the old one reuses its block.
        const size_t bytes = (static_cast<size_t>(length) + 1) * sizeof(wchar_t);
        wchar_t* block = static_cast<wchar_t*>(IsInline() ? AllocStorage(bytes) : ReallocStorage(m_pstr, bytes));
        if (block == nullptr) {
            // A failed realloc leaves the old block allocated, so Empty has to free it; the old
            // text is lost.
            Empty();
            return 0;
        }
        m_pstr = block;
    }
    // Stops at a terminator in text and fills the rest with zeros, so a length beyond the end of
    // text does not read past it.
    wcsncpy(m_pstr, text, length);
    m_pstr[length] = L'\0';
    return length;
}

// Adds exactly length characters, so text needs no terminator. If storage cannot be had, the
// string keeps its old text.
void CUIString::Append(const wchar_t* text, int length)
{
    if (Contains(text)) {
        CUIString copy(text, length);
        Append(copy.m_pstr, length);
        return;
    }
    const int oldLength = GetLength();
    const int newLength = oldLength + length;
    if (newLength > MAX_LOCAL_STRING_LEN) {
        const size_t bytes = (static_cast<size_t>(newLength) + 1) * sizeof(wchar_t);
        if (IsInline()) {
            wchar_t* block = static_cast<wchar_t*>(AllocStorage(bytes));
            if (block == nullptr) return;
            memcpy(block, m_szBuffer, (oldLength + 1) * sizeof(wchar_t));
            m_pstr = block;
        } else {
            wchar_t* block = static_cast<wchar_t*>(ReallocStorage(m_pstr, bytes));
            if (block == nullptr) return;
            m_pstr = block;
        }
    }
    memcpy(m_pstr + oldLength, text, length * sizeof(wchar_t));
    m_pstr[newLength] = L'\0';
}

CUIString& CUIString::operator=(const CUIString& src)
{
    if (this != &src) Assign(src.m_pstr);
    return *this;
}

CUIString& CUIString::operator=(const wchar_t* text)
{
    if (text == nullptr)
        Empty();
    else
        Assign(text);
    return *this;
}

CUIString& CUIString::operator+=(const CUIString& src)
{
    Append(src.m_pstr, src.GetLength());
    return *this;
}

CUIString& CUIString::operator+=(const wchar_t* text)
{
    if (text != nullptr) Append(text, static_cast<int>(wcslen(text)));
    return *this;
}

CUIString& CUIString::operator+=(wchar_t ch)
{
    // The single character has no terminator after it, which Append accepts because it copies by
    // count.
    if (ch != L'\0') Append(&ch, 1);
    return *this;
}

bool CUIString::operator==(const wchar_t* text) const
{
    return wcscmp(m_pstr, text != nullptr ? text : kEmpty) == 0;
}

int CUIString::CompareNoCase(const wchar_t* text) const
{
    if (text == nullptr) text = kEmpty;
    const wchar_t* a = m_pstr;
    for (;; ++a, ++text) {
        const int diff = static_cast<int>(FoldAscii(*a)) - static_cast<int>(FoldAscii(*text));
        // With no difference, a zero in a means that text ends here too. "Ab" against "aC" returns
        // 'b' - 'c', which is -1.
        if (diff != 0 || *a == L'\0') return diff;
    }
}

void CUIString::MakeLower()
{
    for (wchar_t* p = m_pstr; *p != L'\0'; ++p) *p = FoldAscii(*p);
}

CUIString CUIString::Left(int n) const
{
    const int length = GetLength();
    // Clamped here because the constructor takes a negative length as the whole text.
    if (n < 0) n = 0;
    if (n > length) n = length;
    return CUIString(m_pstr, n);
}

CUIString CUIString::Mid(int start, int n) const
{
    const int length = GetLength();
    if (start < 0 || start > length) return CUIString();
    // Comparing with length - start avoids an overflow in start + n. For "abcdef", Mid(4, 10) cuts
    // n to 2 and gives "ef".
    if (n < 0 || n > length - start) n = length - start;
    if (n <= 0) return CUIString();
    return CUIString(m_pstr + start, n);
}

int CUIString::Find(wchar_t ch, int start) const
{
    const int length = GetLength();
    if (start != 0 && (start < 0 || start >= length)) return -1;
    for (int i = start; i < length; ++i) {
        if (m_pstr[i] == ch) return i;
    }
    return -1;
}

int CUIString::Find(const wchar_t* text, int start) const
{
    if (text == nullptr) return -1;
    const int length = GetLength();
    // Unlike in the character search, start may equal length: the search then begins at the
    // terminator.
    if (start != 0 && (start < 0 || start > length)) return -1;
    // The C library differs on an empty needle.
    if (text[0] == L'\0') return start;
    const wchar_t* hit = wcsstr(m_pstr + start, text);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_pstr);
}

// Rebuilds the text once per hit and resumes behind the inserted part. Replacing "a" by "aa" in
// "aba" gives "aaba", resumes at 2, finds 3, gives "aabaa" and ends with a count of 2.
int CUIString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (from == nullptr || from[0] == L'\0') return 0;
    // Either text may point into this string, which changes under the edit.
    const CUIString fromCopy(from);
    const CUIString toCopy(to);
    const int fromLength = fromCopy.GetLength();
    const int toLength = toCopy.GetLength();
    int count = 0;
    int pos = Find(fromCopy.m_pstr);
    while (pos >= 0) {
        CUIString result(m_pstr, pos);
        result += toCopy;
        result += m_pstr + pos + fromLength;
        Assign(result.m_pstr);
        ++count;
        pos = Find(fromCopy.m_pstr, pos + toLength);
    }
    return count;
}

// Formats into a local buffer first, so an argument may point into this string. The limit of 64
// includes the terminator, hence 63 characters at most, one more than fits inline.
int CUIString::Format(const wchar_t* format, ...)
{
    wchar_t buffer[MAX_LOCAL_STRING_LEN + 2] = {};
    va_list args;
    va_start(args, format);
    // The bounded form of the Windows formatter: same conversions, cut at
    // the end of the buffer.
    int produced = wvnsprintfW(buffer, MAX_LOCAL_STRING_LEN + 2, format, args);
    va_end(args);
    buffer[MAX_LOCAL_STRING_LEN + 1] = L'\0';
    Assign(buffer);
    // The formatter reports a cut with a negative number; the stored length is returned instead,
    // such as 63 for an 80-character result.
    if (produced < 0 || produced > GetLength()) produced = GetLength();
    return produced;
}

}  // namespace VexaUI
