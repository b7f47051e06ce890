#include "broker/EmbeddedStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "broker/EmbeddedStoreParts.h"
#include "broker/PasswordHash.h"
#include "broker/StoreKinds.h"
#include "broker/StorePathVfs.h"
#include "broker/include/PasswordMask.h"
#include "platform/base/UTF8Utils.h"

using namespace storekinds;
using namespace storecodes;
using namespace storeparts;
using storefiles::bigEndian32;
using storefiles::FileHeader;
using storefiles::FileJudge;
using storefiles::headerReason;
using storefiles::readHeader;

namespace
{

int busyTimeoutMs = 5000;
// A log of this many frames is written into the file after a commit, as far as its readers let it, without
// waiting for anyone. One that holds the limit is also started again: at once when no reader needs it and no
// writer holds the lock; else, now and then, waiting a moment for the readers.
constexpr int CheckpointFrames = 1000;
qint64 logLimitBytes = 16 * 1024 * 1024;
constexpr int LogRestartWaitMs = 20;
constexpr qint64 LogRestartPauseMs = 1000;
constexpr int CheckpointWaitMs = 5;

// A file-size limit ends a write with EFBIG, which the store answers, instead of ending the process.
void keepFileSizeLimitFromEndingTheProcess()
{
    struct sigaction current {
    };
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

// Runs statements that may turn a file into WAL mode, waiting out another connection's lock for up to the
// busy timeout. Changing the journal mode upgrades the statement's own read to a write, and there SQLite
// answers busy at once instead of waiting (waiting could deadlock two upgrading connections): several
// programs opening a file in rollback mode at the same moment would refuse all but one.
int execWaitingForLocks(sqlite3 *db, const char *sql)
{
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + busyTimeoutMs;
    for (;;) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if ((rc & 0xff) != SQLITE_BUSY || QDateTime::currentMSecsSinceEpoch() >= until)
            return rc;
        ::usleep(2000);
    }
}

} // namespace

namespace
{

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
    // and every file is left as it is.
    if ((m_lockFd >= 0 && !fileInPlace()) || m_keepFilesOnClose)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    for (sqlite3_stmt *s : std::as_const(m_liveStatements))
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
    if (m_live)
        sqlite3_close_v2(m_live);
    releaseFileLock(m_lockFd);
}

void EmbeddedStore::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs = std::max(0, milliseconds);
}

int EmbeddedStore::lockFile(const QString &path, bool exclusive, int waitMs, int *openError)
{
    if (openError)
        *openError = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (openError)
            *openError = errno;
        return -1;
    }
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + waitMs;
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || QDateTime::currentMSecsSinceEpoch() >= until) {
            const int error = errno;
            storevfs::CloseDescriptor(fd);
            errno = error;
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

QString EmbeddedStore::fileErrorCause(const QString &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM: {
        struct stat st {
        };
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QStringLiteral("permission denied: this user may not enter its folder");
        return QStringLiteral("permission denied: it belongs to the user id %1 and has the mode %2")
            .arg(QString::number(st.st_uid), QString::number(st.st_mode & 07777, 8));
    }
    case ENOENT:
        return QStringLiteral("it is not there (removed meanwhile)");
    case ELOOP:
        return QStringLiteral("too many symbolic links");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    case EIO:
        return QStringLiteral("the disk answers with an input/output error");
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota of this user is used up");
    case EFBIG:
        return QStringLiteral("the file reached the file-size limit of this process (ulimit -f)");
    default:
        return QStringLiteral("system error %1 (%2)")
            .arg(QString::number(error), QString::fromLatin1(strerrorname_np(error)));
    }
}

void EmbeddedStore::releaseFileLock(int fd)
{
    storevfs::CloseDescriptor(fd);
}

