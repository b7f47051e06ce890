// Group rows and footer summaries of the pivot data grid: the text a group row shows per column by
// the column's summary type, group-row date edits, the summary choice of the header menu, the summary
// type in layouts, and the footer summaries over the leaf rows.
#include "columns/pivotgrid/QelDxDBGridGroups.h"

#include "columns/pivotgrid/QelDxDBGrid.h"
#include "platform/window/Translation.h"

#include "columns/dbgrid/QelGrComs.h"
#include "columns/dbgrid/QelGridSummaryOf.h"
#include "core/Kx7DateUtils.h"
#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistbase/TreeListLeafWalk.h"

#include <QActionGroup>
#include <QMenu>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Works out what group rows and footers show for each column from its SummaryGroupType, and lets
// the header menu and stored layouts change that type. Group texts are made on demand by groupCell
// and kept in m_groupCells. Footer texts are made for all summary columns together in one walk
// over the leaf rows and kept in the columns' settings. When rows change, the group texts are
// dropped and the footers marked dirty, so the next footer request works them out again. Columns
// without summary settings get the platform grid's behaviour. The grid's members at the end
// forward here, some after calling the base class.
const QString kSummaryKey = QStringLiteral("SummaryGroupType");
// Stands between a caption and its summary suffix, so that CaptionProper can cut the suffix off
// again whatever its translation. A caption proper must not contain it.
constexpr QChar kSuffixSeparator(29);

// The summary settings of the classes whose group rows show a summary value.
TQelGridSummarySettings *groupSettings(TdxTreeListColumn *column)
{
    // Null for a column of any other class; the callers then turn to the platform grid.
    return dynamic_cast<TQelGridSummarySettings *>(column);
}

using ValueKind = IQelColumnValues::TGridValueKind;

// The value rules of a column; the base rules for a column of no typed class.
const IQelColumnValues &valueRules(const TdxTreeListColumn *column)
{
    // Static, so the returned reference stays valid after the call.
    static const IQelColumnValues plain{};
    const auto *rules = dynamic_cast<const IQelColumnValues *>(column);
    return rules ? *rules : plain;
}

// Blank and unreadable texts both give no date. Sorting in a group then uses 0, while the footer
// leaves the cell out.
std::optional<TDateTime> cellDate(const QString &text, const TFormatSettings &fs)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    TDateTime value = 0;
    if (!TryAnyTextToDateTime(text, value, fs))
        return std::nullopt;
    return value;
}

// The number or date of each distinct cell text of one column, for the length of one pass over
// rows whose texts do not change meanwhile (the keys are views into them). A column whose texts
// seldom repeat stops remembering and works every text out.
template <class T> class TCellValueMemo
{
public:
    // Calls work only for a text not yet known. A result of "no value" is remembered too, so an
    // unreadable text that repeats is parsed once.
    template <class Work> std::optional<T> value(QStringView text, const Work &work)
    {
        if (m_off)
            return work();
        if (const auto found = m_known.constFind(text); found != m_known.constEnd()) {
            ++m_hits;
            return *found;
        }
        const std::optional<T> result = work();
        ++m_misses;
        // Looked at once per 1024 misses. With 1024 misses and 900 hits the memo switches off for
        // good; with 5000 hits it goes on until 65536 texts are known. The results are the same
        // either way, only the cost differs.
        if (m_misses % 1024 == 0 && (m_hits < m_misses || m_known.size() >= 65536)) {
            m_off = true;
            m_known.clear();
        } else {
            m_known.insert(text, result);
        }
        return result;
    }

private:
    QHash<QStringView, std::optional<T>> m_known;
    qint64 m_hits = 0;
    qint64 m_misses = 0;
    bool m_off = false;
};

// Tells whether a type gives a group row a value; despite its name it is asked for group rows, not
// for the footer.
bool isFooterSummarised(TdxDBGridSummaryType type)
{
    return type != dstNone && type != dstCustomNotSupported;
}
} // namespace

// ---------------------------------------------------------------- captions

QString TQelDxDBGridGroups::CaptionProper(const QString &caption)
{
    // A caption without a separator is returned whole.
    const qsizetype at = caption.indexOf(kSuffixSeparator);
    return at < 0 ? caption : caption.left(at);
}

