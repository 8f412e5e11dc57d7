// Tagged text: link parts, line ends, pen moves, raw passages, wraps,
// ellipses, image strips, vertical alignment and measuring, checked on
// rectangles and on the bounding boxes of coloured pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "test_support.h"
#include "ui/core/Control.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

using namespace VexaUI;
using imagetest::CCanvas;

namespace {

const DWORD kWhite = 0xFFFFFFFF;
const DWORD kRed = 0xFFFF0000;

std::string Str(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

class TaggedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_manager.AddFont(1, L"Tahoma", 20, false, false, false, false));
        ::SelectObject(m_canvas.DC(), m_manager.GetFont(1));
        ::GetTextMetricsW(m_canvas.DC(), &m_tm);
        m_line = m_tm.tmHeight + m_tm.tmExternalLeading;
    }

    int Ext(const wchar_t* text)
    {
        ::SelectObject(m_canvas.DC(), m_manager.GetFont(1));
        SIZE sz = {};
        ::GetTextExtentPoint32W(m_canvas.DC(), text, int(wcslen(text)), &sz);
        return sz.cx;
    }

    RECT Measure(const wchar_t* text, int width, UINT format)
    {
        RECT rc = {0, 0, width, 9999};
        int links = 0;
        CRenderer::DrawTaggedText(m_canvas.DC(), &m_manager, rc, text, kRed, nullptr, nullptr, &links, 1,
                                  format | DT_CALCRECT);
        return rc;
    }

    void Draw(const wchar_t* text, RECT rc, UINT format, RECT* links = nullptr, CUIString* texts = nullptr,
              int* count = nullptr)
    {
        int none = 0;
        CRenderer::DrawTaggedText(m_canvas.DC(), &m_manager, rc, text, kRed, links, texts, count ? count : &none, 1,
                                  format);
    }

    // Bounding box of the pixels that are not white (of one colour when given).
    RECT Box(DWORD only = 0)
    {
        RECT box = {10000, 10000, -1, -1};
        for (int y = 0; y < m_canvas.Height(); ++y)
            for (int x = 0; x < m_canvas.Width(); ++x) {
                const DWORD p = m_canvas.At(x, y) & 0xFFFFFF;
                if (p == (kWhite & 0xFFFFFF) || (only != 0 && p != (only & 0xFFFFFF))) continue;
                if (x < box.left) box.left = x;
                if (y < box.top) box.top = y;
                if (x + 1 > box.right) box.right = x + 1;
                if (y + 1 > box.bottom) box.bottom = y + 1;
            }
        return box;
    }

    void Clear() { ::PatBlt(m_canvas.DC(), 0, 0, m_canvas.Width(), m_canvas.Height(), WHITENESS); }

    CWindowManagerUI m_manager;
    CCanvas m_canvas{240, 120, kWhite};
    TEXTMETRICW m_tm = {};
    int m_line = 0;
};

}  // namespace

TEST_F(TaggedText, LinkRectangles)
{
    const int wrapWidth = Ext(L"aaaa bbb");
    struct Row {
        const char* what;
        const wchar_t* text;
        int width;
        UINT format;
        int capacity;
        std::vector<std::string> rects;
        std::vector<std::wstring> texts;
    };
    const Row rows[] = {
        {"one part", L"<a open>here</a> after", 240, 0, 4, {Str({0, 0, Ext(L"here"), m_line})}, {L"open"}},
        {"link wraps into two parts",
         L"<a go>aaaa bbbb</a>",
         wrapWidth,
         DT_WORDBREAK,
         4,
         {Str({0, 0, Ext(L"aaaa "), m_line}), Str({0, m_line, Ext(L"bbbb"), 2 * m_line})},
         {L"go", L"go"}},
        {"second link after text",
         L"xx <a one>a</a> <a two>b</a>",
         240,
         0,
         4,
         {Str({Ext(L"xx "), 0, Ext(L"xx a"), m_line}), Str({Ext(L"xx a "), 0, Ext(L"xx a b"), m_line})},
         {L"one", L"two"}},
        {"capacity 1 keeps the first",
         L"<a one>a</a> <a two>b</a>",
         240,
         0,
         1,
         {Str({0, 0, Ext(L"a"), m_line})},
         {L"one"}},
        {"capacity 0 gives nothing", L"<a open>here</a>", 240, 0, 0, {}, {}},
    };
    for (const Row& row : rows) {
        RECT links[4] = {};
        CUIString texts[4];
        int count = row.capacity;
        Clear();
        Draw(row.text, RECT{0, 0, row.width, 120}, row.format, links, texts, &count);
        std::vector<std::string> gotRects;
        std::vector<std::wstring> gotTexts;
        for (int i = 0; i < count; ++i) {
            gotRects.push_back(Str(links[i]));
            gotTexts.push_back(texts[i].GetData());
        }
        EXPECT_EQ(row.rects, gotRects) << row.what;
        EXPECT_EQ(row.texts, gotTexts) << row.what;
    }
    // Without link output the link is still drawn in the link colour.
    Clear();
    Draw(L"<a open>here</a>", RECT{0, 0, 240, 120}, 0);
    const RECT blue = Box(m_manager.GetLinkFontColor());
    EXPECT_LT(blue.left, Ext(L"here"));
    EXPECT_GT(blue.right, 0);
}

