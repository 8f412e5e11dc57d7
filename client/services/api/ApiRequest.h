// The one road of every API call: the worker's compact JSON text goes out
// encrypted in {"Data":"<base64>"} with the client's header block, to the
// primary API host and, when that gives no usable reply, once more to the
// fallback host; the reply envelope {"Ret", "Message", "Data"} is read back
// into an error text (empty on success) and the decrypted payload.
#pragma once

#include <string>

// Registry key of the client's sign-in and account values (current user).
extern const wchar_t kClientRegistryKey[];
// The client's version as sent to the service.
extern const char kClientVersion[];

// API base addresses in use once the status worker has chosen one. Direct
// access only under RecordsLockGuard; the accessors below copy them whole.
extern std::string PrimaryApiHost;
extern std::string SecondaryApiHost;

// "deviceId: ...\r\nappType: win\r\nappVersion: 1.0.5\r\naccessToken: ...\r\n
// Content-Type: application/json" (no CR LF after the last line) for a
// request of sign-in signIn (SignInGeneration when it was asked). The token
// is UserInfo's, else the registry value "token", else empty. False, and no
// block, once that sign-in has ended.
bool BuildRequestHeaders(unsigned signIn, std::string& block);

// PrimaryApiHost, or the first entry of ApiHostList while it is empty; ""
// when there is neither.
std::string GetPrimaryHost();
// SecondaryApiHost, or the last entry of ApiHostList while it is empty; ""
// when there is neither.
std::string GetSecondaryHost();
void SetApiHosts(const std::string& primary, const std::string& secondary);

// Sends body (compact JSON; "" for GET) to host + path + "?r=<unix time>"
// for sign-in signIn, with that sign-in's token. A status outside 200..300,
// no reply or an empty body is retried once on the secondary host with a
// fresh time. Returns the reply body, or "" when no usable reply came (also
// when there is no host at all). Once that sign-in has ended nothing is sent
// and "" returned: the request would carry the next one's token. A stop of
// the calling worker ends the request at once.
std::string ApiRequest(unsigned signIn, const std::string& path, bool isGet, const std::string& body);

// The header block of one sign-in's requests, taken while it lasts, for
// the requests about what one of them began: the close of a connection the
// service granted goes with the token it was granted to, whatever sign-in
// has come since.
struct ApiCredentials {
    std::string headers;
};

// BuildRequestHeaders into credentials; false once that sign-in has ended.
bool TakeApiCredentials(unsigned signIn, ApiCredentials& credentials);

// What a stop of the calling worker does to its request.
enum class OnWorkerStop {
    EndRequest,
    // The request runs to its reply or its time-outs, on both hosts: the
    // service must hear of it (a close) even from a worker stopped on the
    // way out.
    FinishRequest,
    // The try under way runs to its reply or its time-out: the service may
    // act on it all the same, and only the reply names what to undo. A
    // stopped worker starts no other try (a given-up connect must not ask
    // for a second connection).
    FinishTry,
};

// ApiRequest with credentials taken before.
std::string ApiRequestAs(const ApiCredentials& credentials, const std::string& path, bool isGet,
                         const std::string& body, OnWorkerStop onStop = OnWorkerStop::EndRequest);

// Reads a reply of ApiRequest for a worker of one sign-in (SignInGeneration
// read on the window's thread when it was started). Returns "" on success
// (Ret 200; data then holds the decrypted payload), else prefix + the
// reason: "网络错误" for an empty reply, "数据解析异常" for a reply that is
// not an envelope (not UTF-8, not exactly one JSON value, a root that is
// neither object nor null, a "Ret" that is a text or is out of range), else
// the reply's "Message" without control characters but line feeds, cut to
// kMaxServiceMessageChars (a "Ret" that is missing, an array or an object
// reads as 0). Ret 404 or 405 sets expired and forgets the access token in
// memory and in the registry, but only while that sign-in lasts: a late
// rejection of one account's token leaves the next account's alone. message
// receives "Message" whenever "Ret" could be read. reply and data may be one
// string.
std::wstring ParseApiResponseFor(unsigned signIn, const std::string& reply, std::string& data,
                                 const std::wstring& prefix, bool& expired, std::string& message);

// Signs that sign-in out: deletes the registry values "pwd" and "token" and
// resets UserInfo, the lines and the devices, in one step with the check
// (SignOutFor). Does nothing, and returns false, once it has ended.
bool Logout(unsigned signIn);
