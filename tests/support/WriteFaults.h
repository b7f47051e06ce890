// Runs a writer of a file in a child process under a fault of the disk or of the file: a full small disk
// (a tmpfs of its own in a private mount namespace), a file-size limit, a read-only file, a read-only
// folder or the file a link. The files of the folder must be byte for byte as before the write.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport
{

enum class TWriteFault { FullDisk, FileSizeLimit, ReadOnlyFile, ReadOnlyFolder, FileIsLink };

inline constexpr TWriteFault AllWriteFaults[] = {TWriteFault::FullDisk, TWriteFault::FileSizeLimit,
                                                 TWriteFault::ReadOnlyFile, TWriteFault::ReadOnlyFolder,
                                                 TWriteFault::FileIsLink};
// The new content a writer produces must be larger than this for the disk and size faults to cut it.
inline constexpr int WriteFaultRoom = 4096;

const char *WriteFaultName(TWriteFault fault);
// Texts one of which a message about the fault holds (the cause as the system says it).
QStringList WriteFaultCauses(TWriteFault fault);

struct TWriteFaultRun {
    bool skipped = false;
    QString report; // the skip reason, or the problems found (empty: none)
};

// In a child process: dir is a fresh folder (the small disk's root for a full disk); arrange makes the
// earlier files in it and returns the file the fault acts on, then the fault is put on that file or its
// folder, the folder's files are taken, and write runs, returning the problems it found (empty: none).
// Afterwards every file below dir must be as it was taken. The child ends when write returns.
TWriteFaultRun RunUnderWriteFault(TWriteFault fault,
                                  const std::function<QString(const QString &dir)> &arrange,
                                  const std::function<QString(const QString &dir)> &write);

} // namespace testsupport
