#include "platform/treelistbase/TdxLayoutListStore.h"

#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

const QString TdxLayoutListStore::DefaultLiteral = QStringLiteral("Default Layout");

namespace
{

const QString CountKey = QStringLiteral("LayoutItemCout");
const QString NameKey = QStringLiteral("CustomLayoutItem");
const QString FileKey = QStringLiteral("CustomLayoutItemFileName");

QString withoutTrailingDelimiter(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

} // namespace

QString TdxLayoutListStore::MapLayoutPath(const QString &path, const QString &globalFolder,
                                          const QString &localFolder)
{
    const QString g = QLatin1Char('/') + globalFolder;
    const qsizetype at = path.lastIndexOf(g);
    if (at < 0)
        return path;
    return path.left(at) + QLatin1Char('/') + localFolder + path.mid(at + g.size());
}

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

void TdxLayoutListStore::CheckEntries(const TIniFile &ini, const QString &listSection)
{
    if (!ini.IsText())
        throw EInOutError(TIniFile::NotTextMessage(ini.FileName()));
    // The count is written after the rows: rows without a count that reads are a list cut short.
    if (ini.ReadSection(listSection).isEmpty())
        return;
    if (ini.ReadInteger(listSection, CountKey, -1) < 0)
        throw EInOutError(
            QStringLiteral("The layout list \"%1\" is damaged: its rows have no count that can be read. "
                           "It is left as it is; no layout of it is listed.")
                .arg(ini.FileName()));
}

TdxLayoutListLock::TdxLayoutListLock(const QString &listFile)
    : m_lock(std::make_unique<QLockFile>(listFile + QStringLiteral(".lock")))
{
    if (m_lock->tryLock(10000))
        return;
    if (m_lock->error() == QLockFile::LockFailedError)
        throw EInOutError(
            QStringLiteral("The layout list \"%1\" is being written by another session. Nothing was written.")
                .arg(listFile));
    throw EInOutError(
        QStringLiteral("Cannot write file \"%1\". Its lock file cannot be created.").arg(listFile));
}

TdxLayoutListLock::~TdxLayoutListLock() = default;

void TdxLayoutListStore::WriteEntries(TIniFile &ini, const QString &listSection,
                                      const std::vector<Row> &entries)
{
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
    if (QDir::cleanPath(localDir) == QDir::cleanPath(LayoutDir))
        return localDir + QStringLiteral("/Local_") + ListFileName;
    return localDir + QLatin1Char('/') + ListFileName;
}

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

bool TdxLayoutListStore::Load(const QString &directory, const QString &section, const QString &itemId,
                              QString *error)
{
    LayoutDir = withoutTrailingDelimiter(directory);
    Section = section;
    ItemId = itemId;
    if (ListFileName.isEmpty() || Section.isEmpty() || ItemId.isEmpty() || LayoutDir.isEmpty())
        return false;
    // Read into a copy: a list file that cannot be read leaves this store as it was.
    TdxLayoutListStore next = *this;
    try {
        next.readLists();
    } catch (const EInOutError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    *this = std::move(next);
    return true;
}

void TdxLayoutListStore::readLists()
{
    Rows.clear();
    const QString listSection = Section + QStringLiteral("_Layout");
    const QString currentKey = Section + QLatin1Char('_') + ItemId;
    auto readEntries = [&](const TIniFile &ini,
                           const std::function<void(const QString &, const QString &)> &add) {
        for (const Row &entry : ReadEntries(ini, listSection))
            add(entry.Name, entry.File);
    };

    for (const QString &file : {GlobalListFile(), LocalListFile()})
        if (const QString refused = RefusedFileReason(file); !refused.isEmpty())
            throw EInOutError(refused);
    const TIniFile global(GlobalListFile());
    CheckEntries(global, listSection);
    m_readGlobal = ReadEntries(global, listSection);
    readEntries(global, [&](const QString &name, const QString &file) {
        const QString path = LayoutDir + QLatin1Char('/') + file;
        if (name.compare(DefaultLiteral, Qt::CaseInsensitive) == 0)
            Rows.insert(Rows.begin(), {DefaultText, path});
        else
            Rows.push_back({name, path});
    });
    CurrentName = global.ReadString(Section, currentKey, DefaultText);
    if (CurrentName == DefaultLiteral)
        CurrentName = DefaultText;

    const QString localDir = LocalDir();
    const TIniFile local(LocalListFile());
    CheckEntries(local, listSection);
    m_readLocal = ReadEntries(local, listSection);
    readEntries(local, [&](const QString &name, const QString &file) {
        Rows.insert(Rows.begin(), {LocalPrefix + name, localDir + QLatin1Char('/') + file});
    });
    const QString localCurrent = local.ReadString(Section, currentKey, QString());
    if (!localCurrent.isEmpty())
        CurrentName = LocalPrefix + localCurrent;
    NewName = CurrentName;
}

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
    const int n = Random ? Random() : int(QRandomGenerator::global()->bounded(1, 9999));
    return QStringLiteral("%1").arg(std::clamp(n, 1, 9998), 4, 10, QLatin1Char('0'));
}

int TdxLayoutListStore::AddItem(const QString &name, int index)
{
    if (IsDefault(name)) {
        Rows.insert(Rows.begin(), {DefaultText, DefaultFile()});
        return 0;
    }
    const QString directory = IsLocal(name) ? LocalDir() : LayoutDir;
    if (IsLocal(name))
        QDir().mkpath(directory);
    QString file;
    // Numbers of files on disk and of listed rows are both taken.
    do
        file = directory + QLatin1Char('/') + Section + QStringLiteral("_Layout_") + NewLayoutFileNumber() +
               QStringLiteral(".qld");
    while (QFile::exists(file) ||
           std::any_of(Rows.begin(), Rows.end(), [&](const Row &r) { return r.File == file; }));
    if (index < 0 || index > int(Rows.size()))
        index = int(Rows.size());
    Rows.insert(Rows.begin() + index, {name, file});
    return index;
}

int TdxLayoutListStore::DeleteItem(const QString &name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return -1;
    QFile::remove(Rows[size_t(i)].File);
    Rows.erase(Rows.begin() + i);
    return i;
}

std::vector<TdxLayoutListStore::Row> TdxLayoutListStore::sessionEntries(bool local) const
{
    std::vector<Row> entries;
    for (const Row &r : Rows) {
        if (IsLocal(r.Name) != local || r.File.isEmpty())
            continue;
        QString name = local ? r.Name.mid(LocalPrefix.size()) : r.Name;
        if (!local && name == DefaultText)
            name = DefaultLiteral;
        entries.push_back({name, QFileInfo(r.File).fileName()});
    }
    // Local rows are listed newest-first; stored in reverse they keep their order over reloads.
    if (local)
        std::reverse(entries.begin(), entries.end());
    return entries;
}

void TdxLayoutListStore::writeListFile(const QString &file, bool local, bool onlyCurrent,
                                       QStringList &removed) const
{
    const bool exists = QFileInfo::exists(file);
    {
        // A list this write leaves as it is is not written, nor locked: a read-only global folder
        // still takes the local layouts of a user without the global right.
        TIniFile ini(file);
        QStringList unused;
        if (exists && !applyChanges(ini, local, onlyCurrent, unused))
            return;
    }
    const TdxLayoutListLock lock(file);
    TIniFile ini(file); // as it is now, with what other sessions wrote since this one read it
    if (applyChanges(ini, local, onlyCurrent, removed) || !exists)
        ini.UpdateFile();
}

bool TdxLayoutListStore::applyChanges(TIniFile &ini, bool local, bool onlyCurrent, QStringList &removed) const
{
    const QString listSection = Section + QStringLiteral("_Layout");
    const QString currentKey = Section + QLatin1Char('_') + ItemId;
    const bool currentLocal = IsLocal(CurrentName);
    CheckEntries(ini, listSection);
    const QString textBefore = ini.Text();
    const QString file = ini.FileName();
    if (local) {
        ini.DeleteKey(Section, currentKey);
        if (currentLocal)
            ini.WriteString(Section, currentKey, CurrentName.mid(LocalPrefix.size()));
    } else if (!currentLocal) {
        ini.WriteString(Section, currentKey, CurrentName == DefaultText ? DefaultLiteral : CurrentName);
    }
    if (!onlyCurrent) {
        const std::vector<Row> &before = local ? m_readLocal : m_readGlobal;
        const std::vector<Row> mine = sessionEntries(local);
        const auto holds = [](const std::vector<Row> &entries, const QString &fileName) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const Row &r) { return r.File == fileName; });
        };
        std::vector<Row> entries = ReadEntries(ini, listSection);
        for (const Row &r : before)
            if (!holds(mine, r.File))
                std::erase_if(entries, [&](const Row &e) { return e.File == r.File; });
        for (size_t i = 0; i < mine.size(); ++i) {
            const Row &row = mine[i];
            if (holds(before, row.File) || holds(entries, row.File))
                continue;
            // A row another session added under this name since: this save replaces it.
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const Row &e) {
                return !holds(before, e.File) && e.Name.compare(row.Name, Qt::CaseInsensitive) == 0;
            });
            if (same != entries.end()) {
                removed << QFileInfo(file).absolutePath() + QLatin1Char('/') + same->File;
                *same = row;
                continue;
            }
            // After the row that precedes it in this session, else first.
            auto at = entries.begin();
            for (size_t j = i; j-- > 0;) {
                const auto previous = std::find_if(entries.begin(), entries.end(),
                                                   [&](const Row &e) { return e.File == mine[j].File; });
                if (previous != entries.end()) {
                    at = previous + 1;
                    break;
                }
            }
            entries.insert(at, row);
        }
        const std::vector<Row> read = ReadEntries(ini, listSection);
        const auto same = [](const Row &x, const Row &y) { return x.Name == y.Name && x.File == y.File; };
        if (!std::equal(entries.begin(), entries.end(), read.begin(), read.end(), same))
            WriteEntries(ini, listSection, entries);
    }
    return ini.Text() != textBefore;
}

