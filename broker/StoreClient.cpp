/*
 * Serves the store's operations to a process that does not own the file, by sending them over a
 * Unix socket to the owner. A method packs its arguments with encode, exchange sends one request
 * frame and waits for one answer, answerBody turns a refusal into a thrown StoreError, and decode
 * unpacks the result. When the connection is gone, call reconnects, starting an owner if need be,
 * and asks once more. The methods change and commit do not resend, because the lost request may
 * already have been carried out.
 */
#include "broker/StoreClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"

using storewire::Op;
using storewire::Status;

namespace
{

// One set of hooks for the whole process, replaced for a while by StoreOwnerHooksScope. With no
// start hook set, startOwner launches the store tool.
StoreOwnerHooks &ownerHooks()
{
    static StoreOwnerHooks hooks;
    return hooks;
}

// The store tool beside the program, or where the build put it.
QString storeTool()
{
    // Qt knows the program's directory only once an application object exists; before that it is
    // taken from the running executable, where section drops the file name: /opt/app/prog gives
    // /opt/app.
    const QString dir =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    const QString beside = dir + QStringLiteral("/sorvath-store");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(SORVATH_STORE_TOOL_BUILT);
}

void startOwner(const QString &storePath)
{
    if (ownerHooks().start)
        ownerHooks().start(storePath);
    else {
        // The owner outlives the program and holds none of its files or pipes.
        QProcess owner;
        owner.setProgram(storeTool());
        owner.setArguments({QStringLiteral("serve"), storePath});
        owner.setStandardInputFile(QProcess::nullDevice());
        owner.setStandardOutputFile(QProcess::nullDevice());
        owner.setStandardErrorFile(QProcess::nullDevice());
        // The outcome of the start is not looked at here: connectOwner finds out by trying to
        // connect until its time runs out.
        owner.startDetached();
    }
}

int connectTo(const QString &storePath)
{
    const QByteArray name = QFile::encodeName(storewire::socketPath(storePath));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= keeps one byte for the terminating zero, which the zeroed address supplies. A longer
    // path cannot be a socket name.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        // -1 tells connectOwner that nobody answers yet, which makes it start an owner or try
        // again.
        return -1;
    }
    // What crosses the socket, passwords among it, goes only to an owner of this user.
    if (!storewire::peerIsThisUser(fd)) {
        ::close(fd);
        // Thrown rather than returned as -1, so that connectOwner neither starts an owner nor
        // keeps trying.
        throw StoreError{storecodes::ConnectionLost,
                         QStringLiteral("the store's socket %1 is served by a process of another user")
                             .arg(QFile::decodeName(name))};
    }
    return fd;
}

// Whether a live owner holds the store's lock (one that is starting, serving or ending).
bool ownerHoldsLock(const QString &storePath)
{
    const int fd =
        ::open(QFile::encodeName(storewire::ownerLockPath(storePath)).constData(), O_RDWR | O_CLOEXEC);
    // The file is opened without being created, so a missing lock file reads as no owner.
    if (fd < 0)
        return false;
    // A shared lock is asked for, so two clients probing at the same moment do not take each other
    // for an owner. Closing the descriptor gives the lock back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

StoreError unreachable(const QString &storePath)
{
    return StoreError{
        storecodes::ConnectionLost,
        QStringLiteral("the store %1 cannot be reached: its owner (the store tool's serve mode) did "
                       "not answer")
            .arg(storePath)};
}

// Writes the values one after another with no names or types between them, so the owner must read
// the same types in the same order. The same holds for decode in the other direction.
template <class... Args> QByteArray encode(const Args &...args)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << args);
    return bytes;
}

template <class T> T decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    T value{};
    in >> value;
    return value;
}

// The owner's answer after its status: a refusal is thrown as the error it names.
QByteArray answerBody(const QByteArray &answer)
{
    QDataStream in(answer);
    quint8 status = 0;
    in >> status;
    if (Status(status) == Status::Refused) {
        qint32 code = 0;
        QString text;
        in >> code >> text;
        throw StoreError{code, text};
    }
    // Drops the one status byte, leaving what decode expects.
    return answer.mid(1);
}

} // namespace

// Keeps the hooks it replaces for the destructor to put back, so nested scopes must end in the
// reverse order of their creation.
StoreOwnerHooksScope::StoreOwnerHooksScope(StoreOwnerHooks hooks)
    : m_earlier(std::exchange(ownerHooks(), std::move(hooks)))
{
}

