// The tree list's own layout file, used by the portlets of a layout control.
#include "treelist/QelTreeList.h"

#include "platform/base/IniFile.h"

#include <QFile>

void TQelTreeList::LoadLayoutFile(const QString &fileName)
{
    if (!QFile::exists(fileName))
        return;
    TIniFile ini(fileName);
    // A file without this tree list's section leaves the present layout alone, and
    // OnLoadedFromIniFile stays silent.
    if (!ini.SectionExists(LayoutSectionPath()))
        return;
    LoadFromRegIni(ini, LayoutSectionPath());
    if (OnLoadedFromIniFile)
        OnLoadedFromIniFile(this, fileName);
}

void TQelTreeList::SaveLayoutFile(const QString &fileName)
{
    // The handler runs before the AllowLayoutFileSave test, so it is called even when nothing is
    // written, and before the new layout is in the file.
    if (OnSavedToIniFile)
        OnSavedToIniFile(this, fileName);
    if (!AllowLayoutFileSave)
        return;
    TIniFile ini(fileName);
    SaveToRegIni(ini, LayoutSectionPath());
    ini.UpdateFile();
}

void TQelTreeList::SetLayoutModified(bool modified)
{
    // The callback runs before the base class receives the new state.
    if (OnLayoutModifiedCallback)
        OnLayoutModifiedCallback(this, modified);
    TdxTreeList::SetLayoutModified(modified);
}
