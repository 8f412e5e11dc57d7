// The version comparison and the updater's argument, as tables.
#include <gtest/gtest.h>

#include "client/services/account/ServiceRecords.h"
#include "client/windows/UpdaterArgument.h"
#include "client/windows/VersionCheck.h"

namespace {

// Two tables drive IsNewerVersion and BuildUpdaterArgument with literal inputs and compare exact
// results, so a row stands for one rule and can be added alone. The first sets a server version
// against a fixed client version; the second fills a StatusInfo afresh for each row and expects
// the whole text back.
TEST(VersionCheck, ComparesPartsAsNumbersUpToTheClientsCount)
{
    const struct {
        const char* server;
        bool newer;
    } table[] = {
        {"1.0.6", true},
        {"1.1.0", true},
        {"2.0.0", true},
        {"1.0.10", true},
        {"1.0.5", false},
        {"1.0.4", false},
        {"0.9.9", false},
        {"1.0.5.9", false},
        {"1.0.5.1", false},
        // Missing parts read as 0.
        {"1.1", true},
        {"2", true},
        {"1.0", false},
        {"", false},
        {"1", false},
        // A part that is no number counts as 0; leading digits count as atoi reads them.
        {"1.0.x", false},
        {"1.x.9", true},
        {"1.x", false},
        {"1.0.6beta", true},
        {" 1.0.6", true},
        {"1.0.-6", false},
        {"99999999999.0.0", true},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.newer, IsNewerVersion(row.server, "1.0.5")) << "server " << row.server;
    }
}

TEST(UpdaterArgument, OneCompactObjectInKeyOrderWithALineFeed)
{
    const struct {
        const char* code;
        const char* desc;
        const char* url;
        const char* md5;
        const char* line;
    } table[] = {
        {"1.0.6", "修复若干问题", "https://vexa.test/a.exe", "ab12",
         "{\"file_md5\":\"ab12\",\"file_url\":\"https://vexa.test/a.exe\",\"vercode\":\"1.0.6\","
         "\"verdesc\":\"修复若干问题\"}\n"},
        {"", "", "", "", "{\"file_md5\":\"\",\"file_url\":\"\",\"vercode\":\"\",\"verdesc\":\"\"}\n"},
        {"2.0", "a\"b\\c\nd\te\x01", "https://x/y z", "",
         "{\"file_md5\":\"\",\"file_url\":\"https://x/y z\",\"vercode\":\"2.0\","
         "\"verdesc\":\"a\\\"b\\\\c\\nd\\te\\u0001\"}\n"},
    };
    for (const auto& row : table) {
        StatusInfo status;
        status.winVersion = row.code;
        status.winVersionDesc = row.desc;
        status.winVersionUrl = row.url;
        status.winVersionMd5 = row.md5;
        EXPECT_EQ(row.line, BuildUpdaterArgument(status));
    }
}

}  // namespace
