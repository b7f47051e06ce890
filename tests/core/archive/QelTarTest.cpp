/*
 * Checks writing and reading of tar archives, alone and through the zlib streams around them.
 * WriteArchive and ReadAll do most of the work: items go through TTarWriter into memory, and
 * TTarArchive reads them back entry by entry. Raw headers are also compared byte by byte or
 * changed in place, with SetChecksum making a changed header valid again. The last tests exchange
 * archives with GNU tar, so that writer and reader cannot merely agree on the same mistake.
 */
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <sys/stat.h>

#include "core/archive/QelTar.h"
#include "core/archive/QelZStream.h"
#include "tests/support/TestSupport.h"

namespace
{

using testsupport::ScratchDir;

// In octal this is 14524770400, the text expected in the time field of a header. It has no
// fraction of a second, which a tar header could not keep.
const QDateTime kDate = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());

QByteArray Pattern(int size, int seed = 7)
{
    QByteArray b(size, Qt::Uninitialized);
    // 251 is prime and does not divide 512, so blocks of the pattern start differently: with seed
    // 7 byte 0 is 7 and byte 512 is 77. Data read from the wrong block would therefore not compare
    // equal.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * seed + seed) % 251);
    return b;
}

struct Item {
    QString name;
    QByteArray data;
};

QByteArray WriteArchive(const QList<Item> &items, const QDateTime &date = kDate)
{
    QByteArray out;
    QBuffer buffer(&out);
    // The inner scope matters: nothing calls Finish here, so the closing blocks are written when
    // the writer is destroyed, which must happen before the bytes are returned.
    buffer.open(QIODevice::WriteOnly);
    {
        TTarWriter writer(&buffer);
        for (const Item &item : items) {
            // QBuffer needs a pointer to an array it may change, so the const item is copied
            // first.
            QByteArray data = item.data;
            QBuffer in(&data);
            in.open(QIODevice::ReadOnly);
            writer.AddStream(&in, item.name, date);
        }
    }
    return out;
}

QByteArray Deflate(const QByteArray &raw)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    TZCompressionStream z(&buffer, 9);
    // EXPECT is used because ASSERT would need a function that returns void. Finish must be called
    // to write out what the compressor still holds.
    EXPECT_EQ(z.write(raw), raw.size());
    EXPECT_TRUE(z.Finish());
    return out;
}

QByteArray Inflate(const QByteArray &compressed)
{
    QByteArray in = compressed;
    QBuffer buffer(&in);
    buffer.open(QIODevice::ReadOnly);
    TZDecompressionStream z(&buffer);
    return z.readAll();
}

struct ReadEntry {
    TTarDirRec rec;
    QByteArray data;
};

// Reads every entry with its data.
QList<ReadEntry> ReadAll(QIODevice *stream)
{
    QList<ReadEntry> entries;
    TTarArchive archive(stream);
    TTarDirRec rec;
    // FindNext overwrites the same record each time, so every entry is stored as a copy.
    // ReadStream is called for entry types without data too and must leave the next header in
    // place for them.
    while (archive.FindNext(rec)) {
        QByteArray data;
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        archive.ReadStream(&out);
        entries.append({rec, data});
    }
    return entries;
}

QList<ReadEntry> ReadAll(const QByteArray &raw)
{
    QByteArray copy = raw;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadAll(&buffer);
}

QByteArray SetChecksum(QByteArray header)
{
    // The sum is taken with its own 8 bytes counted as blanks. They are then replaced by six octal
    // digits, a zero byte and a blank. The writer puts the blank before the zero byte, so the
    // reader meets both forms.
    header.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(header[i]);
    header.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return header;
}

// Gives the message of the error, or an empty string if the archive was read without one, so a
// missing error fails the comparison in the caller.
QString ErrorOf(const QByteArray &raw)
{
    try {
        ReadAll(raw);
    } catch (const ETarError &e) {
        return e.message();
    }
    return {};
}

