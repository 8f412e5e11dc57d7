// The system proxy is one setting for the user, and two clients may live at
// once for a moment: one that ends (its window gone, its workers draining)
// while the user starts the next. The client that started last owns the
// setting; a client that is no longer its owner never writes it, so an
// earlier client's last acts cannot take down a later client's proxy.
// Processes that never claim it (tools, tests) write it as before.
#pragma once

// Makes this process the owner, from now on: called once at start-up, once
// the process is sure to be the running client, before its first write.
void ClaimSystemProxy();

// Held around one write of the proxy setting. MayWrite is false once another
// client has claimed the setting after this one; a write allowed is counted
// until the turn ends, and a client that claims the setting waits (bounded)
// for the writes counted, so none of the earlier owner's lands after it.
// Writes of one process never wait for each other.
class ProxyWriteTurn {
public:
    ProxyWriteTurn();
    ~ProxyWriteTurn();
    ProxyWriteTurn(const ProxyWriteTurn&) = delete;
    ProxyWriteTurn& operator=(const ProxyWriteTurn&) = delete;

    bool MayWrite() const { return mayWrite_; }

private:
    bool counted_ = false;
    bool mayWrite_ = true;
};
