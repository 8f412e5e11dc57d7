// A client ended by TerminateProcess (the Task Manager, a crash, a power cut)
// in the middle of a flag's download: the flag's name stays missing in the
// cache (a piece of the download may stay, named so that no list reads it),
// and the next start asks for the flag again and shows it, whole, the piece
// gone.
#include <windows.h>

#include <string>
#include <vector>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "test_support.h"

namespace clienttest {
namespace {

const char kFlagPath[] = "/flags/us.png";

class KilledDownloadTest : public ConnectionFixture {
protected:
    // Requests for path the service received, and the bytes of their
    // replies' bodies sent so far.
    void FlagRequests(int& requests, int& sent)
    {
        requests = 0;
        sent = 0;
        for (const Json::Value& entry : svc.Journal()) {
            if (entry["path"].asString() != kFlagPath) continue;
            ++requests;
            sent += entry["sent"].asInt();
        }
    }
};

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(KilledDownloadTest, AFlagCutByAKillIsFetchedAgainAtTheNextStart)
{
    const std::wstring source = vexatest::SourcePath(L"client/windows/skin/img/win.png");
    const std::string flag = vexatest::ReadFileBytes(source);
    ASSERT_EQ(766u, flag.size());
    const std::string served = vexatest::TestService::UnixPath(source);
    // The first request is answered a byte every 200 ms (longer than any
    // test), every later one at once.
    ASSERT_TRUE(svc.Script(std::string(R"({"path": ")") + kFlagPath + R"(", "times": 1, "body_file": ")" + served +
                           R"(", "drip": {"every_ms": 200}})"));
    ASSERT_TRUE(svc.Script(std::string(R"({"path": ")") + kFlagPath + R"(", "body_file": ")" + served + "\"}"));
    Json::Value line;
    line["country_id"] = kUnitedStates;
    line["country_cn_name"] = "美国";
    line["country_en_name"] = "United States";
    line["test_ip"] = "127.0.0.1";
    line["country_icon"] = vexatest::HttpsBase(svc.HttpsPort()) + kFlagPath;
    line["country_sort"] = 7;
    line["link"] = "";
    Json::Value lines(Json::arrayValue);
    lines.append(line);
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30", &lines));
    // The first line list waits until the client's steady clock stands.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node", "times": 1, "pass": true, "hold": "lines"})"));

    ASSERT_TRUE(StartClient());
    main = MainWindow();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(vexatest::PumpUntilOr([&] { return HoldArrived("lines"); }, [&] { return !Running(); }))
        << "the client never asked for its lines";
    // The downloads' common end never comes: whenever the kill lands, the
    // flag's download is under way.
    ASSERT_EQ(L"1", driver.Ask(main, L"tick64\nfreeze")[L"ok"]);
    ASSERT_TRUE(ReleaseHold("lines"));
    int requests = 0;
    int sent = 0;
    ASSERT_TRUE(vexatest::PumpUntilOr(
        [&] {
            FlagRequests(requests, sent);
            return sent > 0;
        },
        [&] { return !Running(); }))
        << "no byte of the flag went out (" << requests << " requests)";
    StopClient();

    const std::wstring cache = Installed(L"cache\\");
    const std::wstring usFlag = cache + L"us.png";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(usFlag.c_str()))
        << "the killed download left " << vexatest::ReadFileBytes(usFlag).size() << " of the flag's " << flag.size()
        << " bytes under its name";
    // What may stay is a piece that no list takes for the flag.
    for (const std::wstring& name : vexatest::FolderNames(cache)) {
        EXPECT_TRUE(name.compare(0, 7, L"us.png.") == 0 && EndsWith(name, L".part"))
            << "the cache holds " << vexatest::Utf8(name);
    }

    // The next start asks for the flag again, and its card shows it whole.
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(2));
    FlagRequests(requests, sent);
    EXPECT_EQ(2, requests) << "the flag was not asked for again";
    const std::string saved = vexatest::ReadFileBytes(usFlag);
    EXPECT_TRUE(saved == flag) << "the flag holds " << saved.size() << " of its " << flag.size() << " bytes";
    EXPECT_EQ(std::vector<std::wstring>{L"us.png"}, vexatest::FolderNames(cache))
        << "the killed client's piece was not cleared away";
    const int row = LineRow(kUnitedStates);
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"file='" + usFlag + L"' dest='2,2,37,37'",
              driver.QueryChild(main, L"line_tile", std::to_wstring(row) + L"/0").bkimage);
    StopClient();
}

}  // namespace
}  // namespace clienttest
