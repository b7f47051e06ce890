/*
 * Answers folder questions through one replaceable ShellFolders object kept in a function-local
 * static, so TheShellFolders gives whatever SetShellFolders installed last, or the host's folders
 * before that. The path helpers further down work on the text and the file system and do not
 * consult that object.
 */
#include "platform/base/ShellFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/base/SysUtils.h"

ShellFolders::~ShellFolders() = default;

QString ShellFolders::appDataFolder() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    // The size test leaves the root "/" whole, while "/home/a//" becomes "/home/a".
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString ShellFolders::moduleFileName() const
{
    return QCoreApplication::applicationFilePath();
}

namespace
{
std::unique_ptr<ShellFolders> &current()
{
    static std::unique_ptr<ShellFolders> folders = std::make_unique<ShellFolders>();
    return folders;
}
} // namespace

const ShellFolders &TheShellFolders()
{
    return *current();
}

std::unique_ptr<ShellFolders> SetShellFolders(std::unique_ptr<ShellFolders> folders)
{
    if (!folders)
        folders = std::make_unique<ShellFolders>();
    // After the swap the parameter holds the previous object, which passes to the caller; a
    // reference taken earlier from TheShellFolders lives as long as that object.
    std::swap(current(), folders);
    return folders;
}

QString ShellLongPathName(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

void ForceDirectories(const QString &path)
{
    static const QString message = QStringLiteral("Unable to create directory");
    if (path.trimmed().isEmpty())
        throw EInOutError(message);
    if (!QDir().mkpath(path))
        throw EInOutError(message + QStringLiteral(" ") + QDir::toNativeSeparators(path));
}