void EmbeddedStore::removeSideFiles(const QString &path)
{
    for (const char *suffix : SideSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

qint64 EmbeddedStore::ownPathChecks()
{
    return storefiles::ownPathChecks();
}

std::optional<QString> EmbeddedStore::displacement() const
{
    return m_judge ? m_judge->look() : std::nullopt;
}

void EmbeddedStore::requireInPlace() const
{
    if (const auto why = displacement())
        throw StoreError{ConnectionLost, *why};
}

std::optional<QString> EmbeddedStore::readingDisplacement()
{
    if (!m_judge || m_judge->verdict()) {
        auto why = displacement();
        if (!why)
            beginRead();
        return why;
    }
    if (!m_pathWatch || !m_pathWatch->active() || m_reading || !sqlite3_get_autocommit(m_db)) {
        if (auto why = displacement())
            return why;
        beginRead();
        return std::nullopt;
    }
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000; // before the size call's stat
    const quint64 calls = m_pathWatch->calls();
    beginRead();
    try {
        openRead();
    } catch (const StoreError &) {
        endRead();
        if (auto why = displacement())
            return why; // a file copied over may fail before the check: the check's answer counts
        throw;
    }
    const storevfs::PathStatus *status = m_pathWatch->status();
    const bool checked = m_pathWatch->calls() != calls;
    std::optional<QString> why;
    if (!checked)
        why = displacement();
    else if (!status->found)
        why = m_judge->removed();
    else
        why = m_judge->look(status->named, nowNs);
    if (why)
        endRead();
    return why;
}

int EmbeddedStore::statementCount() const
{
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s))
        ++n;
    return n;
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

sqlite3 *EmbeddedStore::openLive(const QString &path, bool existed, QString *why)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc =
        sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        storevfs::Name());
    if (rc == SQLITE_OK) {
        if (!existed)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        rc = execWaitingForLocks(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                                     "CREATE TABLE IF NOT EXISTS sessions(id TEXT PRIMARY KEY, user_id TEXT "
                                     "NOT NULL, created_at INTEGER NOT NULL, last_used INTEGER NOT NULL) "
                                     "WITHOUT ROWID;");
    }
    if (rc == SQLITE_OK) {
        // A sessions table of another make is no sessions file of the store's.
        sqlite3_stmt *columns = nullptr;
        const bool ours = sqlite3_prepare_v2(db, "SELECT id, user_id, created_at, last_used FROM sessions",
                                             -1, &columns, nullptr) == SQLITE_OK;
        sqlite3_finalize(columns);
        if (ours)
            return db;
        rc = SQLITE_NOTADB;
        *why = QStringLiteral("its sessions table is not the store's");
    }
    const StoreError e = sqliteError(rc, db);
    sqlite3_close_v2(db);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        if (why->isEmpty())
            *why = e.detail;
        return nullptr;
    }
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
    QString why;
    m_live = openLive(path, QFileInfo::exists(path), &why);
    if (!m_live)
        // The file is left as it is: the check may be wrong about it, and it is the user's to move.
        throw StoreError{StoreReadOnly,
                         QStringLiteral("cannot keep sessions in %1: %2; move it away to start a new one (it "
                                        "holds only the log-on sessions)")
                             .arg(path, why)};
    return m_live;
}

void EmbeddedStore::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, m_db);
}

void EmbeddedStore::holdExclusively()
{
    endRead();
    exec("PRAGMA locking_mode = EXCLUSIVE");
    // The lock is taken at the next transaction and kept: a read-only store holds its file shared.
    exec(m_readOnly ? "BEGIN; SELECT count(*) FROM meta; COMMIT" : "BEGIN IMMEDIATE; COMMIT");
    if (m_judge)
        m_judge->holdAlone();
}

