/*
 * Runs the commands of the store tool: RunStoreTool picks one by the first argument, and the
 * command parses the rest and writes to the streams of StoreToolIo. Commands that read or change
 * an existing store reach it through StoreClient. Init and restore instead build a complete file
 * under a temporary name beside the store, and StorePlacement swaps it in while it holds the locks
 * that keep others out. Failures travel as exceptions up to RunStoreTool, which turns them into
 * the exit status: 2 with the usage text for a wrong command line, 1 for other failures.
 */
#include "broker/StoreTool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "broker/BrokerDataFolder.h"
#include "broker/EmbeddedStore.h"
#include "broker/EmbeddedStoreParts.h"
#include "broker/PasswordHash.h"
#include "broker/StoreClient.h"
#include "broker/StoreKinds.h"
#include "broker/StoreOwner.h"
#include "broker/StorePathVfs.h"
#include "broker/StoreSeed.h"
#include "broker/include/PasswordMask.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/base/UTF8Utils.h"

namespace
{

// The lower bound init applies to --hash-iterations. It is a variable because
// SetStoreToolMinimumIterations can replace it for the whole process.
int minimumIterations = passwordhash::ToolMinimumIterations;

// The text stops in the middle of its last sentence: whoever prints it has to append the stores
// folder, as both places in RunStoreTool do.
const char *const Usage =
    "usage:\n"
    "  sorvath-store init NAME [--demo] [--admin LOGIN] [--generate-password] [--if-missing] [--force]\n"
    "                          [--hash-iterations N]\n"
    "  sorvath-store restore NAME FILE\n"
    "  sorvath-store add-user NAME LOGIN [--name TEXT] [--parent ID] [--admin] [--complex-wbs]\n"
    "                          [--expires-days N] [--generate-password]\n"
    "  sorvath-store set-password NAME LOGIN [--expires-days N] [--generate-password]\n"
    "  sorvath-store set-setting NAME SETTING VALUE [--description TEXT]\n"
    "  sorvath-store list [NAME]\n"
    "  sorvath-store add-profile NAME PROFILE [--if-none]\n"
    "  sorvath-store serve NAME\n"
    "init creates the administrator LOGIN (default admin), with the demo data when --demo is given;\n"
    "--force replaces a store that no program has open. restore puts a copy of the store file FILE in\n"
    "place of the store NAME when no program has it open; never copy a file over a store in use.\n"
    "Passwords are read from standard input or the\n"
    "terminal unless --generate-password prints a new one. --expires-days 0 means the password never\n"
    "expires (default 90). --hash-iterations is at least 100000 (default 310000).\n"
    "add-profile writes the connection profile PROFILE for the store NAME into the program's user.qld;\n"
    "with --if-none only when the file holds no profile yet.\n"
    "serve owns the store NAME (or the store file at the absolute path NAME) for the programs that use it\n"
    "and ends two seconds after the last of them; the programs start it themselves.\n"
    "Stores live in ";

// Marks a mistake in the command line. RunStoreTool catches it ahead of the other exceptions and
// answers with the usage text and status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command line taken apart by parse: arguments without leading dashes in their order, the flags
// given, and the options that carry a value under their name with the dashes.
struct Options {
    QStringList positional;
    QStringList flags;
    QHash<QString, QString> values;
};

// Options and positional arguments may be mixed in any order. Only names in the two lists are
// accepted, so each command decides which options it knows; an argument with a single dash counts
// as positional.
Options parse(const QStringList &args, const QStringList &flagNames, const QStringList &valueNames)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            o.positional << a;
        } else if (flagNames.contains(a)) {
            o.flags << a;
        } else if (valueNames.contains(a)) {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(a).toStdString());
            // Takes the next argument as the value whatever it looks like: "--admin --demo" names
            // the administrator "--demo" and sets no flag. An option given twice keeps its last
            // value.
            o.values.insert(a, args[++i]);
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(a).toStdString());
        }
    }
    return o;
}

// The default is returned as it is, without a check against min. Text, a number too large for an
// int and a value below min are refused alike: with min 0, "90" passes while "-1" and "9x" throw.
int intOption(const Options &o, const QString &name, int def, int min)
{
    if (!o.values.contains(name))
        return def;
    bool ok = false;
    const int v = o.values.value(name).toInt(&ok);
    if (!ok || v < min)
        throw UsageError(
            QStringLiteral("%1 needs a whole number of at least %2").arg(name).arg(min).toStdString());
    return v;
}

