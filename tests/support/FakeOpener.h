// The desktop's opener for a test: the search path holds only a folder of its own, with an "xdg-open"
// that records each file it is asked to open and ends with a given code, or none at all. The search
// path comes back when the scope ends.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace testsupport
{
class ScopedFakeOpener
{
public:
    // No exit code: no opener on the search path.
    explicit ScopedFakeOpener(std::optional<int> exitCode) : m_path(qgetenv("PATH"))
    {
        if (exitCode) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record().toUtf8() + "\"\nexit " +
                         QByteArray::number(*exitCode) + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_dir.path().toUtf8());
    }
    ~ScopedFakeOpener() { qputenv("PATH", m_path); }
    ScopedFakeOpener(const ScopedFakeOpener &) = delete;
    ScopedFakeOpener &operator=(const ScopedFakeOpener &) = delete;

    // The files the opener was asked to open, in order.
    QStringList opened() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString record() const { return m_dir.filePath(QStringLiteral("opened")); }
    QTemporaryDir m_dir;
    QByteArray m_path;
};
} // namespace testsupport
