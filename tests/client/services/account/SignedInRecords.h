// Shortcuts of the tests to the account's records: a sign-in, a sign-out,
// the account's lines and devices and a change of its user, each made
// through the writers tied to a sign-in, for the state the records are in
// now, as a worker of that state would.
#pragma once

#include <functional>

#include "client/services/account/ServiceRecords.h"

namespace recordstest {

// A sign-in as user, with that advertisement (null: the fields keep theirs).
inline void SignInAs(const UserInfo& user, const Advertisement* advertisement = nullptr)
{
    RecordsLockGuard guard;
    SignInFor(SignInGeneration(), user, advertisement);
}

// The user signed in again, now with this advertisement.
inline void SignInAgainWithAdvertisement(const std::wstring& imagePath, const std::wstring& link)
{
    RecordsLockGuard guard;
    const Advertisement advertisement{imagePath, link};
    SignInFor(SignInGeneration(), CopyUserInfo(), &advertisement);
}

// A sign-out: an empty user, no lines and no devices.
inline void SignOut()
{
    RecordsLockGuard guard;
    SignOutFor(SignInGeneration(), nullptr);
}

// The signed-in account's lines and devices.
inline void GiveLines(const NodeInfoList& freeNodes, const NodeInfoList& vipNodes)
{
    RecordsLockGuard guard;
    SetNodeListsFor(SignInGeneration(), freeNodes, vipNodes);
}

inline void GiveDevices(const DeviceInfoList& devices)
{
    RecordsLockGuard guard;
    SetDeviceListFor(SignInGeneration(), devices);
}

// A change of the signed-in user in place (its token, say).
inline void ChangeUser(const std::function<void(UserInfo&)>& change)
{
    RecordsLockGuard guard;
    UpdateUserInfoFor(SignInGeneration(), change);
}

}  // namespace recordstest
