// Named layouts of the tree-list base: loading the list, applying, saving, deleting and selecting.
#include "platform/base/SysUtils.h"

#include "platform/edits/RzListBox.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace
{

// Why a layout file could not be used: the store's refusal of the file, else the failure of the
// step on it; empty when the step went well.
template <class Step> QString layoutFileFailure(const QString &file, Step step)
{
    // A file the store refuses is not touched, as the step runs only when there is no refusal.
    // EInOutError becomes a message for the caller to show; other exceptions pass through.
    QString refused = TdxLayoutListStore::RefusedFileReason(file);
    if (refused.isEmpty()) {
        try {
            step();
        } catch (const EInOutError &e) {
            refused = e.message();
        }
    }
    return refused;
}

} // namespace

// Fills in the folders, the prefix and the default's name that the store works with.
// LoadLayoutList calls it before Load, so folder changes take effect on a reload.
void TCustomdxTreeList::prepareLayoutStore()
{
    LayoutStore.ListFileName = LayoutFileName;
    QString folder;
    GetGlobalLayoutFolder(folder);
    LayoutStore.GlobalFolder = folder;
    GetLocalLayoutFolder(folder);
    LayoutStore.LocalFolder = folder;
    LayoutStore.LocalPrefix = TranslateText(QStringLiteral("[Local] "));
    LayoutStore.DefaultText = TranslateText(TdxLayoutListStore::DefaultLiteral);
}

void TCustomdxTreeList::setLayoutStateFor(const QString &name)
{
    // LayoutName shows NewName rather than the name passed in, so callers must have the store's
    // NewName right beforehand.
    LayoutState = LayoutStore.IsDefault(name) ? lsDefaultLayout : lsStored;
    LayoutName = LayoutStore.NewName;
    if (OnLayoutStateChanged)
        OnLayoutStateChanged(this);
}

QString TCustomdxTreeList::MapLayoutPath(const QString &path)
{
    QString global, local;
    GetGlobalLayoutFolder(global);
    GetLocalLayoutFolder(local);
    return TdxLayoutListStore::MapLayoutPath(path, global, local);
}

// The arguments are remembered for ReloadLayoutList. On return fileName holds the layout file that
// was applied, or is empty if none was.
void TCustomdxTreeList::LoadLayoutList(const QString &directory, const QString &section, QString &fileName,
                                       const QString &itemId)
{
    LayoutListDirectory = directory;
    LayoutListSection = section;
    LayoutListItemId = itemId;
    fileName.clear();
    HideLayoutEditors();
    prepareLayoutStore();
    QString error;
    if (!LayoutStore.Load(directory, section, itemId, &error))
        return;
    // A list that cannot be read lists none of its rows and is not written over.
    if (!error.isEmpty())
        ShowLayoutError(error);
    // The default row is added only when the global list could be read, because AddLayoutItem
    // writes the list back.
    if (LayoutStore.GlobalListError.isEmpty() && LayoutStore.IndexOf(LayoutStore.DefaultText) < 0)
        AddLayoutItem(TdxLayoutListStore::DefaultLiteral);
    ApplyLayout(LayoutStore.CurrentName, fileName);
    setLayoutStateFor(LayoutStore.CurrentName);
}

void TCustomdxTreeList::ReloadLayoutList()
{
    // The members are passed to a method that assigns them to themselves, which QString allows.
    QString fileName;
    LoadLayoutList(LayoutListDirectory, LayoutListSection, fileName, LayoutListItemId);
}