// Turns a store name into its path, or throws when the name is not allowed. It does not look
// whether the store exists, so callers check that themselves.
QString storePath(const QString &name)
{
    const QString path = StorePathForServer(name);
    if (path.isEmpty())
        throw UsageError(QStringLiteral("invalid store name \"%1\": use letters, digits, '.', '_' and '-'")
                             .arg(name)
                             .toStdString());
    return path;
}

// The password of a command: generated (printed by the command once it took effect), or read.
QString obtainPassword(const Options &o, StoreToolIo &io, const QString &logon)
{
    // With the flag nothing is asked for, so the command also runs without a terminal or input.
    if (o.flags.contains(QStringLiteral("--generate-password")))
        return passwordhash::generatePassword();
    // The reader is optional: without one, the command fails just as it does when no password was
    // entered.
    std::optional<QString> pw =
        io.readPassword ? io.readPassword(QStringLiteral("Password for %1: ").arg(logon)) : std::nullopt;
    if (!pw || pw->isEmpty())
        throw UsageError("no password given (standard input, terminal or --generate-password)");
    return *pw;
}

// Shows only a password the tool made up itself; one the user entered is not written out again.
void printGenerated(const Options &o, StoreToolIo &io, const QString &logon, const QString &password)
{
    if (!o.flags.contains(QStringLiteral("--generate-password")))
        return;
    *io.out << "Password for " << logon << ": " << password << "\n";
    io.out->flush();
}

// The store of the name, reached through its owner as the programs reach it (the owner is started when none
// serves it); what its opening has to say is told once, on the error stream. A refusal of the store throws
// StoreError.
std::unique_ptr<StoreClient> reachExisting(const QString &name, StoreToolIo &io)
{
    const QString path = storePath(name);
    // Checked before the owner is reached, so that a mistyped name ends with the path that was
    // looked at instead of an attempt to open a store there.
    if (!QFileInfo::exists(path))
        throw std::runtime_error(
            QStringLiteral("there is no store \"%1\" (%2)").arg(name, path).toStdString());
    std::unique_ptr<StoreClient> store = StoreClient::open(path);
    if (const QString notice = store->takeNotice(); !notice.isEmpty()) {
        *io.err << "sorvath-store: " << notice << "\n";
        io.err->flush();
    }
    return store;
}

// No value means the password never expires, which 0 days asks for; negative numbers are refused
// by intOption. Otherwise the end is counted in UTC from now: 90 gives the same time of day ninety
// days on.
std::optional<QDateTime> expiry(const Options &o, int defDays)
{
    const int days = intOption(o, QStringLiteral("--expires-days"), defDays, 0);
    if (days == 0)
        return std::nullopt;
    return QDateTime::currentDateTimeUtc().addDays(days);
}

// Removes the journal files beside a store path and its sessions files.
void removeStoreSideFiles(const QString &path)
{
    // The store file itself stays. The sessions file sits beside it under its own path and can
    // have side files of its own, hence the second call.
    EmbeddedStore::removeSideFiles(path);
    const QString sessions = EmbeddedStore::sessionsPath(path);
    QFile::remove(sessions);
    EmbeddedStore::removeSideFiles(sessions);
}

// Takes the file and all that belongs to it; used for a temporary store that was not put in place.
void removeStoreFiles(const QString &path)
{
    QFile::remove(path);
    removeStoreSideFiles(path);
}

// Two minutes.
constexpr int SetUpWaitMs = 120000; // another init or restore of the same store, demo data included
// An owner the last command left serving ends once its idle time ran out and its log is in the file.
constexpr int OwnerEndWaitMs = StoreOwner::IdleMs + 3000;

