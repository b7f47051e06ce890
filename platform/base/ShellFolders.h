// The shell's folders as the program asks for them: the user's application-data folder, the program's
// own file and folder, long path names and folder creation. Paths use '/'.
#pragma once

#include <QString>
#include <memory>

// Where the folders come from; tests install their own.
class ShellFolders
{
public:
    virtual ~ShellFolders();
    // The user's application-data folder without a trailing '/', created when missing;
    // "" when there is none or it cannot be created.
    virtual QString appDataFolder() const;
    // The full file name of the running program.
    virtual QString moduleFileName() const;
};

const ShellFolders &TheShellFolders();
// Installs the folders the program asks from now on and returns the previous ones; nullptr restores
// the host's.
std::unique_ptr<ShellFolders> SetShellFolders(std::unique_ptr<ShellFolders> folders);

// The absolute, clean form of a path (there are no short names to expand here).
QString ShellLongPathName(const QString &path);

// The path with exactly one trailing '/'.
QString IncludeTrailingPathDelimiter(const QString &path);

// Creates a folder with every missing parent. An empty path or a folder that cannot be created raises
// EInOutError ("Unable to create directory").
void ForceDirectories(const QString &path);
