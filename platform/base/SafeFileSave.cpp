#include "platform/base/SafeFileSave.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

TSafeFileSave::TSafeFileSave(const QString &fileName) : m_fileName(fileName), m_file(fileName) {}

TSafeFileSave::~TSafeFileSave()
{
    Cancel();
    m_device.close();
}

bool TSafeFileSave::fail(const QString &cause)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Cannot write file \"%1\". %2").arg(m_fileName, cause);
    m_device.failed(m_error);
    Cancel();
    return false;
}

bool TSafeFileSave::Open()
{
    // A save through a link would replace the file it points to, wherever that is.
    if (QFileInfo(m_fileName).isSymLink())
        return fail(QStringLiteral("The file is a link and is not written."));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    m_open = true;
    m_device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool TSafeFileSave::writeAll(const char *data, qint64 size)
{
    if (!m_open)
        return false;
    // Straight to the file: a short write is followed by one for the rest, which names the cause.
    const int handle = m_file.handle();
    while (size > 0) {
        const ssize_t written = ::write(handle, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? systemError(errno) : QStringLiteral("Nothing could be written."));
        data += written;
        size -= written;
    }
    return true;
}

qint64 TSafeFileSave::TDevice::writeData(const char *data, qint64 size)
{
    return m_owner.writeAll(data, size) ? size : -1;
}

bool TSafeFileSave::Write(const QByteArray &data)
{
    return writeAll(data.constData(), data.size());
}

bool TSafeFileSave::Commit()
{
    if (!m_open)
        return false;
    // The rename must not reach the disk before the data: a sync that fails keeps the earlier file.
    if (::fsync(m_file.handle()) != 0)
        return fail(systemError(errno));
    m_device.close();
    m_open = false;
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

void TSafeFileSave::Cancel()
{
    if (!m_open)
        return;
    m_open = false;
    m_file.cancelWriting();
    m_file.commit(); // removes the new file
}

QString SaveFileSafely(const QString &fileName, const QByteArray &data)
{
    TSafeFileSave file(fileName);
    if (!file.Open() || !file.Write(data) || !file.Commit())
        return file.Error();
    return {};
}
