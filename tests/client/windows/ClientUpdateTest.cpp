// The version check and the updater as a user and the system see them: an
// outdated client starts update\update.exe with exactly the JSON line and
// ends, ending only the previous copy of the updater; an updater that
// cannot be started is reported; the check on demand answers by the version
// table and at most once a minute (the client's clock moved by the probe);
// and a service that cannot be reached offers the official web site from
// the registry, opened only when it is a web address.
#include "SignInScenario.h"

namespace clienttest {
namespace {

class ClientUpdateTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        if (HasFatalFailure()) return;
        report = vexatest::MakeTempDir(L"update-report");
        ASSERT_FALSE(report.empty());
    }
    void TearDown() override
    {
        for (HANDLE h : others) {
            TerminateProcess(h, 9);
            vexatest::WaitForObject(h);
            CloseHandle(h);
        }
        others.clear();
        ClientFixture::TearDown();
        vexatest::RemoveTree(report);
    }

    // The stand-in updater installed beside the client.
    void InstallUpdater()
    {
        ASSERT_TRUE(CopyFileW(vexatest::BinaryPath(L"testbed/updater/update.exe").c_str(),
                              Installed(L"update.exe").c_str(), FALSE))
            << "the stand-in update.exe is not built";
    }

    // Runs an update.exe that stays (another one's, or an old copy); it
    // reports into its own folder.
    HANDLE RunHeldUpdater(const std::wstring& exe)
    {
        const std::wstring own = vexatest::MakeTempDir(L"held-updater");
        SetEnvironmentVariableW(L"VEXA_UPDATE_HOLD_MS", L"60000");
        SetEnvironmentVariableW(L"VEXA_UPDATE_REPORT", own.c_str());
        std::wstring cmd = L"\"" + exe + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        const BOOL ok = CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableW(L"VEXA_UPDATE_HOLD_MS", nullptr);
        SetEnvironmentVariableW(L"VEXA_UPDATE_REPORT", nullptr);
        if (!ok) return nullptr;
        CloseHandle(pi.hThread);
        others.push_back(pi.hProcess);
        // Up once it has written its report.
        vexatest::PumpUntil(
            [&] { return GetFileAttributesW((own + L"image.txt").c_str()) != INVALID_FILE_ATTRIBUTES; });
        vexatest::RemoveTree(own);
        return pi.hProcess;
    }

    bool StartWithReport() { return StartClient(L"", {{L"VEXA_UPDATE_REPORT", report}}); }

    // The main window's box once it shows text. The first one comes after
    // the client's start and its status request: a loaded machine takes a
    // while.
    HWND BoxSaying(const std::wstring& text)
    {
        HWND box = WaitForMessageBox();
        if (!box) return nullptr;
        EXPECT_EQ(text, driver.Query(box, L"msgbox_text").text);
        return box;
    }

    std::wstring report;  // ends in a backslash
    std::vector<HANDLE> others;
};

