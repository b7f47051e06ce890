/*
 * Turns a flat set of records into the grid's tree of group and data rows, with summaries, and
 * shows that tree through a Qt item model. Build filters the records, sorts them by group and sort
 * keys, cuts the sorted run into nested groups and numbers the siblings; SetRows then hands the
 * result to the model. Rows refer to each other by their index in one vector, and the model stores
 * the same index in its QModelIndex. The filter value list and the sorting share one
 * classification of values into null, number, text and date.
 */
#include "platform/dbgrid/TdxDBGridRows.h"

#include "platform/base/NumberTextScan.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

// ---------------------------------------------------------------- sort keys

namespace
{
// The returned number is also the sort order between kinds: 0 null, 1 number, 2 text, 3 date or
// time. Types not listed count as text and are compared through toString.
int kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return 1;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return 3;
    default:
        return 2;
    }
}

// Brings dates, times and date-times onto one time line so they can be compared. A bare date
// becomes its midnight in UTC; a bare time is placed on one fixed day, so only the time of day
// decides between two times.
QDateTime dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay(Qt::UTC);
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(2000, 1, 1), v.toTime(), Qt::UTC);
    return v.toDateTime();
}

// A sort key's class: keys of one class compare equal under CompareGridSortKeys.
struct TGridKeyClass {
    int kind = 0;
    double number = 0;   // kind 1: the value, 0 for -0 and for NaN, which is marked
    bool marked = false; // kind 1: NaN; kind 3: a valid date
    qint64 msecs = 0;    // kind 3: the instant of a valid date
    QString text;        // kind 2
    // NaN never equals itself, so it is stored as number 0 with marked set; otherwise each NaN
    // would form a class of its own.
    bool operator==(const TGridKeyClass &o) const
    {
        return kind == o.kind && number == o.number && marked == o.marked && msecs == o.msecs &&
               text == o.text;
    }
};

// Has to cover the same fields as operator==, since equal keys must give equal hashes.
size_t qHash(const TGridKeyClass &c, size_t seed = 0)
{
    return qHashMulti(seed, c.kind, c.number, c.marked, c.msecs, c.text);
}

TGridKeyClass gridKeyClass(const QVariant &v)
{
    TGridKeyClass c;
    c.kind = kindOf(v);
    switch (c.kind) {
    case 1: {
        const double x = v.toDouble();
        c.marked = std::isnan(x);
        c.number = c.marked || x == 0 ? 0.0 : x;
        break;
    }
    case 2:
        c.text =
            v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : v.toString();
        break;
    case 3: {
        const QDateTime date = dateOf(v);
        // The mark keeps an invalid date apart from 1970-01-01 00:00 UTC, which also has msecs 0.
        c.marked = date.isValid();
        c.msecs = c.marked ? date.toMSecsSinceEpoch() : 0;
        break;
    }
    default:
        break;
    }
    return c;
}

// Orders records as a stable sort by the key slots would, in time linear in the records: each
// slot's distinct keys are ranked once, then the records are placed by rank, the last slot first,
// each pass keeping the order of the one before.
void sortRecordsByKeys(std::vector<int> &records, const std::vector<QVariant> &keys, size_t k,
                       const std::vector<std::pair<int, bool>> &keySlots)
{
    // Keys are addressed by record number, r * k + s, not by position in records, so they stay put
    // while records is reordered. Example for one slot: records 0, 1, 2 with keys b, a, b get
    // ranks 1, 0, 1 and come out as 1, 0, 2.
    std::vector<int> rankOf(records.size()), placed(records.size());
    // Going from the last slot to the first makes the first slot decide, with later slots settling
    // its ties.
    for (size_t s = k; s-- > 0;) {
        QHash<TGridKeyClass, int> classes;
        std::vector<int> first; // a record of each class
        std::vector<int> classOfRecord(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const int r = records[i];
            const TGridKeyClass c = gridKeyClass(keys[size_t(r) * k + s]);
            auto at = classes.constFind(c);
            // The first record met with a new key stands for its class, and the class number is
            // its place in first. Only these representatives are compared later, which pays off
            // when many records share few keys.
            if (at == classes.constEnd()) {
                at = classes.insert(c, int(first.size()));
                first.push_back(r);
            }
            classOfRecord[i] = *at;
        }
        std::vector<int> order(first.size());
        std::iota(order.begin(), order.end(), 0);
        const bool descending = keySlots[s].second;
        const auto compare = [&](int a, int b) {
            return CompareGridSortKeys(keys[size_t(first[size_t(a)]) * k + s],
                                       keys[size_t(first[size_t(b)]) * k + s]);
        };
        // Descending flips the comparison instead of reversing the result, so records with equal
        // keys keep their earlier order in both directions.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compare(a, b);
            return descending ? c > 0 : c < 0;
        });
        // Classes that still compare equal share a rank.
        std::vector<int> rank(first.size());
        int ranks = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++ranks;
            rank[size_t(order[i])] = ranks;
        }
        // Until here ranks holds the highest rank; from here on it is the number of ranks.
        ++ranks;
        // Counts are stored one place further on, so the running sum turns start[x] into the first
        // position for rank x. With ranks 1, 0, 1 the counts 0, 1, 2 become 0, 1, 3: rank 0 starts
        // at position 0 and rank 1 at position 1.
        std::vector<int> start(size_t(ranks) + 1, 0);
        for (size_t i = 0; i < records.size(); ++i) {
            rankOf[i] = rank[size_t(classOfRecord[i])];
            ++start[size_t(rankOf[i]) + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t i = 0; i < records.size(); ++i)
            placed[size_t(start[size_t(rankOf[i])]++)] = records[i];
        records.swap(placed);
    }
}
} // namespace

