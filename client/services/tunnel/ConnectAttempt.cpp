/*
 * Tracks one connect from its grant to the close it owes, keeping the changing state under one
 * mutex. Grant stores the connection, TakeClose hands its id to a single caller, and
 * SendTakenClose sends the request and then settles it, which wakes a later connect waiting in
 * WaitForClose.
 */
#include "client/services/tunnel/ConnectAttempt.h"

#include <algorithm>
#include <chrono>

#include <json/json.h>

#include "client/services/account/DeviceIdentity.h"
#include "client/services/common/WorkerThreads.h"

ConnectAttempt::ConnectAttempt(unsigned serial, unsigned signIn, int nodeId)
    : serial_(serial), signIn_(signIn), nodeId_(nodeId)
{
    hasCredentials_ = TakeApiCredentials(signIn, credentials_);
}

bool ConnectAttempt::Grant(const ConnectInfo& connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Stored even after GiveUp, because the caller that gets false still needs the id for the
    // close.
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
    // Test and mark share one lock: of two callers racing for connection 7, one gets 7 and the
    // other 0.
    if (connection_.connectid <= 0 || closeTaken_) return 0;
    closeTaken_ = true;
    return connection_.connectid;
}

void ConnectAttempt::CloseSettled()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        closeDone_ = true;
    }
    closeSettled_.notify_all();
}

bool ConnectAttempt::WaitForClose(unsigned long ms)
{
    // Slices, so a connect given up meanwhile does not wait on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> guard(lock_);
    // A close nobody has taken does not count as under way, so the wait then returns true at once.
    while (closeTaken_ && !closeDone_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end || WorkerStopRequested()) return false;
        // The last slice shrinks to the time left: 250 ms is waited as 100, 100 and 50. The lock
        // is released meanwhile, so CloseSettled can get in.
        const auto slice = std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(100));
        closeSettled_.wait_for(guard, slice);
    }
    return true;
}

void ConnectAttempt::Follow(const std::shared_ptr<ConnectAttempt>& previous)
{
    std::lock_guard<std::mutex> guard(lock_);
    previous_ = previous;
}

std::shared_ptr<ConnectAttempt> ConnectAttempt::TakePrevious()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::shared_ptr<ConnectAttempt> taken;
    // The swap leaves previous_ null, so a second call gets null and the older attempt can be
    // freed.
    taken.swap(previous_);
    return taken;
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
    SendTakenClose(attempt, attempt->TakeClose());
}

void SendTakenClose(const ConnectAttemptRef& attempt, int connectid)
{
    if (!attempt || connectid <= 0) return;
    if (attempt->HasCredentials()) {
        try {
            Json::Value request;
            request["type"] = 2;
            request["deviceId"] = GetDeviceId();
            request["connectid"] = connectid;
            ApiRequestAs(attempt->Credentials(), "/v1/node/connect", false, Json::FastWriter().write(request),
                         OnWorkerStop::FinishRequest);
        } catch (...) {
            // Nothing may escape a worker; the notice to the service is best effort.
        }
    }
    // Reached without credentials and after an exception too; otherwise a waiting connect would
    // sit out its whole limit.
    attempt->CloseSettled();
}

std::unique_ptr<ConnectAttemptRef> AttemptParam(const ConnectAttemptRef& attempt)
{
    return std::unique_ptr<ConnectAttemptRef>(new ConnectAttemptRef(attempt));
}

ConnectAttemptRef TakeAttemptParam(void* param)
{
    const std::unique_ptr<ConnectAttemptRef> taken(static_cast<ConnectAttemptRef*>(param));
    // The heap reference is freed on return, while the returned copy keeps the attempt alive.
    return taken ? *taken : ConnectAttemptRef();
}
