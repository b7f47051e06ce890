// The broker component's process-wide state: the connection, the session the log-on opened, the pending
// changes per broker kind, the temporary-uid map and the open store. Every broker object shares it.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "EmbeddedStore.h"
#include "PendingOp.h"

class BrokerComponent
{
public:
    static BrokerComponent &instance();

    // Drops the connection, the session and every pending change (tests and a new log-on).
    void reset();

    void setConnection(const QString &protocol, const QString &server, int port, const QString &path,
                       const QString &application);
    QString serverName() const { return m_server; }

    // Starts one request to the store: consumes an armed failure, opens the store on first use.
    // Throws StoreError (100012 when the store cannot be reached).
    EmbeddedStore &request();
    void failNextRequest(const QString &code) { m_failNext = code; }

    // The session opened by the log-on; throws StoreError(100001) without one.
    const EmbeddedStore::Session &session() const;
    bool hasSession() const { return m_session.has_value(); }
    void setSession(const EmbeddedStore::Session &session) { m_session = session; }
    void clearSession();

    QList<PendingOp> &pending(int kind) { return m_pending[kind]; }
    // Commits the pending changes of a kind; they are dropped whether the commit succeeds or not.
    void submit(int kind);
    // Commits the given changes at once in their own transaction, leaving the pending changes alone.
    void commitNow(int kind, const QList<PendingOp> &ops);

    QString resolveUid(const QString &uid) const;
    QHash<QString, QString> &tempMap() { return m_tempMap; }

    // Reads that see the session's pending inserts, updates and deletes.
    RowPtr findElement(const QString &uid);
    QList<RowPtr> children(const QString &parentUid, const QList<int> &rootTypes);

private:
    BrokerComponent() = default;
    struct Overlay;
    Overlay overlay() const;

    QString m_server;
    bool m_connected = false;
    QString m_failNext;
    std::unique_ptr<EmbeddedStore> m_store;
    std::optional<EmbeddedStore::Session> m_session;
    QHash<int, QList<PendingOp>> m_pending;
    QHash<QString, QString> m_tempMap;
};
