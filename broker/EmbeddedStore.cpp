#include "EmbeddedStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PasswordHash.h"
#include "PasswordMask.h"
#include "StoreKinds.h"
#include "UTF8Utils.h"

using namespace storekinds;
using namespace storecodes;

namespace
{

constexpr int PasswordHistoryLength = 5;
constexpr int MaxNameBytes = 240;
constexpr int MaxValueBytes = 4000;
constexpr int MaxRichTextBytes = 256 * 1024; // rich texts of up to 32,000 characters with room for markup
constexpr int TableTypeCount = 24;
constexpr qint64 DefaultIdleHours = 12;
constexpr qint64 SessionTouchSeconds = 60; // a session's last use is written at most once a minute
constexpr qsizetype MaxSharedValueKeys = 64;
constexpr qint64 SettledFileNs = 2'000'000'000; // coarser than any file system's time stamps
constexpr int WalIndexPageBytes = 32768;        // the size of a region of SQLite's shared-memory index
int busyTimeoutMs = 5000;

// A refusal for a failed SQLite call: a busy or read-only store has its own code.
StoreError sqliteError(int rc, sqlite3 *db)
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
        return StoreError{DiskFull, QStringLiteral("the disk holding the store is full (%1)").arg(text)};
    case SQLITE_IOERR: {
        const int e = sqlite3_system_errno(db);
        if (e == ENOSPC || e == EDQUOT || e == EFBIG)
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

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

const char *const ElementColumnsSql = "e.id, e.name, e.type, e.sub_type, e.parent, "
                                      "e.child_count, e.original_id, e.security_id";

// Whether UTF-8 bytes spell a text; ids and keys are ASCII, which is compared without converting.
bool spells(const char *utf8, int size, const QString &text)
{
    if (size != text.size())
        return !std::all_of(utf8, utf8 + size, [](char c) { return uchar(c) < 0x80; }) &&
               text == QString::fromUtf8(utf8, size);
    for (int i = 0; i < size; ++i) {
        if (uchar(utf8[i]) >= 0x80)
            return text == QString::fromUtf8(utf8, size);
        if (text[i].unicode() != uchar(utf8[i]))
            return false;
    }
    return true;
}

// The text of a whole number; the small ones that most rows hold are made once and shared.
QString numberText(qint64 n)
{
    static const auto small = [] {
        std::array<QString, 1024> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::number(i);
        return texts;
    }();
    return n >= 0 && n < qint64(small.size()) ? small[size_t(n)] : QString::number(n);
}

RowPtr rowFromElement(const Stmt &s)
{
    auto row = std::make_shared<RowData>();
    row->cols.reserve(12);
    const QString id = s.text(0);
    row->cols.append({QStringLiteral("ELEMENT_ID"), id});
    row->cols.append({QStringLiteral("ELEMENT_NAME"), s.text(1)});
    row->cols.append({QStringLiteral("TYPE_ID"), numberText(s.int64(2))});
    row->cols.append({QStringLiteral("SUB_TYPE_ID"), numberText(s.int64(3))});
    row->cols.append({QStringLiteral("PARENT_ID"), s.text(4)});
    row->cols.append({QStringLiteral("CHILD_COUNT"), numberText(s.int64(5))});
    // Most elements are their own originals: the id text is shared.
    const auto *original = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), 6));
    const int originalSize = sqlite3_column_bytes(s.raw(), 6);
    row->cols.append({QStringLiteral("ORIGINAL_ID"),
                      !original || originalSize == 0 || spells(original, originalSize, id) ? id : s.text(6)});
    row->cols.append({QStringLiteral("SECURITY_ID"), s.text(7)});
    return row;
}

// Names are not blank and hold no control characters (C0, DEL, C1), no line or paragraph separators, no
// bidirectional controls and no lone surrogates. An insert may leave the name blank for an update of the
// same commit to give (the commit checks it at its end).
enum class Blank { Refused, Allowed };
void checkName(const QString &name, Blank blank = Blank::Refused)
{
    if (blank == Blank::Refused && name.trimmed().isEmpty())
        throw StoreError{InvalidEntry, QStringLiteral("the name is empty")};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool bidi = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
                          (u >= 0x2066 && u <= 0x2069);
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || bidi)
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

bool isReservedKey(const QString &key)
{
    static const QStringList reserved = {"ELEMENT_ID",  "TYPE_ID",     "PARENT_ID", "CHILD_COUNT",
                                         "ORIGINAL_ID", "SUB_TYPE_ID", "LEVEL_ID"};
    return reserved.contains(key, Qt::CaseInsensitive);
}

bool isValidKey(const QString &key)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{1,64}")));
    return re.match(key).hasMatch();
}

bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

bool isNumberText(const QString &v)
{
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    return matchesWhole(number, v);
}

bool isWholeNumberText(const QString &v)
{
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    bool ok = false;
    v.toLongLong(&ok);
    return matchesWhole(whole, v) && ok;
}

// A server date "yyyy-MM-dd", optionally with a time "hh:mm", "hh:mm:ss" or "hh:mm:ss.zzz".
bool isServerDateTime(const QString &v)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})( ([0-9]{2}):([0-9]{2})(:([0-9]{2})(\\.([0-9]{1,3}))?)?)?")));
    const QRegularExpressionMatch m = form.match(v);
    if (!m.hasMatch())
        return false;
    if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        return false;
    if (m.captured(4).isEmpty())
        return true;
    return QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(8).toInt(), m.captured(10).toInt())
        .isValid();
}

} // namespace

namespace
{

qint64 wordConversions = 0;
qint64 searchVmSteps = 0;

// Case-insensitive containment for words that SQLite's LIKE does not fold (non-ASCII letters). The word is
// the same for every row of a statement: it is converted once and kept with the statement.
void containsFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *word = static_cast<const QString *>(sqlite3_get_auxdata(ctx, 1));
    if (!word) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        if (!bytes) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        ++wordConversions;
        sqlite3_set_auxdata(ctx, 1, new QString(QString::fromUtf8(bytes, sqlite3_value_bytes(argv[1]))),
                            [](void *p) { delete static_cast<QString *>(p); });
        word = static_cast<const QString *>(sqlite3_get_auxdata(ctx, 1));
        if (!word) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(
        ctx, QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).contains(*word, Qt::CaseInsensitive));
}

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

QString likePattern(const QString &word, bool wordStart)
{
    QString escaped;
    for (const QChar c : word) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return (wordStart ? QStringLiteral("% ") : QStringLiteral("%")) + escaped + u'%';
}

} // namespace

namespace
{

struct FileHeader {
    bool valid = false;
    qint32 applicationId = 0, identity = 0;
};

// The store header of an open file: the SQLite magic, the application id and the identity (user version).
FileHeader readHeader(int fd)
{
    unsigned char h[100];
    if (fd < 0 || ::pread(fd, h, sizeof h, 0) != qint64(sizeof h) || memcmp(h, "SQLite format 3", 16) != 0)
        return {};
    const auto word = [&h](int at) {
        return qint32(quint32(h[at]) << 24 | quint32(h[at + 1]) << 16 | quint32(h[at + 2]) << 8 | h[at + 3]);
    };
    return {true, word(68), word(60)};
}

std::optional<std::pair<quint64, quint64>> fileId(const QByteArray &encodedPath)
{
    struct stat st {
    };
    if (::stat(encodedPath.constData(), &st) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

std::optional<std::pair<quint64, quint64>> fileId(const QString &path)
{
    return fileId(QFile::encodeName(path));
}

const char *const SideSuffixes[] = {"-wal", "-shm"};

// Writable as its permissions say (the store keeps to them even where the user could write anyway).
bool writable(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {
    };
    return ::stat(p.constData(), &st) == 0 && (st.st_mode & 0222) != 0 && ::access(p.constData(), W_OK) == 0;
}

} // namespace

EmbeddedStore::EmbeddedStore(sqlite3 *db, QString path)
    : m_db(db), m_path(std::move(path)), m_encodedPath(QFile::encodeName(m_path))
{
}

EmbeddedStore::~EmbeddedStore()
{
    // A store removed, replaced or copied over: its connection writes nothing into the file now at the path,
    // and the journal files it used are removed after closing when no other program holds the file.
    const bool gone = m_lockFd >= 0 && !fileInPlace();
    if (gone || m_keepFilesOnClose)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    for (sqlite3_stmt *s : std::as_const(m_liveStatements))
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
    if (m_live)
        sqlite3_close_v2(m_live);
    if (gone && soleHolder(m_lockFd)) {
        for (const char *suffix : SideSuffixes) {
            const QString side = m_path + QLatin1String(suffix);
            const auto id = fileId(side);
            if (id && m_sideFiles.contains(*id))
                QFile::remove(side);
        }
    }
    releaseFileLock(m_lockFd);
}

void EmbeddedStore::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs = std::max(0, milliseconds);
}

int EmbeddedStore::lockFile(const QString &path, bool exclusive, int waitMs)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + waitMs;
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || QDateTime::currentMSecsSinceEpoch() >= until) {
            ::close(fd);
            return -1;
        }
        ::usleep(10000);
    }
    return fd;
}

bool EmbeddedStore::soleHolder(int fd)
{
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    ::flock(fd, LOCK_SH);
    return true;
}

