// The store owner's socket: where it is, its frames and how the store's values cross it.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "broker/EmbeddedStore.h"
#include "broker/PendingOp.h"
#include "broker/StoreAccess.h"
#include "broker/include/ServerRow.h"

namespace storewire
{

enum class Op : quint8 {
    Open = 1, // answers the store's refusal of its opening, or nothing
    TakeNotice,
    Displacement,
    ReadingDisplacement,
    BeginRead,
    EndRead,
    LogOn,
    Session,
    EndSession,
    ChangePassword,
    Element,
    Children,
    Search,
    Setting,
    DataFields,
    XmlMessages,
    AssignedAccounts,
    CustomFields,
    CustomFieldValues,
    Commit,
    Submitted,
    // The store tool's requests; each change is one transaction of the owner's store.
    HasUser,
    Users,
    ElementCount,
    AddUser,
    SetPassword,
    SetSetting,
};

enum class Status : quint8 { Done = 0, Refused = 1 };

// Beside the store: the owner's socket, and the file its lock is on (held while it lives, never removed).
inline QString socketPath(const QString &storePath)
{
    return storePath + QStringLiteral(".socket");
}
inline QString ownerLockPath(const QString &storePath)
{
    return storePath + QStringLiteral(".owner");
}

// Whether the process at the other end of a connected socket runs as this user (the owner asks it of each
// client, a client of the owner it reached).
bool peerIsThisUser(int fd);

// A frame is its length (4 bytes) and its bytes. False when the other side is gone.
bool sendFrame(int fd, const QByteArray &bytes);
std::optional<QByteArray> receiveFrame(int fd);

} // namespace storewire

QDataStream &operator<<(QDataStream &out, const RowPtr &row);
QDataStream &operator>>(QDataStream &in, RowPtr &row);
QDataStream &operator<<(QDataStream &out, const QList<RowPtr> &rows);
QDataStream &operator>>(QDataStream &in, QList<RowPtr> &rows);
QDataStream &operator<<(QDataStream &out, const StoreAccess::Session &s);
QDataStream &operator>>(QDataStream &in, StoreAccess::Session &s);
QDataStream &operator<<(QDataStream &out, const PendingOp &op);
QDataStream &operator>>(QDataStream &in, PendingOp &op);
QDataStream &operator<<(QDataStream &out, const CommitContext &ctx);
QDataStream &operator>>(QDataStream &in, CommitContext &ctx);
QDataStream &operator<<(QDataStream &out, const EmbeddedStore::UserInfo &user);
QDataStream &operator>>(QDataStream &in, EmbeddedStore::UserInfo &user);

// An optional value: whether it is there, then the value.
template <class T> QDataStream &operator<<(QDataStream &out, const std::optional<T> &value)
{
    out << value.has_value();
    if (value)
        out << *value;
    return out;
}
template <class T> QDataStream &operator>>(QDataStream &in, std::optional<T> &value)
{
    bool present = false;
    in >> present;
    value.reset();
    if (present) {
        T v{};
        in >> v;
        value = std::move(v);
    }
    return in;
}
