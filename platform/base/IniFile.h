// INI file with the host's profile-file rules, kept in memory and saved atomically.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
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
// Lines before the first section and lines without "=" are ignored on reading; a section that appears
// twice reads as one, and the first line of a key wins.
// Writes stay in memory until UpdateFile(), which replaces the file in one step. A write changes the
// lines of the keys it writes and nothing else: comments, lines the reader ignores, other sections, line
// ends and the file's encoding stay byte for byte.
class TIniFile
{
public:
    // Reads the file when it exists; a missing file is an empty INI file.
    // Throws EInOutError when the file exists and cannot be read.
    explicit TIniFile(QString fileName);
    ~TIniFile();
    TIniFile(TIniFile &&) noexcept;
    TIniFile &operator=(TIniFile &&) noexcept;

    const QString &FileName() const { return m_fileName; }
    // The file read is not UTF-8: it is read as Latin-1 (one character per byte, so that what is read
    // maps back to the same bytes), and UpdateFile refuses to write it back until SetText gives the whole
    // content or AllowRewrite says the user asked for it.
    bool IsText() const { return !m_notText; }
    static QString NotTextMessage(const QString &fileName);
    // The user asked for a file that is not UTF-8 to be written: UpdateFile writes it, every line not
    // changed byte for byte and each line changed in Latin-1, which a write refuses when a text of it
    // holds a character Latin-1 has not.
    void AllowRewrite() { m_rewriteAllowed = true; }
    // Whether a write, delete or erase changed the content since it was read.
    bool Changed() const { return m_changed; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer; any non-zero value is True.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Throws EInOutError, changing nothing, when the section, key or value would not read back.
    // A value equal to the one read leaves its line as it is; a new key goes after the last key of the
    // section's first appearance, a new section at the end of the file.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value); // "1" / "0"

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    // Removes every appearance of the section with its lines; the blank lines after it stay, and a
    // section written again under that name takes its place.
    void EraseSection(const QString &section);
    // Removes every line of the key in the section.
    void DeleteKey(const QString &section, const QString &key);

    // Parses INI text, replacing the current content.
    void SetText(const QString &text);
    QString Text() const;

    // Writes the content through a safe save (SaveFileSafely); throws EInOutError with the cause on
    // failure, leaving the old file byte for byte.
    void UpdateFile() const;

    // Reads the file afresh while holding its lock file (the file's name + ".lock"), lets change make
    // its writes and saves the file when they changed it, so that what other sessions wrote since stays.
    // Returns whether the file was written. change runs first on the file read without the lock: when it
    // changes nothing there, the file is neither locked nor written. Throws EInOutError naming the file
    // and the cause, the file as it was, when the lock cannot be had, the file cannot be read or written,
    // or change throws it.
    static bool UpdateLocked(const QString &fileName, const std::function<void(TIniFile &)> &change);

private:
    struct Line {
        QString text;     // without its line end
        QByteArray raw;   // the bytes read, while the line is as read
        QByteArray end;   // its line end as read; empty for a last line without one
        bool kept = true; // raw holds the line
        bool header = false;
        bool hidden = false; // the place of an erased section, written as nothing
    };
    using LineList = std::list<Line>;
    using LineAt = LineList::iterator;
    struct Entry {
        QString key;
        QString value;
        LineAt line;
        std::vector<LineAt> shadows; // later lines of the same key, which the reader passes over
        bool live = true;
    };
    struct Section {
        QString name;
        std::vector<LineAt> headers; // each appearance, in file order
        std::vector<Entry> entries;
        QHash<QString, int> index; // folded key -> live entry
        LineAt insertAfter;        // where a new key goes
        bool live = true;
    };

    void read(const QByteArray &data);
    void parse();
    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    static const Entry *findEntry(const Section &s, const QString &key);
    Section &sectionToWrite(const QString &section);
    LineAt insertLine(LineAt after, const QString &text);
    void eraseLine(Section &s, LineAt line);
    void checkEncodable(const QString &what, const QString &text) const;
    QByteArray encoded(const QString &text) const;
    QByteArray bytes() const;

    QString m_fileName;
    std::unique_ptr<LineList> m_lines;
    std::vector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> section (live or erased, to take its place)
    QByteArray m_bom;
    QByteArray m_lineEnd = "\r\n"; // the file's own, for the lines a write adds
    bool m_notText = false;
    bool m_rewriteAllowed = false;
    bool m_changed = false;
};
