// What the service told the client: the signed-in user, the service status,
// the lines, the account's devices and the current tunnel connection, plus a
// few process-wide values. Workers fill them from API replies; windows read
// them after the worker has posted its result.
//
// Workers write while the UI thread may be reading, so every write and every
// copy goes through one lock, RecordsLock(). The writers and copy accessors
// below take it themselves; code that touches a global directly holds a
// RecordsLockGuard for the whole access.
//
// The account's records (the user, the advertisement, the lines and the
// devices) have no writer that does not name the sign-in it writes for: each
// checks, under the lock and in the same step as its write, that the sign-in
// (or the signed-out state a sign-in starts from) still lasts, and writes
// nothing otherwise. A late reply of one sign-in thus never changes the
// next one's records, whatever the worker did between its check and its
// write.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The signed-in user (the "Data" of the /v1/user reply). Texts are UTF-8 as
// received.
struct UserInfo {
    std::string userNumber;
    std::string userType;  // "free" or "vip"
    std::string email;
    bool passwordSet = false;
    int deviceNum = 0;
    std::string defaultLang;
    std::string inviteCode;
    std::string invitationLink;
    std::string createdAt;
    std::string dueTime;
    std::string accessToken;
    int expire = 0;  // 0: membership expired
};

// The service status (the "Data" of the /v1/status reply); the two
// advertisement fields come from the /v1/user reply.
struct StatusInfo {
    int userCancel = 0;
    std::string payUrl;
    std::string serviceUrl;
    std::string lossUrl;
    std::string termsUrl;
    std::string privacyUrl;
    std::string notice;
    std::string noticeUrl;
    std::string winVersion;
    std::string winVersionDesc;
    std::string winVersionUrl;
    std::string winVersionMd5;
    std::wstring adImgPath;  // ProgramDirectory + "cache\" + file name of "adImg"
    std::wstring adimgUrl;   // set together with adImgPath
    std::string mainUrl;
};

// One line (server country); country_id 0 is the automatic line.
struct NodeInfo {
    int country_id = 0;
    std::wstring country_cn_name;
    std::wstring country_en_name;
    std::string test_ip;
    std::string country_icon;  // address of the flag image
    std::wstring iconPath;     // where the flag image lies
    int country_sort = 0;
    std::string longitude;
    std::string latitude;

    void Clear();
};

// One device of the account; current is 1 for the device that asked.
struct DeviceInfo {
    int deviceId = 0;
    std::string deviceOs;
    std::string deviceDetail;
    std::string time;
    int current = 0;
};

// A tunnel connection the service granted (the "Data" of the
// /v1/node/connect reply); each connect keeps its own (ConnectAttempt).
struct ConnectInfo {
    int connectid = 0;  // > 0 once the service has granted the connection
    int nodeid = 0;
    std::wstring name;
    std::string type;
    std::wstring country;
    std::string node_ip;
    std::string protocol;
    std::string linkURL;  // share link of the line
};

typedef std::deque<NodeInfo> NodeInfoList;
typedef std::vector<DeviceInfo> DeviceInfoList;

// The one lock of the records (recursive, so an updater may call accessors).
std::recursive_mutex& RecordsLock();

class RecordsLockGuard {
public:
    RecordsLockGuard() : guard_(RecordsLock()) {}
    RecordsLockGuard(const RecordsLockGuard&) = delete;
    RecordsLockGuard& operator=(const RecordsLockGuard&) = delete;

private:
    std::lock_guard<std::recursive_mutex> guard_;
};

// Process-wide values. Direct access only under RecordsLockGuard. The
// account's lines and devices are not among them: only their ...For writers
// below change them.
extern std::atomic<bool> ConnectedFlag;
extern std::atomic<HANDLE> CoreProcessHandle;  // null while no tunnel program runs
extern std::wstring ProgramDirectory;          // ends in a backslash; set once at start-up
extern std::string DeviceId;                   // set by the first GetDeviceId

// Pointers to the global records, for readers on the UI thread after a
// worker's post. To keep the values, take CopyUserInfo / CopyStatusInfo.
const UserInfo* GetUserInfo();
const StatusInfo* GetStatusInfo();
// The global device list, whose address the device-list worker posts.
const DeviceInfoList* GetDeviceListRecord();

// Copies taken under the lock.
UserInfo CopyUserInfo();
StatusInfo CopyStatusInfo();
NodeInfoList GetFreeNodeList();
NodeInfoList GetVipNodeList();
DeviceInfoList GetDeviceList();
bool IsConnected();

// Which sign-in the account's records belong to: a new number with every
// sign-in and every sign-out. A worker that fetches or changes something of
// the signed-in account reads it before its request and hands nothing over
// once it has changed (the ...For writers below, SignInResults.h), so a late
// reply for one account never reaches the next. A sign-in worker reads it
// likewise: the signed-out state its success ends.
unsigned SignInGeneration();

// The advertisement of a sign-in reply: where its image lies and its link.
struct Advertisement {
    std::wstring imagePath;
    std::wstring link;
};

// A sign-in's store, one step under the lock: false, and nothing written,
// unless the generation is still signedOut (another sign-in, or a
// sign-out, came first: the caller posts nothing). Otherwise the user is
// written, and the advertisement when the reply had one (null: both fields
// keep theirs), and the generation moves on.
bool SignInFor(unsigned signedOut, const UserInfo& user, const Advertisement* advertisement);
// A sign-out of that sign-in: a fresh, empty user, and the account's lines
// and devices go with it; the generation moves on. alsoForget (the
// registry's copy of the sign-in, say) runs under the lock first. False, and
// nothing done, when that sign-in has ended.
bool SignOutFor(unsigned signIn, void (*alsoForget)());
// The status reply's fields; the advertisement fields keep theirs (they
// come with the sign-in reply, not the status reply).
void SetStatusInfo(const StatusInfo& status);
// The account's lines and devices for a worker of one sign-in: nothing is
// written, and false returned, once that sign-in has ended.
bool SetNodeListsFor(unsigned signIn, const NodeInfoList& freeNodes, const NodeInfoList& vipNodes);
bool SetDeviceListFor(unsigned signIn, const DeviceInfoList& devices);
// Removes the first device with this identifier; false when there is none
// or the sign-in has ended.
bool RemoveDeviceFor(unsigned signIn, int deviceId);
// Forgets the access token for a reply that rejected that sign-in's token; a
// later sign-in keeps its own (there is no untied way to forget it). Runs
// alsoForget (the registry's copy, say) under the lock when the token is
// cleared. False when the sign-in has ended.
bool ClearAccessTokenFor(unsigned signIn, void (*alsoForget)());
// The access token a request of one sign-in carries, read with the sign-in
// under the lock, so the check and the read are one: false, and token left
// empty, once that sign-in has ended (its request would carry the next one's
// token). While the record holds no token, storedToken (the registry's copy)
// is read under the lock instead.
bool AccessTokenFor(unsigned signIn, std::string& token, void (*storedToken)(std::string&));
void SetConnected(bool connected);

// Changes the signed-in user in place for a worker of one sign-in, under
// the lock and only while that sign-in lasts:
// UpdateUserInfoFor(signIn, [&](UserInfo& u) { u.email = ...; }). False,
// and change not run, once it has ended.
bool UpdateUserInfoFor(unsigned signIn, const std::function<void(UserInfo&)>& change);