TEST(TarWriter, HeaderFieldsAndClosingBlock)
{
    const QByteArray raw = WriteArchive({{"empty.ini", {}}});
    ASSERT_EQ(raw.size(), 3 * 512) << "a header and the two closing blocks, no data block";
    // The lengths are given explicitly because these fields contain zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(raw.mid(0, 10), QByteArray("empty.ini\0", 10));
    EXPECT_EQ(raw.mid(100, 8), QByteArray("   644 \0", 8));
    EXPECT_EQ(raw.mid(108, 8), QByteArray("     0 \0", 8));
    EXPECT_EQ(raw.mid(116, 8), QByteArray("     0 \0", 8));
    // The 12-byte fields hold 11 octal digits and a blank, without the zero byte that ends the
    // 8-byte ones.
    EXPECT_EQ(raw.mid(124, 12), QByteArray("          0 "));
    EXPECT_EQ(raw.mid(136, 12), QByteArray("14524770400 "));
    EXPECT_EQ(raw.at(156), '0');
    EXPECT_EQ(raw.mid(257, 8), QByteArray("ustar   "));
    EXPECT_EQ(raw.mid(329, 16), QByteArray("     0 \0     0 \0", 16));
    // The rest of the header from the name prefix on is zero: 345 + 167 = 512.
    EXPECT_EQ(raw.mid(345, 167), QByteArray(167, '\0'));
    EXPECT_EQ(raw.mid(512), QByteArray(1024, '\0'));
    // The sum is worked out here independently of the writer, again with the field itself as 8
    // blanks.
    QByteArray header = raw.left(512);
    header.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    EXPECT_EQ(raw.mid(148, 8), QByteArray::number(sum, 8).rightJustified(6, ' ') + QByteArray(" \0", 2));
}

TEST(TarWriter, SizeFieldAndDataBlocks)
{
    const QByteArray raw = WriteArchive({{"a", Pattern(513)}});
    ASSERT_EQ(raw.size(), 512 + 1024 + 1024);
    // 513 is 1001 in octal.
    EXPECT_EQ(raw.mid(124, 12), QByteArray("       1001 "));
    EXPECT_EQ(raw.mid(512, 513), Pattern(513));
    // The data ends at 512 + 513 = 1025. The 511 padding bytes and the two closing blocks follow,
    // together 1535 zero bytes.
    EXPECT_EQ(raw.mid(1025, 511 + 1024), QByteArray(1535, '\0'));
}

TEST(TarArchive, RoundTripInMemory)
{
    // 96 letters and the 4 of the extension make exactly 100 characters, the size of the name
    // field. The reader has to stop at the field's end, as the next byte is already the blank that
    // starts the mode.
    const QString longName = QString(96, u'n') + ".ini";
    ASSERT_EQ(longName.size(), 100);
    const QList<Item> items = {
        {longName, Pattern(10)},        {"empty", {}}, {"sub/513.bin", Pattern(513, 3)},
        {"block.bin", Pattern(512, 5)}, {"one", "x"},
    };
    const QByteArray raw = WriteArchive(items);
    EXPECT_NE(raw.at(99), '\0');
    EXPECT_EQ(raw.at(100), ' ') << "a name of 100 characters has no zero byte";

    const QList<ReadEntry> entries = ReadAll(raw);
    ASSERT_EQ(entries.size(), items.size());
    qint64 position = 0;
    for (int i = 0; i < items.size(); ++i) {
        const TTarDirRec &r = entries[i].rec;
        EXPECT_EQ(r.EntryName, items[i].name);
        EXPECT_EQ(entries[i].data, items[i].data) << i;
        EXPECT_EQ(r.DataSize, items[i].data.size());
        EXPECT_EQ(r.ModifiedAt, kDate);
        EXPECT_EQ(r.Permissions, 0644);
        EXPECT_EQ(r.SpecialModes, 0);
        EXPECT_EQ(r.EntryType, ftNormal);
        EXPECT_EQ(r.Magic, "ustar");
        EXPECT_TRUE(r.HeaderSumValid);
        EXPECT_EQ(r.HeaderPosition, position);
        // A header takes 512 bytes and the data is rounded up to whole blocks: 513 bytes take
        // 1024, 512 bytes take 512 and none take 0. The headers so lie at 0, 1024, 1536, 3072 and
        // 4096, and the closing blocks begin at 5120.
        position += 512 + (items[i].data.size() + 511) / 512 * 512;
    }
    EXPECT_EQ(position + 1024, raw.size());
}

