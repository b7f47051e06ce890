#include "platform/base/IniFile.h"

#include "platform/base/SysUtils.h"

#include "platform/base/SafeFileSave.h"

#include <QFile>
#include <QStringDecoder>

namespace
{

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A value the reader would trim or unquote goes inside a pair of quotes, which the reader takes off
// again; every other value is written as it is, as before.
QString storedValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const auto altered = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\''; };
    return altered(value.front()) || altered(value.back()) ? u'"' + value + u'"' : value;
}

} // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName))
{
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(m_fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_fileName, file.errorString()));
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    SetText(text);
    m_notText = decoder.hasError();
}

void TIniFile::SetText(const QString &text)
{
    m_notText = false;
    m_sections.clear();
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty() || findEntry(*current, key))
            continue; // the first occurrence of a key wins, as the host reads it
        current->entries.push_back({key, unquote(line.mid(eq + 1))});
    }
}

QString TIniFile::Text() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            out += e.key + u'=' + storedValue(e.value) + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

void TIniFile::UpdateFile() const
{
    if (m_notText)
        throw EInOutError(NotTextMessage(m_fileName));
    if (const QString error = SaveFileSafely(m_fileName, Text().toUtf8()); !error.isEmpty())
        throw EInOutError(error);
}

QString TIniFile::NotTextMessage(const QString &fileName)
{
    return QStringLiteral("The file \"%1\" could not be read as text (it is not UTF-8). It is left as it is.")
        .arg(fileName);
}

const TIniFile::Section *TIniFile::findSection(const QString &section) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

TIniFile::Section *TIniFile::findSection(const QString &section)
{
    return const_cast<Section *>(std::as_const(*this).findSection(section));
}

const TIniFile::Entry *TIniFile::findEntry(const Section &s, const QString &key)
{
    for (const Entry &e : s.entries)
        if (sameName(e.key, key))
            return &e;
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    bool ok = false;
    const int value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok);
    return ok ? value : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IsIniWritableName(const QString &name)
{
    for (const QChar c : name)
        if (c == u'\r' || c == u'\n' || c == u'[' || c == u']')
            return false;
    return true;
}

namespace
{
bool holdsAny(const QString &text, QStringView characters)
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return characters.contains(c); });
}
} // namespace

bool IsIniWritableSection(const QString &section)
{
    return !holdsAny(section, u"\r\n]") && section.trimmed().size() == section.size();
}

bool IsIniWritableKey(const QString &key)
{
    return !key.isEmpty() && !holdsAny(key, u"\r\n=") && key.trimmed().size() == key.size() &&
           !key.startsWith(u'[') && !key.startsWith(u';');
}

bool IsIniWritableValue(const QString &value)
{
    return !value.contains(u'\r') && !value.contains(u'\n');
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const auto shown = [](QString text) { return text.replace(u'\r', u' ').replace(u'\n', u' '); };
    if (!IsIniWritableSection(section))
        throw EInOutError(QStringLiteral("The section name \"%1\" cannot be stored in \"%2\".")
                              .arg(shown(section), m_fileName));
    if (!IsIniWritableKey(key))
        throw EInOutError(QStringLiteral("The key \"%1\" of section \"%2\" cannot be stored in \"%3\".")
                              .arg(shown(key), section, m_fileName));
    if (!IsIniWritableValue(value))
        throw EInOutError(
            QStringLiteral("The value of key \"%1\" in section \"%2\" holds a line break and cannot be "
                           "stored in \"%3\".")
                .arg(key, section, m_fileName));
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    if (Entry *e = const_cast<Entry *>(findEntry(*s, key)))
        e->value = value;
    else
        s->entries.push_back({key, value});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

void TIniFile::EraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) { return sameName(s.name, section); });
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        std::erase_if(s->entries, [&](const Entry &e) { return sameName(e.key, key); });
}
