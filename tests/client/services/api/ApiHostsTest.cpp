// config.dat in two private folders standing for the app-data folder and the
// program folder. The test service writes and decrypts the files with its
// own AES and JSON, so what the client reads and writes is checked against
// an independent reading of the format.
#include "client/services/api/ApiHosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiService.h"
#include "TestService.h"
#include "client/services/common/FileUtil.h"
#include "client/services/account/ServiceRecords.h"
#include "test_support.h"

namespace {

using vexatest::ApiCall;
using vexatest::TestService;

// The two lists are globals that outlive a test, and loading adds to the host list instead of
// replacing it, so leftovers would show up in the next result. They are changed under the records
// lock.
void ResetLists()
{
    RecordsLockGuard guard;
    ApiHostList.clear();
    HostListUrl.clear();
}

// Gives each test its own folder tree and a running service that acts as the second reader and
// writer of the format.
class ApiHostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        dir = vexatest::MakeTempDir(L"hosts");
        ASSERT_FALSE(dir.empty());
        // The temporary folder's path already ends in a separator. Only the program folder is
        // created here; the one for the working copy is left out, so the client has to make it
        // when it seeds or saves.
        paths.local = dir + L"appdata\\Vexa VPN\\config.dat";
        paths.program = dir + L"program\\config.dat";
        ASSERT_TRUE(CreateDirectoryRecursive(dir + L"program"));
        ResetLists();
    }
    void TearDown() override
    {
        // Cleared again for tests outside this fixture that run in the same process.
        ResetLists();
        vexatest::RemoveTree(dir);
        svc.Stop();
    }

    // The service writes a config.dat (encrypted, or plain JSON).
    void ServiceWrites(const std::wstring& path, const std::string& hostget, const std::vector<std::string>& hosts,
                       bool plain)
    {
        Json::Value args(Json::objectValue);
        args["path"] = TestService::UnixPath(path);
        args["hostget"] = hostget;
        // Made an array before the loop, so an empty list of hosts is still sent as an array and
        // not left out.
        args["hostlist"] = Json::Value(Json::arrayValue);
        for (const std::string& host : hosts) args["hostlist"].append(host);
        args["plain"] = plain;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(ApiCall(svc, "api_write_config", args)["ok"].asBool());
    }
    // The service's reading of a file the client wrote.
    Json::Value ServiceReads(const std::wstring& path)
    {
        Json::Value args(Json::objectValue);
        args["path"] = TestService::UnixPath(path);
        return ApiCall(svc, "api_read_config", args);
    }

    TestService svc;
    std::wstring dir;
    HostConfigPaths paths;
};

TEST_F(ApiHostsTest, LoadPicksTheReadableCopy)
{
    // The two copies differ in page and hosts, so the result alone tells which file was read.
    const std::vector<std::string> localHosts = {"https://l1.test", "https://l2.test"};
    const std::vector<std::string> programHosts = {"https://p1.test"};
    // Each row states what the two files hold before the load and which content must end up in
    // memory; two empty results mean that neither could be used.
    struct Case {
        const char* name;
        enum { kNone, kEncrypted, kPlain, kGarbage } local, program;
        bool noLocalFolder;
        std::string hostget;
        std::vector<std::string> hosts;
    } cases[] = {
        {"working copy wins", Case::kEncrypted, Case::kEncrypted, false, "page-l", localHosts},
        {"missing copy seeded from the program's", Case::kNone, Case::kEncrypted, false, "page-p", programHosts},
        {"plain program copy", Case::kNone, Case::kPlain, false, "page-p", programHosts},
        {"broken working copy falls back", Case::kGarbage, Case::kEncrypted, false, "page-p", programHosts},
        {"broken working copy, plain program copy", Case::kGarbage, Case::kPlain, false, "page-p", programHosts},
        {"no app-data folder", Case::kNone, Case::kEncrypted, true, "page-p", programHosts},
        {"nothing readable", Case::kGarbage, Case::kGarbage, false, "", {}},
        {"no file at all", Case::kNone, Case::kNone, false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLists();
        // Removes the files of the row before, including a working copy that the load itself had
        // seeded.
        vexatest::RemoveTree(dir + L"appdata");
        DeleteFileW(paths.program.c_str());
        HostConfigPaths use = paths;
        // An empty path is how the client is told that there is no app-data folder.
        if (c.noLocalFolder) use.local.clear();
        if (c.local != Case::kNone) {
            ASSERT_TRUE(CreateDirectoryRecursive(dir + L"appdata\\Vexa VPN"));
            if (c.local == Case::kGarbage) {
                // Plain JSON counts as broken in the working copy, though the program copy may be
                // plain. If it were accepted here, the page would come out as "not encrypted".
                ASSERT_EQ(1, WriteWholeFile("{\"hostget\":\"not encrypted\"}", paths.local));
            } else {
                ServiceWrites(paths.local, "page-l", localHosts, false);
            }
        }
        if (c.program == Case::kGarbage) {
            // The program copy may be plain JSON, so its broken form has to be something that is
            // neither that nor a proper encrypted file.
            ASSERT_EQ(1, WriteWholeFile("bm90IGEgY2lwaGVydGV4dA==", paths.program));
        } else if (c.program != Case::kNone) {
            ServiceWrites(paths.program, "page-p", programHosts, c.program == Case::kPlain);
        }

        LoadHostConfigFrom(use);
        EXPECT_EQ(c.hostget, CopyHostListUrl());
        EXPECT_EQ(c.hosts, CopyApiHostList());
        // Without an app-data folder nothing may be created in its place. Seeding is checked only
        // where the working copy was missing and the program had one to copy.
        if (c.noLocalFolder) {
            EXPECT_FALSE(FileExists(dir + L"appdata"));
        } else if (c.local == Case::kNone && c.program != Case::kNone) {
            EXPECT_TRUE(FileExists(paths.local)) << "the working copy is seeded";
        }
    }
}

// A second load in the same run appends the hosts again.
TEST_F(ApiHostsTest, LoadAppends)
{
    ServiceWrites(paths.program, "page", {"a", "b"}, false);
    LoadHostConfigFrom(paths);
    // The first load reads the program copy and seeds the working one, which the second can then
    // read. Both hold the same hosts, so a and b appear twice in order.
    LoadHostConfigFrom(paths);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "b"}), CopyApiHostList());
}

