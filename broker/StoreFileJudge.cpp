#include "broker/StoreFileJudge.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storefiles
{

namespace
{

constexpr qint64 SettledFileNs = 2'000'000'000; // coarser than any file system's time stamps
constexpr int CheckpointWaitMs = 5;
std::atomic<qint64> ownPathStats{0};

FileHeader parseHeader(const unsigned char *h)
{
    if (std::memcmp(h, "SQLite format 3", 16) != 0)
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

QByteArray headerBytes(int fd)
{
    QByteArray h(StoreHeaderBytes, Qt::Uninitialized);
    if (fd < 0 || ::pread(fd, h.data(), size_t(h.size()), 0) != h.size())
        return {};
    return h;
}

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

// Whether `first` is the image of the first page in one of the frames (from, to] of the log beside
// logPath with those salts: the frames a checkpoint since frame `from` may have written it from (a
// checkpoint writes a page from its newest frame, and not at all while a reader keeps that frame from it).
// Nothing when the log does not show those frames (another log now).
std::optional<bool> firstPageAmongFrames(const QByteArray &logPath, quint32 salt1, quint32 salt2,
                                         quint32 from, quint32 to, const QByteArray &first)
{
    constexpr int LogHeaderBytes = 32, FrameHeaderBytes = 24;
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

} // namespace

quint32 bigEndian32(const unsigned char *at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

FileHeader readHeader(int fd)
{
    const QByteArray h = headerBytes(fd);
    return h.isEmpty() ? FileHeader{} : parseHeader(reinterpret_cast<const unsigned char *>(h.constData()));
}

std::optional<QString> headerReason(const FileHeader &h, qint32 applicationId)
{
    if (!h.valid || (h.applicationId != 0 && h.applicationId != applicationId))
        return QStringLiteral("not a store file");
    return std::nullopt;
}

qint64 ownPathChecks()
{
    return ownPathStats;
}

FileJudge::FileJudge(const QString &path, int fd, const struct stat &st, const FileHeader &header)
    : m_path(path), m_encodedPath(QFile::encodeName(path)), m_fd(fd), m_device(quint64(st.st_dev)),
      m_inode(quint64(st.st_ino)), m_applicationId(header.applicationId), m_identity(header.identity),
      m_changeCounter(header.changeCounter), m_pageCount(header.pageCount)
{
}

void FileJudge::watch(storevfs::PathWatch *watch, bool log)
{
    m_watch = watch;
    m_watchLog = log && watch && watch->active();
    if (m_watchLog)
        watch->setWriteGuard(this);
}

std::optional<QString> FileJudge::removed()
{
    return m_displaced ? m_displaced : refuse(QStringLiteral("the store file %1 was removed").arg(m_path));
}

std::optional<QString> FileJudge::look()
{
    if (m_displaced)
        return m_displaced;
    ++ownPathStats;
    const qint64 before = nowNs(); // before the stat
    struct stat st {
    };
    if (::stat(m_encodedPath.constData(), &st) != 0)
        return removed();
    return look(st, before);
}

std::optional<QString> FileJudge::sameFile(const struct stat &st)
{
    if (quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode)
        return refuse(QStringLiteral("the store file %1 was replaced by another file").arg(m_path));
    if (st.st_nlink > 1)
        return refuse(QStringLiteral("the store file %1 was given a second name (a hard link): a store "
                                     "file has one name only")
                          .arg(m_path));
    return std::nullopt;
}

std::optional<QString> FileJudge::look(const struct stat &st, qint64 beforeNs)
{
    if (m_displaced)
        return m_displaced;
    if (auto why = sameFile(st))
        return why;
    // The status is the one of the last look, when the file's last change was already older than any file
    // system's time resolution: a write since then, a copy over it or a truncation, would have moved its
    // change time.
    const FileStamp stamp{qint64(st.st_size), st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    if (m_settledStamp && *m_settledStamp == stamp)
        return std::nullopt;
    m_settledStamp.reset();
    // First without keeping checkpoints out, the log index read before the file: a look that finds the file
    // in place stands (a checkpoint of another program since or under way makes it judge more leniently,
    // never refuse), one that does not is made again with checkpoints kept out.
    if (m_watchLog) {
        const storevfs::LogMark log = m_watch->logMark();
        struct stat now = st;
        bool found = log.known;
        if (found && !log.sameCheckpoints(m_lookedLog)) {
            ++ownPathStats;
            found = ::stat(m_encodedPath.constData(), &now) == 0 && quint64(now.st_dev) == m_device &&
                    quint64(now.st_ino) == m_inode && now.st_nlink == 1;
        }
        if (found && !judgeHeld(now, log, beforeNs))
            return std::nullopt;
    }
    // Checkpoints of other programs are kept out while the file and the log index are looked at, so that
    // the two tell of one moment. The status taken before serves unless a checkpoint ran since the last look.
    // A checkpoint under way elsewhere is waited for only a moment (its program may be stopped): then the
    // header alone is judged.
    const bool held = m_watchLog && m_watch->holdCheckpoints(CheckpointWaitMs);
    const auto release = qScopeGuard([this, held] {
        if (held)
            m_watch->releaseCheckpoints();
    });
    const storevfs::LogMark log = held ? m_watch->logMark() : storevfs::LogMark{};
    struct stat now = st;
    if (!m_watchLog || !held || !log.sameCheckpoints(m_lookedLog)) {
        ++ownPathStats;
        if (::stat(m_encodedPath.constData(), &now) != 0)
            return removed();
        if (auto why = sameFile(now))
            return why;
    }
    if (auto why = judgeHeld(now, log, held || !m_watchLog ? beforeNs : -1))
        return refuse(*why);
    return std::nullopt;
}

// The look itself; settledBeforeNs is the time before the file's status was taken, -1 when checkpoints
// could not be kept out (then the log index tells nothing and the look settles nothing).
std::optional<QString> FileJudge::judgeHeld(const struct stat &st, const storevfs::LogMark &log,
                                            qint64 settledBeforeNs)
{
    const QByteArray headerNow = headerBytes(m_fd);
    const FileHeader h = headerNow.isEmpty()
                             ? FileHeader{}
                             : parseHeader(reinterpret_cast<const unsigned char *>(headerNow.data()));
    if (!h.valid)
        return QStringLiteral("the store file %1 was overwritten: it is no SQLite file now").arg(m_path);
    if (h.applicationId != m_applicationId || h.identity != m_identity)
        return QStringLiteral("another store was copied over the store file %1").arg(m_path);
    // The change counter and the page count of one store only grow: an older copy of it put over the file
    // goes back. Every commit writes the first page, and after its checkpoints the store reads that page
    // again, so that each of its checkpoints moves the counter on.
    if (h.changeCounter < m_changeCounter || h.pageCount < m_pageCount)
        return QStringLiteral("an older copy of the store was put over the store file %1: what was "
                              "written since is not in it")
            .arg(m_path);
    // A file shorter than its pages was cut when it shrank since the last look (after a checkpoint cut
    // short by an ended program, the log beside it still holds the pages it lacks).
    const qint64 size = qint64(st.st_size);
    if (h.pageCount > 0 && ((size < qint64(h.pageCount) * h.pageSize && size < m_lookedSize) ||
                            (h.pageSize > 0 && size % h.pageSize != 0)))
        return QStringLiteral("the store file %1 was cut short: %2 bytes, its pages need %3")
            .arg(m_path)
            .arg(size)
            .arg(qint64(h.pageCount) * h.pageSize);
    if (m_soleWriter && m_soleLook && m_soleLook->ownWrites == m_ownWrites &&
        (headerNow != m_soleLook->header || size != m_soleLook->size))
        return QStringLiteral(
                   "the store file %1 was changed outside the store (its %2 changed while the store "
                   "alone writes it, and wrote nothing): cut short or copied over")
            .arg(m_path, size != m_soleLook->size ? QStringLiteral("size") : QStringLiteral("header"));
    if (m_soleWriter)
        m_soleLook = SoleLook{m_ownWrites, size, headerNow};
    const bool held = settledBeforeNs >= 0 && log.known;
    if (held && m_lookedLog.known) {
        // Only a checkpoint writes into the file of a store with a log (one stopped halfway included, which
        // the next one finishes): a file that changed without one was cut or copied over.
        if (!log.backfilledSince(m_lookedLog) && m_lookedSize >= 0 && size != m_lookedSize)
            return QStringLiteral("the store file %1 was changed outside the store (its size went from %2 "
                                  "to %3 bytes with no checkpoint): cut short or copied over")
                .arg(m_path)
                .arg(m_lookedSize)
                .arg(size);
        if (log.sameCheckpoints(m_lookedLog) && !m_lookedHeader.isEmpty() && headerNow != m_lookedHeader)
            return QStringLiteral("the store file %1 was changed outside the store (its header changed with "
                                  "no checkpoint): copied over")
                .arg(m_path);
    }
    // Only a checkpoint writes the first page into the file, from a frame it wrote since the last look: a
    // first page that is neither the one of the last look nor one of those frames was copied over the file
    // while it was written. After the log started again since, the frames of the old one are gone, and the
    // page is not judged. With no checkpoint since the last look the page is the one it read then.
    const bool readFirst =
        held && h.pageSize >= 512 && (m_lookedFirstPage.isEmpty() || !log.sameCheckpoints(m_lookedLog));
    QByteArray first;
    if (readFirst) {
        first.resize(qsizetype(h.pageSize));
        if (::pread(m_fd, first.data(), size_t(first.size()), 0) != first.size())
            first.clear();
    }
    if (!first.isEmpty() && !m_lookedFirstPage.isEmpty() && first != m_lookedFirstPage && m_lookedLog.known &&
        log.salt1 == m_lookedLog.salt1 && log.salt2 == m_lookedLog.salt2 &&
        log.writtenUpTo() > m_lookedLog.backfilled) {
        const auto written = firstPageAmongFrames(m_encodedPath + "-wal", log.salt1, log.salt2,
                                                  m_lookedLog.backfilled, log.writtenUpTo(), first);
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
    if (!held) {
        m_lookedFirstPage.clear();
        m_lookedHeader.clear();
    } else {
        m_lookedHeader = headerNow;
        if (readFirst)
            m_lookedFirstPage = first;
    }
    const FileStamp stamp{size, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
    if (settledBeforeNs >= 0 &&
        std::max(stamp.changedNs, stamp.modifiedNs) <= settledBeforeNs - SettledFileNs)
        m_settledStamp = stamp;
    return std::nullopt;
}

bool FileJudge::mayWrite(const storevfs::LogMark &checkpointStart)
{
    m_askedToWrite = true;
    if (m_displaced)
        return false;
    struct stat st {
    };
    if (::stat(m_encodedPath.constData(), &st) != 0) {
        removed();
        return false;
    }
    if (sameFile(st))
        return false;
    if (!m_writing) {
        // The first write of a checkpoint: the file as the last look left it and as the checkpoints of
        // other programs since left it, judged with the log index as it was before this checkpoint began.
        const qint64 before = nowNs();
        if (auto why = judgeHeld(st, checkpointStart, checkpointStart.known ? before : -1)) {
            refuse(*why);
            return false;
        }
        // Another program's checkpoint since, or one stopped halfway (its next try writes again with the
        // same mark), may have written the page.
        if (!checkpointStart.sameCheckpoints(m_witness.mark) || checkpointStart.unfinished())
            m_witness = {};
        if (auto why = checkWitness()) {
            refuse(*why);
            return false;
        }
        m_nextWitness = {};
        m_settledStamp.reset();
        m_writing = true;
        m_writtenSize = qint64(st.st_size);
        m_writtenHeader = headerBytes(m_fd);
        return true;
    }
    // Later writes of the checkpoint: the file is as its writes so far left it.
    if (qint64(st.st_size) != m_writtenSize)
        return !refuse(QStringLiteral("the store file %1 was changed outside the store while the store wrote "
                                      "into it (its size went from %2 to %3 bytes): cut short or copied over")
                           .arg(m_path)
                           .arg(m_writtenSize)
                           .arg(qint64(st.st_size)));
    if (!m_writtenHeader.isEmpty() && headerBytes(m_fd) != m_writtenHeader)
        return !refuse(QStringLiteral("the store file %1 was copied over while the store wrote into it: its "
                                      "header is not the one the store wrote")
                           .arg(m_path));
    if (auto why = checkWitness())
        return !refuse(*why);
    return true;
}

std::optional<QString> FileJudge::checkWitness()
{
    if (m_witness.at < 0)
        return std::nullopt;
    QByteArray now(m_witness.page.size(), Qt::Uninitialized);
    if (::pread(m_fd, now.data(), size_t(now.size()), m_witness.at) == now.size() && now == m_witness.page)
        return std::nullopt;
    return QStringLiteral("the store file %1 was copied over while the store wrote into it: a page it wrote "
                          "is not in it")
        .arg(m_path);
}

void FileJudge::wrote(const void *buf, int n, qint64 at, bool done)
{
    ++m_ownWrites;
    if (!m_writing)
        return;
    if (!done) {
        m_writing = false; // what the file holds now is judged afresh at the next write
        m_witness = m_nextWitness = {};
        return;
    }
    if (m_witness.at >= 0 && at < m_witness.at + m_witness.page.size() && m_witness.at < at + n)
        m_witness = {};
    if (m_nextWitness.at < 0 && at >= m_pageSize && m_pageSize >= 512 && n >= 512)
        m_nextWitness = {at, QByteArray(static_cast<const char *>(buf), n), {}};
    m_writtenSize = std::max(m_writtenSize, at + n);
    if (at < StoreHeaderBytes && m_writtenHeader.size() == StoreHeaderBytes) {
        const qint64 end = std::min<qint64>(StoreHeaderBytes, at + n);
        std::memcpy(m_writtenHeader.data() + at, buf, size_t(end - at));
    }
}

void FileJudge::checkpointEnded(const storevfs::LogMark &start, const storevfs::LogMark &now)
{
    const bool asked = std::exchange(m_askedToWrite, false);
    if (!m_writing) {
        // A checkpoint that neither wrote into the file nor asked to (one that only started the log again),
        // with no checkpoint since the last look before it: the file is as that look saw it, and the next
        // look compares with it still, so that a file put over it meanwhile is told apart.
        if (!asked && !m_displaced && now.known && start.sameCheckpoints(m_lookedLog))
            m_lookedLog = now;
        if (!asked && !m_displaced && now.known && start.sameCheckpoints(m_witness.mark))
            m_witness.mark = now;
        else
            m_witness = {};
        return;
    }
    m_writing = false;
    if (m_nextWitness.at >= 0)
        m_witness = std::exchange(m_nextWitness, {});
    m_witness.mark = now;
    // The file is what this checkpoint's writes left, and the log index tells of them: the next look compares
    // with that, so that a file changed in the moment after the checkpoint is told apart too.
    if (!now.known || m_writtenHeader.size() != StoreHeaderBytes) {
        m_witness = {};
        return;
    }
    const FileHeader h = parseHeader(reinterpret_cast<const unsigned char *>(m_writtenHeader.constData()));
    if (!h.valid) {
        m_witness = {};
        return;
    }
    m_lookedLog = now;
    m_lookedSize = m_writtenSize;
    m_lookedHeader = m_writtenHeader;
    m_lookedFirstPage.clear();
    m_settledStamp.reset();
    m_changeCounter = h.changeCounter;
    m_pageCount = h.pageCount;
    m_pageSize = h.pageSize;
    m_rereadFirstPage = true;
}

void FileJudge::truncated(qint64 size, bool done)
{
    ++m_ownWrites;
    if (!m_writing)
        return;
    if (!done) {
        m_writing = false;
        m_witness = m_nextWitness = {};
    } else {
        m_writtenSize = size;
        if (m_witness.at + m_witness.page.size() > size)
            m_witness = {};
        if (m_nextWitness.at + m_nextWitness.page.size() > size)
            m_nextWitness = {};
    }
}

} // namespace storefiles
