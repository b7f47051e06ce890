/*
 * Forks a child that puts one fault on a fresh scratch folder, runs the caller's writer in it and
 * compares the folder's contents before and after. The child's report text travels to the parent
 * through a pipe, and its exit code tells a skipped run from a finished or failed one. Mounts,
 * resource limits, signal settings and dropped capabilities stay in the child, so the calling test
 * process keeps its own. Inside the child the order matters: mount, arrange, fault, snapshot,
 * write, compare.
 */
#include "tests/support/WriteFaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

// takeFiles leaves this name out at the top of the folder, so the file that eats the disk is not
// compared.
const QString Filler = QStringLiteral(".filler");
// Differs from the 0 and 1 that runChild returns otherwise, so the parent can tell an environment
// that cannot mount from a failed write.
constexpr int SkipCode = 77;

// Every entry below dir: a file's bytes, a link's target, a folder's mark.
QMap<QString, QByteArray> takeFiles(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden brings in dot files, such as a temporary file a writer left behind; System brings in
    // broken links.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(dir).relativeFilePath(path);
        if (name == Filler)
            continue;
        // Links are tested first because isDir and open follow them, and a link replaced by a
        // plain copy would then look unchanged.
        if (info.isSymLink())
            files[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            files[name] = "folder";
        else {
            QFile f(path);
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
    }
    return files;
}

// Two passes: the first finds lost and changed entries, the second new ones. With a of 10 bytes
// before, and an empty a plus a.tmp after, the result is "a changed (0 bytes, was 10); a.tmp is
// new". Equal maps give an empty string.
QString compareFiles(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList problems;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            problems << QStringLiteral("%1 is gone").arg(it.key());
        else if (after[it.key()] != it.value())
            problems << QStringLiteral("%1 changed (%2 bytes, was %3)")
                            .arg(it.key())
                            .arg(after[it.key()].size())
                            .arg(it.value().size());
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            problems << QStringLiteral("%1 is new").arg(it.key());
    return problems.join(u"; ");
}

// Without these, root writes read-only files and folders as any other (access() too, which looks at
// the permitted set).
bool dropFileCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // A capability's number picks the word (cap / 32) and the bit (cap % 32): CAP_DAC_OVERRIDE is
    // 1, so data[0] loses the bit 0x2. Giving up capabilities needs no privilege, so this also
    // works for an ordinary user.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
        for (auto *set : {&data[cap / 32].effective, &data[cap / 32].permitted, &data[cap / 32].inheritable})
            *set &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

// Fills the disk of dir up to one page.
QString fillDisk(const QString &dir)
{
    const QByteArray path = QDir(dir).filePath(Filler).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return QStringLiteral("cannot create the filler");
    static char block[4096];
    off_t size = 0;
    for (;;) {
        // A write may take only part of the block, so the bytes really written are summed until
        // one fails.
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n <= 0)
            break;
        size += n;
    }
    // Read before ftruncate and close, which may change errno.
    const bool full = errno == ENOSPC;
    // Gives the last 4096 bytes back: 1040384 bytes written become 1036288. A writer can then
    // start a new file but not finish one larger than that. A filler of 4096 bytes or less is cut
    // to nothing.
    const bool cut = ::ftruncate(fd, size > 4096 ? size - 4096 : 0) == 0;
    ::close(fd);
    return full && cut ? QString() : QStringLiteral("the small disk does not fill");
}

