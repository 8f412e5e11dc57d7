// The uninstaller's removal of a long list, printed as BENCH lines (see
// scripts/bench.sh):
//   BENCH<TAB>figure<TAB>value<TAB>reference<TAB>reference value<TAB>unit<TAB>detail
// A client folder of 20,000 listed entries (19,799 files listed one by one,
// 200 folders listed whole, then their parent; tests/uninstaller
// ListedInstall.h) is removed by the uninstaller's own list step, beside
// the same entries deleted by a plain DeleteFileW/RemoveDirectoryW loop
// measured in the same run, each from a fresh copy, the median of three.
// With VEXA_BENCH_SMOKE=1 the list is short, each runs once and no timing
// is judged; a figure that cannot be taken fails the run either way.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ListedInstall.h"
#include "client/services/common/TextUtil.h"
#include "BenchRows.h"
#include "test_support.h"
#include "uninstaller/RemovalSteps.h"
#include "uninstaller/UninstallList.h"

namespace {

using benchrows::Median;
using benchrows::Row;
using benchrows::Smoke;

double Milliseconds(const std::function<void()>& what)
{
    LARGE_INTEGER frequency = {}, start = {}, end = {};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    what();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file, or a folder with everything in it, by the plain calls.
void PlainDelete(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") PlainDelete(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

class UninstallBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = vexatest::MakeTempDir(L"unbench");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override { vexatest::RemoveTree(root_); }

    // A fresh client folder of the list, "...\Vexa VPN\" as the uninstaller
    // expects its names' base.
    std::wstring Fresh(int files, int folders, int& entries)
    {
        const std::wstring folder = root_ + L"run" + std::to_wstring(++runs_) + L"\\Vexa VPN\\";
        entries = 0;
        if (!CreateDirectoryW((root_ + L"run" + std::to_wstring(runs_)).c_str(), nullptr) ||
            !CreateDirectoryW(folder.c_str(), nullptr)) {
            ADD_FAILURE() << "cannot make " << vexatest::Utf8(folder);
            return std::wstring();
        }
        std::string why;
        entries = unins::MakeListedInstall(folder, files, folders, why);
        EXPECT_GT(entries, 0) << why;
        return folder;
    }

    std::wstring root_;
    int runs_ = 0;
};

TEST_F(UninstallBench, RemovalOfALongList)
{
    const bool smoke = Smoke();
    const int files = smoke ? 199 : 19799;
    const int folders = smoke ? 10 : 200;
    const int rounds = smoke ? 1 : 3;
    std::vector<double> uninstaller, plain;
    int entries = 0;
    for (int round = 0; round < rounds; ++round) {
        // The uninstaller's list step, as its worker runs it.
        std::wstring folder = Fresh(files, folders, entries);
        ASSERT_FALSE(HasFailure());
        bool finished = false;
        uninstaller.push_back(Milliseconds([&] { finished = RemoveListedFiles(folder, folder + L"uninstall.dat"); }));
        ASSERT_TRUE(finished);
        ASSERT_FALSE(Exists(folder + L"pack")) << "the list step left its files";
        ASSERT_FALSE(Exists(folder + L"tree\\d0"));

        // The same entries by the plain calls, in the list's order.
        folder = Fresh(files, folders, entries);
        ASSERT_FALSE(HasFailure());
        const UninstallList list = ReadUninstallList(vexatest::ReadFileBytes(folder + L"uninstall.dat"));
        ASSERT_EQ(size_t(entries), list.names.size());
        plain.push_back(Milliseconds([&] {
            for (const std::string& name : list.names) PlainDelete(folder + Utf8ToWide(name));
        }));
        ASSERT_FALSE(Exists(folder + L"pack")) << "the plain loop left its files";
    }
    char detail[160] = {};
    std::snprintf(detail, sizeof(detail), "%d entries (%d files, %d folders listed whole), median of %d", entries,
                  files, folders, rounds);
    Row(smoke ? "removal of a short list" : "removal of a 20,000-entry list", Median(uninstaller),
        "DeleteFileW/RemoveDirectoryW loop", Median(plain), "ms", detail);
}

}  // namespace
