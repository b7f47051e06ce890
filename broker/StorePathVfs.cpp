#include "broker/StorePathVfs.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace storevfs
{

// The layer's file: SQLite's own file follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file *real = nullptr;
    const char *path = nullptr; // a main database file's name, valid until close
    bool watched = false;       // the device and inode below are known
    quint64 device = 0, inode = 0;
    PathStatus status;
    WriteGuard *guard = nullptr;
    LogMark checkpointStart; // the log index's mark when the checkpoint lock was taken
    // The files this connection keeps open as the process's (its database file and, once mapped, its log
    // index), by device and inode.
    std::vector<std::pair<quint64, quint64>> held;
    bool indexHeld = false;
};

namespace
{

// The files connections of this process opened through the layer have open, each with how many hold it and
// the descriptors of it whose close waits for the last of them.
struct HeldFile {
    int connections = 0;
    std::vector<int> kept;
};

std::mutex heldMutex;
// Never destroyed: a connection may close while the process ends, after static objects went.
std::map<std::pair<quint64, quint64>, HeldFile> &heldFiles()
{
    static auto *files = new std::map<std::pair<quint64, quint64>, HeldFile>;
    return *files;
}

void holdPath(File *file, const char *path)
{
    struct stat st {
    };
    if (::stat(path, &st) != 0)
        return;
    const std::pair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
    const std::lock_guard lock(heldMutex);
    ++heldFiles()[key].connections;
    file->held.push_back(key);
}

void releaseHeld(File *file)
{
    std::vector<int> closing;
    {
        const std::lock_guard lock(heldMutex);
        for (const auto &key : file->held) {
            const auto it = heldFiles().find(key);
            if (it == heldFiles().end() || --it->second.connections > 0)
                continue;
            closing.insert(closing.end(), it->second.kept.begin(), it->second.kept.end());
            heldFiles().erase(it);
        }
    }
    file->held.clear();
    for (int fd : closing)
        ::close(fd);
}

thread_local int lastFullErrno = 0;

constexpr size_t RealOffset =
    (sizeof(File) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_vfs *realVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

int fileClose(sqlite3_file *f)
{
    File *file = reinterpret_cast<File *>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    // SQLite let its locks go with its own descriptors: those kept for the files may close now.
    releaseHeld(file);
    file->~File();
    return rc;
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    File *file = reinterpret_cast<File *>(f);
    if (file->watched) {
        ++file->status.calls;
        file->status.found = ::stat(file->path, &file->status.named) == 0;
        if (file->status.found && quint64(file->status.named.st_dev) == file->device &&
            quint64(file->status.named.st_ino) == file->inode) {
            *size = file->status.named.st_size;
            return SQLITE_OK;
        }
    }
    return file->real->pMethods->xFileSize(file->real, size);
}

// The log index's layout (SQLite's file format): two copies of a 48-byte header in native byte order, then
// the checkpoint information: the count of frames written into the database file, five read marks, eight
// lock bytes and the last frame a checkpoint set out to write.
constexpr int IndexHeaderBytes = 48, IndexBytes = 2 * IndexHeaderBytes + 40;
constexpr int CheckpointLock = 1;

LogMark markOf(sqlite3_file *f)
{
    void volatile *mapped = nullptr;
    if (!f || !f->pMethods || f->pMethods->iVersion < 2 ||
        f->pMethods->xShmMap(f, 0, 32 * 1024, 0, &mapped) != SQLITE_OK || !mapped)
        return {};
    const auto *index = static_cast<const volatile unsigned char *>(mapped);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char copy[IndexBytes];
        for (int i = 0; i < IndexBytes; ++i)
            copy[i] = index[i];
        if (std::memcmp(copy, copy + IndexHeaderBytes, IndexHeaderBytes) != 0)
            continue; // a writer is between the two copies
        if (copy[12] == 0)
            return {}; // not initialised
        quint32 words[IndexBytes / 4];
        std::memcpy(words, copy, sizeof words);
        LogMark mark;
        mark.known = true;
        mark.frames = words[4];
        mark.salt1 = words[8];
        mark.salt2 = words[9];
        mark.backfilled = words[24];
        mark.attempted = words[32];
        return mark;
    }
    return {};
}

int fileRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int fileWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
{
    File *file = reinterpret_cast<File *>(f);
    if (file->guard && !file->guard->mayWrite(file->checkpointStart))
        return SQLITE_IOERR_WRITE;
    errno = 0;
    const int rc = real(f)->pMethods->xWrite(real(f), buf, n, at);
    if (file->guard)
        file->guard->wrote(buf, n, at, rc == SQLITE_OK);
    // A file-size limit or a quota ends a write as a full disk does, which the unix layer alone reports as
    // full; read here, before a later call can change errno.
    if ((rc & 0xff) == SQLITE_IOERR && (errno == EFBIG || errno == EDQUOT || errno == ENOSPC)) {
        lastFullErrno = errno;
        return SQLITE_FULL;
    }
    if ((rc & 0xff) == SQLITE_FULL)
        lastFullErrno = ENOSPC;
    return rc;
}
int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    File *file = reinterpret_cast<File *>(f);
    if (file->guard && !file->guard->mayWrite(file->checkpointStart))
        return SQLITE_IOERR_TRUNCATE;
    // A checkpoint sets the size it leaves even when the file has it: the size it was judged to have stays,
    // so that a cut since stays a cut, which the next look tells, and is not filled back with a hole. Only a
    // file that has that size is left as it is (the same as setting it); one cut since fails the checkpoint,
    // so that SQLite counts none of its frames as written and the log keeps them.
    if (file->guard && file->guard->judgedSize(size)) {
        sqlite3_int64 now = -1;
        if (real(f)->pMethods->xFileSize(real(f), &now) != SQLITE_OK || now != size) {
            file->guard->truncated(size, false);
            return SQLITE_IOERR_TRUNCATE;
        }
        file->guard->truncated(size, true);
        return SQLITE_OK;
    }
    const int rc = real(f)->pMethods->xTruncate(real(f), size);
    if (file->guard)
        file->guard->truncated(size, rc == SQLITE_OK);
    return rc;
}
int fileSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int fileUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int fileShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    File *file = reinterpret_cast<File *>(f);
    const int rc = real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    // The log index stays open in this process, its locks with it, until the connection closes.
    if (rc == SQLITE_OK && file->path && !file->indexHeld) {
        file->indexHeld = true;
        holdPath(file, (std::string(file->path) + "-shm").c_str());
    }
    return rc;
}
int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    File *file = reinterpret_cast<File *>(f);
    const bool lock = (flags & SQLITE_SHM_LOCK) != 0;
    // The checkpoint's own mark taken before it sets out: what a judge of its first write compares with.
    const bool checkpointLock = file->guard && (flags & SQLITE_SHM_EXCLUSIVE) && offset <= CheckpointLock &&
                                CheckpointLock < offset + n;
    if (checkpointLock && !lock)
        file->guard->checkpointEnded(file->checkpointStart, markOf(file->real));
    const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    if (checkpointLock && lock && rc == SQLITE_OK)
        file->checkpointStart = markOf(file->real);
    return rc;
}
void fileShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int fileShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int fileFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int fileUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// One table per version of the methods SQLite's own file offers, so that SQLite sees what that file has.
sqlite3_io_methods methodsOfVersion(int version)
{
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = fileClose;
    m.xRead = fileRead;
    m.xWrite = fileWrite;
    m.xTruncate = fileTruncate;
    m.xSync = fileSync;
    m.xFileSize = fileSize;
    m.xLock = fileLock;
    m.xUnlock = fileUnlock;
    m.xCheckReservedLock = fileCheckReservedLock;
    m.xFileControl = fileControl;
    m.xSectorSize = fileSectorSize;
    m.xDeviceCharacteristics = fileDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = fileShmMap;
        m.xShmLock = fileShmLock;
        m.xShmBarrier = fileShmBarrier;
        m.xShmUnmap = fileShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = fileFetch;
        m.xUnfetch = fileUnfetch;
    }
    return m;
}

