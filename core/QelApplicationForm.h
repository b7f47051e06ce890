// TApplicationFormX: the application record (main form, per-user data and settings folders, program
// folder and module name), the folder helpers and the registry switches that move the data folder
// and offer the design-information export.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

struct TApplicationFormX {
    bool PlugIn = false;
    QPointer<QWidget> MainForm;
    bool PlugInFocusMainForm = false;
    QString DataDir;     // per-user data folder, trailing '/'
    QString SettingsDir; // holds the settings folders; the data folder as found at start
    QString ExeDir;      // program folder, trailing '/'
    QString ModuleName;  // full file name of the program
};

extern TApplicationFormX AppFormX;

// Folder names under the application-data folder.
inline constexpr char16_t QelVendorFolder[] = u"Varkon";
inline constexpr char16_t QelProductFolder[] = u"Quorvane";
inline constexpr char16_t QelOldProductFolder[] = u"Qelvane Enterprise";
inline constexpr char16_t QelOldSpellFile[] = u"QelSpell.cfg";
// Fallback below the program folder when there is no application-data folder.
inline constexpr char16_t QelFallbackAppDataFolder[] = u"Application Data";

// Registry keys, all read-only.
inline constexpr char16_t QelDeveloperKey[] = u"\\Software\\Varkon\\Quorvane\\Developer";
inline constexpr char16_t QelDirectoriesKey[] = u"\\Software\\Varkon\\Quorvane\\Directories";
inline constexpr char16_t QelDataDirValue[] = u"QelvaneDir";
inline constexpr char16_t QelTextInfoOptionKey[] = u"\\software\\Varkon\\Quorvane\\TextInfoOption";

// Fills the record: module name, program folder, data folder (moving the earlier product's folder
// into place once) and settings folder. Raises EInOutError when the vendor folder cannot be created.
void InitApplicationDirectories();
// Registers the main form and applies the developer machine's data folder from the registry; creates
// the data folder.
void InitApplicationForm(QWidget *mainForm);
// Focuses the control, or the main form, only when that is safe.
void SafeSetFocus(QWidget *control);
// The user's application-data folder, '/' and the sub-path; "" when there is no such folder.
QString GetSpecialFolderPath(const QString &subPath);
QString ExpandToLongPath(const QString &path);
QString GetSettingsFolderName();
QString GetLocalSettingsFolderName();
// Creates both settings folders inside SettingsDir when that differs from DataDir.
void EnsureSettingsFolders();
// True when the registry offers the design-information export.
bool IsTextInfoOptionEnabled();
