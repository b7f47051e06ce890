/*
 * Reads and writes tar archives strictly front to back, one 512-byte block at a time. The reader
 * keeps the unread data and padding of the current entry in m_bytesToGo and m_padding; FindNext
 * skips what ReadStream has left, so an entry may be read, ignored or left after a failed write.
 * The writer sends a finished header before the data, so it must know the size in advance. A
 * failure after output has begun closes the writer for good.
 */
#include "core/archive/QelTar.h"

#include "core/archive/QelZStream.h"
#include "platform/base/SafeFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <array>
#include <cstring>

namespace
{

constexpr qint64 kBlock = 512;
constexpr qint64 kChunk = 64 * 1024;

// Header fields: offset and width.
struct Field {
    int offset;
    int width;
    const char *name;
};
constexpr Field kName{0, 100, "name"};
constexpr Field kMode{100, 8, "mode"};
constexpr Field kOwnerId{108, 8, "owner id"};
constexpr Field kGroupId{116, 8, "group id"};
constexpr Field kSize{124, 12, "size"};
constexpr Field kTime{136, 12, "modification time"};
constexpr Field kChecksum{148, 8, "check sum"};
constexpr int kTypeOffset = 156;
constexpr Field kLink{157, 100, "link target"};
constexpr Field kMagic{257, 8, "magic"};
constexpr Field kOwnerName{265, 32, "owner name"};
constexpr Field kGroupName{297, 32, "group name"};
constexpr Field kDevMajor{329, 8, "device major"};
constexpr Field kDevMinor{337, 8, "device minor"};
constexpr Field kPrefix{345, 155, "prefix"};

using Block = std::array<char, kBlock>;

// Rounds up to whole blocks: 700 gives 1211 / 512 = 2 blocks, so 1024; 512 stays 512 and 0 stays
// 0.
qint64 RoundUp(qint64 size)
{
    return (size + kBlock - 1) / kBlock * kBlock;
}

// A text that fills its whole field has no closing zero byte, so the length is bounded by the
// field width.
QString Text(const Block &b, const Field &f)
{
    const char *p = b.data() + f.offset;
    const auto len = qsizetype(::strnlen(p, size_t(f.width)));
    return QString::fromUtf8(p, len);
}

// Octal digits between optional blanks, ended by a blank, a zero byte or the end of the field.
bool ReadOctal(const Block &b, const Field &f, qint64 &value)
{
    const char *p = b.data() + f.offset;
    int i = 0;
    while (i < f.width && p[i] == ' ')
        ++i;
    // A field of only blanks or zero bytes leaves this at 0 and counts as valid. "644" gives 6 *
    // 64 + 4 * 8 + 4 = 420.
    qint64 v = 0;
    for (; i < f.width && p[i] != ' ' && p[i] != '\0'; ++i) {
        if (p[i] < '0' || p[i] > '7')
            return false;
        v = v * 8 + (p[i] - '0'); // at most 12 digits: no overflow
    }
    // After the first blank or zero byte only more of these may follow, so "12 3" is refused and
    // not read as 12.
    for (; i < f.width; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    value = v;
    return true;
}

// Right-aligned octal digits with leading zeros as blanks (the last digit stays).
void WriteOctal(Block &b, int offset, int digits, quint64 value)
{
    char *p = b.data() + offset;
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = char('0' + (value & 7));
        value >>= 3;
    }
    // With six digits 420 is first "000644" and then "   644"; 0 keeps its last digit and becomes
    // "     0".
    for (int i = 0; i < digits - 1 && p[i] == '0'; ++i)
        p[i] = ' ';
}

// Six digits, a blank and a zero byte.
void WriteNumber8(Block &b, const Field &f, quint64 value)
{
    WriteOctal(b, f.offset, 6, value);
    b[f.offset + 6] = ' ';
    b[f.offset + 7] = '\0';
}

// Eleven digits and a blank.
void WriteNumber12(Block &b, const Field &f, quint64 value)
{
    WriteOctal(b, f.offset, 11, value);
    b[f.offset + 11] = ' ';
}

// Adds up the header bytes with the check sum field counted as eight blanks, because the sum
// cannot include itself. Both readings of a byte are summed: 0xC3 counts as 195 in one and as -61
// in the other. They differ only when the header has bytes above 127, as in UTF-8 names.
void Checksums(const Block &b, qint64 &unsignedSum, qint64 &signedSum)
{
    unsignedSum = signedSum = 0;
    for (int i = 0; i < kBlock; ++i) {
        const bool inField = i >= kChecksum.offset && i < kChecksum.offset + kChecksum.width;
        const char c = inField ? ' ' : b[i];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
}

// '0', a zero byte and any unlisted type become ftNormal, so FindNext still steps over their data
// by the size field.
TTarEntryType EntryTypeOf(char c)
{
    switch (c) {
    case '1':
        return ftLink;
    case '2':
        return ftSymbolicLink;
    case '3':
        return ftCharacter;
    case '4':
        return ftBlock;
    case '5':
        return ftDirectory;
    case '6':
        return ftFifo;
    case '7':
        return ftContiguous;
    case 'D':
        return ftDumpDir;
    case 'M':
        return ftMultiVolume;
    case 'V':
        return ftVolumeHeader;
    default:
        return ftNormal;
    }
}

// For these types FindNext ignores the size field when it looks for the next header, even if the
// field is not zero.
bool HasNoData(TTarEntryType t)
{
    return t == ftLink || t == ftSymbolicLink || t == ftDirectory || t == ftFifo || t == ftVolumeHeader;
}

} // namespace

bool IsSafeTarEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false; // drive
    // Refuses the control characters below 0x20, 0x7F and the range 0x80 to 0x9F.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return false;
    }
    qsizetype start = 0;
    // Runs one step past the last character so that the final part is compared too: in "x/.." the
    // part from 2 to 4 is found at i == 4. Only a whole part counts, so "a..b" passes.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == u'/' || name[i] == u'\\') {
            if (QStringView(name).mid(start, i - start) == u"..")
                return false;
            start = i + 1;
        }
    }
    return true;
}

