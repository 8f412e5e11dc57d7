/*
 * Keeps fonts, images, default attributes and language texts in string-keyed maps, one set per
 * manager and one for the process, and answers lookups from the manager's set first. A
 * TResourceContext joins the two sets with the DC that measures fonts, and Target decides which
 * set an add goes to. The maps hold untyped pointers, so the code here casts them back and frees a
 * record itself when its entry goes or is replaced. Replacing an image or emptying a table that
 * holds images raises a generation count, which tells holders of record pointers to look them up
 * again. InitSharedResources has to run before the shared default font can serve as the last
 * fallback.
 */
#include "ui/core/ResourceTables.h"

#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace VexaUI {
namespace {

// One count serves all tables, so a change in one manager's images makes holders of another's look
// again too. It wraps on overflow, so test it for a difference, not for a larger value.
unsigned g_imageGeneration = 0;

// Only resets the fields. A font handle in the record is forgotten, not deleted, so this suits
// records that own nothing yet.
void ClearFontRecord(TFontRecord& font)
{
    font.hFont = nullptr;
    font.sFontName.Empty();
    font.iSize = 0;
    font.bBold = font.bUnderline = font.bItalic = font.bStrikeout = false;
    std::memset(&font.tm, 0, sizeof(font.tm));
}

// The key of the font and language tables: the id in decimal.
CUIString IdKey(int id)
{
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 is enough.
    wchar_t key[16];
    std::swprintf(key, 16, L"%d", id);
    return CUIString(key);
}

// A font like DEFAULT_GUI_FONT with the given face, size and flags.
HFONT BuildFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // At most 31 characters, so the face name always ends in a terminator.
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    // A null face leaves the name empty, and GDI then picks a face by the other attributes.
    if (face) std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for the character height without internal leading: size 12
    // becomes -12, a positive 12 would be the height of the whole cell.
    lf.lfHeight = -size;
    if (bold) lf.lfWeight += FW_BOLD;
    if (underline) lf.lfUnderline = TRUE;
    if (italic) lf.lfItalic = TRUE;
    if (strikeout) lf.lfStrikeOut = TRUE;
    return ::CreateFontIndirectW(&lf);
}

// Overwrites the handle without deleting the old one. A caller that replaces a font deletes that
// first, as SetDefaultFont does.
void SetFontFields(TFontRecord& font, HFONT hFont, LPCWSTR face, int size, bool bold, bool underline, bool italic,
                   bool strikeout)
{
    font.hFont = hFont;
    font.sFontName = face;
    font.iSize = size;
    font.bBold = bold;
    font.bUnderline = underline;
    font.bItalic = italic;
    font.bStrikeout = strikeout;
    // The old metrics belong to the previous font. The zero height makes Measure read them again.
    std::memset(&font.tm, 0, sizeof(font.tm));
}

// The tables are keyed by id, so a search by handle has to walk every entry.
TFontRecord* FindFontByHandle(CUIStringMap& table, HFONT hFont)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        const wchar_t* key = table.GetAt(i);
        if (!key) continue;
        auto* font = static_cast<TFontRecord*>(table.Find(key, false));
        if (font && font->hFont == hFont) return font;
    }
    return nullptr;
}

}  // namespace

// The colours start out equal in every record, which lets SetColor carry a process-wide change
// into a manager that has not chosen its own.
TResourceTables::TResourceTables()
    : dwDisabledColor(0xFFA7A6AA),
      dwDefaultFontColor(0xFF000000),
      dwLinkFontColor(0xFF0000FF),
      dwLinkHoverFontColor(0xFFD3215F),
      dwSelectedBkColor(0xFFBAE4FF),
      m_CustomFonts(83),
      m_ImageHash(83),
      m_DefAttrHash(83),
      m_MultiLanguageHash(83)
{
    ClearFontRecord(DefaultFontInfo);
}

TResourceTables::~TResourceTables()
{
    RemoveAllFonts(*this);
    RemoveAllImages(*this);
    RemoveAllDefaultAttributes(*this);
    // The deleted texts stay in the map as dangling pointers, so nothing may look in it between
    // this loop and the map's own destruction.
    for (int i = 0; i < m_MultiLanguageHash.GetSize(); ++i) {
        const wchar_t* key = m_MultiLanguageHash.GetAt(i);
        if (key) delete static_cast<CUIString*>(m_MultiLanguageHash.Find(key, false));
    }
    // The default font is not in m_CustomFonts, so RemoveAllFonts does not reach it. It was made
    // by CreateFontIndirectW and is never the stock object itself.
    if (DefaultFontInfo.hFont) ::DeleteObject(DefaultFontInfo.hFont);
}

