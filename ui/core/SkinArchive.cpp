/*
 * Reads ZIP archives through minizip, with file callbacks that serve it from a block of memory.
 * Opening walks the archive once and lists each entry's decoded name, position and size. Finding
 * searches that list, and unpacking jumps to the stored position, checks that the entry can be
 * read and inflates it into the caller's buffer. The usual order is open, find, allocate by the
 * reported size, unpack by index, close. An archive has one stream position and one current entry,
 * so calls on the same archive must not overlap.
 */
#include "ui/core/SkinArchive.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <string.h>

#include <string>
#include <vector>

namespace VexaUI {

namespace {

// Bits 0, 6 and 11 of the general purpose flag in a ZIP entry's header.
const uLong kFlagEncrypted = 0x0001;
const uLong kFlagStrongEncryption = 0x0040;
const uLong kFlagUtf8Name = 0x0800;

// The archive bytes as the zip reader's stream.
struct TMemoryStream {
    const BYTE* data;
    ZPOS64_T size;
    ZPOS64_T pos;
};

voidpf ZCALLBACK MemOpen(voidpf, const void* filename, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // The "filename" is the pointer given to unzOpen2_64, which OpenArchive sets to the archive's
    // stream.
    TMemoryStream* stream = static_cast<TMemoryStream*>(const_cast<void*>(filename));
    stream->pos = 0;
    return stream;
}

uLong ZCALLBACK MemRead(voidpf, voidpf s, void* buf, uLong size)
{
    TMemoryStream* stream = static_cast<TMemoryStream*>(s);
    // A read past the end is cut short: at position 96 of 100, a request for 10 bytes gives 4.
    // Minizip sees the short count as the end of the file.
    const ZPOS64_T left = stream->pos < stream->size ? stream->size - stream->pos : 0;
    const uLong n = static_cast<uLong>(size < left ? size : left);
    memcpy(buf, stream->data + stream->pos, n);
    stream->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf s)
{
    return static_cast<TMemoryStream*>(s)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf s, ZPOS64_T offset, int origin)
{
    TMemoryStream* stream = static_cast<TMemoryStream*>(s);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->pos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->size;
        break;
    default:
        return -1;
    }
    // The offset is checked first so that the subtraction cannot wrap. With size 100 and base 90,
    // offset 20 fails because 90 is more than 80, while offset 10 may land exactly on the end.
    if (offset > stream->size || base > stream->size - offset) return -1;
    stream->pos = base + offset;
    return 0;
}

// Nothing to free: the stream is part of TSkinArchive and goes with it.
int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

struct TEntry {
    std::wstring name;
    unz64_file_pos pos;
    DWORD size;
};

std::wstring DecodeName(const std::vector<char>& raw, bool utf8)
{
    std::wstring name;
    if (raw.empty()) return name;
    // Names are UTF-8 when flagged, and in practice also when they are valid
    // UTF-8; otherwise they are in the OEM code page.
    UINT codePage = CP_UTF8;
    // Measures only. The strict flag makes invalid UTF-8 return 0, which leads to the OEM code
    // page below. The length is passed in, so n counts no terminator.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    if (n <= 0 && !utf8) {
        codePage = CP_OEMCP;
        n = MultiByteToWideChar(codePage, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    }
    // A name flagged as UTF-8 but not valid ends up empty. Its entry still joins the list.
    if (n <= 0) return name;
    name.resize(n);
    MultiByteToWideChar(codePage, 0, raw.data(), static_cast<int>(raw.size()), &name[0], n);
    for (wchar_t& ch : name) {
        // One kind of slash on both sides lets FindSkinArchiveEntry compare names directly.
        if (ch == L'\\') ch = L'/';
    }
    return name;
}

}  // namespace

// Minizip keeps the address of stream, and stream may point into owned, so the object must not
// move and owned must not be resized while the archive is open.
struct TSkinArchive {
    std::vector<BYTE> owned;  // the file's bytes when opened from a path
    TMemoryStream stream;
    unzFile zip;
    bool hasPassword;
    std::string password;
    std::vector<TEntry> entries;
};

