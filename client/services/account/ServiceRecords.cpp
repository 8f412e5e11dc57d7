#include "client/services/account/ServiceRecords.h"

#include <algorithm>

namespace {

UserInfo g_userInfo;
StatusInfo g_statusInfo;
// The account's: written only by the ...For writers, all under RecordsLock.
NodeInfoList g_freeNodes;
NodeInfoList g_vipNodes;
DeviceInfoList g_devices;
unsigned g_signInGeneration = 0;

}  // namespace

std::atomic<bool> ConnectedFlag(false);
std::atomic<HANDLE> CoreProcessHandle(nullptr);
std::wstring ProgramDirectory;
std::string DeviceId;

void NodeInfo::Clear()
{
    *this = NodeInfo();
}

std::recursive_mutex& RecordsLock()
{
    // Built on first use, so other globals' constructors may already lock it.
    static std::recursive_mutex lock;
    return lock;
}

const UserInfo* GetUserInfo()
{
    return &g_userInfo;
}

const StatusInfo* GetStatusInfo()
{
    return &g_statusInfo;
}

const DeviceInfoList* GetDeviceListRecord()
{
    return &g_devices;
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
    return g_freeNodes;
}

NodeInfoList GetVipNodeList()
{
    RecordsLockGuard guard;
    return g_vipNodes;
}

DeviceInfoList GetDeviceList()
{
    RecordsLockGuard guard;
    return g_devices;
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

bool SignInFor(unsigned signedOut, const UserInfo& user, const Advertisement* advertisement)
{
    RecordsLockGuard guard;
    // Checked with the write: a sign-in or sign-out between a worker's own
    // check and this call cannot be overwritten.
    if (signedOut != g_signInGeneration) return false;
    g_userInfo = user;
    if (advertisement) {
        g_statusInfo.adImgPath = advertisement->imagePath;
        g_statusInfo.adimgUrl = advertisement->link;
    }
    ++g_signInGeneration;
    return true;
}

bool SignOutFor(unsigned signIn, void (*alsoForget)())
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    if (alsoForget) alsoForget();
    g_userInfo = UserInfo();
    // Until the next account's lists arrive there are none: the old ones
    // must not be shown or connected to under the next account.
    g_freeNodes.clear();
    g_vipNodes.clear();
    g_devices.clear();
    ++g_signInGeneration;
    return true;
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

bool SetNodeListsFor(unsigned signIn, const NodeInfoList& freeNodes, const NodeInfoList& vipNodes)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    g_freeNodes = freeNodes;
    g_vipNodes = vipNodes;
    return true;
}

bool SetDeviceListFor(unsigned signIn, const DeviceInfoList& devices)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    g_devices = devices;
    return true;
}

bool RemoveDeviceFor(unsigned signIn, int deviceId)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    auto it = std::find_if(g_devices.begin(), g_devices.end(),
                           [deviceId](const DeviceInfo& d) { return d.deviceId == deviceId; });
    if (it == g_devices.end()) return false;
    g_devices.erase(it);
    return true;
}

bool UpdateUserInfoFor(unsigned signIn, const std::function<void(UserInfo&)>& change)
{
    RecordsLockGuard guard;
    if (signIn != g_signInGeneration) return false;
    if (change) change(g_userInfo);
    return true;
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

void SetConnected(bool connected)
{
    ConnectedFlag.store(connected);
}
