// The layout XML parser: one table of inputs with the tree or the failure
// each must give, the cursor's edges, and the file size limits.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "ui/core/XmlParser.h"

using namespace VexaUI;

namespace {

// Raw input in whatever encoding a case needs. Its length is counted, so the zero bytes of UTF-16
// text survive.
typedef std::string Bytes;

// An element and its subtree as name(attr="value" ...){children}.
std::wstring Dump(CLayoutXmlNode node)
{
    if (!node.IsValid()) return L"";
    std::wstring out = node.GetName();
    if (node.HasAttributes()) {
        out += L"(";
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            if (i > 0) out += L" ";
            out += node.GetAttributeName(i) + std::wstring(L"=\"") + node.GetAttributeValue(i) + L"\"";
        }
        out += L")";
    }
    if (node.HasChildren()) {
        out += L"{";
        for (CLayoutXmlNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
            // The text ends in an opening brace just before the first child, since a child's own
            // dump closes its braces. Later children therefore get a space in front, as in W{A B}.
            if (out.back() != L'{') out += L" ";
            out += Dump(child);
        }
        out += L"}";
    }
    return out;
}

// Writes two bytes per wchar_t in the order asked for: L'<' (0x003C) becomes 3C 00 in little
// endian and 00 3C in big endian. Passing withMark as false builds the input that the parser must
// refuse for lacking a byte-order mark.
Bytes Utf16(const std::wstring& text, bool bigEndian, bool withMark = true)
{
    Bytes out;
    if (withMark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t ch : text) {
        const char hi = static_cast<char>(ch >> 8);
        const char lo = static_cast<char>(ch & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Converts through the machine's own ANSI code page, so the result depends on where the test runs.
// If a character has no place there, the check on usedDefault reports it here, and a later
// mismatch in the tree is not mistaken for a parser error.
Bytes Ansi(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, &usedDefault);
    EXPECT_FALSE(usedDefault) << "the ANSI code page cannot hold the test text";
    // A source length of -1 makes both calls count the terminating NUL. It is dropped so that the
    // parser gets the text alone.
    out.resize(out.size() - 1);
    return out;
}

// The narrow, wide and tree versions of this sample describe one document, so a change to one has
// to be made in all three. The Chinese text is valid UTF-8 input only when the compiler's
// execution character set is UTF-8.
const char kSample[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                       "<Window size=\"400,300\" caption=\"0,0,0,30\">\r\n"
                       "\t<VerticalLayout bkcolor=\"#FFFFFFFF\">\r\n"
                       "\t\t<Label name=\"title\" text=\"Vexa VPN 智能连接\"/>\r\n"
                       "\t\t<Button name=\"start\" />\r\n"
                       "\t</VerticalLayout>\r\n"
                       "</Window>\r\n";
// The declaration still says utf-8 although Utf16 turns this text into UTF-16. The same tree is
// expected, so the encoding passed to LoadFromMemory has to win over the declaration.
const wchar_t kSampleWide[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                              L"<Window size=\"400,300\" caption=\"0,0,0,30\">\r\n"
                              L"\t<VerticalLayout bkcolor=\"#FFFFFFFF\">\r\n"
                              L"\t\t<Label name=\"title\" text=\"Vexa VPN 智能连接\"/>\r\n"
                              L"\t\t<Button name=\"start\" />\r\n"
                              L"\t</VerticalLayout>\r\n"
                              L"</Window>\r\n";
const wchar_t kSampleTree[] = L"Window(size=\"400,300\" caption=\"0,0,0,30\"){VerticalLayout(bkcolor=\"#FFFFFFFF\")"
                              L"{Label(name=\"title\" text=\"Vexa VPN 智能连接\") Button(name=\"start\")}}";

// An empty error means the load must succeed and tree is compared. Otherwise the load must fail
// with exactly this error and location, and tree is not looked at.
struct Case {
    const char* what;
    Bytes bytes;
    int encoding;
    std::wstring tree;      // expected tree when error is empty ("" = no root)
    std::wstring error;     // expected failure message
    std::wstring location;  // expected text at the failure
};

std::vector<Case> Cases()
{
    std::string many = "<W";
    std::wstring manyTree = L"W(";
    // Writes attributes a0 to a69 but puts just a0 to a63 in the expected tree: the parser must
    // drop the surplus without failing the load.
    for (int i = 0; i < 70; ++i) {
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        if (i < 64) manyTree += (i ? L" a" : L"a") + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    }
    many += "/>";
    manyTree += L")";

    // n elements nested in one another, and the tree the dump shows for them.
    auto nested = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "<a>";
        for (int i = 0; i < n; ++i) text += "</a>";
        return text;
    };
    std::wstring deepTree;
    // Builds the dump of MAX_LAYOUT_DEPTH nested elements. The innermost has no children and so no
    // braces, which is why both loops stop one short: a limit of 3 would give a{a{a}}.
    for (int i = 1; i < MAX_LAYOUT_DEPTH; ++i) deepTree += L"a{";
    deepTree += L"a" + std::wstring(MAX_LAYOUT_DEPTH - 1, L'}');
    // With one element too many, the failure is reported at the start tag that exceeds the limit,
    // so the location begins with that tag and the closing tags follow. The table cuts it to 49
    // characters: 3 for the start tag, 44 for eleven closing tags and 2 of the next.
    const std::wstring deepLocation = L"<a></a></a></a></a></a></a></a></a></a></a></a></a>";

    // The failure rows fix where the parser stops as well as why: the location is the input from
    // that point on, and is empty when the text ran out. A missing end tag is forgiven for the
    // root but not for an element below it, so the rows for one and two open levels expect
    // opposite results.
    return {
        {"UTF-8 without BOM", kSample, LAYOUT_ENCODING_UTF8, kSampleTree, L"", L""},
        {"UTF-8 with BOM", std::string("\xEF\xBB\xBF") + kSample, LAYOUT_ENCODING_UTF8, kSampleTree, L"", L""},
        {"UTF-16 LE", Utf16(kSampleWide, false), LAYOUT_ENCODING_UTF16, kSampleTree, L"", L""},
        {"UTF-16 BE", Utf16(kSampleWide, true), LAYOUT_ENCODING_UTF16, kSampleTree, L"", L""},
        {"UTF-16 without a byte-order mark", Utf16(kSampleWide, false, false), LAYOUT_ENCODING_UTF16, L"",
         L"Expected byte-order mark", L""},
        {"ANSI", Ansi(L"<Window title=\"caf\u00E9\"><Label text=\"cr\u00E8me\"/></Window>"), LAYOUT_ENCODING_ANSI,
         L"Window(title=\"caf\u00E9\"){Label(text=\"cr\u00E8me\")}", L"", L""},
        {"processing instruction and comments around the tree",
         "<?xml version=\"1.0\"?>\n<!-- head --><Window><!-- body --><A/><B x=\"1\"/></Window>\n<!-- tail -->",
         LAYOUT_ENCODING_UTF8, L"Window{A B(x=\"1\")}", L"", L""},
        {"only a comment", "<!-- nothing here -->", LAYOUT_ENCODING_UTF8, L"", L"", L""},
        {"-> ends a comment", "<!-- a -> b --><W/>", LAYOUT_ENCODING_UTF8, L"", L"Expected start tag", L"b --><W/>"},
        {"unterminated comment after the root", "<W/><!-- open", LAYOUT_ENCODING_UTF8, L"W", L"", L""},
        {"text before the first child", "<W>hello &amp; bye<A/></W>", LAYOUT_ENCODING_UTF8, L"W{A}", L"", L""},
        {"text after a child", "<W><A/>tail</W>", LAYOUT_ENCODING_UTF8, L"", L"Expected start tag", L"tail</W>"},
        {"text before the root", "junk<W/>", LAYOUT_ENCODING_UTF8, L"", L"Expected start tag", L"junk<W/>"},
        {"entities, one unknown", "<W v=\"&amp;&lt;&gt;&quot;&apos;&nbsp;x\" t=\"a &amp b\"/>", LAYOUT_ENCODING_UTF8,
         L"W(v=\"&<>\"'&nbsp;x\" t=\"a &amp b\")", L"", L""},
        {"whitespace in values kept", "<W v=\"  a\tb  \" w = \"\"/>", LAYOUT_ENCODING_UTF8, L"W(v=\"  a\tb  \" w=\"\")",
         L"", L""},
        {"70 attributes show 64", many, LAYOUT_ENCODING_UTF8, manyTree, L"", L""},
        {"closing tags with whitespace", "<W><A></A ><B></ B></W >", LAYOUT_ENCODING_UTF8, L"W{A B}", L"", L""},
        {"closing name longer than the element's", "<W><A></AB></W>", LAYOUT_ENCODING_UTF8, L"",
         L"Unmatched closing tag", L"B></W>"},
        {"closing name of another element", "<W><A></B></W>", LAYOUT_ENCODING_UTF8, L"", L"Unmatched closing tag",
         L"B></W>"},
        {"missing root close", "<W><A/><B>text</B>\r\n", LAYOUT_ENCODING_UTF8, L"W{A B}", L"", L""},
        {"missing root close after text", "<W x=\"1\">text", LAYOUT_ENCODING_UTF8, L"W(x=\"1\")", L"", L""},
        {"missing root close right after its start tag", "<Window>text", LAYOUT_ENCODING_UTF8, L"Window", L"", L""},
        {"missing close two levels down", "<W><A><B/>", LAYOUT_ENCODING_UTF8, L"", L"Expected start tag", L""},
        {"text to the end two levels down", "<W><A><B>text", LAYOUT_ENCODING_UTF8, L"", L"Expected end-tag start", L""},
        {"single-quoted value", "<W a='1'/>", LAYOUT_ENCODING_UTF8, L"", L"Expected attribute value", L"'1'/>"},
        {"attribute without =", "<W a b=\"1\"/>", LAYOUT_ENCODING_UTF8, L"", L"Error while parsing attributes",
         L"b=\"1\"/>"},
        {"value runs to the end", "<W a=\"1/>", LAYOUT_ENCODING_UTF8, L"", L"Error while parsing attribute string",
         L""},
        {"text ends after a name", "<W", LAYOUT_ENCODING_UTF8, L"", L"Error parsing element name", L""},
        {"start tag not closed", "<W a=\"1\"/ >", LAYOUT_ENCODING_UTF8, L"", L"Expected start-tag closing", L"/ >"},
        {"nesting at the depth limit", nested(MAX_LAYOUT_DEPTH), LAYOUT_ENCODING_UTF8, deepTree, L"", L""},
        {"one level deeper", nested(MAX_LAYOUT_DEPTH + 1), LAYOUT_ENCODING_UTF8, L"", L"Elements nested too deep",
         deepLocation.substr(0, 49)},
        {"20000 levels fail instead of overflowing the stack", nested(20000), LAYOUT_ENCODING_UTF8, L"",
         L"Elements nested too deep", L"<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><"},
        {"location cut to 49 characters", "junk" + std::string(60, 'z') + "<W/>", LAYOUT_ENCODING_UTF8, L"",
         L"Expected start tag", L"junk" + std::wstring(45, L'z')},
    };
}

}  // namespace

TEST(LayoutXml, ParseTable)
{
    for (const Case& c : Cases()) {
        // LoadFromMemory gets a pointer into c.bytes. Comparing with a copy taken beforehand shows
        // whether parsing altered the caller's buffer.
        const Bytes before = c.bytes;
        CLayoutXml xml;
        const bool ok = xml.LoadFromMemory(reinterpret_cast<const BYTE*>(c.bytes.data()),
                                           static_cast<DWORD>(c.bytes.size()), c.encoding);
        EXPECT_EQ(c.bytes, before) << c.what << ": the caller's bytes were written";
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << c.what << ": " << xml.GetLastErrorMessage() << " at " << xml.GetLastErrorLocation();
            // Being valid does not imply having a root. The row with only a comment loads without
            // error, and its invalid root dumps as the empty string the table expects.
            EXPECT_TRUE(xml.IsValid()) << c.what;
            EXPECT_EQ(Dump(xml.GetRoot()), c.tree) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_FALSE(xml.IsValid()) << c.what;
            // Elements read before the error must not be reachable either, such as the W and A in
            // the row with text after a child.
            EXPECT_FALSE(xml.GetRoot().IsValid()) << c.what;
            EXPECT_EQ(std::wstring(xml.GetLastErrorMessage()), c.error) << c.what;
            EXPECT_EQ(std::wstring(xml.GetLastErrorLocation()), c.location) << c.what;
        }
    }
}

TEST(LayoutXml, CursorEdges)
{
    CLayoutXml xml(L"<Window a=\"first\" b=\"second\" a=\"again\"><Child/></Window>");
    ASSERT_TRUE(xml.IsValid());
    CLayoutXmlNode root = xml.GetRoot();
    // The repeated name counts again: duplicates are kept, not merged or refused.
    EXPECT_EQ(root.GetAttributeCount(), 3);
    // On a valid element an index out of range gives an empty string. The invalid node further
    // down gives a null pointer for the same calls, so callers have to tell the two apart.
    EXPECT_STREQ(root.GetAttributeValue(5), L"");
    EXPECT_STREQ(root.GetAttributeName(-1), L"");

    // The size is the buffer's capacity in characters, including the terminator. For "second", 4
    // leaves room for "sec" and 7 is an exact fit. A cut value still counts as found. Names are
    // matched by case, so B does not find b.
    struct Lookup {
        const wchar_t* name;
        SIZE_T size;
        bool found;
        const wchar_t* value;
    };
    const Lookup lookups[] = {
        {L"a", 32, true, L"first"},                            // first match in document order
        {L"b", 32, true, L"second"}, {L"b", 4, true, L"sec"},  // cut, and still terminated
        {L"b", 7, true, L"second"},  {L"B", 32, false, L"(untouched)"}, {L"c", 32, false, L"(untouched)"},
    };
    for (const Lookup& l : lookups) {
        // The buffer is refilled for every row. If the marker text survives, that lookup wrote
        // nothing, as a failed lookup must not.
        wchar_t buffer[32];
        wcscpy(buffer, L"(untouched)");
        EXPECT_EQ(root.GetAttributeValue(l.name, buffer, l.size), l.found) << l.name << " " << l.size;
        EXPECT_STREQ(buffer, l.value) << l.name << " " << l.size;
    }

    CLayoutXmlNode child = root.GetChild();
    EXPECT_STREQ(child.GetName(), L"Child");
    EXPECT_EQ(child.GetAttributeCount(), 0);
    EXPECT_FALSE(child.HasChildren());
    EXPECT_FALSE(child.GetSibling().IsValid());

    // Child has no children, so asking for one yields the invalid node that the following checks
    // use. Walking on from it must stay harmless, which lets loops such as the one in Dump end on
    // IsValid alone.
    const CLayoutXmlNode none = child.GetChild();
    CLayoutXmlNode invalid = none;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.GetName(), nullptr);
    EXPECT_EQ(invalid.GetAttributeName(0), nullptr);
    EXPECT_EQ(invalid.GetAttributeValue(0), nullptr);
    EXPECT_EQ(invalid.GetAttributeCount(), 0);
    EXPECT_FALSE(invalid.HasChildren());
    EXPECT_FALSE(invalid.GetChild().IsValid());
    EXPECT_FALSE(invalid.GetSibling().IsValid());
    wchar_t buffer[8] = L"x";
    EXPECT_FALSE(invalid.GetAttributeValue(L"a", buffer, 8));

    // A failed load leaves nothing behind, a later one parses afresh.
    EXPECT_FALSE(xml.Load(L"<W a='1'/>"));
    EXPECT_FALSE(xml.IsValid());
    EXPECT_TRUE(xml.Load(L"<W/>"));
    // The message of the failed load must be gone after a successful one on the same object.
    EXPECT_STREQ(xml.GetLastErrorMessage(), L"");
    EXPECT_EQ(Dump(xml.GetRoot()), L"W");
}