// "Price" with dstCustomSum becomes "Price", the separator and the translated " (Sum)"; types
// without a name here add nothing. The caption must come without a suffix, or a second one would
// be appended, so callers pass it through CaptionProper first.
QString TQelDxDBGridGroups::SummaryCaption(const QString &captionProper, TdxDBGridSummaryType type)
{
    const char *name = type == dstCustomMax   ? "Max"
                       : type == dstCustomMin ? "Min"
                       : type == dstCustomAvg ? "Avg"
                       : type == dstCustomSum ? "Sum"
                                              : nullptr;
    if (!name)
        return captionProper;
    return captionProper + kSuffixSeparator + QStringLiteral(" (") +
           TranslateText(QString::fromLatin1(name)) + u')';
}

// ---------------------------------------------------------------- group rows

TQelDxDBGridGroups::TGroupCell TQelDxDBGridGroups::groupCell(TdxTreeListNode *groupNode, int column,
                                                             TdxDBGridSummaryType type)
{
    // Collects a record per row, or per distinct text, then reduces the records to one text by the
    // summary type. The type is kept in the cell so that GetGroupRowText can tell when a stored
    // cell no longer fits its column.
    TGroupCell cell;
    cell.type = type;
    if (type == dstNone || type == dstCustomNotSupported)
        return cell;
    const IQelColumnValues &rules = valueRules(m_grid.Columns(column));
    const ValueKind kind = rules.GridValueKind();
    const TFormatSettings fs = rules.ValueSettings();
    // Average and sum need repeated values as well: 5, 5 and 8 average 6, while the distinct
    // values alone would give 6.5. The other types look at distinct texts only.
    const bool everyRow = type == dstCustomAvg || type == dstCustomSum;

    struct Record {
        double number;
        QString text;
    };
    std::vector<Record> records;
    QSet<QString> seen;
    m_grid.ForEachGroupDataRow(groupNode, [&](TdxTreeListNode *row) {
        const QString stored = row->Strings(column);
        // In a number column a text that is no number counts as 0, so for an average its row is
        // still in the divisor.
        const double number = kind == ValueKind::Number ? rules.GridCellNumber(stored).value_or(0) : 0;
        // A number that is not finite shows as it is, as in the footer, whatever the column shows.
        QString text = std::isfinite(number) ? m_grid.CellDisplayText(row, column)
                                             : FloatToStrF(number, ffGeneral, 15, 0, fs);
        if (!everyRow) {
            if (rules.GridSkipsInGroup(number))
                return;
            // Rows are compared by the text they show, so two numbers that display alike count as
            // one and the first is kept.
            if (seen.contains(text))
                return;
            seen.insert(text);
        }
        records.push_back({number, std::move(text)});
    });

    // Shows a text only when all rows looked at share it; two or more texts leave the cell blank,
    // and it is not marked as mixed.
    if (type == dstCustomHideDuplicate) {
        if (records.size() == 1)
            cell.text = records.front().text;
        return cell;
    }
    if (records.empty())
        return cell;
    // A single record shows its own display text, for a sum or an average too.
    if (records.size() == 1) {
        cell.text = records.front().text;
        return cell;
    }
    // Set from here on, where more than one record takes part; GetGroupRowText passes it on to the
    // column.
    cell.mixed = true;
    if (everyRow) {
        double sum = 0;
        for (const Record &r : records)
            sum += r.number;
        const double value = type == dstCustomAvg ? sum / double(records.size()) : sum;
        cell.text = rules.GridSumText(value).value_or(QString());
        return cell;
    }
    if (kind == ValueKind::Number) {
        // As in the footer: a NaN cell has no place in the order and makes the extremes NaN.
        const auto nan = std::find_if(records.begin(), records.end(),
                                      [](const Record &r) { return std::isnan(r.number); });
        // One record is left, so front and back are the same and maximum and minimum both show the
        // NaN. Sorting it with the others would break the strict order std::stable_sort needs,
        // since every comparison with NaN is false.
        if (nan != records.end())
            records = {*nan};
        std::stable_sort(records.begin(), records.end(),
                         [](const Record &a, const Record &b) { return a.number < b.number; });
    } else if (kind == ValueKind::Date) {
        std::vector<std::pair<TDateTime, Record>> dated;
        dated.reserve(records.size());
        // The date is parsed once per record instead of at each comparison; a text without a date
        // sorts as 0. std::move is only a cast here, so r.text can still be read for the key
        // whichever argument is evaluated first.
        for (Record &r : records)
            dated.emplace_back(cellDate(r.text, fs).value_or(0), std::move(r));
        std::stable_sort(dated.begin(), dated.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < dated.size(); ++i)
            records[i] = std::move(dated[i].second);
    } else {
        std::vector<std::pair<QString, Record>> keyed;
        keyed.reserve(records.size());
        // The upper-case key makes the order ignore case, while the record keeps the text as it is
        // shown.
        for (Record &r : records)
            keyed.emplace_back(r.text.toUpper(), std::move(r));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            records[i] = std::move(keyed[i].second);
    }
    switch (type) {
    case dstCustomMax:
        // The records are in ascending order, so the last one is the greatest.
        cell.text = records.back().text;
        break;
    case dstCustomMin:
        // A blank text in front gives way to the next one: "", "Anna" and "Bob" give "Anna". The
        // texts are distinct, so only one can be blank.
        cell.text = records.front().text.isEmpty() ? records[1].text : records.front().text;
        break;
    case dstCustMaxEQMin:
        // Two or more records have distinct texts, so this is blank for them; it shows a text when
        // a NaN has reduced the records to one.
        cell.text = records.back().text == records.front().text ? records.back().text : QString();
        break;
    default:
        break;
    }
    return cell;
}

