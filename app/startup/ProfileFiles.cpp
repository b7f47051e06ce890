/*
 * Reads, checks and writes the log-on's per-user files, and converts between a profile's text line
 * and its fields. TProfileFile loads a file and records why it is suspect, while writing goes
 * through its static Update, which applies a change to the file's present content under a lock.
 * The Refused functions return a message for text that would break the file format and an empty
 * string for text that fits. Migration moves profile lines out of a user's section and relies on
 * isMemoryKey to tell them from log-on memory.
 */
#include "app/startup/ProfileFiles.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/QelApplicationForm.h"
#include "platform/base/SysUtils.h"

TProfileFileHooks TProfileFileHooks::Defaults()
{
    TProfileFileHooks hooks;
    // USER is asked first and LOGNAME only when it is empty. With neither set the name is empty,
    // which LogOnUserSectionFor turns into "DefaultUser".
    hooks.WindowsUserName = [] {
        QString name = qEnvironmentVariable("USER");
        if (name.isEmpty())
            name = qEnvironmentVariable("LOGNAME");
        return name;
    };
    return hooks;
}

namespace
{

// Takes the text before the next "," (trimmed) and removes it with the comma; empty and nothing
// removed when no comma is left.
QString takeField(QString &rest)
{
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return {};
    const QString field = rest.left(comma).trimmed();
    rest.remove(0, comma + 1);
    return field;
}

// Both ends must match, in any letter case: "server_1_uid" is a legacy key, "SERVER_MAIN" is not
// and counts as a profile.
bool isLegacyProfileKey(const QString &key)
{
    return key.startsWith(QStringLiteral("SERVER_"), Qt::CaseInsensitive) &&
           (key.endsWith(QStringLiteral("_UID"), Qt::CaseInsensitive) ||
            key.endsWith(QStringLiteral("_SID"), Qt::CaseInsensitive));
}

// Keys of the user's section that are log-on memory, not profiles.
bool isMemoryKey(const QString &key)
{
    // A new memory key must be added here, or MigrateServerSettings would move it away as if it
    // were a profile.
    static const QStringList kept = {QStringLiteral("NAME"),       QStringLiteral("SESSION_ID"),
                                     QStringLiteral("PASSWORD"),   QStringLiteral("LANGUAGE"),
                                     QStringLiteral("MOSTRECENT"), QStringLiteral("ShowOptions")};
    return kept.contains(key, Qt::CaseInsensitive) || isLegacyProfileKey(key);
}

// The first half of a surrogate pair that has no other half; -1 when there is none.
qsizetype loneSurrogateAt(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A complete pair is stepped over as one, so its second half is not taken for a lone one.
        // A second half with no first half before it is found as well.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

QString loneSurrogateReason(const QString &what, const QString &text, qsizetype at)
{
    QString shown = text;
    // The broken half is replaced so that the message itself is valid text.
    shown[at] = u'?';
    return QStringLiteral("%1 cannot hold the character U+%2 (half of a character): \"%3\"")
        .arg(what, QString::number(text[at].unicode(), 16).toUpper(), shown);
}

} // namespace

void ParseServerSettings(const QString &line, TServerSettings &out)
{
    // Without a comma out keeps what it held, so values the caller set beforehand survive.
    if (!line.contains(u','))
        return;
    QString rest = line;
    // The calls follow the field order of the line. For "srv, http,app" the first two give "srv"
    // and "http"; the next three find no comma and give empty fields, and "app" ends up in
    // TalmoraServer.
    out.Server = takeField(rest);
    out.ConnectionType = takeField(rest);
    out.ApplicationName = takeField(rest);
    out.ReportServer = takeField(rest);
    out.ReportServerType = takeField(rest);
    out.TalmoraServer = rest.trimmed();
}

QString JoinServerSettings(const TServerSettings &s)
{
    // The five commas are written even for empty fields, so ParseServerSettings finds each value
    // in its place again.
    return QStringList{s.Server.trimmed(),       s.ConnectionType.trimmed(),   s.ApplicationName.trimmed(),
                       s.ReportServer.trimmed(), s.ReportServerType.trimmed(), s.TalmoraServer.trimmed()}
        .join(u',');
}

TConnectionRule ConnectionRuleFor(const QString &connectionType, const QString &server,
                                  const QString &defaultApplicationName)
{
    TConnectionRule rule;
    const bool https = connectionType.trimmed().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    rule.ConnectionType = https ? QStringLiteral("https") : QStringLiteral("http");
    rule.Port = https ? 443 : 80;
    // A server that holds "/" already carries its own path. For a plain "host" and the application
    // name "X" the path is "webapp/X/".
    rule.Path = server.contains(u'/')
                    ? QString()
                    : QStringLiteral("webapp/") + defaultApplicationName + QStringLiteral("/");
    return rule;
}

QString EncodeSavedPassword(const QString &password)
{
    QString out;
    // Each character gives three decimal digits: its low byte XOR its position counted from 1.
    // "AB" becomes "064064", since 65 ^ 1 and 66 ^ 2 are both 64.
    for (qsizetype i = 0; i < password.size(); ++i)
        out += QStringLiteral("%1").arg((password[i].unicode() & 0xFF) ^ int(i + 1), 3, 10, QLatin1Char('0'));
    return out;
}

QString DecodeSavedPassword(const QString &value)
{
    if (!std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    QString out;
    // Undoes the encoding in groups of three: "064064" gives 64 ^ 1 = 65 and 64 ^ 2 = 66, so "AB".
    // One or two digits left at the end are ignored.
    for (qsizetype i = 0; i + 3 <= value.size(); i += 3) {
        const int code = value.mid(i, 3).toInt() ^ int(i / 3 + 1);
        out += QChar(char16_t(code & 0xFFFF));
    }
    return out;
}

QString LogOnUserSectionFor(const QString &windowsUserName)
{
    // Trimming only serves the test for emptiness; a name with outer spaces is returned with them.
    const QString name = windowsUserName.left(255);
    if (name.trimmed().isEmpty() || name == u"~")
        return QStringLiteral("DefaultUser");
    return name;
}

QString RefusedProfileNameReason(const QString &name)
{
    // The name becomes a key of the ini file, where "=" ends the key and brackets mark a section.
    // Line breaks are shown as spaces to keep the message on one line.
    for (const QChar c : name)
        if (c == u'=' || c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return QStringLiteral("A profile name cannot contain \"=\", \"[\", \"]\" or a line break: \"%1\"")
                .arg(QString(name).replace(u'\n', u' ').replace(u'\r', u' '));
    // The file reads a line that starts with ";" as a comment.
    if (name.trimmed().startsWith(u';'))
        return QStringLiteral("A profile name cannot start with \";\": \"%1\"").arg(name);
    if (const qsizetype at = loneSurrogateAt(name); at >= 0)
        return loneSurrogateReason(QStringLiteral("A profile name"), name, at);
    return {};
}

QString RefusedProfileFieldReason(const QString &caption, const QString &value, bool lastField)
{
    // A comma would shift the fields: "a,b" as the server would be read back as the server "a" and
    // the connection type "b".
    if (!lastField && value.contains(u','))
        return QStringLiteral("The \"%1\" of a profile cannot contain \",\": \"%2\"").arg(caption, value);
    if (value.contains(u'\r') || value.contains(u'\n'))
        return QStringLiteral("The \"%1\" of a profile cannot contain a line break: \"%2\"")
            .arg(caption, QString(value).replace(u'\n', u' ').replace(u'\r', u' '));
    if (const qsizetype at = loneSurrogateAt(value); at >= 0)
        return loneSurrogateReason(QStringLiteral("The \"%1\" of a profile").arg(caption), value, at);
    return {};
}

QString RefusedUserNameReason(const QString &name)
{
    // A user name becomes a section name, not a key, so "=" is allowed here although a profile
    // name may not hold it.
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return QStringLiteral("A user name cannot contain \"[\", \"]\" or a line break.");
    return {};
}

TProfileFile::TProfileFile(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    // The trial opening tells a missing file from one that cannot be read: a missing file is not
    // suspect and simply has no content.
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        m_suspect = m_unreadable = true;
        m_reason = QStringLiteral("The file \"%1\" cannot be read. %2").arg(fileName, file.errorString());
        return;
    }
    file.close();
    try {
        m_ini = TIniFile(fileName);
    } catch (const EInOutError &e) {
        m_suspect = m_unreadable = true;
        m_reason = e.message();
        return;
    }
    // A file that is not text is suspect but not unreadable, so its content can still be used for
    // reading.
    if (!m_ini.IsText()) {
        m_suspect = true;
        m_reason = TIniFile::NotTextMessage(fileName);
    }
}

bool TProfileFile::Update(const QString &fileName, const std::function<void(TIniFile &)> &change, bool asked)
{
    return TIniFile::UpdateLocked(fileName, [&](TIniFile &ini) {
        // The permission is given inside the callback, on the same ini object that change is about
        // to edit.
        if (asked)
            ini.AllowRewrite();
        change(ini);
    });
}

QStringList TProfileFile::ProfileNames() const
{
    QStringList names = m_ini.ReadSection(QString::fromUtf16(ServerSettingsSection));
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString ProfileFileName()
{
    return QDir(AppFormX.DataDir).filePath(QStringLiteral("user.qld"));
}

void RenameOldProfileFile()
{
    const QDir data(AppFormX.DataDir);
    const QString oldName = data.filePath(QStringLiteral("user.ini"));
    const QString newName = data.filePath(QStringLiteral("user.qld"));
    // Does nothing once user.qld exists, so it has to run before the new file is first written;
    // otherwise the old profiles stay behind in user.ini.
    if (QFile::exists(oldName) && !QFile::exists(newName))
        QFile::rename(oldName, newName);
}

bool MigrateServerSettings(TIniFile &ini, const QString &userSection)
{
    const QString servers = QString::fromUtf16(ServerSettingsSection);
    // An existing server section means the move is done or not needed, so later profiles are not
    // mixed with old lines.
    if (ini.SectionExists(servers) || !ini.SectionExists(userSection))
        return false;
    bool moved = false;
    for (const QString &key : ini.ReadSection(userSection)) {
        // From a section with NAME, LANGUAGE and "Main office", only "Main office" moves. When
        // memory keys are all there is, no server section is created and the result is false.
        if (isMemoryKey(key))
            continue;
        ini.WriteString(servers, key, ini.ReadString(userSection, key, QString()));
        ini.DeleteKey(userSection, key);
        moved = true;
    }
    return moved;
}

bool ReadShowOptions(const TIniFile &ini, const QString &userSection)
{
    return ini.ReadBool(userSection, QStringLiteral("ShowOptions"), true);
}

void WriteShowOptions(TIniFile &ini, const QString &userSection, bool show)
{
    ini.WriteBool(userSection, QStringLiteral("ShowOptions"), show);
}

QString LanguageFileName()
{
    return QDir(AppFormX.DataDir).filePath(QStringLiteral("Settings/LangSettings.ini"));
}

QString ReadUserLanguage(const QString &typedUserName)
{
    if (!QFile::exists(LanguageFileName()))
        return {};
    const TProfileFile file(LanguageFileName());
    return file.Ini().ReadString(typedUserName, QStringLiteral("LANGUAGE"), QString());
}

void SaveUserLanguage(const QString &typedUserName, int languageNumber)
{
    // An empty name, or one that cannot be a section name, is skipped without a message.
    if (typedUserName.isEmpty() || !RefusedUserNameReason(typedUserName).isEmpty())
        return;
    // The folder must exist before the file in it can be written.
    QDir(AppFormX.DataDir).mkpath(QStringLiteral("Settings"));
    TProfileFile::Update(LanguageFileName(), [&](TIniFile &ini) {
        const QString number = QString::number(languageNumber);
        // When the section already holds just this number, the callback changes nothing and the
        // file is not rewritten. Further keys in the section fail the test, and the section is
        // then rebuilt even for the same number.
        if (ini.ReadSection(typedUserName) == QStringList{QStringLiteral("LANGUAGE")} &&
            ini.ReadString(typedUserName, QStringLiteral("LANGUAGE"), QString()) == number)
            return;
        ini.EraseSection(typedUserName);
        ini.WriteString(typedUserName, QStringLiteral("LANGUAGE"), number);
    });
}
