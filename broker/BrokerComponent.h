// The broker component's process-wide state: the connection, the session the log-on opened, the pending
// changes per broker kind, the temporary-uid map and the open store. Every broker object shares it.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "broker/EmbeddedStore.h"
#include "broker/PendingOp.h"

class BrokerComponent
{
public:
    static BrokerComponent &instance();
    // Ends the session in the store when the program ends.
    ~BrokerComponent();

    // Drops the connection, the session and every pending change (tests and a new log-on).
    void reset();

    void setConnection(const QString &protocol, const QString &server, int port, const QString &path,
                       const QString &application);
    QString serverName() const { return m_server; }
    // Whether the store is opened in this process or reached through its owner (the store tool's serve
    // mode, started when none serves the store); takes effect at the next opening.
    enum class StoreRoute { InProcess, Owner };
    void setStoreRoute(StoreRoute route) { m_route = route; }

    // Starts one request to the store: opens it on first use and makes sure its file is still the one
    // opened, once per call of a broker member. Throws StoreError (100012 when the store cannot be reached
    // or was replaced, copied over or removed).
    // The store for a request, looked at first; a commit leaves the look to the store, which looks inside
    // the write lock before it writes anything (lookNow false).
    StoreAccess &request(bool lookNow = true);
    // One call of a broker member: the store file is checked at its first request only, and the call's
    // reads share one read transaction.
    class CallScope
    {
    public:
        CallScope() { ++instance().m_callDepth; }
        ~CallScope()
        {
            if (--instance().m_callDepth == 0)
                instance().endCall();
        }
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;
    };
    // Runs a hook before every request for its lifetime (tests: another program's write between two
    // requests), then the hook it found.
    class RequestHookScope
    {
    public:
        explicit RequestHookScope(std::function<void()> hook)
            : m_previous(std::exchange(instance().m_requestHook, std::move(hook)))
        {
        }
        ~RequestHookScope() { instance().m_requestHook = std::move(m_previous); }
        RequestHookScope(const RequestHookScope &) = delete;
        RequestHookScope &operator=(const RequestHookScope &) = delete;

    private:
        std::function<void()> m_previous;
    };
    // The next request fails with this code (a test-only library's control); reset() forgets it.
    void failNextRequest(int code) { m_failNextRequest = code; }
    // Told the name of every member called on a broker object (tests of call orders); no values.
    void setCallObserver(std::function<void(const QString &)> observer)
    {
        m_callObserver = std::move(observer);
    }
    void noteCall(const QString &call) const
    {
        if (m_callObserver)
            m_callObserver(call);
    }
    bool observesCalls() const { return bool(m_callObserver); }

    // The session opened by the log-on; throws StoreError(100001) without one.
    const EmbeddedStore::Session &session() const;
    // The session as the store holds it now (its user's rights of this moment); one request, read once per
    // call of a broker member. For a commit (lookNow false) the file is not looked at first: the commit looks
    // inside its write lock before it writes anything, and a failure to read the session is told as the
    // file's displacement when it is one.
    EmbeddedStore::Session currentSession(bool lookNow = true);
    bool hasSession() const { return m_session.has_value(); }
    void setSession(const EmbeddedStore::Session &session)
    {
        m_session = session;
        m_callSession.reset();
    }
    // Forgets the session and the pending changes; endSession also ends it in the store.
    void clearSession();
    // Forgets a store whose file is no longer the one it wrote, and the session with it; throws 100012.
    [[noreturn]] void dropDisplacedStore(const QString &why);
    // Drops the store when its file is no longer the one it wrote (a full look); throws 100012 then.
    void refuseIfDisplaced();
    // The failure as the user is told it: SQLite's damage found in the middle of a request, when the store's
    // file is no longer the one it wrote (a file put over it meanwhile), is that displacement (100012), and
    // the store is forgotten as for any displacement.
    StoreError explained(const StoreError &e);
    void endSession();

    const QList<PendingOp> &pending(int kind) const;
    void queue(int kind, const PendingOp &op);
    void clearPending(int kind);
    // Commits the pending changes of a kind; they are dropped whether the commit succeeds or not.
    void submit(int kind);
    // Commits the given changes at once in their own transaction, leaving the pending changes alone.
    void commitNow(int kind, const QList<PendingOp> &ops);

    QString resolveUid(const QString &uid) const;

    // Reads that see the session's pending inserts, updates and deletes.
    RowPtr findElement(const QString &uid);
    QList<RowPtr> children(const QString &parentUid, const QList<int> &rootTypes);

private:
    BrokerComponent() = default;
    // What the pending changes of every kind make of the store's rows, kept up to date as changes queue.
    struct Overlay {
        QHash<QString, RowPtr> inserts; // by temporary uid
        QList<QString> insertOrder;
        QHash<QString, QList<std::pair<QString, QString>>> updates; // by resolved uid
        QSet<QString> deleted;
        bool isEmpty() const { return inserts.isEmpty() && updates.isEmpty() && deleted.isEmpty(); }
    };
    void addToOverlay(const PendingOp &op);
    void rebuildOverlay();

    QString m_server;
    bool m_connected = false;
    std::function<void()> m_requestHook;
    std::optional<int> m_failNextRequest;
    std::function<void(const QString &)> m_callObserver;
    std::unique_ptr<StoreAccess> m_store;
    StoreRoute m_route = StoreRoute::Owner;
    void endCall();
    int m_callDepth = 0;
    bool m_storeChecked = false;
    bool m_readBegun = false; // the call opened a read transaction
    std::optional<EmbeddedStore::Session> m_session;
    std::optional<EmbeddedStore::Session> m_callSession; // as the store held it at this call's first look
    QHash<int, QList<PendingOp>> m_pending;
    Overlay m_overlay;
    QHash<QString, QString> m_tempMap;
};
