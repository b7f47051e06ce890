/*
 * Gives tests a way past the broker's normal calls, into the store and its settings. SQL, session
 * and checkpoint jobs go through OnStore, directly or by WithStore when a result is wanted; it
 * runs them on an owner hosted in this process or, failing that, on a store opened for the one
 * job. StoreInternals then works on the store's own connections, and failures reported by SQLite
 * come back as exceptions. The other hooks change settings that stay in force for the whole
 * process.
 */
#include "broker/testhooks/BrokerTestHooks.h"

#include <QScopeGuard>

#include "broker/BrokerComponent.h"
#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStoreParts.h"
#include "broker/PasswordHash.h"
#include "broker/StoreKinds.h"
#include "broker/StoreTool.h"
#include "broker/include/ServerRow.h"
#include "broker/testhooks/HostedStoreOwners.h"

struct StoreInternals {
    static void restartLog(EmbeddedStore &store) { store.restartLog(); }
    static QList<QStringList> query(EmbeddedStore &store, const QByteArray &sql)
    {
        sqlite3_stmt *statement = nullptr;
        // Only the first statement of the text is run, since the tail is not asked for. A failed
        // prepare leaves the pointer null, so throwing before the guard exists leaks nothing.
        if (const int rc = sqlite3_prepare_v2(store.m_db, sql.constData(), -1, &statement, nullptr);
            rc != SQLITE_OK)
            throw storeparts::sqliteError(rc, store.m_db);
        const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
        QList<QStringList> rows;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
            rows << cells;
        }
        // The loop ends on any code but SQLITE_ROW, so an error halfway is told from the normal
        // end only here; the rows read so far are then dropped.
        if (rc != SQLITE_DONE)
            throw storeparts::sqliteError(rc, store.m_db);
        return rows;
    }
    static void exec(EmbeddedStore &store, const QByteArray &sql)
    {
        store.begin();
        try {
            store.exec(sql.constData());
        } catch (const StoreError &) {
            // Closes the transaction before the error goes on, so that the store is not left
            // inside it for its next request.
            store.rollback();
            throw;
        }
        store.commitTransaction();
    }
    static void execOnSessions(EmbeddedStore &store, const QByteArray &sql)
    {
        // The error is read from this same connection, because m_db would report on its own last
        // call instead. Unlike exec, no transaction is opened here.
        sqlite3 *db = store.live();
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw storeparts::sqliteError(rc, db);
    }
    static int sessionCount(EmbeddedStore &store)
    {
        storeparts::Stmt s(store.prepareLive("SELECT count(*) FROM sessions"));
        return s.step() ? int(s.int64(0)) : 0;
    }
};

namespace BrokerTestHooks
{

void FailNextRequest(const QString &code)
{
    bool ok = false;
    const int value = code.toInt(&ok);
    // Text that is not a decimal number, the empty one included, falls back to ConnectionLost:
    // "400008" gives 400008, "abc" gives the fallback.
    const int failure = ok ? value : storecodes::ConnectionLost;
    BrokerComponent::instance().failNextRequest(failure);
}

void SetBusyTimeout(int milliseconds)
{
    EmbeddedStore::setBusyTimeout(milliseconds);
}

void AllowWeakHashIterations(bool allow)
{
    SetStoreToolMinimumIterations(allow ? passwordhash::MinimumIterations
                                        : passwordhash::ToolMinimumIterations);
}

int StoreStatementCount()
{
    BrokerComponent &component = BrokerComponent::instance();
    // The cast gives null when the component's store object is not an EmbeddedStore itself; the
    // count then comes from the store behind the server's path.
    if (const auto *store = dynamic_cast<const EmbeddedStore *>(&component.request()))
        return store->statementCount();
    return WithStore(StorePathForServer(component.serverName()),
                     [](EmbeddedStore &store) { return store.statementCount(); });
}

void OnStore(const QString &path, const std::function<void(EmbeddedStore &store)> &job)
{
    // True means that the job has already run, so going on would run it a second time.
    if (HostedStoreOwners::runInside(path, job))
        return;
    const std::unique_ptr<EmbeddedStore> store = EmbeddedStore::open(path);
    job(*store);
}

std::optional<QList<QStringList>> QueryOnOwnersStore(const QString &path, const QString &sql)
{
    QList<QStringList> rows;
    // Never opens the file itself, so nullopt (no owner) stays distinct from an empty list (no
    // rows).
    if (!HostedStoreOwners::runInside(
            path, [&](EmbeddedStore &store) { rows = StoreInternals::query(store, sql.toUtf8()); }))
        return std::nullopt;
    return rows;
}

void CheckpointOnStore(const QString &path)
{
    OnStore(path, [](EmbeddedStore &store) { StoreInternals::restartLog(store); });
}

void ExecOnStore(const QString &path, const QString &sql)
{
    OnStore(path, [&](EmbeddedStore &store) { StoreInternals::exec(store, sql.toUtf8()); });
}

QList<QStringList> QueryOnStore(const QString &path, const QString &sql)
{
    return WithStore(path, [&](EmbeddedStore &store) { return StoreInternals::query(store, sql.toUtf8()); });
}

void ExecOnSessions(const QString &path, const QString &sql)
{
    OnStore(path, [&](EmbeddedStore &store) { StoreInternals::execOnSessions(store, sql.toUtf8()); });
}

int SessionCount(const QString &path)
{
    return WithStore(path, [](EmbeddedStore &store) { return StoreInternals::sessionCount(store); });
}

void ObserveCalls(std::function<void(const QString &call)> observer)
{
    BrokerComponent::instance().setCallObserver(std::move(observer));
}

} // namespace BrokerTestHooks