StoreOwnerHooksScope::~StoreOwnerHooksScope()
{
    ownerHooks() = std::move(m_earlier);
}

std::unique_ptr<StoreClient> StoreClient::open(const QString &storePath)
{
    // Checked before connecting, so that a wrong path does not start an owner for a store that is
    // not there.
    if (storePath.isEmpty() || !QFileInfo(storePath).isFile())
        throw StoreError{storecodes::ConnectionLost, QStringLiteral("no store at %1").arg(storePath)};
    // The path is made absolute because it names the socket and the lock and is handed to the
    // owner again on a later reconnect, when the working directory may have changed.
    std::unique_ptr<StoreClient> client(new StoreClient(QFileInfo(storePath).absoluteFilePath()));
    client->connectOwner();
    // Sent at once, so that a refusal to open the store reaches the caller here and not at the
    // first query.
    client->call(Op::Open);
    return client;
}

StoreClient::~StoreClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StoreClient::connectOwner()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = connectTo(m_path);
    if (m_fd >= 0)
        return;
    startOwner(m_path);
    // Set once for the whole wait: starting another owner below does not extend it.
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + OwnerStartMs;
    qint64 started = QDateTime::currentMSecsSinceEpoch();
    while ((m_fd = connectTo(m_path)) < 0) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now >= until)
            throw unreachable(m_path);
        // An owner that ended before this client reached it (its idle time ran out) leaves its lock free:
        // another one is started.
        if (now - started >= 200 && !ownerHoldsLock(m_path)) {
            // A new owner has 200 ms to take its lock before a free lock counts as its end;
            // resetting the start time gives the next one the same.
            startOwner(m_path);
            started = now;
        }
        ::usleep(2000);
    }
}

// Sends the operation's byte followed by its arguments. No value means that the connection broke,
// which leaves open whether the owner carried out the request; a refusal is an answer and comes
// back as one.
std::optional<QByteArray> StoreClient::exchange(Op op, const QByteArray &args) const
{
    if (m_fd < 0)
        return std::nullopt;
    QByteArray request(1, char(op));
    request += args;
    if (!storewire::sendFrame(m_fd, request))
        return std::nullopt;
    return storewire::receiveFrame(m_fd);
}

QByteArray StoreClient::call(Op op, const QByteArray &args) const
{
    auto answer = exchange(op, args);
    if (!answer) {
        // The owner ended (its last client had just left, or it was killed): the next one answers.
        const_cast<StoreClient *>(this)->connectOwner();
        // The request can run twice if the first owner acted on it and ended before answering, so
        // an operation that must not be repeated belongs in change.
        answer = exchange(op, args);
        if (!answer)
            throw unreachable(m_path);
    }
    return answerBody(*answer);
}

QString StoreClient::takeNotice()
{
    return decode<QString>(call(Op::TakeNotice));
}

std::optional<QString> StoreClient::displacement() const
{
    return decode<std::optional<QString>>(call(Op::Displacement));
}

std::optional<QString> StoreClient::readingDisplacement()
{
    return decode<std::optional<QString>>(call(Op::ReadingDisplacement));
}

void StoreClient::beginRead()
{
    call(Op::BeginRead);
}

void StoreClient::endRead()
{
    // Ends a call (from a destructor): an owner that ended or a store it dropped holds no read any more.
    try {
        // An exception leaving a destructor would end the program, so a refusal or an unreachable
        // owner is swallowed here.
        call(Op::EndRead);
    } catch (const StoreError &) {
    }
}

StoreAccess::Session StoreClient::logOn(const QString &logonName, const QString &password,
                                        const QString &version)
{
    return decode<Session>(call(Op::LogOn, encode(logonName, password, version)));
}

StoreAccess::Session StoreClient::session(const QString &sessionId)
{
    return decode<Session>(call(Op::Session, encode(sessionId)));
}

void StoreClient::endSession(const QString &sessionId)
{
    call(Op::EndSession, encode(sessionId));
}

void StoreClient::changePassword(const QString &logonName, const QString &oldPassword,
                                 const QString &newPassword)
{
    call(Op::ChangePassword, encode(logonName, oldPassword, newPassword));
}

RowPtr StoreClient::element(const QString &id)
{
    return decode<RowPtr>(call(Op::Element, encode(id)));
}

QList<RowPtr> StoreClient::children(const QString &parentId, const QList<int> &rootTypes)
{
    return decode<QList<RowPtr>>(call(Op::Children, encode(parentId, rootTypes)));
}