// Returns -1, 0 or 1. Different kinds are ordered by kind alone, so the number 10 comes before the
// text "9", and null comes before everything else.
int CompareGridSortKeys(const QVariant &a, const QVariant &b)
{
    const int ka = kindOf(a), kb = kindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 1: {
        const double x = a.toDouble(), y = b.toDouble();
        const bool nx = std::isnan(x), ny = std::isnan(y);
        // NaN sorts before all other numbers and equals another NaN. Plain < would call it equal
        // to every number, which is not a consistent order for sorting.
        if (nx || ny)
            return nx == ny ? 0 : nx ? -1 : 1;
        return x < y ? -1 : y < x ? 1 : 0;
    }
    case 2: {
        // Texts compared in place; other kinds of this class through their text.
        const bool sa = a.typeId() == QMetaType::QString, sb = b.typeId() == QMetaType::QString;
        const int c = sa && sb
                          ? QString::compare(*static_cast<const QString *>(a.constData()),
                                             *static_cast<const QString *>(b.constData()), Qt::CaseSensitive)
                          : QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 3: {
        const QDateTime x = dateOf(a), y = dateOf(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- criteria

QString TdxDBGridFilterCriteria::Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'$':
            out += QLatin1String("$s");
            break;
        case u'\t':
            out += QLatin1String("$t");
            break;
        case u'\r':
            out += QLatin1String("$r");
            break;
        case u'\n':
            out += QLatin1String("$n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses Escape and accepts the code letters in either case. A dollar at the very end or before
// an unknown letter makes the whole text invalid, and nullopt is returned instead of a partial
// result.
std::optional<QString> TdxDBGridFilterCriteria::Unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'$') {
            out += text[i];
            continue;
        }
        // Steps onto the code letter; the loop's own increment then moves past it.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].toLower().unicode()) {
        case u's':
            out += u'$';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'n':
            out += u'\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Reads a number from text written with the given format settings; nullopt means there is no
// number, which differs from zero. The three special words are matched in exactly this upper-case
// spelling, after trimming.
std::optional<double> GridSummaryNumber(const QString &text, const TFormatSettings &fs)
{
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    if (plain == u"INF")
        return std::numeric_limits<double>::infinity();
    if (plain == u"-INF")
        return -std::numeric_limits<double>::infinity();
    if (plain == u"NAN")
        return std::numeric_limits<double>::quiet_NaN();
    // Grouping characters go first so that a grouped number reaches TryStrToFloat as plain digits.
    plain = RemoveDigitGrouping(plain, fs);
    double value = 0;
    return TryStrToFloat(plain, value, fs) ? std::optional<double>(value) : std::nullopt;
}

// ---------------------------------------------------------------- value list

std::optional<double> TdxFilterValueList::number(const QVariant &value) const
{
    // Numeric values skip the text conversion and so do not depend on format settings. NaN is
    // turned into "no number", because Compare and Sorted need values that can be ordered.
    if (kindOf(value) == 1) {
        const double d = value.toDouble();
        return std::isnan(d) ? std::nullopt : std::optional<double>(d);
    }
    // Nulls and dates have no number here, so in mode 1 they fall in with the texts that cannot be
    // read as one.
    if (kindOf(value) != 2)
        return std::nullopt;
    const TFormatSettings &fs = Settings ? *Settings : SystemFormatSettings();
    QString text = value.toString().trimmed();
    text = RemoveDigitGrouping(text, fs);
    double d = 0;
    if (TryStrToFloat(text, d, fs))
        return d;
    return std::nullopt;
}

// Mode 1 compares as numbers, with values that are no number first and equal to each other. Other
// modes put nulls first and compare upper-cased text, whatever CaseInsensitive says; that flag
// only decides which values count as duplicates.
int TdxFilterValueList::Compare(const QVariant &a, const QVariant &b) const
{
    if (Mode == 1) {
        const auto x = number(a), y = number(b);
        if (!x || !y)
            return !x && !y ? 0 : !x ? -1 : 1;
        return *x < *y ? -1 : *y < *x ? 1 : 0;
    }
    const bool na = kindOf(a) == 0, nb = kindOf(b) == 0;
    if (na || nb)
        return na && nb ? 0 : na ? -1 : 1;
    const int c = QString::compare(a.toString().toUpper(), b.toString().toUpper(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Values are told apart by text, so the number 1 and the text "1" are one entry. The control
// character in the null key keeps null distinct from the text "null" and from empty text.
QString TdxFilterValueList::keyOf(const QVariant &value) const
{
    if (kindOf(value) == 0)
        return QStringLiteral("\x01null");
    return CaseInsensitive ? value.toString().toUpper() : value.toString();
}

// The first entry for a key wins: a duplicate returns false and its display text is dropped.
bool TdxFilterValueList::Add(const QVariant &value, const QString &text)
{
    const QString key = keyOf(value);
    if (m_seen.contains(key))
        return false;
    // Taken before the push, so the size is the index the new entry will get.
    m_seen.insert(key, int(m_entries.size()));
    m_entries.push_back({value, text});
    return true;
}

bool TdxFilterValueList::Contains(const QVariant &value) const
{
    return m_seen.contains(keyOf(value));
}

// Gives the same order as Compare, but without parsing or upper-casing again at each comparison.
// The stored entries keep their insertion order; the caller gets a sorted copy.
std::vector<TdxFilterValueList::Entry> TdxFilterValueList::Sorted() const
{
    // Each value's key is made once: its class (0 null or incomparable, 1 comparable) and its number
    // or upper-cased text.
    struct Key {
        int cls;
        double number;
        QString text;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QVariant &v = m_entries[i].Value;
        if (Mode == 1) {
            const auto n = number(v);
            keys.push_back({n ? 1 : 0, n.value_or(0), {}, i});
        } else {
            const bool null = kindOf(v) == 0;
            keys.push_back({null ? 0 : 1, 0, null ? QString() : v.toString().toUpper(), i});
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [this](const Key &a, const Key &b) {
        if (a.cls != b.cls)
            return a.cls < b.cls;
        // Nulls and values without a number are all equal, so the stable sort leaves them in the
        // order they were added.
        if (a.cls == 0)
            return false;
        return Mode == 1 ? a.number < b.number : QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
    });
    std::vector<Entry> out;
    out.reserve(keys.size());
    for (const Key &k : keys)
        out.push_back(m_entries[k.index]);
    return out;
}

// Both go together, since m_seen holds positions in m_entries.
void TdxFilterValueList::Clear()
{
    m_entries.clear();
    m_seen.clear();
}

// ---------------------------------------------------------------- rows

namespace
{
// Summarises positions begin up to but not including end of the sorted records. Values 4, none and
// 8 give a count of 3, a sum of 12 and an average of 6: the count includes records without a
// number, the average does not.
QVariant summaryOf(TdxSummaryType type, const std::vector<int> &records, size_t begin, size_t end, int column,
                   const TdxGridRowsSpec &spec)
{
    if (type == cstNone || type == cstCustom)
        return {};
    if (type == cstCount)
        return int(end - begin);
    double sum = 0, lo = 0, hi = 0;
    int n = 0;
    for (size_t i = begin; i < end; ++i) {
        const std::optional<double> v = spec.Number ? spec.Number(records[i], column) : std::nullopt;
        if (!v)
            continue;
        // Both bounds start from the first number found; starting from 0 would give a minimum of 0
        // for values 5 and 7.
        if (n == 0)
            lo = hi = *v;
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
        sum += *v;
        ++n;
    }
    switch (type) {
    case cstSum:
        return sum;
    case cstMin:
        // Without any number the minimum, maximum and average are empty, while the sum is 0.
        return n ? QVariant(lo) : QVariant();
    case cstMax:
        return n ? QVariant(hi) : QVariant();
    case cstAvg:
        return n ? QVariant(sum / n) : QVariant();
    default:
        return {};
    }
}
} // namespace

// Example with one group column and keys A, B, A for records 0 to 2: the sorted order is 0, 2, 1,
// and m_rows becomes group A, record 0, record 2, group B, record 1. The top list then holds rows
// 0 and 3.
void TdxDBGridRows::Build(const TdxGridRowsSpec &spec)
{
    m_rows.clear();
    m_top.clear();
    m_footer.clear();
    std::vector<int> records;
    records.reserve(size_t(std::max(spec.RecordCount, 0)));
    for (int r = 0; r < spec.RecordCount; ++r)
        if (!spec.Accept || spec.Accept(r))
            records.push_back(r);
    // Counts accepted records only, not the group rows added below.
    m_dataRows = int(records.size());

    // Key keySlots: the group columns, then the sort columns that group nothing.
    std::vector<std::pair<int, bool>> keySlots;
    // Group columns must lead the key, because the grouping below only joins neighbouring records.
    // A missing direction means ascending.
    for (size_t g = 0; g < spec.GroupColumns.size(); ++g)
        keySlots.emplace_back(spec.GroupColumns[g],
                              g < spec.GroupDescending.size() && spec.GroupDescending[g]);
    // A sort column that also groups is skipped, as its order is already fixed by the group's own
    // direction.
    for (const auto &s : spec.SortColumns)
        if (std::find(spec.GroupColumns.begin(), spec.GroupColumns.end(), s.first) == spec.GroupColumns.end())
            keySlots.push_back(s);
    const size_t k = keySlots.size();
    const size_t groups = spec.GroupColumns.size();
    // Sized for all records, not just the accepted ones, because it is indexed by record number.
    // Slots of rejected records stay empty.
    std::vector<QVariant> keys(spec.RecordCount > 0 ? size_t(spec.RecordCount) * std::max<size_t>(k, 1) : 0);
    if (k > 0 && spec.SortKey) {
        for (int r : records)
            for (size_t s = 0; s < k; ++s)
                keys[size_t(r) * k + s] = spec.SortKey(r, keySlots[s].first);
        sortRecordsByKeys(records, keys, k, keySlots);
    }
    const std::vector<TdxSummaryType> &sums = spec.GroupSummaries;
    // Yields one value for each entry of GroupSummaries, at the same index, which is also the
    // column number given to summaryOf.
    auto summaries = [&](size_t begin, size_t end) {
        std::vector<QVariant> out(sums.size());
        for (size_t c = 0; c < sums.size(); ++c)
            out[c] = summaryOf(sums[c], records, begin, end, int(c), spec);
        return out;
    };

    m_rows.reserve(records.size() + records.size() / 4);
    // Builds the rows of the sorted range under a parent row, level by level.
    std::function<void(size_t, size_t, size_t, int)> build = [&](size_t level, size_t begin, size_t end,
                                                                 int parent) {
        std::vector<int> &siblings = parent < 0 ? m_top : m_rows[size_t(parent)].Children;
        // Below the last group level, or everywhere when there is no SortKey, the records become
        // data rows directly under the parent.
        if (level >= groups || !spec.SortKey) {
            for (size_t i = begin; i < end; ++i) {
                TdxGridRow row;
                row.Record = records[i];
                row.Parent = parent;
                row.Level = int(level);
                row.Count = 1;
                m_rows.push_back(std::move(row));
                (parent < 0 ? m_top : m_rows[size_t(parent)].Children).push_back(int(m_rows.size() - 1));
            }
            return;
        }
        (void)siblings;
        size_t i = begin;
        while (i < end) {
            // Extends j past the neighbours whose key equals that of record i, so the group covers
            // positions i to j - 1. Equality comes from the same comparison that sorted the
            // records, so equal keys are sure to be adjacent.
            size_t j = i + 1;
            const QVariant &key = keys[size_t(records[i]) * k + level];
            while (j < end && CompareGridSortKeys(keys[size_t(records[j]) * k + level], key) == 0)
                ++j;
            TdxGridRow row;
            row.Parent = parent;
            row.Level = int(level);
            row.GroupColumn = spec.GroupColumns[level];
            row.GroupKey = key;
            // The first record in sort order supplies the caption for the whole group.
            row.Caption = spec.GroupCaption ? spec.GroupCaption(records[i], row.GroupColumn) : key.toString();
            row.Count = int(j - i);
            row.Summaries = summaries(i, j);
            // The push may move the vector's storage, so the parent is looked up again by index
            // afterwards instead of through a kept reference. The group goes in before its
            // children because they need its index as their parent.
            m_rows.push_back(std::move(row));
            const int index = int(m_rows.size() - 1);
            (parent < 0 ? m_top : m_rows[size_t(parent)].Children).push_back(index);
            build(level + 1, i, j, index);
            // Groups of this level ordered by the summary of the sort column.
            i = j;
        }
        // Runs once all groups of this parent exist with their summaries. Only the list of child
        // indices is reordered; the rows stay where they are, so parent and child indices remain
        // valid.
        if (level < spec.SortBySummary.size() && spec.SortBySummary[level] && spec.SummarySortColumn >= 0 &&
            size_t(spec.SummarySortColumn) < sums.size()) {
            std::vector<int> &list = parent < 0 ? m_top : m_rows[size_t(parent)].Children;
            const bool descending = level < spec.GroupDescending.size() && spec.GroupDescending[level];
            const size_t column = size_t(spec.SummarySortColumn);
            // Groups with equal summaries keep their key order, and an empty summary comes first
            // when ascending. If group A at row 0 sums to 5 and group B at row 3 to 9, descending
            // order turns the list 0, 3 into 3, 0.
            std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
                const int c = CompareGridSortKeys(m_rows[size_t(a)].Summaries[column],
                                                  m_rows[size_t(b)].Summaries[column]);
                return descending ? c > 0 : c < 0;
            });
        }
    };
    build(0, 0, records.size(), -1);
    // Positions can be set only after the summary sorting, which may still move siblings. The
    // model's parent() relies on them for its row numbers.
    for (size_t p = 0; p < m_top.size(); ++p)
        m_rows[size_t(m_top[p])].Position = int(p);
    for (TdxGridRow &row : m_rows)
        for (size_t p = 0; p < row.Children.size(); ++p)
            m_rows[size_t(row.Children[p])].Position = int(p);
    // Covers all accepted records, so grouping does not affect which ones are counted.
    m_footer = summaries(0, records.size());
}

// ---------------------------------------------------------------- model

TdxDBGridRowsModel::TdxDBGridRowsModel(QObject *parent) : QAbstractItemModel(parent) {}

// The rows are kept by pointer and not owned, so they must outlive their use here. After a rebuild
// of the same object SetRows has to be called again, because existing indexes carry row numbers of
// the old tree; the reset makes views drop them.
void TdxDBGridRowsModel::SetRows(const TdxDBGridRows *rows, QStringList captions,
                                 std::function<QString(int, int)> text)
{
    beginResetModel();
    m_rows = rows;
    m_captions = std::move(captions);
    m_text = std::move(text);
    endResetModel();
}

// The index carries the row's place in Rows() as its internal id, while its row number is the
// place among its siblings. The range checks come first because the child list is accessed
// unchecked.
QModelIndex TdxDBGridRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_rows || row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    const int parentRow = parent.isValid() ? int(parent.internalId()) : -1;
    return createIndex(row, column, quintptr(m_rows->ChildrenOf(parentRow)[size_t(row)]));
}

QModelIndex TdxDBGridRowsModel::parent(const QModelIndex &child) const
{
    if (!m_rows || !child.isValid())
        return {};
    const int p = m_rows->Rows()[size_t(child.internalId())].Parent;
    if (p < 0)
        return {};
    // Column 0 is used because rowCount reports children only there.
    return createIndex(m_rows->Rows()[size_t(p)].Position, 0, quintptr(p));
}

// An invalid parent stands for the root, passed on as -1.
int TdxDBGridRowsModel::rowCount(const QModelIndex &parent) const
{
    if (!m_rows || (parent.isValid() && parent.column() != 0))
        return 0;
    return int(m_rows->ChildrenOf(parent.isValid() ? int(parent.internalId()) : -1).size());
}

int TdxDBGridRowsModel::columnCount(const QModelIndex &) const
{
    return int(m_captions.size());
}

// A group row shows its caption in column 0 and leaves the others blank. A data row asks the text
// callback, passing the record number rather than the row's place in the tree.
QVariant TdxDBGridRowsModel::data(const QModelIndex &index, int role) const
{
    if (!m_rows || !index.isValid() || role != Qt::DisplayRole)
        return {};
    const TdxGridRow &row = m_rows->Rows()[size_t(index.internalId())];
    if (row.IsGroup())
        return index.column() == 0 ? QVariant(row.Caption) : QVariant();
    return m_text ? QVariant(m_text(row.Record, index.column())) : QVariant();
}

QVariant TdxDBGridRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_captions.size())
        return {};
    return m_captions[section];
}
