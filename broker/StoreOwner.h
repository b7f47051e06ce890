// The one process that opens a store file: it holds the store exclusively and serves the store's operations
// to the programs and store-tool commands of this user over a socket beside the store.
#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class EmbeddedStore;

class StoreOwner
{
public:
    explicit StoreOwner(QString storePath);
    ~StoreOwner();
    StoreOwner(const StoreOwner &) = delete;
    StoreOwner &operator=(const StoreOwner &) = delete;

    // Takes the owner's lock and listens on the socket (a socket left by an owner that ended abruptly is
    // removed first). False when another owner serves the store, or with why when the socket cannot be made.
    bool start(QString *why = nullptr);
    // How long an owner serves after its last client left.
    static constexpr int IdleMs = 2000;
    // Opens the store and serves its clients until none was connected for idleMs; then closes the store,
    // which writes its log into the file, and removes the socket. Returns at once when start failed.
    void serve(int idleMs = IdleMs);
    // Takes the owner's lock of the store at the path for a command that replaces the store's files, so that
    // no owner starts while it does, waiting up to waitMs for an owner that serves the store to end. The
    // descriptor that holds the lock (closing it lets go), or -1: when an owner still serves the store, or,
    // with why, when the lock file cannot be made.
    static int lockOut(const QString &storePath, int waitMs, QString *why);
    // Ends serve from another thread (tests host the owner in a thread).
    void stop();
    // Runs the job on the owner's store between two requests, from another thread of the owner's process
    // (a test's look into the store it serves); false, with the job not run, when the owner does not serve
    // or holds no store now.
    bool runInside(const std::function<void(EmbeddedStore &)> &job);

private:
    struct Client;
    QByteArray answer(Client &client, const QByteArray &request);
    void finish();
    void openStore();
    void dropStore(const QString &why);
    bool othersReading(const Client &client) const;
    void endReadOf(Client &client);
    bool mustWait(Client &client, const QByteArray &request);
    void reply(Client &client, const QByteArray &request);
    void leave(Client &client);
    void serveWaiting();
    // The jobs runInside handed over and the end stop asked for; true when serve is to end.
    bool takeWake();

    QString m_path;
    int m_lockFd = -1, m_listenFd = -1, m_wakeFd = -1;
    std::unique_ptr<EmbeddedStore> m_store;
    std::vector<Client> m_clients;
    std::deque<std::pair<int, QByteArray>> m_waiting; // requests held back, by client socket, in order
    // Why the store could not be opened: every client is told.
    int m_openCode = 0;
    QString m_openText;
    std::mutex m_jobLock;
    std::condition_variable m_jobDone;
    const std::function<void(EmbeddedStore &)> *m_job = nullptr;
    std::exception_ptr m_jobFailure;
    bool m_serving = false, m_served = false, m_stopAsked = false, m_jobRan = false;
};

// The store tool's serve mode: owns the store at the path until its last client left.
int RunStoreOwner(const QString &storePath);