bool TQelDxDBGridGroups::GroupRowHasValue(int column)
{
    TQelGridSummarySettings *settings =
        column >= 0 && column < m_grid.ColumnCount() ? groupSettings(m_grid.Columns(column)) : nullptr;
    // The base method is named explicitly, because the grid's own GroupRowHasValue forwards here
    // and would call itself without end.
    if (!settings)
        return m_grid.TdxDBGrid::GroupRowHasValue(column);
    return isFooterSummarised(settings->SummaryGroupType);
}

QString TQelDxDBGridGroups::GetGroupRowText(int column, TdxTreeListNode *groupNode)
{
    TQelGridSummarySettings *settings =
        column >= 0 && column < m_grid.ColumnCount() ? groupSettings(m_grid.Columns(column)) : nullptr;
    // A column without a summary type shows what the platform grid shows. dstCustomNotSupported
    // goes on and gets a blank cell from groupCell.
    if (!settings || settings->SummaryGroupType == dstNone)
        return m_grid.TdxDBGrid::GetGroupRowText(column, groupNode);
    const auto *data = groupNode ? dynamic_cast<const TdxDBGridNodeData *>(groupNode->Data()) : nullptr;
    // A node without grid data, or one that no column groups, has no summary text.
    if (!data || m_grid.GroupColumnOf(groupNode) < 0)
        return {};
    // Row number in the upper 32 bits, column in the lower: row 3 and column 2 give 12884901890.
    // The casts to quint32 keep a negative number from spilling into the other half.
    const quint64 key = (quint64(quint32(data->Row)) << 32) | quint32(column);
    auto at = m_groupCells.find(key);
    // A cell made for another summary type is worked out again, and insert replaces the old one
    // under the same key.
    if (at == m_groupCells.end() || at->type != settings->SummaryGroupType)
        at = m_groupCells.insert(key, groupCell(groupNode, column, settings->SummaryGroupType));
    // Told at each call, for a stored cell too, because one column object serves all its group
    // rows.
    if (auto *rules = dynamic_cast<IQelColumnValues *>(m_grid.Columns(column)))
        rules->GridGroupRowMixed(at->mixed);
    return at->text;
}

// Allows the edit only when all data rows of the group hold the same text that is not blank, and
// never in the column the node is grouped by. This is more than a question: before it returns
// true, it writes the shared text into the group node.
bool TQelDxDBGridGroups::CanEditGroupRow(TdxTreeListNode *groupNode, int column)
{
    if (column < 0 || column >= m_grid.ColumnCount() ||
        !valueRules(m_grid.Columns(column)).GridGroupRowEditable() ||
        column == m_grid.GroupColumnOf(groupNode))
        return false;
    QString shared;
    int distinct = 0;
    m_grid.ForEachGroupDataRow(groupNode, [&](TdxTreeListNode *row) {
        const QString text = row->Strings(column);
        // Counts up to 2 and no further: "a", "b", "a" gives 2. The stored texts are compared, not
        // the displayed ones.
        if (distinct == 0 || (distinct == 1 && text != shared)) {
            shared = text;
            ++distinct;
        }
    });
    if (distinct != 1 || shared.trimmed().isEmpty())
        return false;
    // The editor opens on the group's date.
    groupNode->SetStrings(column, shared);
    return true;
}

