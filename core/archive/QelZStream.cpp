/*
 * Wraps zlib's deflate and inflate as unbuffered, sequential Qt devices. Written data passes
 * through a 64 KB output buffer to the destination at once, but the compressed stream is complete
 * only after Finish, which close and the destructor also call. Reads refill a 64 KB input buffer
 * from the source and keep unused input for the next call. Both directions remember a failure and
 * refuse further work, though the reader can be restarted with reset.
 */
#include "core/archive/QelZStream.h"

#include <zlib.h>

namespace
{
constexpr int kChunk = 64 * 1024;
}

struct TZCompressionStream::State {
    z_stream z{};
    QByteArray out = QByteArray(kChunk, Qt::Uninitialized);
    bool initialised = false;
};

TZCompressionStream::TZCompressionStream(QIODevice *destination, int level)
    : d(std::make_unique<State>()), m_dest(destination)
{
    // A level outside -1 to 9 falls back to the default. If zlib fails to start, the device stays
    // closed.
    if (deflateInit(&d->z, level < -1 || level > 9 ? Z_DEFAULT_COMPRESSION : level) != Z_OK) {
        m_failed = true;
        setErrorString(QStringLiteral("The compression could not start"));
        return;
    }
    d->initialised = true;
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

TZCompressionStream::~TZCompressionStream()
{
    // Finish must run before deflateEnd, which frees the state it works with.
    if (isOpen())
        Finish();
    if (d->initialised)
        deflateEnd(&d->z);
}

// Hands the input set in next_in to zlib and writes out whatever it produces. With Z_NO_FLUSH all
// input is used up on success, so the caller's buffer is not needed afterwards.
bool TZCompressionStream::Deflate(int flush)
{
    if (!m_dest) {
        m_failed = true;
        setErrorString(QStringLiteral("The compressed stream has no destination"));
        return false;
    }
    int rc;
    do {
        d->z.next_out = reinterpret_cast<Bytef *>(d->out.data());
        d->z.avail_out = uInt(kChunk);
        rc = deflate(&d->z, flush);
        // Z_BUF_ERROR is not a failure here: it only says that a further round had nothing left to
        // do.
        if (rc == Z_STREAM_ERROR) {
            m_failed = true;
            setErrorString(QStringLiteral("The compression failed"));
            return false;
        }
        const qint64 have = kChunk - qint64(d->z.avail_out);
        if (have > 0 && m_dest->write(d->out.constData(), have) != have) {
            m_failed = true;
            setErrorString(
                QStringLiteral("The compressed data could not be written: %1").arg(m_dest->errorString()));
            return false;
        }
    } while (d->z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
}

qint64 TZCompressionStream::writeData(const char *data, qint64 len)
{
    if (m_failed || m_finished)
        return -1;
    qint64 done = 0;
    while (done < len) {
        // zlib counts input in a uInt, so long data goes in pieces: 150000 bytes become 65536,
        // 65536 and 18928.
        const qint64 part = qMin<qint64>(len - done, kChunk);
        d->z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + done));
        d->z.avail_in = uInt(part);
        if (!Deflate(Z_NO_FLUSH))
            return -1;
        done += part;
    }
    return len;
}

bool TZCompressionStream::Finish()
{
    if (m_finished)
        return !m_failed;
    if (m_failed)
        return false;
    d->z.next_in = nullptr;
    d->z.avail_in = 0;
    const bool ok = Deflate(Z_FINISH);
    // Set even after a failure, so that the end is tried once; later calls then answer from
    // m_failed.
    m_finished = true;
    return ok;
}

void TZCompressionStream::close()
{
    // The result is dropped here. A caller that must know whether the end was written calls Finish
    // first.
    Finish();
    QIODevice::close();
}

struct TZDecompressionStream::State {
    z_stream z{};
    QByteArray in = QByteArray(kChunk, Qt::Uninitialized);
    bool initialised = false;
};

TZDecompressionStream::TZDecompressionStream(QIODevice *source)
    : d(std::make_unique<State>()), m_source(source)
{
    if (inflateInit(&d->z) != Z_OK) {
        m_failed = true;
        setErrorString(QStringLiteral("The decompression could not start"));
        return;
    }
    d->initialised = true;
    // The compressed data may start in the middle of the source; reset returns to this position,
    // not to 0.
    if (m_source && !m_source->isSequential())
        m_start = m_source->pos();
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TZDecompressionStream::~TZDecompressionStream()
{
    if (d->initialised)
        inflateEnd(&d->z);
}

bool TZDecompressionStream::reset()
{
    if (!d->initialised || !m_source)
        return false;
    // With nothing read yet there is nothing to rewind, so even a sequential source passes.
    if (!m_consumed)
        return true;
    if (m_source->isSequential() || !m_source->seek(m_start)) {
        m_failed = true;
        setErrorString(QStringLiteral("The compressed stream cannot start over"));
        return false;
    }
    inflateReset(&d->z);
    // Input left in the buffer belongs to the old position and must be dropped after the seek.
    d->z.next_in = nullptr;
    d->z.avail_in = 0;
    m_ended = false;
    m_failed = false;
    m_consumed = false;
    return true;
}

bool TZDecompressionStream::atEnd() const
{
    // Follows the end of the zlib data, not of the source, which may have more bytes after it.
    return m_ended || m_failed;
}

qint64 TZDecompressionStream::readData(char *data, qint64 maxlen)
{
    if (m_failed)
        return -1;
    if (m_ended || maxlen <= 0)
        return 0;
    m_consumed = true;
    if (!m_source) {
        m_failed = true;
        setErrorString(QStringLiteral("The compressed stream has no source"));
        return -1;
    }
    d->z.next_out = reinterpret_cast<Bytef *>(data);
    // Keeps the request within zlib's uInt; a larger read simply returns less.
    d->z.avail_out = uInt(qMin<qint64>(maxlen, 1 << 30));
    const uInt wanted = d->z.avail_out;
    // A failure after some output hands that output over first; the next read reports it.
    const auto fail = [&](const QString &message) -> qint64 {
        m_failed = true;
        setErrorString(message);
        const qint64 produced = qint64(wanted - d->z.avail_out);
        return produced > 0 ? produced : -1;
    };
    // Goes on until there is some output, because input such as the zlib header yields none and a
    // result of 0 would look like the end.
    while (d->z.avail_out == wanted) {
        if (d->z.avail_in == 0) {
            const qint64 got = m_source->read(d->in.data(), kChunk);
            if (got < 0)
                return fail(
                    QStringLiteral("The compressed data could not be read: %1").arg(m_source->errorString()));
            if (got == 0)
                return fail(QStringLiteral("The compressed data ends early"));
            d->z.next_in = reinterpret_cast<Bytef *>(d->in.data());
            d->z.avail_in = uInt(got);
        }
        const int rc = inflate(&d->z, Z_NO_FLUSH);
        // zlib reports this only after the check value has matched, so a reader must get this far
        // to know the data is whole.
        if (rc == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        // Z_BUF_ERROR with no input left only asks for more, and the next round reads it.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && d->z.avail_in == 0))
            return fail(QStringLiteral("The compressed data is damaged"));
    }
    return qint64(wanted - d->z.avail_out);
}