// The child's part; returns its exit code, the report in report.
int runChild(TWriteFault fault, const QString &dir, const std::function<QString(const QString &)> &arrange,
             const std::function<QString(const QString &)> &write, QString &report)
{
    if (fault == TWriteFault::FullDisk) {
        const QByteArray where = dir.toLocal8Bit();
        // Making the mounts private, recursively, keeps the tmpfs below from spreading to the
        // parent's namespace. It goes away with the child's namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            report = QStringLiteral("no private mount namespace here: %1")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
            return SkipCode;
        }
        // The mount hides whatever dir held, so it has to come before arrange. One megabyte keeps
        // the filling short.
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0777") != 0) {
            report = QStringLiteral("no tmpfs here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return SkipCode;
        }
    }
    const QString target = arrange(dir);
    if (target.isEmpty() || !QFileInfo::exists(target)) {
        report = QStringLiteral("the arranged target %1 is not there").arg(target);
        return 1;
    }
    const QString folder = QFileInfo(target).absolutePath();
    switch (fault) {
    case TWriteFault::FullDisk:
        report = fillDisk(dir);
        break;
    case TWriteFault::FileSizeLimit: {
        // The signal's default action would kill the child; ignored, the write fails with EFBIG
        // and the writer can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. It bounds the size of regular files, so the report can
        // still pass through the pipe.
        limit.rlim_cur = WriteFaultRoom;
        setrlimit(RLIMIT_FSIZE, &limit);
        break;
    }
    case TWriteFault::ReadOnlyFile:
        // Mode 0444 stops opening the file for writing, but its folder stays writable, so
        // replacing it by a rename is still possible for the writer.
        if (::chmod(target.toLocal8Bit().constData(), 0444) != 0 || !dropFileCapabilities())
            report = QStringLiteral("cannot make the file read-only");
        break;
    case TWriteFault::ReadOnlyFolder:
        // Mode 0555 stops creating, renaming and removing entries in the folder, while a file
        // already in it can still be opened for writing.
        if (::chmod(folder.toLocal8Bit().constData(), 0555) != 0 || !dropFileCapabilities())
            report = QStringLiteral("cannot make the folder read-only");
        break;
    case TWriteFault::FileIsLink: {
        // The earlier file moves to a folder beside it; the target becomes a link to it.
        const QString elsewhere = QDir(dir).filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        const QString moved = QDir(elsewhere).filePath(QFileInfo(target).fileName());
        if (!QFile::rename(target, moved) || !QFile::link(moved, target))
            report = QStringLiteral("cannot make the file a link");
        break;
    }
    }
    // A text at this point means the fault could not be set up, so the writer does not run.
    if (!report.isEmpty())
        return 1;
    // Taken after the fault, so that the moved file and its link, for example, do not count as
    // changes.
    const QMap<QString, QByteArray> before = takeFiles(dir);
    QStringList problems;
    if (const QString found = write(dir); !found.isEmpty())
        problems << found;
    // Compared even when the writer reported a problem, so one run can show both, each on its own
    // line.
    if (const QString changed = compareFiles(before, takeFiles(dir)); !changed.isEmpty())
        problems << QStringLiteral("files changed: ") + changed;
    if (fault == TWriteFault::ReadOnlyFolder)
        ::chmod(folder.toLocal8Bit().constData(), 0755); // the parent removes the folder
    report = problems.join(u'\n');
    return report.isEmpty() ? 0 : 1;
}

} // namespace

const char *WriteFaultName(TWriteFault fault)
{
    switch (fault) {
    case TWriteFault::FullDisk:
        return "full small disk";
    case TWriteFault::FileSizeLimit:
        return "file-size limit";
    case TWriteFault::ReadOnlyFile:
        return "read-only file";
    case TWriteFault::ReadOnlyFolder:
        return "read-only folder";
    case TWriteFault::FileIsLink:
        return "the file a link";
    }
    return "";
}

QStringList WriteFaultCauses(TWriteFault fault)
{
    switch (fault) {
    case TWriteFault::FullDisk:
        return {QString::fromLocal8Bit(strerror(ENOSPC))};
    case TWriteFault::FileSizeLimit:
        return {QString::fromLocal8Bit(strerror(EFBIG))};
    case TWriteFault::ReadOnlyFile:
        return {QStringLiteral("not writable"), QString::fromLocal8Bit(strerror(EACCES))};
    case TWriteFault::ReadOnlyFolder:
        return {QString::fromLocal8Bit(strerror(EACCES)), QStringLiteral("lock file cannot be created")};
    case TWriteFault::FileIsLink:
        return {QStringLiteral("is a link")};
    }
    return {};
}

TWriteFaultRun RunUnderWriteFault(TWriteFault fault,
                                  const std::function<QString(const QString &dir)> &arrange,
                                  const std::function<QString(const QString &dir)> &write)
{
    // Only the parent removes the folder: the child leaves through _exit, which runs no
    // destructors.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {false, QStringLiteral("no scratch folder")};
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child < 0)
        return {false, QStringLiteral("no child process")};
    // The child keeps only the writing end. The alarm ends a hanging child after 120 seconds, and
    // the parent then reports the signal.
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(120);
        QString report;
        int code = 1;
        // A std::exception must not climb out of the child into the caller's stack, where a second
        // copy of the test program would go on. The code stays at 1 then.
        try {
            code = runChild(fault, scratch.path(), arrange, write, report);
        } catch (const std::exception &e) {
            report = QStringLiteral("the write threw: ") + QString::fromUtf8(e.what());
        }
        const QByteArray text = report.toUtf8();
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t n = ::write(channel[1], text.constData() + done, size_t(text.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(code);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[4096];
    // Ends when the last writing end is closed, which is why the parent has closed its own.
    // Reading comes before waitpid, because a report larger than the pipe's buffer would block the
    // child while the parent waited for it.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Converted once complete, so a character split between two reads stays whole.
    const QString report = QString::fromUtf8(text);
    if (WIFEXITED(status) && WEXITSTATUS(status) == SkipCode)
        return {true, report};
    if (!WIFEXITED(status))
        return {false, QStringLiteral("the child ended by signal %1 %2").arg(WTERMSIG(status)).arg(report)};
    // Without this, a failure with an empty report would look like a run without problems.
    if (WEXITSTATUS(status) != 0 && report.isEmpty())
        return {false, QStringLiteral("the child failed without a report")};
    return {false, report};
}

} // namespace testsupport
