// The tree list's column filter: its settings, the criteria list and the text form in which a layout
// file keeps the criteria.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_set>
#include <vector>

class TQelTreeList;

// Settings of the filter (the tree list's Filter).
class TQelTreeFilter
{
public:
    explicit TQelTreeFilter(TQelTreeList *owner = nullptr) : m_owner(owner) {}
    TQelTreeList *Owner() const { return m_owner; }

    bool Active() const { return m_active; }
    void SetActive(bool value);
    bool CaseInsensitive() const { return m_caseInsensitive; }
    void SetCaseInsensitive(bool value);
    int DropDownWidth = 0;
    int DropDownCount = 12;
    int MaxDropDownCount = 1000; // stored only
    bool DisableFilter = false;

private:
    TQelTreeList *m_owner;
    bool m_active = false;
    bool m_caseInsensitive = false;
};

// One criterion: the texts a row may have in one column.
struct TPQelTreeFilterContent {
    qint32 ColumnIndex = -1;
    QStringList Values; // distinct (exact comparison), in the order given
    QString Text;       // the values joined by " or "
    QString ColumnName;

    // True when text is one of the values, letter case ignored.
    bool Matches(const QString &text) const { return m_match.count(text) != 0; }
    // Adds a value unless the very same text is there already.
    void AddValue(const QString &value);

private:
    // Hash and equality of texts with letter case ignored (case folding), without folded copies.
    struct FoldedHash {
        size_t operator()(const QString &text) const;
    };
    struct FoldedEqual {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        }
    };
    QSet<QString> m_exact;
    std::unordered_set<QString, FoldedHash, FoldedEqual> m_match;
};

class TQelTreeFilterValues;

// Reads and writes the criteria data: per criterion the key, Text, ColumnName and ColumnIndex (decimal),
// each a 32-bit little-endian byte count and UTF-8 bytes, then every value followed by CR LF; an empty
// line closes the values of every criterion but the last. A CR LF inside a value is written as the
// byte FF (never part of UTF-8) and read back as CR LF, so a value keeps its line breaks.
class TQeldxCriteria
{
public:
    explicit TQeldxCriteria(TQelTreeFilterValues &list) : m_list(list) {}
    QByteArray WriteCriteria() const;
    // Reads count records into the list (criteria already listed are skipped, a record whose column
    // index is no whole number too). False with a message for damaged data; the list is then unchanged.
    bool ReadCriteria(const QByteArray &data, int count, QString *error);

private:
    TQelTreeFilterValues &m_list;
};

// The criteria list: one entry per criterion, identified by key and column index together.
class TQelTreeFilterValues
{
public:
    TQelTreeFilterValues();
    struct Entry {
        QString Key;
        std::unique_ptr<TPQelTreeFilterContent> Content;
    };

    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    const Entry &At(int i) const { return m_entries[size_t(i)]; }
    int IndexOf(const QString &key, int columnIndex) const;
    // Adds a criterion unless one with that key and column index exists; false when it exists.
    bool Add(const QString &key, const QString &text, const QStringList &values, int columnIndex,
             const QString &columnName);
    bool Remove(const QString &key, int columnIndex);
    void RemoveAt(int i);
    void Clear() { m_entries.clear(); }

    int StoredCount = 0;
    bool CaseInsensitive = false;
    TQeldxCriteria &Criteria() { return m_criteria; }

private:
    std::vector<Entry> m_entries;
    TQeldxCriteria m_criteria;
};

// Streams the criteria list as the text a layout file keeps under "Filter" (lines end with CR LF).
class TQelFilterWrapper
{
public:
    static QString WriteFilter(TQelTreeFilterValues &list);
    // Accepts exactly the text WriteFilter gives (one object, one property, upper-case hexadecimal in
    // lines of 32 bytes) and reads count records. False with a message otherwise; nothing is changed.
    static bool ReadFilter(const QString &text, int count, TQelTreeFilterValues &list, QString *error);
};