namespace
{

// The first answer of a statement as text.
std::optional<QString> firstValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    std::optional<QString> out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Why the database a connection reads is no store of this schema (or, with fullCheck, is damaged).
std::optional<QString> schemaReason(sqlite3 *db, bool fullCheck)
{
    const auto application = firstValue(db, "PRAGMA application_id");
    if (!application || (application->toInt() != 0 && application->toInt() != EmbeddedStore::ApplicationId))
        return QStringLiteral("not a store file");
    const auto version = firstValue(db, "SELECT value FROM meta WHERE key = 'schema_version'");
    if (!version)
        return QStringLiteral("not a store file");
    if (*version != QString::number(EmbeddedStore::SchemaVersion))
        return QStringLiteral("unsupported store schema version \"%1\"").arg(*version);
    if (fullCheck) {
        const auto check = firstValue(db, "PRAGMA integrity_check");
        if (check != QStringLiteral("ok"))
            return QStringLiteral("the file is damaged (%1)")
                .arg(check.value_or(QStringLiteral("unreadable")));
    }
    return std::nullopt;
}

// A read-only connection that never writes into the file when it closes; immutable reads the file alone
// (no lock, no log, nothing made beside it), otherwise it reads through the log as every connection does.
// An index of the log that is beside the file and no program holds is left as it is: the log is read into
// memory instead of the index being made again in the file.
sqlite3 *openForCheck(const QString &path, bool immutable)
{
    const bool indexThere = !immutable && QFileInfo::exists(path + QStringLiteral("-shm")) &&
                            !EmbeddedStore::logIndexHeldElsewhere(path);
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
                           (immutable    ? "?immutable=1"
                            : indexThere ? "?mode=ro&readonly_shm=1"
                                         : "?mode=ro");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        storevfs::Name()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

// SQLite's quick check: whether the database is intact, or nothing when the check could not run.
std::optional<bool> quickCheck(sqlite3 *db)
{
    if (!db)
        return std::nullopt;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    const bool ok =
        rc == SQLITE_ROW && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW)
        return ok;
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
        return false;
    return std::nullopt;
}

struct LogFit {
    enum { Fits, Foreign, Damaged } verdict = Fits;
    QString reason;
};

// Whether the log beside a store file that no program holds belongs to that file. A log holds the pages of
// commits not yet written into its file; a log of another file (left by a program that ended abruptly
// before a file was put in place by hand) would write that file's pages into this one. It does not belong
// when its pages have another size (the page size in its header), when the file's header read through it
// names another store (its image of page 1), or when the file alone is intact and damaged through it.
LogFit logFit(const QString &path, const FileHeader &header)
{
    constexpr qint64 LogHeaderBytes = 32, FrameHeaderBytes = 24;
    QFile log(path + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly) || log.size() < LogHeaderBytes + FrameHeaderBytes)
        return {};
    const QByteArray head = log.read(LogHeaderBytes);
    log.close();
    const auto *h = reinterpret_cast<const unsigned char *>(head.constData());
    const quint32 magic = bigEndian32(h);
    if (head.size() < LogHeaderBytes || (magic != 0x377f0682 && magic != 0x377f0683))
        return {}; // SQLite reads no page from a log without its magic
    if (bigEndian32(h + 8) != header.pageSize)
        return {LogFit::Foreign, QStringLiteral("its pages have %1 bytes, the file's %2")
                                     .arg(bigEndian32(h + 8))
                                     .arg(header.pageSize)};
    sqlite3 *through = openForCheck(path, false);
    const auto closeThrough = qScopeGuard([&through] { sqlite3_close_v2(through); });
    const auto application = through ? firstValue(through, "PRAGMA application_id") : std::nullopt;
    const auto identity = through ? firstValue(through, "PRAGMA user_version") : std::nullopt;
    if (application && identity &&
        (application->toInt() != header.applicationId || identity->toInt() != header.identity))
        return {LogFit::Foreign, QStringLiteral("it names another store")};
    if (quickCheck(through) != std::optional<bool>(false))
        return {}; // intact through the log, or the open tells what keeps it from reading
    sqlite3 *alone = openForCheck(path, true);
    const auto aloneIntact = quickCheck(alone);
    sqlite3_close_v2(alone);
    if (aloneIntact == std::optional<bool>(true))
        return {LogFit::Foreign, QStringLiteral("the file is intact without it and damaged with it")};
    return {LogFit::Damaged, QStringLiteral("the file is damaged")};
}

