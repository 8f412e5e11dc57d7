// The line and device pages as a user sees them: which line is chosen after
// a sign-in, the membership prompts with the pay page they open, the
// device rows and removing one, lists rebuilt while a box is open, and
// lists of a signed-out account that arrive after the next one signed in.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ApiService.h"
#include "ConnectionFixture.h"
#include "SignInScenario.h"
#include "client/services/account/DeviceIdentity.h"
#include "test_support.h"

namespace clienttest {
namespace {

// Adds to the connection fixture the wait for list rebuilds that a test starts itself. The caller
// notes RunningWorkers() first, starts the worker, sees its request in the service's journal, and
// only then calls RebuildsHandled with the noted number; the journal shows that the rebuild has
// begun before its end is waited for.
class LinesDevicesTest : public ConnectionFixture {
protected:
    // How many workers of the main window run now.
    int RunningWorkers() { return _wtoi(driver.Ask(main, L"workers")[L"count"].c_str()); }
    // Lists rebuilt by workers the test started: waits until no more than
    // before workers run (a worker ends after it has posted its result), then
    // until what they posted has been handled, so the rebuilds are done on
    // any machine before the test goes on.
    bool RebuildsHandled(int before)
    {
        // The order matters: a worker posts its result before it ends, so the window's queue is
        // probed only after the count has fallen. If the count stays too high, the && skips the
        // probe and the answer is false.
        return vexatest::PumpUntil([&] { return RunningWorkers() <= before; }) && PostedHandled(main);
    }
};

// Turns the client's wide text into UTF-8, so that a token read from the settings can be compared
// with the addresses and headers recorded as narrow strings.
std::string Narrow(const std::wstring& s)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (s.empty()) return std::string();
    // The first call has no buffer and only returns the size needed. As the length is passed
    // instead of -1, no terminating null is counted: 德国 is 2 units and gives exactly 6 bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Builds the path QueryChild and ClickChild take for a part of a row: Card(2, 3) is "2/3". In
// line_tile, part 0 is the flag, 1 the name and 2 the option; in device_list, 0 is the icon, 1 the
// title, 2 the detail and 3 the remove button. A row number alone means the row itself.
std::wstring Card(int row, int child)
{
    return std::to_wstring(row) + L"/" + std::to_wstring(child);
}

// Each case runs a client of its own, brings up the membership prompt, accepts it, and compares
// the one address opened with the pay address plus the token stored by that sign-in.
TEST_F(LinesDevicesTest, MembershipPromptsOpenThePayPageWithTheToken)
{
    // The three pay addresses differ in how the token must be joined: without a query it is added
    // as "?verify=", after a closing "?" as "verify=", and after "?from=client" as "&verify=".
    const struct {
        const char* what;
        const char* userType;  // null: the free guest the sign-in creates
        const char* expire;
        const wchar_t* savedLine;
        const char* payUrl;
        bool onLinePage;  // the prompt comes from choosing a line, else from start
        const wchar_t* prompt;
        const char* opened;  // the address before the token
    } cases[] = {
        {"a free user chooses a paid line", nullptr, nullptr, L"0", "https://pay.vexa.test/pay", true,
         L"请升级高级会员，解锁高速无限制线路", "https://pay.vexa.test/pay?verify="},
        {"an expired member starts on a paid line", "vip", "0", L"3", "https://pay.vexa.test/pay?", false,
         L"您的使用时间已过期，请续订高级会员", "https://pay.vexa.test/pay?verify="},
        {"an expired free user starts on the automatic line", "free", "0", L"0",
         "https://pay.vexa.test/pay?from=client", false, L"您的使用时间已过期，请升级高级会员",
         "https://pay.vexa.test/pay?from=client&verify="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUpService(c.userType, c.expire));
        Json::Value status;
        status["status"]["payUrl"] = c.payUrl;
        ASSERT_TRUE(vexatest::ApiSetup(svc, Json::FastWriter().write(status)));
        // Written before the start, because the client picks its line from this setting once it
        // has signed in.
        WriteSetting(L"line", c.savedLine);
        // An address recorded in the case before would end the wait for a page too early, or make
        // the count below 2 instead of 1.
        DeleteFileW(shellLog.c_str());
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));

