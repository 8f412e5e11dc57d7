#include "client/services/api/StatusWorkers.h"

#include <json/json.h>

#include <cstdlib>
#include <stdexcept>

#include "client/services/api/ApiHosts.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/api/PayloadCipher.h"
#include "client/services/api/WorkerReply.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/WindowPorts.h"

namespace {

const char kStatusPath[] = "/v1/status";
const char kHiddenOpen[] = "<p style=\"display:none;\">";
const char kHiddenClose[] = "</p>";

const wchar_t kStatusPrefix[] = L"请求失败：";
const wchar_t kNoHostText[] = L"当前获取网络信息失败，请前往最新失联页面下载最新版";
const wchar_t kBadStatusText[] = L"当前获取网络信息失败2，请前往最新失联页面下载最新版";
const wchar_t kUpdatePrefix[] = L"检查更新失败：";
const wchar_t kBadUpdateText[] = L"错误：数据解析失败";

// Posts a heap text; frees it when the main window is gone.
void PostText(void (CMainWndPort::*handler)(int, std::wstring*), int code, const std::wstring& text)
{
    std::wstring* message = new std::wstring(text);
    if (!PostToInstance(MainWndInstance, handler, code, message)) delete message;
}

void PostStatusRecord(void (CMainWndPort::*handler)(int, std::wstring*))
{
    PostToInstance(MainWndInstance, handler, 0,
                   reinterpret_cast<std::wstring*>(const_cast<StatusInfo*>(GetStatusInfo())));
}

// Fills StatusInfo from the /v1/status data, keeping the advertisement
// fields. Throws for a member of the wrong type: only "userCancel" must be a
// JSON text, and data that is not an object fails at its first member.
void StoreStatus(const Json::Value& root)
{
    const Json::Value& cancel = root["userCancel"];
    if (!cancel.isString()) throw std::runtime_error("userCancel is not a text");
    StatusInfo read;
    read.userCancel = std::atoi(cancel.asCString());
    read.payUrl = JsonToString(root["payUrl"]);
    read.serviceUrl = JsonToString(root["serviceUrl"]);
    read.lossUrl = JsonToString(root["lossUrl"]);
    read.termsUrl = JsonToString(root["termsUrl"]);
    read.privacyUrl = JsonToString(root["privacyUrl"]);
    read.notice = JsonToString(root["notice"]);
    read.noticeUrl = JsonToString(root["noticeUrl"]);
    read.winVersion = JsonToString(root["winVersion"]);
    read.winVersionDesc = JsonToString(root["winVersionDesc"]);
    read.winVersionUrl = JsonToString(root["winVersionUrl"]);
    read.winVersionMd5 = JsonToString(root["winVersionMd5"]);
    read.mainUrl = JsonToString(root["mainUrl"]);
    SetStatusInfo(read);
}

// Tries each address with a plain GET of the status path (no query, no
// retry). The first exact 200 is chosen, whatever its body says.
bool TryHosts(CHttpClient& client, const std::vector<std::string>& hosts, const std::string& headers,
              std::string& chosen, std::string& reply)
{
    for (const std::string& host : hosts) {
        if (host.empty()) continue;
        std::string body;
        if (client.Request(host + kStatusPath, HTTP_REQUEST_GET, body, headers.c_str(), std::wstring()) == 200) {
            chosen = host;
            reply = body;
            return true;
        }
    }
    return false;
}

bool DiscoverFromHostListPage(CHttpClient& client, const std::string& headers, std::string& chosen, std::string& reply)
{
    const std::string pageUrl = CopyHostListUrl();
    if (pageUrl.empty()) return false;
    try {
        std::string page;
        if (client.Request(pageUrl, HTTP_REQUEST_GET, page, nullptr, std::wstring()) != 200) return false;
        return TryHosts(client, HostsFromHostListPage(page), headers, chosen, reply);
    } catch (...) {
        return false;
    }
}

void RunStatus(unsigned signIn)
{
    LoadHostConfig();
    // The sign-in starts from this worker's result, so its own lasts; a
    // request of an ended one would be given up like one with no host.
    std::string headers;
    if (!BuildRequestHeaders(signIn, headers)) {
        PostText(&CMainWndPort::OnStatusFailed, 1, kNoHostText);
        return;
    }
    CHttpClient client;
    client.Init(nullptr);

    std::string chosen;
    std::string reply;
    if (!TryHosts(client, CopyApiHostList(), headers, chosen, reply) &&
        !DiscoverFromHostListPage(client, headers, chosen, reply)) {
        client.Cleanup();
        PostText(&CMainWndPort::OnStatusFailed, 1, kNoHostText);
        return;
    }
    SetApiHosts(chosen, chosen);
    client.Cleanup();

    std::string data;
    std::string message;
    bool expired = false;  // not used here: the start-up has nothing to sign out of
    const std::wstring error = ParseApiResponseFor(signIn, reply, data, kStatusPrefix, expired, message);
    if (!error.empty()) {
        PostText(&CMainWndPort::OnStatusFailed, 0, error);
        return;
    }
    try {
        Json::Value root;
        if (!ParseReplyData(data, root)) throw std::runtime_error("status data is not JSON");
        // Members are read from an object only: a reply without "Data" reads as
        // null, and its empty "domains" would retire the saved hosts.
        if (!root.isObject()) throw std::runtime_error("status data is not an object");
        SaveHostConfig(JsonToString(root["domains"]));
        StoreStatus(root);
    } catch (...) {
        PostText(&CMainWndPort::OnStatusFailed, 1, kBadStatusText);
        return;
    }
    PostStatusRecord(&CMainWndPort::OnStatusOk);
}

// The check is the account's: its results go through the sign-in's channel,
// and once that sign-in has ended it is not sent (it would go out with the
// next one's token).
void RunUpdateCheck(unsigned signIn)
{
    if (SignInGeneration() != signIn) return;
    const std::string reply = ApiRequest(signIn, kStatusPath, true, std::string());
    std::string data;
    std::string message;
    bool expired = false;
    const std::wstring error = ParseApiResponseFor(signIn, reply, data, kUpdatePrefix, expired, message);
    if (!error.empty()) {
        PostSignInText(signIn, &CMainWndPort::OnUpdateCheckFailed, 0, error);
        return;
    }
    try {
        Json::Value root;
        if (!ParseReplyData(data, root)) throw std::runtime_error("status data is not JSON");
        StoreStatus(root);
    } catch (...) {
        PostSignInText(signIn, &CMainWndPort::OnUpdateCheckFailed, 0, kBadUpdateText);
        return;
    }
    PostSignInResult(signIn, &CMainWndPort::OnUpdateCheckOk, 0,
                     reinterpret_cast<std::wstring*>(const_cast<StatusInfo*>(GetStatusInfo())), false);
}

}  // namespace

std::vector<std::string> HostsFromHostListPage(const std::string& page)
{
    std::vector<std::string> hosts;
    const size_t open = page.find(kHiddenOpen);
    if (open == std::string::npos) return hosts;
    std::string hidden = page.substr(open + sizeof(kHiddenOpen) - 1);
    const size_t close = hidden.find(kHiddenClose);
    if (close == std::string::npos) return hosts;
    hidden.resize(close);
    SplitString(AesDecryptBase64(hidden), hosts, "|");
    return hosts;
}

void StatusWorker(void* param)
{
    try {
        RunStatus(SignInOfParam(param));
    } catch (...) {
        // Nothing may escape the worker thread (memory exhaustion and the like).
        PostText(&CMainWndPort::OnStatusFailed, 1, kBadStatusText);
    }
}

void CheckUpdateWorker(void* param)
{
    const unsigned signIn = SignInOfParam(param);
    try {
        RunUpdateCheck(signIn);
    } catch (...) {
        PostSignInText(signIn, &CMainWndPort::OnUpdateCheckFailed, 0, kBadUpdateText);
    }
}
