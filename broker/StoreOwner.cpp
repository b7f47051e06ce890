#include "broker/StoreOwner.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "broker/StoreWire.h"

using storewire::Op;
using storewire::Status;

struct StoreOwner::Client {
    int fd = -1;
    bool reading = false; // a read transaction of its call is open
    // Why the store it was served from was dropped: the file at the path is no longer the one it wrote. Every
    // later request of this client is told so; a client that connects afterwards gets the file there now.
    std::optional<QString> displaced;
};

namespace
{

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Whether an owner answers at the socket now.
bool ownerAnswers(const QString &socket)
{
    sockaddr_un address;
    if (!socketAddress(socket, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Opens (making it) the file of the owner's lock of a store: its descriptor, or -1 with why.
int openOwnerLock(const QString &storePath, QString *why)
{
    const QString lock = storewire::ownerLockPath(storePath);
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && why)
        *why = QStringLiteral("cannot make the owner's lock file %1: %2")
                   .arg(lock, EmbeddedStore::fileErrorCause(lock, errno));
    return fd;
}

// Takes the exclusive lock on the file, waiting for its holder until untilMs; false at once when giveUp says
// so while it is held.
template <class GiveUp> bool lockExclusively(int fd, qint64 untilMs, GiveUp giveUp)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || giveUp() || nowMs() >= untilMs)
            return false;
        ::usleep(5000);
    }
    return true;
}

// A request the store answers by one call: the call's arguments read from the request in order, and
// its answer, if it has one, written after the status.
template <class R, class... A>
void callStore(QDataStream &in, QDataStream &out, EmbeddedStore &store, R (EmbeddedStore::*call)(A...))
{
    std::tuple<std::remove_cvref_t<A>...> args;
    std::apply([&](auto &...arg) { ((in >> arg), ...); }, args);
    if constexpr (std::is_void_v<R>)
        std::apply([&](auto &...arg) { (store.*call)(arg...); }, args);
    else
        out << std::apply([&](auto &...arg) { return (store.*call)(arg...); }, args);
}

} // namespace

StoreOwner::StoreOwner(QString storePath) : m_path(std::move(storePath)) {}