// Which journal files are beside a store path, a bit for each of SideSuffixes.
unsigned presentSideFiles(const QString &path)
{
    unsigned present = 0;
    for (unsigned i = 0; i < std::size(SideSuffixes); ++i)
        if (QFileInfo::exists(path + QLatin1String(SideSuffixes[i])))
            present |= 1u << i;
    return present;
}

// The journal files that SQLite made beside a refused file while it was judged (an empty log, a log index),
// removed again when no other program has the file open: the file is left with the files it had.
void removeMadeSideFiles(const QString &path, int fd, unsigned before)
{
    if (fd < 0 || !EmbeddedStore::soleHolder(fd) || EmbeddedStore::logIndexHeldElsewhere(path))
        return;
    for (unsigned i = 0; i < std::size(SideSuffixes); ++i) {
        const QFileInfo side(path + QLatin1String(SideSuffixes[i]));
        if ((before & (1u << i)) == 0 && side.exists() && (i != 0 || side.size() == 0))
            QFile::remove(side.filePath());
    }
}

// Why a file is no store of this schema, judged over a read-only connection: the file alone when no journal
// is beside it (nothing is made beside it then), else through its journal (a hot rollback journal refuses
// the read).
std::optional<QString> readOnlyReason(const QString &path)
{
    const bool journaled = QFileInfo(path + QStringLiteral("-wal")).size() > 0 ||
                           QFileInfo::exists(path + QStringLiteral("-journal"));
    sqlite3 *check = openForCheck(path, !journaled);
    const auto reason = check ? schemaReason(check, false) : QStringLiteral("cannot open it");
    sqlite3_close_v2(check);
    return reason;
}

// How a damaged store file is put right, for the message that refuses it.
QString damagedText(const QString &path, const QString &what)
{
    return QStringLiteral("the store file is damaged (%1); put a backup of it back with \"sorvath-store "
                          "restore %2 BACKUP\"")
        .arg(what, QFileInfo(path).completeBaseName());
}

} // namespace

std::optional<QString> EmbeddedStore::unusableReason(const QString &path, bool fullCheck)
{
    {
        // Only an SQLite file is opened at all.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("cannot read it");
        char head[16];
        const bool sqliteFile = ::pread(fd, head, sizeof head, 0) == sizeof head &&
                                std::memcmp(head, "SQLite format 3", sizeof head) == 0;
        storevfs::CloseDescriptor(fd);
        if (!sqliteFile)
            return QStringLiteral("not a store file");
    }
    sqlite3 *db = openForCheck(path, true);
    const auto close = qScopeGuard([&db] { sqlite3_close_v2(db); });
    if (!db)
        return QStringLiteral("cannot open it");
    return schemaReason(db, fullCheck);
}

