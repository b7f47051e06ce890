/*
 * Carries length-prefixed byte frames over a local socket and turns rows, sessions, pending
 * operations, commit contexts and user records into QDataStream form and back. The two halves meet
 * only in the byte array: the stream operators fill or read it, and the frame functions move it
 * without looking inside. Each pair of operators must name the same fields in the same order and
 * widths, since the stream carries no field names.
 */
#include "broker/StoreWire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace storewire
{

namespace
{

bool sendAll(int fd, const char *at, qsizetype n)
{
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer show up as a failed send instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t sent = ::send(fd, at, size_t(n), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        n -= sent;
    }
    return true;
}

bool receiveAll(int fd, char *at, qsizetype n)
{
    while (n > 0) {
        const ssize_t got = ::recv(fd, at, size_t(n), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed its end, so a frame cut off midway counts as a failure, just
        // like a socket error.
        if (got <= 0)
            return false;
        at += got;
        n -= got;
    }
    return true;
}

constexpr quint32 MaxFrameBytes = 1u << 30;

} // namespace

bool peerIsThisUser(int fd)
{
    // The kernel supplies these credentials, not the peer; a failed lookup counts as another user.
    ucred peer{};
    socklen_t n = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &n) == 0 && peer.uid == ::geteuid();
}

bool sendFrame(int fd, const QByteArray &bytes)
{
    // The length goes out in host byte order and leaves out its own four bytes: a 5-byte payload
    // makes 9 bytes on the wire.
    const quint32 n = quint32(bytes.size());
    // One send for a small frame; a large one follows its length.
    if (bytes.size() < 64 * 1024) {
        QByteArray frame(sizeof n, Qt::Uninitialized);
        std::memcpy(frame.data(), &n, sizeof n);
        frame += bytes;
        return sendAll(fd, frame.constData(), frame.size());
    }
    return sendAll(fd, reinterpret_cast<const char *>(&n), sizeof n) &&
           sendAll(fd, bytes.constData(), bytes.size());
}

std::optional<QByteArray> receiveFrame(int fd)
{
    quint32 n = 0;
    if (!receiveAll(fd, reinterpret_cast<char *>(&n), sizeof n) || n > MaxFrameBytes)
        return std::nullopt;
    // A length of 0 yields an empty array, distinct from the nullopt that reports failure.
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    if (!receiveAll(fd, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace storewire

QDataStream &operator<<(QDataStream &out, const RowPtr &row)
{
    // The leading flag keeps a null row distinct from a row with no columns.
    out << bool(row);
    if (!row)
        return out;
    out << qint32(row->cols.size());
    for (const auto &[column, value] : row->cols)
        out << column << value;
    return out;
}

QDataStream &operator>>(QDataStream &in, RowPtr &row)
{
    bool present = false;
    in >> present;
    // Dropping the old pointer first leaves other holders of that row untouched.
    row.reset();
    if (!present)
        return in;
    qint32 n = 0;
    in >> n;
    row = std::make_shared<RowData>();
    row->cols.resize(std::max(n, 0));
    for (auto &[column, value] : row->cols)
        in >> column >> value;
    return in;
}

QDataStream &operator<<(QDataStream &out, const QList<RowPtr> &rows)
{
    out << qint32(rows.size());
    for (const RowPtr &row : rows)
        out << row;
    return out;
}

QDataStream &operator>>(QDataStream &in, QList<RowPtr> &rows)
{
    qint32 n = 0;
    in >> n;
    rows.clear();
    rows.reserve(std::max(n, 0));
    // Checking the status stops the loop once the data runs out, whatever count was announced; the
    // caller learns of it from the stream's status.
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        RowPtr row;
        in >> row;
        rows << std::move(row);
    }
    return in;
}

QDataStream &operator<<(QDataStream &out, const StoreAccess::Session &s)
{
    return out << s.id << s.userId << s.logonName << s.clearance1 << s.clearance6;
}

QDataStream &operator>>(QDataStream &in, StoreAccess::Session &s)
{
    return in >> s.id >> s.userId >> s.logonName >> s.clearance1 >> s.clearance6;
}

QDataStream &operator<<(QDataStream &out, const PendingOp &op)
{
    return out << qint32(op.kind) << op.uid << op.parent << op.parentNull << op.name << op.key << op.value
               << op.dest << qint32(op.type);
}

QDataStream &operator>>(QDataStream &in, PendingOp &op)
{
    // Kind and type travel as qint32, so they are read into locals and converted afterwards.
    qint32 kind = 0, type = 0;
    in >> kind >> op.uid >> op.parent >> op.parentNull >> op.name >> op.key >> op.value >> op.dest >> type;
    op.kind = PendingOp::Kind(kind);
    op.type = type;
    return in;
}

QDataStream &operator<<(QDataStream &out, const CommitContext &ctx)
{
    return out << qint32(ctx.kind) << ctx.admin << ctx.extended << ctx.userId << ctx.submitId;
}

QDataStream &operator>>(QDataStream &in, CommitContext &ctx)
{
    qint32 kind = 0;
    in >> kind >> ctx.admin >> ctx.extended >> ctx.userId >> ctx.submitId;
    ctx.kind = kind;
    return in;
}

QDataStream &operator<<(QDataStream &out, const EmbeddedStore::UserInfo &user)
{
    return out << user.id << user.logonName << user.name << user.clearance1 << user.clearance6
               << user.expires;
}

QDataStream &operator>>(QDataStream &in, EmbeddedStore::UserInfo &user)
{
    return in >> user.id >> user.logonName >> user.name >> user.clearance1 >> user.clearance6 >> user.expires;
}
