/*
 * Keeps the names and files of saved layouts in two ini lists, a global and a local one, which
 * several sessions may write. Load reads both into Rows and remembers what it read as a baseline;
 * AddItem and DeleteItem change Rows but not the lists on disk. WriteList re-reads a list under
 * its lock, merges the session's differences from the baseline into it and takes the result as the
 * new baseline. Local rows carry a prefix in Rows that their stored names lack. Load has to come
 * first, since it sets the folder and section that the paths and keys are built from.
 */
#include "platform/treelistbase/TdxLayoutListStore.h"

#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLockFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <optional>

// The name the default layout has in the files. In Rows it appears as DefaultText, and
// sessionEntries and storedCurrent turn it back before writing.
const QString TdxLayoutListStore::DefaultLiteral = QStringLiteral("Default Layout");

namespace
{

// Row n is stored under two numbered keys, for example CustomLayoutItem0 and
// CustomLayoutItemFileName0. The spelling is part of the file format: with another CountKey,
// CheckEntries would reject the lists already on disk for having no count.
const QString CountKey = QStringLiteral("LayoutItemCout");
const QString NameKey = QStringLiteral("CustomLayoutItem");
const QString FileKey = QStringLiteral("CustomLayoutItemFileName");

// Why a lock file cannot be made where QLockFile gives no reason: the failure of making it here.
QString lockFileFailure(const QString &lockFile)
{
    // NewOnly makes the open fail if the file exists, so a lock file that another session has
    // created meanwhile is not overwritten.
    QFile probe(lockFile);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    // Creating a file can succeed where writing to it fails, as on a full disk, so two bytes are
    // written and flushed as well.
    const bool written = probe.write("0\n") == 2 && probe.flush();
    const QString reason = written ? QStringLiteral("cause unknown") : probe.errorString();
    probe.close();
    probe.remove();
    return reason;
}

// A row of a list as sessions tell it apart: its file and its name (letter case ignored), so that rows
// sharing a file stay two rows.
QString rowKey(const TdxLayoutListStore::Row &row)
{
    // StoredFileName rejects control characters, so the NUL cannot be part of a stored file name
    // and marks clearly where the file ends and the name begins.
    return row.File + QChar(u'\0') + row.Name.toCaseFolded();
}

QString withoutTrailingDelimiter(QString path)
{
    // The length test keeps a lone "/" from becoming an empty path; "/data//" becomes "/data".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

} // namespace

// Swaps the last occurrence of the global folder for the local one and returns other paths
// unchanged. With "Common" and "Own", "/data/Common/Layouts" is cut at position 5, the 7
// characters of "/Common" are skipped, and "/data/Own/Layouts" results.
QString TdxLayoutListStore::MapLayoutPath(const QString &path, const QString &globalFolder,
                                          const QString &localFolder)
{
    const QString g = QLatin1Char('/') + globalFolder;
    const qsizetype at = path.lastIndexOf(g);
    if (at < 0)
        return path;
    return path.left(at) + QLatin1Char('/') + localFolder + path.mid(at + g.size());
}

// Reduces a stored value to its last path component, so that joined to a layout folder it names an
// entry directly in that folder. "old\sub/a.qld" gives "a.qld"; "sub/" and ".." give an empty
// string, which makes ReadEntries skip the row.
QString TdxLayoutListStore::StoredFileName(const QString &stored)
{
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    const QString part = stored.mid(cut + 1);
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return {};
    for (QChar c : part)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    return part;
}

std::vector<TdxLayoutListStore::Row> TdxLayoutListStore::ReadEntries(const TIniFile &ini,
                                                                     const QString &listSection)
{
    // A count far above the keys present stops at the keys there are.
    const int count =
        std::min(ini.ReadInteger(listSection, CountKey, 0), int(ini.ReadSection(listSection).size()));
    // Rows lacking a name or a usable file are skipped, so the result may be shorter than the
    // count. If row 1 of three is unusable, two entries come back, and the next WriteEntries
    // numbers them 0 and 1.
    std::vector<Row> entries;
    for (int n = 0; n < count; ++n) {
        const QString name = ini.ReadString(listSection, NameKey + QString::number(n), QString());
        const QString file =
            StoredFileName(ini.ReadString(listSection, FileKey + QString::number(n), QString()));
        if (!name.isEmpty() && !file.isEmpty())
            entries.push_back({name, file});
    }
    return entries;
}

// Throws instead of returning an empty list, so that applyChanges cannot take a damaged list for
// an empty one and write over it. An empty section passes, which is the state of a new list.
void TdxLayoutListStore::CheckEntries(const TIniFile &ini, const QString &listSection)
{
    if (!ini.IsText())
        throw EInOutError(TIniFile::NotTextMessage(ini.FileName()));
    // The count is written after the rows: rows without a count that reads are a list cut short.
    if (ini.ReadSection(listSection).isEmpty())
        return;
    // The default of -1 tells a missing or unreadable count from a stored 0, which is a valid
    // empty list.
    if (ini.ReadInteger(listSection, CountKey, -1) < 0)
        throw EInOutError(
            QStringLiteral("The layout list \"%1\" is damaged: its rows have no count that can be read. "
                           "It is left as it is; no layout of it is listed.")
                .arg(ini.FileName()));
}

TdxLayoutListLock::TdxLayoutListLock(const QString &listFile, int waitMs)
    : m_lock(std::make_unique<QLockFile>(listFile + QStringLiteral(".lock")))
{
    // An uncontended lock is taken without a busy cursor and without running the event loop.
    if (m_lock->tryLock(0))
        return;
    // Only a lock that is held is waited for. Other errors, such as a folder without write
    // permission, go straight to the last throw.
    if (m_lock->error() == QLockFile::LockFailedError && waitMs > 0) {
        // Held by another session: wait with a busy cursor, painting and timers going on.
        const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (gui)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on the early return inside the loop as well as when the wait runs
        // out, before the message is built.
        const auto restore = qScopeGuard([gui] {
            if (gui)
                QGuiApplication::restoreOverrideCursor();
        });
        QElapsedTimer waited;
        waited.start();
        while (m_lock->error() == QLockFile::LockFailedError && waited.elapsed() < waitMs) {
            // User input is held back, but timers and other events are handled here, so their code
            // may run while the caller is still in the middle of a write.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            // Each try lasts at most 100 ms, cut to the time left: with waitMs 250 and 200 ms gone
            // it waits 50. The lower bound of 0 matters because handling events may overrun the
            // limit, and QLockFile waits without end on a negative timeout.
            if (m_lock->tryLock(int(std::min<qint64>(100, std::max<qint64>(0, waitMs - waited.elapsed())))))
                return;
        }
    }
    const QString lockFile = listFile + QStringLiteral(".lock");
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        const QString holder =
            m_lock->getLockInfo(&pid, &host, &application)
                ? QStringLiteral("process %1 (\"%2\") on the machine \"%3\"").arg(pid).arg(application, host)
                : QStringLiteral("another session");
        throw EInOutError(
            QStringLiteral("The layout list \"%1\" is being written by another session: its lock "
                           "file \"%2\" is held by %3 and was not released within %4 s. "
                           "Nothing was written.")
                .arg(listFile, lockFile, holder)
                .arg(waitMs / 1000.0, 0, 'g', 3));
    }
    throw EInOutError(
        QStringLiteral("Cannot write file \"%1\". Its lock file cannot be created (\"%2\": %3). "
                       "Nothing was written.")
            .arg(listFile, lockFile, lockFileFailure(lockFile)));
}