// Writes the text into the field of every record in the group. If a store raises an Exception, the
// records posted so far get their former field value back and the result is false. It is also
// false when there is no data set, no field or no row to write to.
bool TQelDxDBGridGroups::SetGroupRowEditedText(TdxTreeListNode *groupNode, int column, const QString &text)
{
    TMemoryDataSet *data = m_grid.DataSet();
    TdxDBGridColumnLink *link = column >= 0 && column < m_grid.ColumnCount() &&
                                        valueRules(m_grid.Columns(column)).GridStoresGroupRowEdit()
                                    ? m_grid.ColumnLink(column)
                                    : nullptr;
    TField *field = link ? link->Field() : nullptr;
    if (!data || !field || !groupNode || groupNode->Count() == 0)
        return false;
    // The rows are collected first, so the walk over the nodes has ended before the first record
    // changes.
    std::vector<TdxTreeListNode *> rows;
    m_grid.ForEachGroupDataRow(groupNode, [&](TdxTreeListNode *row) { rows.push_back(row); });
    const int current = data->RecNo();
    // Undo list: the record and its former value, for a store refused half way.
    std::vector<std::pair<int, QVariant>> stored;
    // Keeps bound controls from following each move through the records. EnableControls below must
    // be reached on both paths, which is why the exception is caught here.
    data->DisableControls();
    bool ok = true;
    try {
        for (TdxTreeListNode *row : rows) {
            const int record = m_grid.RecordIndexOf(row);
            if (record < 0)
                continue;
            data->MoveTo(record);
            // Read after the move, as the field gives the value of the current record.
            const QVariant before = field->Value();
            data->Edit();
            link->UpdateFieldText(*field, text);
            data->Post();
            // Noted only after Post has succeeded; a record that fails is undone by Cancel
            // instead.
            stored.emplace_back(record, before);
            row->SetStrings(column, text);
        }
    } catch (const Exception &) {
        ok = false;
        // A failed Edit, conversion or Post can leave the data set in an editing state, which has
        // to end before other records are restored.
        if (data->State() != dsBrowse)
            data->Cancel();
        for (const auto &[record, before] : stored) {
            data->MoveTo(record);
            data->Edit();
            field->SetValue(before);
            data->Post();
        }
    }
    // Both paths return to the record that was current before the edit.
    data->MoveTo(current);
    data->EnableControls();
    return ok;
}

// ---------------------------------------------------------------- footer summaries