void EmbeddedStore::releaseFileLock(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

void EmbeddedStore::removeSideFiles(const QString &path)
{
    for (const char *suffix : SideSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool EmbeddedStore::fileInPlace() const
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000; // before the stat
    struct stat st {
    };
    if (::stat(m_encodedPath.constData(), &st) != 0 || quint64(st.st_dev) != m_device ||
        quint64(st.st_ino) != m_inode)
        return false;
    // The header is read again unless the file's status is the one it had at the last read, when its last
    // change was already older than any file system's time resolution: a write since then, a copy over it
    // or a truncation, would have moved its change time.
    const FileStamp stamp{qint64(st.st_size), st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    if (m_settledStamp && *m_settledStamp == stamp)
        return true;
    m_settledStamp.reset();
    const FileHeader h = readHeader(m_lockFd);
    if (!h.valid || h.applicationId != m_applicationId || h.identity != m_identity)
        return false;
    if (std::max(stamp.changedNs, stamp.modifiedNs) <= nowNs - SettledFileNs)
        m_settledStamp = stamp;
    return true;
}

int EmbeddedStore::statementCount() const
{
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s))
        ++n;
    return n;
}

qint64 EmbeddedStore::searchSteps()
{
    return searchVmSteps;
}

qint64 EmbeddedStore::searchWordConversions()
{
    return wordConversions;
}

sqlite3_stmt *EmbeddedStore::prepare(const char *sql)
{
    openRead();
    return prepareKept(sql);
}

sqlite3_stmt *EmbeddedStore::prepareKept(const char *sql)
{
    // Looked up without copying the text; the kept key is a copy of its own.
    if (sqlite3_stmt *s = m_statements.value(QByteArray::fromRawData(sql, qsizetype(strlen(sql)))))
        return s;
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, m_db);
    m_statements.insert(QByteArray(sql), s);
    return s;
}

sqlite3_stmt *EmbeddedStore::prepareLive(const char *sql)
{
    if (sqlite3_stmt *s = m_liveStatements.value(QByteArray::fromRawData(sql, qsizetype(strlen(sql)))))
        return s;
    sqlite3 *db = live();
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, db);
    m_liveStatements.insert(QByteArray(sql), s);
    return s;
}

sqlite3 *EmbeddedStore::openLive(const QString &path, bool existed)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        if (!existed)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                          "CREATE TABLE IF NOT EXISTS sessions(id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                          "created_at INTEGER NOT NULL, last_used INTEGER NOT NULL) WITHOUT ROWID;",
                          nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return db;
    const StoreError e = sqliteError(rc, db);
    sqlite3_close_v2(db);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        return nullptr;
    throw StoreError{(rc & 0xff) == SQLITE_BUSY ? StoreBusy : StoreReadOnly,
                     QStringLiteral("cannot keep sessions in %1: %2").arg(path, e.detail)};
}

sqlite3 *EmbeddedStore::live()
{
    if (m_live)
        return m_live;
    const QString path = sessionsPath(m_path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!writable(folder))
        throw StoreError{StoreReadOnly,
                         QStringLiteral("the folder %1 is not writable: the store keeps its sessions there, "
                                        "so no one can log on")
                             .arg(folder)};
    m_live = openLive(path, QFileInfo::exists(path));
    if (!m_live) {
        // A damaged sessions file holds nothing but sessions: it is set aside and a new one started.
        const QString aside = path + QStringLiteral(".damaged");
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(aside + QLatin1String(suffix));
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
        m_live = openLive(path, false);
        if (!m_live)
            throw StoreError{StoreReadOnly, QStringLiteral("cannot start a new sessions file %1").arg(path)};
    }
    return m_live;
}

void EmbeddedStore::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, m_db);
}