// The hold of a command that puts a new file in place of a store: the lock file beside the store for the
// whole command and, when a store is there, the lock of its owner, its own exclusive lock and SQLite's.
class StorePlacement
{
public:
    StorePlacement(const QString &name, const QString &path) : m_name(name), m_path(path)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error(QStringLiteral("cannot create the folder %1")
                                         .arg(QFileInfo(path).absolutePath())
                                         .toStdString());
        const QByteArray lock = QFile::encodeName(path + QStringLiteral(".lock"));
        // The lock is on a separate file because the store file is replaced by another one: a lock
        // on the store would stay with the old file and keep nobody from the new one.
        m_setUpLock = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_setUpLock < 0)
            throw std::runtime_error(QStringLiteral("cannot create %1.lock").arg(path).toStdString());
        // The lock is tried without blocking every 20 ms, since a blocking flock has no time
        // limit. A lock held elsewhere and a call interrupted by a signal are tried again until
        // the deadline; any other error ends the wait at once.
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + SetUpWaitMs;
        while (::flock(m_setUpLock, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || QDateTime::currentMSecsSinceEpoch() >= until)
                throw std::runtime_error(
                    QStringLiteral("another sorvath-store is setting up \"%1\"; try again later")
                        .arg(name)
                        .toStdString());
            ::usleep(20000);
        }
        // Has to follow the lock: before it, a matching file could be the half-built store of a
        // set-up that is still running.
        removeLeftovers();
    }
    // Lets go in the reverse order of taking. The set-up lock goes last, so that the next init or
    // restore gets its turn only when the hold on the old store is gone.
    ~StorePlacement()
    {
        if (m_old) {
            // Ends the exclusive transaction of holdExisting, which wrote nothing. When none was
            // begun SQLite reports an error, which does not matter here.
            sqlite3_exec(m_old, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(m_old);
        }
        EmbeddedStore::releaseFileLock(m_storeLock);
        if (m_ownerLock >= 0)
            ::close(m_ownerLock);
        EmbeddedStore::releaseFileLock(m_setUpLock);
    }
    // A copy would close the same descriptors and the same connection a second time.
    StorePlacement(const StorePlacement &) = delete;
    StorePlacement &operator=(const StorePlacement &) = delete;

    // Keeps the store's owner out: none starts from now on, and one that serves the store is waited for as
    // long as it may be ending; when it serves on, a program uses the store.
    void holdOwner()
    {
        // Restore calls this before it copies and again through holdExisting; the second call
        // keeps the lock already held.
        if (m_ownerLock >= 0)
            return;
        QString why;
        // Waits up to 5000 ms: the 2000 ms an owner serves on after its last client, plus 3000 ms
        // for it to close the store.
        m_ownerLock = StoreOwner::lockOut(m_path, OwnerEndWaitMs, &why);
        // An empty text means an owner still serves the store; a filled one says why the lock file
        // could not be made.
        if (m_ownerLock < 0)
            throw why.isEmpty() ? inUse() : std::runtime_error(why.toStdString());
    }

    // Holds the store there now against every program: its owner by the owner's lock, a Sorvath program by
    // the store's lock, any other SQLite writer by SQLite's own lock, after the log was written into the
    // file.
    void holdExisting()
    {
        // The owner comes first: an idle one that is about to end still has the store open, and
        // the locks below would fail on it.
        holdOwner();
        int openError = 0;
        m_storeLock = EmbeddedStore::lockFile(m_path, true, 0, &openError);
        // openError tells a file that could not be opened from one whose lock is taken: the first
        // is reported with its cause, the second as a store in use.
        if (m_storeLock < 0 && openError != 0)
            throw std::runtime_error(QStringLiteral("this user cannot read the store file %1: %2")
                                         .arg(m_path, EmbeddedStore::fileErrorCause(m_path, openError))
                                         .toStdString());
        if (m_storeLock < 0 || EmbeddedStore::logIndexHeldElsewhere(m_path))
            throw inUse();
        // A SQLite file starts with 15 characters and a zero byte, and the literal's own
        // terminator makes up the sixteenth byte compared. A shorter or different file has no
        // SQLite lock to take, so the owner's lock and the store's lock are enough. The bytes are
        // read through the descriptor already held, because closing a second one would drop the
        // process's POSIX locks on the file.
        char head[16];
        if (::pread(m_storeLock, head, sizeof head, 0) != sizeof head ||
            std::memcmp(head, "SQLite format 3", sizeof head) != 0)
            return;
        // Going through the layer makes the connection count as a holder of the file, so that
        // storevfs::CloseDescriptor does not close a descriptor under it. A failed open can still
        // leave a handle in m_old, which the destructor closes.
        if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_old, SQLITE_OPEN_READWRITE,
                            storevfs::Name()) != SQLITE_OK)
            return;
        // Closing leaves the old files alone: nothing is checkpointed into a path that names the new store.
        sqlite3_db_config(m_old, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Gives a program that holds a lock for a moment a quarter of a second to finish before
        // the store counts as in use.
        sqlite3_busy_timeout(m_old, 250);
        // Only another program's lock makes the store busy: a damaged old store is replaced as any other.
        sqlite3_stmt *checkpoint = nullptr;
        // A failed prepare leaves its code in step, so the test below covers both calls.
        int step = sqlite3_prepare_v2(m_old, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr);
        if (step == SQLITE_OK)
            step = sqlite3_step(checkpoint);
        // The checkpoint reports being blocked in two ways: as an error code, or as a result row
        // whose first column is 1. The mask strips extended codes: 517 (SQLITE_BUSY_SNAPSHOT) &
        // 0xff is 5, SQLITE_BUSY. The column has to be read before the statement is finalized.
        bool busy = (step & 0xff) == SQLITE_BUSY || (step & 0xff) == SQLITE_LOCKED ||
                    (step == SQLITE_ROW && sqlite3_column_int(checkpoint, 0) != 0);
        sqlite3_finalize(checkpoint);
        // The transaction stays open until the destructor, so no other SQLite writer gets in while
        // the new file is put in place. After a blocked checkpoint it is not tried at all.
        const int rc = busy ? SQLITE_BUSY : sqlite3_exec(m_old, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        if (busy)
            throw inUse();
    }

    // Puts the complete file in place of the store (replacing one only when replace is set), with no
    // journal or sessions file of an earlier store beside it.
    void place(const QString &file, bool replace)
    {
        // Comes before the new file gets the store's name: an old log still lying there could
        // otherwise be taken for the log of the new store.
        removeStoreSideFiles(m_path);
        const QByteArray from = QFile::encodeName(file), to = QFile::encodeName(m_path);
        // A rename swaps the file in one step: a program that opens the path finds the old store
        // or the new one, not a gap or a partial file. It works as well when no store is there.
        if (replace) {
            if (::rename(from.constData(), to.constData()) != 0)
                throw std::runtime_error(
                    QStringLiteral("cannot move the new store to %1").arg(m_path).toStdString());
            return;
        }
        // Unlike a rename, link fails when the name is taken, so a store that appeared since the
        // caller looked is not overwritten.
        if (::link(from.constData(), to.constData()) != 0)
            throw std::runtime_error(
                errno == EEXIST
                    ? QStringLiteral("the store \"%1\" exists (%2)").arg(m_name, m_path).toStdString()
                    : QStringLiteral("cannot move the new store to %1").arg(m_path).toStdString());
        // After the link the file has two names; this takes away the temporary one and leaves the
        // store.
        QFile::remove(file);
    }

private:
    // Returns the exception instead of throwing it, so that holdOwner can choose between it and
    // another.
    std::runtime_error inUse() const
    {
        return std::runtime_error(QStringLiteral("store in use: a program has \"%1\" open; end it first")
                                      .arg(m_name)
                                      .toStdString());
    }

    // The files of a new store that a set-up ended abruptly left beside the store: no set-up runs now.
    void removeLeftovers()
    {
        const QFileInfo store(m_path);
        // Has to match the names uniqueTemp makes: 8 random bytes give the 16 hex digits. For a
        // store file main.sqlite it finds main.sqlite.new-0123456789abcdef and the same with -wal.
        // The file name is escaped so that its dots stand for dots only, and files of other stores
        // are left alone.
        const QRegularExpression leftover(QStringLiteral("^%1\\.new-[0-9a-f]{16}(-journal|-wal|-shm)?$")
                                              .arg(QRegularExpression::escape(store.fileName())));
        QDir folder = store.absoluteDir();
        // Hidden files are listed too, because a store name may begin with a dot.
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (leftover.match(name).hasMatch())
                folder.remove(name);
    }

    QString m_name, m_path;
    // -1 means not held. The set-up lock is held from the constructor on; the other two are taken
    // only on request.
    int m_setUpLock = -1, m_ownerLock = -1, m_storeLock = -1;
    // Set by holdExisting only, and null when the old file was not a SQLite database.
    sqlite3 *m_old = nullptr;
};