StoreOwner::~StoreOwner()
{
    finish();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool StoreOwner::start(QString *why)
{
    const QString socket = storewire::socketPath(m_path);
    m_lockFd = openOwnerLock(m_path, why);
    if (m_lockFd < 0)
        return false;
    // An owner that is ending still holds the lock while it writes its log into the file: the next one waits
    // for it; one that serves answers at the socket.
    if (!lockExclusively(m_lockFd, nowMs() + 10000, [&] { return ownerAnswers(socket); })) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    sockaddr_un address;
    if (!socketAddress(socket, address)) {
        if (why)
            *why = QStringLiteral("the path of the socket %1 is too long").arg(socket);
        finish();
        return false;
    }
    // With the lock held no owner serves: a socket there was left by one that ended abruptly.
    ::unlink(address.sun_path);
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const mode_t mask = ::umask(0077);
    const bool bound =
        m_listenFd >= 0 && ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(m_listenFd, 64) != 0) {
        if (why)
            *why = QStringLiteral("cannot listen at %1: %2")
                       .arg(socket, EmbeddedStore::fileErrorCause(socket, errno));
        finish();
        return false;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return true;
}

int StoreOwner::lockOut(const QString &storePath, int waitMs, QString *why)
{
    const int fd = openOwnerLock(storePath, why);
    if (fd >= 0 && !lockExclusively(fd, nowMs() + waitMs, [] { return false; })) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void StoreOwner::stop()
{
    const std::lock_guard<std::mutex> held(m_jobLock);
    m_stopAsked = true;
    const quint64 one = 1;
    if (m_wakeFd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

bool StoreOwner::runInside(const std::function<void(EmbeddedStore &)> &job)
{
    std::unique_lock<std::mutex> held(m_jobLock);
    m_jobDone.wait(held,
                   [this] { return m_serving || m_served; }); // an owner opening its store is waited for
    if (!m_serving)
        return false;
    m_job = &job;
    m_jobRan = false;
    m_jobFailure = nullptr;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_jobDone.wait(held, [this] { return m_job == nullptr; });
    if (m_jobFailure)
        std::rethrow_exception(std::exchange(m_jobFailure, nullptr));
    return m_jobRan;
}

bool StoreOwner::takeWake()
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    const std::lock_guard<std::mutex> held(m_jobLock);
    if (m_job) {
        try {
            if (m_store) {
                (*m_job)(*m_store);
                m_jobRan = true;
            }
        } catch (...) {
            m_jobFailure = std::current_exception();
        }
        m_job = nullptr;
        m_jobDone.notify_all();
    }
    return m_stopAsked;
}

void StoreOwner::serve(int idleMs)
{
    if (m_listenFd < 0) {
        const std::lock_guard<std::mutex> held(m_jobLock);
        m_served = true;
        m_jobDone.notify_all();
        return;
    }
    openStore();
    {
        const std::lock_guard<std::mutex> held(m_jobLock);
        m_serving = true;
        m_jobDone.notify_all();
    }
    std::vector<Client> &clients = m_clients;
    qint64 idleSince = nowMs();
    for (;;) {
        {
            const std::lock_guard<std::mutex> held(m_jobLock);
            if (m_stopAsked)
                break; // asked before the wake could be told
        }
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        for (const Client &c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        const int timeout = clients.empty() ? int(std::max<qint64>(0, idleMs - (nowMs() - idleSince))) : -1;
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents && takeWake())
            break;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Client &c = clients[i - 2];
            const auto request = (fds[i].revents & POLLIN) ? storewire::receiveFrame(c.fd) : std::nullopt;
            if (!request)
                leave(c);
            else if (mustWait(c, *request))
                m_waiting.push_back({c.fd, *request});
            else
                reply(c, *request);
        }
        serveWaiting();
        clients.erase(
            std::remove_if(clients.begin(), clients.end(), [](const Client &c) { return c.fd < 0; }),
            clients.end());
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && storewire::peerIsThisUser(fd))
                clients.push_back(Client{fd, false, std::nullopt});
            else if (fd >= 0)
                ::close(fd); // another user's process is refused
        }
        if (clients.empty() && fds.size() > 2)
            idleSince = nowMs();
        // A client that connected while the owner was idle is served: the idle time ends only with none
        // waiting.
        if (clients.empty() && !(fds[0].revents & POLLIN) && nowMs() - idleSince >= idleMs)
            break;
    }
    {
        const std::lock_guard<std::mutex> held(m_jobLock);
        m_serving = false;
        m_served = true;
        m_jobDone.notify_all();
    }
    for (const Client &c : clients)
        ::close(c.fd);
    clients.clear();
    m_waiting.clear();
    finish();
}

namespace
{
bool changesStore(quint8 op)
{
    return Op(op) == Op::Commit || Op(op) == Op::Submitted || Op(op) == Op::ChangePassword ||
           Op(op) == Op::AddUser || Op(op) == Op::SetPassword || Op(op) == Op::SetSetting;
}
bool startsRead(quint8 op)
{
    return Op(op) == Op::BeginRead || Op(op) == Op::ReadingDisplacement;
}
} // namespace

bool StoreOwner::othersReading(const Client &client) const
{
    return std::any_of(m_clients.cbegin(), m_clients.cend(),
                       [&](const Client &c) { return c.fd >= 0 && c.reading && &c != &client; });
}

void StoreOwner::endReadOf(Client &client)
{
    // The clients' calls share the connection's read transaction: it ends with the last of them.
    const bool was = std::exchange(client.reading, false);
    if (was && m_store && !othersReading(client))
        m_store->endRead();
}