TResourceTables& SharedResourceTables()
{
    // Built on the first call and destroyed at process exit, when its destructor may still call
    // CRenderer and GDI.
    static TResourceTables shared;
    return shared;
}

void InitSharedResources()
{
    TResourceTables& shared = SharedResourceTables();
    // The face name doubles as the mark that this has run. A process-wide default font set earlier
    // through SetDefaultFont counts as well, and then the colours are left alone too.
    if (!shared.DefaultFontInfo.sFontName.IsEmpty()) return;
    shared.dwDisabledColor = 0xFFA7A6AA;
    shared.dwDefaultFontColor = 0xFF000000;
    shared.dwLinkFontColor = 0xFF0000FF;
    shared.dwLinkHoverFontColor = 0xFFD3215F;
    shared.dwSelectedBkColor = 0xFFBAE4FF;
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    HFONT hFont = ::CreateFontIndirectW(&lf);
    // The sign is turned back to match iSize: a GDI height of -11 is stored as 11. A weight of 700
    // or more counts as bold.
    SetFontFields(shared.DefaultFontInfo, hFont, lf.lfFaceName, -lf.lfHeight, lf.lfWeight >= FW_BOLD,
                  lf.lfUnderline == 1, lf.lfItalic == 1, lf.lfStrikeOut == 1);
}

// Handles given out by AddFont, GetFont or FindFont from this table are dead afterwards. The
// record's default font is not touched.
void RemoveAllFonts(TResourceTables& tables)
{
    CUIStringMap& table = tables.m_CustomFonts;
    for (int i = 0; i < table.GetSize(); ++i) {
        const wchar_t* key = table.GetAt(i);
        if (!key) continue;
        auto* font = static_cast<TFontRecord*>(table.Find(key, false));
        if (!font) continue;
        ::DeleteObject(font->hFont);
        delete font;
    }
    table.RemoveAll();
}

void RemoveAllImages(TResourceTables& tables)
{
    CUIStringMap& table = tables.m_ImageHash;
    // An empty table frees nothing, so the generation stays and holders need not look again.
    if (table.GetSize() == 0) return;
    for (int i = 0; i < table.GetSize(); ++i) {
        const wchar_t* key = table.GetAt(i);
        if (key) CRenderer::FreeImageRecord(static_cast<TImageRecord*>(table.Find(key, false)), true);
    }
    table.RemoveAll();
    ++g_imageGeneration;
}

// Pointers from GetDefaultAttributes come from these strings and must not be used after this.
void RemoveAllDefaultAttributes(TResourceTables& tables)
{
    CUIStringMap& table = tables.m_DefAttrHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        const wchar_t* key = table.GetAt(i);
        if (key) delete static_cast<CUIString*>(table.Find(key, false));
    }
    table.RemoveAll();
}

unsigned ImageTableGeneration()
{
    return g_imageGeneration;
}

void TResourceContext::SetColor(DWORD TResourceTables::*field, DWORD colour, bool shared)
{
    if (!shared) {
        pOwn->*field = colour;
        return;
    }
    // Compare before the shared colour changes, or the old match is lost. With both at 0xFF000000,
    // setting 0xFFFF0000 changes both; with the manager's at 0xFF00FF00, only the shared one
    // changes. Records of other managers are not updated here.
    if (pOwn->*field == pShared->*field) pOwn->*field = colour;
    pShared->*field = colour;
}

void TResourceContext::Measure(TFontRecord* font) const
{
    // Without a DC the height stays 0, so a later lookup tries again once there is one.
    if (!font || font->tm.tmHeight != 0 || !hPaintDC || !font->hFont) return;
    HGDIOBJ old = ::SelectObject(hPaintDC, font->hFont);
    ::GetTextMetricsW(hPaintDC, &font->tm);
    ::SelectObject(hPaintDC, old);
}

// Never returns null, which GetFont relies on. The record's hFont is null, though, while neither
// record has been given a font.
TFontRecord* TResourceContext::GetDefaultFontRecord()
{
    TFontRecord* font = pOwn->DefaultFontInfo.sFontName.IsEmpty() ? &pShared->DefaultFontInfo : &pOwn->DefaultFontInfo;
    Measure(font);
    return font;
}

// Give a non-empty face: GetDefaultFontRecord takes a record with an empty name as having no font
// and passes it over.
bool TResourceContext::SetDefaultFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout,
                                      bool shared)
{
    HFONT hFont = BuildFont(face, size, bold, underline, italic, strikeout);
    if (!hFont) return false;
    TFontRecord& font = Target(shared).DefaultFontInfo;
    // Deleted only after the new font exists, so a failure above leaves the record usable. Handles
    // fetched from it before are dead from here on.
    if (font.hFont) ::DeleteObject(font.hFont);
    SetFontFields(font, hFont, face, size, bold, underline, italic, strikeout);
    Measure(&font);
    return true;
}