// A file name beside the store for a file that becomes the store when complete.
QString uniqueTemp(const QString &path)
{
    // The name stays in the store's folder because rename and link work only within one file
    // system.
    return path + QStringLiteral(".new-") + QString::fromLatin1(passwordhash::randomBytes(8).toHex());
}

// Creates a store with its administrator. The order matters: the command line is checked first,
// then the set-up lock is taken, then the existing store is looked at, and only then is a password
// asked for, so that nobody types one for a command that is refused.
int cmdInit(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {"--demo", "--generate-password", "--if-missing", "--force"},
                            {"--admin", "--hash-iterations"});
    if (o.positional.size() != 1)
        throw UsageError("init needs exactly one store name");
    const QString name = o.positional.first();
    const QString path = storePath(name);
    const int iterations =
        intOption(o, QStringLiteral("--hash-iterations"), passwordhash::DefaultIterations, minimumIterations);
    const bool demo = o.flags.contains(QStringLiteral("--demo"));
    const bool force = o.flags.contains(QStringLiteral("--force"));
    // The length counts UTF-16 units, and a name of blanks only is refused as an empty one is.
    const QString admin = o.values.value(QStringLiteral("--admin"), QStringLiteral("admin"));
    if (admin.trimmed().isEmpty() || admin.size() > 64)
        throw UsageError("--admin needs a log-on name of 1 to 64 characters");
    // Held for the whole command: a second init of the same store waits for this one.
    StorePlacement placement(name, path);
    // Looked at only under the set-up lock: of two inits with --if-missing started together, the
    // second waits, then finds the finished store and returns 0.
    if (QFileInfo::exists(path)) {
        if (o.flags.contains(QStringLiteral("--if-missing")))
            return 0; // the store is there: nothing to say, as on every start of the program
        if (!force) {
            *io.err << "sorvath-store: the store \"" << name << "\" exists (" << path
                    << "); use --force to replace it\n";
            return 1;
        }
        // From here until placement goes out of scope, the old store is held against other
        // programs.
        placement.holdExisting();
    }
    QString password = obtainPassword(o, io, admin);
    // Runs on each way out of the function, exceptions included.
    const auto wipe = qScopeGuard([&] { passwordhash::wipe(password); });
    const QString temp = uniqueTemp(path);
    // Until the file is in place, any failure removes the unfinished store with its side files.
    auto dropTemp = qScopeGuard([&] { removeStoreFiles(temp); });
    {
        // The block ends the store object before place moves the file, so that nothing has it open
        // under the temporary name any more.
        auto store = EmbeddedStore::create(temp, iterations);
        // One transaction for all rows: a failure while seeding leaves no partly filled store.
        store->inTransaction([&] {
            SeedBaseData(*store);
            // The demo administrator's password expires after 90 days, set in SeedDemoData; the
            // one of a plain store does not expire.
            if (demo)
                SeedDemoData(*store, admin, password);
            else
                store->addUser(admin, QString(), QString(), storekinds::AdministrationRight,
                               storekinds::ExtendedRight, password, std::nullopt);
        });
    }
    // With --force a rename is used even when there was no store; without it an existing store
    // makes this throw.
    placement.place(temp, force);
    dropTemp.dismiss();
    *io.out << "Created store \"" << name << "\" at " << path << (demo ? " with demo data" : "")
            << " and the administrator \"" << admin << "\"\n";
    printGenerated(o, io, admin, password);
    return 0;
}