bool StoreOwner::mustWait(Client &client, const QByteArray &request)
{
    // Every call reads one state of the store: a change waits until the calls reading now have ended, and a
    // call that starts reading waits behind a change that waits.
    const quint8 op = request.isEmpty() ? 0 : quint8(request.at(0));
    if (changesStore(op)) {
        endReadOf(client);
        return othersReading(client) || !m_waiting.empty();
    }
    return startsRead(op) && !client.reading && !m_waiting.empty();
}

void StoreOwner::reply(Client &client, const QByteArray &request)
{
    if (!storewire::sendFrame(client.fd, answer(client, request)))
        leave(client);
}

void StoreOwner::leave(Client &client)
{
    endReadOf(client);
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const std::pair<int, QByteArray> &w) { return w.first == client.fd; }),
                    m_waiting.end());
    ::close(client.fd);
    client.fd = -1;
}

void StoreOwner::serveWaiting()
{
    while (!m_waiting.empty()) {
        const int fd = m_waiting.front().first;
        const QByteArray request = m_waiting.front().second;
        const auto it =
            std::find_if(m_clients.begin(), m_clients.end(), [fd](const Client &c) { return c.fd == fd; });
        const quint8 op = quint8(request.at(0));
        if (it != m_clients.end() && changesStore(op) && othersReading(*it))
            return;
        m_waiting.pop_front();
        if (it != m_clients.end())
            reply(*it, request);
    }
}

void StoreOwner::dropStore(const QString &why)
{
    // Closed without writing its log into the file now at the path (the store's own rule for a displaced
    // file); a client connected now is told why at each request, a later one opens what is there.
    m_store.reset();
    m_openCode = storecodes::ConnectionLost;
    m_openText = why;
    for (Client &c : m_clients) {
        c.displaced = why;
        c.reading = false;
    }
}

void StoreOwner::openStore()
{
    try {
        m_store = EmbeddedStore::open(m_path);
        m_store->holdExclusively();
    } catch (const StoreError &e) {
        m_store.reset();
        m_openCode = e.code;
        m_openText = e.detail;
    }
}

