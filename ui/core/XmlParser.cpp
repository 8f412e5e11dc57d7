/*
 * Parses layout XML in place. The loaders bring text from a string, a memory block, a file or an
 * archive into one owned wide-character buffer; Parse then writes terminators into it and records
 * each element's offsets in a growing array. Elements refer to each other by index, with 0 for
 * none, so a node is little more than an owner pointer and an index. Attributes are not recorded
 * while parsing: a node finds them on request by scanning its start tag. Names and values point
 * into the buffer, so a new load or the document's end makes them and the nodes invalid.
 */
#include "ui/core/XmlParser.h"

#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "ui/core/SkinArchive.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Answer for an attribute index out of range; null is kept for a node without a document.
const wchar_t kEmpty[] = L"";

bool IsWhitespace(wchar_t ch)
{
    // Zero is left out on purpose: SkipWhitespace relies on it to stop at the end of the text.
    return ch >= 1 && ch <= 32;
}

template <typename P>
void SkipWhitespace(P& p)
{
    while (IsWhitespace(*p)) ++p;
}

// Hyphen and dot do not belong to a name. An attribute written a-b="1" stops at the hyphen and
// fails for want of "=".
bool IsNameChar(wchar_t ch)
{
    return ch != L'\0' && (iswalnum(ch) || ch == L'_' || ch == L':');
}

// The length includes "&" and ";", the full run that ParseData steps over.
struct TEntity {
    const wchar_t* text;
    size_t length;
    wchar_t ch;
};

// Each replacement is shorter than its source, which is what lets ParseData decode in place.
// Anything not listed, such as a numeric reference, stays as written.
const TEntity kEntities[] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'}, {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

}  // namespace

// ---------------------------------------------------------------------------
// CLayoutXmlNode

CLayoutXmlNode::CLayoutXmlNode() : m_iPos(0), m_nAttributes(0), m_pOwner(nullptr) {}

// An attribute count of 0 means "not read yet"; the first attribute call fills the table.
CLayoutXmlNode::CLayoutXmlNode(CLayoutXml* pOwner, ULONG iPos) : m_iPos(iPos), m_nAttributes(0), m_pOwner(pOwner) {}

CLayoutXmlNode CLayoutXmlNode::GetSibling() const
{
    if (m_pOwner == nullptr) return CLayoutXmlNode();
    // Index 0 is the placeholder entry and never a real sibling, so it can mark the end of the
    // chain.
    const ULONG iNext = m_pOwner->m_pElements[m_iPos].iNext;
    return iNext == 0 ? CLayoutXmlNode() : CLayoutXmlNode(m_pOwner, iNext);
}

CLayoutXmlNode CLayoutXmlNode::GetChild() const
{
    if (m_pOwner == nullptr) return CLayoutXmlNode();
    const ULONG iChild = m_pOwner->m_pElements[m_iPos].iChild;
    return iChild == 0 ? CLayoutXmlNode() : CLayoutXmlNode(m_pOwner, iChild);
}

bool CLayoutXmlNode::HasChildren() const
{
    return m_pOwner != nullptr && m_pOwner->m_pElements[m_iPos].iChild != 0;
}

// The name needs no copy, because the parser has put a terminator after it in the buffer.
const wchar_t* CLayoutXmlNode::GetName() const
{
    if (m_pOwner == nullptr) return nullptr;
    return m_pOwner->m_pstrXml + m_pOwner->m_pElements[m_iPos].iStart;
}

