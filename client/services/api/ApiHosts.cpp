#include "client/services/api/ApiHosts.h"

#include <windows.h>

#include <json/json.h>

#include "client/services/common/FileUtil.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/api/PayloadCipher.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"

std::vector<std::string> ApiHostList;
std::string HostListUrl;

namespace {

const wchar_t kConfigFileName[] = L"config.dat";
const wchar_t kAppFolderName[] = L"Vexa VPN";

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool ParseObject(const std::string& text, Json::Value& root)
{
    if (text.empty()) return false;
    try {
        Json::Reader reader;
        return reader.parse(text, root, true) && root.isObject();
    } catch (const std::exception&) {
        return false;
    }
}

// The file's JSON object, whether the file is encrypted or, when plainAllowed,
// the JSON text itself.
bool ReadConfigFile(const std::wstring& path, bool plainAllowed, Json::Value& root)
{
    if (path.empty()) return false;
    const std::string content = ReadWholeFile(path);
    if (content.empty()) return false;
    if (ParseObject(AesDecryptBase64(content), root)) return true;
    return plainAllowed && ParseObject(content, root);
}

// Writes beside the target and renames over it, so a crash never leaves a
// torn file.
void WriteReplacing(const std::string& text, const std::wstring& path)
{
    if (path.empty()) return;
    const std::wstring folder = FolderOf(path);
    if (!folder.empty()) CreateDirectoryRecursive(folder);
    const std::wstring temp = path + L".tmp";
    if (WriteWholeFile(text, temp) == 1 &&
        MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    DeleteFileW(temp.c_str());
}

}  // namespace

HostConfigPaths GetHostConfigPaths()
{
    HostConfigPaths paths;
    // Without an app-data folder there is no working copy: never a folder at
    // the root of the current drive.
    const std::wstring appData = GetLocalAppDataPath();
    if (!appData.empty()) {
        const std::wstring folder = appData + L"\\" + kAppFolderName;
        CreateDirectoryRecursive(folder);
        paths.local = folder + L"\\" + kConfigFileName;
    }
    paths.program = ProgramDirectory + kConfigFileName;
    return paths;
}

void LoadHostConfig()
{
    LoadHostConfigFrom(GetHostConfigPaths());
}

void LoadHostConfigFrom(const HostConfigPaths& paths)
{
    if (!paths.local.empty()) {
        CreateDirectoryRecursive(FolderOf(paths.local));
        if (!FileExists(paths.local)) CopyFileW(paths.program.c_str(), paths.local.c_str(), FALSE);
    }
    Json::Value root;
    // The installer may leave the program copy in plain JSON; the working copy
    // is only ever written encrypted.
    if (!ReadConfigFile(paths.local, false, root) && !ReadConfigFile(paths.program, true, root)) return;

    std::vector<std::string> hosts;
    const Json::Value& list = root["hostlist"];
    if (list.isArray()) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            if (list[i].isString()) hosts.push_back(list[i].asString());
        }
    }
    RecordsLockGuard guard;
    HostListUrl = JsonToString(root["hostget"]);
    ApiHostList.insert(ApiHostList.end(), hosts.begin(), hosts.end());
}

void SaveHostConfig(const std::string& domains)
{
    SaveHostConfigTo(GetHostConfigPaths(), domains);
}

void SaveHostConfigTo(const HostConfigPaths& paths, const std::string& domains)
{
    // An empty list is saved as such: the service retires its hosts that way,
    // and the next start then goes to the host-list page.
    std::vector<std::string> pieces;
    SplitString(domains, pieces, "|");

    Json::Value root(Json::objectValue);
    root["hostget"] = CopyHostListUrl();
    for (Json::ArrayIndex i = 0; i < pieces.size(); ++i) root["hostlist"][i] = pieces[i];
    const std::string text = AesEncryptBase64(Json::FastWriter().write(root), std::string(ApiAesKey), ApiAesIv);
    if (text.empty()) return;
    WriteReplacing(text, paths.local);
    WriteReplacing(text, paths.program);
}

std::vector<std::string> CopyApiHostList()
{
    RecordsLockGuard guard;
    return ApiHostList;
}

std::string CopyHostListUrl()
{
    RecordsLockGuard guard;
    return HostListUrl;
}