std::optional<QString> EmbeddedStore::unusableReason(const QString &path, bool fullCheck)
{
    {
        // Only an SQLite file is opened at all.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read it");
        if (f.read(16) != QByteArray("SQLite format 3", 16))
            return QStringLiteral("not a store file");
    }
    // Immutable: no lock, no journal, no write-ahead log is read or changed, nothing is created beside it.
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    sqlite3 *db = nullptr;
    const auto close = qScopeGuard([&db] { sqlite3_close_v2(db); });
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return QStringLiteral("cannot open it");
    const auto value = [db](const char *sql) -> std::optional<QString> {
        sqlite3_stmt *st = nullptr;
        std::optional<QString> out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    const auto application = value("PRAGMA application_id");
    if (!application || (application->toInt() != 0 && application->toInt() != ApplicationId))
        return QStringLiteral("not a store file");
    const auto version = value("SELECT value FROM meta WHERE key = 'schema_version'");
    if (!version)
        return QStringLiteral("not a store file");
    if (*version != QString::number(SchemaVersion))
        return QStringLiteral("unsupported store schema version \"%1\"").arg(*version);
    if (fullCheck) {
        const auto check = value("PRAGMA integrity_check");
        if (check != QStringLiteral("ok"))
            return QStringLiteral("the file is damaged (%1)")
                .arg(check.value_or(QStringLiteral("unreadable")));
    }
    return std::nullopt;
}

std::unique_ptr<EmbeddedStore> EmbeddedStore::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw StoreError{ConnectionLost, QStringLiteral("no store at %1").arg(path)};
    if (QFile f(path); !f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3", 16))
        throw StoreError{ConnectionLost,
                         QStringLiteral("%1 is not a usable store: not a store file").arg(path)};
    // A store being replaced or restored is held exclusively for a moment; the replaced file is not the one
    // to use.
    int fd = -1;
    struct stat st {
    };
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = lockFile(path, false, 2000);
        if (fd < 0)
            throw StoreError{ConnectionLost,
                             QStringLiteral("the store %1 is held by another process (being replaced or "
                                            "restored)")
                                 .arg(path)};
        struct stat named {
        };
        if (::fstat(fd, &st) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0 ||
            named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
            releaseFileLock(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        throw StoreError{ConnectionLost, QStringLiteral("the store %1 keeps changing").arg(path)};
    auto unlock = qScopeGuard([&fd] { releaseFileLock(fd); });
    // The file is checked before anything opens it for writing: a foreign or newer file with a hot journal
    // stays exactly as it is.
    if (const auto reason = unusableReason(path, false))
        throw StoreError{ConnectionLost, QStringLiteral("%1 is not a usable store: %2").arg(path, *reason)};
    const FileHeader header = readHeader(fd);
    const QByteArray p = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    bool readOnly = !writable(path);
    QString reason = readOnly ? QStringLiteral("the store file %1 is not writable").arg(path) : QString();
    if (!readOnly && !writable(folder)) {
        readOnly = true;
        reason = QStringLiteral("the folder %1 is not writable").arg(folder);
    }
    // Journal files left without write permission (by a read-only time of the store) make it read-only for
    // good: the shared-memory file is made again from the log, the log gets its write permission back.
    for (const char *suffix : SideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (readOnly || !QFileInfo::exists(side) || writable(side))
            continue;
        if (soleHolder(fd)) {
            if (qstrcmp(suffix, "-shm") == 0)
                QFile::remove(side);
            else
                QFile::setPermissions(side, QFile::permissions(side) | QFileDevice::WriteOwner);
        }
        if (QFileInfo::exists(side) && !writable(side)) {
            readOnly = true;
            reason = QStringLiteral("the file %1 is not writable and another program has the store open")
                         .arg(side);
        }
    }
    sqlite3 *db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(p.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw StoreError{ConnectionLost, QStringLiteral("cannot open %1").arg(path)};
    }
    std::unique_ptr<EmbeddedStore> store(new EmbeddedStore(db, path));
    unlock.dismiss();
    store->m_lockFd = fd;
    store->m_device = quint64(st.st_dev);
    store->m_inode = quint64(st.st_ino);
    store->m_applicationId = header.applicationId;
    store->m_identity = header.identity;
    store->m_readOnly = readOnly;
    store->m_readOnlyReason = reason;
    try {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        sqlite3_create_function_v2(db, "sorvath_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   containsFunction, nullptr, nullptr, nullptr);
        // The log may hold a newer schema than the file: checked again before anything is written.
        const QString version = store->meta(QStringLiteral("schema_version"));
        if (version != QString::number(SchemaVersion)) {
            store->m_keepFilesOnClose = true;
            throw StoreError{ConnectionLost,
                             QStringLiteral("unsupported store schema version \"%1\"").arg(version)};
        }
        if (!readOnly && store->journalMode() != u"wal")
            store->exec("PRAGMA journal_mode = WAL");
        if (!readOnly && !store->hasCustomFieldSchema())
            store->createCustomFieldSchema(); // a store made before custom fields were kept
        store->exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
        for (const char *suffix : SideSuffixes)
            if (const auto id = fileId(path + QLatin1String(suffix)))
                store->m_sideFiles.append(*id);
    } catch (const StoreError &e) {
        store->m_keepFilesOnClose = true;
        throw StoreError{ConnectionLost, QStringLiteral("%1 is not a usable store: %2").arg(path, e.detail)};
    }
    return store;
}

std::unique_ptr<EmbeddedStore> EmbeddedStore::create(const QString &path, int hashIterations)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error(
            QStringLiteral("cannot create the folder %1").arg(info.absolutePath()).toStdString());
    if (info.exists())
        throw std::runtime_error(QStringLiteral("%1 already exists").arg(path).toStdString());
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string msg = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + msg);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::unique_ptr<EmbeddedStore> store(new EmbeddedStore(db, path));
    try {
        // The header names the store before the file takes its log: a store copied over it is told apart.
        qint32 identity = 0;
        while (identity == 0) {
            const QByteArray r = passwordhash::randomBytes(4);
            identity = qint32(quint32(quint8(r[0])) << 24 | quint32(quint8(r[1])) << 16 |
                              quint32(quint8(r[2])) << 8 | quint8(r[3]));
        }
        store->exec(QByteArray("PRAGMA application_id = " + QByteArray::number(ApplicationId) +
                               "; PRAGMA user_version = " + QByteArray::number(identity) + ";")
                        .constData());
        store->exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
        store->begin();
        store->createSchema();
        store->createCustomFieldSchema();
        store->setMeta(QStringLiteral("pbkdf2_iterations"),
                       QString::number(std::max(hashIterations, passwordhash::MinimumIterations)));
        store->commitTransaction();
    } catch (const StoreError &e) {
        throw std::runtime_error(QStringLiteral("cannot create %1: %2").arg(path, e.detail).toStdString());
    }
    return store;
}

void EmbeddedStore::createSchema()
{
    exec(R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE elements(
  id TEXT PRIMARY KEY CHECK(length(id) = 32),
  type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 362),
  parent TEXT REFERENCES elements(id) ON DELETE CASCADE,
  name TEXT NOT NULL DEFAULT '',
  sub_type INTEGER NOT NULL DEFAULT 0,
  original_id TEXT NOT NULL DEFAULT '',
  security_id TEXT NOT NULL DEFAULT '',
  child_count INTEGER NOT NULL DEFAULT 0);
CREATE INDEX elements_by_parent ON elements(parent);
CREATE TRIGGER elements_count_insert AFTER INSERT ON elements WHEN new.parent IS NOT NULL
BEGIN UPDATE elements SET child_count = child_count + 1 WHERE id = new.parent; END;
CREATE TRIGGER elements_count_delete AFTER DELETE ON elements WHEN old.parent IS NOT NULL
BEGIN UPDATE elements SET child_count = child_count - 1 WHERE id = old.parent; END;
CREATE TRIGGER elements_count_move AFTER UPDATE OF parent ON elements WHEN old.parent IS NOT new.parent
BEGIN
  UPDATE elements SET child_count = child_count - 1 WHERE id = old.parent;
  UPDATE elements SET child_count = child_count + 1 WHERE id = new.parent;
END;
CREATE INDEX elements_by_type ON elements(type);
CREATE TABLE element_values(
  element_id TEXT NOT NULL REFERENCES elements(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(element_id, key)) WITHOUT ROWID;
CREATE INDEX element_values_by_key ON element_values(key, value);
CREATE TABLE users(
  element_id TEXT PRIMARY KEY REFERENCES elements(id) ON DELETE CASCADE,
  logon_name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  expires_at INTEGER) WITHOUT ROWID;
CREATE TABLE password_history(
  element_id TEXT NOT NULL REFERENCES users(element_id) ON DELETE CASCADE,
  password_hash TEXT NOT NULL,
  changed_at INTEGER NOT NULL);
CREATE INDEX password_history_by_user ON password_history(element_id);
CREATE TABLE settings(key TEXT PRIMARY KEY, setting_value TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '') WITHOUT ROWID;
CREATE TABLE datafields(seq INTEGER PRIMARY KEY, level_id INTEGER NOT NULL, type_id TEXT NOT NULL DEFAULT '',
  element_id TEXT NOT NULL DEFAULT '', element_name TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',
  config_flag TEXT NOT NULL DEFAULT '', blob_id TEXT NOT NULL DEFAULT '');
CREATE TABLE xml_messages(
  seq INTEGER PRIMARY KEY,
  uid TEXT NOT NULL UNIQUE CHECK(length(uid) BETWEEN 1 AND 20),
  type TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', account_no TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '', project_manager TEXT NOT NULL DEFAULT '', contact_tel TEXT NOT NULL DEFAULT '',
  destination TEXT NOT NULL DEFAULT '', flag TEXT NOT NULL DEFAULT '', send_count TEXT NOT NULL DEFAULT '0',
  project_name TEXT NOT NULL DEFAULT '', rec_datetime TEXT NOT NULL DEFAULT '');
CREATE TABLE assignments(
  wbs_id TEXT NOT NULL REFERENCES elements(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES elements(id),
  PRIMARY KEY(wbs_id, account_id)) WITHOUT ROWID;
CREATE INDEX assignments_by_account ON assignments(account_id);
)");
    setMeta(QStringLiteral("schema_version"), QString::number(SchemaVersion));
    setMeta(QStringLiteral("accepted_versions"), QStringLiteral("481"));
    setMeta(QStringLiteral("password_lifetime_days"), QStringLiteral("90"));
}

QString EmbeddedStore::journalMode()
{
    Stmt s(prepare("PRAGMA journal_mode"));
    return s.step() ? s.text(0) : QString();
}

QString EmbeddedStore::meta(const QString &key, const QString &def)
{
    Stmt s(prepare("SELECT value FROM meta WHERE key = ?1"));
    s.bind(1, key);
    return s.step() ? s.text(0) : def;
}

void EmbeddedStore::setMeta(const QString &key, const QString &value)
{
    Stmt s(prepare("INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2"));
    s.bind(1, key).bind(2, value).run();
}

int EmbeddedStore::hashIterations()
{
    return std::max(meta(QStringLiteral("pbkdf2_iterations")).toInt(), passwordhash::MinimumIterations);
}

void EmbeddedStore::beginRead()
{
    if (!m_reading && sqlite3_get_autocommit(m_db))
        m_reading = true; // the read transaction opens at the first read
}

void EmbeddedStore::openRead()
{
    if (!m_reading || m_readStatement)
        return;
    // Reading the data version opens the read transaction; the statement stays on its row until endRead,
    // which keeps that transaction, and so one snapshot, for every read between.
    sqlite3_stmt *s = prepareKept("PRAGMA data_version");
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        throw sqliteError(rc, m_db);
    }
    m_readVersion = sqlite3_column_int64(s, 0);
    m_readStatement = s;
}

void EmbeddedStore::endRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    if (m_readStatement)
        sqlite3_reset(m_readStatement); // the last statement of the transaction ends it
    m_readStatement = nullptr;
}

void EmbeddedStore::begin()
{
    endRead();
    m_sessionCache.reset();
    if (m_readOnly)
        throw StoreError{StoreReadOnly, QStringLiteral("the store is read-only: %1").arg(m_readOnlyReason)};
    exec("BEGIN IMMEDIATE");
}

void EmbeddedStore::commitTransaction()
{
    exec("COMMIT");
}

void EmbeddedStore::rollback()
{
    endRead();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString EmbeddedStore::newId()
{
    return QString::fromLatin1(passwordhash::randomBytes(16).toHex());
}

// ---- users and sessions ----

std::optional<EmbeddedStore::UserInfo> EmbeddedStore::userByLogon(const QString &logonName)
{
    Stmt s(prepare("SELECT u.element_id, u.logon_name, e.name, u.expires_at FROM users u JOIN elements e ON "
                   "e.id = u.element_id WHERE u.logon_name = ?1"));
    s.bind(1, logonName);
    if (!s.step())
        return std::nullopt;
    UserInfo u;
    u.id = s.text(0);
    u.logonName = s.text(1);
    u.name = s.text(2);
    if (!s.isNull(3))
        u.expires = QDateTime::fromSecsSinceEpoch(s.int64(3));
    return u;
}

const QString &EmbeddedStore::standInHash()
{
    // Checked in place of the hash of an unknown user: the same work as the store's own hashes.
    if (m_standIn.isEmpty())
        m_standIn =
            passwordhash::hash(QString::fromLatin1(passwordhash::randomBytes(12).toHex()), hashIterations());
    return m_standIn;
}

qint64 EmbeddedStore::idleSeconds()
{
    if (m_idleSeconds < 0) {
        const RowPtr row = setting(QStringLiteral("SESSION_IDLE_HOURS"));
        bool ok = false;
        const qint64 hours = row ? row->value(QStringLiteral("SETTING_VALUE")).toLongLong(&ok) : 0;
        m_idleSeconds = (ok && hours > 0 ? hours : DefaultIdleHours) * 3600;
    }
    return m_idleSeconds;
}

EmbeddedStore::Session EmbeddedStore::logOn(const QString &logonName, const QString &password,
                                            const QString &version)
{
    const QStringList accepted = meta(QStringLiteral("accepted_versions"), QStringLiteral("481")).split(u',');
    if (!accepted.contains(version.trimmed()))
        throw StoreError{IncompatibleVersion, {}};
    const auto user = userByLogon(logonName);
    QString stored;
    if (user) {
        Stmt s(prepare("SELECT password_hash FROM users WHERE element_id = ?1"));
        s.bind(1, user->id);
        if (s.step())
            stored = s.text(0);
    }
    const bool ok = passwordhash::verify(password, stored.isEmpty() ? standInHash() : stored) && user;
    if (!ok)
        throw StoreError{BadCredentials, {}};
    if (user->expires && user->expires->toSecsSinceEpoch() <= nowSecs())
        throw StoreError{PasswordExpired, {}};
    m_idleSeconds = -1; // the setting may have changed since the last log-on
    const qint64 now = nowSecs();
    {
        Stmt s(prepareLive("DELETE FROM sessions WHERE last_used < ?1"));
        s.bind(1, now - idleSeconds()).run();
    }
    Session session;
    session.id = newId();
    {
        Stmt s(
            prepareLive("INSERT INTO sessions(id, user_id, created_at, last_used) VALUES(?1, ?2, ?3, ?3)"));
        s.bind(1, session.id).bind(2, user->id).bind(3, now).run();
    }
    return this->session(session.id);
}

EmbeddedStore::Session EmbeddedStore::session(const QString &sessionId)
{
    if (sessionId.isEmpty())
        throw StoreError{UserNotLoggedIn, {}};
    const qint64 version = dataVersion();
    SessionsMark mark{};
    if (m_sessionCache && m_sessionCache->session.id == sessionId && m_sessionCache->dataVersion == version &&
        nowSecs() - m_sessionCache->lastUsed < SessionTouchSeconds && sessionsMark(mark) &&
        mark == m_sessionCache->sessionsMark)
        return m_sessionCache->session;
    m_sessionCache.reset();
    // Taken before the sessions are read: a commit after it is seen by the next request.
    live();
    const bool marked = sessionsMark(mark);
    QString userId;
    qint64 lastUsed = 0;
    {
        Stmt s(prepareLive("SELECT user_id, last_used FROM sessions WHERE id = ?1"));
        s.bind(1, sessionId);
        if (!s.step())
            throw StoreError{UserNotLoggedIn, {}};
        userId = s.text(0);
        lastUsed = s.int64(1);
        const qint64 idle = nowSecs() - lastUsed;
        if (idle > idleSeconds()) {
            endSession(sessionId);
            throw StoreError{UserNotLoggedIn, QStringLiteral("the session expired")};
        }
        if (idle >= SessionTouchSeconds) {
            Stmt touch(prepareLive("UPDATE sessions SET last_used = ?2 WHERE id = ?1"));
            touch.bind(1, sessionId).bind(2, nowSecs());
            try {
                touch.run();
                lastUsed = nowSecs();
            } catch (const StoreError &) {
                // a busy sessions file leaves the last use as it was; the next request writes it
            }
        }
    }
    Stmt s(prepare(
        "SELECT u.logon_name, "
        "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = 'CLEARANCE_LEVEL_1'), "
        "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = 'CLEARANCE_LEVEL_6') "
        "FROM users u WHERE u.element_id = ?1"));
    s.bind(1, userId);
    if (!s.step())
        throw StoreError{UserNotLoggedIn, {}};
    Session out;
    out.id = sessionId;
    out.userId = userId;
    out.logonName = s.text(0);
    out.clearance1 = s.text(1).toLongLong();
    out.clearance6 = s.text(2).toLongLong();
    if (marked)
        m_sessionCache = SessionCache{out, version, mark, lastUsed};
    return out;
}

qint64 EmbeddedStore::dataVersion()
{
    // Changes when another connection commits to the store; this connection's own writes drop the cache.
    openRead();
    if (m_readStatement)
        return m_readVersion;
    Stmt s(prepare("PRAGMA data_version"));
    return s.step() ? s.int64(0) : -1;
}

bool EmbeddedStore::sessionsMark(SessionsMark &mark)
{
    // The header of the sessions file's shared-memory index, which every commit to the file rewrites. It is
    // read without a lock, as SQLite's readers read it first: a commit still writing it only makes the
    // sessions be read again. Nothing while the sessions connection has no index mapped.
    sqlite3_file *file = nullptr;
    if (!m_live || sqlite3_file_control(m_live, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return false;
    volatile void *index = nullptr;
    if (file->pMethods->xShmMap(file, 0, WalIndexPageBytes, 0, &index) != SQLITE_OK || !index)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    const auto *header = static_cast<const volatile char *>(index);
    for (size_t i = 0; i < mark.size(); ++i)
        mark[i] = header[i];
    return true;
}

void EmbeddedStore::endSession(const QString &sessionId)
{
    m_sessionCache.reset();
    Stmt s(prepareLive("DELETE FROM sessions WHERE id = ?1"));
    s.bind(1, sessionId).run();
}

void EmbeddedStore::storeHash(const QString &userId, const QString &hash, std::optional<QDateTime> expires,
                              bool keepHistory)
{
    if (keepHistory) {
        Stmt h(prepare("INSERT INTO password_history(element_id, password_hash, changed_at) "
                       "SELECT element_id, password_hash, ?2 FROM users WHERE element_id = ?1"));
        h.bind(1, userId).bind(2, nowSecs()).run();
        Stmt trim(prepare(
            "DELETE FROM password_history WHERE element_id = ?1 AND rowid NOT IN "
            "(SELECT rowid FROM password_history WHERE element_id = ?1 ORDER BY rowid DESC LIMIT ?2)"));
        trim.bind(1, userId).bind(2, qint64(PasswordHistoryLength)).run();
    }
    Stmt s(prepare("UPDATE users SET password_hash = ?2, expires_at = ?3 WHERE element_id = ?1"));
    s.bind(1, userId).bind(2, hash);
    if (expires)
        s.bind(3, expires->toSecsSinceEpoch());
    else
        s.bindNull(3);
    s.run();
}

void EmbeddedStore::changePassword(const QString &logonName, const QString &oldPassword,
                                   const QString &newPassword)
{
    const auto user = userByLogon(logonName);
    QStringList hashes; // current first, then the history
    if (user) {
        Stmt s(prepare("SELECT password_hash FROM users WHERE element_id = ?1"));
        s.bind(1, user->id);
        if (s.step())
            hashes << s.text(0);
        Stmt h(
            prepare("SELECT password_hash FROM password_history WHERE element_id = ?1 ORDER BY rowid DESC"));
        h.bind(1, user->id);
        while (h.step())
            hashes << h.text(0);
    }
    if (!passwordhash::verify(oldPassword, hashes.isEmpty() ? standInHash() : hashes.first()) || !user)
        throw StoreError{OldPasswordWrong, {}};
    if (newPassword.isEmpty())
        throw StoreError{PasswordEmpty, {}};
    if (!PasswordFitsLimit(newPassword))
        throw StoreError{TextTooLong, {}};
    if (newPassword.compare(user->logonName, Qt::CaseInsensitive) == 0)
        throw StoreError{PasswordIsUserName, {}};
    const RowPtr mask = setting(QStringLiteral("PASSWORD_MASK"));
    if (mask && !MatchesPasswordMask(newPassword, mask->value(QStringLiteral("DESCRIPTION"))))
        throw StoreError{PasswordMaskMismatch, {}};
    for (const QString &h : std::as_const(hashes))
        if (passwordhash::verify(newPassword, h))
            throw StoreError{PasswordReused, {}};
    const int days = meta(QStringLiteral("password_lifetime_days"), QStringLiteral("90")).toInt();
    std::optional<QDateTime> expires;
    if (days > 0)
        expires = QDateTime::currentDateTimeUtc().addDays(days);
    begin();
    auto undo = qScopeGuard([this] { rollback(); });
    storeHash(user->id, passwordhash::hash(newPassword, hashIterations()), expires, true);
    commitTransaction();
    undo.dismiss();
}

QString EmbeddedStore::addUser(const QString &logonName, const QString &displayName, const QString &parentId,
                               qint64 clearance1, qint64 clearance6, const QString &password,
                               std::optional<QDateTime> expires)
{
    if (logonName.trimmed().isEmpty() || logonName.size() > 64)
        throw StoreError{InvalidParameter, QStringLiteral("a log-on name of 1 to 64 characters is required")};
    if (password.isEmpty())
        throw StoreError{PasswordEmpty, QStringLiteral("the password cannot be empty")};
    if (!PasswordFitsLimit(password))
        throw StoreError{TextTooLong,
                         QStringLiteral("the password is longer than %1 bytes").arg(MaxPasswordBytes)};
    if (userByLogon(logonName))
        throw StoreError{200010, QStringLiteral("the log-on name \"%1\" is taken").arg(logonName)};
    const int parentType = parentId.isEmpty() ? -1 : elementType(parentId);
    if (!parentId.isEmpty() && !IsOrganisationType(parentType))
        throw StoreError{CannotCreateUnder, QStringLiteral("the parent is not an organisation element")};
    const QString name = displayName.isEmpty() ? logonName : displayName;
    checkName(logonName);
    checkName(name);
    const QString id = insertElement(pmeRESOURCE, parentId, name,
                                     {{"FS_CODE", QString()},
                                      {"CLEARANCE_LEVEL_1", QString::number(clearance1)},
                                      {"CLEARANCE_LEVEL_6", QString::number(clearance6)},
                                      {"DESCRIPTION", QString()}});
    Stmt s(prepare(
        "INSERT INTO users(element_id, logon_name, password_hash, expires_at) VALUES(?1, ?2, ?3, ?4)"));
    s.bind(1, id).bind(2, logonName).bind(3, passwordhash::hash(password, hashIterations()));
    if (expires)
        s.bind(4, expires->toSecsSinceEpoch());
    else
        s.bindNull(4);
    s.run();
    return id;
}

void EmbeddedStore::setPassword(const QString &logonName, const QString &password,
                                std::optional<QDateTime> expires)
{
    const auto user = userByLogon(logonName);
    if (!user)
        throw StoreError{BadCredentials,
                         QStringLiteral("no user with the log-on name \"%1\"").arg(logonName)};
    if (password.isEmpty())
        throw StoreError{PasswordEmpty, QStringLiteral("the password cannot be empty")};
    if (!PasswordFitsLimit(password))
        throw StoreError{TextTooLong,
                         QStringLiteral("the password is longer than %1 bytes").arg(MaxPasswordBytes)};
    storeHash(user->id, passwordhash::hash(password, hashIterations()), expires, true);
}

QList<EmbeddedStore::UserInfo> EmbeddedStore::users()
{
    QList<UserInfo> out;
    Stmt s(prepare(
        "SELECT u.element_id, u.logon_name, e.name, u.expires_at, "
        "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = 'CLEARANCE_LEVEL_1'), "
        "(SELECT value FROM element_values WHERE element_id = u.element_id AND key = 'CLEARANCE_LEVEL_6') "
        "FROM users u JOIN elements e ON e.id = u.element_id ORDER BY u.logon_name"));
    while (s.step()) {
        UserInfo u;
        u.id = s.text(0);
        u.logonName = s.text(1);
        u.name = s.text(2);
        if (!s.isNull(3))
            u.expires = QDateTime::fromSecsSinceEpoch(s.int64(3));
        u.clearance1 = s.text(4).toLongLong();
        u.clearance6 = s.text(5).toLongLong();
        out.append(u);
    }
    return out;
}

// ---- reads ----

namespace
{

// Binds one key text as the first parameter of a rows statement and its values statement.
void bindKey(sqlite3_stmt *rows, sqlite3_stmt *values, const QString &key)
{
    const QByteArray u = key.toUtf8();
    sqlite3_bind_text(rows, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(values, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

} // namespace

QList<RowPtr> EmbeddedStore::rowsWithValues(sqlite3_stmt *rowsStmt, sqlite3_stmt *valuesStmt)
{
    QList<RowPtr> rows;
    {
        Stmt s(rowsStmt);
        while (s.step())
            rows.append(rowFromElement(s));
    }
    // The values come grouped by element, as a rule in the order of the rows: each group is matched with
    // the next row, and only values in another order make the rows be looked up by id.
    Stmt v(valuesStmt);
    QHash<QString, RowData *> byId;
    qsizetype next = 0;
    RowData *last = nullptr;
    QString lastId;
    bool looked = false;
    while (v.step()) {
        const auto *id = reinterpret_cast<const char *>(sqlite3_column_text(v.raw(), 0));
        const int size = sqlite3_column_bytes(v.raw(), 0);
        if (!looked || !spells(id, size, lastId)) {
            looked = true;
            if (next < rows.size() && spells(id, size, rows[next]->cols.first().second)) {
                last = rows[next++].get();
            } else {
                if (byId.isEmpty())
                    for (const RowPtr &r : std::as_const(rows))
                        byId.insert(r->cols.first().second, r.get());
                last = byId.value(QString::fromUtf8(id, size));
            }
            lastId = last ? last->cols.first().second : QString::fromUtf8(id, size);
        }
        if (last)
            last->set(valueKey(v.raw()), v.text(2));
    }
    return rows;
}

QString EmbeddedStore::valueKey(sqlite3_stmt *values)
{
    // The store holds few value keys: each is made once and shared by every row that holds it.
    const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(values, 1));
    const int size = sqlite3_column_bytes(values, 1);
    for (const QString &known : std::as_const(m_valueKeys))
        if (spells(key, size, known))
            return known;
    QString made = QString::fromUtf8(key, size);
    if (m_valueKeys.size() < MaxSharedValueKeys)
        m_valueKeys.append(made);
    return made;
}

RowPtr EmbeddedStore::element(const QString &id)
{
    static const QByteArray rowsSql =
        QByteArray("SELECT ") + ElementColumnsSql + " FROM elements e WHERE e.id = ?1";
    sqlite3_stmt *rows = prepare(rowsSql.constData());
    sqlite3_stmt *values = prepare("SELECT element_id, key, value FROM element_values WHERE element_id = ?1");
    bindKey(rows, values, id);
    const QList<RowPtr> found = rowsWithValues(rows, values);
    return found.isEmpty() ? RowPtr() : found.first();
}

QList<RowPtr> EmbeddedStore::children(const QString &parentId, const QList<int> &rootTypes)
{
    if (!parentId.isEmpty()) {
        static const QByteArray rowsSql = QByteArray("SELECT ") + ElementColumnsSql +
                                          " FROM elements e WHERE e.parent = ?1 ORDER BY e.rowid";
        sqlite3_stmt *rows = prepare(rowsSql.constData());
        sqlite3_stmt *values =
            prepare("SELECT v.element_id, v.key, v.value FROM elements e JOIN element_values v "
                    "ON v.element_id = e.id WHERE e.parent = ?1");
        bindKey(rows, values, parentId);
        return rowsWithValues(rows, values);
    }
    // Root level: the type list is made of integers only.
    QByteArray types;
    for (const int t : rootTypes)
        types += (types.isEmpty() ? "" : ",") + QByteArray::number(t);
    const QByteArray where = rootTypes.isEmpty() ? QByteArray("e.parent IS NULL")
                                                 : "e.parent IS NULL AND e.type IN (" + types + ")";
    // The root level is read through the parent index: the type index would walk every element of a type.
    const QByteArray rowsSql = "SELECT " + QByteArray(ElementColumnsSql) +
                               " FROM elements e INDEXED BY elements_by_parent WHERE " + where +
                               " ORDER BY e.rowid";
    const QByteArray valuesSql =
        "SELECT v.element_id, v.key, v.value FROM elements e INDEXED BY elements_by_parent "
        "JOIN element_values v ON v.element_id = e.id WHERE " +
        where;
    return rowsWithValues(prepare(rowsSql.constData()), prepare(valuesSql.constData()));
}

QList<RowPtr> EmbeddedStore::search(const QList<int> &types, const QString &column, const QStringList &words,
                                    SearchMode mode, int limit)
{
    qsizetype textBytes = 0;
    for (const QString &word : words)
        textBytes += Utf8Length(word);
    if (textBytes > MaxSearchTextBytes || words.size() > MaxSearchWords)
        throw StoreError{TextTooLong, QStringLiteral("the search text is too long")};
    const bool byName = column == u"ELEMENT_NAME";
    // A word longer than the column holds never matches.
    const qsizetype columnBytes = byName ? MaxNameBytes : MaxValueBytes;
    QStringList fitting;
    for (const QString &word : words) {
        if (Utf8Length(word) <= columnBytes)
            fitting << word;
        else if (mode == SearchMode::AllWords)
            return {};
    }
    if (types.isEmpty() || fitting.isEmpty() || limit <= 0)
        return {};
    const bool wordStart = mode == SearchMode::AnyWordStart;
    const QByteArray target = byName ? "e.name" : "v.value";
    const QByteArray haystack = wordStart ? "(' ' || " + target + ")" : target;
    // The statement text holds only integers and placeholders; every text is bound.
    QByteArray typeList, typeOrder = "CASE e.type";
    for (qsizetype i = 0; i < types.size(); ++i) {
        typeList += (i ? "," : "") + QByteArray::number(types[i]);
        typeOrder += " WHEN " + QByteArray::number(types[i]) + " THEN " + QByteArray::number(i);
    }
    typeOrder += " END";
    QByteArray where;
    int param = byName ? 1 : 2;
    QList<std::pair<int, QString>> binds;
    for (const QString &word : std::as_const(fitting)) {
        const bool ascii = isAscii(word);
        const QByteArray n = QByteArray::number(param);
        const QByteArray test = ascii ? haystack + " LIKE ?" + n + " ESCAPE '\\'"
                                      : "sorvath_contains(" + haystack + ", ?" + n + ")";
        binds.append({param++, ascii ? likePattern(word, wordStart) : (wordStart ? u' ' + word : word)});
        where += (where.isEmpty() ? "" : mode == SearchMode::AllWords ? " AND " : " OR ") + test;
    }
    const QByteArray sql =
        "SELECT " + QByteArray(ElementColumnsSql) + " FROM elements e " +
        (byName ? QByteArray() : "JOIN element_values v ON v.element_id = e.id AND v.key = ?1 ") +
        "WHERE e.type IN (" + typeList + ") AND (" + where + ") ORDER BY " + typeOrder + ", e.rowid LIMIT " +
        QByteArray::number(limit);
    QList<RowPtr> out;
    {
        // Search statements differ with every text: prepared for this search only, never kept.
        openRead();
        sqlite3_stmt *raw = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), 0, &raw, nullptr);
        const auto finalize = qScopeGuard([&raw] {
            if (raw)
                searchVmSteps += sqlite3_stmt_status(raw, SQLITE_STMTSTATUS_VM_STEP, 0);
            sqlite3_finalize(raw);
        });
        if (rc != SQLITE_OK)
            throw sqliteError(rc, m_db);
        Stmt s(raw);
        if (!byName)
            s.bind(1, column);
        for (const auto &[i, text] : std::as_const(binds))
            s.bind(i, text);
        while (s.step())
            out.append(rowFromElement(s));
    }
    Stmt v(prepare("SELECT key, value FROM element_values WHERE element_id = ?1"));
    for (const RowPtr &row : std::as_const(out)) {
        v.bind(1, row->cols.first().second);
        while (v.step())
            row->set(v.text(0), v.text(1));
        sqlite3_reset(v.raw());
    }
    return out;
}

RowPtr EmbeddedStore::setting(const QString &key)
{
    Stmt s(prepare("SELECT key, setting_value, description FROM settings WHERE key = ?1"));
    s.bind(1, key);
    if (!s.step())
        return {};
    auto row = std::make_shared<RowData>();
    row->cols = {{"ELEMENT_ID", s.text(0)},
                 {"ELEMENT_NAME", s.text(0)},
                 {"TYPE_ID", QString::number(pmeSETTING)},
                 {"SETTING_VALUE", s.text(1)},
                 {"DESCRIPTION", s.text(2)}};
    return row;
}

void EmbeddedStore::setSetting(const QString &key, const QString &value, const QString &description)
{
    Stmt s(prepare("INSERT INTO settings(key, setting_value, description) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET setting_value = ?2, description = ?3"));
    s.bind(1, key).bind(2, value).bind(3, description).run();
}

QList<RowPtr> EmbeddedStore::dataFields()
{
    QList<RowPtr> out;
    Stmt s(prepare("SELECT level_id, type_id, element_id, element_name, description, config_flag, blob_id "
                   "FROM datafields ORDER BY seq"));
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        row->cols = {{"LEVEL_ID", QString::number(s.int64(0))},
                     {"TYPE_ID", s.text(1)},
                     {"ELEMENT_ID", s.text(2)},
                     {"ELEMENT_NAME", s.text(3)},
                     {"DESCRIPTION", s.text(4)},
                     {"CONFIG_FLAG", s.text(5)},
                     {"BLOB_ID", s.text(6)}};
        out.append(row);
    }
    return out;
}

QStringList EmbeddedStore::xmlMessageColumns()
{
    // One list for the program: the rows read and their cursor share the column names.
    static const QStringList columns = {"UID",
                                        "TYPE",
                                        "NAME",
                                        "TOLLAN_ACCOUNT_NO",
                                        "STATE",
                                        "PROJECT_MANAGER",
                                        "CONTACT_TEL_NO",
                                        "MESSAGE_DESTINATION",
                                        "FLAG",
                                        "SEND_COUNT",
                                        "PROJECT_NAME",
                                        "REC_DATE_TIME"};
    return columns;
}

QList<RowPtr> EmbeddedStore::xmlMessages()
{
    const QStringList columns = xmlMessageColumns();
    QList<RowPtr> out;
    Stmt s(
        prepare("SELECT uid, type, name, account_no, state, project_manager, contact_tel, destination, flag, "
                "send_count, project_name, rec_datetime FROM xml_messages ORDER BY seq"));
    // Texts repeat from row to row (state, flag, destination...): a text equal to the previous row's
    // in the same column shares it instead of holding a copy of its own.
    std::vector<std::string> lastBytes(size_t(columns.size()));
    const RowData *last = nullptr;
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        row->cols.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s.raw(), i));
            const std::string_view bytes =
                p ? std::string_view(p, size_t(sqlite3_column_bytes(s.raw(), i))) : std::string_view();
            if (last && p && !bytes.empty() && lastBytes[size_t(i)] == bytes) {
                row->cols.append({columns[i], last->cols[i].second});
                continue;
            }
            row->cols.append({columns[i], p ? QString::fromUtf8(p, qsizetype(bytes.size())) : QString()});
            lastBytes[size_t(i)].assign(bytes); // empty or null never matches
        }
        last = row.get();
        out.append(row);
    }
    return out;
}

