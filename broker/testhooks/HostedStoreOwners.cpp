/*
 * Runs store owners in threads of this process and keeps them in one process-wide registry. The
 * constructor installs a hook that adds an entry and starts its thread; the thread serves until
 * idle or stopped, then marks its entry ended and wakes the waiters. A thread cannot join itself,
 * so ended entries are joined and erased later by the next start, waitForAllEnded or stopAll. The
 * registry's lock guards the entries throughout.
 */
#include "broker/testhooks/HostedStoreOwners.h"

#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <openssl/crypto.h>
#include <optional>
#include <thread>
#include <vector>

#include "broker/StoreClient.h"
#include "broker/StoreOwner.h"

namespace
{
struct Hosted {
    QString path;
    std::shared_ptr<StoreOwner> owner;
    std::thread thread;
    // Set by the owner's thread as its last step under the lock; owner is null from then on.
    bool ended = false;
};

struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    // A list, because each thread keeps a reference to its own entry, which must stay valid while
    // others are added or erased.
    std::list<Hosted> owners;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Joins the threads of owners that ended (with the lock held).
void reapEnded(std::list<Hosted> &owners)
{
    for (auto it = owners.begin(); it != owners.end();) {
        if (it->ended) {
            // Joining under the lock cannot deadlock: the thread set ended while holding it, and
            // does not need it again.
            it->thread.join();
            it = owners.erase(it);
        } else
            ++it;
    }
}
} // namespace

struct HostedStoreOwners::State {
    std::optional<StoreOwnerHooksScope> hooks;
};

HostedStoreOwners::HostedStoreOwners(int idleMs) : m_state(std::make_unique<State>())
{
    registry(); // made first, so that it outlives an object of static duration
    // The owners' threads may still end after the program's main returned: the crypto library keeps its
    // state to the end rather than clean it up under them.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    m_state->hooks.emplace(StoreOwnerHooks{[idleMs](const QString &storePath) {
        Registry &r = registry();
        const std::lock_guard<std::mutex> held(r.lock);
        reapEnded(r.owners);
        Hosted &h = r.owners.emplace_back();
        h.path = QFileInfo(storePath).absoluteFilePath();
        h.owner = std::make_shared<StoreOwner>(storePath);
        // The lock is held until h.thread is assigned, and the new thread needs it to set ended,
        // so reapEnded never meets an ended entry without a thread to join. The captured copy of
        // owner keeps the object alive after the entry's pointer is reset.
        h.thread = std::thread([&h, owner = h.owner, idleMs] {
            owner->start();
            owner->serve(idleMs);
            Registry &reg = registry();
            const std::lock_guard<std::mutex> done(reg.lock);
            h.owner.reset();
            h.ended = true;
            reg.changed.notify_all();
        });
    }});
}

HostedStoreOwners::~HostedStoreOwners()
{
    // The hook goes first, so that this object's hook starts no further owner while stopAll waits.
    m_state->hooks.reset();
    stopAll();
}

bool HostedStoreOwners::runInside(const QString &storePath, const std::function<void(EmbeddedStore &)> &job)
{
    const QString path = QFileInfo(storePath).absoluteFilePath();
    // The owners are copied so that the job runs without the lock, which an ending owner needs;
    // the shared pointers keep them alive meanwhile. More than one can match when an old owner has
    // not yet marked its end, so each is tried until one takes the job.
    std::vector<std::shared_ptr<StoreOwner>> serving;
    {
        Registry &r = registry();
        const std::lock_guard<std::mutex> held(r.lock);
        for (const Hosted &h : r.owners)
            if (h.path == path && !h.ended)
                serving.push_back(h.owner);
    }
    for (const auto &owner : serving)
        if (owner->runInside(job))
            return true;
    return false;
}

bool HostedStoreOwners::waitForEnd(const QString &storePath, int timeoutMs)
{
    const QString path = QFileInfo(storePath).absoluteFilePath();
    Registry &r = registry();
    std::unique_lock<std::mutex> held(r.lock);
    return r.changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Hosted &h : r.owners)
            if (h.path == path && !h.ended)
                return false;
        return true;
    });
}

bool HostedStoreOwners::waitForAllEnded(int timeoutMs)
{
    Registry &r = registry();
    std::unique_lock<std::mutex> held(r.lock);
    const bool ended = r.changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Hosted &h : r.owners)
            if (!h.ended)
                return false;
        return true;
    });
    // Also done after a timeout, as it touches only the entries that have ended.
    reapEnded(r.owners);
    return ended;
}

void HostedStoreOwners::stopAll()
{
    Registry &r = registry();
    std::unique_lock<std::mutex> held(r.lock);
    for (Hosted &h : r.owners)
        if (h.owner)
            h.owner->stop();
    // Waiting releases the lock, which the stopped threads need to record their end. There is no
    // timeout here.
    r.changed.wait(held, [&r] {
        for (const Hosted &h : r.owners)
            if (!h.ended)
                return false;
        return true;
    });
    reapEnded(r.owners);
}
