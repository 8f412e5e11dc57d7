// The encrypted log, checked by decrypting the written file with Python's
// cryptography package (tests/client/services/system/log_decrypt.py), independent of
// the client's cipher code.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TestService.h"
#include "client/services/system/LogFile.h"
#include "test_support.h"

namespace {

// Equals the 1024 passed to Open in the cap test, counted in bytes (1024 * 1024), so the two have
// to change together.
constexpr long long kCapBytes = 1048576;  // cap 1024 KB

struct DecodedLine {
    std::string stamp;  // "YYYY-MM-DD hh:mm:ss"
    std::string text;
};

// Returns -1 when the file's attributes cannot be read, which keeps a missing file apart from an
// empty one (0). The tests use -1 to show that no file exists.
long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Creates or truncates the file; size 0 leaves an empty one. A failed ASSERT here returns only
// from this helper, and the calling test carries on.
void WriteFiller(const std::wstring& path, long long size)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::string chunk(65536, 'x');
    for (long long left = size; left > 0;) {
        // The last chunk is cut to what is left: 1048577 bytes are sixteen chunks of 65536 and one
        // of a single byte.
        const size_t n = static_cast<size_t>(std::min<long long>(left, chunk.size()));
        fwrite(chunk.data(), 1, n, f);
        left -= n;
    }
    fclose(f);
    ASSERT_EQ(FileSize(path), size);
}

// Turns each pair of digits into one byte, so "4c" gives 'L'. Message text travels as hex so that
// a tab or line break in it cannot split a report row. A lone last digit is ignored.
std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Runs the Linux decryptor on the log from offset on. Wine gives no usable
// handle for a Linux process, so the result file is polled for.
::testing::AssertionResult DecryptLog(const std::wstring& log, long long offset, std::vector<DecodedLine>& lines)
{
    // A caller may pass the same vector again, as the cap test does, and must not see the earlier
    // rows.
    lines.clear();
    const std::wstring result = log + L".result";
    const std::string script =
        vexatest::TestService::UnixPath(vexatest::SourcePath(L"tests/client/services/system/log_decrypt.py"));
    const std::string logUnix = vexatest::TestService::UnixPath(log);
    const std::string resultUnix = vexatest::TestService::UnixPath(result);
    if (script.empty() || logUnix.empty() || resultUnix.empty())
        return ::testing::AssertionFailure() << "no Unix paths (not running under Wine?)";
    std::wstring command = L"Z:\\usr\\bin\\python3 \"";
    // Each pass closes the open quote and opens the next, so the offset below starts inside one.
    // The outcome is python3 "script" "log" "0" "result". Widening byte by byte suits ASCII paths
    // only.
    for (const std::string* s : {&script, &logUnix}) command += std::wstring(s->begin(), s->end()) + L"\" \"";
    command += std::to_wstring(offset) + L"\" \"" + std::wstring(resultUnix.begin(), resultUnix.end()) + L"\"";

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return ::testing::AssertionFailure() << "cannot start /usr/bin/python3: " << GetLastError();
    vexatest::CloseStartedProcessHandles(pi);

    // A Linux program's start takes seconds on a busy machine: a wait for
    // what must happen.
    const vexatest::MustHappen wait;
    // The appearance of the result file is the only sign that the decryptor is done, and it is
    // read straight after, so the script must make it appear complete.
    while (GetFileAttributesW(result.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (wait.Over()) return ::testing::AssertionFailure() << "decryptor gave no result";
        Sleep(wait.Slice(20));
    }
    const std::string report = vexatest::ReadFileBytes(result);
    // Removed at once, or a second call for the same log would find this old report and take it
    // for its own.
    DeleteFileW(result.c_str());
    size_t pos = report.find('\n');
    // The first line has to be exactly OK. Anything else fails, with the whole report as the
    // message.
    if (pos == std::string::npos || report.compare(0, pos, "OK") != 0)
        return ::testing::AssertionFailure() << "decryptor: " << report;
    // pos stays on the line break before the row being read. For a report starting "OK\n" it
    // begins at 2, so the first row starts at 3. A row counts only if a line break ends it.
    for (size_t next; (next = report.find('\n', pos + 1)) != std::string::npos; pos = next) {
        const std::string row = report.substr(pos + 1, next - pos - 1);
        const size_t tab = row.find('\t');
        if (tab == std::string::npos) return ::testing::AssertionFailure() << "bad row " << row;
        // An empty entry has nothing after the tab and becomes an empty string, not a bad row.
        lines.push_back({row.substr(0, tab), Unhex(row.substr(tab + 1))});
    }
    return ::testing::AssertionSuccess();
}

// Same layout as the stamps in the log. The fields are zero-padded and run from year to second, so
// comparing the strings compares the times.
std::string LocalStamp()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char s[32];
    snprintf(s, sizeof(s), "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return s;
}

// Gives each test its own temporary folder. File names are appended to dir_ directly, so it has to
// end with a separator.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = vexatest::MakeTempDir(L"log");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { vexatest::RemoveTree(dir_); }
    std::wstring dir_;
};

