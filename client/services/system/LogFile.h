// The client's diagnostic log, log.txt in the program directory: one line per
// entry, "[YYYY-MM-DD hh:mm:ss]" in local time followed by the entry text
// encrypted with the API key and IV as base64, and "\r\n". The file is
// deleted and started again once it has grown past its cap.
#pragma once

#include <windows.h>

#include <string>

class CWriteLogFile {
public:
    CWriteLogFile();
    virtual ~CWriteLogFile();
    CWriteLogFile(const CWriteLogFile&) = delete;
    CWriteLogFile& operator=(const CWriteLogFile&) = delete;

    // Deletes the file when it is larger than capKb KB or empty (or missing),
    // then remembers path and cap for the writes.
    void Open(const std::wstring& path, int capKb);

    // Size of the file in bytes; 0 when it cannot be opened.
    int GetFileSize(const std::wstring& path);

    // Appends one entry formatted printf-style (cut at 10239 characters).
    // Silent on failure: an entry that cannot be encrypted is dropped, never
    // written in plain text. Safe on any thread; entries never interleave.
    void Write(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

    // Base64 of the AES-128-CBC encryption of text; empty for an empty text
    // and when the text cannot be encrypted.
    std::string EncryptLine(const std::string& text, const std::string& key, const unsigned char* iv);

private:
    std::wstring path_;
    int capKb_ = 0;
    CRITICAL_SECTION lock_;
};

// The client's one log, opened by the entry point.
extern CWriteLogFile AppLog;
