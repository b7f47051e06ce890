// A file layer over SQLite's own for the store's connection. SQLite asks a database file for its size at
// every read transaction; for a store file this layer answers through the store's path rather than the
// open descriptor, so that the status the store's freshness check needs comes with that call instead of
// one more of its own. Every write into a store file is asked for first (WriteGuard): a file judged not the
// store's is never written into again.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <sys/stat.h>

struct sqlite3;

namespace storevfs
{

// The layer's name for sqlite3_open_v2; registered on first use.
const char *Name();
// Why the last write of this thread that found no room failed: EFBIG (the process's file-size limit), EDQUOT
// or ENOSPC.
int LastFullWriteErrno();
// Closes a descriptor of a store file, a sessions file or a file beside one. Closing any descriptor of a file
// drops every POSIX lock the process holds on it, SQLite's own among them: while a connection of this process
// opened through the layer has that file (or its log index) open, the descriptor is kept open, its flock let
// go, and closed after the last such connection's own.
void CloseDescriptor(int fd);

// What the last size call saw at the path of a store file.
struct PathStatus {
    quint64 calls = 0; // how many size calls asked the path so far
    bool found = false;
    struct stat named {
    };
};

// What the log index says of the log: its salts (new ones each time it starts again from its beginning), its
// frames and how many of them a checkpoint wrote into the database file.
// attempted is the last frame a checkpoint set out to write: beyond backfilled, a checkpoint stopped halfway
// (its program ended, its disk filled) and may have written some of the frames between.
struct LogMark {
    bool known = false;
    quint32 salt1 = 0, salt2 = 0, frames = 0, backfilled = 0, attempted = 0;
    bool operator==(const LogMark &) const = default;
    // The last frame a checkpoint may have written into the file.
    quint32 writtenUpTo() const { return std::max(backfilled, attempted); }
    // A checkpoint stopped halfway: the next one finishes it.
    bool unfinished() const { return known && attempted > backfilled; }
    // Whether a checkpoint may have written frames into the database file between the two marks (true when
    // either is unknown, the log started again or a checkpoint stopped halfway).
    bool backfilledSince(const LogMark &before) const;
    // Both known, and no checkpoint or new start of the log between them.
    bool sameCheckpoints(const LogMark &other) const
    {
        return known && other.known && salt1 == other.salt1 && salt2 == other.salt2 &&
               backfilled == other.backfilled && attempted == other.attempted;
    }
};

// Asked before each write into a store file (and each change of its size) and told after it; the log and
// the other files are not its concern. checkpointStart is the log index's mark when the connection took the
// checkpoint lock, before its checkpoint changed anything. A write refused once is refused ever after.
class WriteGuard
{
public:
    virtual ~WriteGuard() = default;
    virtual bool mayWrite(const LogMark &checkpointStart) = 0;
    virtual void wrote(const void *buf, int n, qint64 at, bool done) = 0;
    virtual void truncated(qint64 size, bool done) = 0;
    // Whether the file was judged, at the write asked for last, to have this size already.
    virtual bool judgedSize(qint64 size) const = 0;
    // The connection lets the checkpoint lock go, the log index's mark as its checkpoint found it (start) and
    // as it left it (now): its next write starts another checkpoint.
    virtual void checkpointEnded(const LogMark &start, const LogMark &now) = 0;
};

class PathWatch
{
public:
    // The main database file of db, when it was opened through the layer; otherwise the watch sees nothing.
    // Size calls answer through the path once the file's device and inode are known: those of the file the
    // store checked before opening it.
    PathWatch(sqlite3 *db, quint64 device, quint64 inode);
    bool active() const { return m_file != nullptr; }
    // The last status, and the number of size calls that asked the path (0 when the watch is not active).
    quint64 calls() const;
    const PathStatus *status() const;
    // The mark of the log index the connection has mapped, read as SQLite's readers read it (the two copies
    // of its header alike); unknown when none is mapped. Only for a connection that has read through its log.
    LogMark logMark() const;
    // Keeps checkpoints of every connection out while the file is looked at: SQLite's checkpoint lock, taken
    // as a checkpoint takes it (exclusive, without blocking, tried again for up to waitMs while one is under
    // way); false when none could be kept out.
    bool holdCheckpoints(int waitMs) const;
    void releaseCheckpoints() const;
    // Every later write into the file asks guard first (nullptr: none asks); the guard outlives the file.
    void setWriteGuard(WriteGuard *guard);

private:
    struct File *m_file = nullptr;
};

} // namespace storevfs