void TQelDxDBGridGroups::RefreshSummaries()
{
    // Runs in three steps: list the summary columns, walk the leaf rows once for all of them, then
    // turn the results into footer texts. list, extras and ids are parallel, with k as the common
    // index.
    std::vector<TQelDxDBGridSummaryData> list;
    for (int i = 0; i < m_grid.ColumnCount(); ++i) {
        bool isDate = false;
        TQelGridSummarySettings *settings = QelGridSummarySettingsOf(m_grid.Columns(i), isDate);
        if (!settings)
            continue;
        TQelDxDBGridSummaryData d;
        d.ColumnIndex = i;
        // A column with no type chosen is summed, and GetFooterText returns that result as well.
        d.SummaryType = settings->SummaryGroupType == dstNone ? dstCustomSum : settings->SummaryGroupType;
        list.push_back(d);
    }
    ++m_summaryPasses;
    m_summariesDirty = false;
    if (list.empty())
        return;

    struct Extra {
        bool date = false;
        const IQelColumnValues *rules = nullptr;
        TFormatSettings fs;
        double min = 0, max = 0; // the numbers or dates of MinText and MaxText
        bool notANumber = false; // a NaN cell, which has no order: the extremes are NaN too
        TCellValueMemo<double> numbers;
        TCellValueMemo<TDateTime> dates;
    };
    std::vector<Extra> extras(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        bool isDate = false;
        QelGridSummarySettingsOf(m_grid.Columns(list[k].ColumnIndex), isDate);
        extras[k].date = isDate;
        extras[k].rules = &valueRules(m_grid.Columns(list[k].ColumnIndex));
        extras[k].fs = extras[k].rules->ValueSettings();
    }

    // Looked up once before the walk, because TextView is asked for each cell and takes the
    // column's Id, not its index.
    std::vector<int> ids(list.size());
    for (size_t k = 0; k < list.size(); ++k)
        ids[k] = m_grid.Columns(list[k].ColumnIndex)->Id();
    int count = 0;
    ForEachLeafNode(m_grid, [&](TdxTreeListNode *node) {
        // Counts every leaf row, also those with a blank cell. An average of 10, blank and 20 is
        // therefore 30 / 3 = 10, not 15.
        ++count;
        for (size_t k = 0; k < list.size(); ++k) {
            TQelDxDBGridSummaryData &d = list[k];
            Extra &e = extras[k];
            // The cell's text in place: a text is copied out only when it becomes an extreme.
            const QStringView text = node->TextView(ids[k]);
            if (text.isEmpty())
                continue;
            if (!e.date) {
                const std::optional<double> value =
                    e.numbers.value(text, [&] { return e.rules->GridCellNumber(text); });
                if (!value)
                    continue; // a text that is no number counts for nothing
                d.Sum += *value;
                e.notANumber = e.notANumber || std::isnan(*value);
                // An empty MaxText means that no value has been seen, so the starting 0 is not
                // taken for a maximum: a lone -5 gives -5. Of equal values the first text stays.
                // MinText works the same way.
                if (d.MaxText.isEmpty() || e.max < *value) {
                    d.MaxText = text.toString();
                    e.max = *value;
                }
                if (d.MinText.isEmpty() || e.min > *value) {
                    d.MinText = text.toString();
                    e.min = *value;
                }
            } else {
                const std::optional<TDateTime> value =
                    e.dates.value(text, [&] { return cellDate(text.toString(), e.fs); });
                if (!value)
                    continue;
                if (d.MaxText.isEmpty() || e.max < *value) {
                    // The footer shows the date part only, while the comparison uses the full
                    // value.
                    d.MaxText = DateToStr(*value, e.fs);
                    e.max = *value;
                }
                if (d.MinText.isEmpty() || e.min > *value) {
                    d.MinText = DateToStr(*value, e.fs);
                    e.min = *value;
                }
            }
        }
    });

    for (size_t k = 0; k < list.size(); ++k) {
        const TQelDxDBGridSummaryData &d = list[k];
        const Extra &e = extras[k];
        QString text;
        // For maximum and minimum this serves to detect a result that is not finite; a finite one
        // keeps the cell's own text.
        std::optional<double> number; // the result of a number column
        const double nan = std::numeric_limits<double>::quiet_NaN();
        switch (d.SummaryType) {
        case dstCustomMax:
            text = d.MaxText;
            if (!e.date && !text.isEmpty())
                number = e.notANumber ? nan : e.max;
            break;
        case dstCustomMin:
            text = d.MinText;
            if (!e.date && !text.isEmpty())
                number = e.notANumber ? nan : e.min;
            break;
        case dstCustomAvg:
            // Without leaf rows there is nothing to divide by, and the average stays blank.
            if (!e.date && count > 0)
                number = d.Sum / count;
            break;
        case dstCustomSum:
            if (!e.date)
                number = d.Sum;
            break;
        case dstCustMaxEQMin:
            // 5 and 5 show "5"; 5 and 8 leave the text blank.
            if (d.MinText == d.MaxText)
                text = d.MaxText;
            // With a NaN cell Max and Min are both NaN, wherever the cell stands.
            if (!e.date && (e.notANumber || !text.isEmpty()))
                number = e.notANumber ? nan : e.max;
            break;
        default:
            break;
        }
        // An average or a sum has no cell text to reuse, so it is formatted from the number. A
        // result that is not finite replaces whatever text was taken from a cell.
        if (number &&
            (d.SummaryType == dstCustomAvg || d.SummaryType == dstCustomSum || !std::isfinite(*number)))
            text = FloatToStrF(*number, ffGeneral, 15, 0, e.fs);
        bool isDate = false;
        TQelGridSummarySettings *settings = QelGridSummarySettingsOf(m_grid.Columns(d.ColumnIndex), isDate);
        // A result that is not finite shows as it is: no column display turns it into a number.
        settings->SummaryFooterText =
            number && !std::isfinite(*number) ? text : e.rules->GridFooterText(text);
    }
    if (m_grid.Footer())
        m_grid.Footer()->Invalidate();
}

