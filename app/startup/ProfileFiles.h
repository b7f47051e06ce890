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

// user.qld as read. A file that is not UTF-8 or cannot be read is "suspect": it opens with what can be
// read (a file not UTF-8 as Latin-1), the writes the program makes by itself leave it as it is, and only
// a write the user asked for changes it.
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

    // The one way the program writes a profile file: change is applied to the file as it is now, under
    // its lock, and the file is saved when that changed it; every line change does not write stays byte
    // for byte, so what another session wrote since stays too. Returns whether the file was written.
    // A write the program makes by itself leaves a file not read as text as it is and throws EInOutError
    // with the reason; one the user asked for (asked) writes it in its own encoding. change may run twice.
    static bool Update(const QString &fileName, const std::function<void(TIniFile &)> &change,
                       bool asked = false);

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
// With no [Server_Settings]: every profile line of the user's section moves to a new [Server_Settings];
// the section keeps its other lines. Returns whether the content changed.
bool MigrateServerSettings(TIniFile &ini, const QString &userSection);

// "ShowOptions" of the user's section, default true.
bool ReadShowOptions(const TIniFile &ini, const QString &userSection);
void WriteShowOptions(TIniFile &ini, const QString &userSection, bool show);

// The language number stored for a typed user name; empty when none. An unreadable file reads as none.
QString ReadUserLanguage(const QString &typedUserName);
// Replaces the typed user's section by "LANGUAGE" = number; throws EInOutError when it cannot write
// or the file is not read as text.
void SaveUserLanguage(const QString &typedUserName, int languageNumber);
QString LanguageFileName();