TEST(TarArchive, UnreadDataIsSkippedAndTheEndIsQuiet)
{
    const QByteArray raw = WriteArchive({{"big", Pattern(513)}, {"next", "abc"}});
    QByteArray copy = raw;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TTarArchive archive(&buffer);
    TTarDirRec rec;
    ASSERT_TRUE(archive.FindNext(rec));
    // No ReadStream comes between the two calls, so FindNext itself has to pass over the data of
    // the first entry.
    ASSERT_TRUE(archive.FindNext(rec));
    EXPECT_EQ(rec.EntryName, "next");
    EXPECT_EQ(rec.HeaderPosition, 3 * 512) << "both data blocks of 513 bytes are skipped";
    EXPECT_FALSE(archive.FindNext(rec)) << "closing block";
    EXPECT_FALSE(archive.FindNext(rec)) << "end of the stream";

    // An archive that stops at a block boundary without its closing block also ends quietly.
    EXPECT_EQ(ReadAll(raw.left(raw.size() - 512)).size(), 2);
    // A stream of no bytes is an archive without entries, not an error.
    EXPECT_TRUE(ReadAll(QByteArray()).isEmpty());
}

TEST(TarArchive, EntryTypesAndWhichCarryData)
{
    struct Case {
        char type;
        TTarEntryType expected;
        bool hasData;
    };
    // The types marked false have no data blocks even if their size field is not zero. An unknown
    // type such as 'x' is read like a normal file.
    const Case cases[] = {
        {'0', ftNormal, true},        {'\0', ftNormal, true},     {'1', ftLink, false},
        {'2', ftSymbolicLink, false}, {'3', ftCharacter, true},   {'4', ftBlock, true},
        {'5', ftDirectory, false},    {'6', ftFifo, false},       {'7', ftContiguous, true},
        {'D', ftDumpDir, true},       {'M', ftMultiVolume, true}, {'V', ftVolumeHeader, false},
        {'x', ftNormal, true},
    };
    // Just the header of an empty entry, so it can serve as data or as an entry of its own.
    const QByteArray follower = WriteArchive({{"follower", {}}}).left(512);
    for (const Case &c : cases) {
        // The item has 512 bytes so that the size field says 512; the data itself is cut off.
        QByteArray header = WriteArchive({{"entry", Pattern(512)}}).left(512);
        header[156] = c.type;
        header = SetChecksum(header);
        // The 512 bytes after the header are the data, or already the next header.
        const QByteArray raw = header + follower + follower + QByteArray(512, '\0');
        const QList<ReadEntry> entries = ReadAll(raw);
        // With data, the first follower is swallowed as content, leaving 2 entries with the second
        // header at 1024. Without data, both followers are entries: 3 in all, with the second
        // header at 512.
        ASSERT_EQ(entries.size(), c.hasData ? 2 : 3) << int(c.type);
        EXPECT_EQ(entries[0].rec.EntryType, c.expected) << int(c.type);
        EXPECT_EQ(entries[0].rec.DataSize, 512);
        EXPECT_EQ(entries[1].rec.HeaderPosition, c.hasData ? 1024 : 512) << int(c.type);
    }
}

