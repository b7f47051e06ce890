// Store owners hosted in threads of a test program: every store the program's clients need is served by an
// owner of its own in this process instead of a process of the store tool. The earlier start comes back
// when it ends, after every owner it started has ended.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class EmbeddedStore;

class HostedStoreOwners
{
public:
    // idleMs: how long an owner serves after its last client left.
    explicit HostedStoreOwners(int idleMs);
    ~HostedStoreOwners();
    HostedStoreOwners(const HostedStoreOwners &) = delete;
    HostedStoreOwners &operator=(const HostedStoreOwners &) = delete;

    // Runs the job on the store of the hosted owner that serves the path, between two of its requests; false
    // when none serves it.
    static bool runInside(const QString &storePath, const std::function<void(EmbeddedStore &)> &job);
    // Waits until no hosted owner serves the store at the path (its clients left and its idle time ran
    // out), so that the file can be opened by itself; false after timeoutMs.
    static bool waitForEnd(const QString &storePath, int timeoutMs = 10000);
    // Waits until no hosted owner serves any store; false after timeoutMs.
    static bool waitForAllEnded(int timeoutMs = 10000);
    // Ends every hosted owner now (its clients are cut off) and waits for their threads.
    static void stopAll();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