const sqlite3_io_methods Methods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

bool ours(const sqlite3_file *f)
{
    for (const sqlite3_io_methods &m : Methods)
        if (f->pMethods == &m)
            return true;
    return false;
}

int vfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = new (f) File;
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + RealOffset);
    file->real->pMethods = nullptr;
    if (name && (flags & SQLITE_OPEN_MAIN_DB))
        file->path = name;
    const int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, file->real, flags, outFlags);
    const sqlite3_io_methods *realMethods = file->real->pMethods;
    if (!realMethods) {
        file->~File();
        return rc;
    }
    // A file SQLite could not open fully is still closed through the layer.
    file->base.pMethods = &Methods[qBound(1, realMethods->iVersion, 3) - 1];
    if (rc == SQLITE_OK && file->path)
        holdPath(file, file->path);
    return rc;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int n, char *out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, n, out);
}
void *vfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}
void vfsDlError(sqlite3_vfs *vfs, int n, char *out)
{
    realVfs(vfs)->xDlError(realVfs(vfs), n, out);
}
void (*vfsDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs *vfs, void *handle)
{
    realVfs(vfs)->xDlClose(realVfs(vfs), handle);
}
int vfsRandomness(sqlite3_vfs *vfs, int n, char *out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), n, out);
}
int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}
int vfsCurrentTime(sqlite3_vfs *vfs, double *out)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), out);
}
int vfsGetLastError(sqlite3_vfs *vfs, int n, char *out)
{
    return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *out)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}

} // namespace