bool StillRunning(HANDLE process)
{
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

TEST_F(ClientUpdateTest, AnOutdatedClientStartsTheUpdatersCopyWithTheJsonLineAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(InstallUpdater());
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.6",
      "winVersionDesc": "修复若干问题\n\"引号\" \\ 与\t制表",
      "winVersionUrl": "https://vexa.test/VexaSetup 1.0.6.exe",
      "winVersionMd5": "0123456789abcdef0123456789abcdef"}})"));
    // The previous copy still runs and holds its file; another program's
    // update.exe runs elsewhere.
    const std::wstring copy = Installed(L"update\\update.exe");
    ASSERT_TRUE(CreateDirectoryW(Installed(L"update").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Installed(L"update.exe").c_str(), copy.c_str(), FALSE));
    const std::wstring elsewhere = report + L"other\\";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Installed(L"update.exe").c_str(), (elsewhere + L"update.exe").c_str(), FALSE));
    HANDLE old = RunHeldUpdater(copy);
    HANDLE foreign = RunHeldUpdater(elsewhere + L"update.exe");
    ASSERT_NE(nullptr, old);
    ASSERT_NE(nullptr, foreign);

    ASSERT_TRUE(StartWithReport());
    HWND box = BoxSaying(L"发现新版本，请更新后使用");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"立即更新", driver.Query(box, L"msgbox_ok").text);
    EXPECT_FALSE(driver.Query(box, L"msgbox_cancel").visible);
    ASSERT_TRUE(driver.Click(box, L"msgbox_ok"));
    EXPECT_EQ(0u, WaitForExit()) << "the client does not go on with an outdated version";

    // Exactly the JSON object (members in key order, Chinese as it is,
    // quote, backslash and control characters escaped) and a line feed.
    const std::string json =
        "{\"file_md5\":\"0123456789abcdef0123456789abcdef\",\"file_url\":\"https://vexa.test/VexaSetup 1.0.6.exe\","
        "\"vercode\":\"1.0.6\",\"verdesc\":\"修复若干问题\\n\\\"引号\\\" \\\\ 与\\t制表\"}\n";
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        return GetFileAttributesW((report + L"commandline.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    })) << "the updater was not started";
    const std::string commandLine = vexatest::ReadFileBytes(report + L"commandline.txt");
    const std::string program = "\"C:\\Program Files\\Vexa VPN\\update\\update.exe\" ";
    ASSERT_EQ(0u, commandLine.find(program)) << commandLine;
    EXPECT_EQ(json, commandLine.substr(program.size()));
    EXPECT_EQ("C:\\Program Files\\Vexa VPN\\update\\update.exe", vexatest::ReadFileBytes(report + L"image.txt"));
    const std::vector<ShellCall> calls = ShellCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"open", calls[0].verb);
    EXPECT_EQ(copy, calls[0].file);
    EXPECT_EQ(L"", calls[0].directory);
    EXPECT_EQ(SW_SHOWNORMAL, calls[0].show);

    // Only the copy in the update folder was ended to replace it.
    EXPECT_FALSE(StillRunning(old));
    EXPECT_TRUE(StillRunning(foreign)) << "another program's update.exe was ended";
}

TEST_F(ClientUpdateTest, AnUpdaterThatCannotBeStartedIsReported)
{
    const struct {
        const char* what;
        bool install;
    } cases[] = {{"no update.exe beside the client", false}, {"an update.exe that is no program", true}};
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"winVersion": "1.0.10"}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(Installed(L"update.exe").c_str());
        if (c.install) {
            HANDLE f = CreateFileW(Installed(L"update.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, f);
            DWORD written = 0;
            WriteFile(f, "not a program\r\n", 15, &written, nullptr);
            CloseHandle(f);
        }
        ASSERT_TRUE(StartWithReport());
        HWND box = BoxSaying(L"发现新版本，请更新后使用");
        ASSERT_NE(nullptr, box);
        ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
        box = BoxSaying(L"更新错误，请重新安装软件！");
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"我知道了", driver.Query(box, L"msgbox_ok").text);
        EXPECT_TRUE(Running()) << "the client ended without a word";
        ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
        EXPECT_EQ(0u, WaitForExit());
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
    }
}

