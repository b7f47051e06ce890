/*
 * Compares the folder and path helpers with Qt's own answers and with fixed texts. The tests build
 * their own ShellFolders for the plain lookups and work on the real disk where a folder must be
 * created or refused. The last one replaces the object that TheShellFolders() gives to the whole
 * process, so it has to put the earlier one back before it ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "platform/base/ShellFolders.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace
{

TEST(ShellFolders, AppDataFolderIsTheUserDataFolderCreatedWhenMissing)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_FALSE(data.isEmpty());
    // With the folder gone first, its existence at the end can only come from appDataFolder().
    QDir(data).removeRecursively();
    const QString folder = ShellFolders().appDataFolder();
    EXPECT_EQ(folder, data);
    EXPECT_FALSE(folder.endsWith('/'));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(ShellFolders, ProgramFileIsTheRunningProgram)
{
    const QString module = ShellFolders().moduleFileName();
    EXPECT_TRUE(QFileInfo(module).isExecutable());
    EXPECT_EQ(QFileInfo(module).absolutePath(), QCoreApplication::applicationDirPath());
}

TEST(ShellFolders, LongPathNameIsAbsoluteAndClean)
{
    const QString cwd = QDir::currentPath();
    struct Case {
        QString in, out;
    };
    // In the first case "bin/.." cancels out and "." drops, which leaves /opt/app/lib/x.dll. A
    // relative name gets the current folder in front, but an empty one stays empty.
    const Case cases[] = {
        {"/opt/app/bin/../lib/./x.dll", "/opt/app/lib/x.dll"},
        {"/opt//app/", "/opt/app"},
        {"rel/file.txt", cwd + "/rel/file.txt"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShellLongPathName(c.in), c.out) << c.in.toStdString();
}

TEST(ShellFolders, TrailingDelimiterIsAddedOnce)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b/"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
}

TEST(ShellFolders, ForceDirectoriesCreatesParentsAndReportsFailures)
{
    testsupport::ScratchDir dir;
    ForceDirectories(dir.file("a/b/c"));
    EXPECT_TRUE(QDir(dir.file("a/b/c")).exists());
    EXPECT_NO_THROW(ForceDirectories(dir.file("a/b/c"))) << "an existing folder is no error";

    try {
        // Blanks alone count as an empty path, and the message then carries no path, unlike the
        // failure below.
        ForceDirectories("  ");
        FAIL() << "an empty path must raise";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.message(), "Unable to create directory");
    }
    // A plain file where a parent folder is needed blocks the creation.
    dir.write("file", "x");
    try {
        ForceDirectories(dir.file("file/sub"));
        FAIL() << "a folder below a file cannot be created";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().startsWith("Unable to create directory "));
        EXPECT_TRUE(e.message().endsWith("file/sub"));
    }
}

TEST(ShellFolders, InstalledFoldersReplaceTheHostsUntilRestored)
{
    struct Fixed : ShellFolders {
        QString appDataFolder() const override { return "/fixed"; }
    };
    // SetShellFolders hands over the object it replaces, which is kept for the restore. Fixed
    // overrides one method, so moduleFileName() still answers as the base does.
    auto previous = SetShellFolders(std::make_unique<Fixed>());
    EXPECT_EQ(TheShellFolders().appDataFolder(), "/fixed");
    EXPECT_EQ(TheShellFolders().moduleFileName(), QCoreApplication::applicationFilePath());
    SetShellFolders(std::move(previous));
    EXPECT_NE(TheShellFolders().appDataFolder(), "/fixed");
}

} // namespace
