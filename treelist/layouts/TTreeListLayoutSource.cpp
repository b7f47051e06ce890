/*
 * Copies a tree list's named layouts into a package and merges those of a package into the tree's
 * layout lists. Export goes between the base class's BeginExport and FinishExport, and records
 * each layout's name and whether it is global or local beside its file. Import runs after
 * BeginImport in two passes, global then local, each with its own list file and folder and both
 * reporting into one outcome. A pass writes new files first, then the list, and replaces
 * overwritten layouts last, so a failure before that point can be undone.
 */
#include "treelist/layouts/TTreeListLayoutSource.h"

#include "platform/base/IniFile.h"
#include "platform/base/SafeFileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

// Import compares only with LocalAccess, so a missing or unknown access value is treated as
// global.
const QString GlobalAccess = QStringLiteral("Global");
const QString LocalAccess = QStringLiteral("Local");
const QString NameKey = QStringLiteral("Name");
const QString AccessKey = QStringLiteral("Access");

QString noDataMessage()
{
    return TranslateText(QStringLiteral("Layout package contains no data for this view."));
}

// A layout name a package carries, by the rule of the layout list for export and import: not blank,
// and no control character but the tab.
bool isPackageLayoutName(const QString &name)
{
    return TdxLayoutListStore::IsStorableName(name);
}

// A layout name as a message shows it: control characters other than the tab become "?".
QString layoutNameShown(QString name)
{
    for (QChar &c : name)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f)
            c = u'?';
    return name;
}

