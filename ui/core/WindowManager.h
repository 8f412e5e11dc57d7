// The per-window manager of windowless controls, and the state that all
// managers of the process share (module instance, resource folder, skin
// archive).
#pragma once

#include <windows.h>

#include "ui/core/SkinArchive.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/UIString.h"

namespace VexaUI {

class CControlUI;

// A control factory: creates the control for a tag name, or returns null.
typedef CControlUI* (*LPCREATECONTROL)(const wchar_t* pstrType);

class CWindowManagerUI {
public:
    // Name of the skin archive once it was given from memory.
    static const wchar_t* const SKIN_ARCHIVE_MEMBUFFER;
    // Bytes of the stored password, terminator included.
    enum { SKIN_ARCHIVE_PASSWORD_SIZE = 64 };

    // Process-wide set-up.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // The module that program resources (layouts, images, the skin archive)
    // are looked up in.
    static HINSTANCE GetResourceInstance();
    // Put before layout and image file names read from disk; empty, so such
    // names are relative to the current directory.
    static const CUIString& GetResourcePath();
    // "membuffer" once an archive was given from memory; empty: no archive.
    static const CUIString& GetSkinArchiveName();
    static bool IsSkinArchiveCached();
    // The kept-open archive, or null when it could not be opened.
    static HSKINARCHIVE GetCachedSkinArchive();
    // The stored password, or null when it is empty.
    static const char* GetSkinArchivePassword();
    // Hands the skin archive over from memory; data must stay valid while the
    // archive is open. The password is cut to 63 bytes. A second call only
    // replaces the stored password: the first archive stays open.
    static void SetSkinArchive(const void* data, DWORD size, const char* password);
    // The HSL adjustment (off, hue 180, saturation 100, lightness 100).
    static bool GetHsl(short* H, short* S, short* L);
    // Factories the dialog builder asks for tags it does not know.
    static CUIPtrArray* GetControlFactories();

private:
    static HINSTANCE m_hInstance;
    static CUIString m_pStrResourcePath;
    static CUIString m_pStrSkinArchiveName;
    static bool m_bCachedSkinArchive;
    static HSKINARCHIVE m_hSkinArchive;
    static char m_szSkinArchivePassword[SKIN_ARCHIVE_PASSWORD_SIZE];
    static CUIPtrArray m_aPlugins;
    static bool m_bUseHSL;
    static short m_H;
    static short m_S;
    static short m_L;
};

}  // namespace VexaUI
