#include "platform/base/SafeFileSave.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

TSafeFileSave::TSafeFileSave(const QString &fileName) : m_fileName(fileName), m_file(fileName) {}

TSafeFileSave::~TSafeFileSave()
{
    Cancel();
}

bool TSafeFileSave::fail(const QString &cause)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Cannot write file \"%1\". %2").arg(m_fileName, cause);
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
    return true;
}

bool TSafeFileSave::Write(const QByteArray &data)
{
    if (!m_open)
        return false;
    if (m_file.write(data) != data.size())
        return fail(m_file.errorString());
    return true;
}

bool TSafeFileSave::Commit()
{
    if (!m_open)
        return false;
    if (m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    // The rename must not reach the disk before the data: a sync that fails keeps the earlier file.
    if (::fsync(m_file.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!m_file.commit()) {
        m_open = false;
        return fail(m_file.errorString());
    }
    m_open = false;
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
