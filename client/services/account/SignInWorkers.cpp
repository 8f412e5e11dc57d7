#include "client/services/account/SignInWorkers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <exception>

#include "client/services/api/ApiRequest.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/account/FlagImages.h"
#include "client/services/account/InviteCode.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/common/Registry.h"
#include "client/services/system/SystemInfo.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"

namespace {

const wchar_t kAutoLoginPrefix[] = L"自动登录失败：";
const wchar_t kLoginPrefix[] = L"登录失败：";

std::string ReadSettingUtf8(const wchar_t* name)
{
    std::wstring value;
    ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value);
    return WideToUtf8(value);
}

// Fetches the advertisement, then stores what a successful reply gave, both
// only while the signed-out state the sign-in started from lasts: false
// when another sign-in (or a sign-out) came first, and nothing is stored.
bool StoreSignIn(unsigned signedOut, const SignInData& in)
{
    if (!in.hasAdvertisement) return SignInFor(signedOut, in.user, nullptr);
    // A reply that is no longer wanted fetches nothing: its image would
    // replace the file of the sign-in that came first.
    if (SignInGeneration() != signedOut) return false;
    Advertisement advertisement;
    advertisement.link = in.adimgUrl;
    // A name that could leave the cache folder is never fetched and leaves no
    // image: the bare folder would still count as an advertisement.
    if (CacheFilePathForUrl(in.adImg, advertisement.imagePath))
        DownloadIfMissing(in.adImg.c_str(), advertisement.imagePath, true);
    else
        advertisement.imagePath.clear();
    // The download is network time: it happens before the store, outside the
    // records' lock, and the store checks again. It is bounded
    // (kDownloadTimeoutMs): whatever the image host does, the answer is stored
    // and shown that long after it came at the latest, the image missing.
    return SignInFor(signedOut, in.user, &advertisement);
}

// The one pass of every sign-in worker, reporting to the window T.
template <class T>
void RunSignIn(unsigned signIn, int type, const wchar_t* prefix, T* const& window,
               typename CMsgDispatch<T>::UiTaskHandler onOk, typename CMsgDispatch<T>::UiTaskHandler onFailed)
{
    std::string reply = ApiRequest(signIn, "/v1/user", false, BuildSignInRequest(type));
    bool expired = false;
    std::string message;
    const std::wstring error = ParseApiResponseFor(signIn, reply, reply, prefix, expired, message);
    // An expired sign-in is no different here: there is nothing to sign out of.
    if (!error.empty()) {
        PostHeapText(window, onFailed, 0, error);
        return;
    }
    Json::Value data;
    SignInData in;
    if (!ParseReplyData(reply, data) || !ReadSignInData(data, in)) {
        PostHeapText(window, onFailed, 0, std::wstring(prefix) + kDataParseErrorText);
        return;
    }
    // The window has a newer sign-in, or none: this answer is nobody's.
    if (!StoreSignIn(signIn, in)) return;
    PostToInstance(window, onOk, 0, nullptr);
}

}  // namespace

std::string GetOsVersionText()
{
    int major = 0;
    int minor = 0;
    GetOsVersion(major, minor);
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%d.%d", major, minor);
    return text;
}

std::string BuildSignInRequest(int type)
{
    Json::Value request;
    request["type"] = type;
    request["osName"] = "win";
    request["osLang"] = "zh-CN";
    request["osVersion"] = GetOsVersionText();
    request["phoneModel"] = WideToUtf8(GetOsProductName());
    request["deviceId"] = GetDeviceId();
    if (type == kSignInByAccount) {
        request["userName"] = ReadSettingUtf8(L"account");
        request["password"] = ReadSettingUtf8(L"pwd");
    }
    request["t"] = UnixTimeString();
    const std::string invite = GetInviteCode();
    if (!invite.empty()) request["inviteCode"] = invite;
    Json::FastWriter writer;
    return writer.write(request);
}

int LeadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

bool ReadSignInData(const Json::Value& data, SignInData& out)
{
    out = SignInData();
    if (!data.isObject()) return false;
    const Json::Value& expire = data["expire"];
    if (!expire.isString()) return false;
    try {
        UserInfo& user = out.user;
        user.userNumber = JsonToString(data["userNumber"]);
        user.userType = JsonToString(data["userType"]);
        user.email = JsonToString(data["email"]);
        user.passwordSet = JsonToBool(data["passwordSet"]);
        user.deviceNum = JsonToInt(data["deviceNum"]);
        user.defaultLang = JsonToString(data["defaultLang"]);
        user.inviteCode = JsonToString(data["inviteCode"]);
        user.invitationLink = JsonToString(data["invitationLink"]);
        user.createdAt = JsonToString(data["createdAt"]);
        user.dueTime = JsonToString(data["dueTime"]);
        user.accessToken = JsonToString(data["accessToken"]);
        user.expire = LeadingInteger(expire.asString());
        const Json::Value& adImg = data["adImg"];
        if (!adImg.isNull()) out.adImg = JsonToString(adImg);
        if (!out.adImg.empty()) {
            out.hasAdvertisement = true;
            out.adimgUrl = Utf8ToWide(JsonToString(data["adimgUrl"]));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void AutoLoginWorker(void* param)
{
    RunSignIn(SignInOfParam(param), kSignInByDevice, kAutoLoginPrefix, MainWndInstance, &CMainWndPort::OnAutoLoginOk,
              &CMainWndPort::OnAutoLoginFailed);
}

void AutoLoginWorkerForLogin(void* param)
{
    RunSignIn(SignInOfParam(param), kSignInByDevice, kAutoLoginPrefix, LoginWndInstance, &CLoginWndPort::CloseWithOk,
              &CLoginWndPort::OnLoginFailed);
}

void LoginWorker(void* param)
{
    RunSignIn(SignInOfParam(param), kSignInByAccount, kLoginPrefix, LoginWndInstance, &CLoginWndPort::CloseWithOk,
              &CLoginWndPort::OnLoginFailed);
}