TEST(TarArchive, ModeOwnerAndLinkFields)
{
    QByteArray header = WriteArchive({{"link", {}}}).left(512);
    // Octal 6421 uses a different digit for each group: 6 is set-uid and set-gid, 4 read for the
    // owner, 2 write for the group and 1 execute for others. Swapped groups would be noticed.
    header.replace(100, 8, QByteArray("0006421\0", 8));
    // Owner and group are padded differently on purpose of the check: leading blanks, trailing
    // blanks, with and without a zero byte. The values are octal, so 1750 is 1000 and 12 is 10.
    header.replace(108, 8, QByteArray(" 1750 \0\0", 8));
    header.replace(116, 8, QByteArray("    12  ", 8));
    header[156] = '2';
    header.replace(157, 7, QByteArray("target\0", 7));
    header.replace(265, 6, QByteArray("alice\0", 6));
    header.replace(297, 6, QByteArray("staff\0", 6));
    const QList<ReadEntry> entries = ReadAll(SetChecksum(header) + QByteArray(512, '\0'));
    ASSERT_EQ(entries.size(), 1);
    const TTarDirRec &r = entries[0].rec;
    EXPECT_EQ(r.Permissions, TarBit(tpReadByOwner) | TarBit(tpWriteByGroup) | TarBit(tpExecuteByOther));
    EXPECT_EQ(r.SpecialModes, TarBit(tmSetUid) | TarBit(tmSetGid));
    EXPECT_EQ(r.OwnerId, 01750);
    EXPECT_EQ(r.GroupId, 012);
    EXPECT_EQ(r.EntryType, ftSymbolicLink);
    EXPECT_EQ(r.LinkTarget, "target");
    EXPECT_EQ(r.OwnerName, "alice");
    EXPECT_EQ(r.GroupName, "staff");
}

TEST(TarWriter, DatesBefore1970AndInvalidDatesAreWrittenAsZero)
{
    // The time field holds octal digits without a sign. An invalid date, a date long before 1970
    // and the last second before it must all end up as 0.
    const QDateTime cases[] = {QDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()),
                               QDateTime::fromSecsSinceEpoch(-1, QTimeZone::utc())};
    for (const QDateTime &date : cases) {
        const QList<ReadEntry> entries = ReadAll(WriteArchive({{"a", "1"}}, date));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].rec.ModifiedAt.toSecsSinceEpoch(), 0) << date.toString().toStdString();
    }
}

// A device that takes a fixed number of bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A write that does not fit fails as a whole: nothing is taken and the room stays the
        // same. The error text is set so that a test can find it in the writer's exception.
        if (len > m_room) {
            setErrorString("disk full");
            return -1;
        }
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

TEST(TarWriter, RefusesWhatItCannotWriteWhole)
{
    QByteArray data = "abc";
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    TTarWriter writer(&buffer);
    EXPECT_THROW(writer.AddStream(&in, QString(101, u'n'), kDate), ETarError);
    EXPECT_THROW(writer.AddStream(&in, QString(), kDate), ETarError) << "an empty name would end the archive";
    // Both names are refused before a byte is written, so the archive is still usable and the next
    // call can add an entry with the longest allowed name.
    EXPECT_TRUE(out.isEmpty());
    writer.AddStream(&in, QString(100, u'n'), kDate);
    writer.Finish();
    EXPECT_THROW(writer.AddStream(&in, "late", kDate), ETarError);

    // The header takes 512 of the 600 bytes. The 88 left cannot hold the data block, so the
    // failure comes in the middle of an entry.
    FailingDevice full(600);
    TTarWriter failing(&full);
    // The earlier AddStream read this buffer to its end; going back makes its three bytes
    // available again.
    in.seek(0);
    try {
        failing.AddStream(&in, "x", kDate);
        FAIL() << "the data block does not fit";
    } catch (const ETarError &e) {
        EXPECT_TRUE(e.message().contains("disk full")) << e.what();
    }
    // Finish reports the failure too, so a caller who missed the first exception cannot take the
    // cut archive for a complete one.
    EXPECT_THROW(failing.Finish(), ETarError);
}

