// A file layer over SQLite's own for the store's connection. SQLite asks a database file for its size at
// every read transaction; for a store file this layer answers through the store's path rather than the
// open descriptor, so that the status the store's freshness check needs comes with that call instead of
// one more of its own.
#pragma once

#include <QtGlobal>
#include <sys/stat.h>

struct sqlite3;

namespace storevfs
{

// The layer's name for sqlite3_open_v2; registered on first use.
const char *Name();

// What the last size call saw at the path of a store file.
struct PathStatus {
    quint64 calls = 0; // how many size calls asked the path so far
    bool found = false;
    struct stat named {
    };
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

private:
    struct File *m_file = nullptr;
};

} // namespace storevfs
