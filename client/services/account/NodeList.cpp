#include "client/services/account/NodeList.h"

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "client/services/api/ApiRequest.h"
#include "client/services/common/FileUtil.h"
#include "client/services/account/FlagImages.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"

namespace {

const wchar_t kNodeListPrefix[] = L"服务器获取失败：";

}  // namespace

NodeInfo MakeAutoNode()
{
    NodeInfo node;
    node.country_id = 0;
    node.country_cn_name = L"智能连接";
    node.country_en_name = L"Auto link";
    node.test_ip = "8.8.8.8";
    node.iconPath = L"img/flag_auto.png";
    node.country_sort = 9999;
    return node;
}

void InsertNodeBySort(NodeInfoList& list, const NodeInfo& node)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->country_sort < node.country_sort) {
            list.insert(it, node);
            return;
        }
    }
    if (node.country_id > 0) list.push_back(node);
}

void ReadNodeInfo(const Json::Value& element, NodeInfo& node)
{
    node = NodeInfo();
    node.country_id = JsonToInt(element["country_id"]);
    node.country_cn_name = Utf8ToWide(JsonToString(element["country_cn_name"]));
    node.country_en_name = Utf8ToWide(JsonToString(element["country_en_name"]));
    node.test_ip = JsonToString(element["test_ip"]);
    node.country_icon = JsonToString(element["country_icon"]);
    CacheFilePathForUrl(node.country_icon, node.iconPath);
    node.country_sort = JsonToInt(element["country_sort"]);
    node.longitude = JsonToString(element["longitude"]);
    node.latitude = JsonToString(element["latitude"]);
}

void FetchNodeFlags(std::vector<NodeInfo>& nodes, long timeoutMs)
{
    std::vector<DownloadJob> flags;
    for (const NodeInfo& node : nodes) {
        std::wstring path;
        // A name that could leave the cache folder counts as a failed download.
        if (node.country_icon.empty() || !CacheFilePathForUrl(node.country_icon, path)) continue;
        flags.push_back(DownloadJob{node.country_icon, path, false});
    }
    DownloadMissingFiles(flags, timeoutMs);
    for (NodeInfo& node : nodes) {
        std::wstring path;
        if (node.country_icon.empty() || !CacheFilePathForUrl(node.country_icon, path)) continue;
        if (!FileExists(path) || GetFileExtensionLower(path) != L"svg") continue;
        const std::wstring png = path + L".png";
        if (SvgToPng(path, png, kFlagImageSize, kFlagImageSize)) node.iconPath = png;
    }
}

bool BuildVipNodeList(const Json::Value& data, NodeInfoList& lines)
{
    lines.clear();
    // A reply without "Data" reads as null: no lines but the automatic one.
    if (data.isNull()) return true;
    if (!data.isObject()) return false;
    const Json::Value& vip = data["vip"];
    if (!vip.isNull() && !vip.isArray()) return false;
    // Every element is read before any flag is fetched, so a malformed reply
    // transfers nothing.
    std::vector<NodeInfo> nodes;
    try {
        for (const Json::Value& element : vip) {
            if (!element.isObject()) return false;
            nodes.emplace_back();
            ReadNodeInfo(element, nodes.back());
        }
    } catch (const std::exception&) {
        return false;
    }
    // The list waits for its flags: all of them together get the time of one
    // download, so flag hosts that stall or drip hold the lines no longer
    // than an advertisement holds a sign-in. They are fetched side by side:
    // such a host costs only the flags it serves, and a flag not fetched by
    // then is missing this time; the next list fetches it.
    FetchNodeFlags(nodes, kDownloadTimeoutMs);
    for (const NodeInfo& node : nodes) InsertNodeBySort(lines, node);
    return true;
}

void NodeListWorker(void* param)
{
    // The sign-in the lists were asked for; another one's token is not sent.
    const unsigned signIn = SignInOfParam(param);
    if (SignInGeneration() != signIn) return;
    std::string reply = ApiRequest(signIn, "/v1/node", true, std::string());
    bool expired = false;
    std::string message;
    const std::wstring error = ParseApiResponseFor(signIn, reply, reply, kNodeListPrefix, expired, message);
    if (!error.empty()) {
        PostSignInText(signIn, &CMainWndPort::OnNodeListFailed, expired ? 400 : 0, error);
        return;
    }
    Json::Value data;
    NodeInfoList vip;
    if (!ParseReplyData(reply, data) || !BuildVipNodeList(data, vip)) {
        PostSignInText(signIn, &CMainWndPort::OnNodeListFailed, 0, std::wstring(kNodeListPrefix) + kDataParseErrorText);
        return;
    }
    // Another account by now: its own list is on the way.
    if (!SetNodeListsFor(signIn, NodeInfoList{MakeAutoNode()}, vip)) return;
    PostSignInResult(signIn, &CMainWndPort::OnNodeListOk, 0, nullptr, false);
}
