#include "client/services/account/ServiceRecords.h"

#include <algorithm>

namespace {

UserInfo g_userInfo;
StatusInfo g_statusInfo;

}  // namespace

NodeInfoList FreeNodeList;
NodeInfoList VipNodeList;
DeviceInfoList DeviceList;
ConnectInfo CurrentConnection;
std::atomic<bool> ConnectedFlag(false);
std::atomic<HANDLE> CoreProcessHandle(nullptr);
std::wstring ProgramDirectory;
std::string DeviceId;

void NodeInfo::Clear() {
    *this = NodeInfo();
}

void ConnectInfo::Clear() {
    *this = ConnectInfo();
}

std::recursive_mutex& RecordsLock() {
    // Built on first use, so other globals' constructors may already lock it.
    static std::recursive_mutex lock;
    return lock;
}

UserInfo* GetUserInfo() {
    return &g_userInfo;
}

StatusInfo* GetStatusInfo() {
    return &g_statusInfo;
}

UserInfo CopyUserInfo() {
    RecordsLockGuard guard;
    return g_userInfo;
}

StatusInfo CopyStatusInfo() {
    RecordsLockGuard guard;
    return g_statusInfo;
}

NodeInfoList GetFreeNodeList() {
    RecordsLockGuard guard;
    return FreeNodeList;
}

NodeInfoList GetVipNodeList() {
    RecordsLockGuard guard;
    return VipNodeList;
}

DeviceInfoList GetDeviceList() {
    RecordsLockGuard guard;
    return DeviceList;
}

ConnectInfo GetCurrentConnection() {
    RecordsLockGuard guard;
    return CurrentConnection;
}

bool IsConnected() {
    return ConnectedFlag.load();
}

void SetUserInfo(const UserInfo& user) {
    RecordsLockGuard guard;
    g_userInfo = user;
}

void ResetUserInfo() {
    RecordsLockGuard guard;
    g_userInfo = UserInfo();
}

void ClearAccessToken() {
    RecordsLockGuard guard;
    g_userInfo.accessToken.clear();
}

void SetStatusInfo(const StatusInfo& status) {
    RecordsLockGuard guard;
    // The advertisement comes with the sign-in reply, not the status reply.
    std::wstring imagePath = std::move(g_statusInfo.adImgPath);
    std::wstring link = std::move(g_statusInfo.adimgUrl);
    g_statusInfo = status;
    g_statusInfo.adImgPath = std::move(imagePath);
    g_statusInfo.adimgUrl = std::move(link);
}

void SetAdvertisement(const std::wstring& imagePath, const std::wstring& link) {
    RecordsLockGuard guard;
    g_statusInfo.adImgPath = imagePath;
    g_statusInfo.adimgUrl = link;
}

void SetFreeNodeList(const NodeInfoList& nodes) {
    RecordsLockGuard guard;
    FreeNodeList = nodes;
}

void SetVipNodeList(const NodeInfoList& nodes) {
    RecordsLockGuard guard;
    VipNodeList = nodes;
}

void SetDeviceList(const DeviceInfoList& devices) {
    RecordsLockGuard guard;
    DeviceList = devices;
}

bool RemoveDevice(int deviceId) {
    RecordsLockGuard guard;
    auto it = std::find_if(DeviceList.begin(), DeviceList.end(),
                           [deviceId](const DeviceInfo& d) { return d.deviceId == deviceId; });
    if (it == DeviceList.end()) return false;
    DeviceList.erase(it);
    return true;
}

void SetCurrentConnection(const ConnectInfo& connection) {
    RecordsLockGuard guard;
    CurrentConnection = connection;
}

void ClearCurrentConnection() {
    RecordsLockGuard guard;
    CurrentConnection.Clear();
}

void SetConnected(bool connected) {
    ConnectedFlag.store(connected);
}