bool TdxLayoutListStore::WriteList(bool onlyCurrent, QString *error)
{
    if (ListFileName.isEmpty() || Section.isEmpty() || ItemId.isEmpty() || CurrentName.isEmpty() ||
        LayoutDir.isEmpty())
        return true;
    const bool currentLocal = IsLocal(CurrentName);
    QStringList removed;
    try {
        for (const QString &file : {GlobalListFile(), LocalListFile()})
            if (const QString refused = RefusedFileReason(file); !refused.isEmpty())
                throw EInOutError(refused);
        if (!currentLocal || !onlyCurrent)
            writeListFile(GlobalListFile(), false, onlyCurrent, removed);
        QDir().mkpath(LocalDir()); // a folder that cannot be made fails the list's lock below
        writeListFile(LocalListFile(), true, onlyCurrent, removed);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    for (const QString &file : removed)
        QFile::remove(file);
    // The session now shows the lists as they are.
    TdxLayoutListStore next = *this;
    try {
        next.readLists();
    } catch (const EInOutError &) {
        return true; // written; the rows stay as this session has them
    }
    next.CurrentName = CurrentName;
    next.NewName = NewName;
    *this = std::move(next);
    return true;
}

bool TdxLayoutListStore::ListsOnDisk(const Row &row) const
{
    try {
        const TIniFile ini(IsLocal(row.Name) ? LocalListFile() : GlobalListFile());
        const QString fileName = QFileInfo(row.File).fileName();
        const std::vector<Row> entries = ReadEntries(ini, Section + QStringLiteral("_Layout"));
        return std::any_of(entries.begin(), entries.end(), [&](const Row &e) { return e.File == fileName; });
    } catch (const EInOutError &) {
        return false;
    }
}
