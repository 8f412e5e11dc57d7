// CUIString: storage switching, self-referencing edits, and the text
// operations, as tables.
#include <gtest/gtest.h>

#include <string>

#include "ui/core/UIString.h"

using VexaUI::CUIString;

namespace {

// The text sits in the object's own buffer rather than on the heap.
bool IsInline(const CUIString& s)
{
    // Both addresses become char pointers so that the range check counts in bytes, the unit of
    // sizeof(s). A heap block lies outside the object, so its address falls outside the half-open
    // range.
    const char* object = reinterpret_cast<const char*>(&s);
    const char* data = reinterpret_cast<const char*>(s.GetData());
    return data >= object && data < object + sizeof(s);
}

// n must not be negative: the cast to size_t would turn -1 into a huge length.
std::wstring Repeat(wchar_t ch, int n)
{
    return std::wstring(static_cast<size_t>(n), ch);
}

}  // namespace

// One string passes through all the steps, so each step starts from the text and storage the
// previous one left. Reordering or removing a row changes what the later rows test.
TEST(UIString, StorageFollowsLength)
{
    // 62 and 63 sit on either side of the switch: 62 characters is the longest text expected
    // inline, 63 the shortest expected on the heap.
    const std::wstring t62 = Repeat(L'x', 62);
    const std::wstring t63 = Repeat(L'y', 63);
    const std::wstring t200 = Repeat(L'z', 200);
    struct Step {
        const wchar_t* what;
        void (*apply)(CUIString&, const std::wstring&);
        std::wstring arg;
        std::wstring expected;
        bool inlineAfter;
    };
    auto assign = [](CUIString& s, const std::wstring& a) { s = a.c_str(); };
    auto append = [](CUIString& s, const std::wstring& a) { s += a.c_str(); };
    // Only the first character of the argument is used, so a row with this action needs a
    // non-empty argument.
    auto appendChar = [](CUIString& s, const std::wstring& a) { s += a[0]; };
    auto empty = [](CUIString& s, const std::wstring&) { s.Empty(); };
    // The append rows build on the row before: t62 is added to the 63 characters already there,
    // giving 125, and later to "abc", giving 65, which no longer fits inline.
    const Step steps[] = {
        {L"62 characters stay inline", assign, t62, t62, true},
        {L"one more character moves to the heap", appendChar, L"!", t62 + L"!", false},
        {L"a short text returns inline", assign, L"0123456789", L"0123456789", true},
        {L"63 characters go to the heap", assign, t63, t63, false},
        {L"a longer text grows the heap block", assign, t200, t200, false},
        {L"a shorter long text reuses it", assign, t63, t63, false},
        {L"appending keeps both parts", append, t62, t63 + t62, false},
        {L"Empty returns inline", empty, L"", L"", true},
        {L"inline appends stay inline", append, L"abc", L"abc", true},
        {L"until they pass 62", append, t62, L"abc" + t62, false},
    };
    CUIString s;
    for (const Step& step : steps) {
        step.apply(s, step.arg);
        EXPECT_EQ(std::wstring(s.GetData()), step.expected) << step.what;
        EXPECT_EQ(s.GetLength(), static_cast<int>(step.expected.size())) << step.what;
        EXPECT_EQ(IsInline(s), step.inlineAfter) << step.what;
    }
}

// In most rows the source pointer points into the string being edited, so an edit that freed or
// overwrote the old text before reading the source would give a wrong result.
TEST(UIString, EditsFromItsOwnText)
{
    // Ten distinct letters come first so that a shifted copy shows up. With 70 characters, the
    // tail from 60 is ten k's and short enough for inline storage, while the tail from 65 is five
    // k's.
    const std::wstring t70 = L"abcdefghij" + Repeat(L'k', 60);
    struct Case {
        const wchar_t* what;
        std::wstring start;
        void (*edit)(CUIString&);
        std::wstring expected;
    };
    const Case cases[] = {
        {L"assign itself (inline)", L"short", [](CUIString& s) { s = s; }, L"short"},
        {L"assign its own tail (inline)", L"short", [](CUIString& s) { s = s.GetData() + 2; }, L"ort"},
        {L"assign its own tail (heap to inline)", t70, [](CUIString& s) { s = s.GetData() + 60; }, Repeat(L'k', 10)},
        {L"assign its own tail (heap to heap)", t70 + t70, [](CUIString& s) { s = s.GetData() + 5; },
         t70.substr(5) + t70},
        {L"Assign part of itself", L"hello", [](CUIString& s) { s.Assign(s.GetData() + 1, 3); }, L"ell"},
        {L"append itself (inline to heap)", Repeat(L'q', 40), [](CUIString& s) { s += s; }, Repeat(L'q', 80)},
        {L"append itself (heap)", t70, [](CUIString& s) { s += s; }, t70 + t70},
        {L"append its own tail", t70, [](CUIString& s) { s += s.GetData() + 65; }, t70 + Repeat(L'k', 5)},
        {L"Replace with its own text", L"abab", [](CUIString& s) { s.Replace(s.GetData() + 2, L"x"); }, L"xx"},
        {L"append a null text", L"abc", [](CUIString& s) { s += static_cast<const wchar_t*>(nullptr); }, L"abc"},
        {L"assign a null text", L"abc", [](CUIString& s) { s = static_cast<const wchar_t*>(nullptr); }, L""},
    };
    for (const Case& c : cases) {
        CUIString s(c.start.c_str());
        c.edit(s);
        EXPECT_EQ(std::wstring(s.GetData()), c.expected) << c.what;
    }
}