// Destroying the QLockFile releases the lock, so the list stays locked as long as this object
// lives.
TdxLayoutListLock::~TdxLayoutListLock() = default;

void TdxLayoutListStore::WriteEntries(TIniFile &ini, const QString &listSection,
                                      const std::vector<Row> &entries)
{
    // Without the erase, a list that has become shorter would keep the numbered keys of its former
    // last rows.
    ini.EraseSection(listSection);
    int n = 0;
    for (const Row &entry : entries) {
        ini.WriteString(listSection, NameKey + QString::number(n), entry.Name);
        ini.WriteString(listSection, FileKey + QString::number(n), entry.File);
        ++n;
    }
    ini.WriteInteger(listSection, CountKey, n);
}

QString TdxLayoutListStore::LocalListFile() const
{
    const QString localDir = LocalDir();
    // When both kinds of layout share one folder, the prefix keeps the local list off the plain
    // ListFileName. cleanPath lets "/data/./x" and "/data/x" count as the same folder.
    if (QDir::cleanPath(localDir) == QDir::cleanPath(LayoutDir))
        return localDir + QStringLiteral("/Local_") + ListFileName;
    return localDir + QLatin1Char('/') + ListFileName;
}

// Number 0000 is reserved: NewLayoutFileNumber yields 0001 to 9998, so a new layout does not get
// this file.
QString TdxLayoutListStore::DefaultFile() const
{
    return LayoutDir + QLatin1Char('/') + Section + QStringLiteral("_Layout_0000.qld");
}