// Rebuilds the attribute table from what the parser left. For <a b="c"> the buffer holds, from
// offset 0: NUL, a, NUL, b, NUL, quote, c, NUL, ">". The name "a" starts at 1, so the scan begins
// at 3, notes name 3, finds the quote at 5, notes value 6 and stops at the ">" in 8.
void CLayoutXmlNode::ReadAttributes()
{
    const wchar_t* text = m_pOwner->m_pstrXml;
    const ULONG iEnd = m_pOwner->m_pElements[m_iPos].iData;
    ULONG pos = m_pOwner->m_pElements[m_iPos].iStart;
    // Every name and value is a terminated run between the element's name and
    // the end of its start tag.
    pos += static_cast<ULONG>(wcslen(text + pos)) + 1;
    m_nAttributes = 0;
    // Attributes beyond the table's capacity are left out without an error.
    while (pos < iEnd && m_nAttributes < MAX_LAYOUT_ATTRIBUTES) {
        while (pos < iEnd && IsWhitespace(text[pos])) ++pos;
        if (pos >= iEnd || text[pos] == L'>') break;
        const ULONG iName = pos;
        pos += static_cast<ULONG>(wcslen(text + pos)) + 1;
        while (pos < iEnd && IsWhitespace(text[pos])) ++pos;
        // The opening quote is still in the buffer and separates a name from its value. Spaces
        // before it come from the source or from the overwritten "=".
        if (pos >= iEnd || text[pos] != L'"') break;
        ++pos;
        m_aAttributes[m_nAttributes * 2] = iName;
        m_aAttributes[m_nAttributes * 2 + 1] = pos;
        ++m_nAttributes;
        pos += static_cast<ULONG>(wcslen(text + pos)) + 1;
    }
}

int CLayoutXmlNode::GetAttributeCount()
{
    if (m_pOwner == nullptr) return 0;
    // An element without attributes is scanned again on each call, as its count stays 0; the
    // result is the same.
    if (m_nAttributes == 0) ReadAttributes();
    return m_nAttributes;
}

bool CLayoutXmlNode::HasAttributes()
{
    return GetAttributeCount() > 0;
}

const wchar_t* CLayoutXmlNode::GetAttributeName(int index)
{
    if (m_pOwner == nullptr) return nullptr;
    if (m_nAttributes == 0) ReadAttributes();
    if (index < 0 || index >= m_nAttributes) return kEmpty;
    return m_pOwner->m_pstrXml + m_aAttributes[index * 2];
}

const wchar_t* CLayoutXmlNode::GetAttributeValue(int index)
{
    if (m_pOwner == nullptr) return nullptr;
    if (m_nAttributes == 0) ReadAttributes();
    if (index < 0 || index >= m_nAttributes) return kEmpty;
    return m_pOwner->m_pstrXml + m_aAttributes[index * 2 + 1];
}

