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

namespace
{

constexpr qint64 SettledFileNs = 2'000'000'000; // coarser than any file system's time stamps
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

struct FileHeader {
    bool valid = false;
    qint32 applicationId = 0, identity = 0;
    quint32 pageSize = 0, changeCounter = 0, pageCount = 0;
};

quint32 bigEndian32(const unsigned char *at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

// The store header of an open file: the SQLite magic, the application id, the identity (user version), the
// page size, the change counter and the page count (0 when the header does not vouch for it).
FileHeader readHeader(int fd)
{
    unsigned char h[100];
    if (fd < 0 || ::pread(fd, h, sizeof h, 0) != qint64(sizeof h) || memcmp(h, "SQLite format 3", 16) != 0)
        return {};
    const quint32 pageSize = quint32(h[16]) << 8 | h[17];
    const quint32 counter = bigEndian32(h + 24);
    return {true,
            qint32(bigEndian32(h + 68)),
            qint32(bigEndian32(h + 60)),
            pageSize == 1 ? 65536u : pageSize,
            counter,
            bigEndian32(h + 92) == counter ? bigEndian32(h + 28) : 0};
}

// Whether `first` is the image of the first page in one of the frames (from, to] of the log beside
// logPath with those salts: the frames a checkpoint since frame `from` may have written it from (a
// checkpoint writes a page from its newest frame, and not at all while a reader keeps that frame from it).
// Nothing when the log does not show those frames (another log now).
std::optional<bool> firstPageAmongFrames(const QByteArray &logPath, quint32 salt1, quint32 salt2,
                                         quint32 from, quint32 to, const QByteArray &first)
{
    constexpr int LogHeaderBytes = 32, FrameHeaderBytes = 24, StoreHeaderBytes = 100;
    const int fd = ::open(logPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto close = qScopeGuard([fd] { ::close(fd); });
    unsigned char head[LogHeaderBytes];
    // The log index keeps the salts as the bytes of the log's header.
    const auto salts = [salt1, salt2](const unsigned char *at) {
        return std::memcmp(at, &salt1, 4) == 0 && std::memcmp(at + 4, &salt2, 4) == 0;
    };
    if (::pread(fd, head, sizeof head, 0) != qint64(sizeof head) || !salts(head + 16))
        return std::nullopt;
    const quint32 pageSize = bigEndian32(head + 8);
    if (pageSize < 512 || pageSize > 65536 || qsizetype(pageSize) != first.size())
        return std::nullopt;
    QByteArray image(qsizetype(pageSize), Qt::Uninitialized);
    for (quint32 frame = to; frame > from; --frame) {
        const qint64 at = LogHeaderBytes + qint64(frame - 1) * (FrameHeaderBytes + pageSize);
        unsigned char frameHead[FrameHeaderBytes + StoreHeaderBytes];
        if (::pread(fd, frameHead, sizeof frameHead, at) != qint64(sizeof frameHead) || !salts(frameHead + 8))
            return std::nullopt;
        // Every commit moves the change counter in the store's header: the header alone tells the frames
        // apart, and the whole page is compared only for the one whose header matches.
        if (bigEndian32(frameHead) != 1 ||
            std::memcmp(frameHead + FrameHeaderBytes, first.constData(), StoreHeaderBytes) != 0)
            continue;
        if (::pread(fd, image.data(), pageSize, at + FrameHeaderBytes) != qint64(pageSize))
            return std::nullopt;
        if (image == first)
            return true;
    }
    return false;
}

// A file is opened only when its header names a store: an SQLite file with the store's application id, or
// with none (stores made before the id, or foreign files: those are checked further before opening).
std::optional<QString> headerReason(const FileHeader &h)
{
    if (!h.valid || (h.applicationId != 0 && h.applicationId != EmbeddedStore::ApplicationId))
        return QStringLiteral("not a store file");
    return std::nullopt;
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
    // A file given a second name is still the one this store wrote: its log stays beside it for the next
    // open, once the file has one name again.
    if (gone && !m_namedTwice && soleHolder(m_lockFd)) {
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
    if (fd >= 0)
        ::close(fd);
}

void EmbeddedStore::removeSideFiles(const QString &path)
{
    for (const char *suffix : SideSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

namespace
{
std::atomic<qint64> ownPathStats{0};
}

qint64 EmbeddedStore::ownPathChecks()
{
    return ownPathStats;
}

std::optional<QString> EmbeddedStore::displacement() const
{
    if (m_displaced)
        return m_displaced;
    ++ownPathStats;
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000; // before the stat
    struct stat st {
    };
    if (::stat(m_encodedPath.constData(), &st) != 0)
        return m_displaced = QStringLiteral("the store file %1 was removed").arg(m_path);
    return judge(st, nowNs);
}

std::optional<QString> EmbeddedStore::judge(const struct stat &st, qint64 nowNs) const
{
    if (m_displaced)
        return m_displaced;
    if (quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode)
        return m_displaced = QStringLiteral("the store file %1 was replaced by another file").arg(m_path);
    if (st.st_nlink > 1) {
        m_namedTwice = true;
        return m_displaced =
                   QStringLiteral("the store file %1 was given a second name (a hard link): a store "
                                  "file has one name only")
                       .arg(m_path);
    }
    // The status is the one of the last look, when the file's last change was already older than any file
    // system's time resolution: a write since then, a copy over it or a truncation, would have moved its
    // change time.
    const FileStamp stamp{qint64(st.st_size), st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    if (m_settledStamp && *m_settledStamp == stamp)
        return std::nullopt;
    m_settledStamp.reset();
    // Checkpoints of other programs are kept out while the file and the log index are looked at, so that
    // the two tell of one moment. The status taken before serves unless a checkpoint ran since the last look.
    // A checkpoint under way elsewhere is waited for only a moment (its program may be stopped): then the
    // header alone is judged.
    const bool held = m_watchLog && m_pathWatch->holdCheckpoints(CheckpointWaitMs);
    const auto release = qScopeGuard([this, held] {
        if (held)
            m_pathWatch->releaseCheckpoints();
    });
    const storevfs::LogMark log = held ? m_pathWatch->logMark() : storevfs::LogMark{};
    struct stat now = st;
    if (!m_watchLog || !held || !log.sameCheckpoints(m_lookedLog)) {
        ++ownPathStats;
        if (::stat(m_encodedPath.constData(), &now) != 0)
            return m_displaced = QStringLiteral("the store file %1 was removed").arg(m_path);
        if (quint64(now.st_dev) != m_device || quint64(now.st_ino) != m_inode)
            return m_displaced = QStringLiteral("the store file %1 was replaced by another file").arg(m_path);
    }
    if (auto why = judgeHeld(now, log, held || !m_watchLog ? nowNs : -1))
        return m_displaced = why;
    return std::nullopt;
}

// The look itself; settledBeforeNs is the time before the file's status was taken, -1 when checkpoints
// could not be kept out (then the log index tells nothing and the look settles nothing).
std::optional<QString> EmbeddedStore::judgeHeld(const struct stat &st, const storevfs::LogMark &log,
                                                qint64 settledBeforeNs) const
{
    const FileHeader h = readHeader(m_lockFd);
    if (!h.valid)
        return QStringLiteral("the store file %1 was overwritten: it is no SQLite file now").arg(m_path);
    if (h.applicationId != m_applicationId || h.identity != m_identity)
        return QStringLiteral("another store was copied over the store file %1").arg(m_path);
    const QString older =
        QStringLiteral("an older copy of the store was put over the store file %1: what was "
                       "written since is not in it")
            .arg(m_path);
    // The change counter and the page count of one store only grow: an older copy of it put over the file
    // goes back. Every commit writes the first page, and after its checkpoints the store reads that page
    // again, so that each of its checkpoints moves the counter on.
    if (h.changeCounter < m_changeCounter || h.pageCount < m_pageCount)
        return older;
    // A file shorter than its pages was cut when it shrank since the last look (after a checkpoint cut
    // short by an ended program, the log beside it still holds the pages it lacks).
    const qint64 size = qint64(st.st_size);
    if (h.pageCount > 0 && ((size < qint64(h.pageCount) * h.pageSize && size < m_lookedSize) ||
                            (h.pageSize > 0 && size % h.pageSize != 0)))
        return QStringLiteral("the store file %1 was cut short: %2 bytes, its pages need %3")
            .arg(m_path)
            .arg(size)
            .arg(qint64(h.pageCount) * h.pageSize);
    if (settledBeforeNs >= 0 && log.known && m_lookedLog.known) {
        // Only a checkpoint writes into the file of a store with a log: a file that changed its size without
        // one was cut or copied over.
        const bool backfilled = log.backfilledSince(m_lookedLog);
        if (!backfilled && m_lookedSize >= 0 && size != m_lookedSize)
            return QStringLiteral("the store file %1 was changed outside the store (its size went from %2 "
                                  "to %3 bytes with no checkpoint): cut short or copied over")
                .arg(m_path)
                .arg(m_lookedSize)
                .arg(size);
    }
    // Only a checkpoint writes the first page into the file, from a frame it wrote since the last look: a
    // first page that is neither the one of the last look nor one of those frames was copied over the file
    // while it was written. After the log started again since, the frames of the old one are gone, and the
    // page is not judged.
    // With no checkpoint since the last look the page is the one it read then.
    const bool held = settledBeforeNs >= 0 && log.known;
    const bool readFirst =
        held && h.pageSize >= 512 && (m_lookedFirstPage.isEmpty() || !log.sameCheckpoints(m_lookedLog));
    QByteArray first;
    if (readFirst) {
        first.resize(qsizetype(h.pageSize));
        if (::pread(m_lockFd, first.data(), size_t(first.size()), 0) != first.size())
            first.clear();
    }
    if (!first.isEmpty() && !m_lookedFirstPage.isEmpty() && first != m_lookedFirstPage && m_lookedLog.known &&
        log.salt1 == m_lookedLog.salt1 && log.salt2 == m_lookedLog.salt2 &&
        log.backfilled > m_lookedLog.backfilled) {
        const auto written = firstPageAmongFrames(m_encodedPath + "-wal", log.salt1, log.salt2,
                                                  m_lookedLog.backfilled, log.backfilled, first);
        if (written && !*written)
            return QStringLiteral("the store file %1 was copied over while it was written: its first page "
                                  "is not the one the store wrote")
                .arg(m_path);
    }
    // After a checkpoint the file's first page may be the one this connection's commits write (it counts
    // them on from the page as it last read it): the page is read again before the next commit.
    if (settledBeforeNs < 0 || !log.sameCheckpoints(m_lookedLog))
        m_rereadFirstPage = true;
    m_changeCounter = h.changeCounter;
    m_pageCount = h.pageCount;
    m_pageSize = h.pageSize;
    m_lookedSize = size;
    m_lookedLog = settledBeforeNs >= 0 ? log : storevfs::LogMark{};
    if (!held)
        m_lookedFirstPage.clear();
    else if (readFirst)
        m_lookedFirstPage = first;
    const FileStamp stamp{size, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    if (settledBeforeNs >= 0 &&
        std::max(stamp.changedNs, stamp.modifiedNs) <= settledBeforeNs - SettledFileNs)
        m_settledStamp = stamp;
    return std::nullopt;
}

void EmbeddedStore::requireInPlace() const
{
    if (const auto why = displacement())
        throw StoreError{ConnectionLost, *why};
}

std::optional<QString> EmbeddedStore::readingDisplacement()
{
    if (m_displaced)
        return m_displaced;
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
        why = m_displaced = QStringLiteral("the store file %1 was removed").arg(m_path);
    else
        why = judge(status->named, nowNs);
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
    }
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
sqlite3 *openForCheck(const QString &path, bool immutable)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
                           (immutable ? "?immutable=1" : "?mode=ro");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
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
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read it");
        if (f.read(16) != QByteArray("SQLite format 3", 16))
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
    ::close(fd);
    return held;
}

std::unique_ptr<EmbeddedStore> EmbeddedStore::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw StoreError{ConnectionLost, QStringLiteral("no store at %1").arg(path)};
    // A store being replaced or restored is held exclusively for a moment; the replaced file is not the one
    // to use.
    int fd = -1;
    struct stat st {
    };
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        int openError = 0;
        fd = lockFile(path, false, 2000, &openError);
        if (fd < 0 && openError != 0)
            throw StoreError{ConnectionLost, QStringLiteral("this user cannot read the store file %1: %2")
                                                 .arg(path, fileErrorCause(path, openError))};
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
    const auto unusable = [&path](const QString &reason) {
        return StoreError{ConnectionLost, QStringLiteral("%1 is not a usable store: %2").arg(path, reason)};
    };
    // Under two names a store has two logs, one for each name, each writing the file as if alone.
    if (st.st_nlink > 1)
        throw unusable(QStringLiteral("the file has %1 names (hard links); a store file has one name only: "
                                      "remove the other names, or use a symbolic link")
                           .arg(st.st_nlink));
    keepFileSizeLimitFromEndingTheProcess();
    // The file is judged by its header before anything opens it: a foreign file with a hot journal stays
    // exactly as it is.
    const FileHeader header = readHeader(fd);
    if (const auto reason = headerReason(header))
        throw unusable(*reason);
    // A file shorter than its pages, with no log beside it that may hold the rest, was cut short.
    if (header.valid && header.pageCount > 0 && header.pageSize > 0 &&
        (st.st_size % header.pageSize != 0 || (st.st_size < qint64(header.pageCount) * header.pageSize &&
                                               QFileInfo(path + QStringLiteral("-wal")).size() == 0)))
        throw unusable(QStringLiteral("the file was cut short: %1 bytes, its pages need %2")
                           .arg(st.st_size)
                           .arg(qint64(header.pageCount) * header.pageSize));
    // A refused file keeps the journal files it had, and no other is made beside it.
    const unsigned sideBefore = presentSideFiles(path);
    auto tidy = qScopeGuard([&] { removeMadeSideFiles(path, fd, sideBefore); });
    // A file is judged read-only before anything opens it to write. A file without the store's id is
    // refused when it is no store of this schema; one with it only when it names another schema version (a
    // damaged one is told apart through the store's own connection, which reads through the log).
    if (auto reason = readOnlyReason(path)) {
        if (header.applicationId == 0 && reason == QStringLiteral("not a store file")) {
            sqlite3 *through = openForCheck(path, false); // the file alone may have been read mid-checkpoint
            reason = through ? schemaReason(through, false) : QStringLiteral("cannot open it");
            sqlite3_close_v2(through);
        }
        if (reason && (header.applicationId == 0 || reason->startsWith(u"unsupported")))
            throw unusable(*reason);
    }
    removeMadeSideFiles(path, fd, sideBefore);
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
        const bool alone = soleHolder(fd);
        if (alone) {
            if (qstrcmp(suffix, "-shm") == 0)
                QFile::remove(side);
            else
                QFile::setPermissions(side, QFile::permissions(side) | QFileDevice::WriteOwner);
        }
        if (QFileInfo::exists(side) && !writable(side)) {
            readOnly = true;
            reason =
                alone ? QStringLiteral("this user cannot write the file %1 beside it (%2)")
                            .arg(side, fileErrorCause(side, EACCES))
                      : QStringLiteral("the file %1 is not writable and another program has the store open")
                            .arg(side);
        }
    }
    // A journal file this user cannot read keeps the store from being read at all.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        const QByteArray encoded = QFile::encodeName(side);
        const int sideFd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (sideFd >= 0) {
            ::close(sideFd);
            continue;
        }
        const int error = errno;
        if (error != ENOENT)
            throw unusable(QStringLiteral("this user cannot read the file %1 beside it: %2")
                               .arg(side, fileErrorCause(side, error)));
    }
    // A log beside a store that no program holds was left by one that ended abruptly: it is checked to
    // belong to the file (held exclusively meanwhile) and set aside when it does not; one that belongs is
    // applied, and the store says so once.
    QString appliedLog;
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Shared again afterwards: a refused exclusive lock may have let the shared one go too.
        const auto shared = qScopeGuard([fd] { ::flock(fd, LOCK_SH); });
        if (alone && !logIndexHeldElsewhere(path)) {
            const LogFit fit = logFit(path, header);
            const QString log = path + QStringLiteral("-wal"), aside = log + QStringLiteral(".foreign");
            if (fit.verdict == LogFit::Damaged)
                throw unusable(header.applicationId == ApplicationId && header.identity != 0
                                   ? damagedText(path, fit.reason)
                                   : fit.reason);
            if (fit.verdict == LogFit::Foreign) {
                if (readOnly)
                    throw unusable(
                        QStringLiteral("the log %1 beside it belongs to another file (%2); move it "
                                       "and %3-shm away, or restore the store")
                            .arg(log, fit.reason, path));
                QFile::remove(aside);
                if (!QFile::rename(log, aside))
                    throw unusable(QStringLiteral("cannot set aside the log %1 of another file").arg(log));
                QFile::remove(path + QStringLiteral("-shm"));
            } else {
                appliedLog = log;
            }
        }
    }
    sqlite3 *db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(p.constData(), &db, flags, storevfs::Name()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw StoreError{ConnectionLost, QStringLiteral("cannot open %1").arg(path)};
    }
    std::unique_ptr<EmbeddedStore> store(new EmbeddedStore(db, path));
    store->m_lockFd = fd;
    store->m_device = quint64(st.st_dev);
    store->m_inode = quint64(st.st_ino);
    store->m_pathWatch = std::make_unique<storevfs::PathWatch>(db, store->m_device, store->m_inode);
    store->m_applicationId = header.applicationId;
    store->m_identity = header.identity;
    store->m_changeCounter = header.changeCounter;
    store->m_pageCount = header.pageCount;
    store->m_readOnly = readOnly;
    store->m_readOnlyReason = reason;
    try {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        sqlite3_create_function_v2(db, "sorvath_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   containsFunction, nullptr, nullptr, nullptr);
        // The schema as the store's connection reads it, through the log: nothing is written before.
        QString version;
        try {
            version = store->meta(QStringLiteral("schema_version"));
        } catch (const StoreError &e) {
            if (e.code != InternalException)
                throw;
            // A file that names itself one of the store's files is a damaged store, not a foreign file.
            throw StoreError{ConnectionLost, header.applicationId == ApplicationId && header.identity != 0
                                                 ? damagedText(path, e.detail)
                                                 : QStringLiteral("not a store file (%1)").arg(e.detail)};
        }
        if (version != QString::number(SchemaVersion))
            throw StoreError{ConnectionLost,
                             QStringLiteral("unsupported store schema version \"%1\"").arg(version)};
        if (!readOnly && store->journalMode() != u"wal") {
            if (const int rc = execWaitingForLocks(db, "PRAGMA journal_mode = WAL"); rc != SQLITE_OK)
                throw sqliteError(rc, db);
        }
        if (!readOnly && !store->hasCustomFieldSchema())
            store->createCustomFieldSchema(); // a store made before custom fields were kept
        store->exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
        for (const char *suffix : SideSuffixes)
            if (const auto id = fileId(path + QLatin1String(suffix)))
                store->m_sideFiles.append(*id);
        store->m_touchFirstPage = "PRAGMA user_version = " + QByteArray::number(header.identity);
        if (!readOnly && store->journalMode() == u"wal") {
            // The store writes its log into the file itself, looking at the file before and after.
            store->exec(
                QByteArray("PRAGMA journal_size_limit = " + QByteArray::number(logLimitBytes)).constData());
            sqlite3_wal_hook(db, logHook, store.get());
            store->m_watchLog = store->m_pathWatch->active();
        }
        // The first look: what this store's later looks compare with.
        store->requireInPlace();
    } catch (const StoreError &e) {
        // Closed before the journal files it made are removed; the lock is let go after that.
        store->m_keepFilesOnClose = true;
        store->m_lockFd = -1;
        store.reset();
        // A busy, read-only or full store keeps its own answer; anything else is no usable store.
        const bool ownAnswer = e.code == StoreBusy || e.code == StoreReadOnly || e.code == DiskFull;
        throw StoreError{ownAnswer ? e.code : ConnectionLost,
                         QStringLiteral("%1 is not a usable store: %2").arg(path, e.detail)};
    }
    if (!appliedLog.isEmpty())
        store->m_notice =
            QStringLiteral("A program that had the store %1 open ended abruptly; the changes it left in %2 "
                           "were applied to the store now. A copy of the store put in place by hand since "
                           "then has had its values replaced by those changes: after a crash, only "
                           "\"sorvath-store restore\" puts a copy back.")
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
    m_sessionCache.reset();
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
            if (m_rereadFirstPage && attempt == 0) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_db_release_memory(m_db);
                m_rereadFirstPage = false;
                continue;
            }
            if (!m_touchFirstPage.isEmpty())
                exec(m_touchFirstPage.constData());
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
    // Stored from here on: a checkpoint that fails now loses nothing and comes again after a later commit.
    checkpointIfDue();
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
    const bool overLimit = qint64(m_logFrames) * std::max<quint32>(m_pageSize, 512) >= logLimitBytes;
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
    const qint64 limitFrames = logLimitBytes / std::max<quint32>(m_pageSize, 512);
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
    endRead();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString EmbeddedStore::newId()
{
    return QString::fromLatin1(passwordhash::randomBytes(16).toHex());
}