TTarArchive::TTarArchive(QIODevice *stream) : m_stream(stream)
{
    if (!m_stream)
        throw ETarError(QStringLiteral("The archive has no stream"));
    // A decompressing stream is sequential and cannot seek, so it is restarted through reset. Any
    // other sequential stream is read from where it stands.
    if (auto *z = dynamic_cast<TZDecompressionStream *>(m_stream)) {
        if (!z->reset())
            throw ETarError(QStringLiteral("The archive stream cannot start over"));
    } else if (!m_stream->isSequential()) {
        m_stream->seek(0);
    }
}

// A device may deliver less than asked for, so this reads on until the size is reached or the
// stream ends. A result below size therefore means the end of the stream; callers decide whether
// that is an error.
qint64 TTarArchive::ReadFully(char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = m_stream->read(data + done, size - done);
        if (got < 0)
            throw ETarError(QStringLiteral("The archive could not be read: %1").arg(m_stream->errorString()));
        if (got == 0)
            break;
        done += got;
    }
    m_pos += done;
    return done;
}

// Reads and discards instead of seeking, since the stream may be sequential. A size of 0 does
// nothing; what names the skipped part in the error message.
void TTarArchive::Skip(qint64 size, const char *what)
{
    char buffer[kBlock * 16];
    while (size > 0) {
        const qint64 part = qMin<qint64>(size, sizeof buffer);
        if (ReadFully(buffer, part) != part)
            throw ETarError(QStringLiteral("The archive ends inside the %1 of entry \"%2\"")
                                .arg(QLatin1String(what), m_entryName));
        size -= part;
    }
}

// Its result is the "no more entries" answer of FindNext, so it is false whenever it returns;
// damage is reported by the exception.
bool TTarArchive::VerifyEnd()
{
    // A compressed archive is read to the end of its stream, so that zlib checks its check value.
    if (auto *z = dynamic_cast<TZDecompressionStream *>(m_stream)) {
        char buffer[kBlock * 16];
        qint64 got;
        while ((got = z->read(buffer, sizeof buffer)) > 0) {
        }
        if (got < 0)
            throw ETarError(QStringLiteral("The archive could not be read: %1").arg(z->errorString()));
    }
    return false;
}

