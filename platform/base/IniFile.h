// INI file with the host's profile-file rules, kept in memory and saved atomically.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A section or key name the file can hold: no CR, LF, "[" or "]".
bool IsIniWritableName(const QString &name);
// A section name that reads back as written: no CR, LF or "]" and no blanks at its ends.
bool IsIniWritableSection(const QString &section);
// A key that reads back as written: no CR, LF or "=", not empty, no blanks at its ends and not
// starting with "[" or ";". Every section name and key the reader gives is writable.
bool IsIniWritableKey(const QString &key);
// A value that reads back as written: no CR or LF (a value runs to the end of its line).
bool IsIniWritableValue(const QString &value);

// Sections and keys match without regard to case; a value runs to the end of its line
// with the blanks around it trimmed and one pair of enclosing quotes removed.
// Lines before the first section and lines without "=" are ignored on reading.
// Writes stay in memory until UpdateFile(), which replaces the file in one step.
class TIniFile
{
public:
    // Reads the file when it exists; a missing file is an empty INI file.
    // Throws EInOutError when the file exists and cannot be read.
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return m_fileName; }
    // The file read is not UTF-8: what could be read is there, and UpdateFile refuses to write it back
    // until SetText gives the whole content.
    bool IsText() const { return !m_notText; }
    static QString NotTextMessage(const QString &fileName);

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer; any non-zero value is True.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Throws EInOutError, changing nothing, when the section, key or value would not read back.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value); // "1" / "0"

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    // Parses INI text, replacing the current content.
    void SetText(const QString &text);
    QString Text() const;

    // Writes the content through a safe save (SaveFileSafely); throws EInOutError with the cause on
    // failure, leaving the old file byte for byte.
    void UpdateFile() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    static const Entry *findEntry(const Section &s, const QString &key);

    QString m_fileName;
    std::vector<Section> m_sections;
    bool m_notText = false;
};
