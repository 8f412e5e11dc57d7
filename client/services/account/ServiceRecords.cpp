#include "client/services/account/ServiceRecords.h"

#include <algorithm>

namespace {

UserInfo g_userInfo;
StatusInfo g_statusInfo;
// Under RecordsLock.
unsigned g_signInGeneration = 0;

}  // namespace

NodeInfoList FreeNodeList;
NodeInfoList VipNodeList;
DeviceInfoList DeviceList;
ConnectInfo CurrentConnection;
std::atomic<bool> ConnectedFlag(false);
std::atomic<HANDLE> CoreProcessHandle(nullptr);
std::wstring ProgramDirectory;
std::string DeviceId;

void NodeInfo::Clear()
{
    *this = NodeInfo();
}

void ConnectInfo::Clear()
{
    *this = ConnectInfo();
}

std::recursive_mutex& RecordsLock()
{
    // Built on first use, so other globals' constructors may already lock it.
    static std::recursive_mutex lock;
    return lock;
}

UserInfo* GetUserInfo()
{
    return &g_userInfo;
}

StatusInfo* GetStatusInfo()
{
    return &g_statusInfo;
}

UserInfo CopyUserInfo()
{
    RecordsLockGuard guard;
    return g_userInfo;
}

StatusInfo CopyStatusInfo()
{
    RecordsLockGuard guard;
    return g_statusInfo;
}

NodeInfoList GetFreeNodeList()
{
    RecordsLockGuard guard;
    return FreeNodeList;
}

NodeInfoList GetVipNodeList()
{
    RecordsLockGuard guard;
    return VipNodeList;
}

DeviceInfoList GetDeviceList()
{
    RecordsLockGuard guard;
    return DeviceList;
}

ConnectInfo GetCurrentConnection()
{
    RecordsLockGuard guard;
    return CurrentConnection;
}

bool IsConnected()
{
    return ConnectedFlag.load();
}

unsigned SignInGeneration()
{
    RecordsLockGuard guard;
    return g_signInGeneration;
}

void SetUserInfo(const UserInfo& user)
{
    RecordsLockGuard guard;
    g_userInfo = user;
    ++g_signInGeneration;
}

void ResetUserInfo()
{
    RecordsLockGuard guard;
    g_userInfo = UserInfo();
    // Until the next account's lists arrive there are none: the old ones
    // must not be shown or connected to under the next account.
    FreeNodeList.clear();
    VipNodeList.clear();
    DeviceList.clear();
    ++g_signInGeneration;
}

void SetStatusInfo(const StatusInfo& status)
{
    RecordsLockGuard guard;
    // The advertisement comes with the sign-in reply, not the status reply.
    std::wstring imagePath = std::move(g_statusInfo.adImgPath);
    std::wstring link = std::move(g_statusInfo.adimgUrl);
    g_statusInfo = status;
    g_statusInfo.adImgPath = std::move(imagePath);
    g_statusInfo.adimgUrl = std::move(link);
}

void SetAdvertisement(const std::wstring& imagePath, const std::wstring& link)
{
    RecordsLockGuard guard;
    g_statusInfo.adImgPath = imagePath;
    g_statusInfo.adimgUrl = link;
}

void SetFreeNodeList(const NodeInfoList& nodes)
{
    RecordsLockGuard guard;
    FreeNodeList = nodes;
}

void SetVipNodeList(const NodeInfoList& nodes)
{
    RecordsLockGuard guard;
    VipNodeList = nodes;
}

void SetDeviceList(const DeviceInfoList& devices)
{
    RecordsLockGuard guard;
    DeviceList = devices;
}

bool RemoveDevice(int deviceId)
{
    RecordsLockGuard guard;
    auto it = std::find_if(DeviceList.begin(), DeviceList.end(),
                           [deviceId](const DeviceInfo& d) { return d.deviceId == deviceId; });
    if (it == DeviceList.end()) return false;
    DeviceList.erase(it);
    return true;
}

bool SetNodeListsFor(unsigned signIn, const NodeInfoList& freeNodes, const NodeInfoList& vipNodes)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    FreeNodeList = freeNodes;
    VipNodeList = vipNodes;
    return true;
}

bool SetDeviceListFor(unsigned signIn, const DeviceInfoList& devices)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    DeviceList = devices;
    return true;
}

bool RemoveDeviceFor(unsigned signIn, int deviceId)
{
    RecordsLockGuard guard;
    return signIn == g_signInGeneration && RemoveDevice(deviceId);
}

bool ClearAccessTokenFor(unsigned signIn, void (*alsoForget)())
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    g_userInfo.accessToken.clear();
    if (alsoForget) alsoForget();
    return true;
}

bool AccessTokenFor(unsigned signIn, std::string& token, void (*storedToken)(std::string&))
{
    RecordsLockGuard guard;
    token.clear();
    if (signIn != g_signInGeneration) return false;
    token = g_userInfo.accessToken;
    if (token.empty() && storedToken) storedToken(token);
    return true;
}

void SetCurrentConnection(const ConnectInfo& connection)
{
    RecordsLockGuard guard;
    CurrentConnection = connection;
}

void ClearCurrentConnection()
{
    RecordsLockGuard guard;
    CurrentConnection.Clear();
}

void SetConnected(bool connected)
{
    ConnectedFlag.store(connected);
}