bool TTarArchive::FindNext(TTarDirRec &entry)
{
    // The stream must stand on a block boundary before the next header is read. After a partly
    // read entry the rest of its data and its padding are still ahead.
    if (m_bytesToGo > 0 || m_padding > 0) {
        Skip(m_bytesToGo, "data");
        m_bytesToGo = 0;
        Skip(m_padding, "padding");
        m_padding = 0;
    }
    // Taken after the skipping, so that it is the offset of the header itself, used in the
    // messages and in HeaderPosition.
    const qint64 position = m_pos;
    Block b;
    const qint64 got = ReadFully(b.data(), kBlock);
    if (got == 0)
        return VerifyEnd();
    if (got != kBlock)
        throw ETarError(QStringLiteral("The archive ends inside the header at position %1").arg(position));
    // A header starts with the entry name, so a zero first byte is taken as the closing block.
    if (b[0] == '\0')
        return VerifyEnd();

    const auto damaged = [position](const Field &f) {
        return ETarError(QStringLiteral("The archive header at position %1 has a damaged %2 field")
                             .arg(position)
                             .arg(QLatin1String(f.name)));
    };
    const auto number = [&](const Field &f) {
        qint64 v = 0;
        if (!ReadOctal(b, f, v))
            throw damaged(f);
        return v;
    };

    // The check sum is verified before any other field is used. Either sum is accepted, because
    // some tar programs add the bytes as signed values.
    qint64 stored = number(kChecksum);
    qint64 unsignedSum = 0, signedSum = 0;
    Checksums(b, unsignedSum, signedSum);
    if (stored != unsignedSum && stored != signedSum)
        throw ETarError(
            QStringLiteral("The archive header at position %1 has a wrong check sum").arg(position));

    // Twelve mode bits are the most a header may carry; a larger octal number is treated as
    // damage.
    const qint64 mode = number(kMode);
    if (mode > 07777)
        throw damaged(kMode);
    const qint64 ownerId = number(kOwnerId);
    const qint64 groupId = number(kGroupId);
    const qint64 size = number(kSize);
    const qint64 time = number(kTime);
    const qint64 devMajor = number(kDevMajor);
    const qint64 devMinor = number(kDevMinor);

    // The caller's record is changed only from here on, after every number field has been decoded.
    // A damaged header leaves it as it was.
    entry = TTarDirRec{};
    entry.HeaderPosition = position;
    entry.EntryName = Text(b, kName);
    entry.Magic = Text(b, kMagic).trimmed();
    // The POSIX layout keeps the front of a long name in the prefix field.
    if (std::memcmp(b.data() + kMagic.offset, "ustar\0", 6) == 0) {
        // Only the magic with a zero byte after "ustar" gets here. In the variant with blanks,
        // which TTarWriter writes, these bytes are not read as a prefix.
        const QString prefix = Text(b, kPrefix);
        if (!prefix.isEmpty())
            entry.EntryName = prefix + u'/' + entry.EntryName;
    }
    entry.DataSize = size;
    entry.ModifiedAt = QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc());
    entry.Permissions = TTarPermissions(mode & 0x1FF);
    // The mode bits run opposite to the set: 0x800 becomes bit 0, 0x400 bit 1 and 0x200 bit 2, so
    // each is moved on its own.
    entry.SpecialModes =
        TTarSpecialModes(((mode & 0x800) ? TarBit(tmSetUid) : 0) | ((mode & 0x400) ? TarBit(tmSetGid) : 0) |
                         ((mode & 0x200) ? TarBit(tmSaveText) : 0));
    entry.EntryType = EntryTypeOf(b[kTypeOffset]);
    entry.LinkTarget = Text(b, kLink);
    entry.OwnerId = qint32(ownerId);
    entry.GroupId = qint32(groupId);
    entry.OwnerName = Text(b, kOwnerName);
    entry.GroupName = Text(b, kGroupName);
    entry.DeviceMajor = qint32(devMajor);
    entry.DeviceMinor = qint32(devMinor);
    entry.HeaderSumValid = true;

    m_entryName = entry.EntryName;
    m_bytesToGo = HasNoData(entry.EntryType) ? 0 : size;
    // An entry of 700 bytes has 1024 - 700 = 324 padding bytes; one of 1024 bytes has none.
    m_padding = RoundUp(m_bytesToGo) - m_bytesToGo;
    return true;
}

// A null destination reads the data and drops it. A second call for the same entry, or a call for
// an empty one, returns at once and writes nothing.
void TTarArchive::ReadStream(QIODevice *destination)
{
    if (m_bytesToGo <= 0)
        return;
    QByteArray buffer(int(qMin(m_bytesToGo, kChunk)), Qt::Uninitialized);
    while (m_bytesToGo > 0) {
        const qint64 part = qMin<qint64>(m_bytesToGo, buffer.size());
        if (ReadFully(buffer.data(), part) != part)
            throw ETarError(
                QStringLiteral("The archive ends inside the data of entry \"%1\"").arg(m_entryName));
        // Counted before the write: if the destination fails, these bytes have already left the
        // archive, and the next FindNext must not skip them again.
        m_bytesToGo -= part;
        if (destination && destination->write(buffer.constData(), part) != part)
            throw ETarError(QStringLiteral("The data of entry \"%1\" could not be written: %2")
                                .arg(m_entryName, destination->errorString()));
    }
    Skip(m_padding, "padding");
    m_padding = 0;
}

void TTarArchive::ReadFile(const QString &fileName)
{
    TSafeFileSave file(fileName);
    if (!file.Open())
        throw ETarError(file.Error());
    // An exception from here leaves the function before Commit, so incomplete data is never
    // committed.
    ReadStream(&file.Device());
    if (!file.Commit())
        throw ETarError(file.Error());
}

TTarWriter::TTarWriter(QIODevice *stream) : m_stream(stream)
{
    if (!m_stream)
        throw ETarError(QStringLiteral("The archive has no stream"));
}