TEST_F(LogFileTest, LinesDecryptToTheirMessages)
{
    const std::wstring path = dir_ + L"log.txt";
    const std::string longMessage(20000, 'L');
    struct Case {
        const char* format;
        std::string argument;
        std::string expected;
    };
    // The message is padded even when it fills its blocks: 15 characters and one padding byte make
    // 16, while 16 characters need a second block. The empty entry must not come last, because the
    // raw check below looks for the line after it.
    const std::vector<Case> cases = {
        {"ver:%s", "1.0.5", "ver:1.0.5"},
        {"%s", "", ""},  // empty entry: stamp then CRLF
        {"start failed: %s", "用户 42 网络错误", "start failed: 用户 42 网络错误"},
        {"%s", std::string(15, 'a'), std::string(15, 'a')},  // one block
        {"%s", std::string(16, 'b'), std::string(16, 'b')},  // a whole padding block
        {"100%% %s", "done", "100% done"},
        {"%s", longMessage, longMessage.substr(0, 10239)},  // cut at 10239
    };

    CWriteLogFile log;
    log.Open(path, 1024);
    const std::string before = LocalStamp();
    for (const Case& c : cases) log.Write(c.format, c.argument.c_str());
    const std::string after = LocalStamp();

    const std::string raw = vexatest::ReadFileBytes(path);
    // Line breaks and brackets stay readable in the raw file while the message does not. Only an
    // entry without text puts the closing bracket right before the line break.
    EXPECT_NE(raw.find("\r\n"), std::string::npos);
    EXPECT_EQ(raw.find("ver:"), std::string::npos) << "plain text in the log";
    EXPECT_NE(raw.find("]\r\n["), std::string::npos) << "the empty entry's line";

    std::vector<DecodedLine> lines;
    ASSERT_TRUE(DecryptLog(path, 0, lines));
    // Has to stop the test on a mismatch, since the loop indexes both vectors with the same i.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text, cases[i].expected);
        // The bounds are inclusive because all the writes may fall within one second.
        EXPECT_LE(before, lines[i].stamp);
        EXPECT_GE(after, lines[i].stamp);
    }
}

TEST_F(LogFileTest, OpenKeepsContentAndDropsEmptyFile)
{
    const std::wstring kept = dir_ + L"kept.txt";
    const std::wstring empty = dir_ + L"empty.txt";
    WriteFiller(kept, 100);
    WriteFiller(empty, 0);
    CWriteLogFile a, b;
    a.Open(kept, 1024);
    b.Open(empty, 1024);
    EXPECT_EQ(FileSize(kept), 100);
    EXPECT_EQ(FileSize(empty), -1);
    // The class reports 0 for a missing file where the helper above reports -1.
    EXPECT_EQ(a.GetFileSize(kept), 100);
    EXPECT_EQ(a.GetFileSize(empty), 0);
}