int LastFullWriteErrno()
{
    return lastFullErrno;
}

void CloseDescriptor(int fd)
{
    if (fd < 0)
        return;
    struct stat st {
    };
    if (::fstat(fd, &st) == 0) {
        const std::lock_guard lock(heldMutex);
        const auto it = heldFiles().find({quint64(st.st_dev), quint64(st.st_ino)});
        if (it != heldFiles().end()) {
            ::flock(fd, LOCK_UN);
            it->second.kept.push_back(fd);
            return;
        }
    }
    ::close(fd);
}

const char *Name()
{
    static sqlite3_vfs vfs{};
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        vfs.iVersion = 2;
        vfs.szOsFile = int(RealOffset) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = "sorvath-store-path";
        vfs.pAppData = base;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 =
            base->iVersion >= 2 && base->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
        if (!vfs.xCurrentTimeInt64)
            vfs.iVersion = 1;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

PathWatch::PathWatch(sqlite3 *db, quint64 device, quint64 inode)
{
    sqlite3_file *f = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods || !ours(f))
        return;
    m_file = reinterpret_cast<File *>(f);
    if (!m_file->path) {
        m_file = nullptr;
        return;
    }
    m_file->device = device;
    m_file->inode = inode;
    m_file->watched = true;
}

quint64 PathWatch::calls() const
{
    return m_file ? m_file->status.calls : 0;
}

const PathStatus *PathWatch::status() const
{
    return m_file ? &m_file->status : nullptr;
}

bool LogMark::backfilledSince(const LogMark &before) const
{
    if (!known || !before.known || unfinished())
        return true;
    // A log starts again only once it was written into the file whole, which may have taken frames
    // committed since the earlier mark.
    if (salt1 == before.salt1 && salt2 == before.salt2)
        return backfilled > before.backfilled;
    return true;
}

LogMark PathWatch::logMark() const
{
    return m_file ? markOf(m_file->real) : LogMark{};
}

void PathWatch::setWriteGuard(WriteGuard *guard)
{
    if (m_file)
        m_file->guard = guard;
}

bool PathWatch::holdCheckpoints(int waitMs) const
{
    sqlite3_file *f = m_file ? m_file->real : nullptr;
    if (!f || !f->pMethods || f->pMethods->iVersion < 2)
        return false;
    for (int waited = 0;; ++waited) {
        const int rc = f->pMethods->xShmLock(f, CheckpointLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
        if (rc == SQLITE_OK)
            return true;
        if (rc != SQLITE_BUSY || waited >= waitMs)
            return false;
        ::usleep(1000);
    }
}

void PathWatch::releaseCheckpoints() const
{
    sqlite3_file *f = m_file->real;
    f->pMethods->xShmLock(f, CheckpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
}

} // namespace storevfs
