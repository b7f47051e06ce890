/*
 * Fills and uses AppFormX, the process-wide record of folders and main window.
 * InitApplicationDirectories must run first, because it replaces the whole record;
 * InitApplicationForm then stores the main window and may move DataDir to a folder named in the
 * registry. SettingsDir keeps the folder found at start, and EnsureSettingsFolders acts only once
 * the two differ. SafeSetFocus relies on the same record to choose between a control and the main
 * window.
 */
#include "core/QelApplicationForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/Registry.h"
#include "platform/base/ShellFolders.h"

TApplicationFormX AppFormX;

namespace
{

QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// The text value of a registry key, or nothing when the key or value is absent.
std::optional<QString> readRegistryText(RegistryHive hive, const QString &key, const QString &name)
{
    TRegistry reg(hive);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
        return std::nullopt;
    return reg.ReadString(name);
}

bool canFocus(QWidget *control)
{
    QWidget *form = control->window();
    // Visibility and enabling are judged relative to the control's own window; SafeSetFocus checks
    // the state of that window itself.
    return control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(form) && control->isEnabledTo(form);
}

void focusMainForm(QWidget *mainForm)
{
    mainForm->activateWindow();
    mainForm->setFocus(Qt::OtherFocusReason);
}

} // namespace

QString GetSpecialFolderPath(const QString &subPath)
{
    const QString appData = TheShellFolders().appDataFolder();
    if (appData.isEmpty())
        return {};
    return IncludeTrailingPathDelimiter(appData) + subPath;
}

QString ExpandToLongPath(const QString &path)
{
    return ShellLongPathName(path);
}

void InitApplicationDirectories()
{
    AppFormX = TApplicationFormX();
    AppFormX.ModuleName = TheShellFolders().moduleFileName();
    AppFormX.ExeDir =
        IncludeTrailingPathDelimiter(QFileInfo(ExpandToLongPath(AppFormX.ModuleName)).absolutePath());

    QString vendor = GetSpecialFolderPath(str(QelVendorFolder));
    if (vendor.isEmpty())
        vendor = AppFormX.ExeDir + str(QelFallbackAppDataFolder) + u'/' + str(QelVendorFolder);
    // The vendor folder must exist before the rename below, which needs a parent for its target.
    if (!QFileInfo(vendor).isDir())
        ForceDirectories(vendor);
    const QString dataDir = vendor + u'/' + str(QelProductFolder) + u'/';

    // The old folder is moved only while the new one is absent, so existing data is never
    // replaced. If the rename fails, the old folder stays and InitApplicationForm creates an empty
    // data folder.
    if (!QFileInfo::exists(dataDir)) {
        const QString old = GetSpecialFolderPath(str(QelOldProductFolder));
        if (!old.isEmpty() && QFileInfo(old).isDir() && QDir().rename(old, QDir::cleanPath(dataDir))) {
            const QString spell = dataDir + str(QelOldSpellFile);
            if (QFileInfo::exists(spell))
                QFile::remove(spell);
        }
    }
    AppFormX.SettingsDir = dataDir;
    AppFormX.DataDir = dataDir;
}

void InitApplicationForm(QWidget *mainForm)
{
    AppFormX.MainForm = mainForm;
    TRegistry machine(RegistryHive::HKEY_LOCAL_MACHINE);
    // The key must exist in the machine hive, or neither hive's directory value is read. The user
    // hive comes second, so its value wins when both are set.
    if (machine.KeyExists(str(QelDeveloperKey))) {
        // A blank value would name the file-system root; it counts as no value.
        for (RegistryHive hive : {RegistryHive::HKEY_LOCAL_MACHINE, RegistryHive::HKEY_CURRENT_USER}) {
            const auto dir = readRegistryText(hive, str(QelDirectoriesKey), str(QelDataDirValue));
            if (dir && !dir->trimmed().isEmpty())
                AppFormX.DataDir = IncludeTrailingPathDelimiter(*dir);
        }
    }
    if (!QFileInfo(AppFormX.DataDir).isDir())
        ForceDirectories(AppFormX.DataDir);
}

void SafeSetFocus(QWidget *control)
{
    QWidget *mainForm = AppFormX.MainForm;
    if (!mainForm || !mainForm->isEnabled())
        return;
    // An unusable control sends the focus to the main window, whereas a usable control in a hidden
    // or disabled window changes nothing.
    if ((AppFormX.PlugInFocusMainForm && AppFormX.PlugIn) || !control || !canFocus(control)) {
        focusMainForm(mainForm);
        return;
    }
    QWidget *form = control->window();
    if (form->isVisible() && form->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

QString GetSettingsFolderName()
{
    return AppFormX.PlugIn ? QStringLiteral("Settings_PlugIn") : QStringLiteral("Settings");
}

QString GetLocalSettingsFolderName()
{
    return GetSettingsFolderName() + QStringLiteral("_Local");
}

void EnsureSettingsFolders()
{
    const QString settings = AppFormX.SettingsDir;
    if (settings.trimmed().isEmpty() || settings == AppFormX.DataDir)
        return;
    const QString base = IncludeTrailingPathDelimiter(settings);
    for (const QString &name : {GetSettingsFolderName(), GetLocalSettingsFolderName()})
        if (!QFileInfo(base + name).isDir())
            ForceDirectories(base + name);
}

bool IsTextInfoOptionEnabled()
{
    TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
    // The key's presence is the switch; no value is read.
    return reg.OpenKeyReadOnly(str(QelTextInfoOptionKey));
}
