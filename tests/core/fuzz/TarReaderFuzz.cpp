/*
 * Runs bytes of any kind through the tar reader and reports how many entries were found and which
 * error ended the walk. Input that starts like a zlib stream is inflated on the way. An ETarError
 * is an expected result and goes into the outcome, which the fuzzer's entry point ignores.
 */
#include "tests/core/fuzz/TarReaderFuzz.h"

#include "core/archive/QelTar.h"
#include "core/archive/QelZStream.h"

#include <QBuffer>
#include <cstdint>

namespace
{

// Takes everything written to it and keeps only the count.
class SinkDevice : public QIODevice
{
public:
    SinkDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        written += len;
        return len;
    }
};

} // namespace

TarReadOutcome ReadUntrustedArchive(const char *data, std::size_t size)
{
    TarReadOutcome outcome;
    // No copy is made: data must stay valid until the function returns.
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // 0x78 is the usual first byte of a zlib stream; anything else is read as raw tar.
    const bool compressed = size >= 2 && static_cast<unsigned char>(data[0]) == 0x78;
    QBuffer *source = &buffer;
    std::unique_ptr<TZDecompressionStream> inflater;
    if (compressed)
        inflater = std::make_unique<TZDecompressionStream>(source);
    try {
        TTarArchive archive(compressed ? static_cast<QIODevice *>(inflater.get()) : source);
        TTarDirRec entry;
        SinkDevice sink;
        while (archive.FindNext(entry)) {
            (void)IsSafeTarEntryName(entry.EntryName);
            // Every other entry is read, the others are skipped by the next FindNext.
            if (outcome.entries++ % 2 == 0)
                archive.ReadStream(&sink);
        }
    } catch (const ETarError &e) {
        outcome.error = e.message();
    }
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ReadUntrustedArchive(reinterpret_cast<const char *>(data), size);
    return 0;
}