        // Only the free user is stopped on the line page. The two expired users meet the prompt at
        // the start button, with the line they signed in with.
        if (c.onLinePage)
            ASSERT_NO_FATAL_FAILURE(ClickLine(kHongKong));
        else
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
        HWND box = WaitBox(L"CVipMsgBoxWnd");
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.prompt, BoxText(box, L"tip_lab"));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"ok_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !OpenedUrls().empty(); })) << "no page was opened";
        const std::vector<std::string> urls = OpenedUrls();
        ASSERT_EQ(1u, urls.size());
        const std::wstring token = StoredToken();
        // With an empty token, an address that ends in "verify=" would match the expectation below
        // and prove nothing.
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(std::string(c.opened) + Narrow(token), urls[0]);
        // Nothing was connected.
        EXPECT_TRUE(ConnectRequests().empty());
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        if (c.onLinePage) {
            // Refused: the automatic line is chosen again, the setting unchanged.
            EXPECT_TRUE(driver.QueryChild(main, L"line_tile", L"0/2").selected);
            // LineRow finds the paid line's card by its id, so the check does not depend on how
            // the cards are sorted; the automatic line's card is row 0.
            EXPECT_FALSE(driver.QueryChild(main, L"line_tile", Card(LineRow(kHongKong), 2)).selected);
            EXPECT_EQ(L"智能连接", Control(L"line_name").text);
            EXPECT_EQ(L"0", ReadSetting(L"line"));
        }
        StopClient();
    }
}

