// The named layouts of one view: the list files (global and per-user "local" copy), the numbered
// layout file of each name and the current name per item. No widgets; the tree list drives it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TIniFile;
class QLockFile;

// The lock file beside a list file, held while a session reads and writes the list. A lock another
// session holds is waited for up to waitMs with a busy cursor (events other than input handled); throws
// EInOutError naming the cause when it cannot be had: the holder (process and machine) past the wait,
// or why the lock file cannot be made.
class TdxLayoutListLock
{
public:
    static constexpr int DefaultWaitMs = 10000;
    explicit TdxLayoutListLock(const QString &listFile, int waitMs = DefaultWaitMs);
    ~TdxLayoutListLock();

private:
    std::unique_ptr<QLockFile> m_lock;
};

class TdxLayoutListStore
{
public:
    struct Row {
        QString Name; // display name: local names carry LocalPrefix, the default layout DefaultText
        QString File; // full path
        // A row of the local list; a global row keeps a name that begins with the local prefix.
        bool Local = false;
    };

    static const QString DefaultLiteral; // "Default Layout" as stored

    QString ListFileName;                       // the list ini file's name in both directories
    QString GlobalFolder = QStringLiteral("."); // folder names MapLayoutPath exchanges
    QString LocalFolder = QStringLiteral(".");
    QString LocalPrefix = QStringLiteral("[Local] "); // translated by the owner
    QString DefaultText = DefaultLiteral;             // translated by the owner
    // Whole numbers from 1 to 9998 for new layout files; a random source unless replaced.
    std::function<int()> Random;
    // How long a write waits for the lock another session holds.
    int LockWaitMs = TdxLayoutListLock::DefaultWaitMs;

    QString LayoutDir, Section, ItemId;
    QString CurrentName, NewName;
    std::vector<Row> Rows;
    // Why the global or local list could not be read at the last load (its rows are not listed); empty
    // when it was read.
    QString GlobalListError, LocalListError;

    // The last occurrence of "/" + global folder in path becomes "/" + local folder.
    static QString MapLayoutPath(const QString &path, const QString &globalFolder,
                                 const QString &localFolder);
    // A stored file name reduced to its last part; empty for an empty, ".", ".." or control-character part.
    static QString StoredFileName(const QString &stored);

    // The entries of a list file's section Section + "_Layout" in entry order, File reduced by
    // StoredFileName; entries with an empty name or file are left out.
    static std::vector<Row> ReadEntries(const TIniFile &ini, const QString &listSection);
    // Replaces that section with the entries (Name and File as stored) and their count.
    static void WriteEntries(TIniFile &ini, const QString &listSection, const std::vector<Row> &entries);
    // Throws EInOutError naming the file when the list cannot be read whole: not text, or rows without
    // their count (a list cut short). Such a list is damaged, never empty, and is not written over.
    static void CheckEntries(const TIniFile &ini, const QString &listSection);

    QString LocalDir() const { return MapLayoutPath(LayoutDir, GlobalFolder, LocalFolder); }
    QString GlobalListFile() const { return LayoutDir + QLatin1Char('/') + ListFileName; }
    // Where the local directory is the global one, the local list gets its own name so that neither
    // list overwrites the other.
    QString LocalListFile() const;
    QString DefaultFile() const;
    // Empty when the file may be read and written, else why not (a link is refused).
    static QString RefusedFileReason(const QString &file);

    // Reads both list files and the current name (NewName = CurrentName); false when the list file
    // name, section, item id or directory is empty (nothing read). A list file that cannot be read or
    // is a link lists none of its rows, the other list is read, and error names the file and its cause.
    bool Load(const QString &directory, const QString &section, const QString &itemId,
              QString *error = nullptr);
    // A name is found ignoring letter case, local names among local rows only; a row spelled exactly
    // so wins, so that rows whose names differ only in case (kept from older lists) each stay
    // reachable. -1 when not listed.
    int IndexOf(const QString &name) const;
    QString FileOf(const QString &name) const; // empty when not listed
    // A name a list file holds and reads back (without the local prefix): not blank, no control
    // character but the tab and no lone surrogate.
    static bool IsStorableName(const QString &storedName);
    // The name as a list file stores it: without the local prefix.
    QString StoredName(const QString &name) const
    {
        return IsLocal(name) ? name.mid(LocalPrefix.size()) : name;
    }
    bool IsLocal(const QString &name) const { return name.startsWith(LocalPrefix); }
    bool IsDefault(const QString &name) const;
    // Four digits, 0001 to 9998.
    QString NewLayoutFileNumber() const;
    // Adds a row with a new file (the default layout: its fixed file, first); the row's index.
    int AddItem(const QString &name, int index = -1);
    // Deletes the row IndexOf finds and its file (unless RemovableFile refuses it); its index, -1 when
    // not listed.
    int DeleteItem(const QString &name);
    // Whether a file may go with a row that names it no more: no list file or lock file of the view and
    // no file another row names (a row naming such a file is damaged; its file stays).
    bool RemovableFile(const QString &file) const;
    // Removes the file when RemovableFile allows it.
    void RemoveLayoutFile(const QString &file) const;
    // Writes the current name and, unless onlyCurrent, this session's changes of the rows since it last
    // read or wrote the lists: a list this session changed is read once under its lock file, the rows
    // this session added or deleted are changed in it and the rest is kept as it is on disk; a list it
    // did not change is neither read nor written. Rows then hold what the written lists hold. False with
    // a message on a read or write error, nothing changed; a list file that is a link is not written.
    // A name this session adds that another session took since this one read the list (letter case
    // ignored) is not written over: false, takenName set, and Rows show that list as it is now. A row
    // another session added under a name this session replaced or deleted is replaced.
    bool WriteList(bool onlyCurrent, QString *error = nullptr, QString *takenName = nullptr);
    // Whether the list file of the row holds it now (after a write that failed part way).
    bool ListsOnDisk(const Row &row) const;

private:
    // One list as read or written: its entries (Name and File as stored) and the item's current name.
    struct ListState {
        std::vector<Row> Entries;
        QString Current;
    };
    void readLists(); // a list that cannot be read is left out, its message kept
    // The rows of both lists: local ones first in reverse, then the global ones, the default first.
    void setRows(const ListState &global, const ListState &local);
    bool currentIsLocal() const;
    QString storedCurrent(bool local) const; // what the list's current key should hold
    std::vector<Row> sessionEntries(bool local) const;
    bool sessionChanged(bool local, bool onlyCurrent) const;
    // Reads the list file under its lock, applies this session's changes and writes it; the files of
    // rows it replaced go into removed. What the list holds now.
    // A name another session took goes into taken, and nothing is written.
    ListState writeListFile(const QString &file, bool local, bool onlyCurrent, QStringList &removed,
                            QString &taken) const;
    // This session's changes applied to a list as read (read once); whether its content changed.
    bool applyChanges(TIniFile &ini, bool local, bool onlyCurrent, QStringList &removed, ListState &state,
                      QString &taken) const;

    ListState m_readGlobal, m_readLocal; // each list as last read or written
};