TTarWriter::~TTarWriter()
{
    // After a failed write no closing blocks are added to the broken archive.
    if (m_finished || m_failed)
        return;
    // An exception must not leave a destructor, as that would end the program.
    try {
        Finish();
    } catch (const ETarError &) {
        // The caller that needs to know calls Finish itself.
    }
}

void TTarWriter::Write(const char *data, qint64 size)
{
    if (m_stream->write(data, size) != size) {
        // A short write leaves the archive cut at an unknown place, so later AddStream and Finish
        // calls are refused.
        m_failed = true;
        throw ETarError(QStringLiteral("The archive could not be written: %1").arg(m_stream->errorString()));
    }
}

void TTarWriter::AddFile(const QString &fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    AddFile(fileName, name);
}

void TTarWriter::AddFile(const QString &fileName, const QString &entryName)
{
    const QFileInfo info(fileName);
    // An invalid date makes AddStream store the time 0.
    const QDateTime date = info.exists() && !info.isDir() ? info.lastModified().toUTC() : QDateTime();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETarError(
            QStringLiteral("The file \"%1\" could not be opened: %2").arg(fileName, file.errorString()));
    AddStream(&file, entryName, date);
}

void TTarWriter::AddStream(QIODevice *stream, const QString &entryName, const QDateTime &modifiedAt)
{
    // All checks come before the first byte is written, so a refused entry leaves the writer
    // usable for the next one.
    if (m_finished || m_failed)
        throw ETarError(QStringLiteral("The archive is closed"));
    // The size belongs in the header ahead of the data, and a sequential stream cannot tell it
    // beforehand.
    if (!stream || !stream->isReadable() || stream->isSequential())
        throw ETarError(QStringLiteral("The data of entry \"%1\" cannot be read").arg(entryName));
    const QByteArray name = entryName.toUtf8();
    if (name.isEmpty())
        throw ETarError(QStringLiteral("An archive entry needs a name"));
    // The limit counts UTF-8 bytes, not characters: 60 letters of two bytes each make 120 and are
    // refused. Exactly 100 bytes fill the field without a closing zero, which Text can read.
    if (name.size() > kName.width)
        throw ETarError(QStringLiteral("The entry name \"%1\" is longer than 100 bytes").arg(entryName));
    const qint64 size = qMax<qint64>(0, stream->size() - stream->pos());
    // Eleven octal digits hold at most 8^11 - 1 = 2^33 - 1. WriteOctal would silently drop the
    // higher bits of a larger value.
    if (size >= (qint64(1) << 33))
        throw ETarError(QStringLiteral("The entry \"%1\" is too large for the archive").arg(entryName));
    const qint64 seconds = modifiedAt.isValid() ? qMax<qint64>(0, modifiedAt.toSecsSinceEpoch()) : 0;

    Block b{};
    std::memcpy(b.data(), name.constData(), size_t(name.size()));
    WriteNumber8(b, kMode, WrittenTarPermissions);
    WriteNumber8(b, kOwnerId, 0);
    WriteNumber8(b, kGroupId, 0);
    WriteNumber12(b, kSize, quint64(size));
    WriteNumber12(b, kTime, quint64(qMin<qint64>(seconds, (qint64(1) << 33) - 1)));
    b[kTypeOffset] = '0';
    std::memcpy(b.data() + kMagic.offset, "ustar   ", 8);
    WriteNumber8(b, kDevMajor, 0);
    WriteNumber8(b, kDevMinor, 0);
    // The sum comes last, when all other fields are in place; a field changed afterwards would
    // make it wrong. It is at most 512 * 255 = 130560, which fits six octal digits.
    qint64 sum = 0, ignored = 0;
    Checksums(b, sum, ignored);
    WriteNumber8(b, kChecksum, quint64(sum));
    Write(b.data(), kBlock);

    qint64 left = size;
    while (left > 0) {
        // A fresh zeroed block each round supplies the padding: of 700 bytes the second block
        // takes 188 and keeps 324 zeros.
        Block data{};
        const qint64 part = qMin(left, kBlock);
        qint64 got = 0;
        while (got < part) {
            const qint64 n = stream->read(data.data() + got, part - got);
            if (n <= 0) {
                // The header has already promised the full size, so the archive cannot be
                // continued after a short source.
                m_failed = true;
                throw ETarError(QStringLiteral("The data of entry \"%1\" ends early").arg(entryName));
            }
            got += n;
        }
        Write(data.data(), kBlock);
        left -= part;
    }
}

void TTarWriter::Finish()
{
    // A repeated call does nothing, so the destructor may follow an explicit Finish without adding
    // more blocks.
    if (m_finished)
        return;
    if (m_failed)
        throw ETarError(QStringLiteral("The archive is incomplete after an earlier error"));
    // Two zero blocks end the archive, as the ustar format asks of a writer.
    const Block zero{};
    Write(zero.data(), kBlock);
    Write(zero.data(), kBlock);
    m_finished = true;
}