bool EmbeddedStore::logIndexHeldElsewhere(const QString &path)
{
    // Every SQLite connection that has the log index of a store mapped holds a read lock on its dead-man
    // byte, idle or not; a lock test reports those of other processes.
    constexpr off_t DeadManByte = 128;
    const int fd = ::open(QFile::encodeName(path + QStringLiteral("-shm")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = DeadManByte;
    probe.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    storevfs::CloseDescriptor(fd);
    return held;
}

namespace
{

StoreError unusable(const QString &path, const QString &reason)
{
    return StoreError{ConnectionLost, QStringLiteral("%1 is not a usable store: %2").arg(path, reason)};
}

// A shared lock on the store file, held while it is open, and the file's status. A store being replaced or
// restored is held exclusively for a moment; the replaced file is not the one to use.
int lockStoreFile(const QString &path, struct stat &st)
{
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        int openError = 0;
        fd = EmbeddedStore::lockFile(path, false, 2000, &openError);
        if (fd < 0 && openError != 0)
            throw StoreError{ConnectionLost, QStringLiteral("this user cannot read the store file %1: %2")
                                                 .arg(path, EmbeddedStore::fileErrorCause(path, openError))};
        if (fd < 0)
            throw StoreError{ConnectionLost,
                             QStringLiteral("the store %1 is held by another process (being replaced or "
                                            "restored)")
                                 .arg(path)};
        struct stat named {
        };
        if (::fstat(fd, &st) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0 ||
            named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
            EmbeddedStore::releaseFileLock(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        throw StoreError{ConnectionLost, QStringLiteral("the store %1 keeps changing").arg(path)};
    return fd;
}

// The file judged by its names and its header before anything opens it: a foreign file with a hot journal
// stays exactly as it is.
FileHeader judgeHeader(const QString &path, int fd, const struct stat &st)
{
    // Under two names a store has two logs, one for each name, each writing the file as if alone.
    if (st.st_nlink > 1)
        throw unusable(path,
                       QStringLiteral("the file has %1 names (hard links); a store file has one name only: "
                                      "remove the other names, or use a symbolic link")
                           .arg(st.st_nlink));
    const FileHeader header = readHeader(fd);
    if (const auto reason = headerReason(header, EmbeddedStore::ApplicationId))
        throw unusable(path, *reason);
    // A file shorter than its pages, with no log beside it that may hold the rest, was cut short.
    if (header.valid && header.pageCount > 0 && header.pageSize > 0 &&
        (st.st_size % header.pageSize != 0 || (st.st_size < qint64(header.pageCount) * header.pageSize &&
                                               QFileInfo(path + QStringLiteral("-wal")).size() == 0)))
        throw unusable(path, QStringLiteral("the file was cut short: %1 bytes, its pages need %2")
                                 .arg(st.st_size)
                                 .arg(qint64(header.pageCount) * header.pageSize));
    return header;
}

// A file is judged read-only before anything opens it to write. A file without the store's id is refused
// when it is no store of this schema; one with it only when it names another schema version (a damaged one
// is told apart through the store's own connection, which reads through the log).
void judgeSchemaReadOnly(const QString &path, const FileHeader &header)
{
    auto reason = readOnlyReason(path);
    if (!reason)
        return;
    if (header.applicationId == 0 && reason == QStringLiteral("not a store file")) {
        sqlite3 *through = openForCheck(path, false); // the file alone may have been read mid-checkpoint
        reason = through ? schemaReason(through, false) : QStringLiteral("cannot open it");
        sqlite3_close_v2(through);
    }
    if (reason && (header.applicationId == 0 || reason->startsWith(u"unsupported")))
        throw unusable(path, *reason);
}

struct WriteAccess {
    bool readOnly = false;
    QString reason;
};

// Whether the store may be written: the file, its folder and the journal files beside it. A journal file this
// user cannot write makes it read-only, with every file left as it is and a text saying what lets it open.
WriteAccess writeAccess(const QString &path, int fd)
{
    const QString folder = QFileInfo(path).absolutePath();
    WriteAccess access;
    if (!writable(path)) {
        access = {true, QStringLiteral("the store file %1 is not writable").arg(path)};
    } else if (!writable(folder)) {
        access = {true,
                  QStringLiteral("the folder %1 is not writable: the store keeps its log and its sessions "
                                 "there; give this user write permission on the folder to let the store "
                                 "open")
                      .arg(folder)};
    }
    for (const char *suffix : SideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (access.readOnly || !QFileInfo::exists(side) || writable(side))
            continue;
        // The file is left as it is: whoever put it there may mean it, and it is the user's to change.
        const bool index = qstrcmp(suffix, "-shm") == 0;
        access = {
            true,
            EmbeddedStore::soleHolder(fd)
                ? QStringLiteral("this user cannot write the file %1 beside it (%2); give this user write "
                                 "permission on it%3 to let the store open")
                      .arg(side, EmbeddedStore::fileErrorCause(side, EACCES),
                           index ? QStringLiteral(", or remove this log index when no program has the "
                                                  "store open,")
                                 : QString())
                : QStringLiteral("the file %1 is not writable and another program has the store open")
                      .arg(side)};
    }
    return access;
}

// A journal file this user cannot read keeps the store from being read at all.
void requireReadableSideFiles(const QString &path)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        const int sideFd = ::open(QFile::encodeName(side).constData(), O_RDONLY | O_CLOEXEC);
        if (sideFd >= 0) {
            storevfs::CloseDescriptor(sideFd);
            continue;
        }
        const int error = errno;
        if (error != ENOENT)
            throw unusable(path, QStringLiteral("this user cannot read the file %1 beside it: %2")
                                     .arg(side, EmbeddedStore::fileErrorCause(side, error)));
    }
}

// A log beside a store that no program holds was left by one that did not write it into the file: it is
// checked to belong to the file (held exclusively meanwhile), and the open is refused when it does not, with
// every file left as it is (the check may be wrong about a healthy store). The log that belongs and is
// applied now, or empty.
QString takeLeftLog(const QString &path, int fd, const FileHeader &header)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() == 0)
        return {};
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Shared again afterwards: a refused exclusive lock may have let the shared one go too.
    const auto shared = qScopeGuard([fd] { ::flock(fd, LOCK_SH); });
    if (!alone || EmbeddedStore::logIndexHeldElsewhere(path))
        return {};
    const LogFit fit = logFit(path, header);
    const QString log = path + QStringLiteral("-wal");
    if (fit.verdict == LogFit::Damaged)
        throw unusable(path, header.applicationId == EmbeddedStore::ApplicationId && header.identity != 0
                                 ? damagedText(path, fit.reason)
                                 : fit.reason);
    if (fit.verdict == LogFit::Fits)
        return log;
    throw unusable(path, QStringLiteral("the log %1 beside it belongs to another file (%2); move it "
                                        "and %3-shm away, or restore the store")
                             .arg(log, fit.reason, path));
}

} // namespace

