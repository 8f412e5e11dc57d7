// One connect the main window started, and what it begins outside its
// thread: the connection the service grants it and the one close that
// connection is owed. The window makes it when it starts the connect
// worker and keeps it while the connect runs or its tunnel is up; the
// worker, the disconnection that takes the tunnel down and a way out that
// gives the connect up hold the same object. Whichever of them takes the
// close sends it, once, with the credentials of the sign-in the connection
// was granted to, so it is neither sent twice nor lost in any order of
// results, stops and ways out, and it still goes out after a sign-out.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "client/services/account/ServiceRecords.h"
#include "client/services/api/ApiRequest.h"

class ConnectAttempt {
public:
    // For that sign-in (SignInGeneration on the window's thread), whose
    // credentials are taken now; serial tells the window's connects apart.
    ConnectAttempt(unsigned serial, unsigned signIn, int nodeId);
    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

    unsigned Serial() const { return serial_; }
    unsigned SignIn() const { return signIn_; }
    // The chosen line's node id (country_id).
    int NodeId() const { return nodeId_; }
    // False when the sign-in had ended already: nothing may be sent for it.
    bool HasCredentials() const { return hasCredentials_; }
    const ApiCredentials& Credentials() const { return credentials_; }

    // The connect worker: the connection record the service's reply named
    // (what could be read of it). False when the connect was given up
    // meanwhile: the caller then closes it (CloseAttemptConnection).
    bool Grant(const ConnectInfo& connection);
    ConnectInfo Connection() const;
    // A connection was granted and nobody has taken its close yet.
    bool OwesClose() const;
    // The close, taken once: the connection's id when it was granted and
    // its close not taken before, else 0.
    int TakeClose();
    // The close taken has been sent and answered, or could not be sent:
    // whoever waits for it goes on.
    void CloseSettled();
    // Waits (at most ms, in slices that look at the calling worker's stop)
    // while a close taken has not settled; true when none is under way.
    bool WaitForClose(unsigned long ms);
    // The connect is given up (a way out, the session's end, a stopped
    // worker): a grant that comes later is closed by whoever receives it.
    void GiveUp();
    bool GivenUp() const;

    // The window's attempt before this one, whose connection's close this
    // connect waits for (bounded) before it asks the service: the service
    // may allow a device one connection. Taken once, by the connect worker,
    // so attempts never hold a chain of their predecessors.
    void Follow(const std::shared_ptr<ConnectAttempt>& previous);
    std::shared_ptr<ConnectAttempt> TakePrevious();

private:
    const unsigned serial_;
    const unsigned signIn_;
    const int nodeId_;
    ApiCredentials credentials_;
    bool hasCredentials_ = false;

    mutable std::mutex lock_;
    std::condition_variable closeSettled_;
    ConnectInfo connection_;
    bool givenUp_ = false;
    bool closeTaken_ = false;
    bool closeDone_ = false;
    std::shared_ptr<ConnectAttempt> previous_;
};

// What the window's workers are handed for a tunnel: the attempt whose
// connection it is (null: none).
typedef std::shared_ptr<ConnectAttempt> ConnectAttemptRef;

// Sends the close (type 2) of the attempt's connection when it owes one,
// taking it, with the attempt's credentials; a stop of the calling worker
// does not end the request. The reply is not read: the local tunnel is down
// whatever the service says. Nothing for a null attempt.
void CloseAttemptConnection(const ConnectAttemptRef& attempt);
// The second half of it, for a worker that took the close (TakeClose) before
// it let the window go on: sends the close of connectid (nothing for 0) and
// settles it.
void SendTakenClose(const ConnectAttemptRef& attempt, int connectid);

// A worker's heap parameter of a tunnel's attempt, as StartThread takes it
// (the worker takes it back with TakeAttemptParam, which frees it).
std::unique_ptr<ConnectAttemptRef> AttemptParam(const ConnectAttemptRef& attempt);
ConnectAttemptRef TakeAttemptParam(void* param);