// BeforeApplyLayout runs even if the layout has no file. fileName is filled and OnLoadCustomInfo
// called only after the file has loaded without error, so an empty fileName tells the caller that
// nothing was applied.
void TCustomdxTreeList::ApplyLayout(const QString &name, QString &fileName)
{
    fileName.clear();
    BeforeApplyLayout();
    const QString file = LayoutStore.FileOf(name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const QString refused = layoutFileFailure(file, [&] { LoadFromIniFile(file); });
    if (!refused.isEmpty()) {
        ShowLayoutError(refused);
        return;
    }
    fileName = file;
    if (OnLoadCustomInfo)
        OnLoadCustomInfo(this, file);
}

// Adds a row, writes the layout file and then the list, undoing the earlier steps if a later one
// fails. The file written is that of CurrentName, which is why SaveOrDeleteLayout and
// overwriteLayout set CurrentName first.
bool TCustomdxTreeList::AddLayoutItem(const QString &name, int index, QString *takenName)
{
    // Without a list file there is nothing to store, which counts as success.
    if (LayoutFileName.isEmpty())
        return true;
    // A name the list cannot hold is refused before its row or file exists.
    if (!LayoutStore.IsDefault(name) && !TdxLayoutListStore::IsStorableName(LayoutStore.StoredName(name))) {
        QString shown = LayoutStore.StoredName(name);
        // Characters that would upset the message are shown as question marks; the name itself is
        // not changed.
        for (QChar &c : shown)
            if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f || c.isSurrogate())
                c = u'?';
        ShowLayoutError(
            TranslateText(QStringLiteral("The layout name \"%1\" cannot be stored: it is blank or holds a "
                                         "line break, another control character or a lone surrogate."))
                .arg(shown));
        return false;
    }
    const int at = LayoutStore.AddItem(name, index);
    // A copy, because the row may be gone from the store when its file name is needed below.
    const TdxLayoutListStore::Row row = LayoutStore.Rows[size_t(at)];
    // Has to be asked before saving. It keeps the undo steps from deleting a file that was there
    // before this call.
    const bool newFile = !QFileInfo::exists(row.File);
    LayoutChangedFlag = true; // a new named layout is always written
    QString error;
    if (!SaveCurrentLayoutFile(&error)) {
        // A write that failed part way leaves no new file.
        LayoutStore.Rows.erase(LayoutStore.Rows.begin() + at);
        if (newFile)
            LayoutStore.RemoveLayoutFile(row.File);
        ShowLayoutError(error);
        return false;
    }
    QString taken;
    if (!WriteLayoutList(false, &error, &taken)) {
        // A list that does not hold the row drops it and its new file; one written before the
        // failure keeps it, as a reload would.
        if (!taken.isEmpty() || !LayoutStore.ListsOnDisk(row)) {
            // The row is found by its file and not by its position, which need not hold after the
            // list was written.
            std::erase_if(LayoutStore.Rows,
                          [&](const TdxLayoutListStore::Row &r) { return r.File == row.File; });
            if (newFile)
                LayoutStore.RemoveLayoutFile(row.File);
        }
        if (takenName && !taken.isEmpty())
            *takenName = taken; // the caller asks whether to write over it
        else
            ShowLayoutError(error);
        return false;
    }
    return true;
}

bool TCustomdxTreeList::SaveCurrentLayoutFile(QString *error)
{
    const QString file = LayoutStore.FileOf(LayoutStore.CurrentName);
    // A current layout without a file has nothing to write, and that is no failure.
    if (file.isEmpty())
        return true;
    const QString refused = layoutFileFailure(file, [&] { SaveToIniFile(file); });
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    // The handler is called after the layout itself is written, so it can add to a finished file.
    if (OnSaveCustomInfo)
        OnSaveCustomInfo(this, file);
    return true;
}

int TCustomdxTreeList::DeleteLayoutItem(const QString &name)
{
    return LayoutStore.DeleteItem(name);
}

bool TCustomdxTreeList::WriteLayoutList(bool onlyCurrent, QString *error, QString *takenName)
{
    return LayoutStore.WriteList(onlyCurrent, error, takenName);
}

QString TCustomdxTreeList::GetCurrentLayoutFile() const
{
    return LayoutStore.FileOf(LayoutStore.CurrentName);
}

QString TCustomdxTreeList::GetCurrentLayoutName() const
{
    const QString &name = LayoutStore.CurrentName;
    // With the untranslated prefix, "[Local] Sales" gives "Sales". Global names come back
    // unchanged.
    return LayoutStore.IsLocal(name) ? name.mid(LayoutStore.LocalPrefix.size()) : name;
}

bool TCustomdxTreeList::IsLocalLayout()
{
    return LayoutStore.IsLocal(LayoutStore.CurrentName);
}