QList<RowPtr> EmbeddedStore::assignedAccounts(const QString &wbsId)
{
    static const QByteArray rowsSql =
        QByteArray("SELECT ") + ElementColumnsSql +
        " FROM assignments a JOIN elements e ON e.id = a.account_id WHERE a.wbs_id = ?1 "
        "ORDER BY e.rowid";
    sqlite3_stmt *rows = prepare(rowsSql.constData());
    sqlite3_stmt *values =
        prepare("SELECT v.element_id, v.key, v.value FROM assignments a JOIN element_values v "
                "ON v.element_id = a.account_id WHERE a.wbs_id = ?1");
    bindKey(rows, values, wbsId);
    return rowsWithValues(rows, values);
}

qint64 EmbeddedStore::elementCount()
{
    Stmt s(prepare("SELECT count(*) FROM elements"));
    return s.step() ? s.int64(0) : 0;
}

// ---- plain writes ----

QString EmbeddedStore::insertElement(int type, const QString &parentId, const QString &name,
                                     const QList<std::pair<QString, QString>> &values)
{
    const QString id = newId();
    Stmt s(prepare("INSERT INTO elements(id, type, parent, name, original_id) VALUES(?1, ?2, ?3, ?4, ?1)"));
    s.bind(1, id).bind(2, qint64(type)).bindOptional(3, parentId).bind(4, name).run();
    for (const auto &[key, value] : values)
        setValue(id, key, value);
    return id;
}

