// A sign-in whose advertisement lies on a host that drips a byte every half
// second or stalls: the login window's account sign-in and the start-up's
// guest sign-in still end at the main page, signed in, within the download's
// bound of the image request's arrival, and the advertisement is missing.
#include <cstdio>
#include <string>

#include "SignInScenario.h"
#include "client/services/api/HttpTransport.h"

namespace clienttest {
namespace {

// Time for the rest of a sign-in on an idle machine, once its image is
// given up: its result's way to the window, the main page's set-up and the
// wait's own look.
const DWORD kMarginMs = 3000;

bool ImageRequested(vexatest::TestService& svc, const std::string& path)
{
    for (const Json::Value& entry : svc.Journal())
        if (entry["path"].asString() == path) return true;
    return false;
}

bool IssuedToken(vexatest::TestService& svc, const std::wstring& token)
{
    const Json::Value state = vexatest::ApiCall(svc, "api_state");
    for (const Json::Value& issued : state["tokens"])
        if (issued.asString() == vexatest::Utf8(token)) return true;
    return false;
}

class SlowImageHostTest : public ClientFixture {
protected:
    // Ends the client as its user does, by the tray menu's last item, and
    // forgets what it stored: the next start signs in from nothing.
    void ExitAndForget(HWND main)
    {
        ASSERT_NO_FATAL_FAILURE(ExitFromTrayAndForgetProcess(main));
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vexa VPN");
    }
};

TEST_F(SlowImageHostTest, ASignInEndsWithinTheDownloadsBoundWhateverTheImageHostDoes)
{
    Json::Value accounts;
    Json::Value user;
    user["userName"] = "slow@vexa.test";
    user["password"] = "pw-slow";
    user["userNumber"] = "U-SLOW";
    accounts["users"].append(user);
    ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(accounts)));
    const std::string body(4096, 'I');
    struct Case {
        const char* name;
        bool account;         // the login window's account sign-in; else the start-up's guest one
        const char* file;     // the advertisement's name
        const char* holding;  // how its host answers
    } cases[] = {
        {"account, the image dripping", true, "drip.png", R"("drip": {"every_ms": 500})"},
        {"account, the image stalled", true, "stall.png", R"("stall_ms": 120000)"},
        {"guest, the image dripping", false, "drip.gif", R"("drip": {"every_ms": 500})"},
        {"guest, the image stalled", false, "stall.gif", R"("stall_ms": 120000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/ads/") + c.file;
        ASSERT_TRUE(svc.Script("{\"path\": \"" + path + "\", \"body\": \"" + body + "\", " + c.holding + "}"));
        Json::Value setup;
        setup["ad"]["adImg"] = ServiceUrl(svc, path);
        setup["ad"]["adimgUrl"] = "https://vexa.test/promo";
        ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));
        if (c.account) {
            // A stored pair: the login window opens already signing in.
            SetClientValue(L"account", L"slow@vexa.test");
            SetClientValue(L"pwd", L"pw-slow");
        }
        ASSERT_TRUE(StartClient());
        HWND main = MainWindow();
        ASSERT_NE(nullptr, main);
        HWND login = nullptr;
        if (c.account) {
            login = WaitForLoginWindow(driver, client.dwProcessId);
            ASSERT_NE(nullptr, login);
        }

        // The sign-in has its answer and waits for the image.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return ImageRequested(svc, path); })) << "no image request came";
        const ULONGLONG asked = GetTickCount64();
        if (c.account) {
            EXPECT_EQ(L"登录中...", driver.Query(login, L"login_btn").text);
        } else {
            EXPECT_EQ(L"正在进行游客登录", driver.Query(main, L"loading_tip").text);
        }

        // What the user waits for: the main page, signed in.
        ASSERT_TRUE(WaitForMainPage(main)) << "the sign-in never ended: the download of " << c.file << " did not end";
        const ULONGLONG waited = GetTickCount64() - asked;
        const DWORD bound = vexatest::TimerBound(kDownloadTimeoutMs, kMarginMs);
        std::printf("%s: the main page came %u ms after the image request (bound %u ms)\n", c.name, unsigned(waited),
                    unsigned(bound));
        EXPECT_LT(waited, bound) << "the main page came late";
        if (c.account) {
            EXPECT_FALSE(IsWindow(login));
            EXPECT_EQ(L"U-SLOW", ClientValue(L"lastid"));
        }
        EXPECT_EQ(L"Account ID：" + ClientValue(L"lastid"), driver.Query(main, L"accountid_lab").text);
        EXPECT_TRUE(IssuedToken(svc, ClientValue(L"token"))) << "the sign-in's token is not stored";
        // The image is missing, and its button has nothing to show.
        const std::string file = c.file;
        const std::wstring image = Installed(L"cache\\" + std::wstring(file.begin(), file.end()));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(image.c_str()));
        const vexatest::ControlState ad = driver.Query(main, L"ads_btn");
        EXPECT_TRUE(ad.found);
        EXPECT_EQ(0, ad.pos.right - ad.pos.left);

        ASSERT_NO_FATAL_FAILURE(ExitAndForget(main));
    }
}

}  // namespace
}  // namespace clienttest