// A listed name found as the layout list finds it: ignoring case, an exact spelling first.
qsizetype indexIgnoringCase(const QStringList &list, const QString &text)
{
    if (const qsizetype exact = list.indexOf(text); exact >= 0)
        return exact;
    for (qsizetype k = 0; k < list.size(); ++k)
        if (list[k].compare(text, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// Writes a copy of source beside target, put in place by its Commit; the reason when that failed.
QString copyBeside(const QString &source, TSafeFileSave &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(source, in.errorString());
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return QStringLiteral("%1: %2").arg(source, in.errorString());
    if (!target.Open() || !target.Write(data))
        return target.Error();
    return {};
}

} // namespace

// The tree is also the owner, so its object name is the last part of GetViewName.
TTreeListLayoutSource::TTreeListLayoutSource(TCustomdxTreeList *treeList)
    : TLayoutSource(treeList), m_tree(treeList)
{
}

void TTreeListLayoutSource::ExportCurrent()
{
    const TdxLayoutListStore &store = m_tree->LayoutStore;
    // importPass compares this section name with the receiving view's before it touches any file.
    WriteManifestInfo(QStringLiteral("SectionName"), store.Section);
    QString name = m_tree->GetCurrentLayoutName();
    // The default layout travels under one fixed name, whatever name the tree reports for it.
    if (store.IsDefault(name))
        name = TdxLayoutListStore::DefaultLiteral;
    if (!acceptsLayoutName(name))
        return;
    const int index = AddFile(m_tree->GetCurrentLayoutFile());
    // Nothing is reported here: FinishExport shows either the recorded error or that there is no
    // layout to share.
    if (index < 0)
        return;
    WriteFileInfo(index, NameKey, name);
    WriteFileInfo(index, AccessKey, m_tree->IsLocalLayout() ? LocalAccess : GlobalAccess);
}

// Goes through the global list, then the local one. Listed layouts whose file is missing are left
// out, but an unusable name, an unreadable file or a damaged list records an error that makes
// FinishExport refuse the package.
void TTreeListLayoutSource::ExportAll()
{
    const TdxLayoutListStore &store = m_tree->LayoutStore;
    WriteManifestInfo(QStringLiteral("SectionName"), store.Section);
    if (store.LayoutDir.isEmpty() || store.Section.isEmpty() || store.ListFileName.isEmpty())
        return;
    const QString listSection = store.Section + QStringLiteral("_Layout");
    for (const bool local : {false, true}) {
        const QString directory = local ? store.LocalDir() : store.LayoutDir;
        // The try block is inside the loop, so a failure in the global list does not keep the
        // local one from being read; the first error is still the one kept.
        try {
            // A list damaged since it was loaded refuses the package with its reason.
            const QString listFile = local ? store.LocalListFile() : store.GlobalListFile();
            if (const QString refused = TdxLayoutListStore::RefusedFileReason(listFile); !refused.isEmpty())
                throw EInOutError(refused);
            const TIniFile list(listFile);
            TdxLayoutListStore::CheckEntries(list, listSection);
            for (const TdxLayoutListStore::Row &entry : TdxLayoutListStore::ReadEntries(list, listSection)) {
                if (!acceptsLayoutName(entry.Name))
                    continue;
                // The list holds bare file names; they belong to the folder of the list they came
                // from.
                const int index = AddFile(directory + u'/' + entry.File);
                if (index < 0)
                    continue;
                WriteFileInfo(index, NameKey, entry.Name);
                WriteFileInfo(index, AccessKey, local ? LocalAccess : GlobalAccess);
            }
        } catch (const Exception &e) {
            if (m_exportError.isEmpty())
                m_exportError = e.message();
        }
    }
}

// Besides answering, a refusal records the export error, so one bad name stops the whole package
// and not just its own layout.
bool TTreeListLayoutSource::acceptsLayoutName(const QString &name)
{
    if (isPackageLayoutName(name))
        return true;
    if (m_exportError.isEmpty())
        m_exportError =
            TranslateText(QStringLiteral("The layout name \"%1\" cannot be shared: it is blank or "
                                         "holds a line break or another control character."))
                .arg(layoutNameShown(name));
    return false;
}

void TTreeListLayoutSource::ImportAll()
{
    const TdxLayoutListStore &store = m_tree->LayoutStore;
    if (store.LayoutDir.isEmpty() || store.Section.isEmpty() || store.ListFileName.isEmpty()) {
        ShowError(TranslateText(QStringLiteral("This view keeps no named layouts to import into.")));
        return;
    }
    // Every layout needs a name that a list file can hold; otherwise nothing is imported.
    for (int i = 0; i < FileCount(); ++i) {
        const QString name = ReadFileInfo(i, NameKey);
        if (!isPackageLayoutName(name)) {
            ShowError(TranslateText(QStringLiteral("The layout package cannot be imported.")) + u'\n' +
                      TranslateText(QStringLiteral("The manifest gives file %1 no valid layout name."))
                          .arg(GetFileName(i)));
            return;
        }
    }
    TImportOutcome outcome;
    // The passes are independent: if the local one fails, what the global one imported stays. That
    // is why the outcome can hold both imported and failed names.
    importPass(false, outcome);
    importPass(true, outcome);
    // A full success shows no message. Nor is one added when a pass stops at the section check,
    // which shows its own and records nothing.
    if (outcome.NotImported.isEmpty())
        return;
    const auto quoted = [](const QStringList &names) {
        QStringList out;
        for (const QString &n : names)
            out << u'"' + layoutNameShown(n) + u'"';
        return out.join(QStringLiteral(", "));
    };
    QString message = outcome.Imported.isEmpty()
                          ? TranslateText(QStringLiteral("The layouts could not be imported."))
                          : TranslateText(QStringLiteral("Some of the layouts could not be imported."));
    if (!outcome.Imported.isEmpty())
        message += u'\n' + TranslateText(QStringLiteral("Imported: %1.")).arg(quoted(outcome.Imported));
    message += u'\n' + TranslateText(QStringLiteral("Not imported: %1.")).arg(quoted(outcome.NotImported));
    for (const QString &reason : outcome.Reasons)
        message += u'\n' + reason;
    ShowError(message);
}

// Imports the files of one access kind. Up to the writing of the list, any failure goes through
// fail, which undoes the pass and reports all its layouts as not imported; after that, each
// overwritten layout succeeds or fails alone.
void TTreeListLayoutSource::importPass(bool local, TImportOutcome &outcome)
{
    const TdxLayoutListStore &store = m_tree->LayoutStore;
    if (!CheckViewName(ReadManifestInfo(QStringLiteral("SectionName")), store.Section, noDataMessage()))
        return;
    std::vector<int> files;
    for (int i = 0; i < FileCount(); ++i)
        if ((ReadFileInfo(i, AccessKey) == LocalAccess) == local)
            files.push_back(i);
    if (files.empty())
        return;

    const QString directory = local ? store.LocalDir() : store.LayoutDir;
    const QString listFile = local ? store.LocalListFile() : store.GlobalListFile();
    const QString listSection = store.Section + QStringLiteral("_Layout");
    const QString shownAccess = local ? TranslateText(QStringLiteral(" (local)")) : QString();
    QStringList created; // new files of this pass, removed again when the pass fails
    // Layouts overwritten: each new content waits beside its file until the list is written.
    std::vector<std::pair<QString, std::unique_ptr<TSafeFileSave>>> replacing;
    QStringList adding;       // names of the new rows
    bool listChanged = false; // overwriting listed layouts leaves the list as it is
    const auto fail = [&](const QString &message) {
        // Dropping the waiting copies leaves the overwritten layouts with their old content. A
        // path in created may not have a file yet, as it is noted before the copy is written;
        // remove then just returns false.
        replacing.clear();
        for (const QString &file : created)
            QFile::remove(file);
        for (const int i : files)
            outcome.NotImported << ReadFileInfo(i, NameKey) + shownAccess;
        outcome.Reasons << message;
    };
    try {
        if (const QString refused = TdxLayoutListStore::RefusedFileReason(listFile); !refused.isEmpty()) {
            fail(refused);
            return;
        }
        // Taken before the list is read and held to the end of the try block, questions to the
        // user included. Otherwise another holder of this lock could change the list in between,
        // and writing entries back would lose that change.
        const TdxLayoutListLock lock(listFile);
        TIniFile list(listFile); // as it is now
        TdxLayoutListStore::CheckEntries(list, listSection);
        std::vector<TdxLayoutListStore::Row> entries = TdxLayoutListStore::ReadEntries(list, listSection);
        // names, fileNames and entries run in parallel: one index means the same row in all three,
        // so each change below must keep them in step.
        QStringList names, fileNames;
        for (const auto &entry : entries) {
            names << entry.Name;
            fileNames << entry.File;
        }
        if (!QDir().mkpath(directory)) {
            fail(directory);
            return;
        }
        // Names no layout file may take: the list files and their locks.
        QStringList listFiles;
        // Both lists are included in either pass, so the result holds even if the two folders are
        // the same.
        for (const QString &f : {store.GlobalListFile(), store.LocalListFile()})
            listFiles << QFileInfo(f).fileName() << QFileInfo(f).fileName() + QStringLiteral(".lock");
        // A new file never replaces one on disk or either list file.
        const auto freeFile = [&](const QString &stored) {
            // Names from the list count as taken even if their file is gone. With "a.ini" listed
            // and "a(2).ini" on disk, the first try gives "a(2).ini", which exists and joins
            // taken, and the next gives "a(3).ini".
            QStringList taken = fileNames + listFiles;
            QString file = UniqueFileName(stored, taken);
            while (QFileInfo::exists(directory + u'/' + file)) {
                taken << file;
                file = UniqueFileName(stored, taken);
            }
            return file;
        };
        for (const int i : files) {
            const QString stored = GetFileName(i);
            const QString name = ReadFileInfo(i, NameKey);
            QString newName = name;
            QString newFile = stored;
            // names grows as the loop runs, so two layouts of the same name within one package
            // also meet here, and the second asks the question.
            const qsizetype existing = indexIgnoringCase(names, name);
            if (existing >= 0) {
                const QString unique = UniqueItemName(name, names);
                const QString question =
                    TranslateText(QStringLiteral("An existing item with the name ")) + name +
                    TranslateText(QStringLiteral(" was found.")) + QStringLiteral("\r\n\r\n") +
                    TranslateText(
                        QStringLiteral("Click Yes to overwrite it.\r\nClick No to save the new item as ")) +
                    unique + u'.';
                // Any answer but Yes, closing the dialog included, keeps the existing layout and
                // saves the new one under the free name.
                if (QVNDialogs::MessageDlg(question, QVNDialogs::mtConfirmation,
                                           {QVNDialogs::mbYes, QVNDialogs::mbNo}, 0) != QVNDialogs::mrYes)
                    newName = unique;
            }
            // A new row is needed when no listed name matched or the user chose the other name.
            // The name differs from unique whenever a match exists, so the else branch is reached
            // only by Yes.
            if (newName != name || existing < 0) {
                newFile = freeFile(stored);
                names << newName;
                fileNames << newFile;
                entries.push_back({newName, newFile});
                created << directory + u'/' + newFile;
                adding << newName + shownAccess;
                listChanged = true;
            } else {
                // The row keeps its listed spelling and its file, so the list itself does not
                // change.
                newFile = fileNames[existing];
                // A damaged row (its file a list file or another row's) gets a file of its own; the
                // file it named stays as it is.
                if (listFiles.contains(newFile) || fileNames.count(newFile) > 1) {
                    newFile = freeFile(stored);
                    fileNames[existing] = newFile;
                    entries[size_t(existing)].File = newFile;
                    created << directory + u'/' + newFile;
                    adding << names[existing] + shownAccess;
                    listChanged = true;
                }
            }
            const QString target = directory + u'/' + newFile;
            auto copy = std::make_unique<TSafeFileSave>(target);
            if (const QString reason = copyBeside(PackageDir() + stored, *copy); !reason.isEmpty()) {
                fail(reason);
                return;
            }
            // New files are committed at once, before the list that names them, and fail can
            // simply delete them. A file that existed before must wait, since its old content
            // could not be brought back. A layout overwriting one created earlier in this pass is
            // also committed here.
            if (created.contains(target)) {
                if (!copy->Commit()) {
                    fail(copy->Error());
                    return;
                }
            } else {
                replacing.emplace_back(name + shownAccess, std::move(copy));
            }
        }
        // Written once, after every copy is prepared. An exception here still reaches the handler
        // below, which removes the new files and drops the waiting copies.
        if (listChanged) {
            TdxLayoutListStore::WriteEntries(list, listSection, entries);
            list.UpdateFile();
        }
    } catch (const Exception &e) {
        fail(e.message());
        return;
    }
    // The list and the new layouts are written; each overwritten layout is replaced on its own.
    outcome.Imported << adding;
    for (const auto &[name, copy] : replacing) {
        if (copy->Commit()) {
            outcome.Imported << name;
        } else {
            // The other replacements go on after a failed one, and neither the list nor the new
            // layouts are taken back.
            outcome.NotImported << name;
            outcome.Reasons << copy->Error();
        }
    }
}

// The package is closed first, then the tree reads its list again, so layouts written by ImportAll
// show up. This happens whether or not all of them were imported.
void TTreeListLayoutSource::FinishImport()
{
    TLayoutSource::FinishImport();
    m_tree->ReloadLayoutList();
}