// Copies the file to a new file to, which only this user may read and write; a failure names its cause (a
// full disk among them), and the store keeps the file it has.
void copyFile(const QString &from, const QString &to, const QString &store)
{
    // The error number is handed over as an argument, so it is read before the building of the
    // message can change errno.
    const auto failed = [&](const QString &what, const QString &file, int error) {
        return std::runtime_error(QStringLiteral("cannot %1 %2: %3; the store \"%4\" is left as it was")
                                      .arg(what, file, EmbeddedStore::fileErrorCause(file, error), store)
                                      .toStdString());
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw failed(QStringLiteral("read"), from, errno);
    // The file may be a store that a connection of this process has open, and a plain close would
    // drop that connection's locks. The target below is newly made, so a plain close does for it.
    const auto closeIn = qScopeGuard([in] { storevfs::CloseDescriptor(in); });
    // O_EXCL makes the call fail when the name exists, so the copy cannot end up in someone else's
    // file.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        throw failed(QStringLiteral("create"), to, errno);
    const auto closeOut = qScopeGuard([out] { ::close(out); });
    // Copies in pieces of 1 MiB, so memory use does not grow with the store.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw failed(QStringLiteral("read"), from, errno);
        if (n == 0)
            break;
        // A write may take fewer bytes than offered: if 600 of 1000 are taken, the next round
        // offers the remaining 400 from offset 600.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, chunk.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                throw failed(QStringLiteral("write"), to, errno);
            done += w;
        }
    }
    // Brings out write errors the system had held back while the old store is still in place, and
    // gets the data onto the disk before the file takes the store's name.
    if (::fsync(out) != 0)
        throw failed(QStringLiteral("write"), to, errno);
}