HFONT TResourceContext::AddFont(int id, LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout,
                                bool shared)
{
    HFONT hFont = BuildFont(face, size, bold, underline, italic, strikeout);
    if (!hFont) return nullptr;
    auto* font = new TFontRecord;
    ClearFontRecord(*font);
    SetFontFields(*font, hFont, face, size, bold, underline, italic, strikeout);
    Measure(font);
    const CUIString key = IdKey(id);
    CUIStringMap& table = Target(shared).m_CustomFonts;
    // The record under the same id is freed and its entry removed before the insert, so the map
    // never keeps a pointer to a freed record.
    if (auto* old = static_cast<TFontRecord*>(table.Find(key.GetData()))) {
        ::DeleteObject(old->hFont);
        delete old;
        table.Remove(key.GetData());
    }
    // If the insert fails the new font is released, but a font replaced above is already gone, so
    // the id is then empty.
    if (!table.Insert(key.GetData(), font)) {
        ::DeleteObject(hFont);
        delete font;
        return nullptr;
    }
    return hFont;
}

HFONT TResourceContext::GetFont(int id)
{
    if (id >= 0) {
        const CUIString key = IdKey(id);
        // A font found here is not measured, since only the handle is returned. GetFontInfo does
        // that when the metrics are wanted.
        if (auto* font = static_cast<TFontRecord*>(pOwn->m_CustomFonts.Find(key.GetData()))) return font->hFont;
        if (auto* font = static_cast<TFontRecord*>(pShared->m_CustomFonts.Find(key.GetData()))) return font->hFont;
    }
    return GetDefaultFontRecord()->hFont;
}

TFontRecord* TResourceContext::GetFontInfo(int id)
{
    const CUIString key = IdKey(id);
    auto* font = static_cast<TFontRecord*>(pOwn->m_CustomFonts.Find(key.GetData()));
    if (!font) font = static_cast<TFontRecord*>(pShared->m_CustomFonts.Find(key.GetData()));
    if (!font) return GetDefaultFontRecord();
    Measure(font);
    return font;
}

TFontRecord* TResourceContext::GetFontInfoByHandle(HFONT hFont)
{
    TFontRecord* font = FindFontByHandle(pOwn->m_CustomFonts, hFont);
    if (!font) font = FindFontByHandle(pShared->m_CustomFonts, hFont);
    // Default fonts are not in the maps, so their handles end here as well. An unknown handle gets
    // the same answer, so the result does not prove a match.
    if (!font) return GetDefaultFontRecord();
    Measure(font);
    return font;
}

// Compares with the values given to AddFont, not with the font GDI made, so a face longer than 31
// characters matches by its full name. Default fonts are not searched.
HFONT TResourceContext::FindFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout)
{
    for (CUIStringMap* table : {&pOwn->m_CustomFonts, &pShared->m_CustomFonts}) {
        for (int i = 0; i < table->GetSize(); ++i) {
            const wchar_t* key = table->GetAt(i);
            if (!key) continue;
            auto* font = static_cast<TFontRecord*>(table->Find(key, false));
            if (font && font->sFontName == face && font->iSize == size && font->bBold == bold &&
                font->bUnderline == underline && font->bItalic == italic && font->bStrikeout == strikeout)
                return font->hFont;
        }
    }
    return nullptr;
}

// The table keeps ownership. A caller may hold the record only while ImageTableGeneration stays
// the same.
TImageRecord* TResourceContext::GetImage(LPCWSTR name)
{
    if (!name) return nullptr;
    auto* image = static_cast<TImageRecord*>(pOwn->m_ImageHash.Find(name));
    if (!image) image = static_cast<TImageRecord*>(pShared->m_ImageHash.Find(name));
    return image;
}

