// Reading the skin archive: the ZIP archive that holds layouts and images,
// opened from memory or from a file, with the traditional ZIP password.
#pragma once

#include <windows.h>

namespace VexaUI {

struct TSkinArchive;
typedef TSkinArchive* HSKINARCHIVE;

enum {
    SKINARCHIVE_OK = 0,
    // More data pending. Readers accept it like SKINARCHIVE_OK; this reader
    // never returns it, because an entry counts only when it came out whole.
    SKINARCHIVE_MORE = 0x600,
    SKINARCHIVE_NOT_FOUND = 0x700,
    SKINARCHIVE_ARGUMENT = 0x10000,
    SKINARCHIVE_BAD_ARCHIVE = 0x20000,
    SKINARCHIVE_UNSUPPORTED = 0x30000,
    SKINARCHIVE_PASSWORD = 0x40000,
    SKINARCHIVE_CORRUPT = 0x50000,
    SKINARCHIVE_MEMORY = 0x60000,
};

// Opens an archive held in memory; the data must stay valid until the
// archive is closed. password may be null. Null when it cannot be opened.
HSKINARCHIVE OpenSkinArchiveFromMemory(const void* data, DWORD size, const char* password);
// Opens an archive file (read whole into memory). Null when it cannot be opened.
HSKINARCHIVE OpenSkinArchiveFile(const wchar_t* path, const char* password);
// Finds an entry by name ignoring case ('\' matches '/'). SKINARCHIVE_OK
// with its index and unpacked size, else SKINARCHIVE_NOT_FOUND or an error.
int FindSkinArchiveEntry(HSKINARCHIVE archive, const wchar_t* name, int* index, DWORD* size);
// Unpacks entry index into buffer, which must hold its whole unpacked size.
// SKINARCHIVE_OK only when the entry came out whole and its CRC matched.
int UnpackSkinArchiveEntry(HSKINARCHIVE archive, int index, void* buffer, DWORD size);
// Null is allowed.
void CloseSkinArchive(HSKINARCHIVE archive);

}  // namespace VexaUI
