/*
 * Builds the path of a view's definition file, reads the definitions from it and runs the dialog
 * that edits them. An empty path means there is nowhere to keep definitions: reading then yields
 * none, and the dialog still opens.
 */
#include "columns/calculated/CalculatedColumnsFile.h"

#include "core/QelApplicationForm.h"
#include "platform/base/IniFile.h"
#include "platform/base/ShellFolders.h"
#include "platform/base/SysUtils.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QDir>
#include <QFileInfo>

QString CalculatedColumnsFileName(bool designTime, const QString &layoutFileName)
{
    if (designTime)
        return {};
    // The layout name becomes part of a path: one that could leave the settings folder names none.
    const QString &name = layoutFileName;
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QLatin1String("..")) || name.contains(u':'))
        return {};
    if (AppFormX.SettingsDir.trimmed().isEmpty())
        return {};
    // With the settings directory "/s", the folder "f" and the layout "Main" this gives
    // "/s/f/CalCol_Main".
    return IncludeTrailingPathDelimiter(AppFormX.SettingsDir) + GetSettingsFolderName() +
           QStringLiteral("/CalCol_") + name;
}

bool ReadCalculatedColumnsFile(const QString &fileName, std::vector<TCalculatedColumnDef> &defs,
                               QString *error)
{
    // Cleared first, so a missing file leaves no definitions from an earlier load. A missing file
    // counts as success.
    defs.clear();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    try {
        defs = ReadCalculatedColumnDefs(TIniFile(fileName));
        return true;
    } catch (const Exception &e) {
        defs.clear();
        if (error)
            *error = e.message();
        return false;
    }
}

// The number is not checked against the known kinds: "1" gives 1 and "7" gives 7, for which
// CalculatedColumnClass returns null.
int CalculatedColumnKind(const QString &type)
{
    bool number = false;
    const int kind = type.toInt(&number);
    return number ? kind : -1;
}

bool RunCalculatedColumnsDialog(TCalculatedColumnsFrm &dialog, const QString &fileName)
{
    try {
        // Creates the folder up front, so that it is there when the dialog saves.
        if (!fileName.isEmpty())
            QDir().mkpath(QFileInfo(fileName).absolutePath());
        dialog.LoadFromFile(fileName);
    } catch (const Exception &e) {
        QVNDialogs::MessageDlg(e.message(), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return false;
    }
    const int result = dialog.ShowModal();
    // The main form is repainted whether the dialog was accepted or cancelled.
    if (AppFormX.MainForm)
        AppFormX.MainForm->update();
    return result == QVNDialogs::mrOk;
}
