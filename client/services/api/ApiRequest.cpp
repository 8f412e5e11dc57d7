/*
 * Carries an API call from a sign-in's credentials to a parsed result. ApiRequest first takes the
 * header block and hands it to ApiRequestAs, so both tries carry the same token even if the
 * sign-in changes between them. The text that comes back goes to ParseApiResponseFor, which turns
 * it into an error text or a payload. The host strings are shared between threads, so the
 * accessors copy them under RecordsLockGuard. Registry clean-up is passed as a callback to the
 * functions that check the sign-in number.
 */
#include "client/services/api/ApiRequest.h"

#include <windows.h>

#include "client/services/api/ApiEnvelope.h"
#include "client/services/api/ApiHosts.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/api/PayloadCipher.h"
#include "client/services/common/Registry.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"
#include "client/services/common/WorkerThreads.h"

const wchar_t kClientRegistryKey[] = L"Software\\Vexa VPN";
const char kClientVersion[] = "1.0.5";

std::string PrimaryApiHost;
std::string SecondaryApiHost;

namespace {

const wchar_t kNetworkError[] = L"网络错误";
const wchar_t kParseError[] = L"数据解析异常";

// Leaves token as it was when the registry value cannot be read.
void StoredToken(std::string& token)
{
    std::wstring stored;
    if (ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"token", REG_SZ, stored)) token = WideToUtf8(stored);
}

// One attempt. Without a host there is nothing to send: it fails like a
// connection that could not be made.
int SendOnce(CHttpClient& client, const std::string& host, const std::string& path, int type,
             const std::string& headers, std::string& reply)
{
    // A failed first try leaves libcurl's error text here; it must not outlive a second try that
    // has no host.
    reply.clear();
    if (host.empty()) return 0;
    // The "?r=" is appended as is, so path must bring no query of its own.
    const std::string url = host + path + "?r=" + UnixTimeString();
    return client.Request(url, type, reply, headers.c_str(), std::wstring());
}

// Both tests count: a failed transfer gives status 0 with an error text in reply, and a 204 gives
// a good status with no text.
bool Usable(int status, const std::string& reply)
{
    return status >= 200 && status <= 300 && !reply.empty();
}

}  // namespace

bool BuildRequestHeaders(unsigned signIn, std::string& block)
{
    block.clear();
    std::string token;
    if (!AccessTokenFor(signIn, token, &StoredToken)) return false;
    // The transport splits this block at CR, LF and ";", so a value must hold none of them.
    block += "deviceId: " + GetDeviceId() + "\r\n";
    block += "appType: win\r\n";
    block += std::string("appVersion: ") + kClientVersion + "\r\n";
    block += "accessToken: " + token + "\r\n";
    block += "Content-Type: application/json";
    return true;
}

std::string GetPrimaryHost()
{
    RecordsLockGuard guard;
    if (!PrimaryApiHost.empty()) return PrimaryApiHost;
    return ApiHostList.empty() ? std::string() : ApiHostList.front();
}

std::string GetSecondaryHost()
{
    RecordsLockGuard guard;
    if (!SecondaryApiHost.empty()) return SecondaryApiHost;
    // With a single entry back() is also front(), and the retry goes to the same host again.
    return ApiHostList.empty() ? std::string() : ApiHostList.back();
}

void SetApiHosts(const std::string& primary, const std::string& secondary)
{
    // An empty string puts its getter back on ApiHostList. A request under way reads the secondary
    // host only when it retries, so it may already use the new one.
    RecordsLockGuard guard;
    PrimaryApiHost = primary;
    SecondaryApiHost = secondary;
}

std::string ApiRequest(unsigned signIn, const std::string& path, bool isGet, const std::string& body)
{
    ApiCredentials credentials;
    // An ended sign-in looks like a failed request: ParseApiResponseFor reports the empty string
    // as kNetworkError.
    if (!TakeApiCredentials(signIn, credentials)) return std::string();
    return ApiRequestAs(credentials, path, isGet, body);
}

bool TakeApiCredentials(unsigned signIn, ApiCredentials& credentials)
{
    return BuildRequestHeaders(signIn, credentials.headers);
}

std::string ApiRequestAs(const ApiCredentials& credentials, const std::string& path, bool isGet,
                         const std::string& body, OnWorkerStop onStop)
{
    // Built as text: base64 needs no escaping.
    const std::string envelope = "{\"Data\":\"" + AesEncryptBase64(body, std::string(ApiAesKey), ApiAesIv) + "\"}";
    const int type = isGet ? HTTP_REQUEST_GET : HTTP_REQUEST_POST;

    CHttpClient client;
    client.Init(nullptr);
    // Must follow Init, which creates the handle and switches the abort on; without a handle this
    // call does nothing.
    if (onStop != OnWorkerStop::EndRequest) client.GoOnWhenStopped();
    // A GET carries no body; the envelope stays alive until Cleanup.
    if (!isGet) client.SetPostData(envelope);

    std::string reply;
    int status = SendOnce(client, GetPrimaryHost(), path, type, credentials.headers, reply);
    // Read after the first try, so a stop that came during it counts. Under EndRequest a second
    // try may still start, but the progress callback aborts it.
    const bool anotherTry = onStop != OnWorkerStop::FinishTry || !WorkerStopRequested();
    if (!Usable(status, reply) && anotherTry)
        status = SendOnce(client, GetSecondaryHost(), path, type, credentials.headers, reply);
    client.Cleanup();
    // On failure reply may hold an error text or an error page, which must not reach the envelope
    // parser.
    return Usable(status, reply) ? reply : std::string();
}

namespace {

// Also used alone for a rejected token, where "pwd" stays stored.
void DeleteStoredToken()
{
    DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"token");
}

void ForgetStoredSignIn()
{
    DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"pwd");
    DeleteStoredToken();
}

}  // namespace

std::wstring ParseApiResponseFor(unsigned signIn, const std::string& reply, std::string& data,
                                 const std::wstring& prefix, bool& expired, std::string& message)
{
    expired = false;
    if (reply.empty()) return prefix + kNetworkError;
    Envelope envelope;
    const EnvelopeRead read = ReadEnvelope(reply, envelope);  // reply and data may be one string
    if (read == EnvelopeRead::kBroken) return prefix + kParseError;
    message = envelope.message;
    if (read == EnvelopeRead::kOk) {
        // Swapped only after the envelope has been read; if data and reply are one string, reply
        // changes here too.
        data.swap(envelope.data);
        return std::wstring();
    }
    const std::wstring error = prefix + Utf8ToWide(envelope.message);
    // These are "Ret" values inside a usable reply. An HTTP status of 404 fails Usable and arrives
    // as an empty reply, so it never expires the sign-in.
    if (envelope.code == 404 || envelope.code == 405) {
        expired = true;
        ClearAccessTokenFor(signIn, &DeleteStoredToken);
    }
    return error;
}

bool Logout(unsigned signIn)
{
    // The check, the registry's and the records' reset are one step: no
    // sign-in comes in between.
    return SignOutFor(signIn, &ForgetStoredSignIn);
}
