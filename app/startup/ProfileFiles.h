// The per-user files of the log-on: the profile file "user.qld" (connection profiles and each user's
// log-on memory), the language file "Settings/LangSettings.ini" and the profile line format. No widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/base/HooksScope.h"
#include "platform/base/IniFile.h"

inline constexpr char16_t ServerSettingsSection[] = u"Server_Settings";
inline constexpr char16_t DefaultApplicationNameValue[] = u"VARKONQVN71";

// The six fields of a profile line.
struct TServerSettings {
    QString Server;
    QString ConnectionType;
    QString ApplicationName;
    QString ReportServer;
    QString ReportServerType;
    QString TalmoraServer;
};

// Splits a profile line into the six fields. A line without any "," writes nothing; a field with no
// comma left for it becomes empty; the talmora server is the trimmed rest.
void ParseServerSettings(const QString &line, TServerSettings &out);
// The six fields, trimmed, joined by ",".
QString JoinServerSettings(const TServerSettings &settings);

// The connection the broker is given for a profile: "https" in any letter case is https on port 443,
// anything else http on port 80; the web path is empty for a server holding "/".
struct TConnectionRule {
    QString ConnectionType;
    int Port = 80;
    QString Path;
};
TConnectionRule ConnectionRuleFor(const QString &connectionType, const QString &server,
                                  const QString &defaultApplicationName);

// The legacy keyless form of a saved password (read only, never written).
QString EncodeSavedPassword(const QString &password);
// Empty for a value that is not made of digits only.
QString DecodeSavedPassword(const QString &value);

// The Windows user's section: the name (at most 255 characters), "DefaultUser" when it is empty after
// trimming or is "~".
QString LogOnUserSectionFor(const QString &windowsUserName);
// What the log-on asks of the system, in one object; the program's answers are in force until a scope
// installs others.
struct TProfileFileHooks {
    // The account name of the person running the program.
    std::function<QString()> WindowsUserName;

    // The program's own answers.
    static TProfileFileHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TProfileFileHooksScope = THooksScope<TProfileFileHooks>;

// The hooks in force.
inline const TProfileFileHooks &ProfileFileHooks()
{
    return TProfileFileHooksScope::InForce();
}

// Why a profile name or a typed user name cannot be written to the files; empty when it can.
QString RefusedProfileNameReason(const QString &name);
// Why a field of a profile line, shown under caption, cannot be written: a "," would end it early
// (the last field takes the rest of the line), a line break or half of a surrogate pair. Empty when it can.
QString RefusedProfileFieldReason(const QString &caption, const QString &value, bool lastField);
QString RefusedUserNameReason(const QString &name);

// user.qld in memory. A file that is not UTF-8, has repeated sections or cannot be read is "suspect":
// it opens with what can be read, and only an explicit Save rewrites it.
class TProfileFile
{
public:
    explicit TProfileFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    bool Suspect() const { return m_suspect; }
    // Why the file is suspect, naming it; empty when it is not.
    const QString &SuspectReason() const { return m_reason; }
    // The file is there but could not be read at all: nothing of it is known.
    bool Unreadable() const { return m_unreadable; }
    TIniFile &Ini() { return m_ini; }
    const TIniFile &Ini() const { return m_ini; }

    // Replaces the file in one step; throws EInOutError, leaving the old file.
    void Save();
    // Saves unless the file is suspect (writes the program makes by itself, not asked by the user).
    void SaveIfSound();

    // The profile names of [Server_Settings], sorted.
    QStringList ProfileNames() const;

private:
    QString m_fileName;
    TIniFile m_ini{QString()};
    bool m_suspect = false;
    bool m_unreadable = false;
    QString m_reason;
};

// The data folder's "user.qld".
QString ProfileFileName();
// Moves "user.ini" of the data folder to "user.qld" when the old file exists and the new one does not.
void RenameOldProfileFile();
// With no [Server_Settings]: every profile line of the user's section becomes a profile there; the
// section keeps its other keys. Returns whether the content changed.
bool MigrateServerSettings(TIniFile &ini, const QString &userSection);

// "ShowOptions" of the user's section, default true.
bool ReadShowOptions(const TIniFile &ini, const QString &userSection);
void WriteShowOptions(TIniFile &ini, const QString &userSection, bool show);

// The language number stored for a typed user name; empty when none. An unreadable file reads as none.
QString ReadUserLanguage(const QString &typedUserName);
// Replaces the typed user's section by "LANGUAGE" = number; throws EInOutError when it cannot write
// or the file is suspect.
void SaveUserLanguage(const QString &typedUserName, int languageNumber);
QString LanguageFileName();