TEST(UIString, TextOperations)
{
    // One n serves both calls, and a negative value differs between them: for "abcd" with start 1
    // and n -1, Left gives an empty text but Mid gives everything from the start, "bcd".
    struct Slice {
        const wchar_t* text;
        int start;
        int n;
        const wchar_t* left;  // Left(n), or null when not checked
        const wchar_t* mid;   // Mid(start, n)
    };
    const Slice slices[] = {
        {L"abc", 0, -4, L"", L"abc"},     {L"abc", 0, 10, L"abc", L"abc"}, {L"abcd", 1, -1, L"", L"bcd"},
        {L"abcd", 2, 10, L"abcd", L"cd"}, {L"abcd", 4, 1, L"a", L""},      {L"abcd", 2, 0, L"", L""},
        {L"abcd", 5, 1, nullptr, L""},   // beyond the end
        {L"abcd", -1, 2, nullptr, L""},  // before the start
        {L"abcd", 100, -1, nullptr, L""},
    };
    for (const Slice& c : slices) {
        const CUIString s(c.text);
        // The rows with a null left vary only the start position, which Left does not take.
        if (c.left != nullptr) {
            EXPECT_STREQ(s.Left(c.n).GetData(), c.left) << c.text << " Left " << c.n;
        }
        EXPECT_STREQ(s.Mid(c.start, c.n).GetData(), c.mid) << c.text << " Mid " << c.start << "," << c.n;
    }

    // A null needle selects the character search. An empty needle is not null, so it goes to the
    // text search, which finds it at the start position itself: 3 in "abc" from 3.
    struct FindCase {
        const wchar_t* text;
        const wchar_t* needle;  // one character when ch is set
        wchar_t ch;
        int start;
        int expected;
    };
    const FindCase finds[] = {
        {L"abc", nullptr, L'c', 0, 2},   {L"abc", nullptr, L'c', 3, -1}, {L"abc", nullptr, L'a', 1, -1},
        {L"abc", nullptr, L'b', -1, -1}, {L"", nullptr, L'a', 0, -1},    {L"abc", L"", 0, 3, 3},
        {L"abc", L"bc", 0, 0, 1},        {L"abcbc", L"bc", 0, 2, 3},     {L"abc", L"bc", 0, 4, -1},
        {L"abc", L"x", 0, 0, -1},
    };
    for (const FindCase& c : finds) {
        const CUIString s(c.text);
        const int got = c.needle != nullptr ? s.Find(c.needle, c.start) : s.Find(c.ch, c.start);
        EXPECT_EQ(got, c.expected) << c.text << " find " << (c.needle ? c.needle : L"(char)") << " from " << c.start;
    }

    struct ReplaceCase {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* expected;
        int count;
    };
    // Matches do not overlap, so "aaaa" holds "aa" twice, not three times. Inserted text is not
    // searched again: "aba" with "a" to "aa" stops after two replacements. An empty or null search
    // text changes nothing and counts 0.
    const ReplaceCase replaces[] = {
        {L"aba", L"a", L"aa", L"aabaa", 2}, {L"hello world", L"o", L"0", L"hell0 w0rld", 2},
        {L"aaaa", L"aa", L"b", L"bb", 2},   {L"abc", L"x", L"y", L"abc", 0},
        {L"abc", L"b", L"", L"ac", 1},      {L"abc", L"", L"x", L"abc", 0},
        {L"abc", nullptr, L"x", L"abc", 0},
    };
    for (const ReplaceCase& c : replaces) {
        CUIString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(s.GetData(), c.expected) << c.text;
    }

    struct CompareCase {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
        bool equal;
    };
    // CompareNoCase ignores case while == does not, so "Label" and "label" compare as 0 yet are
    // unequal. A null text counts as empty. The accented pair stays different because case is
    // folded only for plain letters, leaving 0xC4 below 0xE4.
    const CompareCase compares[] = {
        {L"Label", L"label", 0, false}, {L"ABC", L"abd", -1, false}, {L"abc", L"ab", 1, false},
        {L"abc", L"abc", 0, true},      {L"", nullptr, 0, true},     {L"\u00C4", L"\u00E4", -1, false},
    };
    for (const CompareCase& c : compares) {
        const CUIString s(c.a);
        const int r = s.CompareNoCase(c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is checked and not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a;
        EXPECT_EQ(s == c.b, c.equal) << c.a;
    }

    // Digits, spaces and the accented capital must come through unchanged, while the Z after it is
    // still lowered.
    CUIString lower(L"MiXeD 123 \u00C4Z");
    lower.MakeLower();
    EXPECT_STREQ(lower.GetData(), L"mixed 123 \u00C4z");
}

// Format returns the number of characters stored: 4 + 1 + 2 + 1 + 2 = 10 for the date. For a cut
// result that is the shortened length, 63, and not the 100 the full text would need.
TEST(UIString, FormatIsBounded)
{
    CUIString s;
    EXPECT_EQ(s.Format(L"%4d-%02d-%02d", 2024, 3, 5), 10);
    EXPECT_STREQ(s.GetData(), L"2024-03-05");

    // A result longer than 63 characters is cut instead of overrunning.
    const std::wstring long100 = Repeat(L'w', 100);
    const int n = s.Format(L"%s", long100.c_str());
    EXPECT_EQ(std::wstring(s.GetData()), Repeat(L'w', 63));
    EXPECT_EQ(n, 63);
}
