// The widget-free half of the data-aware grid: the total order of sort keys, the filter criteria with
// their own text form, the value list behind a filter drop-down, and the row tree (filter, sort, group,
// group summaries, groups ordered by summary) with an item model over it.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Orders two sort keys: null first, then numbers, texts and dates, each kind among itself (texts
// exactly, NaN below every other number). Every pair compares, so every sort is total.
int CompareGridSortKeys(const QVariant &a, const QVariant &b);

// A cell text as a summary reads it: the local number form (thousand separators allowed), or the
// texts a value that is not finite is shown with ("INF", "-INF", "NAN"), so that a sum over one is
// not finite either; none for any other text.
std::optional<double> GridSummaryNumber(const QString &text, const TFormatSettings &fs);

// The summary a column computes over the data rows of a group, or of the whole grid for the footer.
enum TdxSummaryType { cstNone, cstSum, cstMin, cstMax, cstCount, cstAvg, cstCustom };

// ---------------------------------------------------------------- filter criteria

// When the status panel shows the filter: while one is set, never, always.
enum class TdxDBGridFilterStatus { fsAuto, fsNone, fsAlways };

// Filter operators. The two exclude operators (7 and 8) keep the rows that do not match.
enum TdxFilterOperator {
    foEqual,
    foLess,
    foLessEqual,
    foGreater,
    foGreaterEqual,
    foLike, // "%" any run of characters, "_" one character
    foBeginsWith,
    foNotEqual,
    foNotLike,
};
constexpr int kFilterOperatorCount = foNotLike + 1;
inline bool IsExcludeFilterOperator(int op)
{
    return op == foNotEqual || op == foNotLike;
}

// One condition: the field's stored text against Value (null: the empty value), with the caption the
// value had in the drop-down (empty when none).
struct TdxDBGridFilterCondition {
    QString FieldName;
    int Operator = foEqual;
    QVariant Value;
    QString Caption;
    bool operator==(const TdxDBGridFilterCondition &) const = default;
};

// A condition or a group of items joined by OR or AND. A value group (GroupField set) is the "equal to
// one of" group a field's value list makes; with no items it keeps no row.
struct TdxDBGridFilterItem {
    bool IsGroup = false;
    TdxDBGridFilterCondition Condition;
    bool Or = true;
    QString GroupField;
    std::vector<TdxDBGridFilterItem> Items;
    bool operator==(const TdxDBGridFilterItem &) const = default;
};

// How conditions compare: texts with or without case, numbers in these settings when both sides are
// numbers.
struct TdxFilterMatchOptions {
    bool CaseInsensitive = false;
    const TFormatSettings *Settings = nullptr; // the desktop's when unset
};

// The grid's filter: top-level items that a row must all pass, in order. Field names compare without
// case.
//
// Text form, one line per entry:
// - a field's value group: the field name and then every value, separated by tabs, each "$" written
//   "$s", a tab "$t", a carriage return "$r" and a line feed "$n" (the form of older layouts);
// - "$c", operator, field, value ("$0" for null), caption: a condition;
// - "$g", "OR" or "AND", value-group field (may be empty): opens a group, "$e" closes it.
// FromText reads that form strictly.
class TdxDBGridFilterCriteria
{
public:
    bool IsEmpty() const { return m_items.empty(); }
    int Count() const { return int(m_items.size()); }
    const std::vector<TdxDBGridFilterItem> &Items() const { return m_items; }
    void AddItem(const TdxDBGridFilterItem &item) { m_items.push_back(item); }
    void AddCondition(const QString &field, int op, const QVariant &value, const QString &caption = {});
    // The fields the criteria name, in order of first mention.
    QStringList FieldNames() const;
    // A condition on the field, or a value group of it.
    bool Has(const QString &field) const;
    // The conditions on a field, top-level ones and those inside groups, in order.
    std::vector<const TdxDBGridFilterCondition *> ConditionsOn(const QString &field) const;
    // False when the first condition on the field has an exclude operator; true otherwise.
    bool IsIncludeField(const QString &field) const;
    // The texts of the field's equal-to conditions; empty when the field has no criterion.
    QStringList Values(const QString &field) const;
    // Replaces the field's items (at the place of the first) by a value group of these texts. An
    // empty list keeps no row; Remove drops the field's conditions.
    void Set(const QString &field, const QStringList &values);
    void SetGroup(const QString &field, const TdxDBGridFilterItem &group);
    void Remove(const QString &field);
    void Clear() { m_items.clear(); }
    // Whether a row passes; textOf gives a field's stored text. Items that name exceptField are left out.
    bool Evaluate(const std::function<QString(const QString &field)> &textOf,
                  const TdxFilterMatchOptions &options = {}, const QString &exceptField = {}) const;
    // Whether a value passes the items that name only this field.
    bool Accepts(const QString &field, const QString &valueText,
                 const TdxFilterMatchOptions &options = {}) const;
    static bool Matches(const TdxDBGridFilterCondition &condition, const QString &text,
                        const TdxFilterMatchOptions &options);
    // The status text: fieldCaption names a field, valueText shows a stored value, noneText the empty
    // value.
    QString DisplayText(const std::function<QString(const QString &field)> &fieldCaption,
                        const std::function<QString(const QString &field, const QString &value)> &valueText,
                        const QString &noneText = QStringLiteral("(None)")) const;

