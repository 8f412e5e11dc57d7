/*
 * Runs the account operations as workers: each takes over its parameter, sends one request through
 * CallApi and posts success or failure to a window. The workers of a signed-in account carry that
 * sign-in's number through each step: it is checked before sending, then handed to the call, the
 * record update and the post, so a late reply cannot reach the next account. Shared records are
 * changed before success is posted, so that the handler finds them current. The password reset
 * belongs to no sign-in and posts to the login window without that guard.
 */
#include "client/services/account/AccountWorkers.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

#include "client/services/api/ApiRequest.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"

namespace {

// Lead-ins for failure texts, handed to the reply parser with each call. Password and e-mail
// changes share this one.
const wchar_t kSetPrefix[] = L"设置失败：";
const wchar_t kCancelPrefix[] = L"注销失败：";
const wchar_t kDeviceListPrefix[] = L"设备列表获取失败：";
const wchar_t kDeviceOfflinePrefix[] = L"删除设备失败：";
const wchar_t kForgotPrefix[] = L"找回失败：";

// What one call came to. The workers test error alone to tell success from failure; expired only
// refines a failure.
struct ApiOutcome {
    std::wstring error;  // empty on success
    bool expired = false;
    std::string data;     // the decrypted payload on success
    std::string message;  // the reply's "Message"
    // Successful posts carry 0 too, so it is the handler chosen, not this code, that tells the
    // window whether the call failed.
    int FailureCode() const { return expired ? 400 : 0; }
};

// signIn: SignInGeneration when the worker began; a rejected token is
// forgotten only while that sign-in lasts.
ApiOutcome CallApi(unsigned signIn, const char* path, bool isGet, const Json::Value* request, const wchar_t* prefix)
{
    std::string body;
    // Without a request, as for the device list, the body stays empty.
    if (request) {
        Json::FastWriter writer;
        body = writer.write(*request);
    }
    ApiOutcome out;
    out.data = ApiRequest(signIn, path, isGet, body);
    // out.data is both input and output here: it goes in as the raw reply and, on success, comes
    // back as the payload.
    out.error = ParseApiResponseFor(signIn, out.data, out.data, prefix, out.expired, out.message);
    return out;
}

// A request of a sign-in that has ended would go out with the next one's
// token: it is not sent.
bool SignInLasts(unsigned signIn)
{
    return SignInGeneration() == signIn;
}

// Takes over a heap text parameter: copied, then freed.
std::wstring TakeWideString(void* param)
{
    std::wstring* text = static_cast<std::wstring*>(param);
    // A missing parameter reads as an empty text, so the caller needs no check of its own.
    std::wstring copy = text ? *text : std::wstring();
    DeleteWideString(text);
    return copy;
}

}  // namespace

void DeleteWideString(std::wstring* text)
{
    delete text;
}

