// Fonts, images, default attributes and language texts of a window manager
// and of the process, and the lookups that try the window's tables first.
#pragma once

#include <windows.h>

#include "ui/core/ImageRecord.h"
#include "ui/core/UIString.h"
#include "ui/core/UIStringMap.h"

namespace VexaUI {

struct TFontRecord {
    HFONT hFont;  // owned by the table that holds the record
    CUIString sFontName;
    int iSize;  // character height in pixels
    bool bBold;
    bool bUnderline;
    bool bItalic;
    bool bStrikeout;
    TEXTMETRICW tm;  // tmHeight 0: not measured yet
};

// The resources of one manager or of the process. Owns its fonts, images
// and texts, and releases them when destroyed.
struct TResourceTables {
    TResourceTables();
    ~TResourceTables();
    TResourceTables(const TResourceTables&) = delete;
    TResourceTables& operator=(const TResourceTables&) = delete;

    DWORD dwDisabledColor;
    DWORD dwDefaultFontColor;
    DWORD dwLinkFontColor;
    DWORD dwLinkHoverFontColor;
    DWORD dwSelectedBkColor;
    TFontRecord DefaultFontInfo;       // empty face name: none
    CUIStringMap m_CustomFonts;        // decimal id -> TFontRecord
    CUIStringMap m_ImageHash;          // image name -> TImageRecord
    CUIStringMap m_DefAttrHash;        // class word -> CUIString
    CUIStringMap m_MultiLanguageHash;  // decimal id -> CUIString (process-wide record only)
};

// The process-wide record. InitSharedResources sets its colours and its
// default font (a copy of DEFAULT_GUI_FONT) the first time it is called.
TResourceTables& SharedResourceTables();
void InitSharedResources();

// Deletes every font (with its record), image (CRenderer::FreeImageRecord) or
// text of a record's table and empties the table, keeping its buckets.
void RemoveAllFonts(TResourceTables& tables);
void RemoveAllImages(TResourceTables& tables);
void RemoveAllDefaultAttributes(TResourceTables& tables);

// Rises whenever an image table frees a record (replaced under its name or
// removed with its table), so holders of record pointers can tell theirs
// may be gone.
unsigned ImageTableGeneration();

// A manager's view of the tables: its own record, the process-wide one, the
// DC font metrics are measured on (null: not measured yet), and whether adds
// go to the process-wide record.
struct TResourceContext {
    TResourceTables* pOwn;
    TResourceTables* pShared;
    HDC hPaintDC;
    bool bUseShared;

    // Colours: "shared" also sets the process-wide colour; the window's
    // follows it while it still equals the process-wide one.
    void SetColor(DWORD TResourceTables::*field, DWORD colour, bool shared);

    // The window's default font when it has one, else the process-wide one;
    // metrics measured first when missing.
    TFontRecord* GetDefaultFontRecord();
    // Replaces the chosen record's default font; false (nothing changed) when
    // the font cannot be created.
    bool SetDefaultFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout, bool shared);
    // Adds (or replaces) font id; the font, or null.
    HFONT AddFont(int id, LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout, bool shared);
    // Font id from the window's table, then the process-wide one, else the
    // default font (also for a negative id).
    HFONT GetFont(int id);
    TFontRecord* GetFontInfo(int id);
    TFontRecord* GetFontInfoByHandle(HFONT hFont);
    // The first font with exactly this face (case-sensitive), size and flags.
    HFONT FindFont(LPCWSTR face, int size, bool bold, bool underline, bool italic, bool strikeout);

    TImageRecord* GetImage(LPCWSTR name);
    // Loads and stores an image under its name (replacing one of the same
    // name); with a type, a name starting with a digit is a resource id.
    TImageRecord* AddImage(LPCWSTR name, LPCWSTR type, DWORD mask, bool useHsl, bool shared);
    // GetImage, else AddImage into the window's tables.
    TImageRecord* GetImageEx(LPCWSTR name, LPCWSTR type, DWORD mask, bool useHsl);

    // Stores a copy of the text under the class word; the last one wins.
    void AddDefaultAttributes(LPCWSTR controlClass, LPCWSTR attributes, bool shared);
    LPCWSTR GetDefaultAttributes(LPCWSTR controlClass) const;

    // Process-wide language texts.
    static void AddMultiLanguageString(int id, LPCWSTR text);
    static LPCWSTR GetMultiLanguageString(int id);
    // Replaces every %{n} token that has a stored text; tokens without one
    // stay. Inserted text is never scanned again.
    static void ReplaceLanguageTokens(CUIString& text);

private:
    TResourceTables& Target(bool shared) const { return (shared || bUseShared) ? *pShared : *pOwn; }
    void Measure(TFontRecord* font) const;
};

}  // namespace VexaUI