void EmbeddedStore::setUpConnection(const FileHeader &header)
{
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_create_function_v2(m_db, "sorvath_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               containsFunction, nullptr, nullptr, nullptr);
    // The schema as the store's connection reads it, through the log: nothing is written before.
    QString version;
    try {
        version = meta(QStringLiteral("schema_version"));
    } catch (const StoreError &e) {
        if (e.code != InternalException)
            throw;
        // A file that names itself one of the store's files is a damaged store, not a foreign file.
        throw StoreError{ConnectionLost, header.applicationId == ApplicationId && header.identity != 0
                                             ? damagedText(m_path, e.detail)
                                             : QStringLiteral("not a store file (%1)").arg(e.detail)};
    }
    if (version != QString::number(SchemaVersion))
        throw StoreError{ConnectionLost,
                         QStringLiteral("unsupported store schema version \"%1\"").arg(version)};
    if (!m_readOnly && journalMode() != u"wal") {
        if (const int rc = execWaitingForLocks(m_db, "PRAGMA journal_mode = WAL"); rc != SQLITE_OK)
            throw sqliteError(rc, m_db);
    }
    if (!m_readOnly && !hasCustomFieldSchema())
        createCustomFieldSchema(); // a store made before custom fields were kept
    // A commit is answered only once its log is synced: with NORMAL, a power cut or a crash of the system
    // after the answer could take it back.
    exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;");
    m_touchFirstPage = "PRAGMA user_version = " + QByteArray::number(header.identity);
    const bool log = !m_readOnly && journalMode() == u"wal";
    if (log) {
        // The store writes its log into the file itself, looking at the file before and after.
        exec(QByteArray("PRAGMA journal_size_limit = " + QByteArray::number(logLimitBytes)).constData());
        sqlite3_wal_hook(m_db, logHook, this);
    }
    // From now on every write into the file is judged first; the first look is what later looks compare with.
    m_judge->watch(m_pathWatch.get(), log);
    requireInPlace();
}

std::unique_ptr<EmbeddedStore> EmbeddedStore::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw StoreError{ConnectionLost, QStringLiteral("no store at %1").arg(path)};
    struct stat st {
    };
    int fd = lockStoreFile(path, st);
    auto unlock = qScopeGuard([&fd] { releaseFileLock(fd); });
    keepFileSizeLimitFromEndingTheProcess();
    const FileHeader header = judgeHeader(path, fd, st);
    // A refused file keeps the journal files it had, and no other is made beside it.
    const unsigned sideBefore = presentSideFiles(path);
    auto tidy = qScopeGuard([&] { removeMadeSideFiles(path, fd, sideBefore); });
    judgeSchemaReadOnly(path, header);
    removeMadeSideFiles(path, fd, sideBefore);
    const WriteAccess access = writeAccess(path, fd);
    requireReadableSideFiles(path);
    const QString appliedLog = takeLeftLog(path, fd, header);
    sqlite3 *db = nullptr;
    const int flags = (access.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, storevfs::Name()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw StoreError{ConnectionLost, QStringLiteral("cannot open %1").arg(path)};
    }
    std::unique_ptr<EmbeddedStore> store(new EmbeddedStore(db, path));
    store->m_lockFd = fd;
    store->m_judge = std::make_unique<FileJudge>(path, fd, st, header);
    store->m_pathWatch = std::make_unique<storevfs::PathWatch>(db, quint64(st.st_dev), quint64(st.st_ino));
    store->m_readOnly = access.readOnly;
    store->m_readOnlyReason = access.reason;
    try {
        store->setUpConnection(header);
    } catch (const StoreError &e) {
        // Closed before the journal files it made are removed; the lock is let go after that.
        store->m_keepFilesOnClose = true;
        store->m_lockFd = -1;
        store.reset();
        // A busy, read-only or full store keeps its own answer; anything else is no usable store.
        const bool ownAnswer = e.code == StoreBusy || e.code == StoreReadOnly || e.code == DiskFull;
        // A store that cannot be read without writing beside it says what keeps it from that.
        const QString why = e.code == StoreReadOnly && access.readOnly ? access.reason : e.detail;
        throw StoreError{ownAnswer ? e.code : ConnectionLost,
                         QStringLiteral("%1 is not a usable store: %2").arg(path, why)};
    }
    if (!appliedLog.isEmpty())
        store->m_notice =
            QStringLiteral(
                "A program that had the store %1 open left changes in %2 that were not yet written into "
                "the store file (it ended before it wrote them, or a full disk or its file-size limit kept "
                "it "
                "from that); they were applied to the store now. A copy of the store put in place by hand "
                "since then has had its values replaced by those changes: only \"sorvath-store restore\" "
                "puts "
                "a copy back.")
                .arg(path, appliedLog);
    tidy.dismiss();
    unlock.dismiss();
    return store;
}

