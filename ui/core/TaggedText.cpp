// Text with inline tags for fonts, colours, links, images, paragraph spacing,
// alignment and raw passages, laid out in lines and drawn or measured.
#include "ui/core/RenderPrimitives.h"
#include "ui/core/Renderer.h"
#include "ui/core/TaggedTextEscape.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

#include <cwchar>
#include <cwctype>

namespace VexaUI {
namespace {

// Fonts created by tags are numbered from here, process-wide.
int g_nextTagFontId = 30000;

// An empty alignment stack reads as VALIGN_BOTTOM, so a pushed VALIGN_TOP, which is 0, has to be
// told apart by the stack's size.
enum { VALIGN_TOP = 0, VALIGN_CENTER = 4, VALIGN_BOTTOM = 8 };

bool IsOpenBracket(wchar_t c)
{
    return c == L'<' || c == L'{';
}

bool IsCloseBracket(wchar_t c)
{
    return c == L'>' || c == L'}';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Counts control characters such as tab and line feed as blank, but not the terminator, so loops
// that skip blanks stop at the end of the text.
bool IsBlank(wchar_t c)
{
    return c != L'\0' && c <= L' ';
}

LPCWSTR SkipBlank(LPCWSTR p)
{
    while (IsBlank(*p)) ++p;
    return p;
}

// "</r>" or "{/r}", with either closing character.
bool IsRawClose(LPCWSTR p)
{
    return IsOpenBracket(p[0]) && p[1] == L'/' && p[2] == L'r' && IsCloseBracket(p[3]);
}

// The next '>' or '}' at or after p, or the terminator.
LPCWSTR TagEnd(LPCWSTR p)
{
    while (*p && !IsCloseBracket(*p)) ++p;
    return p;
}

// Colours, paragraph values and alignments are kept on the pointer stacks as integers cast into
// the pointer itself, so nothing is allocated for them.
void* ToItem(DWORD_PTR v)
{
    return reinterpret_cast<void*>(v);
}

DWORD_PTR FromItem(void* p)
{
    return reinterpret_cast<DWORD_PTR>(p);
}

void Push(CUIPtrArray& stack, void* item)
{
    stack.Add(item);
}

// A closing tag without an opening one finds the stack empty and leaves it so.
void Pop(CUIPtrArray& stack)
{
    if (stack.GetSize() > 0) stack.Remove(stack.GetSize() - 1);
}

// Null means an empty stack but also a stored 0. CurrentColor and CurrentVAlign therefore test the
// size first, while CurrentIndent lets both cases read as 0.
void* Top(const CUIPtrArray& stack)
{
    return stack.GetSize() > 0 ? stack.GetAt(stack.GetSize() - 1) : nullptr;
}

// Reads one key='value' pair of an image description; false when p holds none.
bool ReadPair(LPCWSTR& p, CUIString& key, CUIString& value)
{
    LPCWSTR q = SkipBlank(p);
    LPCWSTR keyStart = q;
    while (*q && *q != L'=' && !IsBlank(*q) && !IsCloseBracket(*q)) ++q;
    // The key needs at least one character, and no blank may stand between it and the '='.
    if (*q != L'=' || q == keyStart) return false;
    key.Assign(keyStart, int(q - keyStart));
    ++q;
    if (*q != L'\'') return false;
    ++q;
    LPCWSTR valueStart = q;
    while (*q && *q != L'\'') ++q;
    if (*q != L'\'') return false;
    value.Assign(valueStart, int(q - valueStart));
    // p moves only on success. After a failure the caller goes on from the same place, which is
    // where the frame numbers of an image tag are looked for.
    p = q + 1;
    return true;
}

// When drawing, Run goes over a line twice: first to find its height, width and link rectangles,
// then again from the saved state to paint with those values. With DT_CALCRECT there is only the
// measuring pass, and the size goes back through m_rc. Both passes share the tag and text code, so
// whatever moves m_x or m_p must act alike in both, or the painted line would end elsewhere than
// the measured one.
class CTaggedTextLayout {
public:
    // rc is held by reference, so alignment and measuring change the caller's rectangle.
    // *pnLinkRects is read here as the room in both link arrays; Run later overwrites it with the
    // number of links found. If one of the three link pointers is null, the capacity is 0 and no
    // link is recorded.
    CTaggedTextLayout(HDC hDC, CWindowManagerUI* pManager, RECT& rc, DWORD dwTextColor, RECT* prcLinks,
                      CUIString* sLinks, int* pnLinkRects, int iFont, UINT uStyle)
        : m_hDC(hDC),
          m_pManager(pManager),
          m_rc(rc),
          m_dwTextColor(SubstituteBlack(dwTextColor)),
          m_prcLinks(prcLinks),
          m_sLinks(sLinks),
          m_pnLinkRects(pnLinkRects),
          m_nCapacity((pnLinkRects && prcLinks && sLinks) ? *pnLinkRects : 0),
          m_iFont(iFont),
          m_uStyle(uStyle),
          m_bDraw((uStyle & DT_CALCRECT) == 0),
          m_bSingleLine((uStyle & DT_SINGLELINE) != 0),
          m_aFontArray(10),
          m_aColorArray(10),
          m_aPIndentArray(10),
          m_aVAlignArray(10)
    {
        if (m_nCapacity < 0) m_nCapacity = 0;
    }

    void Run(LPCWSTR pstrText);

private:
    // The parse state at the start of a line, taken before measuring so that the drawing pass can
    // begin again from the same tags. The line height is left out on purpose, because drawing
    // needs the measured one.
    struct TLineState {
        CUIPtrArray fonts, colours, indents, valigns;
        LPCWSTR p;
        bool raw, selected, inLink;
        int link;
    };

    HDC m_hDC;
    CWindowManagerUI* m_pManager;
    RECT& m_rc;
    DWORD m_dwTextColor;
    RECT* m_prcLinks;
    CUIString* m_sLinks;
    int* m_pnLinkRects;
    int m_nCapacity;
    int m_iFont;
    UINT m_uStyle;
    bool m_bDraw;
    bool m_bSingleLine;

    CUIPtrArray m_aFontArray;
    CUIPtrArray m_aColorArray;
    CUIPtrArray m_aPIndentArray;
    CUIPtrArray m_aVAlignArray;
    TEXTMETRICW m_tm = {};
    LPCWSTR m_p = nullptr;
    bool m_bRaw = false;
    bool m_bSelected = false;
    bool m_bInLink = false;
    bool m_bLineEnd = false;
    bool m_bDrawPass = false;
    int m_x = 0;
    int m_y = 0;
    int m_cyLine = 0;
    int m_cxLine = 0;
    // An x coordinate on the DC, not a width: the furthest right that text or images reached.
    // m_cxLine, in contrast, counts from the left edge.
    int m_cxMaxWidth = 0;
    // The bottom y coordinate of the last image placed, which keeps a measured rectangle from
    // ending above it.
    int m_cyMinHeight = 0;
    // Shift for centred or right-aligned lines, added only when painting. m_x stays unshifted so
    // that the fit tests give the same answers in both passes.
    int m_cxOffset = 0;
    int m_iLinkIndex = 0;
    // First link of the current line. At the line's end the rectangles from here up to
    // m_iLinkIndex get the final line height.
    int m_iLineLinkIndex = 0;
    POINT m_ptLinkStart = {0, 0};
    CUIString m_sHoverLink;

    TFontRecord* CurrentFont()
    {
        // A null entry on the stack also falls back to the default font, yet still counts as an
        // entry for the closing tag to remove.
        auto* font = static_cast<TFontRecord*>(Top(m_aFontArray));
        return font ? font : m_pManager->GetFontInfo(m_iFont);
    }
    DWORD CurrentColor() const
    {
        return m_aColorArray.GetSize() > 0 ? SubstituteBlack(DWORD(FromItem(Top(m_aColorArray)))) : m_dwTextColor;
    }
    int CurrentIndent() const { return int(INT_PTR(FromItem(Top(m_aPIndentArray)))); }
    int CurrentVAlign() const
    {
        return m_aVAlignArray.GetSize() > 0 ? int(FromItem(Top(m_aVAlignArray))) : int(VALIGN_BOTTOM);
    }
    int FontLineHeight() const { return int(m_tm.tmHeight + m_tm.tmExternalLeading) + CurrentIndent(); }
    void GrowLineHeight()
    {
        const int h = FontLineHeight();
        if (h > m_cyLine) m_cyLine = h;
    }
    // Selects the current font and measures it on the DC.
    void SelectCurrentFont()
    {
        ::SelectObject(m_hDC, CurrentFont()->hFont);
        ::GetTextMetricsW(m_hDC, &m_tm);
    }
    void SelectCurrentColor() { ::SetTextColor(m_hDC, GdiColor(CurrentColor())); }
    void SelectBkMode() { ::SetBkMode(m_hDC, m_bSelected ? OPAQUE : TRANSPARENT); }
    bool AtLeftEdge() const { return m_x == m_rc.left; }
    int TextY() const
    {
        switch (CurrentVAlign()) {
        case VALIGN_TOP:
            return m_y;
        case VALIGN_CENTER:
            return m_y + (m_cyLine - int(m_tm.tmHeight + m_tm.tmExternalLeading)) / 2;
        default:
            return m_y + m_cyLine - int(m_tm.tmHeight + m_tm.tmExternalLeading);
        }
    }

    void PushFont(TFontRecord* font)
    {
        Push(m_aFontArray, font);
        SelectCurrentFont();
        GrowLineHeight();
    }
    void PopFont();
    // The current font with one more style switched on; the current font
    // again when that style is on already, so the closing tag stays balanced.
    void PushVariant(bool bold, bool underline, bool italic);
    HFONT FindOrAddFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout);
    void PushColor(DWORD colour)
    {
        Push(m_aColorArray, ToItem(colour));
        SelectCurrentColor();
    }
    void PopColor()
    {
        Pop(m_aColorArray);
        SelectCurrentColor();
    }

    void SaveLine(TLineState& s) const
    {
        s.fonts = m_aFontArray;
        s.colours = m_aColorArray;
        s.indents = m_aPIndentArray;
        s.valigns = m_aVAlignArray;
        s.p = m_p;
        s.raw = m_bRaw;
        s.selected = m_bSelected;
        s.inLink = m_bInLink;
        s.link = m_iLinkIndex;
    }
    // Puts the DC back to the line's first font, colour and background mode too, since measuring
    // left it with those of the line's end. The link index and link flag are not restored here;
    // Run rewinds them itself before the call.
    void RestoreLine(const TLineState& s)
    {
        m_aFontArray = s.fonts;
        m_aColorArray = s.colours;
        m_aPIndentArray = s.indents;
        m_aVAlignArray = s.valigns;
        m_p = s.p;
        m_bRaw = s.raw;
        m_bSelected = s.selected;
        SelectCurrentFont();
        SelectCurrentColor();
        SelectBkMode();
    }

    void HandleOpenTag(LPCWSTR end);
    void HandleCloseTag(wchar_t letter);
    // False when the image did not fit and waits for the next line.
    bool HandleImage(LPCWSTR arg, LPCWSTR end);
    void DrawChars(LPCWSTR text, int length, int cx);
    void TextRun();
};

void CTaggedTextLayout::PopFont()
{
    // The italic font must still be selected when the space is measured, so this comes before the
    // pop. If the call fails, as it does for fonts that are not TrueType, abc stays zero and m_x
    // does not move.
    const bool wasItalic = CurrentFont()->bItalic;
    ABC abc = {0, 0, 0};
    if (wasItalic) ::GetCharABCWidthsW(m_hDC, L' ', L' ', &abc);
    Pop(m_aFontArray);
    SelectCurrentFont();
    // Leaving italic text: half the space's trailing overhang keeps the next
    // upright character clear of the slant.
    if (wasItalic && !CurrentFont()->bItalic) m_x += abc.abcC / 2;
    GrowLineHeight();
}

// Looks for an equal font first, so a tag met again in the next pass or the next paint does not
// add another. The id is used up only when a font was really added.
HFONT CTaggedTextLayout::FindOrAddFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout)
{
    HFONT hFont = m_pManager->FindFont(face, size, bold, underline, italic, strikeout);
    if (hFont) return hFont;
    hFont = m_pManager->AddFont(g_nextTagFontId, face, size, bold, underline, italic, strikeout);
    if (hFont) ++g_nextTagFontId;
    return hFont;
}

void CTaggedTextLayout::PushVariant(bool bold, bool underline, bool italic)
{
    TFontRecord* font = CurrentFont();
    if ((bold && font->bBold) || (underline && font->bUnderline) || (italic && font->bItalic)) {
        PushFont(font);
        return;
    }
    HFONT hFont = FindOrAddFont(font->sFontName.GetData(), font->iSize, font->bBold || bold,
                                font->bUnderline || underline, font->bItalic || italic, font->bStrikeout);
    if (hFont) PushFont(m_pManager->GetFontInfoByHandle(hFont));
}

// Moves the pen and the widths in both passes but paints only in the second. The caller passes the
// width so that it is measured once.
void CTaggedTextLayout::DrawChars(LPCWSTR text, int length, int cx)
{
    if (m_bDrawPass) ::TextOutW(m_hDC, m_x + m_cxOffset, TextY(), text, length);
    m_x += cx;
    if (m_x > m_cxMaxWidth) m_cxMaxWidth = m_x;
    m_cxLine = m_x - m_rc.left;
}

// Takes either key='value' pairs or a bare image name, followed by up to two numbers: how many
// frames lie side by side in the image, and which one to show. With 4 and 2 read for an image 64
// wide, a frame is 16 wide and the source runs from x 32 to 48.
bool CTaggedTextLayout::HandleImage(LPCWSTR arg, LPCWSTR end)
{
    CUIString name, file, res, restype;
    LPCWSTR p = SkipBlank(arg);
    CUIString key, value;
    bool pairs = false;
    while (p < end && ReadPair(p, key, value)) {
        pairs = true;
        if (key == L"file")
            file = value;
        else if (key == L"res")
            res = value;
        else if (key == L"restype")
            restype = value;
        p = SkipBlank(p);
    }
    if (!pairs) {
        LPCWSTR nameStart = p;
        while (p < end && !IsBlank(*p)) ++p;
        name.Assign(nameStart, int(p - nameStart));
    }
    const CUIString numbers(p, int(end - p));
    long v[2];
    const int read = ParseNumberList(SkipBlank(numbers.GetData()), v, 2);
    // Without numbers the whole image is one frame. A count below 1 becomes 1, which also keeps
    // the division below from dividing by zero, and an index outside the frames becomes 0.
    int count = read >= 1 ? int(v[0]) : 1;
    if (count < 1) count = 1;
    int index = read >= 2 ? int(v[1]) : 0;
    if (index < 0 || index >= count) index = 0;

    TImageRecord* image = nullptr;
    if (!name.IsEmpty())
        image = m_pManager->GetImageEx(name.GetData(), nullptr, 0, false);
    else if (!file.IsEmpty())
        image = m_pManager->GetImageEx(file.GetData(), nullptr, 0, false);
    else if (!res.IsEmpty())
        image = m_pManager->GetImageEx(res.GetData(), restype.IsEmpty() ? nullptr : restype.GetData(), 0, false);
    if (!image) return true;  // skipped

    const int frameWidth = image->nX / count;
    const int height = image->nY;
    // At the left edge an image is placed even when it is too wide, because moving it to a new
    // line would give it no more room and the tag would never be consumed. A single-line text has
    // no next line to wait for.
    if (!(m_x + frameWidth <= m_rc.right || AtLeftEdge() || m_bSingleLine)) {
        m_bLineEnd = true;
        return false;
    }
    if (m_bDrawPass) {
        // By default the image stands on the bottom of the line; the branches below move it for
        // the other two alignments.
        RECT rcImage = {m_x + m_cxOffset, m_y + m_cyLine - height, m_x + m_cxOffset + frameWidth, m_y + m_cyLine};
        const int align = CurrentVAlign();
        if (align == VALIGN_CENTER && height < m_cyLine) {
            rcImage.top = m_y + (m_cyLine - height) / 2;
            rcImage.bottom = rcImage.top + height;
        } else if (align == VALIGN_TOP) {
            rcImage.top = m_y;
            rcImage.bottom = m_y + height;
        }
        const RECT source = {frameWidth * index, 0, frameWidth * (index + 1), height};
        const RECT corners = {0, 0, 0, 0};
        CRenderer::BlitImage(m_hDC, image->hBitmap, rcImage, rcImage, source, corners, image->bAlpha, 255, false, false,
                             false);
    }
    // The line grows to hold the image during measuring, so text painted before the image on the
    // same line already sits at the right height.
    if (height > m_cyLine) m_cyLine = height;
    m_x += frameWidth;
    if (m_x > m_cxMaxWidth) m_cxMaxWidth = m_x;
    m_cxLine = m_x - m_rc.left;
    m_cyMinHeight = m_y + height;
    return true;
}

void CTaggedTextLayout::HandleOpenTag(LPCWSTR end)
{
    const wchar_t letter = m_p[1];
    // A copy that ends where the tag ends, so number and word parsing cannot run on into the text
    // behind it. arg points into this copy and is valid only until the return.
    const CUIString argText(m_p + 2, int(end - (m_p + 2)));
    LPCWSTR arg = SkipBlank(argText.GetData());
    // A tag that is never closed reaches to the terminator, which must not be stepped over.
    LPCWSTR tagNext = *end ? end + 1 : end;
    switch (letter) {
    case L'a': {
        // The comparison is by link text, so every link with the same target lights up together,
        // including the pieces of one that wraps over several lines.
        const bool hover = !m_sHoverLink.IsEmpty() && m_sHoverLink == arg;
        PushColor(hover ? m_pManager->GetLinkHoverFontColor() : m_pManager->GetLinkFontColor());
        PushVariant(false, true, false);
        m_bInLink = true;
        m_ptLinkStart = POINT{m_x, m_y};
        // The texts are stored while measuring; the drawing pass only counts through the same
        // indexes again.
        if (!m_bDrawPass && m_iLinkIndex < m_nCapacity) m_sLinks[m_iLinkIndex] = arg;
        break;
    }
    case L'b':
        PushVariant(true, false, false);
        break;
    case L'c':
        PushColor(ParseColorValue(arg));
        break;
    case L'f': {
        // A leading digit selects a font by its number. Otherwise the first word is the face, so a
        // face name cannot contain blanks; then come an optional size, 10 if absent, and style
        // words found anywhere in the rest, in upper or lower case.
        if (*arg >= L'0' && *arg <= L'9') {
            PushFont(m_pManager->GetFontInfo(int(std::wcstol(arg, nullptr, 10))));
            break;
        }
        LPCWSTR q = arg;
        while (*q && !IsBlank(*q)) ++q;
        const CUIString face(arg, int(q - arg));
        q = SkipBlank(q);
        int size = 10;
        if (*q >= L'0' && *q <= L'9') size = int(std::wcstol(q, nullptr, 10));
        CUIString rest(q);
        rest.MakeLower();
        HFONT hFont = FindOrAddFont(face.GetData(), size, rest.Find(L"bold") >= 0, rest.Find(L"underline") >= 0,
                                    rest.Find(L"italic") >= 0, rest.Find(L"strikeout") >= 0);
        if (hFont) PushFont(m_pManager->GetFontInfoByHandle(hFont));
        break;
    }
    // One letter serves two tags: without an argument it switches italic on, with one it places an
    // image.
    case L'i':
        if (*arg == L'\0') {
            PushVariant(false, false, true);
        } else if (!HandleImage(arg, arg + wcslen(arg))) {
            return;  // tried again on the next line
        }
        break;
    case L'n':
        m_bLineEnd = true;
        break;
    case L'p':
        // At the left edge the paragraph starts on the current line, which avoids an empty line
        // before it.
        if (!AtLeftEdge()) m_bLineEnd = true;
        Push(m_aPIndentArray, ToItem(DWORD_PTR(INT_PTR(std::wcstol(arg, nullptr, 10)))));
        GrowLineHeight();
        break;
    case L'r':
        m_bRaw = true;
        break;
    case L's':
        // The opening and the closing tag both flip the flag, so two opening tags in a row switch
        // the selection off again.
        m_bSelected = !m_bSelected;
        SelectBkMode();
        break;
    case L'u':
        PushVariant(false, true, false);
        break;
    case L'v': {
        // Only the start of the word is compared, without regard to case; other words give the
        // bottom.
        int align = VALIGN_BOTTOM;
        if (_wcsnicmp(arg, L"center", 6) == 0)
            align = VALIGN_CENTER;
        else if (_wcsnicmp(arg, L"top", 3) == 0)
            align = VALIGN_TOP;
        Push(m_aVAlignArray, ToItem(DWORD_PTR(align)));
        break;
    }
    case L'x':
        // Moves the pen relative to where it is, so a negative number goes back to the left.
        m_x += int(std::wcstol(arg, nullptr, 10));
        break;
    case L'y':
        // Replaces the line height, even with a smaller one; a later font or image can still raise
        // it.
        m_cyLine = int(std::wcstol(arg, nullptr, 10));
        break;
    default:
        break;
    }
    m_p = tagNext;
}

void CTaggedTextLayout::HandleCloseTag(wchar_t letter)
{
    switch (letter) {
    case L'a':
        if (m_iLinkIndex < m_nCapacity) {
            if (!m_bDrawPass) {
                // The rectangle is held within the right edge. Its bottom is provisional, since
                // taller content may follow; Run sets it to the full line height at the line's
                // end.
                const int right = m_x < m_rc.right ? m_x : m_rc.right;
                m_prcLinks[m_iLinkIndex] =
                    RECT{m_ptLinkStart.x, m_ptLinkStart.y, right, m_y + int(m_tm.tmHeight + m_tm.tmExternalLeading)};
            }
            // Counted in both passes, so the drawing pass ends with the same index as the
            // measuring pass.
            ++m_iLinkIndex;
        }
        m_bInLink = false;
        // Takes back the two pushes of the opening tag, its colour and its underlined font.
        PopColor();
        PopFont();
        break;
    // These four tags share one stack, so a closing tag removes the innermost font whichever tag
    // pushed it: after "<b><i>", a "</b>" takes the italic off and leaves bold.
    case L'b':
    case L'f':
    case L'i':
    case L'u':
        PopFont();
        break;
    case L'c':
        PopColor();
        break;
    case L'p':
        if (!AtLeftEdge()) m_bLineEnd = true;
        Pop(m_aPIndentArray);
        GrowLineHeight();
        break;
    case L's':
        m_bSelected = !m_bSelected;
        SelectBkMode();
        break;
    case L'v':
        Pop(m_aVAlignArray);
        break;
    default:
        break;
    }
}

// Takes plain text from m_p up to a line feed, a possible tag, the raw closing tag or the right
// edge, shortens it if it was cut, then paints or measures it and moves m_p behind it.
void CTaggedTextLayout::TextRun()
{
    LPCWSTR start = m_p;
    LPCWSTR q = m_p;
    int chars = 0;
    bool cut = false;
    bool rawEnd = false;
    SIZE sz = {0, 0};
    while (*q && *q != L'\n') {
        // The first character is exempt: Run comes here with a bracket only when it starts no tag
        // or escape, so it is taken as text and the loop moves on.
        if (q != start && !m_bRaw && IsOpenBracket(*q)) break;
        if (m_bRaw && IsRawClose(q)) {
            rawEnd = true;
            break;
        }
        q = ::CharNextW(q);
        ++chars;
        // The widest character gives a cheap upper bound, so exact measuring starts only near the
        // edge. With 100 left and a maximum width of 20, the first four characters are taken
        // unmeasured.
        if (m_x + chars * int(m_tm.tmMaxCharWidth) >= m_rc.right) {
            ::GetTextExtentPoint32W(m_hDC, start, int(q - start), &sz);
            if (m_x + sz.cx > m_rc.right) {
                cut = true;
                break;
            }
        }
    }
    int length = int(q - start);
    bool fullEllipsis = false;
    if (cut) {
        // The last character taken is the one that crossed the edge, so it is given back, unless
        // it is the only one, since the run has to consume something.
        if (chars > 1) {
            length = int(::CharPrevW(start, q) - start);
            --chars;
        }
        if ((m_uStyle & DT_WORDBREAK) != 0) {
            // A line may break after whatever is not an ASCII letter, which includes digits and
            // CJK characters. If "go home" is cut after "go ho", lastBreak is 3 and "home" starts
            // the next line. A word without a break point stays cut where it met the edge.
            int lastBreak = 0;
            for (LPCWSTR r = start; r < start + length; r = ::CharNextW(r))
                if (!IsAsciiLetter(*r)) lastBreak = int(::CharNextW(r) - start);
            if (lastBreak > 0) length = lastBreak;
        }
        if ((m_uStyle & DT_END_ELLIPSIS) != 0) {
            // A line keeps at least one character, or it would never end.
            const int keep = AtLeftEdge() ? 1 : 0;
            SIZE dots = {0, 0};
            ::GetTextExtentPoint32W(m_hDC, L"...", 3, &dots);
            // Gives up at most two characters to make room for the dots.
            for (int dropped = 0; dropped < 2 && length > 0; ++dropped) {
                ::GetTextExtentPoint32W(m_hDC, start, length, &sz);
                if (m_x + sz.cx + dots.cx <= m_rc.right) break;
                const int shorter = int(::CharPrevW(start, start + length) - start);
                if (shorter < keep) break;
                length = shorter;
            }
            fullEllipsis = true;
        }
        m_bLineEnd = true;
    }
    ::GetTextExtentPoint32W(m_hDC, start, length, &sz);
    if (fullEllipsis) {
        if (m_bDrawPass) {
            ::TextOutW(m_hDC, m_x + m_cxOffset, TextY(), start, length);
            ::TextOutW(m_hDC, m_x + m_cxOffset + sz.cx, TextY(), L"...", 3);
        }
        // The pen goes to the right edge, so nothing more is placed on this line after the dots.
        m_x = m_rc.right;
        if (m_x > m_cxMaxWidth) m_cxMaxWidth = m_x;
        m_cxLine = m_x - m_rc.left;
    } else {
        DrawChars(start, length, sz.cx);
    }
    m_p = start + length;
    // Steps over the four characters of the raw closing tag, which were not part of the measured
    // text.
    if (!cut && rawEnd) {
        m_p += 4;
        m_bRaw = false;
    }
}

// Prepares the DC, aligns the rectangle, then loops over the tokens. The block at the top of the
// loop closes a line and chooses what follows: painting the line just measured, or measuring the
// next one.
void CTaggedTextLayout::Run(LPCWSTR pstrText)
{
    HRGN hOldRgn = nullptr;
    HRGN hRgn = nullptr;
    // Painting is limited to the rectangle as the caller gave it, before alignment moves it. GDI
    // copies the region it is given, so both handles remain ours to delete at the end.
    if (m_bDraw) {
        RECT rcClip = {0, 0, 0, 0};
        ::GetClipBox(m_hDC, &rcClip);
        hOldRgn = ::CreateRectRgnIndirect(&rcClip);
        hRgn = ::CreateRectRgnIndirect(&m_rc);
        ::ExtSelectClipRgn(m_hDC, hRgn, RGN_AND);
    }

    // m_p and the saved line states point into this copy, so it must stay unchanged for the rest
    // of the call.
    CUIString text(pstrText);
    CWindowManagerUI::ReplaceLanguageTokens(text);

    TFontRecord* defaultFont = m_pManager->GetFontInfo(m_iFont);
    HGDIOBJ hOldFont = ::SelectObject(m_hDC, defaultFont->hFont);
    ::GetTextMetricsW(m_hDC, &m_tm);
    ::SetBkMode(m_hDC, TRANSPARENT);
    ::SetTextColor(m_hDC, GdiColor(m_dwTextColor));
    ::SetBkColor(m_hDC, GdiColor(m_pManager->GetSelectedColor()));

    // Aligning needs the size of the whole text, so it is measured first by a nested call.
    // DT_CALCRECT turns drawing off there, which also keeps that call from entering this branch
    // again.
    if (m_bDraw && (m_uStyle & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) != 0) {
        const int width = m_rc.right - m_rc.left;
        const int height = m_rc.bottom - m_rc.top;
        // A single line is measured in a very wide rectangle so that it is not cut at the real
        // width.
        RECT rcText = m_bSingleLine ? RECT{0, 0, 9999, 100} : RECT{0, 0, width, height};
        int noLinks = 0;
        CRenderer::DrawTaggedText(m_hDC, m_pManager, rcText, pstrText, m_dwTextColor, nullptr, nullptr, &noLinks,
                                  m_iFont, m_uStyle | DT_CALCRECT);
        const int textWidth = rcText.right - rcText.left;
        const int textHeight = rcText.bottom - rcText.top;
        if (m_bSingleLine) {
            if ((m_uStyle & DT_CENTER) != 0) {
                // In a rectangle 200 wide, a text 80 wide moves the left edge by 100 - 40 = 60.
                // Texts of several lines are shifted line by line through m_cxOffset instead.
                m_rc.left += width / 2 - textWidth / 2;
                m_rc.right = m_rc.left + textWidth;
            }
            if ((m_uStyle & DT_RIGHT) != 0) m_rc.left = m_rc.right - textWidth;
        }
        if ((m_uStyle & DT_VCENTER) != 0) {
            m_rc.top += height / 2 - textHeight / 2;
            m_rc.bottom = m_rc.top + textHeight;
        }
        if ((m_uStyle & DT_BOTTOM) != 0) m_rc.top = m_rc.bottom - textHeight;
        ::SelectObject(m_hDC, defaultFont->hFont);
        ::GetTextMetricsW(m_hDC, &m_tm);
    }

    m_x = m_rc.left;
    m_y = m_rc.top;
    m_cyLine = FontLineHeight();
    m_ptLinkStart = POINT{m_x, m_y};

    // Reads the rectangles and texts that the caller passed in, so this has to happen before the
    // loop overwrites them.
    if (m_nCapacity > 0 && m_pManager) {
        const POINT mouse = m_pManager->GetMousePos();
        for (int i = 0; i < m_nCapacity; ++i) {
            if (::PtInRect(&m_prcLinks[i], mouse)) {
                m_sHoverLink = m_sLinks[i];
                break;
            }
        }
    }

    m_p = text.GetData();
    TLineState line;
    SaveLine(line);
    for (;;) {
        if (m_x >= m_rc.right || *m_p == L'\n' || m_bLineEnd) {
            // Takes one line feed along with the break, so a line that ends at the edge or with
            // "<n>" just before a line feed is not followed by an empty one.
            if (*m_p == L'\n') ++m_p;
            if (!m_bDrawPass) {
                // A link still open at the line's end gets a rectangle for this line and goes on
                // in the next slot with the same text, so one link may use several entries.
                if (m_bInLink && m_iLinkIndex < m_nCapacity) {
                    const int right = m_x < m_rc.right ? m_x : m_rc.right;
                    m_prcLinks[m_iLinkIndex] = RECT{m_ptLinkStart.x, m_ptLinkStart.y, right, m_y + m_cyLine};
                    ++m_iLinkIndex;
                    if (m_iLinkIndex < m_nCapacity) m_sLinks[m_iLinkIndex] = m_sLinks[m_iLinkIndex - 1];
                }
                for (int i = m_iLineLinkIndex; i < m_iLinkIndex; ++i) m_prcLinks[i].bottom = m_y + m_cyLine;
                // Before painting, the link state goes back to the line's start, because the
                // second pass meets the same tags and counts them again.
                if (m_bDraw) {
                    m_iLinkIndex = line.link;
                    m_bInLink = line.inLink;
                } else {
                    m_iLineLinkIndex = m_iLinkIndex;
                }
            } else {
                if (m_bInLink && m_iLinkIndex < m_nCapacity) ++m_iLinkIndex;
                m_iLineLinkIndex = m_iLinkIndex;
            }
            // A line is done after its only pass when measuring, or after its painting pass when
            // drawing.
            const bool finished = !m_bDraw || m_bDrawPass;
            if (finished && (m_bSingleLine || *m_p == L'\0')) break;
            // A line that consumed nothing would repeat for ever.
            if (!m_bDrawPass && m_p == line.p) break;
            if (m_bDraw) m_bDrawPass = !m_bDrawPass;
            m_x = m_rc.left;
            m_cxOffset = 0;
            if (m_bDrawPass) {
                if (!m_bSingleLine) {
                    const int width = m_rc.right - m_rc.left;
                    if ((m_uStyle & DT_CENTER) != 0)
                        m_cxOffset = (width - m_cxLine) / 2;
                    else if ((m_uStyle & DT_RIGHT) != 0)
                        m_cxOffset = width - m_cxLine;
                }
                // Same text, same state: the drawing pass keeps the measured
                // line height.
                RestoreLine(line);
            } else {
                m_y += m_cyLine;
                // Taken after painting, when m_p and the stacks stand at the start of the next
                // line, with tags left open carried over.
                SaveLine(line);
            }
            // Lines that would start below the rectangle are neither measured nor painted.
            if (m_bDraw && m_y >= m_rc.bottom) break;
            m_ptLinkStart = POINT{m_x, m_y};
            if (!m_bDrawPass) m_cyLine = FontLineHeight();
            m_cxLine = 0;
            m_bLineEnd = false;
            // m_x is back at the left edge, so this is true only for a rectangle without width,
            // where no text could fit.
            if (m_x >= m_rc.right) break;
            continue;
        }
        if (*m_p == L'\0') {
            // The end of the text goes through the same line-closing block, so the last line is
            // painted and its links are finished too.
            m_bLineEnd = true;
            continue;
        }

        // The order of these tests matters: raw text recognises nothing but its own closing tag,
        // and escapes come before tags because they begin with the same brackets.
        if (m_bRaw && IsRawClose(m_p)) {
            m_p += 4;
            m_bRaw = false;
        } else if (!m_bRaw && IsOpenBracket(m_p[0]) && TaggedTextEscapeAt(m_p) != 0) {
            const wchar_t ch = TaggedTextEscapeAt(m_p);
            SIZE sz = {0, 0};
            ::GetTextExtentPoint32W(m_hDC, &ch, 1, &sz);
            DrawChars(&ch, 1, sz.cx);
            m_p += 3;
        } else if (!m_bRaw && IsOpenBracket(m_p[0]) && m_p[1] >= L'a' && m_p[1] <= L'z' &&
                   (m_p[2] == L' ' || IsCloseBracket(m_p[2]))) {
            // Only one lower-case letter followed by a space or a closing bracket opens a tag, so
            // "<br>" and "a < b" are drawn as text.
            HandleOpenTag(TagEnd(m_p + 2));
        } else if (!m_bRaw && IsOpenBracket(m_p[0]) && m_p[1] == L'/' && m_p[2] >= L'a' && m_p[2] <= L'z') {
            const wchar_t letter = m_p[2];
            // Whatever stands between the letter and the closing bracket is ignored, so "</font>"
            // acts like "</f>".
            LPCWSTR end = TagEnd(m_p + 3);
            m_p = *end ? end + 1 : end;
            HandleCloseTag(letter);
        } else if (!m_bRaw && *m_p == L' ') {
            // Spaces met here move the pen but not m_cxLine or m_cxMaxWidth. They count only once
            // text follows, so such spaces at a line's end do not push centred text aside.
            SIZE sz = {0, 0};
            ::GetTextExtentPoint32W(m_hDC, L" ", 1, &sz);
            if (m_bDrawPass) ::TextOutW(m_hDC, m_x + m_cxOffset, TextY(), L" ", 1);
            m_x += sz.cx;
            ++m_p;
        } else {
            TextRun();
        }
        if (m_x >= m_rc.right || *m_p == L'\n' || *m_p == L'\0') m_bLineEnd = true;
    }

    if (m_pnLinkRects) *m_pnLinkRects = m_iLinkIndex;
    if (!m_bDraw) {
        const int bottom = m_y + m_cyLine;
        m_rc.bottom = bottom > m_cyMinHeight ? bottom : m_cyMinHeight;
        // Measuring narrows the rectangle to the content but never widens it.
        if (m_cxMaxWidth < m_rc.right) m_rc.right = m_cxMaxWidth;
    } else {
        ::SelectClipRgn(m_hDC, hOldRgn);
    }
    if (hOldRgn) ::DeleteObject(hOldRgn);
    if (hRgn) ::DeleteObject(hRgn);
    ::SelectObject(m_hDC, hOldFont);
}

}  // namespace

// With a null text, a null manager or an empty rectangle nothing happens, and rc and the link
// outputs keep the values they came with.
void CRenderer::DrawTaggedText(HDC hDC, CWindowManagerUI* pManager, RECT& rc, LPCWSTR pstrText, DWORD dwTextColor,
                               RECT* prcLinks, CUIString* sLinks, int* pnLinkRects, int iFont, UINT uStyle)
{
    if (!pstrText || !pManager || ::IsRectEmpty(&rc)) return;
    CTaggedTextLayout layout(hDC, pManager, rc, dwTextColor, prcLinks, sLinks, pnLinkRects, iFont, uStyle);
    layout.Run(pstrText);
}

}  // namespace VexaUI
