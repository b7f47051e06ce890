// Tar archives in the ustar layout, read from and written to a stream (usually a zlib stream):
// 512-byte headers with octal numbers, entry data in whole 512-byte blocks, two closing zero blocks.
// Text fields are UTF-8. The reader takes every archive as untrusted: a wrong check sum, a number
// that is not octal, or data, padding or a header cut short ends the read with ETarError.
#pragma once

#include "platform/base/SysUtils.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

class ETarError : public Exception
{
public:
    using Exception::Exception;
};

enum TTarEntryType : quint8 {
    ftNormal,
    ftLink,
    ftSymbolicLink,
    ftCharacter,
    ftBlock,
    ftDirectory,
    ftFifo,
    ftContiguous,
    ftDumpDir,
    ftMultiVolume,
    ftVolumeHeader,
};

enum TTarPermission : quint8 {
    tpReadByOwner,
    tpWriteByOwner,
    tpExecuteByOwner,
    tpReadByGroup,
    tpWriteByGroup,
    tpExecuteByGroup,
    tpReadByOther,
    tpWriteByOther,
    tpExecuteByOther,
};
using TTarPermissions = quint16; // set of TTarPermission, bit per value
inline constexpr TTarPermissions AllTarPermissions = 0x1FF;
// What the writer gives every entry: read and write for the owner, read for the others (0644).
inline constexpr TTarPermissions WrittenTarPermissions = 0x1A4;

enum TTarSpecialMode : quint8 { tmSetUid, tmSetGid, tmSaveText };
using TTarSpecialModes = quint8; // set of TTarSpecialMode, bit per value

constexpr quint16 TarBit(TTarPermission p)
{
    return quint16(1u << p);
}
constexpr quint8 TarBit(TTarSpecialMode m)
{
    return quint8(1u << m);
}

struct TTarDirRec {
    QString EntryName;
    qint64 DataSize = 0;
    QDateTime ModifiedAt; // UTC
    TTarPermissions Permissions = 0;
    TTarEntryType EntryType = ftNormal;
    QString LinkTarget;
    qint32 OwnerId = 0;
    qint32 GroupId = 0;
    QString OwnerName;
    QString GroupName;
    bool HeaderSumValid = false; // an entry with a wrong sum is refused, so a returned entry has True
    TTarSpecialModes SpecialModes = 0;
    QString Magic;
    qint32 DeviceMajor = 0;
    qint32 DeviceMinor = 0;
    qint64 HeaderPosition = 0; // offset of the entry's header in the archive
};

// True for a plain relative name that may be turned into a file below a folder: not empty, no
// leading "/" or "\", no drive, no ".." part, no control characters.
bool IsSafeTarEntryName(const QString &name);

// Reads the entries one after another; the stream (not owned) is rewound first.
class TTarArchive
{
public:
    explicit TTarArchive(QIODevice *stream);

    // The next entry; false at the closing zero block or when the stream ends at a block boundary.
    // A compressed stream is then read to its end, so that damage anywhere in it is found.
    bool FindNext(TTarDirRec &entry);
    // Copies the current entry's data to the destination and moves past its last block.
    void ReadStream(QIODevice *destination);
    // Writes the current entry's data into the file (created or replaced whole, never half written).
    void ReadFile(const QString &fileName);

private:
    qint64 ReadFully(char *data, qint64 size);
    void Skip(qint64 size, const char *what);
    bool VerifyEnd();

    QIODevice *m_stream;
    qint64 m_bytesToGo = 0; // data of the current entry not yet read
    qint64 m_padding = 0;   // zero bytes after that data up to the block boundary
    qint64 m_pos = 0;       // bytes consumed from the archive
    QString m_entryName;
};

// Appends entries; Finish (or the destructor) writes the two closing blocks. The stream is not owned.
class TTarWriter
{
public:
    explicit TTarWriter(QIODevice *stream);
    ~TTarWriter();
    TTarWriter(const TTarWriter &) = delete;
    TTarWriter &operator=(const TTarWriter &) = delete;

    // Adds a file under its own name, "\" turned into "/".
    void AddFile(const QString &fileName);
    void AddFile(const QString &fileName, const QString &entryName);
    // Adds the rest of a random-access stream (from its position to its end).
    void AddStream(QIODevice *stream, const QString &entryName, const QDateTime &modifiedAt);
    // Writes the two closing blocks; errors raise ETarError. Nothing may be added afterwards.
    void Finish();

private:
    void Write(const char *data, qint64 size);

    QIODevice *m_stream;
    bool m_finished = false;
    bool m_failed = false;
};