namespace {

bool ListEntries(TSkinArchive* archive)
{
    unz_global_info64 info;
    if (unzGetGlobalInfo64(archive->zip, &info) != UNZ_OK) return false;
    // An archive without entries is valid and opens with an empty list.
    if (info.number_entry == 0) return true;
    int err = unzGoToFirstFile(archive->zip);
    while (err == UNZ_OK) {
        unz_file_info64 file;
        // Called twice: first for the length of the name, then for the name itself. The extra byte
        // leaves room for a terminator, which the resize cuts off again.
        if (unzGetCurrentFileInfo64(archive->zip, &file, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        std::vector<char> raw(file.size_filename + 1);
        if (unzGetCurrentFileInfo64(archive->zip, &file, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return false;
        raw.resize(file.size_filename);
        TEntry entry;
        entry.name = DecodeName(raw, (file.flag & kFlagUtf8Name) != 0);
        // Entries larger than a DWORD cannot be handed to a reader's buffer.
        entry.size = file.uncompressed_size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(file.uncompressed_size);
        if (unzGetFilePos64(archive->zip, &entry.pos) != UNZ_OK) return false;
        archive->entries.push_back(entry);
        err = unzGoToNextFile(archive->zip);
    }
    // Only the regular end of the list counts as success, so a damaged directory makes the open
    // fail instead of giving a partial list.
    return err == UNZ_END_OF_LIST_OF_FILE;
}

// Takes over the archive: on failure it is closed and deleted here, and the callers must not touch
// it again.
HSKINARCHIVE OpenArchive(TSkinArchive* archive, const char* password)
{
    // An empty password counts as none, so encrypted entries then report SKINARCHIVE_PASSWORD.
    archive->hasPassword = password != nullptr && password[0] != '\0';
    if (archive->hasPassword) archive->password = password;
    zlib_filefunc64_def io = {MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError, nullptr};
    archive->zip = unzOpen2_64(&archive->stream, &io);
    if (archive->zip == nullptr || !ListEntries(archive)) {
        CloseSkinArchive(archive);
        return nullptr;
    }
    return archive;
}

}  // namespace

HSKINARCHIVE OpenSkinArchiveFromMemory(const void* data, DWORD size, const char* password)
{
    if (data == nullptr || size == 0) return nullptr;
    TSkinArchive* archive = new TSkinArchive();
    archive->stream.data = static_cast<const BYTE*>(data);
    archive->stream.size = size;
    archive->stream.pos = 0;
    return OpenArchive(archive, password);
}

HSKINARCHIVE OpenSkinArchiveFile(const wchar_t* path, const char* password)
{
    if (path == nullptr) return nullptr;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    TSkinArchive* archive = new TSkinArchive();
    LARGE_INTEGER size;
    // Refuses empty files and keeps the size below 2 GB, so the casts to size_t and DWORD below
    // lose nothing.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF;
    if (ok) {
        archive->owned.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // A short read counts as a failure, as the tail of the buffer would be zeros.
        ok = ReadFile(file, archive->owned.data(), static_cast<DWORD>(archive->owned.size()), &read, nullptr) &&
             read == archive->owned.size();
    }
    CloseHandle(file);
    if (!ok) {
        delete archive;
        return nullptr;
    }
    archive->stream.data = archive->owned.data();
    archive->stream.size = archive->owned.size();
    archive->stream.pos = 0;
    return OpenArchive(archive, password);
}

int FindSkinArchiveEntry(HSKINARCHIVE archive, const wchar_t* name, int* index, DWORD* size)
{
    if (archive == nullptr || name == nullptr) return SKINARCHIVE_ARGUMENT;
    std::wstring wanted(name);
    for (wchar_t& ch : wanted) {
        if (ch == L'\\') ch = L'/';
    }
    for (size_t i = 0; i < archive->entries.size(); ++i) {
        const std::wstring& entryName = archive->entries[i].name;
        // An ordinal comparison ignores case without depending on the user's locale. If two
        // entries have the same name, the first in the archive wins.
        if (CompareStringOrdinal(entryName.c_str(), static_cast<int>(entryName.size()), wanted.c_str(),
                                 static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
            if (index != nullptr) *index = static_cast<int>(i);
            if (size != nullptr) *size = archive->entries[i].size;
            return SKINARCHIVE_OK;
        }
    }
    return SKINARCHIVE_NOT_FOUND;
}

int UnpackSkinArchiveEntry(HSKINARCHIVE archive, int index, void* buffer, DWORD size)
{
    if (archive == nullptr || index < 0 || static_cast<size_t>(index) >= archive->entries.size())
        return SKINARCHIVE_ARGUMENT;
    const TEntry& entry = archive->entries[index];
    // The buffer may be larger than needed, and may be null for an entry of size 0.
    if (size < entry.size || (buffer == nullptr && entry.size > 0)) return SKINARCHIVE_ARGUMENT;
    if (unzGoToFilePos64(archive->zip, &entry.pos) != UNZ_OK) return SKINARCHIVE_BAD_ARCHIVE;
    unz_file_info64 file;
    if (unzGetCurrentFileInfo64(archive->zip, &file, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return SKINARCHIVE_BAD_ARCHIVE;
    if ((file.flag & kFlagStrongEncryption) != 0 ||
        (file.compression_method != 0 && file.compression_method != Z_DEFLATED))
        return SKINARCHIVE_UNSUPPORTED;
    const bool encrypted = (file.flag & kFlagEncrypted) != 0;
    if (encrypted && !archive->hasPassword) return SKINARCHIVE_PASSWORD;
    // The reader decrypts whatever it is given a password for, so only
    // encrypted entries get one.
    const int opened = unzOpenCurrentFilePassword(archive->zip, encrypted ? archive->password.c_str() : nullptr);
    if (opened != UNZ_OK) return opened == UNZ_PARAMERROR ? SKINARCHIVE_UNSUPPORTED : SKINARCHIVE_BAD_ARCHIVE;

    BYTE* out = static_cast<BYTE*>(buffer);
    DWORD got = 0;
    // Starts at 1 so that an empty entry, which never enters the loop, passes the test for n
    // below.
    int n = 1;
    while (got < entry.size) {
        n = unzReadCurrentFile(archive->zip, out + got, entry.size - got);
        // Zero means the data ended early and a negative value is an error. Both leave got short
        // of the size.
        if (n <= 0) break;
        got += static_cast<DWORD>(n);
    }
    // The reader checks the CRC on closing, and only once everything was
    // read. A wrong password that passes the header's check byte yields bytes
    // that either break the inflater or fail here.
    const bool whole = got == entry.size && n >= 0;
    // Closed even after a failed read, so the entry does not stay open in the reader.
    const int closed = unzCloseCurrentFile(archive->zip);
    return whole && closed == UNZ_OK ? SKINARCHIVE_OK : SKINARCHIVE_CORRUPT;
}

void CloseSkinArchive(HSKINARCHIVE archive)
{
    if (archive == nullptr) return;
    // Close minizip first, since its stream lives inside the archive deleted next.
    if (archive->zip != nullptr) unzClose(archive->zip);
    delete archive;
}

}  // namespace VexaUI
