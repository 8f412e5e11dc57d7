// The start-up chain as a user sees it: from an empty registry the device
// signs in as a guest and the main page shows the account, its membership,
// the advertisement and the notice; switching the account leads through
// one login window to another user's page, whose advertisement replaces
// the first. Advertisements are chosen by their file's extension, in any
// letter case.
#include "SignInScenario.h"

namespace clienttest {
namespace {

using ClientSignInTest = ClientFixture;

// Shown and placed: a control comes up visible before the window's next
// layout places it; until then it sits at (0, 0), where clicks and hit tests
// at its centre miss it.
bool Shown(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

// The control's rectangle relative to the home page.
RECT OnHomePage(vexatest::ClientDriver& driver, HWND window, const wchar_t* name)
{
    const RECT page = driver.Query(window, L"home_page").pos;
    RECT rc = driver.Query(window, name).pos;
    OffsetRect(&rc, -page.left, -page.top);
    return rc;
}

// The advertisement button: its kind, its link and its place, centred in
// the 400 × 64 box at (40, 442) of the home page.
void ExpectAdvertisement(vexatest::ClientDriver& driver, HWND window, const wchar_t* cls, const std::string& link)
{
    // Placed at the next layout.
    EXPECT_TRUE(driver.WaitForControl(window, L"ads_btn",
                                      [](const vexatest::ControlState& s) { return s.pos.right - s.pos.left == 360; }));
    const vexatest::ControlState ads = driver.Query(window, L"ads_container");
    ASSERT_TRUE(ads.found);
    EXPECT_EQ(1, ads.count) << "the previous advertisement stays";
    const vexatest::ControlState ad = driver.Query(window, L"ads_btn");
    ASSERT_TRUE(ad.found);
    EXPECT_EQ(cls, ad.cls);
    EXPECT_EQ(std::wstring(link.begin(), link.end()), ad.userdata);
    const RECT rc = OnHomePage(driver, window, L"ads_btn");
    EXPECT_EQ(40 + (400 - 360) / 2, rc.left);
    EXPECT_EQ(442 + (64 - 56) / 2, rc.top);
    EXPECT_EQ(360, rc.right - rc.left);
    EXPECT_EQ(56, rc.bottom - rc.top);
    // The line choice moves up to make room.
    const RECT line = OnHomePage(driver, window, L"line_layout");
    EXPECT_EQ(100, line.left);
    EXPECT_EQ(366, line.top);
    EXPECT_EQ(382, line.right);
    EXPECT_EQ(428, line.bottom);
}

// While the device signs in as a guest, the loading page shows the last
// account number the client knew.
TEST_F(ClientSignInTest, TheLoadingPageShowsTheLastAccountNumberWhileTheGuestSignsIn)
{
    SetClientValue(L"lastid", L"10086");
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/user", "stall_ms": 60000})"));
    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(driver.WaitForControl(window, L"loading_tip",
                                      [](const vexatest::ControlState& s) { return s.text == L"正在进行游客登录"; }));
    const vexatest::ControlState id = driver.Query(window, L"anonymityID_lab");
    ASSERT_TRUE(id.found) << "the loading page has the label";
    EXPECT_EQ(L"Label", id.cls);
    EXPECT_TRUE(id.visible);
    EXPECT_EQ(L"10086", id.text);
    // Laid out on the page, below the tip.
    const RECT page = driver.Query(window, L"loading_page").pos;
    const RECT tip = driver.Query(window, L"loading_tip").pos;
    EXPECT_GT(id.pos.right - id.pos.left, 0);
    EXPECT_GT(id.pos.bottom - id.pos.top, 0);
    EXPECT_GE(id.pos.top, tip.bottom);
    EXPECT_LE(id.pos.bottom, page.bottom);
    Snapshot(L"loading-page-last-id");
}

TEST_F(ClientSignInTest, AGuestFillsTheMainPageAndSwitchingAccountsLeadsToAnotherUsersPage)
{
    // The guest's sign-in is scripted: a free membership that has expired, an
    // access token that needs encoding and a GIF advertisement whose name is
    // written in capitals.
    Json::Value guest = SignInData("10086", "free", "0", "a+b/c=d&e f中");
    guest["adImg"] = ServiceUrl(svc, "/ads/PROMO.GIF");
    guest["adimgUrl"] = "https://vexa.test/promo?id=1";
    ASSERT_TRUE(ScriptSignIn(svc, guest));
    ASSERT_TRUE(ScriptEmptyLists(svc));
    ASSERT_TRUE(ServeFixture(svc, "/ads/PROMO.GIF", L"ad_banner.gif"));
    ASSERT_TRUE(ServeFixture(svc, "/ads/promo.APNG", L"ad_banner.png"));
    ASSERT_TRUE(ServeFixture(svc, "/ads/Promo.Jpg", L"ad_banner.jpg"));
    const std::string email = "a.rather.long.address.for.this.label@vexa-example.test";
    Json::Value setup;
    Json::Value vip;
    vip["userName"] = "vip@vexa.test";
    vip["email"] = email;
    vip["password"] = "pw-123";
    vip["userType"] = "vip";
    vip["expire"] = "30";
    vip["dueTime"] = "2027-06-30 12:00:00";
    setup["users"].append(vip);
    setup["status"]["notice"] = "新线路已上线，欢迎体验。";
    setup["status"]["noticeUrl"] = "https://vexa.test/notice?from=client";
    setup["ad"]["adImg"] = ServiceUrl(svc, "/ads/promo.APNG");
    setup["ad"]["adimgUrl"] = "https://vexa.test/vip";
    ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));

    ASSERT_TRUE(StartClient());
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    EXPECT_EQ(1, CountRequests(svc, "/v1/user")) << "one guest sign-in";

    // The account, its due time and the expired free membership.
    const vexatest::ControlState account = driver.Query(window, L"accountid_lab");
    EXPECT_EQ(L"Account ID：10086", account.text);
    EXPECT_GT(account.pos.right - account.pos.left, 40);
    EXPECT_LT(account.pos.right - account.pos.left, 190);
    EXPECT_EQ(L"2026-12-31 23:59:59", driver.Query(window, L"duetime_lab").text);
    EXPECT_EQ(L"升级会员", driver.Query(window, L"buy_btn").text);
    const vexatest::ControlState tip = driver.Query(window, L"expire_tip");
    EXPECT_TRUE(tip.visible);
    EXPECT_EQ(L"您的使用时间已过期，请升级高级会员", tip.text);
    ExpectAdvertisement(driver, window, L"GifButton", "https://vexa.test/promo?id=1");
    EXPECT_EQ(L"1.0.5", driver.Query(window, L"version_lab").text);
    // What the next start reads.
    EXPECT_EQ(L"10086", ClientValue(L"lastid"));
    EXPECT_EQ(L"a+b/c=d&e f中", ClientValue(L"token"));
    EXPECT_EQ(L"https://vexa.test/", ClientValue(L"officialwebsite"));
    EXPECT_EQ(1, TrayIconCount());
    Snapshot(L"main-page-guest");

    // The notice on the message page, its page's address on a line of its
    // own as a link; a click on it opens the page with the token encoded.
    ASSERT_TRUE(driver.Click(window, L"msgcenter_opt"));
    ASSERT_TRUE(driver.WaitForControl(window, L"msg_center_text", &Shown));
    EXPECT_FALSE(driver.Query(window, L"no_notice_tip").visible);
    const vexatest::ControlState notice = driver.Query(window, L"msg_center_text");
    EXPECT_EQ(L"RichEdit", notice.cls);
    EXPECT_EQ(L"新线路已上线，欢迎体验。\rhttps://vexa.test/notice?from=client", notice.text);
    EXPECT_EQ(L"https://vexa.test/notice?from=client", notice.userdata);
    Snapshot(L"notice");
    const LPARAM onLink = MAKELPARAM(notice.pos.left + 60, notice.pos.top + 30);
    PostMessageW(window, WM_MOUSEMOVE, 0, onLink);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, onLink);
    PostMessageW(window, WM_LBUTTONUP, 0, onLink);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !ShellCalls().empty(); })) << "the link opened nothing";
    const std::vector<ShellCall> calls = ShellCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"open", calls[0].verb);
    EXPECT_EQ(L"https://vexa.test/notice?from=client&verify=a%2Bb%2Fc%3Dd%26e%20f%E4%B8%AD", calls[0].file);
    EXPECT_EQ(L"", calls[0].parameters);
    EXPECT_EQ(SW_SHOWNORMAL, calls[0].show);
    ASSERT_TRUE(driver.Click(window, L"home_opt"));
    ASSERT_TRUE(driver.WaitForControl(window, L"go_switch_user", &Shown));

    // A guest who switches the account is asked first; one login window opens.
    ASSERT_TRUE(driver.Click(window, L"go_switch_user"));
    HWND box = WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"切换账户", driver.Query(box, L"msgbox_title").text);
    EXPECT_EQ(L"退出匿名账户之后，需要重新授权一键登录", driver.Query(box, L"msgbox_text").text);
    ASSERT_TRUE(AnswerBox(box, L"msgbox_ok"));
    HWND login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(1, CountWindows(L"CLoginWnd", client.dwProcessId));
    EXPECT_EQ(L"<none>", ClientValue(L"token")) << "the logout forgets the sign-in";
    EXPECT_EQ(0, TrayIconCount());
    EXPECT_EQ(L"", driver.Query(login, L"account_edit").text);

    // A VIP with a long e-mail address signs in with account and password.
    ASSERT_TRUE(TypeInto(driver, login, L"account_edit", L"vip@vexa.test"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-123"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(driver.WaitForControl(window, L"accountid_lab", [](const vexatest::ControlState& s) {
        return s.text.find(L"@vexa-example.test") != std::wstring::npos;
    }));
    EXPECT_EQ(L"vip@vexa.test", ClientValue(L"account"));
    EXPECT_EQ(L"pw-123", ClientValue(L"pwd"));
    EXPECT_EQ(std::wstring(email.begin(), email.end()), driver.Query(window, L"accountid_lab").text);
    EXPECT_TRUE(driver.WaitForControl(window, L"accountid_lab", [](const vexatest::ControlState& s) {
        return s.pos.right - s.pos.left == 190;
    })) << "a long address is cut to 190";
    EXPECT_EQ(L"续订会员", driver.Query(window, L"buy_btn").text);
    EXPECT_FALSE(driver.Query(window, L"expire_tip").visible);
    EXPECT_EQ(L"2027-06-30 12:00:00", driver.Query(window, L"duetime_lab").text);
    ASSERT_TRUE(driver.WaitForControl(window, L"ads_btn",
                                      [](const vexatest::ControlState& s) { return s.cls == L"ApngButton"; }));
    ExpectAdvertisement(driver, window, L"ApngButton", "https://vexa.test/vip");
    EXPECT_EQ(1, TrayIconCount());
    Snapshot(L"main-page-vip");

    // A stored account and password switch without a question; the login
    // window then knows the account but not the password.
    Json::Value still;
    still["ad"]["adImg"] = ServiceUrl(svc, "/ads/Promo.Jpg");
    still["ad"]["adimgUrl"] = "https://vexa.test/still";
    ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(still)));
    ASSERT_TRUE(driver.Click(window, L"go_switch_user"));
    login = WaitForLoginWindow(driver, client.dwProcessId);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(nullptr, vexatest::ClientDriver::OwnBoxNow(L"CMsgBoxWnd", client.dwProcessId));
    ASSERT_TRUE(driver.WaitForControl(login, L"account_edit",
                                      [](const vexatest::ControlState& s) { return s.text == L"vip@vexa.test"; }));
    EXPECT_EQ(L"", driver.Query(login, L"pwd_edit").text);
    EXPECT_EQ(L"<none>", ClientValue(L"pwd"));
    ASSERT_TRUE(TypeInto(driver, login, L"pwd_edit", L"pw-123"));
    ASSERT_TRUE(driver.Click(login, L"login_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindow(login); }));
    ASSERT_TRUE(
        driver.WaitForControl(window, L"ads_btn", [](const vexatest::ControlState& s) { return s.cls == L"Button"; }));
    ExpectAdvertisement(driver, window, L"Button", "https://vexa.test/still");
    EXPECT_TRUE(Running());
}

}  // namespace
}  // namespace clienttest
