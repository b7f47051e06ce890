// Streams of zlib data (RFC 1950) over another device: one compresses what is written to it,
// the other decompresses what is read from it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <memory>

// Write-only: compresses into the destination, which stays open and belongs to the caller.
class TZCompressionStream : public QIODevice
{
public:
    // Level 0 to 9, or -1 for zlib's default. Opens itself for writing.
    explicit TZCompressionStream(QIODevice *destination, int level = -1);
    ~TZCompressionStream() override;

    bool isSequential() const override { return true; }
    // Writes the end of the compressed data; false (with errorString) when the destination failed.
    bool Finish();
    void close() override;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool Deflate(int flush);
    struct State;
    std::unique_ptr<State> d;
    QPointer<QIODevice> m_dest;
    bool m_finished = false;
    bool m_failed = false;
};

// Read-only: decompresses from the source, read from its current position on; reset() starts over.
// Corrupt or cut-off compressed data fails the read (-1, with errorString).
class TZDecompressionStream : public QIODevice
{
public:
    explicit TZDecompressionStream(QIODevice *source);
    ~TZDecompressionStream() override;

    bool isSequential() const override { return true; }
    // Starts again from the first compressed byte (once read, the source must be able to seek back).
    bool reset() override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct State;
    std::unique_ptr<State> d;
    QPointer<QIODevice> m_source;
    qint64 m_start = 0;
    bool m_ended = false;
    bool m_failed = false;
    bool m_consumed = false;
};