// Each case saves a line id before the start and then checks that the cards, their option group,
// the name above the start button and the setting written back all agree on one line.
TEST_F(LinesDevicesTest, TheSavedLineIsChosenAgainWhenItMayBeUsed)
{
    // Flags come from the service; a file name with a quote cannot be drawn.
    const std::string flag = vexatest::TestService::UnixPath(vexatest::SourcePath(L"client/windows/skin/img/win.png"));
    // Both addresses serve the same good picture, so the missing Hong Kong flag can only come from
    // its file name: the quote in hk'x.png would end the file='...' part of the drawing text
    // early.
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/us.png", "body_file": ")" + flag + R"("})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/hk'x.png", "body_file": ")" + flag + R"("})"));
    const std::string base = vexatest::HttpsBase(svc.HttpsPort());
    const std::wstring usFlag = Installed(L"cache\\us.png");

    Json::Value flagged;
    for (const char* id : {"3", "5"}) {
        Json::Value line;
        line["country_id"] = std::stoi(id);
        line["country_cn_name"] = std::string(id) == "3" ? "香港" : "美国";
        line["country_icon"] = base + (std::string(id) == "3" ? "/flags/hk'x.png" : "/flags/us.png");
        line["country_sort"] = std::string(id) == "3" ? 9 : 7;
        line["link"] = "";
        flagged.append(line);
    }
    // An empty array is not the same as the null pointer in the table: null leaves the lines to
    // SetUpService, while this one offers no line at all. The explicit arrayValue is needed
    // because a default Json::Value is null.
    const Json::Value none(Json::arrayValue);

    const struct {
        const char* what;
        const char* userType;
        const wchar_t* savedLine;
        const Json::Value* lines;
        int rows;
        int chosen;  // the line whose card is chosen
        const wchar_t* lineName;
    } cases[] = {
        {"a paid line saved by a free user", nullptr, L"3", nullptr, 3, 0, L"智能连接"},
        {"a line no longer offered", "vip", L"99", nullptr, 3, 0, L"智能连接"},
        {"a member's paid line, with the service's flags", "vip", L"5", &flagged, 3, kUnitedStates, L"美国"},
        {"no line offered", "vip", L"5", &none, 1, 0, L"智能连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUpService(c.userType, "30", c.lines));
        WriteSetting(L"line", c.savedLine);
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(c.rows));
        const int chosenRow = LineRow(c.chosen);
        // Without this stop, a row of -1 would match no card, and the loop below would then expect
        // every card to be unselected.
        ASSERT_GE(chosenRow, 0);
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(row == chosenRow, driver.QueryChild(main, L"line_tile", Card(row, 2)).selected) << "card " << row;
        // The loop sees only the cards on the page; the group is asked as well, so that an option
        // selected in it without a card would be noticed.
        EXPECT_EQ(1, _wtoi(driver.Ask(main, L"group\nline_itme_group")[L"selected"].c_str()));
        EXPECT_EQ(c.lineName, Control(L"line_name").text);
        // The label carries the chosen line's id in its tag, which tells lines apart even where a
        // name would not.
        EXPECT_EQ(static_cast<unsigned>(c.chosen), Control(L"line_name").tag);
        // The choice is written back: a line that may not be used becomes 0.
        EXPECT_EQ(std::to_wstring(c.chosen), ReadSetting(L"line"));
        // The automatic line's card comes first, with the skin's flag.
        EXPECT_EQ(L"智能连接", driver.QueryChild(main, L"line_tile", Card(0, 1)).text);
        EXPECT_EQ(L"file='img/flag_auto.png' dest='2,2,37,37'",
                  driver.QueryChild(main, L"line_tile", Card(0, 0)).bkimage);
        // The flag's background holds drawing text with a target rectangle, while its userdata
        // holds the bare path. The label line_flag shows that bare path, as the United States case
        // checks below.
        EXPECT_EQ(L"img/flag_auto.png", driver.QueryChild(main, L"line_tile", Card(0, 0)).userdata);
        // Compares pointers, so this block runs only for the case that was given these very lines.
        if (c.lines == &flagged) {
            const vexatest::ControlState us = driver.QueryChild(main, L"line_tile", Card(chosenRow, 0));
            EXPECT_EQ(L"file='" + usFlag + L"' dest='2,2,37,37'", us.bkimage);
            EXPECT_EQ(usFlag, us.userdata);
            EXPECT_EQ(usFlag, Control(L"line_flag").bkimage);
            // The flag that cannot be drawn leaves both the background and the path empty, but the
            // card itself stays and still shows its name.
            const vexatest::ControlState hk = driver.QueryChild(main, L"line_tile", Card(LineRow(kHongKong), 0));
            EXPECT_EQ(L"", hk.bkimage);
            EXPECT_EQ(L"", hk.userdata);
            EXPECT_EQ(L"香港", driver.QueryChild(main, L"line_tile", Card(LineRow(kHongKong), 1)).text);
            ASSERT_TRUE(driver.Click(main, L"go_select_line"));
            Snapshot(L"connection_line_page");
        }
        // One card means that only the automatic line is there. Starting then gives a message and
        // sends no connect request.
        if (c.rows == 1) {
            // Without paid lines there is nothing to connect to yet.
            ASSERT_TRUE(driver.Click(main, L"start_btn"));
            HWND box = WaitBox();
            ASSERT_NE(nullptr, box);
            EXPECT_EQ(L"正在获取线路，请稍后再试", BoxText(box));
            ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
            EXPECT_TRUE(ConnectRequests().empty());
        }
        StopClient();
    }
}