QList<RowPtr> StoreClient::search(const QList<int> &types, const QString &column, const QStringList &words,
                                  SearchMode mode, int limit)
{
    // The mode travels as its number, so client and owner must agree on the order of the
    // SearchMode members.
    return decode<QList<RowPtr>>(call(Op::Search, encode(types, column, words, qint32(mode), qint32(limit))));
}

RowPtr StoreClient::setting(const QString &key)
{
    return decode<RowPtr>(call(Op::Setting, encode(key)));
}

QList<RowPtr> StoreClient::dataFields()
{
    return decode<QList<RowPtr>>(call(Op::DataFields));
}

QList<RowPtr> StoreClient::xmlMessages()
{
    return decode<QList<RowPtr>>(call(Op::XmlMessages));
}

QList<RowPtr> StoreClient::assignedAccounts(const QString &wbsId)
{
    return decode<QList<RowPtr>>(call(Op::AssignedAccounts, encode(wbsId)));
}

QList<RowPtr> StoreClient::customFields()
{
    return decode<QList<RowPtr>>(call(Op::CustomFields));
}

QList<RowPtr> StoreClient::customFieldValues(const QString &elementId)
{
    return decode<QList<RowPtr>>(call(Op::CustomFieldValues, encode(elementId)));
}

void StoreClient::commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                         QHash<QString, QString> &tempMap)
{
    if (ops.isEmpty())
        return;
    CommitContext identified = ctx;
    // A new id for each commit, in place of one the caller may have set, so that the question
    // after a lost answer concerns exactly these changes.
    identified.submitId = EmbeddedStore::newId();
    const QByteArray args = encode(ops, identified, tempMap);
    // Uses exchange and not call, which would resend the changes and could store them twice.
    std::optional<QByteArray> answer = exchange(Op::Commit, args);
    if (!answer) {
        // The owner ended before it answered: the next one knows whether the changes were stored.
        connectOwner();
        // Asking whether the id was stored changes nothing, so this may go through call and be
        // repeated.
        QDataStream in(call(Op::Submitted, encode(identified.submitId)));
        bool stored = false;
        QHash<QString, QString> mapped;
        in >> stored >> mapped;
        if (!stored)
            throw StoreError{storecodes::ConnectionLost,
                             QStringLiteral("the store's owner ended before the changes were stored: nothing "
                                            "of them was stored")};
        // Only the pairs of this commit are merged in, and earlier entries stay; the normal path
        // below replaces the whole map with the answer's.
        tempMap.insert(mapped);
        return;
    }
    // A refusal is thrown here, before tempMap is touched.
    QDataStream in(answerBody(*answer));
    QHash<QString, QString> mapped;
    in >> mapped;
    tempMap = std::move(mapped);
}

// For changes that carry no id to ask about later, unlike a commit: after a lost answer the
// outcome stays unknown, and the caller is told so. The broken connection is left for the next
// call to renew.
QByteArray StoreClient::change(Op op, const QByteArray &args)
{
    std::optional<QByteArray> answer = exchange(op, args);
    if (!answer)
        throw StoreError{storecodes::ConnectionLost,
                         QStringLiteral("the store's owner ended before it answered: whether the change was "
                                        "stored is not known")};
    return answerBody(*answer);
}

bool StoreClient::hasUser(const QString &logonName)
{
    // This query and the two after it only read, so they use call and survive the end of an owner.
    return decode<bool>(call(Op::HasUser, encode(logonName)));
}

QList<EmbeddedStore::UserInfo> StoreClient::users()
{
    return decode<QList<EmbeddedStore::UserInfo>>(call(Op::Users));
}

qint64 StoreClient::elementCount()
{
    return decode<qint64>(call(Op::ElementCount));
}

QString StoreClient::addUser(const QString &logonName, const QString &displayName, const QString &parentId,
                             qint64 clearance1, qint64 clearance6, const QString &password,
                             const std::optional<QDateTime> &expires)
{
    // Resent after a lost answer, this could meet the user it had just added, hence change.
    return decode<QString>(change(
        Op::AddUser, encode(logonName, displayName, parentId, clearance1, clearance6, password, expires)));
}

void StoreClient::setPassword(const QString &logonName, const QString &password,
                              const std::optional<QDateTime> &expires)
{
    // The answer's body is not used, but a refusal still arrives as a StoreError from answerBody.
    change(Op::SetPassword, encode(logonName, password, expires));
}

void StoreClient::setSetting(const QString &key, const QString &value, const QString &description)
{
    change(Op::SetSetting, encode(key, value, description));
}
