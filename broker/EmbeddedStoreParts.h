// What the parts of the embedded store share: SQLite refusals, cached statements and name rules.
#pragma once

#include <QDateTime>
#include <QString>
#include <sqlite3.h>

#include "broker/PendingOp.h"
#include "broker/StoreKinds.h"
#include "broker/StorePathVfs.h"
#include "broker/include/ControlCharacters.h"

namespace storeparts
{

using namespace storecodes;

constexpr int MaxNameBytes = 240;
constexpr int MaxValueBytes = 4000;

// A write past the largest file the process may write (its file-size limit, as ulimit -f sets it).
inline StoreError fileSizeLimitError(const QString &text)
{
    return StoreError{DiskFull,
                      QStringLiteral("the store's files reached the file-size limit of this process (ulimit "
                                     "-f): nothing was stored (%1)")
                          .arg(text)};
}

// A refusal for a failed SQLite call: a busy or read-only store has its own code.
inline StoreError sqliteError(int rc, sqlite3 *db)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError{StoreBusy,
                          QStringLiteral("the store is busy: another process is writing (%1)").arg(text)};
    case SQLITE_READONLY:
        return StoreError{StoreReadOnly, QStringLiteral("the store is read-only (%1)").arg(text)};
    case SQLITE_CONSTRAINT:
        return StoreError{InvalidParameter, text};
    case SQLITE_FULL:
        if (storevfs::LastFullWriteErrno() == EFBIG)
            return fileSizeLimitError(text);
        return StoreError{DiskFull, QStringLiteral("the disk holding the store is full (%1)").arg(text)};
    case SQLITE_IOERR: {
        const int e = sqlite3_system_errno(db);
        if (e == EFBIG)
            return fileSizeLimitError(text);
        if (e == ENOSPC || e == EDQUOT)
            return StoreError{DiskFull, QStringLiteral("the disk holding the store is full (%1)").arg(text)};
        return StoreError{StoreReadOnly, QStringLiteral("the store file cannot be written (%1)").arg(text)};
    }
    default:
        return StoreError{InternalException, text};
    }
}

// A cached statement in use: bindings are cleared and the statement reset when it goes out of scope.
class Stmt
{
public:
    explicit Stmt(sqlite3_stmt *s) : m_s(s) {}
    ~Stmt()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt &bind(int i, const QString &text)
    {
        const QByteArray u = text.toUtf8();
        sqlite3_bind_text(m_s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bindNull(int i)
    {
        sqlite3_bind_null(m_s, i);
        return *this;
    }
    Stmt &bindOptional(int i, const QString &text) { return text.isEmpty() ? bindNull(i) : bind(i, text); }
    Stmt &bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw sqliteError(rc, sqlite3_db_handle(m_s));
    }
    void run()
    {
        while (step()) {
        }
    }
    QString text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_s, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_s, col)) : QString();
    }
    qint64 int64(int col) const { return sqlite3_column_int64(m_s, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_s, col) == SQLITE_NULL; }
    sqlite3_stmt *raw() const { return m_s; }

private:
    sqlite3_stmt *m_s;
};

inline qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Names are not blank and hold no control characters (C0, DEL, C1), no line or paragraph separators, no
// bidirectional controls and no lone surrogates. An insert may leave the name blank for an update of the
// same commit to give (the commit checks it at its end).
enum class Blank { Refused, Allowed };
inline void checkName(const QString &name, Blank blank = Blank::Refused)
{
    if (blank == Blank::Refused && name.trimmed().isEmpty())
        throw StoreError{InvalidEntry, QStringLiteral("the name is empty")};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (IsRefusedControlCharacter(u))
            throw StoreError{InvalidEntry, QStringLiteral("the name holds a control character")};
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            throw StoreError{InvalidEntry, QStringLiteral("the name holds a lone surrogate")};
    }
}

// Case-insensitive containment for words that SQLite's LIKE does not fold (the search's SQL function).
void containsFunction(sqlite3_context *ctx, int, sqlite3_value **argv);

} // namespace storeparts
