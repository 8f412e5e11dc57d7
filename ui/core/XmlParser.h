// The layout XML parser: converts one layout to wide characters and parses
// it in place into a table of elements walked by cursors.
#pragma once

#include <windows.h>

namespace VexaUI {

enum {
    LAYOUT_ENCODING_UTF8 = 0,
    LAYOUT_ENCODING_UTF16 = 1,  // needs a byte-order mark
    LAYOUT_ENCODING_ANSI = 2,
};

// Layouts larger than this are refused.
const DWORD MAX_LAYOUT_FILE_SIZE = 4 * 1024 * 1024;
// Attributes of one element visible to a cursor.
const int MAX_LAYOUT_ATTRIBUTES = 64;
// Elements nested deeper than this are refused: the parser recurses per
// level, and no layout needs more than a few dozen.
const int MAX_LAYOUT_DEPTH = 256;

// One element; every index is a position in the element table, 0 = none.
struct TLayoutXmlElement {
    ULONG iStart;  // offset of the name in the text
    ULONG iChild;
    ULONG iNext;
    ULONG iParent;
    ULONG iData;  // end of the start tag ("/" of "/>", or after ">")
};

class CLayoutXml;

// A cursor on one element; a value that owns nothing.
class CLayoutXmlNode {
public:
    CLayoutXmlNode();
    CLayoutXmlNode(CLayoutXml* pOwner, ULONG iPos);

    bool IsValid() const { return m_pOwner != nullptr; }
    CLayoutXmlNode GetSibling() const;
    CLayoutXmlNode GetChild() const;
    bool HasChildren() const;
    // Null on an invalid cursor.
    const wchar_t* GetName() const;

    int GetAttributeCount();
    bool HasAttributes();
    // Empty text for an index out of range, null on an invalid cursor.
    const wchar_t* GetAttributeName(int index);
    const wchar_t* GetAttributeValue(int index);
    // Copies the value of the first attribute called name into buffer (at
    // most size - 1 characters, always terminated). True when found.
    bool GetAttributeValue(const wchar_t* name, wchar_t* buffer, SIZE_T size);

private:
    void ReadAttributes();

    ULONG m_iPos;
    int m_nAttributes;
    ULONG m_aAttributes[MAX_LAYOUT_ATTRIBUTES * 2];
    CLayoutXml* m_pOwner;
};

class CLayoutXml {
public:
    explicit CLayoutXml(const wchar_t* text = nullptr);
    ~CLayoutXml();
    CLayoutXml(const CLayoutXml&) = delete;
    CLayoutXml& operator=(const CLayoutXml&) = delete;

    // Parses a copy of text. False on failure (the document is then empty).
    bool Load(const wchar_t* text);
    // Converts bytes in the given encoding and parses them. Never writes bytes.
    bool LoadFromMemory(const BYTE* bytes, DWORD size, int encoding = LAYOUT_ENCODING_UTF8);
    // Reads name from the resource folder, or from the skin archive when one
    // is set, then goes on as LoadFromMemory.
    bool LoadFromFile(const wchar_t* name, int encoding = LAYOUT_ENCODING_UTF8);
    void Release();
    bool IsValid() const { return m_pElements != nullptr; }
    // Cursor on element 1, or an invalid cursor.
    CLayoutXmlNode GetRoot();

    // Message and text at the position of the last failure.
    const wchar_t* GetLastErrorMessage() const { return m_szErrorMsg; }
    const wchar_t* GetLastErrorLocation() const { return m_szErrorXml; }

private:
    friend class CLayoutXmlNode;

    bool Parse();
    bool ParseElements(wchar_t*& p, ULONG iParent);
    bool ParseAttributes(wchar_t*& p);
    bool ParseData(wchar_t*& p, wchar_t cEnd, bool isValue);
    ULONG ReserveElement();
    bool SetError(const wchar_t* message, const wchar_t* location);
    bool LoadFromArchive(const wchar_t* name, BYTE*& bytes, DWORD& size);
    bool LoadFromDisk(const wchar_t* name, BYTE*& bytes, DWORD& size);

    wchar_t* m_pstrXml;
    TLayoutXmlElement* m_pElements;
    ULONG m_nElements;
    ULONG m_nReservedElements;
    wchar_t m_szErrorMsg[100];
    wchar_t m_szErrorXml[50];
    bool m_bPreserveWhitespace;
    int m_nDepth;  // levels of elements above the list being parsed
};

}  // namespace VexaUI