void EmbeddedStore::setValue(const QString &id, const QString &key, const QString &value)
{
    Stmt s(prepare("INSERT INTO element_values(element_id, key, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(element_id, key) DO UPDATE SET value = ?3"));
    s.bind(1, id).bind(2, key).bind(3, value).run();
}

void EmbeddedStore::addDataField(int level, const QString &typeId, const QString &elementId,
                                 const QString &name, const QString &description, const QString &configFlag,
                                 const QString &blobId)
{
    Stmt s(prepare(
        "INSERT INTO datafields(level_id, type_id, element_id, element_name, description, config_flag, "
        "blob_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    s.bind(1, qint64(level))
        .bind(2, typeId)
        .bind(3, elementId)
        .bind(4, name)
        .bind(5, description)
        .bind(6, configFlag);
    s.bind(7, blobId).run();
}

void EmbeddedStore::addXmlMessage(const QStringList &values)
{
    Stmt s(
        prepare("INSERT INTO xml_messages(uid, type, name, account_no, state, project_manager, contact_tel, "
                "destination, flag, send_count, project_name, rec_datetime) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    for (int i = 0; i < 12; ++i)
        s.bind(i + 1, i < values.size() ? values[i] : QString());
    s.run();
}

void EmbeddedStore::addAssignment(const QString &wbsId, const QString &accountId)
{
    Stmt s(prepare("INSERT INTO assignments(wbs_id, account_id) VALUES(?1, ?2)"));
    s.bind(1, wbsId).bind(2, accountId).run();
}

// ---- commit ----

int EmbeddedStore::elementType(const QString &id)
{
    Stmt s(prepare("SELECT type FROM elements WHERE id = ?1"));
    s.bind(1, id);
    return s.step() ? int(s.int64(0)) : -1;
}

QString EmbeddedStore::elementParent(const QString &id)
{
    Stmt s(prepare("SELECT parent FROM elements WHERE id = ?1"));
    s.bind(1, id);
    return s.step() ? s.text(0) : QString();
}

QString EmbeddedStore::resolve(const QString &uid, const QHash<QString, QString> &tempMap) const
{
    if (uid.startsWith(u'%'))
        return tempMap.value(uid);
    return uid;
}

// Complex-WBS catalogue: folders at the root and under folders, projects under folders.
void EmbeddedStore::checkParentRule(int type, const QString &parentId)
{
    const int parentType = parentId.isEmpty() ? -1 : elementType(parentId);
    if (!parentId.isEmpty() && parentType < 0)
        throw StoreError{CannotCreateUnder, QStringLiteral("the parent does not exist")};
    bool ok = true;
    if (type == pmeFOLDER)
        ok = parentType == -1 || parentType == pmeFOLDER;
    else if (type == pmePROJECT)
        ok = parentType == pmeFOLDER;
    if (type == pmeWORKITEM)
        ok = parentType == pmeSHAREDACCOUNT;
    if (!ok)
        throw StoreError{CannotCreateUnder, {}};
}

// Whether candidate is rootId or lies below it (walks up from candidate: the depth, not the tree size).
bool EmbeddedStore::isInSubtree(const QString &candidate, const QString &rootId)
{
    QString cur = candidate;
    for (int guard = 0; !cur.isEmpty() && guard < 10000; ++guard) {
        if (cur == rootId)
            return true;
        cur = elementParent(cur);
    }
    return false;
}

void EmbeddedStore::checkNotInUse(const QString &id, const CommitContext &ctx)
{
    static const char *const checks[] = {
        // an assigned shared account or work item
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN assignments a ON a.account_id = sub.id LIMIT 1",
        // a resource that manages a project
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN element_values v ON v.key = 'MANAGER_ID' AND v.value = sub.id LIMIT 1",
        // a repository that a project targets
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN elements q ON q.id = sub.id AND q.type = 219 "
        "JOIN element_values v ON v.key = 'TARGET_REPOSITORY' AND v.value = q.name LIMIT 1",
        // a repository in a resource's repository list
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT e.id FROM elements e JOIN sub ON e.parent = "
        "sub.id) "
        "SELECT 1 FROM sub JOIN elements q ON q.id = sub.id AND q.type = 219 "
        "JOIN element_values v ON v.key = 'DESCRIPTION' AND instr(';' || v.value, ';' || q.name || ';') > 0 "
        "JOIN elements r ON r.id = v.element_id AND r.type = 13 LIMIT 1",
    };
    for (const char *sql : checks) {
        Stmt s(prepare(sql));
        s.bind(1, id);
        if (s.step())
            throw StoreError{DeleteInUse, {}};
    }
    if (!ctx.userId.isEmpty() && isInSubtree(ctx.userId, id))
        throw StoreError{DeleteInUse, QStringLiteral("the logged-on user")};
}

void EmbeddedStore::deleteElement(const QString &id, const CommitContext &ctx)
{
    if (elementType(id) < 0)
        throw StoreError{200006, {}}; // "Item already deleted"
    checkNotInUse(id, ctx);
    Stmt s(prepare("DELETE FROM elements WHERE id = ?1"));
    s.bind(1, id).run();
}

void EmbeddedStore::updateElement(const QString &id, const QString &key, const QString &value,
                                  const CommitContext &ctx)
{
    const int type = elementType(id);
    if (type < 0)
        throw StoreError{RecordNotFound, {}};
    if (!isValidKey(key) || isReservedKey(key))
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(key)};
    if (Utf8Length(value) > MaxValueBytes)
        throw StoreError{TextTooLong, {}};
    if (type == pmeRESOURCE && key.startsWith(QStringLiteral("CLEARANCE_LEVEL"), Qt::CaseInsensitive) &&
        !ctx.admin)
        throw StoreError{NoResourceRights, {}};
    if (key == u"ELEMENT_NAME") {
        if (Utf8Length(value) > MaxNameBytes)
            throw StoreError{TextTooLong, {}};
        checkName(value);
        Stmt s(prepare("UPDATE elements SET name = ?2 WHERE id = ?1"));
        s.bind(1, id).bind(2, value).run();
        return;
    }
    if (key == u"SECURITY_ID") {
        Stmt s(prepare("UPDATE elements SET security_id = ?2 WHERE id = ?1"));
        s.bind(1, id).bind(2, value).run();
        return;
    }
    if (key == u"MANAGER_ID" && !value.isEmpty()) {
        const RowPtr manager = element(value);
        if (!manager || manager->value(QStringLiteral("TYPE_ID")).toInt() != pmeRESOURCE)
            throw StoreError{200032, {}}; // "Resource not found"
        setValue(id, QStringLiteral("FULL_NAME"), manager->value(QStringLiteral("ELEMENT_NAME")));
    }
    if (key == u"STATE_TO") {
        // The next synchronisation state: synchronizable and synchronize-required become pending.
        Stmt s(prepare("SELECT value FROM element_values WHERE element_id = ?1 AND key = 'FS_STATE'"));
        s.bind(1, id);
        const QString state = s.step() ? s.text(0) : QStringLiteral("0");
        const QString next = state == u"0"   ? QStringLiteral("2")
                             : state == u"1" ? QStringLiteral("3")
                                             : state;
        setValue(id, QStringLiteral("FS_STATE"), next);
        return;
    }
    setValue(id, key, value);
}

QString EmbeddedStore::richTextKey(int tableType)
{
    if (tableType < 0 || tableType >= TableTypeCount)
        return {};
    return QStringLiteral("RICH_TEXT_%1").arg(tableType);
}

void EmbeddedStore::setRichText(const QString &id, int tableType, const QString &text)
{
    if (elementType(id) < 0)
        throw StoreError{RecordNotFound, {}};
    const QString key = richTextKey(tableType);
    if (key.isEmpty())
        throw StoreError{InvalidParameter, QStringLiteral("table type %1").arg(tableType)};
    if (Utf8Length(text) > MaxRichTextBytes)
        throw StoreError{TextTooLong, {}};
    setValue(id, key, text);
}

void EmbeddedStore::updateXmlMessage(const QString &uid, const QString &key, const QString &value)
{
    Stmt exists(prepare("SELECT 1 FROM xml_messages WHERE uid = ?1"));
    exists.bind(1, uid);
    if (!exists.step())
        throw StoreError{RecordNotFound, {}};
    if (key == u"DELETE_FLAG") {
        if (value == u"X") {
            Stmt s(prepare("DELETE FROM xml_messages WHERE uid = ?1"));
            s.bind(1, uid).run();
        }
    } else if (key == u"FLAG") {
        Stmt s(prepare("UPDATE xml_messages SET flag = ?2, send_count = CAST(send_count AS INTEGER) + "
                       "(CASE WHEN ?2 = 'M' THEN 1 ELSE 0 END) WHERE uid = ?1"));
        s.bind(1, uid).bind(2, value.left(20)).run();
    } else if (key != u"MSG_ID") {
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(key)};
    }
}

void EmbeddedStore::copySubtree(const QString &sourceId, const QString &targetId)
{
    Stmt s(prepare(
        "WITH RECURSIVE sub(id, depth) AS (SELECT ?1, 0 UNION ALL "
        "SELECT e.id, sub.depth + 1 FROM elements e JOIN sub ON e.parent = sub.id) "
        "SELECT e.id, e.type, e.parent, e.name, e.sub_type, e.security_id FROM sub JOIN elements e ON "
        "e.id = sub.id ORDER BY sub.depth"));
    s.bind(1, sourceId);
    struct Item {
        QString id, parent, name, security;
        qint64 type, subType;
    };
    QList<Item> items;
    while (s.step())
        items.append({s.text(0), s.text(2), s.text(3), s.text(5), s.int64(1), s.int64(4)});
    QHash<QString, QString> newIds;
    for (const Item &item : std::as_const(items)) {
        const QString id = newId();
        const QString parent = item.id == sourceId ? targetId : newIds.value(item.parent);
        newIds.insert(item.id, id);
        Stmt ins(prepare("INSERT INTO elements(id, type, parent, name, sub_type, original_id, security_id) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?7, ?6)"));
        ins.bind(1, id).bind(2, item.type).bindOptional(3, parent).bind(4, item.name).bind(5, item.subType);
        ins.bind(6, item.security).bind(7, item.id).run(); // a copy names the element it was copied from
        Stmt vals(prepare("INSERT INTO element_values(element_id, key, value) "
                          "SELECT ?2, key, value FROM element_values WHERE element_id = ?1"));
        vals.bind(1, item.id).bind(2, id).run();
    }
}

namespace
{
QStringList splitUids(const QString &uids)
{
    if (uids.contains(u';') || uids.contains(u','))
        return uids.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 32 <= uids.size(); i += 32)
        out << uids.mid(i, 32);
    if (uids.size() % 32 != 0)
        throw StoreError{InvalidParameter, QStringLiteral("uid list")};
    return out;
}
} // namespace

void EmbeddedStore::applyOp(const PendingOp &op, const CommitContext &ctx, QHash<QString, QString> &tempMap,
                            QList<QString> &added)
{
    if (ctx.kind == pebFINSYS_XML_MESSAGING) {
        if (op.kind != PendingOp::Update)
            throw StoreError{InvalidAction, {}};
        updateXmlMessage(op.uid, op.key, op.value);
        return;
    }
    if (ctx.kind == pebSETTING)
        throw StoreError{InvalidAction, QStringLiteral("settings are changed with sorvath-store only")};
    if (IsCustomFieldValuesKind(ctx.kind)) {
        applyCustomFieldOp(op, tempMap, added);
        return;
    }
    switch (op.kind) {
    case PendingOp::CustomFieldInsert:
        throw StoreError{InvalidAction, QStringLiteral("custom-field values go through their own broker")};
    case PendingOp::Insert: {
        if (!op.uid.startsWith(u'%') || tempMap.contains(op.uid))
            throw StoreError{InvalidParameter, QStringLiteral("insert uid %1").arg(op.uid)};
        if (op.type <= 0 || op.type >= ElementTypeCount)
            throw StoreError{InvalidParameter, QStringLiteral("element type %1").arg(op.type)};
        if (Utf8Length(op.name) > MaxNameBytes)
            throw StoreError{TextTooLong, {}};
        checkName(op.name, Blank::Allowed);
        const QString parent = op.parentNull ? QString() : resolve(op.parent, tempMap);
        if (!op.parentNull && !op.parent.isEmpty() && parent.isEmpty())
            throw StoreError{CannotCreateUnder, QStringLiteral("the parent does not exist")};
        checkParentRule(op.type, parent);
        QList<std::pair<QString, QString>> defaults;
        if (op.type == pmePROJECT)
            defaults.append(std::pair<QString, QString>(QStringLiteral("FS_STATE"), QStringLiteral("0")));
        const QString id = insertElement(op.type, parent, op.name, defaults);
        tempMap.insert(op.uid, id);
        added.append(op.uid);
        return;
    }
    case PendingOp::Update: {
        const QString id = resolve(op.uid, tempMap);
        if (id.isEmpty())
            throw StoreError{RecordNotFound, {}};
        updateElement(id, op.key, op.value, ctx);
        return;
    }
    case PendingOp::Clob: {
        const QString id = resolve(op.uid, tempMap);
        if (id.isEmpty())
            throw StoreError{RecordNotFound, {}};
        setRichText(id, op.type, op.value);
        return;
    }
    case PendingOp::Delete: {
        const QString id = resolve(op.uid, tempMap);
        if (id.isEmpty())
            return; // an element that was never stored
        deleteElement(id, ctx);
        return;
    }
    case PendingOp::Assign: {
        // The account and the complex WBS may come in any of the three places; each must be one element.
        QString account, wbs;
        for (const QString &candidate : {op.uid, op.dest, op.parent}) {
            const QString id = resolve(candidate, tempMap);
            const int type = id.isEmpty() ? -1 : elementType(id);
            QString *slot = type == pmeSHAREDACCOUNT || type == pmeWORKITEM ? &account
                            : type == pmePROJECT                            ? &wbs
                                                                            : nullptr;
            if (!slot)
                continue;
            if (!slot->isEmpty() && *slot != id)
                throw StoreError{InvalidParameter,
                                 QStringLiteral("two elements of one kind in an assignment")};
            *slot = id;
        }
        if (account.isEmpty() || wbs.isEmpty())
            throw StoreError{RecordNotFound, {}};
        Stmt s(prepare("SELECT 1 FROM assignments WHERE wbs_id = ?1 AND account_id = ?2"));
        s.bind(1, wbs).bind(2, account);
        if (s.step())
            throw StoreError{ItemAlreadyAssigned, {}};
        addAssignment(wbs, account);
        if (op.uid.startsWith(u'%') && !tempMap.contains(op.uid)) {
            tempMap.insert(op.uid, account);
            added.append(op.uid);
        }
        return;
    }
    case PendingOp::UnAssign: {
        // Either order: the element that is a complex WBS is the one assigned to.
        QString account = resolve(op.uid, tempMap);
        QString wbs = resolve(op.parent, tempMap);
        if (!account.isEmpty() && elementType(account) == pmePROJECT)
            std::swap(account, wbs);
        Stmt s(prepare("DELETE FROM assignments WHERE wbs_id = ?1 AND account_id = ?2"));
        s.bind(1, wbs).bind(2, account).run();
        if (sqlite3_changes(m_db) == 0)
            throw StoreError{AssignmentMissing, {}};
        return;
    }
    case PendingOp::Copy:
    case PendingOp::Move: {
        QString target = resolve(op.parent, tempMap);
        if (!op.parent.isEmpty() && (target.isEmpty() || elementType(target) < 0))
            throw StoreError{RecordNotFound, {}};
        const bool beside = (op.type & 1) != 0; // bit 1: beside the target, under its parent
        const QString named = target;
        if (beside)
            target = elementParent(target);
        for (const QString &uid : splitUids(op.value)) {
            const QString source = resolve(uid, tempMap);
            const int type = source.isEmpty() ? -1 : elementType(source);
            if (type < 0)
                throw StoreError{RecordNotFound, {}};
            if (source == named || source == target)
                throw StoreError{TargetIsSource, {}};
            // Complex-WBS elements move and copy only with the complex-WBS right, wherever they go.
            if (!ctx.extended &&
                (IsComplexWbsType(type) || (!target.isEmpty() && IsComplexWbsType(elementType(target)))))
                throw StoreError{NoElementRights, {}};
            if (!target.isEmpty() && isInSubtree(target, source))
                throw StoreError{CopyParentUnderChild, {}};
            checkParentRule(type, target);
            if (op.kind == PendingOp::Copy) {
                copySubtree(source, target);
            } else {
                Stmt s(prepare("UPDATE elements SET parent = ?2 WHERE id = ?1"));
                s.bind(1, source).bindOptional(2, target).run();
            }
        }
        return;
    }
    }
}

void EmbeddedStore::commit(const QList<PendingOp> &ops, const CommitContext &ctx,
                           QHash<QString, QString> &tempMap)
{
    if (ops.isEmpty())
        return;
    QList<QString> added;
    begin();
    auto undo = qScopeGuard([&] {
        rollback();
        for (const QString &uid : std::as_const(added))
            tempMap.remove(uid);
    });
    for (const PendingOp &op : ops)
        applyOp(op, ctx, tempMap, added);
    for (const PendingOp &op : ops) {
        if (op.kind != PendingOp::Insert || IsCustomFieldValuesKind(ctx.kind))
            continue;
        Stmt s(prepare("SELECT name FROM elements WHERE id = ?1"));
        s.bind(1, tempMap.value(op.uid));
        if (s.step())
            checkName(s.text(0));
    }
    commitTransaction();
    undo.dismiss();
}

// ---- custom fields ----

void EmbeddedStore::createCustomFieldSchema()
{
    exec(R"(
CREATE TABLE IF NOT EXISTS custom_fields(
  seq INTEGER PRIMARY KEY, key TEXT NOT NULL CHECK(length(key) BETWEEN 1 AND 100),
  folder_id TEXT NOT NULL DEFAULT '', caption TEXT NOT NULL DEFAULT '', kind INTEGER NOT NULL DEFAULT 0,
  data_type INTEGER NOT NULL DEFAULT 0 CHECK(data_type BETWEEN 0 AND 255), default_text TEXT NOT NULL DEFAULT '',
  security_level INTEGER NOT NULL DEFAULT 0, datafield_type INTEGER NOT NULL DEFAULT 0,
  group_index INTEGER NOT NULL DEFAULT -1, group_heading INTEGER NOT NULL DEFAULT 0,
  UNIQUE(folder_id, key));
CREATE TABLE IF NOT EXISTS custom_field_values(
  id TEXT PRIMARY KEY CHECK(length(id) = 32),
  element_id TEXT NOT NULL REFERENCES elements(id) ON DELETE CASCADE,
  field_key TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  UNIQUE(element_id, field_key)) WITHOUT ROWID;
)");
}

bool EmbeddedStore::hasCustomFieldSchema()
{
    Stmt s(prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('custom_fields', 'custom_field_values')"));
    return s.step() && s.int64(0) == 2;
}

void EmbeddedStore::addCustomField(const CustomFieldDefinition &f)
{
    Stmt s(prepare("INSERT INTO custom_fields(key, folder_id, caption, kind, data_type, default_text, "
                   "security_level, datafield_type, group_index, group_heading) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    s.bind(1, f.key)
        .bind(2, f.folderId)
        .bind(3, f.caption)
        .bind(4, qint64(f.kind))
        .bind(5, qint64(f.dataType));
    s.bind(6, f.defaultText).bind(7, qint64(f.securityLevel)).bind(8, qint64(f.dataFieldType));
    s.bind(9, qint64(f.groupIndex)).bind(10, qint64(f.groupHeading ? 1 : 0)).run();
}

QStringList EmbeddedStore::customFieldColumns()
{
    return {"FOLDER_ID",    "FIELD_ID",       "CAPTION",        "KIND",        "DATA_TYPE",
            "DEFAULT_TEXT", "SECURITY_LEVEL", "DATAFIELD_TYPE", "GROUP_INDEX", "GROUP_HEADING"};
}

QList<RowPtr> EmbeddedStore::customFields()
{
    QList<RowPtr> out;
    if (!hasCustomFieldSchema())
        return out;
    const QStringList columns = customFieldColumns();
    Stmt s(prepare("SELECT folder_id, key, caption, kind, data_type, default_text, security_level, "
                   "datafield_type, group_index, CASE group_heading WHEN 0 THEN 'N' ELSE 'Y' END "
                   "FROM custom_fields ORDER BY seq"));
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        for (int i = 0; i < columns.size(); ++i)
            row->cols.append({columns[i], s.text(i)});
        out.append(row);
    }
    return out;
}

QStringList EmbeddedStore::customFieldValueColumns()
{
    return {"ELEMENT_ID", "OWNER_ID", "FIELD_ID", "FIELD_VALUE"};
}

QList<RowPtr> EmbeddedStore::customFieldValues(const QString &elementId)
{
    QList<RowPtr> out;
    if (!hasCustomFieldSchema())
        return out;
    Stmt s(prepare("SELECT v.id, v.element_id, v.field_key, v.value FROM custom_field_values v "
                   "WHERE v.element_id = ?1 "
                   "ORDER BY (SELECT min(f.seq) FROM custom_fields f WHERE f.key = v.field_key)"));
    s.bind(1, elementId);
    const QStringList columns = customFieldValueColumns();
    while (s.step()) {
        auto row = std::make_shared<RowData>();
        for (int i = 0; i < columns.size(); ++i)
            row->cols.append({columns[i], s.text(i)});
        out.append(row);
    }
    return out;
}

void EmbeddedStore::applyCustomFieldOp(const PendingOp &op, QHash<QString, QString> &tempMap,
                                       QList<QString> &added)
{
    if (!hasCustomFieldSchema())
        throw StoreError{StoreReadOnly, QStringLiteral("the store keeps no custom fields")};
    if (op.kind == PendingOp::CustomFieldInsert) {
        if (!op.uid.startsWith(u'%') || tempMap.contains(op.uid))
            throw StoreError{InvalidParameter, QStringLiteral("custom value uid %1").arg(op.uid)};
        const QString element = resolve(op.parent, tempMap);
        if (element.isEmpty() || elementType(element) < 0)
            throw StoreError{RecordNotFound, {}};
        Stmt field(prepare("SELECT 1 FROM custom_fields WHERE key = ?1"));
        field.bind(1, op.key);
        if (!field.step())
            throw StoreError{InvalidParameter, QStringLiteral("custom field %1").arg(op.key)};
        // A second insert for the same field of an element names the value already there.
        Stmt existing(prepare("SELECT id FROM custom_field_values WHERE element_id = ?1 AND field_key = ?2"));
        existing.bind(1, element).bind(2, op.key);
        QString id = existing.step() ? existing.text(0) : QString();
        if (id.isEmpty()) {
            id = newId();
            Stmt ins(
                prepare("INSERT INTO custom_field_values(id, element_id, field_key) VALUES(?1, ?2, ?3)"));
            ins.bind(1, id).bind(2, element).bind(3, op.key).run();
        }
        tempMap.insert(op.uid, id);
        added.append(op.uid);
        return;
    }
    if (op.kind != PendingOp::Update)
        throw StoreError{InvalidAction, {}};
    if (op.key != u"FIELD_VALUE")
        throw StoreError{InvalidParameter, QStringLiteral("key %1").arg(op.key)};
    const QString id = resolve(op.uid, tempMap);
    Stmt row(
        prepare("SELECT f.data_type FROM custom_field_values v JOIN custom_fields f ON f.key = v.field_key "
                "WHERE v.id = ?1 ORDER BY f.seq LIMIT 1"));
    row.bind(1, id);
    if (id.isEmpty() || !row.step())
        throw StoreError{RecordNotFound, {}};
    const qint64 type = row.int64(0);
    if (Utf8Length(op.value) > MaxValueBytes)
        throw StoreError{TextTooLong, {}};
    // The value must be of the field's data type: "." numbers, 64-bit whole numbers, valid server dates and
    // times, Y or N; every pattern covers the whole value.
    const QString &v = op.value;
    const bool valid = v.isEmpty() || (type == 1   ? isNumberText(v)
                                       : type == 2 ? isServerDateTime(v)
                                       : type == 3 ? isWholeNumberText(v)
                                       : type == 5 ? (v == u"Y" || v == u"N")
                                                   : true);
    if (!valid)
        throw StoreError{InvalidEntry, QStringLiteral("custom field value")};
    Stmt upd(prepare("UPDATE custom_field_values SET value = ?2 WHERE id = ?1"));
    upd.bind(1, id).bind(2, v).run();
}