// A user of the service's model with lines and a device of its own.
Json::Value ServiceUser(const char* number, const char* lineName, int lineId, const char* deviceOs,
                        const char* deviceDetail)
{
    // Gives the user exactly one line and one device. On the pages that makes two cards, with the
    // automatic line, and two rows, with the device that signs in; the test waits for these
    // counts.
    Json::Value user;
    user["userNumber"] = number;
    user["userType"] = "vip";
    user["expire"] = "30";
    Json::Value line;
    line["country_id"] = lineId;
    line["country_cn_name"] = lineName;
    line["country_en_name"] = lineName;
    line["test_ip"] = "127.0.0.1";
    line["country_icon"] = "";
    line["country_sort"] = 5;
    line["link"] = "";
    // The "lines" member does not exist yet: operator[] creates it as null, and append turns it
    // into an array. The same holds for "devices" below.
    user["lines"].append(line);
    Json::Value device;
    // The service gives out the device ids itself, so this text, such as 300002-phone, is the key
    // by which the test finds the phone's id later.
    device["client"] = std::string(number) + "-phone";
    device["deviceOs"] = deviceOs;
    device["deviceDetail"] = deviceDetail;
    user["devices"].append(device);
    return user;
}

// One client goes through two sign-ins here. A's two list requests are held, B signs in and sees
// its own lists, A's replies are released, and then the pages, the token and a device's removal
// must all still belong to B.
TEST_F(LinesDevicesTest, ASignedOutAccountsLateListsNeverReachTheNextAccount)
{
    // The guest of this device (A) signs in first; its list requests are held
    // by the service until the user has switched to the account B and B's
    // lists are shown. Then A's replies arrive, last.
    const struct {
        // heldReply is a piece of JSON pasted into the rules below. The first lets A's real lists
        // through late; the second is a rejection which, if taken for B's, would sign B out.
        const char* what;
        const char* heldReply;  // how the service answers A's held requests
    } cases[] = {
        {"A's lines and devices", R"("pass": true)"},
        {"A's token rejected", R"("ret": 404, "message": "登录已失效，请重新登录")"},
    };
    const std::string a = "300001";
    const std::string b = "300002";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_reset")["ok"].asBool());
        // The case before leaves B's token in the settings. Without them the client starts as new
        // and signs in as the guest again.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vexa VPN");
        Json::Value setup;
        setup["clear"] = true;
        Json::Value userA = ServiceUser(a.c_str(), "香港", kHongKong, "android", "A 的平板");
        // Ties A to this machine's device id, so the guest sign-in gives user A and the rules
        // written for A's number apply to it.
        userA["guestDevice"] = GetDeviceId();
        setup["users"].append(userA);
        Json::Value userB = ServiceUser(b.c_str(), "德国", 7, "ios", "B 的手机");
        userB["userName"] = "b@vexa.test";
        userB["password"] = "pw-b";
        setup["users"].append(userB);
        ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));
        // Each rule is an opened JSON object that is completed with the user, the hold and the
        // reply. "times": 1 holds one request per path, and the user's number lets B's requests to
        // the same paths pass.
        for (const char* rule : {R"({"path": "/v1/node", )", R"({"path": "/v1/device", "method": "GET", )"})
            ASSERT_TRUE(vexatest::ApiScript(
                svc, std::string(rule) + R"("user": ")" + a + R"(", "hold": "a", "times": 1, )" + c.heldReply + "}"));
        auto held = [&] { return vexatest::ApiCall(svc, "api_holds")["holds"]["a"]; };

        ASSERT_TRUE(StartClient());
        main = MainWindow();
        ASSERT_NE(nullptr, main);
        ASSERT_TRUE(WaitForMainPage(main));
        // Both requests must have reached the service before the switch; one sent afterwards would
        // not be a late reply of the former account.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return held()["waiting"].asInt() == 2; }))
            << "A's list requests were not held: " << held().toStyledString();

        // Switching away from the guest asks first, then B signs in.
        ASSERT_TRUE(driver.Click(main, L"go_switch_user"));
        HWND box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"退出匿名账户之后，需要重新授权一键登录", BoxText(box));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok", false));
        HWND login = WaitForLoginWindow(driver, client.dwProcessId);
        ASSERT_NE(nullptr, login);
        ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"b@vexa.test"));
        ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-b"));
        ASSERT_TRUE(driver.Click(login, L"login_btn"));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
        ASSERT_TRUE(vexatest::PumpUntil([&] {
            return Control(L"line_tile").count == 2 && Control(L"device_list").count == 2;
        })) << "B's lists: "
            << Control(L"line_tile").count << " cards, " << Control(L"device_list").count << " rows";
        // A's lists would give the same counts of two, so the counts alone do not show whose lists
        // are on the pages. That both replies are still held does.
        EXPECT_EQ(2, held()["waiting"].asInt()) << "A's replies went before B's lists were shown";

        // A's replies now arrive. Once A's workers have ended and the window has
        // run everything they queued, the pages must still be B's.
        Json::Value release;
        release["hold"] = "a";
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", release)["ok"].asBool());
        // First the workers end, which puts their last results in the queue, and then the queue is
        // run. The checks below can therefore look once, without waiting for something that must
        // not happen.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(main, L"workers")[L"count"] == L"0"; }))
            << "the main window's workers did not end";
        ASSERT_TRUE(PostedHandled(main));

        EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId))
            << "a box of A's replies";
        EXPECT_EQ(0, CountWindows(L"CLoginWnd", client.dwProcessId)) << "B was signed out";
        ASSERT_EQ(2, Control(L"line_tile").count);
        EXPECT_EQ(L"智能连接", driver.QueryChild(main, L"line_tile", Card(0, 1)).text);
        EXPECT_EQ(L"德国", driver.QueryChild(main, L"line_tile", Card(1, 1)).text);
        EXPECT_FALSE(Control(L"no_line_tip").visible);
        ASSERT_EQ(2, Control(L"device_list").count);
        // The row is found by its text, since the order of this device and the phone is not
        // assumed. Both rows are also checked for A's tablet.
        int bPhone = -1;
        for (int i = 0; i < 2; ++i) {
            const std::wstring detail = driver.QueryChild(main, L"device_list", Card(i, 2)).text;
            EXPECT_NE(L"A 的平板", detail);
            if (detail == L"B 的手机") bPhone = i;
        }
        ASSERT_GE(bPhone, 0) << "no row of B's phone";
        const std::wstring token = StoredToken();
        // The token carries the user's number after a dash, here "-300002". The number is all
        // ASCII digits, so widening it char by char is exact.
        EXPECT_NE(std::wstring::npos, token.find(L"-" + std::wstring(b.begin(), b.end())))
            << "the stored token is not B's";

        // Removing B's phone sends B's device with B's token.
        unsigned phoneId = 0;
        const Json::Value state = vexatest::ApiCall(svc, "api_state");
        for (const Json::Value& user : state["users"])
            if (user["userNumber"].asString() == b)
                for (const Json::Value& device : user["devices"])
                    if (device["client"].asString() == b + "-phone") phoneId = device["deviceId"].asUInt();
        // 0 means that no device with B's key was found; without this stop the removal would be
        // compared with a meaningless id.
        ASSERT_NE(0u, phoneId);
        EXPECT_EQ(phoneId, driver.QueryChild(main, L"device_list", std::to_wstring(bPhone)).tag);
        ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n6")[L"ok"]);
        const std::wstring remove = Card(bPhone, 3);
        // After the change of page the button may not be laid out yet. It needs a width before a
        // click can land on it.
        ASSERT_TRUE(vexatest::PumpUntil([&] {
            const vexatest::ControlState state = driver.QueryChild(main, L"device_list", remove);
            return state.visible && state.pos.right > state.pos.left;
        }));
        ASSERT_TRUE(driver.ClickChild(main, L"device_list", remove));
        box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"是否确认删除设备，删除以后，原设备无法登录", BoxText(box));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        box = WaitBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"设备删除成功！", BoxText(box));
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_EQ(1, Control(L"device_list").count);
        std::vector<std::string> removals;
        for (const Json::Value& entry : vexatest::ApiJournal(svc)) {
            // The list and the removal share one path, and only the method tells them apart.
            if (entry["path"].asString() != "/v1/device" || entry["method"].asString() != "POST") continue;
            std::string sentToken;
            for (const Json::Value& header : entry["headers"])
                if (header[0].asString() == "accessToken") sentToken = header[1].asString();
            removals.push_back(entry["data"]["offline"].asString() + " with " + sentToken);
        }
        ASSERT_EQ(1u, removals.size());
        // The id and the token are joined into one text, so a removal of the right device with A's
        // token fails just as one of the wrong device does.
        EXPECT_EQ(std::to_string(phoneId) + " with " + Narrow(token), removals[0]);
        StopClient();
    }
}