bool TdxLayoutListStore::IsDefault(const QString &name) const
{
    return name.compare(DefaultText, Qt::CaseInsensitive) == 0 ||
           name.compare(DefaultLiteral, Qt::CaseInsensitive) == 0;
}

QString TdxLayoutListStore::RefusedFileReason(const QString &file)
{
    if (QFileInfo(file).isSymLink())
        return QStringLiteral("The layout file \"%1\" is a link and is not used.").arg(file);
    return {};
}

// False means that a setting is missing, with error left untouched. An unreadable list still gives
// true: its message goes to error and its rows are simply absent. ListFileName must be set before
// the call.
bool TdxLayoutListStore::Load(const QString &directory, const QString &section, const QString &itemId,
                              QString *error)
{
    LayoutDir = withoutTrailingDelimiter(directory);
    Section = section;
    ItemId = itemId;
    if (ListFileName.isEmpty() || Section.isEmpty() || ItemId.isEmpty() || LayoutDir.isEmpty())
        return false;
    readLists();
    if (error) {
        QStringList messages;
        for (const QString &m : {GlobalListError, LocalListError})
            if (!m.isEmpty())
                messages << m;
        *error = messages.join(u'\n');
    }
    return true;
}

void TdxLayoutListStore::readLists()
{
    const QString listSection = Section + QStringLiteral("_Layout");
    const QString currentKey = Section + QLatin1Char('_') + ItemId;
    // Each list is read on its own, so a failure in one empties that list and leaves the other
    // usable.
    const auto read = [&](const QString &file, QString &error) {
        ListState state;
        error.clear();
        try {
            if (const QString refused = RefusedFileReason(file); !refused.isEmpty())
                throw EInOutError(refused);
            const TIniFile ini(file);
            CheckEntries(ini, listSection);
            state.Entries = ReadEntries(ini, listSection);
            state.Current = ini.ReadString(Section, currentKey, QString());
        } catch (const EInOutError &e) {
            error = e.message();
            // The exception can come after some fields were filled; a half-read state must not
            // become the baseline.
            state = {};
        }
        return state;
    };
    m_readGlobal = read(GlobalListFile(), GlobalListError);
    m_readLocal = read(LocalListFile(), LocalListError);
    setRows(m_readGlobal, m_readLocal);
    CurrentName = m_readGlobal.Current.isEmpty() ? DefaultText : m_readGlobal.Current;
    if (CurrentName == DefaultLiteral)
        CurrentName = DefaultText;
    // A current name in the local list wins over the global one. That is why storedCurrent gives
    // the local list an empty name when a global layout is current.
    if (!m_readLocal.Current.isEmpty())
        CurrentName = LocalPrefix + m_readLocal.Current;
    NewName = CurrentName;
}