void TCustomdxTreeList::SetLayoutModified(bool modified)
{
    // Passing false gives the stored state even for the default layout; setLayoutStateFor is what
    // tells the two apart.
    LayoutState = modified ? lsModified : lsStored;
    // CurrentName stays as it is. With only NewName changed, SaveOrDeleteLayout finds an unlisted
    // name and adds a new layout beside the global one.
    if (modified && !MayEditGlobalLayouts() && !LayoutStore.NewName.isEmpty() &&
        !LayoutStore.IsLocal(LayoutStore.NewName)) {
        // A changed global layout is saved as a new local one.
        LayoutStore.NewName = LayoutStore.LocalPrefix + LayoutStore.NewName;
        LayoutName = LayoutStore.NewName;
    }
    if (OnLayoutStateChanged)
        OnLayoutStateChanged(this);
}

// The handler supplies the number used as title and the text. It is called without a test here, so
// callers check OnShowLayoutMessage first.
bool TCustomdxTreeList::askLayoutMessage(int messageType, bool yesNo)
{
    int number = 0;
    QString text;
    OnShowLayoutMessage(this, messageType, number, text);
    QMessageBox box(this);
    box.setWindowTitle(QString::number(number));
    box.setText(text);
    // The request describes the same title, text and buttons as the box, so both must be changed
    // together.
    TDialogRequest request;
    request.Title = box.windowTitle();
    request.Message = text;
    if (yesNo) {
        box.addButton(QMessageBox::Yes)->setObjectName(QStringLiteral("Yes"));
        box.addButton(QMessageBox::No)->setObjectName(QStringLiteral("No"));
        request.Buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        request.CancelButton = QStringLiteral("No");
    } else {
        box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("OK"));
        request.Buttons = {QStringLiteral("OK")};
    }
    RunScriptableDialog(box, request);
    QAbstractButton *clicked = box.clickedButton();
    // The answer is read from the object names, which do not change with the language of the
    // captions. No clicked button counts as a refusal.
    return clicked &&
           (clicked->objectName() == QLatin1String("Yes") || clicked->objectName() == QLatin1String("OK"));
}

void TCustomdxTreeList::LayoutListClick(const QString &name)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Brings the cursor back on every way out, exceptions included.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    {
        TTreeListUpdateLock lock(*this);
        // An active filter is dealt with while CurrentName still names the old layout, using the
        // file of the new one.
        if (name != LayoutStore.CurrentName && !FilterIsEmpty()) {
            // A linked or unreadable file gives no filter; applying it below says why.
            QString file = LayoutStore.FileOf(name);
            if (!TdxLayoutListStore::RefusedFileReason(file).isEmpty() ||
                (QFileInfo::exists(file) && !QFileInfo(file).isFile()))
                file.clear();
            try {
                StatusButtonClick(true, file);
            } catch (const EInOutError &e) {
                ShowLayoutError(e.message());
            }
        }
        // Both names move together, so no unsaved new name is left from the earlier layout.
        LayoutStore.CurrentName = name;
        LayoutStore.NewName = name;
        RemoveGroupColumn(-1);
        // Asked again because StatusButtonClick may have changed the filter. While one is still
        // active the layout is not applied here.
        if (FilterIsEmpty()) {
            QString file;
            ApplyLayout(name, file);
        }
        setLayoutStateFor(name);
        if (m_layoutList)
            m_layoutList->hide();
        QString error;
        // Here only the current choice is written, unlike the full write after a row is added or
        // deleted.
        if (!WriteLayoutList(true, &error))
            ShowLayoutError(error);
        LayoutFileApplied(name);
    }
}