TEST_F(ClientUpdateTest, TheCheckOnDemandAnswersByTheVersionTableAtMostOnceAMinute)
{
    ASSERT_NO_FATAL_FAILURE(InstallUpdater());
    // A service without a notice, by the way: the message page says so.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"status": {"notice": "", "noticeUrl": "https://vexa.test/n"}})"));
    ASSERT_TRUE(StartWithReport());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(driver.Click(window, L"msgcenter_opt"));
    ASSERT_TRUE(
        driver.WaitForControl(window, L"no_notice_tip", [](const vexatest::ControlState& s) { return s.visible; }));
    EXPECT_FALSE(driver.Query(window, L"msg_center_text").visible);
    ASSERT_TRUE(driver.Click(window, L"set_opt"));
    // Placed by the page's layout before it is clicked.
    ASSERT_TRUE(driver.WaitForControl(window, L"check_version", [](const vexatest::ControlState& s) {
        return s.visible && s.pos.right > s.pos.left;
    }));
    EXPECT_EQ(L"GifButton", driver.Query(window, L"check_version").cls);
    Snapshot(L"settings-page");
    const int atStart = CountRequests(svc, "/v1/status");
    ASSERT_EQ(1, atStart);

    // Within a minute of the system's start the answer needs no request.
    driver.Ask(window, L"clock\nset\n30000");
    ASSERT_TRUE(driver.Click(window, L"check_version"));
    HWND box = BoxSaying(L"当前已是最新版本！");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"提示", driver.Query(box, L"msgbox_title").text);
    ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
    EXPECT_EQ(atStart, CountRequests(svc, "/v1/status"));

    const struct {
        const char* server;
        bool newer;
    } table[] = {
        {"1.0.10", true}, {"1.0.5.9", false}, {"1.1", true}, {"", false},      {"1.0.4", false},
        {"0.9.9", false}, {"1.0", false},     {"2", true},   {"1.0.5", false}, {"1.0.6", true},
    };
    int requests = atStart;
    for (const auto& row : table) {
        SCOPED_TRACE(row.server);
        Json::Value setup;
        setup["status"]["winVersion"] = row.server;
        ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));
        driver.Ask(window, L"clock\nadd\n61000");
        ASSERT_TRUE(driver.Click(window, L"check_version"));
        box = BoxSaying(row.newer ? L"发现新版本，是否立即更新？" : L"当前已是最新版本！");
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(++requests, CountRequests(svc, "/v1/status"));
        EXPECT_TRUE(driver.Query(window, L"check_version").enabled);
        if (row.newer) {
            EXPECT_EQ(L"取消", driver.Query(box, L"msgbox_cancel").text);
        }
        ASSERT_TRUE(AnswerBox(box, row.newer ? L"msgbox_cancel" : L"msgbox_ok"));
    }
    // A second click within the minute asks nothing.
    ASSERT_TRUE(driver.Click(window, L"check_version"));
    box = BoxSaying(L"当前已是最新版本！");
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
    EXPECT_EQ(requests, CountRequests(svc, "/v1/status"));
    EXPECT_EQ(0u, ShellCalls().size());

    // Accepting while not connected starts the updater; the client stays.
    driver.Ask(window, L"clock\nadd\n61000");
    ASSERT_TRUE(driver.Click(window, L"check_version"));
    box = BoxSaying(L"发现新版本，是否立即更新？");
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
    ASSERT_TRUE(vexatest::PumpUntil(
        [&] { return GetFileAttributesW((report + L"commandline.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_NE(std::string::npos, vexatest::ReadFileBytes(report + L"commandline.txt").find("\"vercode\":\"1.0.6\""));
    vexatest::PumpFor(500);
    EXPECT_TRUE(Running());
}

TEST_F(ClientUpdateTest, AnUnreachableServiceOffersTheOfficialSiteOnlyWhenItIsAWebAddress)
{
    Json::Value config;
    config["path"] = vexatest::TestService::UnixPath(Installed(L"config.dat"));
    config["hostget"] = "";
    config["hostlist"].append(vexatest::HttpsBase(vexatest::ApiClosedPort(svc)));
    ASSERT_TRUE(vexatest::ApiCall(svc, "api_write_config", config)["ok"].asBool());
    const struct {
        const wchar_t* site;
        bool opened;
    } cases[] = {{L"https://vexa.test/site?from=client", true}, {L"file:///C:/windows/notepad.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.site, c.site + wcslen(c.site)));
        SetClientValue(L"officialwebsite", c.site);
        const size_t before = ShellCalls().size();
        ASSERT_TRUE(StartClient());
        HWND window = MainWindow();
        ASSERT_NE(nullptr, window);
        HWND box = WaitForMessageBox();
        ASSERT_NE(nullptr, box);
        const std::wstring text = driver.Query(box, L"msgbox_text").text;
        EXPECT_EQ(0u, text.find(L"当前获取网络信息失败")) << "status code 1";
        EXPECT_EQ(L"打开网址", driver.Query(box, L"msgbox_ok").text);
        EXPECT_EQ(text, driver.Query(window, L"loading_tip").text);
        ASSERT_TRUE(driver.Click(box, L"msgbox_ok"));
        EXPECT_EQ(0u, WaitForExit());
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
        const std::vector<ShellCall> calls = ShellCalls();
        ASSERT_EQ(before + (c.opened ? 1 : 0), calls.size());
        if (c.opened) {
            EXPECT_EQ(L"open", calls.back().verb);
            EXPECT_EQ(c.site, calls.back().file);
            EXPECT_EQ(L"", calls.back().parameters);
            EXPECT_EQ(SW_SHOWNORMAL, calls.back().show);
        }
    }
}

}  // namespace
}  // namespace clienttest
