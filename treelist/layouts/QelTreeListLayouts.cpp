// The tree list's answers to the named-layout hooks of its base: reading a layout file, a layout
// applied from the list, the layout folders, stored dynamic columns, the load's layout step and
// the web-help key.
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"

#include "columns/QelLayoutPopupsFactory.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Translation.h"
#include "treelist/hints/QelTreeListWebHint.h"

namespace
{
// Tree lists show the layout-name popups of the column layer.
[[maybe_unused]] const bool g_popups = (InstallLayoutPopups(), true);

const QString ElementIdPrefix = QStringLiteral("ELEMENT_ID_");
} // namespace

void TQelTreeList::LoadFromIniFile(const QString &fileName)
{
    TdxTreeList::LoadFromIniFile(fileName);
    if (OnLoadedFromIniFile)
        OnLoadedFromIniFile(this, fileName);
}

// Ignores the file name and goes by the current layout's name. The finish handler runs first, so a
// name or columns it changes count in the test below.
void TQelTreeList::LayoutFileApplied(const QString &)
{
    if (OnFinishLoadLayoutFile)
        OnFinishLoadLayoutFile(this, true);
    const QString name = GetCurrentLayoutName();
    // Only an unnamed or default layout gets its first column fitted; a named one keeps its
    // widths. The default name is compared in translated form, and without a top node or columns
    // there is nothing to fit.
    if (TopNode() && ColumnCount() > 0 &&
        (name.isEmpty() || name == TranslateText(TdxLayoutListStore::DefaultLiteral)))
        ApplyBestFitColumn(0);
}

bool TQelTreeList::MayEditGlobalLayouts()
{
    return CallTreeListHook(this, 0, 0) != 0;
}

void TQelTreeList::GetGlobalLayoutFolder(QString &name)
{
    name = GetSettingsFolderName();
}

void TQelTreeList::GetLocalLayoutFolder(QString &name)
{
    name = GetLocalSettingsFolderName();
}

// Takes the id after the prefix and makes a column for it: "Band_ELEMENT_ID_42" is cut to
// "ELEMENT_ID_42", then to "42". A section name without the prefix is used whole as the id. Gives
// -1 when no column can be made.
int TQelTreeList::FindGroupColumnIndex(const QString &sectionName)
{
    if (sectionName.isEmpty())
        return -1;
    const qsizetype at = sectionName.indexOf(ElementIdPrefix);
    QString uid = at < 0 ? sectionName : sectionName.mid(at);
    uid.remove(ElementIdPrefix);
    if (uid.isEmpty() || !OnQelGetInfoForDynamicColumnbyUID)
        return -1;
    // Stays null when the handler finds nothing; the cast then gives null too, as it does for an
    // object of another class, and the result is -1.
    QObject *item = nullptr;
    OnQelGetInfoForDynamicColumnbyUID(this, uid, item);
    auto *data = qobject_cast<TCustomListBoxItemData *>(item);
    return data ? CreateGroupColumn(data) : -1;
}

void TQelTreeList::LoadNamedLayout(bool needRefresh)
{
    if (!ShowLayoutFilter || (!OnLoadLayoutIniFile && !OnLoadLayoutIniFileEx))
        return;
    QString path, section, itemId;
    if (OnLoadLayoutIniFileEx)
        OnLoadLayoutIniFileEx(this, path, section, itemId, needRefresh);
    // Both handlers share the same three strings, so when both are set this one runs last and can
    // overwrite what the first filled in.
    if (OnLoadLayoutIniFile)
        OnLoadLayoutIniFile(this, path, section, itemId);
    // Kept even when the return below skips the load, so the item id follows the handlers' answer
    // each time.
    LayoutListItemId = itemId;
    if (!FirstLoad && !needRefresh)
        return;
    // The old criteria are dropped before the file is read, so a failed read leaves none rather
    // than those of the previous layout.
    ResetFilter();
    QString fileName;
    LoadLayoutList(path, section, fileName, itemId);
    QString error;
    bool read = false;
    try {
        read = LoadFilterFromFile(fileName, &error);
    } catch (const EInOutError &e) {
        // A file error joins the path of a plain failed read and is shown once below; other
        // exceptions pass on to the caller.
        error = e.message();
    }
    if (!read)
        ShowLayoutError(error); // the criteria stay reset
}

QString TQelTreeList::GetWebHelpKey() const
{
    // A hook, when set, replaces the built-in key entirely, even if it answers with an empty
    // string.
    const auto &webHelpKeyOf = TreeListHooks().WebHelpKeyOf;
    return webHelpKeyOf ? webHelpKeyOf(this) : QelTreeListWebHelpKey(*this);
}