// The footers are brought up to date here, on request, so several row changes in a row cost one
// pass.
QString TQelDxDBGridGroups::GetFooterText(int column)
{
    bool isDate = false;
    TQelGridSummarySettings *settings = column >= 0 && column < m_grid.ColumnCount()
                                            ? QelGridSummarySettingsOf(m_grid.Columns(column), isDate)
                                            : nullptr;
    if (!settings)
        return m_grid.TdxDBGrid::GetFooterText(column);
    if (m_summariesDirty)
        RefreshSummaries();
    // A column marked dstCustomNotSupported stays blank whatever the pass has stored for it.
    return settings->SummaryGroupType == dstCustomNotSupported ? QString() : settings->SummaryFooterText;
}

// Group cells are stored by row number, so they cannot outlive a change of rows. The footers are
// only marked, and the next GetFooterText works them out.
void TQelDxDBGridGroups::RowsChanged()
{
    m_groupCells.clear();
    m_summariesDirty = true;
}

// ---------------------------------------------------------------- summary choice and layouts

void TQelDxDBGridGroups::AddSummaryItems(QMenu *menu, int column)
{
    if (column < 0 || column >= m_grid.ColumnCount())
        return;
    bool isDate = false;
    TQelGridSummarySettings *settings = QelGridSummarySettingsOf(m_grid.Columns(column), isDate);
    const TdxDBGridSummaryType type = settings ? settings->SummaryGroupType : dstNone;
    // Columns with these types keep them and get no menu items. A column with dstNone gets the
    // items with none ticked.
    if (!settings || type == dstCustomHideDuplicate || type == dstCustMaxEQMin ||
        type == dstCustomNotSupported)
        return;
    // The chosen item hands over only its name, so the column has to be remembered here until
    // then.
    m_summaryColumn = column;
    const QString gridName = m_grid.objectName();
    menu->addSeparator()->setObjectName(gridName + QStringLiteral("SEP"));
    auto *group = new QActionGroup(menu);
    const auto addSummary = [&](const char *name, TdxDBGridSummaryType itemType) {
        QAction *item = menu->addAction(TranslateText(QString::fromLatin1(name)));
        // The untranslated name is used: SummaryItemChosen finds the type from exactly this text,
        // so both places must change together.
        item->setObjectName(gridName + QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(type == itemType);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, &m_grid,
                         [this, item] { SummaryItemChosen(item->objectName()); });
    };
    addSummary("Max", dstCustomMax);
    addSummary("Min", dstCustomMin);
    // A date column is offered only maximum and minimum.
    if (!isDate) {
        addSummary("Sum", dstCustomSum);
        addSummary("Avg", dstCustomAvg);
    }
}

// For a grid named "Grid1" the item "Grid1Sum" chooses the sum. A name that matches none of the
// four gives dstNone, which takes the summary off the column.
void TQelDxDBGridGroups::SummaryItemChosen(const QString &itemName)
{
    const QString name = m_grid.objectName();
    const TdxDBGridSummaryType type = itemName == name + QStringLiteral("Sum")   ? dstCustomSum
                                      : itemName == name + QStringLiteral("Avg") ? dstCustomAvg
                                      : itemName == name + QStringLiteral("Min") ? dstCustomMin
                                      : itemName == name + QStringLiteral("Max") ? dstCustomMax
                                                                                 : dstNone;
    summaryChosen(m_summaryColumn, type);
}

// Applies the choice everywhere it shows: the column's type, the footer type of its link, the
// caption, the group cells and the footers. The footers are worked out at once instead of being
// marked dirty.
void TQelDxDBGridGroups::summaryChosen(int column, TdxDBGridSummaryType type)
{
    bool isDate = false;
    if (column < 0 || column >= m_grid.ColumnCount())
        return;
    TdxTreeListColumn *c = m_grid.Columns(column);
    TQelGridSummarySettings *settings = QelGridSummarySettingsOf(c, isDate);
    if (!settings)
        return;
    settings->SummaryGroupType = type;
    if (TdxDBGridColumnLink *link = m_grid.ColumnLink(column))
        link->SummaryFooterType = type != dstNone ? cstCustom : cstNone;
    // The old suffix is cut off first, so changing from maximum to sum replaces it. With dstNone
    // the caption proper remains.
    c->Caption = SummaryCaption(CaptionProper(c->Caption), type);
    m_grid.SetLayoutModified(true);
    m_groupCells.clear();
    RefreshSummaries();
    m_grid.InvalidateColumnHeaders();
    if (m_grid.View())
        m_grid.View()->viewport()->update();
}