TEST(TarFiles, AddFileAndReadFile)
{
    ScratchDir dir;
    dir.write("in/Layout.ini", "[Layout]\r\n");
    const QString inName = dir.file("in/Layout.ini");
    {
        QFile f(inName);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file must be open for this. Setting the time makes the ModifiedAt check below
        // independent of when the test runs.
        ASSERT_TRUE(f.setFileTime(kDate, QFileDevice::FileModificationTime));
    }
    QByteArray raw;
    QBuffer buffer(&raw);
    buffer.open(QIODevice::WriteOnly);
    {
        TTarWriter writer(&buffer);
        writer.AddFile(inName, "sub/Layout.ini");
        // Without a second argument the path itself becomes the entry name, so the path of the
        // scratch folder has to fit in the 100 characters of the name field.
        writer.AddFile(inName);
        EXPECT_THROW(writer.AddFile(dir.file("missing.ini")), ETarError);
    }
    // The buffer has to be closed before it can be opened for reading, which also starts at the
    // first byte again.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    TTarArchive archive(&buffer);
    TTarDirRec rec;
    ASSERT_TRUE(archive.FindNext(rec));
    EXPECT_EQ(rec.EntryName, "sub/Layout.ini");
    EXPECT_EQ(rec.ModifiedAt, kDate);
    archive.ReadFile(dir.file("out.ini"));
    EXPECT_EQ(dir.read("out.ini"), "[Layout]\r\n");
    ASSERT_TRUE(archive.FindNext(rec));
    EXPECT_EQ(rec.EntryName, inName);
    // Two entries and then the end: the missing file added nothing to the archive.
    EXPECT_FALSE(archive.FindNext(rec));

    // Data cut short: the file is not created.
    const QByteArray cut = WriteArchive({{"a", Pattern(700)}}).left(1024);
    // The header is whole and promises 700 bytes, but only 512 of them follow. FindNext thus
    // succeeds and the error comes from ReadFile.
    QByteArray copy = cut;
    QBuffer cutBuffer(&copy);
    cutBuffer.open(QIODevice::ReadOnly);
    TTarArchive cutArchive(&cutBuffer);
    ASSERT_TRUE(cutArchive.FindNext(rec));
    EXPECT_THROW(cutArchive.ReadFile(dir.file("half.bin")), ETarError);
    EXPECT_FALSE(QFile::exists(dir.file("half.bin")));
}

TEST(TarArchive, DamagedArchivesAreRefusedWithAClearError)
{
    const QByteArray good = WriteArchive({{"first", Pattern(600)}, {"second", "x"}});
    // Replaces bytes at an offset of the valid archive. With fixSum the first header gets a
    // matching sum again; otherwise the check sum would be reported before the field under test is
    // looked at.
    const auto with = [&](int offset, const QByteArray &bytes, bool fixSum) {
        QByteArray raw = good;
        raw.replace(offset, bytes.size(), bytes);
        if (fixSum)
            raw.replace(0, 512, SetChecksum(raw.left(512)));
        return raw;
    };
    struct Case {
        const char *name;
        QByteArray raw;
        const char *message;
    };
    // The first entry has 600 bytes in two blocks, so the second header starts at 1536. Cutting at
    // 512 + 300 hits the data and at 512 + 700 the padding. The base-256 row holds 0x258, which is
    // the correct 600 in binary form, and is refused all the same. Eleven octal sevens stand for
    // 8589934591 bytes, far more than the archive has.
    const Case cases[] = {
        {"wrong check sum", with(3, "X", false), "check sum"},
        {"check sum not octal", with(148, "0001x9\0 ", false), "check sum"},
        {"size not octal", with(124, "    0000x10 ", true), "size"},
        {"size with a sign", with(124, "  -00000010 ", true), "size"},
        {"mode not octal", with(100, "   7a7 \0", true), "mode"},
        {"time not octal", with(136, "1452477040z ", true), "modification time"},
        {"base-256 number", with(124, QByteArray("\x80\0\0\0\0\0\0\0\0\0\x02\x58", 12), true), "size"},
        {"size beyond the end", with(124, " 77777777777", true), "data"},
        {"header cut short", good.left(1536 + 100), "header"},
        {"data cut short", good.left(512 + 300), "data"},
        {"padding cut short", good.left(512 + 700), "padding"},
        {"second header damaged", with(1536 + 5, "!", false), "check sum"},
    };
    for (const Case &c : cases) {
        const QString error = ErrorOf(c.raw);
        // Each message has to name the part that is wrong, so an error raised for another reason
        // does not pass.
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
}

TEST(ZStream, RoundTripAndRestart)
{
    const QByteArray raw = WriteArchive({{"a.ini", Pattern(70000)}, {"b.ini", "b"}});
    QByteArray compressed = Deflate(raw);
    EXPECT_LT(compressed.size(), raw.size());
    // 0x78 is the first byte of a zlib stream that uses deflate with a 32 KB window.
    EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78);
    EXPECT_EQ(Inflate(compressed), raw);

    QBuffer buffer(&compressed);
    buffer.open(QIODevice::ReadOnly);
    // The first ReadAll leaves this stream at its end. The second one can find entries only if
    // decompression is able to start over.
    TZDecompressionStream z(&buffer);
    const QList<ReadEntry> first = ReadAll(&z);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].data, Pattern(70000));
    // A new reader on the same stream starts again from the beginning.
    const QList<ReadEntry> again = ReadAll(&z);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].rec.EntryName, "b.ini");
}