void StoreOwner::finish()
{
    // The socket goes first, so that no client reaches an owner that is ending; the lock last, once the
    // store is closed (its log written into the file).
    if (m_listenFd >= 0) {
        ::unlink(QFile::encodeName(storewire::socketPath(m_path)).constData());
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    m_store.reset();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

QByteArray StoreOwner::answer(Client &client, const QByteArray &request)
{
    QDataStream in(request);
    const auto refused = [](int code, const QString &text) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint8(Status::Refused) << qint32(code) << text;
        return bytes;
    };
    quint8 op = 0;
    in >> op;
    try {
        // A store that could not be opened (busy, read-only folder, refused) or that was displaced is opened
        // again at the next request: the file there now is judged afresh.
        if ((!m_store || client.displaced) && Op(op) == Op::EndRead) {
            client.reading = false;
            return QByteArray(1, char(Status::Done)); // no store, no read to end
        }
        if (client.displaced) {
            if (Op(op) != Op::Displacement && Op(op) != Op::ReadingDisplacement)
                throw StoreError{storecodes::ConnectionLost, *client.displaced};
            QByteArray result;
            QDataStream r(&result, QIODevice::WriteOnly);
            r << quint8(Status::Done) << std::optional<QString>(*client.displaced);
            return result;
        }
        if (!m_store)
            openStore();
        if (!m_store)
            throw StoreError{m_openCode, m_openText};
        EmbeddedStore &store = *m_store;
        QByteArray result;
        QDataStream r(&result, QIODevice::WriteOnly);
        r << quint8(Status::Done);
        switch (Op(op)) {
        case Op::Open:
            break;
        case Op::TakeNotice:
            callStore(in, r, store, &EmbeddedStore::takeNotice);
            break;
        case Op::Displacement: {
            const std::optional<QString> why = store.displacement();
            r << why;
            if (why)
                dropStore(*why);
            break;
        }
        case Op::ReadingDisplacement: {
            const std::optional<QString> why = store.readingDisplacement();
            r << why;
            client.reading = !why;
            if (why)
                dropStore(*why);
            break;
        }
        case Op::BeginRead:
            store.beginRead();
            client.reading = true;
            break;
        case Op::EndRead:
            endReadOf(client);
            break;
        case Op::LogOn:
            callStore(in, r, store, &EmbeddedStore::logOn);
            break;
        case Op::Session:
            callStore(in, r, store, &EmbeddedStore::session);
            break;
        case Op::EndSession:
            callStore(in, r, store, &EmbeddedStore::endSession);
            break;
        case Op::ChangePassword:
            callStore(in, r, store, &EmbeddedStore::changePassword);
            break;
        case Op::Element:
            callStore(in, r, store, &EmbeddedStore::element);
            break;
        case Op::Children:
            callStore(in, r, store, &EmbeddedStore::children);
            break;
        case Op::Search: {
            QList<int> types;
            QString column;
            QStringList words;
            qint32 mode = 0, limit = 0;
            in >> types >> column >> words >> mode >> limit;
            r << store.search(types, column, words, StoreAccess::SearchMode(mode), limit);
            break;
        }
        case Op::Setting:
            callStore(in, r, store, &EmbeddedStore::setting);
            break;
        case Op::DataFields:
            callStore(in, r, store, &EmbeddedStore::dataFields);
            break;
        case Op::XmlMessages:
            callStore(in, r, store, &EmbeddedStore::xmlMessages);
            break;
        case Op::AssignedAccounts:
            callStore(in, r, store, &EmbeddedStore::assignedAccounts);
            break;
        case Op::CustomFields:
            callStore(in, r, store, &EmbeddedStore::customFields);
            break;
        case Op::CustomFieldValues:
            callStore(in, r, store, &EmbeddedStore::customFieldValues);
            break;
        case Op::Commit: {
            QList<PendingOp> ops;
            CommitContext ctx;
            QHash<QString, QString> tempMap;
            in >> ops >> ctx >> tempMap;
            endReadOf(client);
            store.commit(ops, ctx, tempMap);
            r << tempMap;
            break;
        }
        case Op::Submitted: {
            QString id;
            in >> id;
            endReadOf(client);
            const auto mapped = store.submitted(id);
            r << mapped.has_value() << mapped.value_or(QHash<QString, QString>());
            break;
        }
        case Op::HasUser:
            callStore(in, r, store, &EmbeddedStore::hasUser);
            break;
        case Op::Users:
            callStore(in, r, store, &EmbeddedStore::users);
            break;
        case Op::ElementCount:
            callStore(in, r, store, &EmbeddedStore::elementCount);
            break;
        case Op::AddUser:
            endReadOf(client);
            store.inTransaction([&] { callStore(in, r, store, &EmbeddedStore::addUser); });
            break;
        case Op::SetPassword:
            endReadOf(client);
            store.inTransaction([&] { callStore(in, r, store, &EmbeddedStore::setPassword); });
            break;
        case Op::SetSetting:
            endReadOf(client);
            store.inTransaction([&] { callStore(in, r, store, &EmbeddedStore::setSetting); });
            break;
        default:
            throw StoreError{storecodes::InvalidAction, QStringLiteral("an unknown request of the store")};
        }
        return result;
    } catch (const StoreError &e) {
        // A file no longer the store's: nothing more is written through this connection.
        if (m_store && e.code == storecodes::ConnectionLost && !m_store->fileInPlace())
            dropStore(e.detail);
        return refused(e.code, e.detail);
    } catch (const std::exception &e) {
        return refused(storecodes::InternalException, QString::fromUtf8(e.what()));
    }
}

int RunStoreOwner(const QString &storePath)
{
    StoreOwner owner(storePath);
    QString why;
    if (!owner.start(&why))
        return why.isEmpty() ? 0 : 1; // another owner serves the store
    owner.serve();
    return 0;
}
