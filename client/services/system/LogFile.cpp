#include "client/services/system/LogFile.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "client/services/common/Locks.h"
#include "client/services/api/PayloadCipher.h"

CWriteLogFile AppLog;

namespace {

// Longest entry text kept, in bytes; longer messages are cut.
constexpr size_t kEntryBufferSize = 10240;

}  // namespace

CWriteLogFile::CWriteLogFile()
{
    InitLock(&lock_);
}

CWriteLogFile::~CWriteLogFile()
{
    DeleteLock(&lock_);
}

void CWriteLogFile::Open(const std::wstring& path, int capKb)
{
    const int size = GetFileSize(path);
    if (size > static_cast<long long>(capKb) * 1024 || size == 0) DeleteFileW(path.c_str());
    ScopedLock guard(&lock_);
    path_ = path;
    capKb_ = capKb;
}

int CWriteLogFile::GetFileSize(const std::wstring& path)
{
    ScopedLock guard(&lock_);
    try {
        FILE* file = _wfopen(path.c_str(), L"rb");
        if (!file) return 0;
        long long size = 0;
        if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
        std::fclose(file);
        if (size < 0) return 0;
        return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    } catch (...) {
        return 0;
    }
}

std::string CWriteLogFile::EncryptLine(const std::string& text, const std::string& key, const unsigned char* iv)
{
    return AesEncryptBase64(text, key, iv);
}

void CWriteLogFile::Write(const char* format, ...)
{
    ScopedLock guard(&lock_);
    try {
        std::vector<char> message(kEntryBufferSize, '\0');
        va_list args;
        va_start(args, format);
        std::vsnprintf(message.data(), kEntryBufferSize, format, args);
        va_end(args);
        const std::string text(message.data());
        const std::string encrypted = EncryptLine(text, ApiAesKey, ApiAesIv);
        if (!text.empty() && encrypted.empty()) return;  // never fall back to the plain text

        // The cap is tested before each entry, so the file exceeds it by at most
        // one entry and the entry after an overflow starts a new file.
        if (GetFileSize(path_) > static_cast<long long>(capKb_) * 1024) DeleteFileW(path_.c_str());

        SYSTEMTIME now;
        GetLocalTime(&now);
        char stamp[32];
        std::snprintf(stamp, sizeof(stamp), "[%04d-%02d-%02d %02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay,
                      now.wHour, now.wMinute, now.wSecond);
        const std::string line = stamp + encrypted + "\r\n";

        FILE* file = _wfopen(path_.c_str(), L"ab+");
        if (!file) return;
        // One write per line, under the lock: lines never interleave.
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    } catch (...) {
        // The entry is lost; the guard releases the lock.
    }
}