// Matches the exact case, and the first of two equal names wins. With a null buffer or size 0 it
// just tells whether the attribute exists.
bool CLayoutXmlNode::GetAttributeValue(const wchar_t* name, wchar_t* buffer, SIZE_T size)
{
    if (m_pOwner == nullptr || name == nullptr) return false;
    if (m_nAttributes == 0) ReadAttributes();
    for (int i = 0; i < m_nAttributes; ++i) {
        if (wcscmp(m_pOwner->m_pstrXml + m_aAttributes[i * 2], name) != 0) continue;
        if (buffer != nullptr && size > 0) {
            // Always terminated, even when the value is cut.
            wcsncpy(buffer, m_pOwner->m_pstrXml + m_aAttributes[i * 2 + 1], size - 1);
            buffer[size - 1] = L'\0';
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CLayoutXml

CLayoutXml::CLayoutXml(const wchar_t* text)
    : m_pstrXml(nullptr),
      m_pElements(nullptr),
      m_nElements(0),
      m_nReservedElements(0),
      m_bPreserveWhitespace(true),
      m_nDepth(0)
{
    m_szErrorMsg[0] = L'\0';
    m_szErrorXml[0] = L'\0';
    // A constructor returns no result, so a failed load shows in a GetRoot node without a document
    // and in the error text.
    if (text != nullptr) Load(text);
}

CLayoutXml::~CLayoutXml()
{
    Release();
}

// Leaves the error text alone, so the reason for a failure survives the Release that follows a
// failed Parse.
void CLayoutXml::Release()
{
    free(m_pstrXml);
    free(m_pElements);
    m_pstrXml = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

CLayoutXmlNode CLayoutXml::GetRoot()
{
    // Entry 0 is the placeholder and the root is entry 1, so fewer than two entries mean there is
    // no element.
    if (m_nElements < 2) return CLayoutXmlNode();
    return CLayoutXmlNode(this, 1);
}

// Returns false so that a caller can record and fail in one statement. The location is an excerpt
// of up to 49 characters from the point of failure; terminators already written by the parser can
// end it sooner.
bool CLayoutXml::SetError(const wchar_t* message, const wchar_t* location)
{
    wcsncpy(m_szErrorMsg, message, 99);
    m_szErrorMsg[99] = L'\0';
    wcsncpy(m_szErrorXml, location != nullptr ? location : kEmpty, 49);
    m_szErrorXml[49] = L'\0';
    return false;
}

bool CLayoutXml::Load(const wchar_t* text)
{
    Release();
    if (text == nullptr) text = kEmpty;
    const size_t length = wcslen(text);
    // A private copy is needed because parsing overwrites the text.
    m_pstrXml = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (m_pstrXml == nullptr) return SetError(L"Out of memory", nullptr);
    memcpy(m_pstrXml, text, (length + 1) * sizeof(wchar_t));
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

bool CLayoutXml::LoadFromMemory(const BYTE* bytes, DWORD size, int encoding)
{
    Release();
    if (bytes == nullptr && size > 0) return SetError(L"Invalid data", nullptr);
    if (encoding == LAYOUT_ENCODING_UTF8 || encoding == LAYOUT_ENCODING_ANSI) {
        UINT codePage = CP_ACP;
        if (encoding == LAYOUT_ENCODING_UTF8) {
            codePage = CP_UTF8;
            // The UTF-8 mark has to go, since the parser accepts nothing but whitespace before the
            // first "<".
            if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
                bytes += 3;
                size -= 3;
            }
        }
        // MultiByteToWideChar takes the length as an int.
        if (size > 0x7FFFFFFF) return SetError(L"File too large", nullptr);
        const char* source = reinterpret_cast<const char*>(bytes);
        // The first call just measures. With an explicit length the count holds no terminator,
        // hence the extra character allocated and the zero written by hand.
        const int n = size > 0 ? MultiByteToWideChar(codePage, 0, source, static_cast<int>(size), nullptr, 0) : 0;
        m_pstrXml = static_cast<wchar_t*>(malloc((static_cast<size_t>(n) + 1) * sizeof(wchar_t)));
        if (m_pstrXml == nullptr) return SetError(L"Out of memory", nullptr);
        if (n > 0) MultiByteToWideChar(codePage, 0, source, static_cast<int>(size), m_pstrXml, n);
        m_pstrXml[n] = L'\0';
    } else if (encoding == LAYOUT_ENCODING_UTF16) {
        if (size < 2) return SetError(L"Expected byte-order mark", nullptr);
        bool bigEndian = false;
        if (bytes[0] == 0xFE && bytes[1] == 0xFF)
            bigEndian = true;
        else if (!(bytes[0] == 0xFF && bytes[1] == 0xFE))
            return SetError(L"Expected byte-order mark", nullptr);
        // One unit less for the byte-order mark, and an odd last byte is dropped: sizes 10 and 11
        // both give 4 units.
        const size_t units = size / 2 - 1;
        m_pstrXml = static_cast<wchar_t*>(malloc((units + 1) * sizeof(wchar_t)));
        if (m_pstrXml == nullptr) return SetError(L"Out of memory", nullptr);
        // Swapped while copied: the caller's block stays as it was.
        const BYTE* unit = bytes + 2;
        for (size_t i = 0; i < units; ++i, unit += 2) {
            // Built from single bytes, so the block needs no alignment: the bytes 00 41 in
            // big-endian order give 0x0041.
            m_pstrXml[i] = bigEndian ? static_cast<wchar_t>((unit[0] << 8) | unit[1])
                                     : static_cast<wchar_t>(unit[0] | (unit[1] << 8));
        }
        m_pstrXml[units] = L'\0';
    } else {
        return SetError(L"Unknown encoding", nullptr);
    }
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

// Hands the block to the caller through bytes, even when reading fails after the allocation;
// LoadFromFile frees it in either case.
bool CLayoutXml::LoadFromDisk(const wchar_t* name, BYTE*& bytes, DWORD& size)
{
    CUIString path(CWindowManagerUI::GetResourcePath());
    path += name;
    HANDLE file = CreateFileW(path.GetData(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SetError(L"Error opening file", nullptr);
    LARGE_INTEGER fileSize;
    bool ok = false;
    if (!GetFileSizeEx(file, &fileSize)) {
        SetError(L"Error opening file", nullptr);
    } else if (fileSize.QuadPart == 0) {
        SetError(L"File is empty", nullptr);
    } else if (fileSize.QuadPart > MAX_LAYOUT_FILE_SIZE) {
        SetError(L"File too large", nullptr);
    } else {
        size = static_cast<DWORD>(fileSize.QuadPart);
        bytes = static_cast<BYTE*>(malloc(size + 1));
        DWORD read = 0;
        if (bytes == nullptr) {
            SetError(L"Out of memory", nullptr);
        } else if (!ReadFile(file, bytes, size, &read, nullptr) || read != size) {
            SetError(L"Could not read file", nullptr);
        } else {
            // The extra zero lies beyond size and is not counted in it.
            bytes[size] = 0;
            ok = true;
        }
    }
    CloseHandle(file);
    return ok;
}

bool CLayoutXml::LoadFromArchive(const wchar_t* name, BYTE*& bytes, DWORD& size)
{
    HSKINARCHIVE archive = nullptr;
    const bool cached = CWindowManagerUI::IsSkinArchiveCached();
    // A cached archive is shared and stays open; one opened here is closed here, whatever the
    // outcome.
    if (cached) {
        archive = CWindowManagerUI::GetCachedSkinArchive();
    } else {
        CUIString path(CWindowManagerUI::GetResourcePath());
        path += CWindowManagerUI::GetSkinArchiveName();
        archive = OpenSkinArchiveFile(path.GetData(), CWindowManagerUI::GetSkinArchivePassword());
    }
    if (archive == nullptr) return SetError(L"Error opening zip file", nullptr);
    bool ok = false;
    int index = -1;
    // Size comes from the archive's entry and is checked before it decides the allocation.
    if (FindSkinArchiveEntry(archive, name, &index, &size) != SKINARCHIVE_OK) {
        SetError(L"Could not find ziped file", nullptr);
    } else if (size == 0) {
        SetError(L"File is empty", nullptr);
    } else if (size > MAX_LAYOUT_FILE_SIZE) {
        SetError(L"File too large", nullptr);
    } else {
        bytes = static_cast<BYTE*>(malloc(size));
        if (bytes == nullptr) {
            SetError(L"Out of memory", nullptr);
        } else {
            const int rc = UnpackSkinArchiveEntry(archive, index, bytes, size);
            // Two result codes count as success. On any other the block still goes back to the
            // caller to be freed.
            ok = rc == SKINARCHIVE_OK || rc == SKINARCHIVE_MORE;
            if (!ok) SetError(L"Could not unzip file", nullptr);
        }
    }
    if (!cached) CloseSkinArchive(archive);
    return ok;
}

bool CLayoutXml::LoadFromFile(const wchar_t* name, int encoding)
{
    Release();
    if (name == nullptr) return SetError(L"Error opening file", nullptr);
    BYTE* bytes = nullptr;
    DWORD size = 0;
    // An empty archive name selects plain files under the resource path.
    const bool loaded = CWindowManagerUI::GetSkinArchiveName().IsEmpty() ? LoadFromDisk(name, bytes, size)
                                                                         : LoadFromArchive(name, bytes, size);
    bool ok = loaded && LoadFromMemory(bytes, size, encoding);
    // LoadFromMemory has made its own wide copy, so the raw block can go. It is still null when
    // loading failed before the allocation, which free accepts.
    free(bytes);
    return ok;
}

// Returns the index of a new, uninitialised entry. Capacity grows from 0 to 500, 1250 and 2375.
// The array may move, so a reference to an element must not be used after another call; keep the
// index instead.
ULONG CLayoutXml::ReserveElement()
{
    if (m_nElements == 0) m_nReservedElements = 0;
    if (m_nElements >= m_nReservedElements) {
        const ULONG capacity = m_nReservedElements + m_nReservedElements / 2 + 500;
        void* block = realloc(m_pElements, capacity * sizeof(TLayoutXmlElement));
        // The old block stays valid and owned by m_pElements when realloc fails. Once the
        // placeholder exists, 0 can only mean failure.
        if (block == nullptr) return 0;
        m_pElements = static_cast<TLayoutXmlElement*>(block);
        m_nReservedElements = capacity;
    }
    return m_nElements++;
}

bool CLayoutXml::Parse()
{
    m_szErrorMsg[0] = L'\0';
    m_szErrorXml[0] = L'\0';
    // Entry 0 is a placeholder so that index 0 can mean "none".
    m_nElements = 0;
    // The placeholder's own index is 0 as well, so here the null pointer is what tells a failure.
    if (ReserveElement() != 0 || m_pElements == nullptr) return SetError(L"Out of memory", nullptr);
    memset(&m_pElements[0], 0, sizeof(m_pElements[0]));
    wchar_t* p = m_pstrXml;
    m_nDepth = 0;
    return ParseElements(p, 0);
}

// Reads one run of siblings under iParent and calls itself for children. At a "</" it returns true
// with p still on the "<", and the caller matches the closing tag. iParent is 0 at the top level
// and 1 among the root's children.
bool CLayoutXml::ParseElements(wchar_t*& p, ULONG iParent)
{
    // Each level costs stack: a deep document fails instead of ending the process.
    if (m_nDepth >= MAX_LAYOUT_DEPTH) return SetError(L"Elements nested too deep", p);
    SkipWhitespace(p);
    ULONG iPrevious = 0;
    for (;;) {
        // A document may end without its root's closing tag.
        if (*p == L'\0' && iParent <= 1) return true;
        SkipWhitespace(p);
        // Text is accepted before the first child but not after one: <a><b/>text</a> fails here.
        if (*p != L'<') return SetError(L"Expected start tag", p);
        if (p[1] == L'/') return true;
        *p++ = L'\0';
        SkipWhitespace(p);
        if (*p == L'!' || *p == L'?') {
            // Comments end at the first "->", processing instructions at "?>".
            const wchar_t close = *p == L'!' ? L'-' : L'?';
            ++p;
            while (*p != L'\0' && !(p[0] == close && p[1] == L'>')) ++p;
            if (*p != L'\0') p += 2;
            SkipWhitespace(p);
            // Comments and instructions take no entry, so they never show up as nodes.
            continue;
        }
        SkipWhitespace(p);
        const ULONG iPos = ReserveElement();
        if (iPos == 0) return SetError(L"Out of memory", p);
        // Valid until the next ReserveElement. That is why iData is set through the index further
        // down.
        TLayoutXmlElement& element = m_pElements[iPos];
        element.iStart = static_cast<ULONG>(p - m_pstrXml);
        element.iChild = 0;
        element.iNext = 0;
        element.iParent = iParent;
        element.iData = 0;
        // The first element of a run hangs on its parent, each later one on the element before it,
        // which keeps document order.
        if (iPrevious != 0)
            m_pElements[iPrevious].iNext = iPos;
        else if (iParent != 0)
            m_pElements[iParent].iChild = iPos;
        iPrevious = iPos;

        wchar_t* pstrName = p;
        while (IsNameChar(*p)) ++p;
        if (*p == L'\0') return SetError(L"Error parsing element name", p);
        // Only remembered for now: the character here may be the "/" or ">" that has yet to be
        // read, so the terminator comes later.
        wchar_t* pstrNameEnd = p;
        if (!ParseAttributes(p)) return false;
        SkipWhitespace(p);
        if (p[0] == L'/' && p[1] == L'>') {
            // Marks the "/", which becomes a terminator on the next line: the element's text is
            // empty, and ReadAttributes stops there.
            m_pElements[iPos].iData = static_cast<ULONG>(p - m_pstrXml);
            *p = L'\0';
            p += 2;
        } else {
            if (*p != L'>') return SetError(L"Expected start-tag closing", p);
            m_pElements[iPos].iData = static_cast<ULONG>(++p - m_pstrXml);
            // The name may end at the ">" just passed; a document that ends
            // inside this element still needs it terminated.
            *pstrNameEnd = L'\0';
            // Cannot fail for text, so the result is not looked at; the checks below deal with the
            // way it ended.
            ParseData(p, L'<', false);
            if (*p == L'\0' && iParent <= 1) return true;
            if (*p != L'<') return SetError(L"Expected end-tag start", p);
            if (p[1] != L'/') {
                ++m_nDepth;
                const bool parsed = ParseElements(p, iPos);
                // Lowered before the result is tested, so the count stays balanced on failure too.
                --m_nDepth;
                if (!parsed) return false;
            }
            // Only the root's children may run to the end of the text.
            if (*p == L'\0' && iParent <= 1) return true;
            if (p[0] != L'<' || p[1] != L'/') return SetError(L"Expected end-tag start", p);
            *p = L'\0';
            p += 2;
            SkipWhitespace(p);
            // The closing name has no terminator, so the comparison is limited to the opening
            // name's length. For <a> closed by </ab> it passes, and the test for ">" then fails on
            // the "b".
            const size_t cchName = static_cast<size_t>(pstrNameEnd - pstrName);
            if (wcsncmp(p, pstrName, cchName) != 0) return SetError(L"Unmatched closing tag", p);
            p += cchName;
            SkipWhitespace(p);
            if (*p != L'>') return SetError(L"Unmatched closing tag", p);
            ++p;
        }
        *pstrNameEnd = L'\0';
        SkipWhitespace(p);
    }
}

// Terminates the element's name and then prepares each name="value" pair for ReadAttributes,
// without storing anything. Stops on the ">" or "/" for the caller.
bool CLayoutXml::ParseAttributes(wchar_t*& p)
{
    // "/" right after the name starts "/>"; it must survive for the caller.
    if (*p == L'>' || *p == L'/') return true;
    *p++ = L'\0';
    SkipWhitespace(p);
    while (*p != L'\0' && *p != L'>' && *p != L'/') {
        while (IsNameChar(*p)) ++p;
        wchar_t* pstrNameEnd = p;
        SkipWhitespace(p);
        // The "=" becomes a space first and the name is terminated second. In b="c" both writes
        // hit the same character, so the other order would lose the terminator.
        if (*p != L'=') return SetError(L"Error while parsing attributes", p);
        *p++ = L' ';
        *pstrNameEnd = L'\0';
        SkipWhitespace(p);
        // Only double quotes delimit a value; single quotes fail here.
        if (*p != L'"') return SetError(L"Expected attribute value", p);
        ++p;
        if (!ParseData(p, L'"', true)) return false;
        // Steps over the closing quote, which ParseData has already overwritten.
        ++p;
        SkipWhitespace(p);
    }
    return true;
}

// Decodes entities in place, writing at dst while reading at p; dst never passes p. The text
// a&lt;b shrinks from six characters to the three of a<b, and three spaces fill the gap.
bool CLayoutXml::ParseData(wchar_t*& p, wchar_t cEnd, bool isValue)
{
    wchar_t* dst = p;
    while (*p != L'\0' && *p != cEnd) {
        if (*p == L'&') {
            bool decoded = false;
            for (const TEntity& entity : kEntities) {
                if (wcsncmp(p, entity.text, entity.length) == 0) {
                    *dst++ = entity.ch;
                    p += entity.length;
                    decoded = true;
                    break;
                }
            }
            // An "&" that starts no known entity is kept as an ordinary character.
            if (!decoded) *dst++ = *p++;
        } else if (!m_bPreserveWhitespace && IsWhitespace(*p)) {
            *dst++ = *p++;
            SkipWhitespace(p);
        } else {
            *dst++ = *p++;
        }
    }
    // Characters freed by decoding become spaces; the run ends at dst.
    for (wchar_t* q = dst; q < p; ++q) *q = L' ';
    // A value's closing quote turns into a space before the terminator is written, so the
    // terminator wins when nothing was decoded and both are one place. For text, dst equal to p
    // means p is still on the "<" the caller must see, so nothing is written.
    if (isValue) {
        if (*p == L'\0') return SetError(L"Error while parsing attribute string", p);
        *p = L' ';
        *dst = L'\0';
    } else if (dst < p) {
        *dst = L'\0';
    }
    return true;
}

}  // namespace VexaUI