TImageRecord* TResourceContext::AddImage(LPCWSTR name, LPCWSTR type, DWORD mask, bool useHsl, bool shared)
{
    if (!name || !*name) return nullptr;
    TImageRecord* image;
    // A colour's name is its value, also when it starts with a digit.
    const bool isColor = type && std::wcscmp(type, L"*COLOR*") == 0;
    // With type "PNG", the name "101" becomes resource id 101. wcstol stops at the first other
    // character, so "101a" is 101 too, and "70000" is refused because ids end at 65535.
    if (type && !isColor && *name >= L'0' && *name <= L'9') {
        const long id = std::wcstol(name, nullptr, 10);
        if (id <= 0 || id > 0xFFFF) return nullptr;  // not an integer resource id
        image = CRenderer::LoadImageRecord(MAKEINTRESOURCEW(id), type, mask);
    } else {
        image = CRenderer::LoadImageRecord(name, type, mask);
    }
    if (!image) return nullptr;
    image->bUseHSL = useHsl;
    if (type) image->sResType = type;
    image->dwMask = mask;
    if (useHsl) {
        // Four bytes a pixel, multiplied as size_t so that large sizes do not overflow an int: 100
        // by 50 gives 20000. The copy is made before ApplyHslToImage gets the image, so pSrcBits
        // keeps the pixels as loaded.
        const size_t bytes = size_t(image->nX) * size_t(image->nY) * 4;
        image->pSrcBits = new BYTE[bytes];
        std::memcpy(image->pSrcBits, image->pBits, bytes);
    }
    short H = 180, S = 100, L = 100;
    if (CWindowManagerUI::GetHsl(&H, &S, &L)) CRenderer::ApplyHslToImage(true, image, H, S, L);

    CUIStringMap& table = Target(shared).m_ImageHash;
    // The old image goes only once the new one has loaded, so a failed load keeps it. A first
    // insert under a name frees nothing and leaves the generation alone.
    if (auto* old = static_cast<TImageRecord*>(table.Find(name))) {
        CRenderer::FreeImageRecord(old, true);
        table.Remove(name);
        ++g_imageGeneration;
    }
    if (!table.Insert(name, image)) {
        // Nobody has seen this record yet, so freeing it needs no new generation.
        CRenderer::FreeImageRecord(image, true);
        return nullptr;
    }
    return image;
}

TImageRecord* TResourceContext::GetImageEx(LPCWSTR name, LPCWSTR type, DWORD mask, bool useHsl)
{
    // A stored image is returned whatever type, mask and useHsl say; they count only for a first
    // load.
    if (TImageRecord* image = GetImage(name)) return image;
    if (!AddImage(name, type, mask, useHsl, false)) return nullptr;
    return static_cast<TImageRecord*>(Target(false).m_ImageHash.Find(name));
}

// A new text for the same class frees the old one, so a pointer from GetDefaultAttributes lasts
// only until then.
void TResourceContext::AddDefaultAttributes(LPCWSTR controlClass, LPCWSTR attributes, bool shared)
{
    if (!controlClass) return;
    auto* text = new CUIString(attributes);
    CUIStringMap& table = Target(shared).m_DefAttrHash;
    // Set hands back the previous text, or ours when the map has no buckets.
    delete static_cast<CUIString*>(table.Set(controlClass, text));
}

LPCWSTR TResourceContext::GetDefaultAttributes(LPCWSTR controlClass) const
{
    if (!controlClass) return nullptr;
    auto* text = static_cast<CUIString*>(pOwn->m_DefAttrHash.Find(controlClass));
    if (!text) text = static_cast<CUIString*>(pShared->m_DefAttrHash.Find(controlClass));
    return text ? text->GetData() : nullptr;
}

void TResourceContext::AddMultiLanguageString(int id, LPCWSTR text)
{
    const CUIString key = IdKey(id);
    auto* copy = new CUIString(text);
    // Set hands back the copy it replaced, which would leak if it were not deleted here.
    delete static_cast<CUIString*>(SharedResourceTables().m_MultiLanguageHash.Set(key.GetData(), copy));
}

LPCWSTR TResourceContext::GetMultiLanguageString(int id)
{
    const CUIString key = IdKey(id);
    auto* text = static_cast<CUIString*>(SharedResourceTables().m_MultiLanguageHash.Find(key.GetData()));
    return text ? text->GetData() : nullptr;
}

void TResourceContext::ReplaceLanguageTokens(CUIString& text)
{
    // One pass from left to right into a new string, so a stored text that
    // itself holds a token is inserted as it is, never expanded again.
    const wchar_t* p = text.GetData();
    // Text without a percent sign is left untouched and costs no copy.
    if (!std::wcschr(p, L'%')) return;
    CUIString out;
    while (*p) {
        if (p[0] == L'%' && p[1] == L'{') {
            const wchar_t* digits = p + 2;
            const wchar_t* q = digits;
            while (*q >= L'0' && *q <= L'9') ++q;
            if (*q == L'}') {
                // Leading zeros do not matter, so %{007} means id 7, and %{} reads as id 0.
                const long id = std::wcstol(digits, nullptr, 10);
                LPCWSTR stored = (id >= 0 && id <= INT_MAX) ? GetMultiLanguageString(int(id)) : nullptr;
                if (stored) {
                    out += stored;
                    // Continues behind the closing brace: with "Open" stored as 7, "%{7}!" becomes
                    // "Open!".
                    p = q + 1;
                    continue;
                }
            }
        }
        // When no token matches, only this one character is copied, so in "%%{7}" the first
        // percent sign stays and the token after it is still found.
        out += *p;
        ++p;
    }
    // Assigned only at the end, because p walks through the buffer of text until then.
    text = out;
}

}  // namespace VexaUI