bool ReadDeviceList(const Json::Value& data, DeviceInfoList& devices)
{
    // Cleared before any check, so an early return leaves no rows of a previous list behind.
    devices.clear();
    // A reply without "Data" reads as null: an empty list.
    if (data.isNull()) return true;
    if (!data.isObject()) return false;
    const Json::Value& list = data["device_list"];
    if (!list.isNull() && !list.isArray()) return false;
    try {
        // A null list gives no rounds, so an absent "device_list" ends as an empty list and true.
        for (const Json::Value& element : list) {
            if (!element.isObject()) return false;
            DeviceInfo device;
            device.deviceId = JsonToInt(element["deviceId"]);
            device.deviceOs = JsonToString(element["deviceOs"]);
            device.deviceDetail = JsonToString(element["deviceDetail"]);
            device.time = JsonToString(element["time"]);
            device.current = JsonToInt(element["current"]);
            devices.push_back(device);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ChangePasswordWorker(void* param)
{
    // Owned from here on: each return below also frees the passwords.
    std::unique_ptr<PasswordChange> change(static_cast<PasswordChange*>(param));
    if (!change || !SignInLasts(change->signIn)) return;
    const unsigned signIn = change->signIn;
    Json::Value request;
    request["oldPassword"] = WideToUtf8(change->oldPassword);
    request["newPassword"] = WideToUtf8(change->newPassword);
    request["deviceId"] = GetDeviceId();
    const ApiOutcome out = CallApi(signIn, "/v1/user/password", false, &request, kSetPrefix);
    if (!out.error.empty()) {
        PostSignInTextTo(SetPwdWndInstance, signIn, &CSetPwdWndPort::OnPasswordChangeFailed, out.FailureCode(),
                         out.error);
        return;
    }
    // The record is the next account's once this sign-in has ended.
    if (!UpdateUserInfoFor(signIn, [](UserInfo& user) { user.passwordSet = true; })) return;
    // Posted only after passwordSet is stored, so a handler that reads the record sees the new
    // state.
    PostSignInResultTo(SetPwdWndInstance, signIn, &CSetPwdWndPort::OnPasswordChanged, 0, nullptr, false);
}

void BindEmailWorker(void* param)
{
    std::unique_ptr<EmailChange> change(static_cast<EmailChange*>(param));
    if (!change || !SignInLasts(change->signIn)) return;
    const unsigned signIn = change->signIn;
    // Converted once: the text sent and the text stored in the record on success cannot differ.
    const std::string email = WideToUtf8(change->address);
    Json::Value request;
    request["email"] = email;
    request["deviceId"] = GetDeviceId();
    const ApiOutcome out = CallApi(signIn, "/v1/user/email", false, &request, kSetPrefix);
    if (!out.error.empty()) {
        PostSignInTextTo(SetEmailWndInstance, signIn, &CSetEmailWndPort::OnBindEmailFailed, out.FailureCode(),
                         out.error);
        return;
    }
    // The address enters the record only after the service has accepted it. If the sign-in ended
    // during the call, the worker stops without a message.
    if (!UpdateUserInfoFor(signIn, [&email](UserInfo& user) { user.email = email; })) return;
    PostSignInResultTo(SetEmailWndInstance, signIn, &CSetEmailWndPort::CloseWithOk, 0, nullptr, false);
}

// Changes no local record itself; what follows a cancelled account is left to OnAccountCancelled.
void CancelAccountWorker(void* param)
{
    const unsigned signIn = SignInOfParam(param);
    if (!SignInLasts(signIn)) return;
    Json::Value request;
    request["action"] = "cancel";
    request["deviceId"] = GetDeviceId();
    const ApiOutcome out = CallApi(signIn, "/v1/user/cancel", false, &request, kCancelPrefix);
    if (!out.error.empty()) {
        PostSignInText(signIn, &CMainWndPort::OnAccountCancelFailed, out.FailureCode(), out.error);
        return;
    }
    PostSignInResult(signIn, &CMainWndPort::OnAccountCancelled, 0, nullptr, false);
}

void DeviceListWorker(void* param)
{
    const unsigned signIn = SignInOfParam(param);
    if (!SignInLasts(signIn)) return;
    // Both device workers use this path: as a GET it lists the devices, with a request body it
    // signs one out.
    const ApiOutcome out = CallApi(signIn, "/v1/device", true, nullptr, kDeviceListPrefix);
    if (!out.error.empty()) {
        PostSignInText(signIn, &CMainWndPort::OnDeviceListFailed, out.FailureCode(), out.error);
        return;
    }
    Json::Value data;
    // Filled locally and handed over only when whole, because ReadDeviceList can stop halfway with
    // some rows already added.
    DeviceInfoList devices;
    // Unreadable JSON and JSON of the wrong shape end alike, with code 0, since neither says that
    // the sign-in has expired.
    if (!ParseReplyData(out.data, data) || !ReadDeviceList(data, devices)) {
        // The list keeps what it had.
        PostSignInText(signIn, &CMainWndPort::OnDeviceListFailed, 0,
                       std::wstring(kDeviceListPrefix) + kDataParseErrorText);
        return;
    }
    // Another account by now: the shared list is its own.
    if (!SetDeviceListFor(signIn, devices)) return;
    // The message is a pointer to the shared record squeezed into the text parameter's type. It is
    // not a heap text, so the handler must cast it back and not delete it.
    PostSignInResult(signIn, &CMainWndPort::OnDeviceListOk, 0,
                     reinterpret_cast<std::wstring*>(const_cast<DeviceInfoList*>(GetDeviceListRecord())), false);
}

void DeviceOfflineWorker(void* param)
{
    std::unique_ptr<DeviceRemoval> removal(static_cast<DeviceRemoval*>(param));
    if (!removal || !SignInLasts(removal->signIn)) return;
    const unsigned signIn = removal->signIn;
    const int deviceId = removal->deviceId;
    char idText[64] = {};
    std::snprintf(idText, sizeof(idText), "%d", deviceId);
    Json::Value request;
    // Two different identifiers travel here: "offline" names the device to sign out by its number
    // in the list, as text (42 goes out as "42"), while "deviceId" is this machine's own MD5
    // identifier.
    request["offline"] = idText;
    request["deviceId"] = GetDeviceId();
    request["appType"] = "win";
    request["appVersion"] = kClientVersion;
    const ApiOutcome out = CallApi(signIn, "/v1/device", false, &request, kDeviceOfflinePrefix);
    if (!out.error.empty()) {
        // An expired sign-in bypasses the removal's failure handler and forces a logout, with a
        // heap copy of the text. The other branch can therefore pass a plain 0.
        if (out.expired)
            PostForcedLogout(signIn, new std::wstring(out.error));
        else
            PostSignInText(signIn, &CMainWndPort::OnDeviceRemoveFailed, 0, out.error);
        return;
    }
    // Takes the row out of the local list instead of fetching the list again, and does so before
    // the window is told.
    RemoveDeviceFor(signIn, deviceId);
    // The pointer is the id itself: device 42 arrives as the address value 42, to be cast back and
    // never dereferenced or deleted.
    PostSignInResult(signIn, &CMainWndPort::OnDeviceRemoved, 0,
                     reinterpret_cast<std::wstring*>(static_cast<intptr_t>(deviceId)), false);
}

void ForgotPasswordWorker(void* param)
{
    Json::Value request;
    // The account text is freed here, before the call, so no outcome of the request can leak it.
    request["email"] = WideToUtf8(TakeWideString(param));
    // The login window hands over no sign-in, so the number current at this moment is passed on.
    const ApiOutcome out = CallApi(SignInGeneration(), "/v1/user/forgot", false, &request, kForgotPrefix);
    if (!out.error.empty()) {
        PostHeapText(LoginWndInstance, &CLoginWndPort::OnForgotPasswordFailed, out.FailureCode(), out.error);
        return;
    }
    PostHeapText(LoginWndInstance, &CLoginWndPort::OnForgotPasswordSent, 0, Utf8ToWide(out.message));
}
