// Test-only controls of the broker component; linked by the tests and benchmarks, never by the program.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"

namespace BrokerTestHooks
{

// The next request to the store fails with this code (the store out of reach by default).
void FailNextRequest(const QString &code = QString::number(storecodes::ConnectionLost));
// How long a write waits for another process's commit before it answers busy.
void SetBusyTimeout(int milliseconds);
// Lets the store tool create stores with cheap password hashes (for fast tests).
void AllowWeakHashIterations(bool allow);

// The statements the open store keeps prepared (opens the store when it is not open).
int StoreStatementCount();

// Every member called on a broker object from now on, by name (with the key of update and the value put
// into a property); an empty observer ends it.
void ObserveCalls(std::function<void(const QString &call)> observer);

// Runs the job on the store at the path as it is held now: on the store of the owner hosted in this process
// that serves it, between two of its requests, or on the store opened for the job alone when none serves it
// (another program's look or change).
void OnStore(const QString &path, const std::function<void(EmbeddedStore &store)> &job);
template <class Job> auto WithStore(const QString &path, Job job)
{
    using Result = std::invoke_result_t<Job &, EmbeddedStore &>;
    if constexpr (std::is_void_v<Result>)
        OnStore(path, job);
    else {
        std::optional<Result> result;
        OnStore(path, [&](EmbeddedStore &store) { result.emplace(job(store)); });
        return std::move(*result);
    }
}
// SQL run on the store's own connection as OnStore runs a job, in a write transaction of the store's own as
// another program's commit through the owner comes (the store reads again what it keeps of what it read);
// throws StoreError when it fails.
void ExecOnStore(const QString &path, const QString &sql);
// The store writes its whole log into its file and starts the log again (its own checkpoint).
void CheckpointOnStore(const QString &path);
// The rows a SELECT reads on that same connection, each as the texts of its cells (NULL as an empty text);
// throws StoreError when it fails.
QList<QStringList> QueryOnStore(const QString &path, const QString &sql);
// The rows of a query, as text, on the store of the owner hosted in this process that serves the path;
// nothing when no owner holds the store (the file may then be read by itself).
std::optional<QList<QStringList>> QueryOnOwnersStore(const QString &path, const QString &sql);
// SQL run on the connection the store keeps on its sessions file, as OnStore runs a job; throws StoreError
// when it fails.
void ExecOnSessions(const QString &path, const QString &sql);
// The sessions the store's sessions file holds now, read as OnStore runs a job.
int SessionCount(const QString &path);

} // namespace BrokerTestHooks