// Puts a copy of a store file in place of a store that no program has open.
int cmdRestore(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {}, {});
    if (o.positional.size() != 2)
        throw UsageError("restore needs a store name and a store file");
    const QString name = o.positional[0], file = o.positional[1];
    const QString path = storePath(name);
    if (!QFileInfo(file).isFile())
        throw std::runtime_error(QStringLiteral("there is no file %1").arg(file).toStdString());
    // A log with content holds changes the file alone lacks. A missing or an empty one has size 0
    // and passes.
    for (const char *suffix : {"-wal", "-journal"})
        if (QFileInfo(file + QLatin1String(suffix)).size() > 0)
            throw std::runtime_error(QStringLiteral("%1 has a journal beside it (%1%2): it is not a complete "
                                                    "copy of a store")
                                         .arg(file, QLatin1String(suffix))
                                         .toStdString());
    // Checked before any lock is taken, so an unusable file disturbs neither the store nor its
    // owner.
    if (const auto reason = EmbeddedStore::unusableReason(file, true))
        throw std::runtime_error(
            QStringLiteral("%1 is not a usable store: %2").arg(file, *reason).toStdString());
    StorePlacement placement(name, path);
    if (QFileInfo::exists(path))
        placement.holdOwner(); // before the copy: a store in use is left at once
    const QString temp = uniqueTemp(path);
    auto dropTemp = qScopeGuard([&] { removeStoreFiles(temp); });
    copyFile(file, temp, name);
    // The copy is judged on its own, since the source can change while it is being read.
    if (const auto reason = EmbeddedStore::unusableReason(temp, false))
        throw std::runtime_error(
            QStringLiteral("the copy %1 is not usable: %2").arg(temp, *reason).toStdString());
    // The old store's own locks are taken only now, after the slow part. The path is looked at
    // again because the first look was before the copy.
    if (QFileInfo::exists(path))
        placement.holdExisting();
    placement.place(temp, true);
    dropTemp.dismiss();
    *io.out << "Restored store \"" << name << "\" at " << path << " from " << file << "\n";
    return 0;
}

int cmdAddUser(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {"--admin", "--complex-wbs", "--generate-password"},
                            {"--name", "--parent", "--expires-days"});
    if (o.positional.size() != 2)
        throw UsageError("add-user needs a store name and a log-on name");
    // The options are checked before the store is reached, so a wrong command line does not start
    // an owner.
    const auto expires = expiry(o, 90);
    const QString logon = o.positional[1];
    const QString name = o.values.value(QStringLiteral("--name"));
    try {
        // The rules the store keeps for every element name, checked before a password is made.
        storeparts::checkName(name.isEmpty() ? logon : name);
    } catch (const StoreError &e) {
        // Turned into a usage error: the name came from the command line, so it ends with status 2
        // rather than as a failure of the store.
        throw UsageError(QStringLiteral("invalid user name: %1").arg(e.detail).toStdString());
    }
    // The limit is in bytes, not characters: "ä" takes two.
    if (Utf8Length(name) > storeparts::MaxNameBytes)
        throw UsageError(QStringLiteral("a user's name (--name) has at most %1 bytes of UTF-8")
                             .arg(storeparts::MaxNameBytes)
                             .toStdString());
    auto store = reachExisting(o.positional[0], io);
    // This and the look at the parent come before the password, so that it is asked for only when
    // the user can be added.
    if (store->hasUser(logon))
        throw std::runtime_error(QStringLiteral("the log-on name \"%1\" is taken").arg(logon).toStdString());
    const QString parent = o.values.value(QStringLiteral("--parent"));
    if (!parent.isEmpty() && !store->element(parent))
        throw std::runtime_error(
            QStringLiteral("there is no element %1 to put the user under").arg(parent).toStdString());
    QString password = obtainPassword(o, io, logon);
    const auto wipe = qScopeGuard([&] { passwordhash::wipe(password); });
    // A right that was not asked for is passed as 0.
    store->addUser(logon, name, parent,
                   o.flags.contains(QStringLiteral("--admin")) ? storekinds::AdministrationRight : 0,
                   o.flags.contains(QStringLiteral("--complex-wbs")) ? storekinds::ExtendedRight : 0,
                   password, expires);
    *io.out << "Added user \"" << logon << "\"\n";
    printGenerated(o, io, logon, password);
    return 0;
}

int cmdSetPassword(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {"--generate-password"}, {"--expires-days"});
    if (o.positional.size() != 2)
        throw UsageError("set-password needs a store name and a log-on name");
    // The expiry is set anew with each password: leaving the option out gives 90 days from now,
    // also for a user whose password did not expire before.
    const auto expires = expiry(o, 90);
    auto store = reachExisting(o.positional[0], io);
    const QString logon = o.positional[1];
    if (!store->hasUser(logon))
        throw std::runtime_error(
            QStringLiteral("no user with the log-on name \"%1\"").arg(logon).toStdString());
    QString password = obtainPassword(o, io, logon);
    const auto wipe = qScopeGuard([&] { passwordhash::wipe(password); });
    store->setPassword(logon, password, expires);
    *io.out << "Password of \"" << logon << "\" set\n";
    printGenerated(o, io, logon, password);
    return 0;
}

