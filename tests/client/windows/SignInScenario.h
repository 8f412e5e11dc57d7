// What the sign-in, login window, logout and update scenarios share: the
// test service's replies they script, the fixture images they serve, the
// login window and typing into its fields.
#pragma once

#include <json/json.h>

#include <string>

#include "ApiService.h"
#include "ClientFixture.h"

namespace clienttest {

inline std::string Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

inline std::string ServiceUrl(vexatest::TestService& svc, const std::string& path)
{
    return vexatest::HttpsBase(svc.HttpsPort()) + path;
}

// Serves the file tests/client/windows/data/<fixture> at path; a missing
// fixture fails the test.
inline ::testing::AssertionResult ServeFixture(vexatest::TestService& svc, const std::string& path,
                                               const std::wstring& fixture)
{
    const std::wstring file = vexatest::SourcePath(L"tests/client/windows/data/" + fixture);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return ::testing::AssertionFailure() << "missing fixture data/" << std::string(fixture.begin(), fixture.end());
    Json::Value rule;
    rule["path"] = path;
    rule["body_file"] = vexatest::TestService::UnixPath(file);
    if (!svc.Script(Compact(rule))) return ::testing::AssertionFailure() << "cannot script " << path;
    return ::testing::AssertionSuccess();
}

// The "Data" of a successful /v1/user reply.
inline Json::Value SignInData(const std::string& number, const std::string& type, const std::string& expire,
                              const std::string& token)
{
    Json::Value data;
    data["userNumber"] = number;
    data["userType"] = type;
    data["email"] = "";
    data["passwordSet"] = false;
    data["deviceNum"] = 1;
    data["defaultLang"] = "zh-CN";
    data["inviteCode"] = "INV" + number;
    data["invitationLink"] = "https://vexa.test/i/INV" + number;
    data["createdAt"] = "2024-01-01 00:00:00";
    data["dueTime"] = "2026-12-31 23:59:59";
    data["accessToken"] = token;
    data["expire"] = expire;
    return data;
}

// The next sign-in is answered with data (envelope Ret 200), once.
inline bool ScriptSignIn(vexatest::TestService& svc, const Json::Value& data)
{
    Json::Value rule;
    rule["path"] = "/v1/user";
    rule["times"] = 1;
    rule["data"] = data;
    return vexatest::ApiScript(svc, Compact(rule));
}

// Empty line and device lists for a user the service's own model does not
// know (one whose sign-in was scripted).
inline bool ScriptEmptyLists(vexatest::TestService& svc)
{
    return vexatest::ApiScript(svc, R"({"path": "/v1/node", "data": {"vip": []}})") &&
           vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "data": {"device_list": []}})");
}

// Requests of the journal to path.
inline int CountRequests(vexatest::TestService& svc, const std::string& path)
{
    int n = 0;
    for (const Json::Value& entry : vexatest::ApiJournal(svc)) n += entry["path"].asString() == path ? 1 : 0;
    return n;
}

inline std::wstring ClientValue(const wchar_t* name)
{
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vexa VPN", name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"<none>";
    return value;
}

inline void SetClientValue(const wchar_t* name, const std::wstring& value)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Vexa VPN", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() * sizeof(wchar_t)));
    RegCloseKey(key);
}

struct WindowCount {
    const wchar_t* cls;
    DWORD pid;
    int n;
};

inline BOOL CALLBACK CountVisibleWindow(HWND hwnd, LPARAM lParam)
{
    auto* c = reinterpret_cast<WindowCount*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == c->pid && lstrcmpW(name, c->cls) == 0 && IsWindowVisible(hwnd)) ++c->n;
    return TRUE;
}

// Visible top-level windows of that class of process pid.
inline int CountWindows(const wchar_t* cls, DWORD pid)
{
    WindowCount count = {cls, pid, 0};
    EnumWindows(&CountVisibleWindow, reinterpret_cast<LPARAM>(&count));
    return count.n;
}

// The login window of the client once its "windowinit" has run (the tip
// line exists and the window is centred) and its layout has placed the
// controls (clicks at their centres reach them).
inline HWND WaitForLoginWindow(vexatest::ClientDriver& driver, DWORD pid, DWORD atLeastMs = vexatest::kMustHappenMs)
{
    HWND login = vexatest::ClientDriver::WaitForVisibleWindow(L"CLoginWnd", L"登录", pid, atLeastMs);
    if (!login) return nullptr;
    if (!driver.WaitForControl(
            login, L"msg_lab", [](const vexatest::ControlState& s) { return s.found && s.pos.right > s.pos.left; },
            atLeastMs))
        return nullptr;
    return login;
}

// Clicks the field, waits until its native edit window has the focus,
// empties it, types the text and waits until the field holds it.
inline ::testing::AssertionResult TypeInto(vexatest::ClientDriver& driver, HWND window, const std::wstring& field,
                                           const std::wstring& text)
{
    if (!driver.Click(window, field)) return ::testing::AssertionFailure() << "no field to click";
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HWND edit = nullptr;
    RECT area = {};
    RECT focused = {};
    vexatest::PumpUntil([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return false;
        // The field's native window: a superclass of the system's edit.
        wchar_t cls[32] = {};
        GetClassNameW(info.hwndFocus, cls, 32);
        if (_wcsicmp(cls, L"EditWnd") != 0 && _wcsicmp(cls, L"Edit") != 0) return false;
        // This field's, not the one of the field clicked before: it lies
        // over the field where the field is now (a layout pass after the
        // click moves both).
        GetWindowRect(info.hwndFocus, &focused);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&focused), 2);
        area = driver.Query(window, field).pos;
        RECT overlap = {};
        if (!IntersectRect(&overlap, &focused, &area)) return false;
        edit = info.hwndFocus;
        return true;
    });
    if (!edit) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(thread, &info);
        wchar_t cls[64] = {};
        if (info.hwndFocus) GetClassNameW(info.hwndFocus, cls, 64);
        const std::wstring focus = driver.Ask(window, L"window")[L"focus"];
        auto text = [](const RECT& r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                   std::to_string(r.bottom);
        };
        return ::testing::AssertionFailure()
               << "the field's edit window did not take the focus (focus " << std::string(focus.begin(), focus.end())
               << ", window class " << std::string(cls, cls + wcslen(cls)) << ", active " << (info.hwndActive == window)
               << ", field at " << text(area) << ", focused window at " << text(focused) << ")";
    }
    // What the field held goes first; the text is then typed.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
    std::wstring now;
    if (!vexatest::PumpUntil([&] {
            now = driver.Query(window, field).text;
            return now == text;
        }))
        return ::testing::AssertionFailure() << "the field holds " << now.size() << " characters";
    return ::testing::AssertionSuccess();
}

}  // namespace clienttest