// Builds the display order: local rows newest first, then the default, then the other global rows.
// Stored local rows a, b and global rows X, Default Layout, Y become b, a, the default, X, Y, with
// the prefix added to b and a. The default is inserted at firstGlobal, so its place in the file
// does not matter.
void TdxLayoutListStore::setRows(const ListState &global, const ListState &local)
{
    std::vector<Row> rows;
    rows.reserve(global.Entries.size() + local.Entries.size());
    const QString localDir = LocalDir();
    for (auto e = local.Entries.rbegin(); e != local.Entries.rend(); ++e)
        rows.push_back({LocalPrefix + e->Name, localDir + QLatin1Char('/') + e->File, true});
    const size_t firstGlobal = rows.size();
    for (const Row &e : global.Entries) {
        const QString path = LayoutDir + QLatin1Char('/') + e.File;
        if (e.Name.compare(DefaultLiteral, Qt::CaseInsensitive) == 0)
            rows.insert(rows.begin() + qsizetype(firstGlobal), {DefaultText, path, false});
        else
            rows.push_back({e.Name, path, false});
    }
    Rows = std::move(rows);
}

// An exact match wins even if a row differing in letter case comes earlier. With rows "abc" and
// "ABC", "ABC" finds 1 and "Abc" finds 0.
int TdxLayoutListStore::IndexOf(const QString &name) const
{
    int found = -1;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (Rows[i].Name == name)
            return int(i);
        // A local name never finds a global row spelled with the prefix in another case, nor the reverse.
        if (found < 0 && IsLocal(Rows[i].Name) == IsLocal(name) &&
            Rows[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            found = int(i);
    }
    return found;
}

bool TdxLayoutListStore::IsStorableName(const QString &storedName)
{
    if (storedName.trimmed().isEmpty())
        return false;
    for (qsizetype i = 0; i < storedName.size(); ++i) {
        const QChar c = storedName[i];
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f)
            return false;
        // A lone surrogate has no UTF-8 form: the file would hold "?" in its place.
        if (c.isHighSurrogate() && i + 1 < storedName.size() && storedName[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

QString TdxLayoutListStore::FileOf(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? QString() : Rows[size_t(i)].File;
}

QString TdxLayoutListStore::NewLayoutFileNumber() const
{
    // bounded() excludes its upper limit. The clamp below is for numbers supplied by Random: 0
    // becomes "0001" and 12000 becomes "9998", while 42 is padded to "0042".
    const int n = Random ? Random() : int(QRandomGenerator::global()->bounded(1, 9999));
    return QStringLiteral("%1").arg(std::clamp(n, 1, 9998), 4, 10, QLatin1Char('0'));
}

// Adds the row in memory and returns its index; the layout file itself is not created here. The
// default goes to index 0 with its fixed file, whatever index was asked for.
int TdxLayoutListStore::AddItem(const QString &name, int index)
{
    if (IsDefault(name)) {
        Rows.insert(Rows.begin(), {DefaultText, DefaultFile(), false});
        return 0;
    }
    const QString directory = IsLocal(name) ? LocalDir() : LayoutDir;
    if (IsLocal(name))
        QDir().mkpath(directory);
    QSet<QString> listed;
    for (const Row &r : Rows)
        listed.insert(r.File);
    QString file;
    // Numbers of files on disk and of listed rows are both taken.
    do
        file = directory + QLatin1Char('/') + Section + QStringLiteral("_Layout_") + NewLayoutFileNumber() +
               QStringLiteral(".qld");
    while (QFile::exists(file) || listed.contains(file));
    // An index outside the list appends: with 3 rows, both -1 and 4 become 3.
    if (index < 0 || index > int(Rows.size()))
        index = int(Rows.size());
    Rows.insert(Rows.begin() + index, {name, file, IsLocal(name)});
    return index;
}

int TdxLayoutListStore::DeleteItem(const QString &name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return -1;
    // The path is copied and the row erased before the file is removed, because RemovableFile
    // refuses a file that a row still lists.
    const QString file = Rows[size_t(i)].File;
    Rows.erase(Rows.begin() + i);
    RemoveLayoutFile(file);
    return i;
}

// Tells whether deleting the file would hurt nothing this store uses: not a list, not a list's
// lock file and not the file of a remaining row. Paths are compared in absolute, cleaned form, so
// a relative spelling of the same file is recognised.
bool TdxLayoutListStore::RemovableFile(const QString &file) const
{
    if (file.isEmpty())
        return false;
    const auto canonical = [](const QString &path) {
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    };
    const QString path = canonical(file);
    const auto same = [&](const QString &other) { return canonical(other) == path; };
    for (const QString &list : {GlobalListFile(), LocalListFile()})
        if (same(list) || same(list + QStringLiteral(".lock")))
            return false;
    return std::none_of(Rows.begin(), Rows.end(), [&](const Row &r) { return same(r.File); });
}

void TdxLayoutListStore::RemoveLayoutFile(const QString &file) const
{
    if (RemovableFile(file))
        QFile::remove(file);
}

bool TdxLayoutListStore::currentIsLocal() const
{
    // A listed row decides by its own flag; the prefix in the name is consulted only when the name
    // is not in Rows.
    const int i = IndexOf(CurrentName);
    return i >= 0 ? Rows[size_t(i)].Local : IsLocal(CurrentName);
}

// The name to be stored as current in one list. Empty for the local list means that its key is to
// be deleted, so the next load falls back to the global name.
QString TdxLayoutListStore::storedCurrent(bool local) const
{
    const bool currentLocal = currentIsLocal();
    if (local)
        return currentLocal ? StoredName(CurrentName) : QString();
    if (currentLocal)
        return m_readGlobal.Current; // the global list keeps its own
    return CurrentName == DefaultText ? DefaultLiteral : CurrentName;
}

std::vector<TdxLayoutListStore::Row> TdxLayoutListStore::sessionEntries(bool local) const
{
    std::vector<Row> entries;
    for (const Row &r : Rows) {
        if (r.Local != local || r.File.isEmpty())
            continue;
        QString name = local ? StoredName(r.Name) : r.Name;
        if (!local && name == DefaultText)
            name = DefaultLiteral;
        entries.push_back({name, QFileInfo(r.File).fileName(), local});
    }
    // Local rows are listed newest-first; stored in reverse they keep their order over reloads.
    if (local)
        std::reverse(entries.begin(), entries.end());
    return entries;
}

// Compares the session with the baseline, not with the disk. Since the sizes are equal by then,
// checking the session's keys in one direction is enough; the order of rows does not count.
bool TdxLayoutListStore::sessionChanged(bool local, bool onlyCurrent) const
{
    const ListState &read = local ? m_readLocal : m_readGlobal;
    if (storedCurrent(local) != read.Current)
        return true;
    if (onlyCurrent)
        return false;
    const std::vector<Row> mine = sessionEntries(local);
    if (mine.size() != read.Entries.size())
        return true;
    QSet<QString> keys;
    for (const Row &r : read.Entries)
        keys.insert(rowKey(r));
    return std::any_of(mine.begin(), mine.end(), [&](const Row &r) { return !keys.contains(rowKey(r)); });
}

TdxLayoutListStore::ListState TdxLayoutListStore::writeListFile(const QString &file, bool local,
                                                                bool onlyCurrent, QStringList &removed,
                                                                QString &taken) const
{
    const bool exists = QFileInfo::exists(file);
    const TdxLayoutListLock lock(file, LockWaitMs);
    TIniFile ini(file); // as it is now, with what other sessions wrote since this one read it
    ListState state;
    // applyChanges stands first so that it runs in every case and fills taken before that is
    // tested. A list that does not exist yet is written even without changes. The lock is held
    // from before the read until the function returns.
    if ((applyChanges(ini, local, onlyCurrent, removed, state, taken) || !exists) && taken.isEmpty())
        ini.UpdateFile();
    return state;
}

// Merges three states: the baseline, this session's rows and the list now on disk. With baseline
// A, B, session A, C and disk A, B, D, the row B is dropped as deleted here, D is kept as another
// session's, and C goes in after A, giving A, C, D. Returns whether ini was changed; a name
// conflict sets taken and leaves ini unchanged.
bool TdxLayoutListStore::applyChanges(TIniFile &ini, bool local, bool onlyCurrent, QStringList &removed,
                                      ListState &state, QString &taken) const
{
    const QString listSection = Section + QStringLiteral("_Layout");
    const QString currentKey = Section + QLatin1Char('_') + ItemId;
    CheckEntries(ini, listSection);
    state.Entries = ReadEntries(ini, listSection);
    state.Current = ini.ReadString(Section, currentKey, QString());
    std::vector<Row> entries;
    if (!onlyCurrent) {
        const ListState &before = local ? m_readLocal : m_readGlobal;
        const std::vector<Row> mine = sessionEntries(local);
        QSet<QString> beforeKeys, mineKeys, entryKeys, given;
        for (const Row &r : mine)
            mineKeys.insert(rowKey(r));
        // Names of rows this session replaced or deleted: another session's row under one of them goes.
        for (const Row &r : before.Entries) {
            beforeKeys.insert(rowKey(r));
            if (!mineKeys.contains(rowKey(r)))
                given.insert(r.Name.toCaseFolded());
        }
        entries.reserve(state.Entries.size() + mine.size());
        // A row on disk stays if it is new since the baseline or still in this session; a baseline
        // row missing from the session was deleted here.
        for (const Row &e : state.Entries)
            if (!beforeKeys.contains(rowKey(e)) || mineKeys.contains(rowKey(e))) {
                entries.push_back(e);
                entryKeys.insert(rowKey(e));
            }
        for (size_t i = 0; i < mine.size(); ++i) {
            const Row &row = mine[i];
            const QString key = rowKey(row);
            // A baseline row that is gone from the disk was deleted by another session and is not
            // brought back. A key already in entries needs no second row.
            if (beforeKeys.contains(key) || entryKeys.contains(key))
                continue;
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const Row &e) {
                return !beforeKeys.contains(rowKey(e)) && e.Name.compare(row.Name, Qt::CaseInsensitive) == 0;
            });
            if (same != entries.end()) {
                if (!given.contains(row.Name.toCaseFolded())) {
                    taken = row.Name; // another session took the name since this one read the list
                    return false;
                }
                // The other session's row is replaced, and its file is only noted here; WriteList
                // deletes it once the lists are written and Rows is rebuilt.
                removed << QFileInfo(ini.FileName()).absolutePath() + QLatin1Char('/') + same->File;
                entryKeys.insert(key);
                *same = row;
                continue;
            }
            // After the row that precedes it in this session, else first.
            auto at = entries.begin();
            // Walks back from the nearest predecessor to one that is in the merged list. The test
            // before the decrement ends the loop at 0 without wrapping the unsigned index; for i =
            // 0 the body does not run.
            for (size_t j = i; j-- > 0;) {
                const QString previous = rowKey(mine[j]);
                if (!entryKeys.contains(previous))
                    continue;
                at = std::find_if(entries.begin(), entries.end(),
                                  [&](const Row &e) { return rowKey(e) == previous; }) +
                     1;
                break;
            }
            entries.insert(at, {row.Name, row.File, local});
            entryKeys.insert(key);
        }
    }
    bool changed = false;
    // The global list's current name is left as it is while the current layout is a local one.
    const QString current = storedCurrent(local);
    const bool ownsCurrent = local || !currentIsLocal();
    if (ownsCurrent &&
        (current.isEmpty() ? ini.ValueExists(Section, currentKey)
                           : (current != state.Current || !ini.ValueExists(Section, currentKey)))) {
        if (current.isEmpty())
            ini.DeleteKey(Section, currentKey);
        else
            ini.WriteString(Section, currentKey, current);
        state.Current = current;
        changed = true;
    }
    const auto same = [](const Row &x, const Row &y) { return x.Name == y.Name && x.File == y.File; };
    // With onlyCurrent set, entries was never filled, and comparing it would replace the stored
    // rows with an empty list. Here order and letter case count, unlike in sessionChanged.
    if (!onlyCurrent &&
        !std::equal(entries.begin(), entries.end(), state.Entries.begin(), state.Entries.end(), same)) {
        WriteEntries(ini, listSection, entries);
        state.Entries = std::move(entries);
        changed = true;
    }
    return changed;
}

bool TdxLayoutListStore::WriteList(bool onlyCurrent, QString *error, QString *takenName)
{
    if (takenName)
        takenName->clear();
    // Without these settings there is nothing to store, which counts as success.
    if (ListFileName.isEmpty() || Section.isEmpty() || ItemId.isEmpty() || CurrentName.isEmpty() ||
        LayoutDir.isEmpty())
        return true;
    const bool currentLocal = currentIsLocal();
    QStringList removed;
    QString taken;
    bool takenLocal = false;
    std::optional<ListState> global, local;
    try {
        // Both paths are checked before either list is written, so a link in place of the local
        // list also stops the global write.
        for (const QString &file : {GlobalListFile(), LocalListFile()})
            if (const QString refused = RefusedFileReason(file); !refused.isEmpty())
                throw EInOutError(refused);
        // A list this session leaves as it is is neither read nor locked: a read-only global folder
        // still takes the local layouts of a user without the global right.
        if ((!currentLocal || !onlyCurrent) &&
            (sessionChanged(false, onlyCurrent) || !QFileInfo::exists(GlobalListFile())))
            global = writeListFile(GlobalListFile(), false, onlyCurrent, removed, taken);
        if (taken.isEmpty()) {
            QDir().mkpath(LocalDir()); // a folder that cannot be made fails the list's lock below
            if (sessionChanged(true, onlyCurrent) || !QFileInfo::exists(LocalListFile())) {
                local = writeListFile(LocalListFile(), true, onlyCurrent, removed, taken);
                takenLocal = true;
            }
        }
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // The lists as they are now; a list not read keeps this session's rows.
    const auto sessionState = [&](bool isLocal) {
        return ListState{sessionEntries(isLocal), (isLocal ? m_readLocal : m_readGlobal).Current};
    };
    const ListState globalNow = global ? *global : sessionState(false);
    const ListState localNow = local ? *local : sessionState(true);
    if (!taken.isEmpty()) {
        // Nothing was written; the session now lists the row that holds the name.
        (takenLocal ? m_readLocal : m_readGlobal) = takenLocal ? localNow : globalNow;
        setRows(globalNow, localNow);
        if (takenName)
            *takenName = (takenLocal ? LocalPrefix : QString()) + taken;
        if (error)
            *error =
                QStringLiteral("The layout name \"%1\" was taken by another session since the layout list "
                               "\"%2\" was read. Nothing was written.")
                    .arg(taken, takenLocal ? LocalListFile() : GlobalListFile());
        return false;
    }
    // What was merged becomes the baseline of the next write, and setRows brings in the rows other
    // sessions added.
    m_readGlobal = globalNow;
    m_readLocal = localNow;
    setRows(globalNow, localNow);
    // Comes after setRows, since RemoveLayoutFile checks against Rows: a replaced file that some
    // row still uses is kept.
    for (const QString &file : removed)
        RemoveLayoutFile(file);
    return true;
}

// Looks in the list file itself rather than in Rows and compares file names, so a row renamed by
// another session still counts. A list that cannot be read gives false, the same as a row that is
// not listed.
bool TdxLayoutListStore::ListsOnDisk(const Row &row) const
{
    try {
        const TIniFile ini(row.Local ? LocalListFile() : GlobalListFile());
        const QString fileName = QFileInfo(row.File).fileName();
        const std::vector<Row> entries = ReadEntries(ini, Section + QStringLiteral("_Layout"));
        return std::any_of(entries.begin(), entries.end(), [&](const Row &e) { return e.File == fileName; });
    } catch (const EInOutError &) {
        return false;
    }
}