void TQelDxDBGridGroups::ReadColumnSummary(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    bool isDate = false;
    TQelGridSummarySettings *settings = QelGridSummarySettingsOf(column, isDate);
    if (!settings)
        return;
    // A layout without the key sets the default, maximum for dates and sum for the others, over
    // the column's present type.
    const int value = ini.ReadInteger(section, kSummaryKey, isDate ? dstCustomMax : dstCustomSum);
    if (value < dstNone || value > dstCustomNotSupported)
        return; // no summary type has that number: the column keeps its own
    settings->SummaryGroupType = TdxDBGridSummaryType(value);
    // With dstNone the caption stays as it is, unlike in summaryChosen, which removes the suffix.
    if (settings->SummaryGroupType != dstNone)
        column->Caption = SummaryCaption(CaptionProper(column->Caption), settings->SummaryGroupType);
    m_groupCells.clear();
    // Only marked here, so loading many columns leads to one pass at the next footer request.
    m_summariesDirty = true;
}

// The type is stored as its number, so the order of the enum's values is part of the layout
// format; renumbering them would change the meaning of saved layouts.
void TQelDxDBGridGroups::WriteColumnSummary(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    bool isDate = false;
    if (TQelGridSummarySettings *settings = QelGridSummarySettingsOf(column, isDate))
        ini.WriteInteger(section, kSummaryKey, int(settings->SummaryGroupType));
}

// ---------------------------------------------------------------- the grid's members

QString TQelDxDBGrid::SummaryCaption(const QString &captionProper, TdxDBGridSummaryType type)
{
    return TQelDxDBGridGroups::SummaryCaption(captionProper, type);
}

void TQelDxDBGrid::RefreshSummaries()
{
    m_groups->RefreshSummaries();
}

int TQelDxDBGrid::SummaryPasses() const
{
    return m_groups->SummaryPasses();
}

int TQelDxDBGrid::SummaryMenuColumn() const
{
    return m_groups->SummaryMenuColumn();
}

void TQelDxDBGrid::SummaryItemChosen(const QString &itemName)
{
    m_groups->SummaryItemChosen(itemName);
}

bool TQelDxDBGrid::GroupRowHasValue(int column)
{
    return m_groups->GroupRowHasValue(column);
}

QString TQelDxDBGrid::GetGroupRowText(int column, TdxTreeListNode *groupNode)
{
    return m_groups->GetGroupRowText(column, groupNode);
}

bool TQelDxDBGrid::CanEditGroupRow(TdxTreeListNode *groupNode, int column)
{
    return m_groups->CanEditGroupRow(groupNode, column);
}

bool TQelDxDBGrid::SetGroupRowEditedText(TdxTreeListNode *groupNode, int column, const QString &text)
{
    return m_groups->SetGroupRowEditedText(groupNode, column, text);
}

QString TQelDxDBGrid::GetFooterText(int column)
{
    return m_groups->GetFooterText(column);
}

void TQelDxDBGrid::GridRowsChanged()
{
    TdxDBGrid::GridRowsChanged();
    m_groups->RowsChanged();
}

// Unlike a change of rows, a changed filter has the footers worked out at once, after the base
// class has done its step.
void TQelDxDBGrid::FilterChangedStep()
{
    TdxDBGrid::FilterChangedStep();
    m_groups->RefreshSummaries();
}

// The base class loads the column first, because the summary suffix is then put on the caption the
// column has after that.
void TQelDxDBGrid::LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    TdxDBGrid::LoadColumnFromIni(ini, section, column);
    m_groups->ReadColumnSummary(ini, section, column);
}

void TQelDxDBGrid::SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    TdxDBGrid::SaveColumnToIni(ini, section, column);
    m_groups->WriteColumnSummary(ini, section, column);
}