// A log of exactly the cap is kept; one byte more and the next entry, or the
// next start, begins a fresh file.
TEST_F(LogFileTest, CapRestartsTheFileJustAboveTheBoundary)
{
    struct Case {
        long long size;
        bool fillBeforeOpen;  // else the file grows after Open
        bool restarted;
    };
    // Filling before Open tries the check made at the start; filling after it leaves the oversize
    // for Write to notice.
    const Case cases[] = {
        {kCapBytes, true, false},
        {kCapBytes + 1, true, true},
        {kCapBytes, false, false},
        {kCapBytes + 1, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // n goes up here, so the first case uses log0.txt but writes "entry 1", and the check
        // below expects the same number.
        const std::wstring path = dir_ + L"log" + std::to_wstring(n++) + L".txt";
        CWriteLogFile log;
        if (c.fillBeforeOpen) WriteFiller(path, c.size);
        log.Open(path, 1024);
        if (!c.fillBeforeOpen) WriteFiller(path, c.size);
        log.Write("entry %d", n);

        const std::string raw = vexatest::ReadFileBytes(path);
        // The filler is not an encrypted entry, so decryption starts behind it. After a restart
        // the entry is at offset 0 and the filler comparison covers no bytes.
        const long long offset = c.restarted ? 0 : c.size;
        ASSERT_GE(static_cast<long long>(raw.size()), offset);
        EXPECT_TRUE(raw.compare(0, static_cast<size_t>(offset), std::string(offset, 'x')) == 0)
            << "the kept part changed";
        std::vector<DecodedLine> lines;
        ASSERT_TRUE(DecryptLog(path, offset, lines));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "entry " + std::to_string(n));

        if (!c.restarted) {
            // Now above the cap: the following entry starts the file again.
            log.Write("next");
            ASSERT_TRUE(DecryptLog(path, 0, lines));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, "next");
        }
    }
}

TEST_F(LogFileTest, ConcurrentWritersProduceWholeLines)
{
    const std::wstring path = dir_ + L"log.txt";
    CWriteLogFile log;
    log.Open(path, 16384);  // room for every entry: no restart in between
    constexpr int kThreads = 8;
    constexpr int kEntries = 60;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads run; log is shared by reference,
        // as the shared writer is what is tested.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEntries; ++i) {
                // Varied lengths, many beyond the C library's buffer, so a line written
                // in pieces would show.
                const std::string pad(static_cast<size_t>(200 + (i * 937 + t * 101) % 9000), 'a' + t);
                // The longest pad is 9199 characters, so with its prefix no entry reaches the cut
                // at 10239. For t 1 and i 2 it is 200 + 1975 = 2175 times 'b'.
                log.Write("t%d e%d %s", t, i, pad.c_str());
            }
        });
    }
    for (std::thread& th : threads) th.join();

    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEntries; ++i)
            expected.push_back("t" + std::to_string(t) + " e" + std::to_string(i) + " " +
                               std::string(static_cast<size_t>(200 + (i * 937 + t * 101) % 9000), 'a' + t));

    std::vector<DecodedLine> lines;
    ASSERT_TRUE(DecryptLog(path, 0, lines));
    std::vector<std::string> got;
    for (const DecodedLine& l : lines) got.push_back(l.text);
    // Threads interleave freely, so both sides are sorted and only the set of lines is compared,
    // duplicates included.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    // Compared as a bool so that a failure prints two counts and not megabytes of text.
    EXPECT_TRUE(got == expected) << got.size() << " lines of " << expected.size();
}

TEST_F(LogFileTest, WriteBeforeOpenOrIntoMissingFolderWritesNothing)
{
    CWriteLogFile unopened;
    unopened.Write("lost");  // no path yet: nothing to open
    CWriteLogFile log;
    const std::wstring path = dir_ + L"missing\\log.txt";
    log.Open(path, 1024);
    log.Write("lost");
    EXPECT_EQ(FileSize(path), -1);
}

}  // namespace