// The link under the mouse, as found by the previous draw's link rectangles,
// is drawn in the hover colour; the others keep the link colour.
TEST_F(TaggedText, LinkUnderTheMouseTakesTheHoverColour)
{
    const DWORD kLink = 0xFF0000C0, kHover = 0xFF00A000;
    m_manager.SetLinkFontColor(kLink);
    m_manager.SetLinkHoverFontColor(kHover);
    // The manager takes mouse moves only once it has a window and a root.
    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 240, 120, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, wnd);
    m_manager.AttachWindow(wnd, L"hover");
    ASSERT_TRUE(m_manager.AttachRoot(new CControlUI));
    struct Destroy {
        HWND wnd;
        ~Destroy() { ::DestroyWindow(wnd); }
    } destroy{wnd};
    RECT links[2] = {};
    CUIString texts[2];
    const RECT area = {0, 0, 240, 120};
    auto drawAt = [&](int x, int y) {
        LRESULT result = 0;
        m_manager.HandleWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y), result);
        int count = 2;
        Clear();
        Draw(L"<a one>first</a> <a two>second</a>", area, 0, links, texts, &count);
        ASSERT_EQ(2, count);
    };
    drawAt(-1, -1);  // fills the link rectangles; nothing hovered yet
    const RECT second = links[1];
    EXPECT_EQ(-1, Box(kHover).right);
    EXPECT_GT(Box(kLink).right, second.left);

    drawAt((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    const RECT hovered = Box(kHover);
    ASSERT_GE(hovered.right, 0) << "no link drawn in the hover colour";
    EXPECT_GE(hovered.left, second.left);
    EXPECT_LE(hovered.right, second.right);
    EXPECT_LT(Box(kLink).right, second.left) << "only the first link keeps the link colour";

    drawAt(second.right + 20, second.bottom + 20);
    EXPECT_EQ(-1, Box(kHover).right);
}

TEST_F(TaggedText, LinesPenAndRawPassages)
{
    struct Row {
        const char* what;
        const wchar_t* text;
        UINT format;
        RECT expected;
    };
    const Row rows[] = {
        {"<n> ends a line", L"a<n>a", 0, {0, 0, Ext(L"a"), 2 * m_line}},
        {"line feed ends a line", L"a\na", 0, {0, 0, Ext(L"a"), 2 * m_line}},
        {"single line stops at <n>", L"a<n>bbbbbb", DT_SINGLELINE, {0, 0, Ext(L"a"), m_line}},
        {"single line stops at a line feed", L"a\nbbbbbb", DT_SINGLELINE, {0, 0, Ext(L"a"), m_line}},
        {"<x> moves the pen", L"<x 10>a", 0, {0, 0, 10 + Ext(L"a"), m_line}},
        {"<y> sets the line height", L"<y 40>a", 0, {0, 0, Ext(L"a"), 40}},
        {"tags only", L"<b></b>", 0, {0, 0, 0, m_line}},
        {"raw text", L"<r><b></r>", 0, {0, 0, Ext(L"<b>"), m_line}},
        {"raw ends with braces", L"<r>x{/r}<n>x", 0, {0, 0, Ext(L"x"), 2 * m_line}},
        {"raw ends with braces at once", L"<r>{/r}<n>y", 0, {0, 0, Ext(L"y"), 2 * m_line}},
        {"raw ends with brackets", L"<r>x</r><n>x", 0, {0, 0, Ext(L"x"), 2 * m_line}},
        {"escapes", L"<{>{>}", 0, {0, 0, Ext(L"{>"), m_line}},
        {"unknown tag skipped", L"<q whatever>a", 0, {0, 0, Ext(L"a"), m_line}},
        {"bracket without tag is text", L"a<1", 0, {0, 0, Ext(L"a<1"), m_line}},
        {"missing image skipped", L"<i file='no-such.png'>x", 0, {0, 0, Ext(L"x"), m_line}},
    };
    for (const Row& row : rows) EXPECT_EQ(Str(row.expected), Str(Measure(row.text, 240, row.format))) << row.what;

    // A repeated bold tag keeps its closing tag balanced: z stays bold.
    Measure(L"<b>x</b>", 240, 0);
    HFONT bold = m_manager.FindFont(L"Tahoma", 20, true, false, false, false);
    ASSERT_NE(nullptr, bold);
    ::SelectObject(m_canvas.DC(), bold);
    SIZE boldXyz = {};
    ::GetTextExtentPoint32W(m_canvas.DC(), L"xyz", 3, &boldXyz);
    EXPECT_EQ(Str({0, 0, boldXyz.cx + Ext(L"w"), m_line}), Str(Measure(L"<b><b>xy</b>z</b>w", 240, 0)));

    // Drawn: the second line holds pixels only without DT_SINGLELINE.
    for (UINT format : {0u, UINT(DT_SINGLELINE)}) {
        Clear();
        Draw(L"a<n>b", RECT{0, 0, 240, 120}, format);
        const RECT box = Box();
        EXPECT_EQ(format == 0, box.bottom > m_line) << format;
        EXPECT_LT(box.top, m_line);
    }
    // <x 10> shifts the drawn text by 10 pixels.
    Clear();
    Draw(L"l", RECT{0, 0, 240, 120}, 0);
    const RECT plain = Box();
    Clear();
    Draw(L"<x 10>l", RECT{0, 0, 240, 120}, 0);
    EXPECT_EQ(plain.left + 10, Box().left);
    // <y 40>: text sits at the bottom of the 40-pixel line.
    Clear();
    Draw(L"<y 40>l", RECT{0, 0, 240, 120}, 0);
    EXPECT_EQ(plain.top + 40 - m_line, Box().top);
    // Centred single line: the alignment pre-pass moves the rectangle.
    Clear();
    Draw(L"l", RECT{0, 0, 200, 120}, DT_SINGLELINE | DT_CENTER);
    EXPECT_EQ(plain.left + 100 - Ext(L"l") / 2, Box().left);
}

TEST_F(TaggedText, WrapsAndEllipses)
{
    // Word wrap: "aaa bbb ccc" in the width of "aaa bbb c" breaks after the
    // second space, seen through a link spanning the text.
    const wchar_t* kMs = L"MMMMMMMMMMMMMMMMMMMMMMMM";
    const int width = 100;
    // Where the ellipsis falls, from the rule: the run is cut where it no
    // longer fits, its last character dropped, then up to two more while
    // "..." does not fit.
    int fit = 0;
    while (Ext(std::wstring(kMs, fit + 1).c_str()) <= width) ++fit;
    int kept = fit;
    for (int dropped = 0; dropped < 2 && kept > 0; ++dropped) {
        if (Ext(std::wstring(kMs, kept).c_str()) + Ext(L"...") <= width) break;
        --kept;
    }
    EXPECT_EQ(Str({0, 0, width, m_line}), Str(Measure(kMs, width, DT_SINGLELINE | DT_END_ELLIPSIS)));
    Clear();
    Draw(kMs, RECT{0, 0, width, 120}, DT_SINGLELINE | DT_END_ELLIPSIS);
    const RECT box = Box();
    EXPECT_NEAR(Ext(std::wstring(kMs, kept).c_str()) + Ext(L"..."), box.right, 2);
    EXPECT_LE(box.right, width);
    // The last columns hold dots: nothing in the upper half of the letters.
    for (int x = box.right - 2; x < box.right; ++x)
        for (int y = 0; y < m_tm.tmAscent / 2; ++y)
            EXPECT_EQ(kWhite & 0xFFFFFF, m_canvas.At(x, y) & 0xFFFFFF) << x << "," << y;

    // A rectangle narrower than "..." still ends: one character per line.
    EXPECT_EQ(Str({0, 0, 5, 4 * m_line}), Str(Measure(L"MMMM", 5, DT_END_ELLIPSIS)));

    // Without word breaks a long word is cut where it stops fitting.
    const int cut = Ext(L"abcdef");
    EXPECT_EQ(Str({0, 0, cut, 2 * m_line}), Str(Measure(L"abcdefg", cut, 0)));
    // With word breaks the cut goes back after punctuation and digits too.
    RECT links[2] = {};
    CUIString texts[2];
    int count = 2;
    Draw(L"<a w>ab,cd1ef</a>", RECT{0, 0, Ext(L"ab,cd1e"), 120}, DT_WORDBREAK, links, texts, &count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(Str({0, 0, Ext(L"ab,cd1"), m_line}), Str(links[0]));
    EXPECT_EQ(Str({0, m_line, Ext(L"ef"), 2 * m_line}), Str(links[1]));
}

TEST_F(TaggedText, ImageStrips)
{
    const std::wstring path = vexatest::SourcePath(L"tests/ui/core/data/strip4.png");
    // Frames of 10 x 10: red, green, blue, yellow. The image sits at the
    // bottom of the line.
    struct Row {
        const char* what;
        std::wstring tag;
        DWORD colour;
    };
    const Row rows[] = {
        {"third quarter", L"<i file='" + path + L"' 4 2>", 0xFF0000FF},
        {"index outside the strip gives the first frame", L"<i file='" + path + L"' 4 7>", 0xFFFF0000},
        {"no count: the whole strip from its first pixel", L"<i file='" + path + L"'>", 0xFFFF0000},
    };
    for (const Row& row : rows) {
        Clear();
        Draw(row.tag.c_str(), RECT{0, 0, 240, 120}, 0);
        EXPECT_EQ(Str({0, m_line - 10, 10, m_line}), Str(Box(row.colour)).substr(0, 100)) << row.what;
        EXPECT_EQ(row.colour & 0xFFFFFF, m_canvas.At(5, m_line - 5) & 0xFFFFFF) << row.what;
    }
    // Measuring counts the frame's width; text after it follows on.
    const std::wstring text = L"<i file='" + path + L"' 4 1>a";
    EXPECT_EQ(Str({0, 0, 10 + Ext(L"a"), m_line}), Str(Measure(text.c_str(), 240, 0)));
}

// In a line made 40 pixels high, <v> places text and images at its top, its
// centre or (by default and for any other word) its bottom; </v> goes back.
TEST_F(TaggedText, VerticalAlignmentInATallLine)
{
    Clear();
    Draw(L"l", RECT{0, 0, 240, 120}, 0);
    const int glyphTop = Box().top;  // where the glyph starts in its own cell
    const int bottom = 40 - m_line, centre = (40 - m_line) / 2;
    const std::wstring strip = vexatest::SourcePath(L"tests/ui/core/data/strip4.png");
    struct Row {
        const char* what;
        std::wstring text;
        DWORD colour;  // of the pixels measured (0: any)
        int top;       // where they start
    };
    const Row rows[] = {
        {"bottom by default", L"<y 40>l", 0, glyphTop + bottom},
        {"centre", L"<y 40><v center>l</v>", 0, glyphTop + centre},
        {"centre in any case", L"<y 40><v CENTER>l", 0, glyphTop + centre},
        {"top", L"<y 40><v top>l", 0, glyphTop},
        {"another word is the bottom", L"<y 40><v middle>l", 0, glyphTop + bottom},
        {"</v> goes back to the bottom", L"<y 40><v top></v>l", 0, glyphTop + bottom},
        {"an image at the bottom", L"<y 40><i file='" + strip + L"' 4 0>", 0xFFFF0000, 30},
        {"an image centred", L"<y 40><v center><i file='" + strip + L"' 4 0>", 0xFFFF0000, 15},
        {"an image at the top", L"<y 40><v top><i file='" + strip + L"' 4 0>", 0xFFFF0000, 0},
    };
    for (const Row& row : rows) {
        Clear();
        Draw(row.text.c_str(), RECT{0, 0, 240, 120}, 0);
        EXPECT_EQ(row.top, Box(row.colour).top) << row.what;
    }
}