TEST(ZStream, DamagedOrCutStreamsFailTheRead)
{
    const QByteArray compressed = Deflate(WriteArchive({{"a.ini", Pattern(5000)}}));
    QByteArray damaged = compressed;
    // XOR with a value other than zero is certain to change the byte, whatever the compressor put
    // there.
    damaged[20] = char(damaged[20] ^ 0x55);
    damaged[21] = char(damaged[21] ^ 0x55);
    const std::pair<const char *, QByteArray> cases[] = {
        {"cut", compressed.left(compressed.size() / 2)},
        {"damaged", damaged},
        {"not zlib", QByteArray(600, 'q')},
    };
    for (const auto &[name, bytes] : cases) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZDecompressionStream z(&buffer);
        // A decompression error must come out of the archive reader as ETarError. Taken for a
        // quiet end of the stream, it would leave a shortened list of entries looking complete.
        EXPECT_THROW(ReadAll(&z), ETarError) << name;
    }
}

TEST(TarEntryNames, OnlyPlainRelativeNamesAreSafe)
{
    // A backslash separates folders just as a slash does. A part that is exactly two dots is
    // refused wherever it stands, even in "a/..", which would stay inside the folder, while
    // "..name" is an ordinary name. Drive letters are refused with and without a slash, and so are
    // control characters: the last three rows contain a tab, a line feed and 0x7F.
    const std::pair<const char *, bool> cases[] = {
        {"MANIFEST.INI", true}, {"sub/Layout 1.ini", true},
        {"a\\b.ini", true},     {"..name", true},
        {"a/./b", true},        {"", false},
        {"/etc/passwd", false}, {"\\root", false},
        {"C:/x", false},        {"c:x", false},
        {"..", false},          {"../x", false},
        {"a/../../x", false},   {"a\\..\\x", false},
        {"a/..", false},        {"tab\there", false},
        {"new\nline", false},   {"del\x7f", false},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(IsSafeTarEntryName(QString::fromLatin1(name)), safe) << name;
}

QString Tar()
{
    // Gives an empty string if there is no such program, which the caller uses to skip its test.
    return QStandardPaths::findExecutable("tar");
}

TEST(TarInterop, ArchiveMadeByGnuTarIsRead)
{
    QFile f(SORVATH_TEST_DATA "/tar/gnu-ustar.tar.z");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TZDecompressionStream z(&f);
    const QList<ReadEntry> entries = ReadAll(&z);
    struct Expected {
        QString name;
        TTarEntryType type;
        qint64 size;
        int mode;
    };
    // 60 + 1 + 50 makes 111 characters, too long for the name field. The reader has to join the
    // prefix field and the name with a slash.
    const QString deep = QString(60, u'd') + '/' + QString(50, u'f');
    const Expected expected[] = {
        {"MANIFEST.INI", ftNormal, 90, 0644},
        {"Layout1.ini", ftNormal, 24, 0644},
        {"data513.bin", ftNormal, 513, 04750},
        {"empty.txt", ftNormal, 0, 0644},
        {"sub/", ftDirectory, 0, 0755},
        {"sub/Layout2.ini", ftNormal, 14, 0644},
        {"sub/link", ftSymbolicLink, 0, 0777},
        {QString(60, u'd') + '/', ftDirectory, 0, 0755},
        {deep, ftNormal, 5, 0644},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TTarDirRec &r = entries[i].rec;
        EXPECT_EQ(r.EntryName, expected[i].name) << i;
        EXPECT_EQ(r.EntryType, expected[i].type) << i;
        EXPECT_EQ(r.DataSize, expected[i].size) << i;
        // The table holds the whole mode, so the special bits are masked off here. For 04750 that
        // leaves 0750, and the set-uid bit is checked separately below.
        EXPECT_EQ(r.Permissions, expected[i].mode & 0777) << i;
        EXPECT_EQ(r.ModifiedAt.toSecsSinceEpoch(), 1700000000) << i;
        EXPECT_EQ(r.Magic, "ustar") << i;
        EXPECT_TRUE(IsSafeTarEntryName(r.EntryName)) << i;
    }
    EXPECT_EQ(entries[2].rec.SpecialModes, TarBit(tmSetUid));
    EXPECT_EQ(entries[6].rec.LinkTarget, "../Layout1.ini");
    QByteArray pattern(513, Qt::Uninitialized);
    // The pattern stored in the test archive wraps at 256, unlike Pattern, which wraps at 251.
    for (int i = 0; i < 513; ++i)
        pattern[i] = char(i * 7 % 256);
    EXPECT_EQ(entries[2].data, pattern);
    EXPECT_EQ(entries[1].data, "[Layout]\r\nName=Default\r\n");
    EXPECT_EQ(entries[8].data, "deep\n");
}

TEST(TarInterop, ArchiveWrittenHereListsAndExtractsWithGnuTar)
{
    if (Tar().isEmpty())
        GTEST_SKIP() << "no tar program";
    // Again a name of exactly 100 characters, this time to see that GNU tar reads a name field
    // without a zero byte.
    const QString longName = "sub/" + QString(92, u'l') + ".ini";
    const QList<Item> items = {{"MANIFEST.INI", "[MANIFEST_INFO]\r\nFileCount=1\r\n"},
                               {"empty.ini", {}},
                               {"sub/513.bin", Pattern(513)},
                               {longName, "long"}};
    ScratchDir dir;
    // The archive passes through both zlib streams first, so a fault in either would show up in
    // what tar reports.
    dir.write("package.tar", Inflate(Deflate(WriteArchive(items))));

    QProcess list;
    list.start(Tar(), {"-tvf", dir.file("package.tar")});
    ASSERT_TRUE(list.waitForFinished(30000));
    ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    EXPECT_EQ(list.readAllStandardError(), QByteArray()) << "no warning, such as one of a lone zero block";
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith("-rw-r--r--")) << lines[i].toStdString();
        // The blank in front makes sure that the whole name is compared and not just its end.
        EXPECT_TRUE(lines[i].endsWith(" " + items[i].name)) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QString(" %1 2023-11-14").arg(items[i].data.size())))
            << lines[i].toStdString();
    }

    // The folder must exist because -C changes into it. The sub folder has no entry of its own in
    // the archive, and tar creates it when it extracts the files.
    QDir().mkpath(dir.file("out"));
    QProcess extract;
    extract.start(Tar(), {"-xf", dir.file("package.tar"), "-C", dir.file("out")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    ASSERT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
    EXPECT_EQ(extract.readAllStandardError(), QByteArray());
    for (const Item &item : items) {
        EXPECT_EQ(dir.read("out/" + item.name), item.data) << item.name.toStdString();
        // Also when tar runs as root and so keeps the archive's modes: nobody else may write.
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(dir.file("out/" + item.name)).constData(), &st), 0);
        // The mask 07777 takes in the set-uid, set-gid and sticky bits, so these must be clear as
        // well.
        EXPECT_EQ(st.st_mode & 07777, 0644u) << item.name.toStdString();
    }
}

} // namespace