    // Lines joined with CR LF; the empty text for no criteria.
    QString ToText() const;
    // Nothing on failure (a line without a field name, a "$" with an unknown code, a field's value
    // group named twice, an unknown operator, a group left open or closed twice).
    static std::optional<TdxDBGridFilterCriteria> FromText(const QString &text);
    // The layout form: line breaks written "$$"; a "$$" (or "$S", "$T" ..., any case) read back.
    QString ToLayoutText() const;
    static std::optional<TdxDBGridFilterCriteria> FromLayoutText(const QString &text);

    static QString Escape(const QString &text);
    // Nothing for a "$" that starts no known code.
    static std::optional<QString> Unescape(const QString &text);

    bool operator==(const TdxDBGridFilterCriteria &other) const { return m_items == other.m_items; }

private:
    std::vector<TdxDBGridFilterItem> m_items;
};

// ---------------------------------------------------------------- filter value list

// The value-and-text pairs behind a column's filter drop-down, one per value, ordered by the list's
// mode: 1 compares the values as numbers, 0 and 2 their texts upper-cased. A null value and one that
// does not compare (no number in mode 1) come first, equal among themselves, in the order added.
class TdxFilterValueList
{
public:
    struct Entry {
        QVariant Value;
        QString Text;
    };
    int Mode = 0;
    const TFormatSettings *Settings = nullptr; // numbers of mode 1; the desktop's when unset
    bool CaseInsensitive = false;              // texts that differ only in case are one value

    // False when the value is there already.
    bool Add(const QVariant &value, const QString &text);
    int Count() const { return int(m_entries.size()); }
    bool Contains(const QVariant &value) const;
    // The entries in the list's order.
    std::vector<Entry> Sorted() const;
    // Strict weak order of two values under the mode: negative, 0 or positive.
    int Compare(const QVariant &a, const QVariant &b) const;
    void Clear();

private:
    std::optional<double> number(const QVariant &value) const;
    QString keyOf(const QVariant &value) const;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_seen; // the value's key text
};

// ---------------------------------------------------------------- row tree

// One row of the tree: a group row (record -1) with its caption, level and children, or a data row.
struct TdxGridRow {
    int Record = -1;
    int Parent = -1;  // index of the parent row, -1 at the top
    int Position = 0; // among its parent's children
    int Level = 0;
    int GroupColumn = -1;
    QVariant GroupKey;
    QString Caption;
    std::vector<int> Children;
    std::vector<QVariant> Summaries; // per column: the group summary, null when none
    int Count = 0;                   // data rows inside
    bool IsGroup() const { return Record < 0; }
};

// What the tree is built from. Keys and numbers are asked once per record and column.
struct TdxGridRowsSpec {
    int RecordCount = 0;
    int ColumnCount = 0;
    std::vector<int> GroupColumns;                 // outermost first
    std::vector<bool> GroupDescending;             // per group column
    std::vector<std::pair<int, bool>> SortColumns; // column, descending
    std::vector<TdxSummaryType> GroupSummaries;    // per column; empty: none
    // The grouping level whose groups are ordered by the summary of SummarySortColumn, or none.
    std::vector<bool> SortBySummary; // per group column
    int SummarySortColumn = -1;
    std::function<bool(int record)> Accept; // unset: every record
    std::function<QVariant(int record, int column)> SortKey;
    std::function<QString(int record, int column)> GroupCaption;
    std::function<std::optional<double>(int record, int column)> Number;
};

class TdxDBGridRows
{
public:
    void Build(const TdxGridRowsSpec &spec);
    const std::vector<TdxGridRow> &Rows() const { return m_rows; }
    const std::vector<int> &TopRows() const { return m_top; }
    int DataRowCount() const { return m_dataRows; }
    const std::vector<QVariant> &FooterSummaries() const { return m_footer; }
    // The rows' children of a row, or the top rows for -1.
    const std::vector<int> &ChildrenOf(int row) const
    {
        return row < 0 ? m_top : m_rows[size_t(row)].Children;
    }

private:
    std::vector<TdxGridRow> m_rows;
    std::vector<int> m_top;
    std::vector<QVariant> m_footer;
    int m_dataRows = 0;
};

// An item model over a built row tree: a group row shows its caption in column 0, a data row the
// texts text(record, column) gives.
class TdxDBGridRowsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TdxDBGridRowsModel(QObject *parent = nullptr);
    // One reset: the rows, the column captions and the cell texts.
    void SetRows(const TdxDBGridRows *rows, QStringList captions,
                 std::function<QString(int record, int column)> text);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TdxDBGridRows *m_rows = nullptr;
    QStringList m_captions;
    std::function<QString(int, int)> m_text;
};