// Settings the program reads; the broker never writes them.
int cmdSetSetting(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {}, {"--description"});
    if (o.positional.size() != 3)
        throw UsageError("set-setting needs a store name, a setting name and a value");
    const QString key = o.positional[1], value = o.positional[2];
    static const QRegularExpression keyRule(QStringLiteral("^[A-Z0-9_]{1,64}$"));
    if (!keyRule.match(key).hasMatch())
        throw UsageError("a setting name has 1 to 64 capital letters, digits and '_'");
    bool ok = false;
    // The conversion on the left sets ok before the right side reads it. "0", "-5" and "abc" are
    // all refused.
    if (key == u"SESSION_IDLE_HOURS" && (value.toInt(&ok) <= 0 || !ok))
        throw UsageError("SESSION_IDLE_HOURS needs a whole number of at least 1");
    if (key == u"REPOSITORY_TYPE" && value != u"1" && value != u"2")
        throw UsageError("REPOSITORY_TYPE is 1 or 2 (2: complex repository)");
    if (key == u"PASSWORD_MASK" && !PasswordMaskUsable(value))
        throw UsageError(
            QStringLiteral("a password mask has at most %1 characters (the longest password) and "
                           "no control characters")
                .arg(MaxPasswordBytes)
                .toStdString());
    // The mask is passed as value and description alike, so a differing description would leave
    // two masks in one row.
    if (key == u"PASSWORD_MASK" && o.values.contains(QStringLiteral("--description")) &&
        o.values.value(QStringLiteral("--description")) != value)
        throw UsageError("the password mask is kept in the description: give the same --description or none");
    auto store = reachExisting(o.positional[0], io);
    // Null when the setting does not exist yet. Otherwise its description is kept unless a new one
    // is given, so changing a value does not lose the explanation.
    const RowPtr old = store->setting(key);
    // The password mask is read from the description; the value follows it.
    QString description = old ? old->value(QStringLiteral("DESCRIPTION")) : QString();
    if (o.values.contains(QStringLiteral("--description")))
        description = o.values.value(QStringLiteral("--description"));
    else if (key == u"PASSWORD_MASK")
        description = value;
    store->setSetting(key, value, description);
    *io.out << "Setting " << key << " of \"" << o.positional[0] << "\" set\n";
    return 0;
}

int cmdList(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {}, {});
    if (o.positional.size() > 1)
        throw UsageError("list takes at most one store name");
    if (o.positional.isEmpty()) {
        const QDir dir(BrokerDataFolder() + QStringLiteral("stores"));
        // A folder that does not exist gives an empty list, the same as one without stores.
        const QFileInfoList stores =
            dir.entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files | QDir::Hidden, QDir::Name);
        if (stores.isEmpty())
            *io.out << "No stores in " << dir.path() << "\n";
        // Only the last suffix is cut off: a.b.sqlite is listed as a.b, the name the other
        // commands take.
        for (const QFileInfo &f : stores)
            *io.out << f.completeBaseName() << "\n";
        return 0;
    }
    auto store = reachExisting(o.positional.first(), io);
    // One snapshot of the store as it is at the path now.
    if (const auto displaced = store->readingDisplacement())
        throw std::runtime_error(displaced->toStdString());
    // The count and the users are read before endRead, so that they describe the same state of the
    // store.
    const qint64 elements = store->elementCount();
    const QList<EmbeddedStore::UserInfo> users = store->users();
    // Ends the read before anything is printed: a slow reader of the output does not keep it open.
    store->endRead();
    *io.out << "elements: " << elements << "\n";
    for (const EmbeddedStore::UserInfo &u : users) {
        *io.out << u.logonName << "\t" << u.name << "\t" << u.id
                << "\tadmin=" << ((u.clearance1 & storekinds::AdministrationRight) ? "yes" : "no")
                << "\tcomplex-wbs=" << ((u.clearance6 & storekinds::ExtendedRight) ? "yes" : "no")
                << "\texpires="
                << (u.expires ? u.expires->toUTC().toString(Qt::ISODate) : QStringLiteral("never")) << "\n";
    }
    return 0;
}