TEST(LayoutXml, FileSizes)
{
    const std::wstring dir = vexatest::MakeTempDir(L"layoutxml");
    const std::string head = "<Window>";
    const std::string tail = "<Label text=\"end\"/></Window>";
    // Pads between the root's start tag and its last child, so the Label shows up in the dump only
    // if the file was read to its end. The fixed parts take 8 + 28 = 36 bytes. A size from 1 to 35
    // would wrap the unsigned subtraction, so use 0 or at least 36.
    auto makeFile = [&](const wchar_t* name, size_t size) {
        std::string content;
        if (size > 0) content = head + std::string(size - head.size() - tail.size(), ' ') + tail;
        const std::wstring path = dir + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // The ASSERT macros need a function returning void, and this lambda returns the path, so
        // its checks are non-fatal.
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // For an empty file nothing is written and written stays 0, which still equals the content
        // size below.
        if (!content.empty()) WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
        EXPECT_EQ(written, content.size());
        return path;
    };
    struct SizeCase {
        const wchar_t* name;
        size_t size;  // 0: an empty file; -1: no file
        const wchar_t* error;
    };
    // The limit is inclusive: 4194304 bytes (4 x 1024 x 1024) load, and one byte more is refused.
    const SizeCase cases[] = {
        {L"exact.xml", 4194304, L""},
        {L"over.xml", 4194305, L"File too large"},
        {L"empty.xml", 0, L"File is empty"},
        {L"missing.xml", static_cast<size_t>(-1), L"Error opening file"},
    };
    for (const SizeCase& c : cases) {
        // The missing file gets a path but is never created.
        const std::wstring path = c.size == static_cast<size_t>(-1) ? dir + c.name : makeFile(c.name, c.size);
        CLayoutXml xml;
        const bool ok = xml.LoadFromFile(path.c_str());
        EXPECT_EQ(ok, c.error[0] == L'\0') << c.name;
        EXPECT_STREQ(xml.GetLastErrorMessage(), c.error) << c.name;
        if (ok) {
            EXPECT_EQ(Dump(xml.GetRoot()), L"Window{Label(text=\"end\")}") << c.name;
        }
    }
    // The checks above don't leave the function when they fail, so the temporary files are removed
    // in that case too.
    vexatest::RemoveTree(dir);
}