// The state decides what the button does: nothing for the default layout, deletion for a stored
// one, and saving for a modified one. Saving then depends on whether the new name is unused, the
// default or already listed.
void TCustomdxTreeList::SaveOrDeleteLayout()
{
    TdxLayoutListStore &s = LayoutStore;
    if (LayoutState == lsDefaultLayout)
        return;
    if (LayoutState == lsStored) {
        if (s.IndexOf(s.CurrentName) >= 0 && OnShowLayoutMessage && askLayoutMessage(1, true)) {
            // The file goes only once the list no longer names it.
            const int index = s.IndexOf(s.CurrentName);
            // Row and current name are kept so that a failed write can restore both, the row at
            // its old place.
            const TdxLayoutListStore::Row old = s.Rows[size_t(index)];
            const QString previous = s.CurrentName;
            s.Rows.erase(s.Rows.begin() + index);
            s.CurrentName = s.DefaultText;
            if (QString error; !WriteLayoutList(false, &error)) {
                s.Rows.insert(s.Rows.begin() + index, old);
                s.CurrentName = previous;
                ShowLayoutError(error);
                return;
            }
            s.RemoveLayoutFile(old.File);
            // After the deletion the filter is handled and the default layout applied, as the
            // deleted one can no longer be current.
            StatusButtonClick(true, QString());
            QString file;
            ApplyLayout(s.DefaultText, file);
            LayoutState = lsDefaultLayout;
            LayoutFileApplied(GetCurrentLayoutFile());
        }
    } else if (s.IndexOf(s.NewName) < 0 && !s.IsDefault(s.NewName)) {
        // filterUid carries what the handler reports before saving to the handler after it. The
        // first call still gets the old layout's file, because CurrentName changes below.
        QString filterUid;
        if (OnBeforeDeleteIniFile)
            OnBeforeDeleteIniFile(this, GetCurrentLayoutFile(), filterUid);
        const QString previous = s.CurrentName;
        s.CurrentName = s.NewName;
        QString taken;
        AddLayoutItem(s.NewName, -1, &taken);
        // Success needs both: no clash of names, and the row still listed after any undoing.
        if (taken.isEmpty() && s.IndexOf(s.NewName) >= 0) {
            LayoutState = lsStored;
            if (OnAfterSaveIniFile)
                OnAfterSaveIniFile(this, GetCurrentLayoutFile(), filterUid);
        } else {
            s.CurrentName = previous; // its layout file could not be written: still modified
            // Another session saved a layout of this name since this one read the list, which now
            // lists it: writing over it is asked as for any listed name.
            if (!taken.isEmpty() && s.IndexOf(s.NewName) >= 0)
                overwriteLayout();
        }
    } else if (s.IsDefault(s.NewName)) {
        // The default name is not open to saving. The user is told so, the layout is loaded again,
        // and the name edit opens for another name.
        LayoutState = lsDefaultLayout;
        if (OnShowLayoutMessage) {
            askLayoutMessage(0, false);
            UpdateFilterStates(true);
        }
        QString file;
        ApplyLayout(s.CurrentName, file); // the changes are dropped
        EditLayoutName(0);
    } else {
        overwriteLayout();
    }
    // Once nothing is pending, NewName falls back to the current name. While the layout is still
    // modified, the typed name is kept for the next try.
    if (LayoutState != lsModified)
        s.NewName = s.CurrentName;
    LayoutName = s.NewName;
    if (OnLayoutStateChanged)
        OnLayoutStateChanged(this);
    update();
}

// Replaces a listed layout by the present one. NewName must be in the list, since its index is
// used unchecked; both calls in SaveOrDeleteLayout make sure of that.
void TCustomdxTreeList::overwriteLayout()
{
    TdxLayoutListStore &s = LayoutStore;
    if (!OnShowLayoutMessage)
        return; // without a handler nothing is saved and the state stays
    LayoutState = lsStored;
    if (!askLayoutMessage(2, true))
        return;
    QString filterUid;
    if (OnBeforeDeleteIniFile)
        OnBeforeDeleteIniFile(this, GetCurrentLayoutFile(), filterUid);
    // The old row's file is deleted only once the new one is written.
    const int index = s.IndexOf(s.NewName);
    const TdxLayoutListStore::Row old = s.Rows[size_t(index)];
    s.Rows.erase(s.Rows.begin() + index);
    const QString previous = s.CurrentName;
    s.CurrentName = s.NewName;
    // Passing the old index keeps the layout's place in the list.
    AddLayoutItem(s.NewName, index);
    if (s.IndexOf(s.NewName) >= 0) {
        s.RemoveLayoutFile(old.File);
        if (OnAfterSaveIniFile)
            OnAfterSaveIniFile(this, GetCurrentLayoutFile(), filterUid);
    } else {
        // The list may have become shorter than the old index, so the place is limited: index 5
        // with 4 rows left puts the row at the end.
        s.Rows.insert(s.Rows.begin() + std::min(index, int(s.Rows.size())), old);
        s.CurrentName = previous;
        // Back to modified, so that the save button tries again instead of offering to delete.
        LayoutState = lsModified;
    }
}
