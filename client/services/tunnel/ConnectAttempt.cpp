#include "client/services/tunnel/ConnectAttempt.h"

#include <json/json.h>

#include "client/services/account/DeviceIdentity.h"

ConnectAttempt::ConnectAttempt(unsigned serial, unsigned signIn, int nodeId)
    : serial_(serial), signIn_(signIn), nodeId_(nodeId)
{
    hasCredentials_ = TakeApiCredentials(signIn, credentials_);
}

bool ConnectAttempt::Grant(const ConnectInfo& connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    connection_ = connection;
    return !givenUp_;
}

ConnectInfo ConnectAttempt::Connection() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connection_;
}

bool ConnectAttempt::OwesClose() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connection_.connectid > 0 && !closeTaken_;
}

int ConnectAttempt::TakeClose()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (connection_.connectid <= 0 || closeTaken_) return 0;
    closeTaken_ = true;
    return connection_.connectid;
}

void ConnectAttempt::GiveUp()
{
    std::lock_guard<std::mutex> guard(lock_);
    givenUp_ = true;
}

bool ConnectAttempt::GivenUp() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return givenUp_;
}

void CloseAttemptConnection(const ConnectAttemptRef& attempt)
{
    if (!attempt) return;
    const int connectid = attempt->TakeClose();
    if (connectid <= 0 || !attempt->HasCredentials()) return;
    Json::Value request;
    request["type"] = 2;
    request["deviceId"] = GetDeviceId();
    request["connectid"] = connectid;
    try {
        ApiRequestAs(attempt->Credentials(), "/v1/node/connect", false, Json::FastWriter().write(request),
                     OnWorkerStop::FinishRequest);
    } catch (...) {
        // Nothing may escape a worker; the notice to the service is best effort.
    }
}

std::unique_ptr<ConnectAttemptRef> AttemptParam(const ConnectAttemptRef& attempt)
{
    return std::unique_ptr<ConnectAttemptRef>(new ConnectAttemptRef(attempt));
}

ConnectAttemptRef TakeAttemptParam(void* param)
{
    const std::unique_ptr<ConnectAttemptRef> taken(static_cast<ConnectAttemptRef*>(param));
    return taken ? *taken : ConnectAttemptRef();
}
