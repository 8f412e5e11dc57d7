// The system proxy, read back through WinINet and the registry. Each test
// saves the machine's proxy values first and puts them back afterwards.
// Wine keeps the enabled state and the server but drops the bypass list and
// PAC settings, and reports the flags 2 where Windows reports 3; the checks
// below look at the proxy bit and the server.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "client/services/tunnel/SystemProxy.h"

namespace {

const wchar_t kSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

struct SavedValue {
    SavedValue(const wchar_t* k, const wchar_t* n) : key(k), name(n) {}
    const wchar_t* key;
    const wchar_t* name;
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct LanProxy {
    DWORD flags = 0;
    std::wstring server;
    bool bypassStored = false;
    std::wstring bypass;
};

LanProxy QueryLanProxy()
{
    INTERNET_PER_CONN_OPTIONW options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 3;
    list.pOptions = options;
    DWORD size = sizeof(list);
    EXPECT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size));
    LanProxy p;
    p.flags = options[0].Value.dwValue;
    for (int i = 1; i < 3; ++i) {
        if (!options[i].Value.pszValue) continue;
        (i == 1 ? p.server : p.bypass) = options[i].Value.pszValue;
        if (i == 2) p.bypassStored = true;
        GlobalFree(options[i].Value.pszValue);
    }
    return p;
}

// What another program (or the user) would set: the platform call, not ours.
void SetLanProxyDirectly(DWORD flags, const wchar_t* server)
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = flags;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = const_cast<wchar_t*>(server);
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 2;
    list.pOptions = options;
    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list)));
}

DWORD RegProxyEnable()
{
    DWORD value = 0xFFFF, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &value, &size));
    return value;
}

std::wstring RegProxyServer()
{
    wchar_t buffer[512] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"ProxyServer", RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"";
    return buffer;
}

class SystemProxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {{kSettingsKey, L"ProxyEnable"},
                  {kSettingsKey, L"ProxyServer"},
                  {kSettingsKey, L"ProxyOverride"},
                  {kSettingsKey, L"AutoConfigURL"},
                  {kConnectionsKey, L"DefaultConnectionSettings"},
                  {kConnectionsKey, L"SavedLegacySettings"}};
        for (auto& v : saved_) {
            DWORD size = 0;
            if (RegGetValueW(HKEY_CURRENT_USER, v.key, v.name, RRF_RT_ANY | RRF_NOEXPAND, &v.type, nullptr, &size) !=
                ERROR_SUCCESS)
                continue;
            v.data.resize(size);
            v.present = RegGetValueW(HKEY_CURRENT_USER, v.key, v.name, RRF_RT_ANY | RRF_NOEXPAND, &v.type,
                                     v.data.data(), &size) == ERROR_SUCCESS;
            v.data.resize(size);
        }
        before_ = QueryLanProxy();
    }

    void TearDown() override
    {
        for (const auto& v : saved_) {
            HKEY key;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, v.key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
                ERROR_SUCCESS)
                continue;
            if (v.present)
                RegSetValueExW(key, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
            else
                RegDeleteValueW(key, v.name);
            RegCloseKey(key);
        }
        InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
        const LanProxy after = QueryLanProxy();
        EXPECT_EQ(before_.flags, after.flags) << "machine state not restored";
        EXPECT_EQ(before_.server, after.server) << "machine state not restored";
    }

    std::vector<SavedValue> saved_;
    LanProxy before_;
};

TEST_F(SystemProxy, SetAndResetAroundAConnection)
{
    SetLanProxyDirectly(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, L"127.0.0.1:3128");  // the user's own

    ASSERT_NE(0, SetSystemProxy("127.0.0.1:10709"));
    LanProxy p = QueryLanProxy();
    EXPECT_TRUE(p.flags & PROXY_TYPE_PROXY);
    EXPECT_EQ(L"127.0.0.1:10709", p.server);
    if (p.bypassStored) {  // Windows keeps it, Wine drops it
        EXPECT_EQ(L"localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;"
                  L"172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*",
                  p.bypass);
    }
    EXPECT_EQ(1u, RegProxyEnable());
    EXPECT_EQ(L"127.0.0.1:10709", RegProxyServer());

    // After a connection the reset is unconditional: direct access only.
    ASSERT_NE(0, DisableConnectionProxy());
    p = QueryLanProxy();
    EXPECT_EQ(static_cast<DWORD>(PROXY_TYPE_DIRECT), p.flags);
    EXPECT_EQ(0u, RegProxyEnable());

    // Resetting again changes nothing and still succeeds.
    ASSERT_NE(0, DisableConnectionProxy());
    EXPECT_EQ(static_cast<DWORD>(PROXY_TYPE_DIRECT), QueryLanProxy().flags);

    // A proxy the user sets after the disconnection survives the reset on exit.
    SetLanProxyDirectly(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, L"127.0.0.1:3128");
    EXPECT_NE(0, DisableConnectionProxy());
    p = QueryLanProxy();
    EXPECT_TRUE(p.flags & PROXY_TYPE_PROXY);
    EXPECT_EQ(L"127.0.0.1:3128", p.server);
}

// The resets at start-up run before this process set any proxy: only a
// leftover pointing at 127.0.0.1:10709 is cleared.
TEST_F(SystemProxy, ResetBeforeAnySetClearsOnlyOurLeftover)
{
    struct Case {
        DWORD flags;
        const wchar_t* server;
        bool cleared;
    } cases[] = {
        {PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, L"127.0.0.1:10709", true},  // left by a crashed run
        {PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, L"127.0.0.1:3128", false},  // the user's own
        {PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY, L"127.0.0.1:10708", false},
        {PROXY_TYPE_DIRECT, L"127.0.0.1:10709", false},  // already direct
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        SetLanProxyDirectly(c.flags, c.server);
        const DWORD flagsBefore = QueryLanProxy().flags;
        EXPECT_NE(0, DisableConnectionProxy());
        const LanProxy p = QueryLanProxy();
        EXPECT_EQ(c.server, p.server);  // the server text is never removed
        if (c.cleared) {
            EXPECT_EQ(static_cast<DWORD>(PROXY_TYPE_DIRECT), p.flags);
            EXPECT_EQ(0u, RegProxyEnable());
        } else {
            EXPECT_EQ(flagsBefore, p.flags);
        }
    }
}

}  // namespace