// A connection profile of the program (user.qld in the data folder) whose server is the store.
int cmdAddProfile(const QStringList &args, StoreToolIo &io)
{
    const Options o = parse(args, {"--if-none"}, {});
    if (o.positional.size() != 2)
        throw UsageError("add-profile needs a store name and a profile name");
    const QString store = o.positional[0], profile = o.positional[1].trimmed();
    // Called only for its check of the name; the store itself need not exist yet.
    storePath(store);
    // These characters would break the line in the ini file, where '=' ends the key and brackets
    // mark a section.
    static const QRegularExpression profileRule(QStringLiteral("^[^=\\[\\]\\r\\n,]{1,64}$"));
    if (!profileRule.match(profile).hasMatch() || profile.compare(u"Default", Qt::CaseInsensitive) == 0)
        throw UsageError(
            "a profile name has 1 to 64 characters without '=', '[', ']', ',' or a line break and is "
            "not \"Default\"");
    const QString section = QStringLiteral("Server_Settings");
    const QString file = BrokerDataFolder() + QStringLiteral("user.qld");
    try {
        QDir().mkpath(BrokerDataFolder());
        // Set inside the callback, under the file's lock: looking for profiles and writing one
        // belong together, or two starts at once could both find none and both write.
        bool none = true;
        // Only the profile's line changes: the file's other lines stay byte for byte.
        TIniFile::UpdateLocked(file, [&](TIniFile &ini) {
            none = ini.ReadSection(section).isEmpty();
            if (none || !o.flags.contains(QStringLiteral("--if-none")))
                ini.WriteString(section, profile, store + QStringLiteral(",http,VARKONQVN71,,,"));
        });
        // A profile that is already there is no failure: the command ends quietly with 0 and
        // without the message that one was written.
        if (!none && o.flags.contains(QStringLiteral("--if-none")))
            return 0;
    } catch (const EInOutError &e) {
        // Passed on as a standard exception, so it ends with status 1 like other failures.
        throw std::runtime_error(e.message().toStdString());
    }
    *io.out << "Profile \"" << profile << "\" for the store \"" << store << "\" written to " << file << "\n";
    return 0;
}

} // namespace

int RunStoreTool(const QStringList &args, StoreToolIo &io)
{
    try {
        if (args.isEmpty())
            throw UsageError("no command given");
        const QString cmd = args.first();
        const QStringList rest = args.mid(1);
        if (cmd == u"init")
            return cmdInit(rest, io);
        if (cmd == u"restore")
            return cmdRestore(rest, io);
        if (cmd == u"add-user")
            return cmdAddUser(rest, io);
        if (cmd == u"set-password")
            return cmdSetPassword(rest, io);
        if (cmd == u"set-setting")
            return cmdSetSetting(rest, io);
        if (cmd == u"list")
            return cmdList(rest, io);
        if (cmd == u"add-profile")
            return cmdAddProfile(rest, io);
        if (cmd == u"serve") {
            if (rest.size() != 1)
                throw UsageError("serve needs a store name");
            // A leading slash cannot be part of a store name, so it marks a path, which is used as
            // it is.
            return RunStoreOwner(rest.first().startsWith(u'/') ? rest.first() : storePath(rest.first()));
        }
        if (cmd == u"--help" || cmd == u"help") {
            *io.out << Usage << BrokerDataFolder() << "stores/\n";
            return 0;
        }
        // Caught just below, so an unknown command also gets the usage text.
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(cmd).toStdString());
    } catch (const UsageError &e) {
        *io.err << "sorvath-store: " << e.what() << "\n" << Usage << BrokerDataFolder() << "stores/\n";
        // This handler has to stand before the one for std::exception, from which UsageError
        // derives; behind it, a wrong command line would end with 1 and no usage text.
        return 2;
    } catch (const std::exception &e) {
        *io.err << "sorvath-store: " << e.what() << "\n";
        return 1;
    } catch (const StoreError &e) {
        // A read of the store that failed (a damaged or unreadable file).
        *io.err << "sorvath-store: "
                << (e.detail.isEmpty() ? QStringLiteral("server message %1").arg(e.code) : e.detail) << "\n";
        return 1;
    }
}

// Removes one line end at most: "abc\r\n" becomes "abc", while "abc\n\n" keeps its first "\n". The
// pair is tested first because otherwise only its "\n" would go and the "\r" would stay as part of
// the line.
QString StripLineEnd(QString line)
{
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    else if (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// Applies to later init commands in this process. Only a given --hash-iterations is compared with
// it, not the default.
void SetStoreToolMinimumIterations(int iterations)
{
    minimumIterations = iterations;
}
