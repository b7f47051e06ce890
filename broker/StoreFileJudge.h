// Whether the file at a store's path is still the one the store last wrote: the look before each request and
// the judgment before each write into the file. A verdict only refuses: no file is changed for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

#include "broker/StorePathVfs.h"

struct stat;

namespace storefiles
{

// The store header of a file: the SQLite magic, the application id, the identity (user version), the page
// size, the change counter and the page count (0 when the header does not vouch for it).
struct FileHeader {
    bool valid = false;
    qint32 applicationId = 0, identity = 0;
    quint32 pageSize = 0, changeCounter = 0, pageCount = 0;
};

constexpr int StoreHeaderBytes = 100;

quint32 bigEndian32(const unsigned char *at);
FileHeader readHeader(int fd);
// A file is opened only when its header names a store: an SQLite file with applicationId, or with none
// (stores made before the id, or foreign files: those are checked further before opening).
std::optional<QString> headerReason(const FileHeader &h, qint32 applicationId);

// How often a look stat-ed a store path itself (not counting the status SQLite's size call took).
qint64 ownPathChecks();

class FileJudge final : public storevfs::WriteGuard
{
public:
    // The file the store opened: held open (and locked) as fd, with this status and header.
    FileJudge(const QString &path, int fd, const struct stat &st, const FileHeader &header);
    // The connection's file layer: its log index is looked at when log is true (a store in WAL mode), and
    // from then on every write into the file is judged first.
    void watch(storevfs::PathWatch *watch, bool log);

    // One stat and, unless the file is unchanged since the last look, a read of its header and of the log
    // index, made again with checkpoints kept out when the file seems changed. Once the file was not in
    // place, the answer stays.
    std::optional<QString> look();
    // The same look for a status taken before nowNs (by the size call of SQLite's read transaction).
    std::optional<QString> look(const struct stat &st, qint64 nowNs);
    // The file was found gone.
    std::optional<QString> removed();
    const std::optional<QString> &verdict() const { return m_displaced; }
    // Whether a checkpoint may have changed the file's first page since the connection last read it.
    bool takeFirstPageStale() { return std::exchange(m_rereadFirstPage, false); }
    quint32 pageSize() const { return m_pageSize; }
    // No other connection writes the file from now on (the owner holds it exclusively): a header or size
    // that changed with no write of this store's since the last look was changed outside the store.
    void holdAlone() { m_soleWriter = true; }

    bool mayWrite(const storevfs::LogMark &checkpointStart) override;
    void wrote(const void *buf, int n, qint64 at, bool done) override;
    void truncated(qint64 size, bool done) override;
    bool judgedSize(qint64 size) const override { return m_writing && m_writtenSize == size; }
    void checkpointEnded(const storevfs::LogMark &start, const storevfs::LogMark &now) override;

private:
    std::optional<QString> judgeHeld(const struct stat &st, const storevfs::LogMark &log,
                                     qint64 settledBeforeNs);
    std::optional<QString> sameFile(const struct stat &st);
    std::optional<QString> refuse(const QString &why) { return m_displaced = why; }

    QString m_path;
    QByteArray m_encodedPath;
    int m_fd = -1;
    quint64 m_device = 0, m_inode = 0;
    qint32 m_applicationId = 0, m_identity = 0;
    storevfs::PathWatch *m_watch = nullptr;
    bool m_watchLog = false;
    // The size, modification and change times of the file at the last read of its header, kept when its last
    // change was long enough before that read.
    struct FileStamp {
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    std::optional<FileStamp> m_settledStamp;
    // The file's size, header and log mark at the last look, and why the file was not in place.
    qint64 m_lookedSize = -1;
    storevfs::LogMark m_lookedLog;
    QByteArray m_lookedHeader;    // empty when the look did not hold checkpoints out
    QByteArray m_lookedFirstPage; // likewise
    std::optional<QString> m_displaced;
    bool m_rereadFirstPage = false;
    quint32 m_changeCounter = 0, m_pageCount = 0, m_pageSize = 0; // of the header read last
    // While a checkpoint writes: the size and header the file has after the writes so far.
    bool m_writing = false;
    bool m_askedToWrite = false; // since the checkpoint lock was taken, a write or a size change was asked
    qint64 m_writtenSize = -1;
    QByteArray m_writtenHeader;
    // A page beyond the first that this store's checkpoint wrote last at its offset, valid while no other
    // checkpoint ran since mark: a file put over the store just before a checkpoint's first write, which
    // then carries the checkpoint's first page, does not hold it.
    struct Witness {
        qint64 at = -1;
        QByteArray page;
        storevfs::LogMark mark;
    };
    Witness m_witness, m_nextWitness;
    std::optional<QString> checkWitness();
    bool m_soleWriter = false;
    qint64 m_ownWrites = 0; // writes and size changes of the file by this store's connection
    struct SoleLook {
        qint64 ownWrites = 0, size = 0;
        QByteArray header;
    };
    std::optional<SoleLook> m_soleLook;
};

} // namespace storefiles