std::unique_ptr<EmbeddedStore> EmbeddedStore::create(const QString &path, int hashIterations)
{
    keepFileSizeLimitFromEndingTheProcess();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error(
            QStringLiteral("cannot create the folder %1").arg(info.absolutePath()).toStdString());
    if (info.exists())
        throw std::runtime_error(QStringLiteral("%1 already exists").arg(path).toStdString());
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    // Through the store's file layer, which tells a file-size limit from a failing disk.
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        storevfs::Name()) != SQLITE_OK) {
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
        store->exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        store->begin();
        store->createSchema();
        store->createCustomFieldSchema();
        store->setMeta(QStringLiteral("pbkdf2_iterations"),
                       QString::number(std::max(hashIterations, passwordhash::MinimumIterations)));
        store->commitTransaction();
        store->m_touchFirstPage = "PRAGMA user_version = " + QByteArray::number(identity);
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
    ++m_writes;
    if (m_readOnly)
        throw StoreError{StoreReadOnly, QStringLiteral("the store is read-only: %1").arg(m_readOnlyReason)};
    // With the write lock held, nothing of this store writes but this transaction: the file is looked at
    // now, not only before the request. A transaction holds the first page: when the look asks for it to be
    // read again, the transaction starts again without it in memory.
    for (int attempt = 0;; ++attempt) {
        exec("BEGIN IMMEDIATE");
        try {
            if (m_lockFd >= 0)
                requireInPlace();
            if (m_judge && m_judge->takeFirstPageStale()) {
                m_firstPageTouched = false; // a checkpoint since: this commit moves the counter on
                if (attempt == 0) {
                    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                    sqlite3_db_release_memory(m_db);
                    continue;
                }
            }
            if (!m_firstPageTouched && !m_touchFirstPage.isEmpty()) {
                Stmt(prepareKept(m_touchFirstPage.constData())).run();
                m_firstPageTouched = true;
            }
            return;
        } catch (const StoreError &) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

void EmbeddedStore::commitTransaction()
{
    exec("COMMIT");
    // Stored from here on, and answered so: a checkpoint that fails now loses nothing and comes again after
    // a later commit, and a file found displaced before it is written into is refused at the next request.
    try {
        checkpointIfDue();
    } catch (const StoreError &) {
    }
}

void EmbeddedStore::setLogLimitBytes(qint64 bytes)
{
    logLimitBytes = std::max<qint64>(bytes, 64 * 1024);
}

int EmbeddedStore::logHook(void *store, sqlite3 *, const char *, int frames)
{
    static_cast<EmbeddedStore *>(store)->m_logFrames = frames;
    return SQLITE_OK;
}

void EmbeddedStore::checkpointIfDue()
{
    const bool overLimit =
        qint64(m_logFrames) * std::max<quint32>(m_judge ? m_judge->pageSize() : 0, 512) >= logLimitBytes;
    if (m_lockFd < 0 || m_readOnly || (m_logFrames < CheckpointFrames && !overLimit))
        return;
    // The file is looked at before the checkpoint writes into it, and again after, so that the next look
    // knows what the checkpoint left.
    requireInPlace();
    // A passive checkpoint takes no write lock and waits for no one. One that fails (readers, another
    // checkpoint, a full disk) loses nothing and comes again after a later commit.
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK &&
        overLimit)
        restartLog();
    m_logFrames = 0;
    requireInPlace();
}

void EmbeddedStore::restartLog()
{
    // Readers of older frames keep the log from starting again. Those of the newest frames move on within
    // moments once every frame is in the file, while the write lock keeps new frames out: a short wait with
    // the lock held restarts a log that someone always reads. Readers that hold on longer keep it growing
    // while they do; that wait comes again only once the log grew by the limit again and a second passed.
    const qint64 limitFrames = logLimitBytes / std::max<quint32>(m_judge ? m_judge->pageSize() : 0, 512);
    const qint64 nowMs = QDeadlineTimer::current().deadline();
    if (m_logFrames < m_restartMissed.frames)
        m_restartMissed = {}; // another log since
    const bool mayWait =
        m_restartMissed.frames == 0 || (m_logFrames >= m_restartMissed.frames + limitFrames &&
                                        nowMs - m_restartMissed.atMs >= LogRestartPauseMs);
    int rc = SQLITE_BUSY;
    for (const int waitMs : {0, LogRestartWaitMs}) {
        if (waitMs > 0 && !mayWait)
            break;
        int logFrames = -1, written = -1;
        sqlite3_busy_timeout(m_db, waitMs);
        rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &written);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
            break;
        // Readers hold on to older frames when some could not be written into the file; not when another
        // program's checkpoint under way kept this one from running at all (no frames told).
        if (waitMs > 0 && logFrames >= 0 && written < logFrames)
            m_restartMissed = {m_logFrames, nowMs};
    }
    if (rc == SQLITE_OK)
        m_restartMissed = {};
}

void EmbeddedStore::rollback()
{
    m_firstPageTouched = false; // the touch may have been rolled back with the rest
    m_submitsKept = false;      // and the table of submit ids made in it
    endRead();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString EmbeddedStore::newId()
{
    return QString::fromLatin1(passwordhash::randomBytes(16).toHex());
}