// The page comes from memory and the hosts from the argument, and both files must decrypt to
// exactly the same text.
TEST_F(ApiHostsTest, SaveWritesBothCopies)
{
    {
        RecordsLockGuard guard;
        HostListUrl = "https://page.test/hosts.html";
        // Differs from every list saved below, so hosts taken from memory by mistake would show in
        // the files.
        ApiHostList = {"https://old.test"};
    }
    // Each separator closes a piece, even an empty one, and what follows the last is added only if
    // it is not empty. So "a||b" gives three pieces, "||" two empty ones, and an ending "|" adds
    // nothing. Empty input leaves out the hostlist member.
    struct Case {
        const char* name;
        std::string domains;
        std::string json;  // what both copies decrypt to
    } cases[] = {
        {"trailing separators", "https://a.test|https://b.test|",
         "{\"hostget\":\"https://page.test/hosts.html\",\"hostlist\":[\"https://a.test\",\"https://b.test\"]}\n"},
        {"empty piece kept", "a||b",
         "{\"hostget\":\"https://page.test/hosts.html\",\"hostlist\":[\"a\",\"\",\"b\"]}\n"},
        // The service retires its hosts: only the host-list page is left.
        {"empty domains", "", "{\"hostget\":\"https://page.test/hosts.html\"}\n"},
        {"separators only", "||", "{\"hostget\":\"https://page.test/hosts.html\",\"hostlist\":[\"\",\"\"]}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One copy starts without its folder and the other with old content, so every row covers
        // both creating and replacing a file.
        vexatest::RemoveTree(dir + L"appdata");
        ASSERT_EQ(1, WriteWholeFile("earlier", paths.program));
        SaveHostConfigTo(paths, c.domains);
        for (const std::wstring& path : {paths.local, paths.program}) {
            Json::Value read = ServiceReads(path);
            ASSERT_TRUE(read["ok"].asBool()) << read["raw"].asString();
            EXPECT_EQ(c.json, read["text"].asString());
            const std::string raw = read["raw"].asString();
            EXPECT_EQ(std::string::npos, raw.find_first_of("\r\n")) << "one base64 line";
            // No temporary file may be left beside either copy after a save.
            EXPECT_FALSE(FileExists(path + L".tmp"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"https://old.test"}), CopyApiHostList()) << "memory untouched";

    // The next start after an empty list knows no host, only the page.
    SaveHostConfigTo(paths, "");
    // Memory is emptied first, so what is found after the load can only come from the files.
    ResetLists();
    LoadHostConfigFrom(paths);
    EXPECT_TRUE(CopyApiHostList().empty());
    EXPECT_EQ("https://page.test/hosts.html", CopyHostListUrl());

    // Without an app-data folder only the program copy is written.
    HostConfigPaths programOnly = paths;
    programOnly.local.clear();
    // Removed first, because the saves above created the folder and the last check needs to see
    // that it was not made again.
    vexatest::RemoveTree(dir + L"appdata");
    SaveHostConfigTo(programOnly, "x|y");
    EXPECT_EQ("{\"hostget\":\"https://page.test/hosts.html\",\"hostlist\":[\"x\",\"y\"]}\n",
              ServiceReads(paths.program)["text"].asString());
    EXPECT_FALSE(FileExists(dir + L"appdata"));
}

}  // namespace