// Starts rebuilds at awkward moments: the device list while the removal's question is open, and
// two line lists one right after the other. After each, the rows, cards and option group must be
// neither doubled nor lost.
TEST_F(LinesDevicesTest, DeviceRowsAndRemovingOneWhileTheListsAreRebuilt)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService("vip", "30"));
    // The rule has no "times", so the rebuild during the question gets the same six rows. Two of
    // them share the id 13 on purpose, and the system names vary in case and length to test the
    // choice of icon.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "data": {"device_list": [
      {"deviceId": 11, "deviceOs": "Windows 10", "deviceDetail": "Vexa-PC", "time": "2024-05-01", "current": 1},
      {"deviceId": 12, "deviceOs": "IOS", "deviceDetail": "iPhone 15", "time": "2024-05-02", "current": 0},
      {"deviceId": 13, "deviceOs": "android", "deviceDetail": "Pixel 8", "time": "2024-05-03", "current": 0},
      {"deviceId": 13, "deviceOs": "Android", "deviceDetail": "Pixel 8（旧）", "time": "2024-05-04", "current": 0},
      {"deviceId": 14, "deviceOs": "mac", "deviceDetail": "MacBook Air", "time": "2024-05-05", "current": 0},
      {"deviceId": 15, "deviceOs": "win", "deviceDetail": "办公室", "time": "2024-05-06", "current": 0}]}})"));
    // The service's message differs from the text expected in the box below, which shows that the
    // client uses its own words.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "POST", "message": "删除成功"})"));
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(3));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Control(L"device_list").count == 6; }));
    ASSERT_EQ(L"1", driver.Ask(main, L"tab\nmaintab\n6")[L"ok"]);
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        const RECT pos = driver.QueryChild(main, L"device_list", Card(2, 3)).pos;
        return pos.right > pos.left;
    }));

    // The device marked as current gets 本机设备 added to its title and no visible remove button.
    // Icons ignore case, as android and Android show, and "win" gives the same one as "Windows
    // 10".
    const struct {
        unsigned id;
        const wchar_t* title;
        const wchar_t* detail;
        const wchar_t* icon;
        bool removable;
    } rows[] = {
        {11, L"Windows 10（本机设备）", L"Vexa-PC", L"img/win.png", false},
        {12, L"IOS", L"iPhone 15", L"img/ios.png", true},
        {13, L"android", L"Pixel 8", L"img/android.png", true},
        {13, L"Android", L"Pixel 8（旧）", L"img/android.png", true},
        {14, L"mac", L"MacBook Air", L"img/mac.png", true},
        {15, L"win", L"办公室", L"img/win.png", true},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, driver.QueryChild(main, L"device_list", std::to_wstring(i)).tag);
        EXPECT_EQ(rows[i].icon, driver.QueryChild(main, L"device_list", Card(i, 0)).bkimage);
        EXPECT_EQ(rows[i].title, driver.QueryChild(main, L"device_list", Card(i, 1)).text);
        EXPECT_EQ(rows[i].detail, driver.QueryChild(main, L"device_list", Card(i, 2)).text);
        const vexatest::ControlState remove = driver.QueryChild(main, L"device_list", Card(i, 3));
        // The button carries its row's device id even where it is hidden, as in the first row.
        EXPECT_EQ(rows[i].id, remove.tag);
        EXPECT_EQ(rows[i].removable, remove.visible);
    }
    Snapshot(L"connection_device_page");

    // The box is open while the list is rebuilt (its button destroyed); the
    // removal still goes to the device the user chose.
    ASSERT_TRUE(driver.ClickChild(main, L"device_list", Card(2, 3)));
    HWND box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"注销设备", BoxText(box, L"msgbox_title"));
    EXPECT_EQ(L"是否确认删除设备，删除以后，原设备无法登录", BoxText(box));
    EXPECT_EQ(L"确定", BoxText(box, L"msgbox_ok"));
    // Both numbers are taken before the worker starts: a longer journal then shows that its
    // request arrived, and the worker count shows when it has ended.
    const size_t listed = vexatest::ApiJournal(svc).size();
    const int before = RunningWorkers();
    ASSERT_EQ(L"1", driver.Ask(main, L"worker\ndevicelist")[L"ok"]);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return vexatest::ApiJournal(svc).size() > listed; }));
    ASSERT_TRUE(RebuildsHandled(before)) << "the rebuild ends while the box is open";
    // Still six: the rebuild replaced the rows and did not add six more to them.
    ASSERT_EQ(6, Control(L"device_list").count);
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    box = WaitBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"删除设备", BoxText(box, L"msgbox_title"));
    EXPECT_EQ(L"设备删除成功！", BoxText(box));
    EXPECT_EQ(L"我知道了", BoxText(box, L"msgbox_ok"));
    ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
    // Exactly one row went: the first of the two with that id.
    ASSERT_EQ(5, Control(L"device_list").count);
    // Both rows had the id 13, so only the detail can tell which one went. The old phone has moved
    // up from row 3 to row 2.
    EXPECT_EQ(L"Pixel 8（旧）", driver.QueryChild(main, L"device_list", Card(2, 2)).text);
    EXPECT_EQ(13u, driver.QueryChild(main, L"device_list", L"2").tag);
    // Joining the ids checks their number and value at once: a removal sent twice would read
    // "13;13;".
    std::string offline;
    for (const Json::Value& entry : vexatest::ApiJournal(svc))
        if (entry["path"].asString() == "/v1/device" && entry["method"].asString() == "POST")
            offline += entry["data"]["offline"].asString() + ";";
    EXPECT_EQ("13;", offline);

    // Two line lists in a row: the cards and their option group stay whole.
    const int running = RunningWorkers();
    ASSERT_EQ(L"1", driver.Ask(main, L"worker\nnodelist")[L"ok"]);
    ASSERT_EQ(L"1", driver.Ask(main, L"worker\nnodelist")[L"ok"]);
    size_t lists = 0;
    ASSERT_TRUE(vexatest::PumpUntil([&] {
        // The condition runs many times, so the count starts from 0 at each try. The goal is 3:
        // the sign-in's own list and the two asked for here.
        lists = 0;
        for (const Json::Value& entry : vexatest::ApiJournal(svc)) lists += entry["path"].asString() == "/v1/node";
        return lists == 3;
    }));
    ASSERT_TRUE(RebuildsHandled(running)) << "the two rebuilds end";
    EXPECT_EQ(3, Control(L"line_tile").count);
    std::map<std::wstring, std::wstring> group = driver.Ask(main, L"group\nline_itme_group");
    // Options left behind by replaced cards would raise this count above the three cards on the
    // page.
    EXPECT_EQ(L"3", group[L"count"]);
    EXPECT_EQ(L"1", group[L"selected"]);
    ASSERT_NO_FATAL_FAILURE(ClickLine(kUnitedStates));
    EXPECT_TRUE(WaitText(L"line_name", L"美国"));
    EXPECT_TRUE(driver.QueryChild(main, L"line_tile", Card(LineRow(kUnitedStates), 2)).selected);
    // The map is a copy from the earlier answer, so the group is asked again. Choosing a line must
    // move the selection, leaving one option selected and not two.
    group = driver.Ask(main, L"group\nline_itme_group");
    EXPECT_EQ(L"3", group[L"count"]);
    EXPECT_EQ(L"1", group[L"selected"]);
}

}  // namespace
}  // namespace clienttest
