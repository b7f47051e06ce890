/*
 * Shows the records of a data set as tree nodes, grouped, sorted, filtered and summarised.
 * RefreshRows is the centre: it turns column settings and filter into a spec, has m_rows built
 * from it and makes a node per row, whose node data leads back to the row and the record id. Data
 * set notifications patch a single node while the grid is flat and otherwise schedule one rebuild.
 * Focused node and current record follow each other, with m_syncingCurrent breaking the loop. The
 * group panel changes group indexes by mouse, and the footer caches its texts until invalidated.
 */
#include "platform/dbgrid/TCustomdxDBGrid.h"

#include "platform/base/IniFile.h"
#include "platform/base/NodeWalk.h"
#include "platform/dbgrid/TdxDBGridColumns.h"
#include "platform/dbgrid/TdxPopupCheckList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// Shared by all grids and null until set, so RecordSortValue tests it before each use.
TdxDBGridColumnRules *TCustomdxDBGrid::ColumnRules = nullptr;

namespace
{
// A group row carries its place in the built rows; data rows their record too.
const TdxDBGridNodeData *gridData(const TdxTreeListNode *node)
{
    return node ? dynamic_cast<const TdxDBGridNodeData *>(node->Data()) : nullptr;
}
} // namespace

TCustomdxDBGrid::TCustomdxDBGrid(QWidget *parent) : TCustomdxTreeListControl(parent)
{
    m_groupPanel = new TdxDBGridGroupPanel(this);
    m_footer = new TdxDBGridFooter(this);
    // The panel goes to the top of the layout and the footer directly below the view. The view's
    // index is read after the panel's insertion, which has moved the view down by one.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(0, m_groupPanel);
        box->insertWidget(box->indexOf(View()) + 1, m_footer);
    }
    m_groupPanel->hide();
    m_footer->hide();
    // The panel sees the header's mouse events before the header does, which is how a dragged
    // column header can be dropped on it.
    if (Header())
        Header()->viewport()->installEventFilter(m_groupPanel);
    applyStatusPanelHeight();
    BandFont = HeaderFont = PreviewFont = font();
}

TCustomdxDBGrid::~TCustomdxDBGrid()
{
    // The header goes later, with the tree list below: its last mouse events (the leave sent while its
    // widgets go) must not reach the group panel of a grid that is already gone.
    if (Header())
        Header()->viewport()->removeEventFilter(m_groupPanel);
    // The source must drop its entry for this control, or it would go on notifying a grid that no
    // longer exists.
    if (m_dataSource)
        m_dataSource->RemoveControl(this);
    m_dataSource = nullptr;
}

// ---------------------------------------------------------------- data link

void TCustomdxDBGrid::SetDataSource(TDataSource *source)
{
    if (m_dataSource == source)
        return;
    if (m_dataSource)
        m_dataSource->RemoveControl(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->AddControl(this);
    // Also runs for a null source; the rebuild then leaves the grid without nodes.
    RefreshRows();
}

TdxTreeListColumn *TCustomdxDBGrid::CreateColumn()
{
    return new TdxDBGridColumn(this);
}

// The data side of a column, or nullptr for an index out of range or a column class without a data
// link. Callers rely on that and pass unchecked indexes such as the -1 of ColumnOfField.
TdxDBGridColumnLink *TCustomdxDBGrid::ColumnLink(int column) const
{
    return column >= 0 && column < ColumnCount() ? dynamic_cast<TdxDBGridColumnLink *>(Columns(column))
                                                 : nullptr;
}

// Field names match without regard to case, and of several columns on one field the first wins.
int TCustomdxDBGrid::ColumnOfField(const QString &fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (const TdxDBGridColumnLink *link = ColumnLink(i))
            if (link->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// Finds the field a column shows, or -1, and keeps the answer in a slot per column position, since
// every cell text and sort key asks for it. The slots check themselves on use, so moving columns
// or changing fields needs no explicit reset.
int TCustomdxDBGrid::fieldIndex(int column) const
{
    TMemoryDataSet *data = DataSet();
    if (!data || column < 0 || column >= ColumnCount())
        return -1;
    if (m_fieldSlots.size() < size_t(ColumnCount()))
        m_fieldSlots.resize(size_t(ColumnCount()));
    FieldSlot &slot = m_fieldSlots[size_t(column)];
    // Column ids and field revisions are never reused: the same pair means the same column and
    // fields, and only the field name may have changed (it detaches from the kept copy then).
    const int id = Columns(column)->Id();
    // The id test comes first: only a matching id shows that slot.link still belongs to a living
    // column. The names are compared by buffer address, which is enough because the slot's copy
    // shares the buffer and keeps it alive, so a changed name must sit at another address.
    if (slot.columnId == id && slot.revision == data->FieldsRevision() &&
        (!slot.link || slot.link->FieldName.constData() == slot.fieldName.constData()))
        return slot.field;
    const TdxDBGridColumnLink *link = ColumnLink(column);
    const TField *f = link && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
    // A missing field is remembered as -1 as well, so a column without a field does not search
    // again on each call.
    slot = {id, link, data->FieldsRevision(), link ? link->FieldName : QString(), f ? f->Index() : -1};
    return slot.field;
}

// Goes through the record id rather than a stored index, because indexes shift when records come
// and go. Group rows carry RecId 0 and give -1.
int TCustomdxDBGrid::RecordIndexOf(TdxTreeListNode *node) const
{
    const TdxDBGridNodeData *d = gridData(node);
    TMemoryDataSet *data = DataSet();
    return d && d->RecId > 0 && data ? data->IndexOfRecId(d->RecId) : -1;
}

// The table is indexed by the distance from m_firstNodeRecId: with a first id of 5, record id 8 is
// in slot 3, and id 4 gives -1 and so nullptr. The subtraction is done in 64 bits so that it
// cannot overflow. A record without a node, such as one the filter hides, also gives nullptr.
TdxTreeListNode *TCustomdxDBGrid::NodeOfRecId(int recId) const
{
    const qint64 at = qint64(recId) - m_firstNodeRecId;
    return at >= 0 && at < qint64(m_nodeOfRecId.size()) ? m_nodeOfRecId[size_t(at)] : nullptr;
}

// Grows the table at either end as needed. With ids 5 to 7 present, id 3 inserts two empty slots
// in front and makes 3 the first id; id 10 then falls in slot 7 and the table grows to 8.
void TCustomdxDBGrid::setNodeOfRecId(int recId, TdxTreeListNode *node)
{
    // An empty table has no valid base, as clearing the nodes leaves the old first id behind; the
    // first node sets it anew.
    if (m_nodeOfRecId.empty())
        m_firstNodeRecId = recId;
    if (recId < m_firstNodeRecId) {
        m_nodeOfRecId.insert(m_nodeOfRecId.begin(), size_t(m_firstNodeRecId - recId), nullptr);
        m_firstNodeRecId = recId;
    }
    const size_t at = size_t(qint64(recId) - m_firstNodeRecId);
    if (at >= m_nodeOfRecId.size())
        m_nodeOfRecId.resize(at + 1, nullptr);
    m_nodeOfRecId[at] = node;
}

// The grouped columns from the outermost level inwards. Group indexes 1, -1 and 0 on columns 0, 1
// and 2 give {2, 0}. The pairs compare by group index and then by column, so columns with equal
// indexes keep column order.
std::vector<int> TCustomdxDBGrid::GroupColumns() const
{
    std::vector<std::pair<int, int>> grouped;
    for (int i = 0; i < ColumnCount(); ++i)
        if (const TdxDBGridColumnLink *link = ColumnLink(i); link && link->GroupIndex() >= 0)
            grouped.emplace_back(link->GroupIndex(), i);
    std::stable_sort(grouped.begin(), grouped.end());
    std::vector<int> out;
    for (const auto &g : grouped)
        out.push_back(g.second);
    return out;
}

// True when rows are the records one to one in record order: no groups, no sort and no filter in
// force. Only then may a single node be added or refilled without a rebuild. A filter that is set
// but not active does not count.
bool TCustomdxDBGrid::isFlat() const
{
    return GroupColumns().empty() && !SortColumn() && (m_criteria.IsEmpty() || !Filter.Active);
}

// ---------------------------------------------------------------- rows

QVariant TCustomdxDBGrid::RecordSortValue(int record, int column)
{
    TMemoryDataSet *data = DataSet();
    const int field = fieldIndex(column);
    if (!data || field < 0)
        return {};
    const QString text = data->RecordText(record, field);
    // The column rules are asked first, and their key counts only when they return true.
    QVariant key;
    if (ColumnRules && ColumnRules->SortValue(*this, column, text, key))
        return key;
    // Upper case makes texts such as "abc" and "ABC" equal keys under aoCaseInsensitive. Fields of
    // other types sort by the record's value instead of its text.
    if (data->Fields(field)->DataType() == ftString)
        return Options().testFlag(aoCaseInsensitive) ? text.toUpper() : text;
    return data->RecordValue(record, field);
}

QString TCustomdxDBGrid::GetHeaderCaption(int column)
{
    const QString caption = TCustomdxTreeListControl::GetHeaderCaption(column);
    // A column without a caption falls back to its field name, unless the column wants its header
    // blank through DisableCaption.
    if (!caption.isEmpty() || column < 0 || column >= ColumnCount() || Columns(column)->DisableCaption)
        return caption;
    const auto *link = dynamic_cast<const TdxDBGridColumnLink *>(Columns(column));
    return link ? link->FieldName : caption;
}

// A group row sorted by summary gives its first valid summary in column order. Otherwise a data
// row gives its record's sort value, and a node without a record gives its cell text.
QVariant TCustomdxDBGrid::GetSortValue(TdxTreeListNode *node, int column)
{
    const TdxDBGridNodeData *d = gridData(node);
    if (d && d->RecId == 0) {
        const TdxDBGridColumnLink *link = ColumnLink(column);
        // A negative Row turns into a huge unsigned number here and so fails the range test below.
        const size_t row = size_t(d->Row);
        if (link && link->SortBySummary && row < m_rows.Rows().size()) {
            const TdxGridRow &r = m_rows.Rows()[row];
            for (size_t c = 0; c < r.Summaries.size(); ++c)
                if (r.Summaries[c].isValid())
                    return r.Summaries[c];
        }
    }
    const int record = RecordIndexOf(node);
    if (record >= 0)
        return RecordSortValue(record, column);
    return node ? QVariant(node->Strings(column)) : QVariant();
}

// Pairs of column id and field index for the columns that have a field. A rebuild makes this list
// once and uses it for every node, instead of resolving the fields per record.
std::vector<std::pair<int, int>> TCustomdxDBGrid::cellFields() const
{
    std::vector<std::pair<int, int>> fields;
    fields.reserve(size_t(ColumnCount()));
    for (int c = 0; c < ColumnCount(); ++c)
        if (const int field = fieldIndex(c); field >= 0)
            fields.emplace_back(Columns(c)->Id(), field);
    return fields;
}

// The form for a single node, used when one record is appended or changed.
void TCustomdxDBGrid::fillNode(TdxTreeListNode *node, int record)
{
    std::vector<std::pair<int, QString>> texts;
    fillNode(node, record, cellFields(), texts);
}

// The caller lends texts as a work buffer: clearing it keeps its memory, so filling many nodes
// does not allocate the list each time. A data set must be present, which the callers check
// beforehand.
void TCustomdxDBGrid::fillNode(TdxTreeListNode *node, int record,
                               const std::vector<std::pair<int, int>> &fields,
                               std::vector<std::pair<int, QString>> &texts)
{
    TMemoryDataSet *data = DataSet();
    // The texts go into the node in one step.
    texts.clear();
    texts.reserve(fields.size());
    for (const auto &[id, field] : fields)
        texts.emplace_back(id, data->RecordText(record, field));
    node->SetValuesById(texts);
}

// Invalid and null values give an empty text, which the footer leaves undrawn. An int, such as a
// count, is written as a whole number; other values pass through a double with up to 15
// significant digits.
QString TCustomdxDBGrid::FormatSummary(int, const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Int)
        return QString::number(value.toInt());
    // A number text in the cells' own form, for the column's display to show.
    return FloatToStrF(value.toDouble(), ffGeneral, 15, 0,
                       DataSet() ? DataSet()->FormatSettings() : SystemFormatSettings());
}

// Computed from the records on each call, so the footer keeps the result instead of asking per
// paint. An unknown column, no summary kind or no data set gives an empty text.
QString TCustomdxDBGrid::FooterSummaryText(int column) const
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link || link->SummaryFooterType == cstNone || !DataSet())
        return {};
    // The footer's own summary kind, over the shown rows.
    double sum = 0, lo = 0, hi = 0;
    // count takes every visited row, n only those whose text yields a number. Three rows of which
    // two yield 4 and 10 give a count of 3, but n 2, sum 14 and average 7.
    int n = 0, count = 0;
    const int field = fieldIndex(column);
    auto visit = [&](int record) {
        ++count;
        const auto v =
            field >= 0 ? GridSummaryNumber(DataSet()->RecordText(record, field), DataSet()->FormatSettings())
                       : std::nullopt;
        if (!v)
            return;
        // The first number seeds both limits; comparing with the starting 0 would give a minimum
        // of 0 for all-positive values.
        lo = n ? std::min(lo, *v) : *v;
        hi = n ? std::max(hi, *v) : *v;
        sum += *v;
        ++n;
    };
    if (isFlat()) {
        // A flat grid shows every record, also those appended since the rows were built.
        for (int r = 0; r < DataSet()->RecordCount(); ++r)
            visit(r);
    } else {
        // Group rows are skipped, since their records follow as rows of their own. Rows inside
        // closed groups do count, because m_rows holds them whether or not they are expanded.
        for (const TdxGridRow &r : m_rows.Rows())
            if (!r.IsGroup())
                visit(r.Record);
    }
    switch (link->SummaryFooterType) {
    case cstCount:
        return QString::number(count);
    // Without any number the sum is still 0 and is shown, while minimum, maximum and average have
    // no meaning and stay blank.
    case cstSum:
        return FormatSummary(column, sum);
    case cstMin:
        return n ? FormatSummary(column, lo) : QString();
    case cstMax:
        return n ? FormatSummary(column, hi) : QString();
    case cstAvg:
        return n ? FormatSummary(column, sum / n) : QString();
    default:
        return {};
    }
}

// Rebuilds rows and nodes from scratch. Everything that must survive (open groups, focused record
// or group) is noted as ids and texts before the nodes are cleared, since node pointers do not
// outlive ClearNodes, and is looked up again in the new nodes.
void TCustomdxDBGrid::RefreshRows()
{
    // Cleared at the start, so a timer already queued by scheduleRefresh finds nothing left to do.
    m_refreshPending = false;
    TMemoryDataSet *data = DataSet();
    // While this is set, focus changes do not move the data set's current record and showing a
    // node does not open its parents.
    m_rebuilding = true;
    const int focusedRecId = gridData(FocusedNode()) ? gridData(FocusedNode())->RecId : 0;
    // Groups open before the rebuild (a sort, new records) are open again after it, found by their values.
    const QSet<QString> expanded = ExpandedGroupPaths();
    const QString focusedGroup = IsGroupRow(FocusedNode()) ? GroupPath(FocusedNode()) : QString();
    {
        // The lock lives only in this block, so it is released while m_rebuilding is still set,
        // and whatever the release triggers still counts as part of the rebuild.
        TTreeListUpdateLock lock(*this);
        ClearNodes(true);
        if (!data || !data->Active()) {
            // Without data the rows are emptied too, so that nothing reads rows of the former data
            // set.
            m_rows.Build({});
        } else {
            TdxGridRowsSpec spec;
            spec.RecordCount = data->RecordCount();
            spec.ColumnCount = ColumnCount();
            spec.GroupColumns = GroupColumns();
            // These lists run parallel to GroupColumns: entry i holds the direction and summary
            // sorting of group level i.
            for (int g : spec.GroupColumns) {
                spec.GroupDescending.push_back(Columns(g)->Sorted() == csDown);
                spec.SortBySummary.push_back(ColumnLink(g)->SortBySummary);
            }
            // Several sorted columns rank in column order, not in the order in which they were
            // sorted.
            for (int c = 0; c < ColumnCount(); ++c)
                if (Columns(c)->Sorted() != csNone)
                    spec.SortColumns.emplace_back(c, Columns(c)->Sorted() == csDown);
            spec.GroupSummaries.assign(size_t(ColumnCount()), cstNone);
            for (int c = 0; c < ColumnCount(); ++c) {
                spec.GroupSummaries[size_t(c)] = ColumnLink(c) ? ColumnLink(c)->SummaryType : cstNone;
                // The test for a negative value keeps the first column that has a summary; later
                // ones do not replace it.
                if (spec.SummarySortColumn < 0 && spec.GroupSummaries[size_t(c)] != cstNone)
                    spec.SummarySortColumn = c;
            }
            // With -1 no column is left out of the test, whereas FilterValues passes its own
            // column to ignore that one's criterion.
            if (Filter.Active && !m_criteria.IsEmpty())
                spec.Accept = FilterPass(-1);
            spec.SortKey = [this](int r, int c) { return RecordSortValue(r, c); };
            // Captions are display texts, while the sort key above works on stored texts and
            // values.
            spec.GroupCaption = [this, data](int r, int c) {
                const int field = fieldIndex(c);
                const QString text = field >= 0 ? data->RecordText(r, field) : QString();
                return ColumnLink(c) ? ColumnLink(c)->FieldTextToDisplayText(text) : text;
            };
            spec.Number = [this, data](int r, int c) -> std::optional<double> {
                const int field = fieldIndex(c);
                return field >= 0 ? GridSummaryNumber(data->RecordText(r, field), data->FormatSettings())
                                  : std::nullopt;
            };
            m_rows.Build(spec);
            const std::vector<std::pair<int, int>> fields = cellFields();
            std::vector<std::pair<int, QString>> texts;
            // Sizes the table in one step from the first and last record ids: ids 5 to 9 give 9 -
            // 5 + 1 = 5 slots. Records the filter drops keep a null slot.
            if (spec.RecordCount > 0) {
                m_firstNodeRecId = data->RecIdOf(0);
                m_nodeOfRecId.assign(
                    size_t(qint64(data->RecIdOf(spec.RecordCount - 1)) - m_firstNodeRecId + 1), nullptr);
            }
            // Nodes, parents before children.
            std::vector<TdxTreeListNode *> nodes(m_rows.Rows().size(), nullptr);
            // The stack is filled in reverse, here and for the children below, so that popping
            // yields rows in display order and AddChild can simply append. A parent is popped
            // before its children are pushed, so its entry in nodes is set when they need it.
            std::vector<int> stack(m_rows.TopRows().rbegin(), m_rows.TopRows().rend());
            while (!stack.empty()) {
                const int index = stack.back();
                stack.pop_back();
                const TdxGridRow &row = m_rows.Rows()[size_t(index)];
                TdxTreeListNode *node = AddChild(row.Parent < 0 ? nullptr : nodes[size_t(row.Parent)]);
                nodes[size_t(index)] = node;
                if (row.IsGroup()) {
                    node->SetRowKind(rkGroup);
                    // Record id 0 is what marks a group row for the rest of the grid; index leads
                    // back to its TdxGridRow.
                    node->SetData(std::make_unique<TdxDBGridNodeData>(0, index));
                    // The group value as stored: the column's display shows it as in its cells.
                    int first = index;
                    // Descends through first children until a data row is reached; any record of
                    // the group would do, as they share the group value.
                    while (m_rows.Rows()[size_t(first)].IsGroup() &&
                           !m_rows.Rows()[size_t(first)].Children.empty())
                        first = m_rows.Rows()[size_t(first)].Children.front();
                    const TdxGridRow &sample = m_rows.Rows()[size_t(first)];
                    const int groupField = fieldIndex(row.GroupColumn);
                    // The built caption steps in when the column has no field or the descent found
                    // no data row.
                    node->SetStrings(row.GroupColumn, groupField >= 0 && !sample.IsGroup()
                                                          ? data->RecordText(sample.Record, groupField)
                                                          : row.Caption);
                    if (ShowGroupSummary)
                        for (size_t c = 0; c < row.Summaries.size(); ++c)
                            if (int(c) != row.GroupColumn && row.Summaries[c].isValid())
                                node->SetStrings(int(c), FormatSummary(int(c), row.Summaries[c]));
                    for (auto it = row.Children.rbegin(); it != row.Children.rend(); ++it)
                        stack.push_back(*it);
                } else {
                    const int recId = data->RecIdOf(row.Record);
                    node->SetData(std::make_unique<TdxDBGridNodeData>(recId, index));
                    fillNode(node, row.Record, fields, texts);
                    setNodeOfRecId(recId, node);
                }
            }
        }
        // Walks the new nodes only if there is something to restore. Paths are built from node
        // texts, so this must follow the filling above.
        if (!expanded.isEmpty() || !focusedGroup.isEmpty())
            for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext()) {
                if (!IsGroupRow(n))
                    continue;
                const QString path = GroupPath(n);
                if (expanded.contains(path))
                    ExpandNode(n);
                if (path == focusedGroup)
                    SetFocusedNode(n);
            }
        // A record that was deleted or is now filtered out has no node, and the focus then stays
        // where the steps above left it.
        if (TdxTreeListNode *n = NodeOfRecId(focusedRecId))
            SetFocusedNode(n);
    }
    m_rebuilding = false;
    // Runs after the flag is off and the nodes are complete, because the handler is outside code
    // that may look at the grid.
    CalculateCustomGroupSummaries();
    GridRowsChanged();
    m_groupPanel->update();
    // Hidden equal to wanted means the two disagree: hidden although it should show, or shown
    // although it should not. Only then is the visibility touched.
    if (m_footer->isHidden() == ShowSummaryFooter)
        m_footer->setVisible(ShowSummaryFooter);
    m_footer->Invalidate();
    updateStatusBar();
}

// Identifies a group across rebuilds by its values. Each level adds column number, U+001F, cell
// text and U+001E, outermost first, so a group "North" on column 2 inside "2024" on column 0
// differs from "North" inside "2025". The separators keep a number and a text from running
// together.
QString TCustomdxDBGrid::GroupPath(TdxTreeListNode *node) const
{
    QString path;
    for (TdxTreeListNode *n = node; n; n = n->Parent()) {
        const int column = GroupColumnOf(n);
        path.prepend(QString::number(column) + QChar(0x1F) + (column >= 0 ? n->Strings(column) : QString()) +
                     QChar(0x1E));
    }
    return path;
}

QSet<QString> TCustomdxDBGrid::ExpandedGroupPaths() const
{
    QSet<QString> paths;
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        if (IsGroupRow(n) && n->Expanded())
            paths.insert(GroupPath(n));
    return paths;
}

// Only opens groups: those not in paths keep their state, and paths that no longer exist are
// ignored.
void TCustomdxDBGrid::RestoreGroupExpansion(const QSet<QString> &paths)
{
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        if (IsGroupRow(n) && paths.contains(GroupPath(n)))
            ExpandNode(n);
}

// Gathers many changes into one rebuild: the first call queues a zero timer, later ones return
// until RefreshRows clears the flag. With the grid as the timer's context, the call is dropped if
// the grid is destroyed first.
void TCustomdxDBGrid::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct RefreshRows may have run in the meantime and done the work.
        if (m_refreshPending)
            RefreshRows();
    });
}

// Runs a queued rebuild at once, for callers that need current rows before control returns to the
// event loop.
void TCustomdxDBGrid::ApplyPendingRefresh()
{
    if (m_refreshPending)
        RefreshRows();
}

void TCustomdxDBGrid::GroupingChanged()
{
    RefreshLayout();
    scheduleRefresh();
}

void TCustomdxDBGrid::EndDragGroupColumn()
{
    // The handler below must see the rows in their new grouping, so a queued rebuild cannot wait
    // for its timer.
    ApplyPendingRefresh();
    if (OnEndDragGroupColumn)
        OnEndDragGroupColumn(this);
}

// The arguments are not needed, as the rebuild reads the sort state from each column.
void TCustomdxDBGrid::DoSortColumn(int, bool)
{
    RefreshRows();
}

// ---------------------------------------------------------------- data set notifications

void TCustomdxDBGrid::DataSetChanged()
{
    RefreshRows();
}

void TCustomdxDBGrid::RecordAppended(int index)
{
    TMemoryDataSet *data = DataSet();
    // Outside a flat grid the new record may belong in a group, between other rows or nowhere,
    // which only a rebuild decides. A queued rebuild will pick the record up anyway.
    if (!data || m_refreshPending || !isFlat()) {
        scheduleRefresh();
        return;
    }
    TdxTreeListNode *node = Add();
    const int recId = data->RecIdOf(index);
    // Row -1 says the node has no entry in m_rows. The flat footer reads the records themselves
    // and so still counts it.
    node->SetData(std::make_unique<TdxDBGridNodeData>(recId, -1));
    fillNode(node, index);
    setNodeOfRecId(recId, node);
    GridRowsChanged();
    m_footer->Invalidate();
}

void TCustomdxDBGrid::RecordChanged(int index)
{
    TMemoryDataSet *data = DataSet();
    TdxTreeListNode *node = data ? NodeOfRecId(data->RecIdOf(index)) : nullptr;
    // In a grid that is not flat a new value can move the row to another group or place or out of
    // the filter, so refilling the node is not enough.
    if (!node || m_refreshPending || !isFlat()) {
        scheduleRefresh();
        return;
    }
    fillNode(node, index);
    GridRowsChanged();
    m_footer->Invalidate();
}

// Deletions go to the queued rebuild even in a flat grid, so a run of them costs a single rebuild.
void TCustomdxDBGrid::RecordDeleted(int)
{
    scheduleRefresh();
}

void TCustomdxDBGrid::CurrentChanged(int index)
{
    TMemoryDataSet *data = DataSet();
    if (m_syncingCurrent || !data)
        return;
    // A record without a node, such as one hidden by the filter, leaves the focus where it is.
    if (TdxTreeListNode *node = NodeOfRecId(data->RecIdOf(index))) {
        // Keeps DoChangeNode from answering the focus change with another MoveTo.
        m_syncingCurrent = true;
        SetFocusedNode(node);
        m_syncingCurrent = false;
    }
}

void TCustomdxDBGrid::DataSetDestroyed()
{
    // Set to null without RemoveControl, as the data is already going away; the rebuild then
    // clears the nodes.
    m_dataSource = nullptr;
    RefreshRows();
}

// The other half of CurrentChanged: a newly focused data row becomes the current record. Focus on
// a group row leaves the current record alone, and focus changes during a rebuild are ignored,
// since they do not come from the user.
void TCustomdxDBGrid::DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    if (!m_syncingCurrent && !m_rebuilding) {
        const int record = RecordIndexOf(node);
        if (record >= 0) {
            m_syncingCurrent = true;
            DataSet()->MoveTo(record);
            m_syncingCurrent = false;
        }
    }
    TCustomdxTreeListControl::DoChangeNode(oldNode, node);
}

// Editing needs a record or a group row that accepts edits, and a read-only data set rules out
// both. Only after that does the tree list have its say.
void TCustomdxDBGrid::CanEditNode(TdxTreeListNode *node, bool &allow)
{
    const bool groupEdit = GroupColumnOf(node) >= 0 && CanEditGroupRow(node, FocusedColumn());
    if ((RecordIndexOf(node) < 0 && !groupEdit) || (DataSet() && DataSet()->ReadOnly))
        allow = false;
    else
        TCustomdxTreeListControl::CanEditNode(node, allow);
}

bool TCustomdxDBGrid::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    // Noted before anything is stored, because the write can set off a rebuild that destroys the
    // node. EndCellEdit uses this to find its successor.
    m_storedEdit = {node, 0, node->Level()};
    if (DataSet()) {
        int record = RecordIndexOf(node);
        // A group row has no record, so its first data row stands in; the level kept above leads
        // back from that row to the group.
        if (record < 0)
            ForEachGroupDataRow(node, [&](TdxTreeListNode *row) {
                if (record < 0)
                    record = RecordIndexOf(row);
            });
        m_storedEdit.recId = record >= 0 ? DataSet()->RecIdOf(record) : 0;
    }
    if (GroupColumnOf(node) >= 0)
        return SetGroupRowEditedText(node, column, text);
    TMemoryDataSet *data = DataSet();
    const int record = RecordIndexOf(node);
    TdxDBGridColumnLink *link = ColumnLink(column);
    TField *field = link ? link->Field() : nullptr;
    if (!data || record < 0 || !field)
        return false;
    // Failures of the data set arrive as Exception and become a plain false, with the open edit
    // cancelled so that the record does not stay in edit state.
    try {
        // Moving to the record notifies the grid through CurrentChanged; the flag keeps that from
        // changing the focus in the middle of the edit.
        m_syncingCurrent = true;
        data->MoveTo(record);
        m_syncingCurrent = false;
        data->Edit();
        link->UpdateFieldText(*field, text);
        data->Post();
    } catch (const Exception &) {
        // MoveTo may have thrown with the flag still set; left that way, it would stop the focus
        // and the current record from following each other.
        m_syncingCurrent = false;
        data->Cancel();
        return false; // the cell keeps the stored value
    }
    return true;
}

// The node passed in may have been replaced since SetEditedText. If it is the noted one, its
// pointer is only compared, not followed, and the node is found again by record id.
void TCustomdxDBGrid::EndCellEdit(TdxTreeListNode *node)
{
    if (node && node == m_storedEdit.node) {
        node = m_storedEdit.recId ? NodeOfRecId(m_storedEdit.recId) : nullptr;
        // Climbs from the data row to the edited row's level: after editing a group row at level 0
        // with data rows at level 2, this takes two steps up.
        while (node && node->Level() > m_storedEdit.level)
            node = node->Parent();
    }
    // Reset before the base call, so that a new edit begun there starts from a clean note.
    m_storedEdit = {};
    TCustomdxTreeListControl::EndCellEdit(node);
}

// ---------------------------------------------------------------- filter

void TCustomdxDBGrid::filterChanged()
{
    // The order matters for the handler: the column states, rows and headers already reflect the
    // new filter when OnFilterChanged runs.
    UpdateFilterStates(false);
    RefreshRows();
    InvalidateColumnHeaders();
    FilterChangedStep();
}

void TCustomdxDBGrid::SetFilterCriteria(const TdxDBGridFilterCriteria &criteria)
{
    // Equal criteria cause neither a rebuild nor an OnFilterChanged call.
    if (criteria == m_criteria)
        return;
    m_criteria = criteria;
    filterChanged();
}

void TCustomdxDBGrid::SetColumnFilter(int column, const QStringList &values)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link || link->FieldName.isEmpty())
        return;
    // The change is made on a copy, since SetFilterCriteria has to compare it with the criteria in
    // force.
    TdxDBGridFilterCriteria criteria = m_criteria;
    criteria.Set(link->FieldName, values);
    SetFilterCriteria(criteria);
}

void TCustomdxDBGrid::ClearColumnFilter(int column)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link)
        return;
    TdxDBGridFilterCriteria criteria = m_criteria;
    criteria.Remove(link->FieldName);
    SetFilterCriteria(criteria);
}

void TCustomdxDBGrid::ClearFilter()
{
    SetFilterCriteria({});
}

int TCustomdxDBGrid::StatusPanelHeight() const
{
    // At least 17 pixels: a font height of 14 gives 19, while a height of 10 would give 15 and is
    // raised to 17.
    return std::max(QFontMetrics(font()).height() + 5, 17);
}

void TCustomdxDBGrid::applyStatusPanelHeight()
{
    // Direct children only, so that the status bar of a control nested deeper is not resized.
    if (auto *bar = findChild<TdxTreeListStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
        bar->setFixedHeight(StatusPanelHeight());
}

void TCustomdxDBGrid::changeEvent(QEvent *event)
{
    TCustomdxTreeListControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyStatusPanelHeight();
}

// The row count setting shows the panel regardless of the filter. Otherwise fsNone hides it,
// fsAlways shows it, and any other setting shows it while a filter is in force.
bool TCustomdxDBGrid::IsStatusPanelVisible()
{
    if (ShowQelRowCount)
        return true;
    return Filter.FilterStatus != TdxDBGridFilterStatus::fsNone &&
           (Filter.FilterStatus == TdxDBGridFilterStatus::fsAlways ||
            (Filter.Active && !m_criteria.IsEmpty()));
}

// A value already listed is passed over before its caption and node text are made: the caption of a
// value is its first row's.
void TCustomdxDBGrid::addFilterValue(int column, int record, const std::function<QString()> &nodeText)
{
    TMemoryDataSet *data = DataSet();
    const int field = fieldIndex(column);
    // m_filling is set only while FilterValues is running; at other times there is no list to add
    // to.
    if (!m_filling || !data || field < 0)
        return;
    const QVariant value = data->RecordValue(record, field);
    if (m_filling->Contains(value))
        return;
    QString text;
    if (FilterValueCaption(column, value, nodeText(), *m_filling, text))
        m_filling->Add(value, text);
}

// A group row contributes the values of the data rows below it, a data row its own. The cell text
// is passed as a function, so it is fetched only for values not yet listed.
void TCustomdxDBGrid::AddFilterNodeValues(TdxTreeListNode *node)
{
    if (!node)
        return;
    const auto add = [this](TdxTreeListNode *leaf) {
        const int record = RecordIndexOf(leaf);
        if (record >= 0)
            addFilterValue(m_filterColumn, record, [this, leaf] { return leaf->Strings(m_filterColumn); });
    };
    if (node->Count() > 0)
        ForEachLeafNodeBelow(node, add);
    else
        add(node);
}

// Collects the distinct values to offer for a column. Without a data set, link or field the list
// comes back empty, but with its settings filled in.
TdxFilterValueList TCustomdxDBGrid::FilterValues(int column)
{
    TdxFilterValueList list;
    TMemoryDataSet *data = DataSet();
    list.Settings = data ? &data->FormatSettings() : nullptr;
    list.CaseInsensitive = Filter.CaseInsensitive;
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!data || !link || fieldIndex(column) < 0)
        return list;
    // Column and target list are handed to addFilterValue through members. Both old values are put
    // back at the end, so that a call inside another one, or an open popup, keeps its own.
    const int previousColumn = std::exchange(m_filterColumn, column);
    TdxFilterValueList *previous = std::exchange(m_filling, &list);
    // With no criterion on this column, the nodes in the grid already are the records that pass
    // the other criteria.
    if (!m_criteria.Has(link->FieldName)) {
        for (int i = 0; i < Count(); ++i)
            AddFilterNodeValues(Items(i));
    } else {
        // The column's own criterion hides values the user may check again: the records that pass
        // every other criterion give them.
        const int field = fieldIndex(column);
        const auto passes = FilterPass(column);
        for (int r = 0; r < data->RecordCount(); ++r)
            if (passes(r))
                addFilterValue(column, r, [data, r, field] { return data->RecordText(r, field); });
    }
    m_filling = previous;
    m_filterColumn = previousColumn;
    return list;
}

// Offers the column's values as a check list and turns the checked entries back into a criterion.
// Entries are merged by caption, while the criterion works on stored texts, so both are carried
// along.
void TCustomdxDBGrid::DropDownFilter(int column)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link || link->FieldName.isEmpty())
        return;
    const TdxFilterValueList list = FilterValues(column);
    const bool has = m_criteria.Has(link->FieldName);
    const TdxFilterMatchOptions match = FilterMatchOptions();
    // One entry per caption, under the rule the grid groups by (texts that differ only in case are
    // one with aoCaseInsensitive); the entry carries the stored text of every value shown with it, so
    // a null and an empty text are one blank entry.
    std::vector<TdxPopupCheckList::Item> items;
    std::vector<QStringList> storedOf;
    QHash<QString, size_t> byCaption;
    const bool caseInsensitive = Options().testFlag(aoCaseInsensitive);
    for (const auto &entry : list.Sorted()) {
        const QString stored = DataSet()->Fields(fieldIndex(column))->TextOf(entry.Value);
        // With aoCaseInsensitive, "Oslo" and "OSLO" share the key "OSLO": one entry, captioned as
        // the first of them, that carries both stored texts.
        const QString key = caseInsensitive ? entry.Text.toUpper() : entry.Text;
        auto at = byCaption.constFind(key);
        if (at == byCaption.constEnd()) {
            at = byCaption.insert(key, items.size());
            // Without a criterion all entries start checked; with one they start unchecked, and
            // the test below checks those with at least one accepted text.
            items.push_back({entry.Text, {}, !has});
            storedOf.emplace_back();
        }
        if (!storedOf[*at].contains(stored))
            storedOf[*at] << stored;
        if (has && m_criteria.Accepts(link->FieldName, stored, match))
            items[*at].Checked = true;
    }
    // Handed over only now, because the loop above may add further texts to an entry made earlier.
    for (size_t i = 0; i < items.size(); ++i)
        items[i].Data = storedOf[i];
    if (!m_popup)
        m_popup = std::make_unique<TdxPopupCheckList>(this);
    m_filterColumn = column;
    m_popup->SetItems(items, TranslateText(QStringLiteral("(All)")));
    const QString fieldName = link->FieldName;
    // The callback runs later, when columns may have moved or gone, so it holds the field name
    // rather than a column index or link.
    m_popup->OnChanged = [this, fieldName](const QList<QVariant> &checked, bool all) {
        TdxDBGridFilterCriteria criteria = m_criteria;
        // Checking everything removes the criterion instead of listing all values, so that values
        // added later are not filtered out.
        if (all) {
            criteria.Remove(fieldName);
        } else {
            QStringList values;
            // An entry's data is a list, as several stored texts can share a caption; the lists
            // are joined into one.
            for (const QVariant &v : checked)
                values << v.toStringList();
            criteria.Set(fieldName, values);
        }
        SetFilterCriteria(criteria);
    };
    const QRect header = ColumnHeaderRect(column);
    // The list is as wide as the column but at least 120 pixels, so that narrow columns stay
    // readable.
    m_popup->Popup(mapToGlobal(header.isValid() ? header.bottomLeft() : QPoint(0, 0)),
                   std::max(header.width(), 120));
}

// ---------------------------------------------------------------- hook points

bool TCustomdxDBGrid::CanExpandParentToShow()
{
    return !m_rebuilding; // a rebuild keeps every group as it was made
}

bool TCustomdxDBGrid::FilterIsEmpty()
{
    return m_criteria.IsEmpty();
}

void TCustomdxDBGrid::BeforeClearNodes()
{
    // The table points to nodes that are about to be destroyed, so it must be empty before they
    // go.
    m_nodeOfRecId.clear();
}

// State 0 means no button: filtering is switched off for the grid, or the column has no field to
// filter on.
quint8 TCustomdxDBGrid::GetFilterButtonState(int column)
{
    if (Filter.FilterStatus == TdxDBGridFilterStatus::fsNone || fieldIndex(column) < 0)
        return 0;
    return TCustomdxTreeListControl::GetFilterButtonState(column);
}

// State 2 marks a column with a criterion, 1 one without; reset puts every column at 1 whatever
// the criteria say.
void TCustomdxDBGrid::UpdateFilterStates(bool reset)
{
    for (int c = 0; c < ColumnCount(); ++c) {
        const TdxDBGridColumnLink *link = ColumnLink(c);
        const bool filtered = link && !link->FieldName.isEmpty() && m_criteria.Has(link->FieldName);
        Columns(c)->FilterState = filtered && !reset ? 2 : 1;
    }
}

bool TCustomdxDBGrid::IsFilterActive()
{
    return Filter.Active && !m_criteria.IsEmpty();
}

bool TCustomdxDBGrid::StatusBarHasButton()
{
    return IsFilterActive();
}

void TCustomdxDBGrid::GetStatusBarText(QString &text)
{
    text = m_criteria.DisplayText(
        [this](const QString &field) {
            const int column = ColumnOfField(field);
            // A field without a column, or whose column has no caption, appears under its own
            // name.
            return column >= 0 && !Columns(column)->Caption.isEmpty() ? Columns(column)->Caption : field;
        },
        [this](const QString &field, const QString &value) {
            // An unknown field gives column -1 and hence no link, and the stored value is then
            // shown unchanged.
            const TdxDBGridColumnLink *link = ColumnLink(ColumnOfField(field));
            return link ? link->FieldTextToDisplayText(value) : value;
        },
        u'(' + TranslateText(QStringLiteral("None")) + u')');
}

void TCustomdxDBGrid::GetStatusButtonHint(QString &text)
{
    text = TranslateText(QStringLiteral("Clear filter"));
}

bool TCustomdxDBGrid::StatusBarVisible()
{
    return IsStatusPanelVisible();
}

void TCustomdxDBGrid::FilterButtonClick(int column)
{
    DropDownFilter(column);
}

void TCustomdxDBGrid::StatusButtonClick(bool fromButton, const QString &)
{
    // Clicks on the text beside the button must not drop the filter.
    if (fromButton)
        ClearFilter();
}

void TCustomdxDBGrid::HeaderDroppedFromList()
{
    TCustomdxTreeListControl::HeaderDroppedFromList();
}

// ---------------------------------------------------------------- group panel, fonts, layout

void TCustomdxDBGrid::SetShowGroupPanel(bool value)
{
    m_showGroupPanel = value;
    m_groupPanel->setVisible(value);
}

void TCustomdxDBGrid::SetShowSummaryFooter(bool value)
{
    ShowSummaryFooter = value;
    m_footer->setVisible(value);
    m_footer->Invalidate();
}

// Groups by a column or moves one already grouped. The column is taken out first, so position
// counts among the others: with {2, 0, 5}, moving column 2 to position 2 gives {0, 5, 2}. All
// indexes are then written anew as 0, 1, 2.
void TCustomdxDBGrid::GroupByColumn(int column, int position)
{
    if (!ColumnLink(column))
        return;
    std::vector<int> order = GroupColumns();
    order.erase(std::remove(order.begin(), order.end(), column), order.end());
    // Out-of-range positions go to the nearest end: -1 to the front, a too large one behind the
    // last column.
    position = std::clamp(position, 0, int(order.size()));
    order.insert(order.begin() + position, column);
    for (size_t i = 0; i < order.size(); ++i)
        ColumnLink(order[i])->SetGroupIndex(int(i));
    m_groupPanel->update();
}

void TCustomdxDBGrid::UngroupColumn(int column)
{
    TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link || link->GroupIndex() < 0)
        return;
    link->SetGroupIndex(-1);
    // Read after the column has left, to close the gap: remaining indexes 0 and 2 become 0 and 1.
    const std::vector<int> order = GroupColumns();
    for (size_t i = 0; i < order.size(); ++i)
        ColumnLink(order[i])->SetGroupIndex(int(i));
    m_groupPanel->update();
}

bool TCustomdxDBGrid::IsGroupColumn(int column)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    return link && link->GroupIndex() >= 0;
}

void TCustomdxDBGrid::RemoveGroupColumn(int column)
{
    UngroupColumn(column);
}

// Replaces the loaded fonts by Tahoma 8 for grid, bands, headers and preview, with a row height to
// match. The update lock holds for the whole change.
void TCustomdxDBGrid::Loaded()
{
    TCustomdxTreeListControl::Loaded();
    TTreeListUpdateLock lock(*this);
    auto system = [](QFont &f) {
        f.setFamily(QStringLiteral("Tahoma"));
        f.setPointSize(8);
    };
    QFont f = font();
    system(f);
    setFont(f);
    system(BandFont);
    system(HeaderFont);
    system(PreviewFont);
    if (Header())
        Header()->setFont(HeaderFont);
    DefaultRowHeight = 18;
}

void TCustomdxDBGrid::SaveGridToIni(TIniFile &ini, const QString &section)
{
    TCustomdxTreeListControl::SaveGridToIni(ini, section);
    ini.WriteBool(section, QStringLiteral("ShowGroupPanel"), m_showGroupPanel);
    ini.WriteBool(section, QStringLiteral("ShowGroupSummary"), ShowGroupSummary);
    ini.WriteBool(section, QStringLiteral("ShowNewItemRow"), ShowNewItemRow);
    ini.WriteBool(section, QStringLiteral("ShowRowFooter"), ShowRowFooter);
    ini.WriteBool(section, QStringLiteral("ShowSummaryFooter"), ShowSummaryFooter);
    ini.WriteInteger(section, QStringLiteral("GroupExpandColumn"), GroupExpandColumn);
    ini.WriteBool(section, QStringLiteral("GroupExpandMode"), GroupExpandMode);
    if (!m_criteria.IsEmpty())
        ini.WriteString(section, QStringLiteral("Filter"), m_criteria.ToLayoutText());
    else
        ini.DeleteKey(section, QStringLiteral("Filter"));
}

void TCustomdxDBGrid::LoadGridFromIni(TIniFile &ini, const QString &section)
{
    TCustomdxTreeListControl::LoadGridFromIni(ini, section);
    // The present value serves as default, so a layout without the key changes nothing. The two
    // GroupExpand settings differ: they fall back to -1 and false.
    SetShowGroupPanel(ini.ReadBool(section, QStringLiteral("ShowGroupPanel"), m_showGroupPanel));
    ShowGroupSummary = ini.ReadBool(section, QStringLiteral("ShowGroupSummary"), ShowGroupSummary);
    ShowNewItemRow = ini.ReadBool(section, QStringLiteral("ShowNewItemRow"), ShowNewItemRow);
    ShowRowFooter = ini.ReadBool(section, QStringLiteral("ShowRowFooter"), ShowRowFooter);
    SetShowSummaryFooter(ini.ReadBool(section, QStringLiteral("ShowSummaryFooter"), ShowSummaryFooter));
    GroupExpandColumn = ini.ReadInteger(section, QStringLiteral("GroupExpandColumn"), -1);
    GroupExpandMode = ini.ReadBool(section, QStringLiteral("GroupExpandMode"), false);
    const QString filter = ini.ReadString(section, QStringLiteral("Filter"), QString());
    if (filter.isEmpty())
        return; // the filter stays as it is
    // Text that cannot be read as criteria is ignored, and the filter in force remains.
    const auto criteria = TdxDBGridFilterCriteria::FromLayoutText(filter);
    if (!criteria)
        return;
    // A single unknown field rejects the whole stored filter; applying only a part would show
    // other records than were saved.
    for (const QString &field : criteria->FieldNames())
        if (ColumnOfField(field) < 0)
            return; // a field the grid does not show: not our filter
    SetFilterCriteria(*criteria);
}

void TCustomdxDBGrid::SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    TCustomdxTreeListControl::SaveColumnToIni(ini, section, column);
    if (const auto *link = dynamic_cast<const TdxDBGridColumnLink *>(column))
        ini.WriteInteger(section, QStringLiteral("GroupIndex"), link->GroupIndex());
}

void TCustomdxDBGrid::LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    TCustomdxTreeListControl::LoadColumnFromIni(ini, section, column);
    // A layout without the key keeps the column's present group index.
    if (auto *link = dynamic_cast<TdxDBGridColumnLink *>(column))
        link->SetGroupIndex(ini.ReadInteger(section, QStringLiteral("GroupIndex"), link->GroupIndex()));
}

// ---------------------------------------------------------------- group panel

TdxDBGridGroupPanel::TdxDBGridGroupPanel(TCustomdxDBGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GroupPanel"));
}

QSize TdxDBGridGroupPanel::sizeHint() const
{
    return {200, fontMetrics().height() + 16};
}

// Boxes stand side by side, each 2 pixels lower than the one before. The first is at x 6, y 4; if
// it is 60 wide, the second is at x 6 + 60 + 8 = 74, y 6. As each box depends on the widths before
// it, the loop adds them up from the left.
QRect TdxDBGridGroupPanel::BoxRect(int position) const
{
    const std::vector<int> grouped = m_grid->GroupColumns();
    if (position < 0 || size_t(position) >= grouped.size())
        return {};
    int x = 6;
    const int h = fontMetrics().height() + 6;
    for (int p = 0; p <= position; ++p) {
        // The extra 24 pixels hold the text margins and the sort arrow at the right.
        const int w = fontMetrics().horizontalAdvance(m_grid->Columns(grouped[size_t(p)])->Caption) + 24;
        if (p == position)
            return QRect(x, 4 + p * 2, w, h);
        x += w + 8;
    }
    return {};
}

int TdxDBGridGroupPanel::PositionAt(const QPoint &pos) const
{
    const int count = int(m_grid->GroupColumns().size());
    for (int p = 0; p < count; ++p)
        if (BoxRect(p).contains(pos))
            return p;
    return -1;
}

// Counts the boxes whose centre lies left of the point. With centres at x 35 and 103, x 50 gives
// 1, between the two, and x 120 gives 2, behind both.
int TdxDBGridGroupPanel::InsertPositionAt(const QPoint &pos) const
{
    const int count = int(m_grid->GroupColumns().size());
    int position = 0;
    while (position < count && BoxRect(position).center().x() < pos.x())
        ++position;
    return position;
}

void TdxDBGridGroupPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const std::vector<int> grouped = m_grid->GroupColumns();
    for (size_t p = 0; p < grouped.size(); ++p) {
        const QRect box = BoxRect(int(p));
        painter.fillRect(box, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        const TdxTreeListColumn *c = m_grid->Columns(grouped[p]);
        painter.drawText(box.adjusted(4, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, c->Caption);
        const QPoint m(box.right() - 9, box.center().y());
        const bool down = c->Sorted() == csDown;
        // Only csDown points down; any other state, unsorted included, is drawn pointing up.
        const QPolygon arrow(down ? QList<QPoint>{m + QPoint(-3, -2), m + QPoint(3, -2), m + QPoint(0, 2)}
                                  : QList<QPoint>{m + QPoint(-3, 2), m + QPoint(3, 2), m + QPoint(0, -2)});
        painter.setBrush(palette().color(QPalette::ButtonText));
        painter.drawPolygon(arrow);
    }
    if (m_dropMark >= 0) {
        const int count = int(grouped.size());
        // The mark stands left of the box it would push aside, behind the last box at the end, or
        // at x 4 when nothing is grouped yet.
        const int x = m_dropMark < count ? BoxRect(m_dropMark).left() - 4
                      : count > 0        ? BoxRect(count - 1).right() + 4
                                         : 4;
        painter.fillRect(QRect(x - 1, 2, 3, height() - 4), palette().color(QPalette::Highlight));
    }
}

// A press only notes the box; whether it becomes a click or a drag is decided by the later moves
// and the release.
void TdxDBGridGroupPanel::mousePressEvent(QMouseEvent *event)
{
    const int position = PositionAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || position < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedBox = position;
    m_pressPos = event->position().toPoint();
    m_boxDragging = false;
}

void TdxDBGridGroupPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A small movement of the hand stays a click, which sorts; only from the platform's drag
    // distance on does it become a drag.
    if (m_pressedBox >= 0 && !m_boxDragging && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_boxDragging = true;
    if (m_boxDragging) {
        // Outside the panel there is no mark and the cursor says forbidden: a release there takes
        // the column out of the grouping.
        const int mark = rect().contains(pos) ? InsertPositionAt(pos) : -1;
        if (mark != m_dropMark) {
            m_dropMark = mark;
            update();
        }
        setCursor(rect().contains(pos) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void TdxDBGridGroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The press state is taken and reset at once, so every way out, and the grid calls below,
    // start from a finished drag.
    const int pressed = std::exchange(m_pressedBox, -1);
    const bool dragged = std::exchange(m_boxDragging, false);
    m_dropMark = -1;
    unsetCursor();
    const std::vector<int> grouped = m_grid->GroupColumns();
    // The grouping may have changed since the press, so the noted position is checked against the
    // present columns.
    if (event->button() != Qt::LeftButton || pressed < 0 || size_t(pressed) >= grouped.size()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int column = grouped[size_t(pressed)];
    const QPoint pos = event->position().toPoint();
    if (dragged) {
        if (!rect().contains(pos)) {
            m_grid->UngroupColumn(column);
        } else {
            int position = InsertPositionAt(pos);
            // Insert positions count the dragged box too. Dragging A behind B in {A, B, C} gives
            // position 2, which becomes 1 once A is out, and the result is {B, A, C}.
            if (position > pressed)
                --position; // the box leaves its own place first
            m_grid->GroupByColumn(column, position);
        }
        update();
        m_grid->EndDragGroupColumn();
        return;
    }
    // A click counts only when released on the box where it was pressed.
    if (PositionAt(pos) != pressed)
        return;
    TdxTreeListColumn *c = m_grid->Columns(column);
    // The first click on a box that is not sorted down gives csDown, and later ones alternate.
    c->SetSorted(c->Sorted() == csDown ? csUp : csDown);
    m_grid->RefreshRows();
}

// Follows a header drag from outside: the press notes the column, moves show the drop mark, and a
// release over the panel groups by that column. Except for that release, the header gets its
// events as usual.
bool TdxDBGridGroupPanel::eventFilter(QObject *watched, QEvent *event)
{
    TdxTreeListHeader *header = m_grid->Header();
    if (!header || watched != header->viewport())
        return QWidget::eventFilter(watched, event);
    QWidget *viewport = header->viewport();
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint inViewport = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        const TdxTreeListHitInfo hit = m_grid->GetHitInfo(viewport->mapTo(m_grid, inViewport));
        // Anything but a left press on a column sets -1, so a column from an earlier press cannot
        // be grouped by mistake.
        m_headerColumn = mouse->button() == Qt::LeftButton && hit.hitType == htColumn ? hit.column : -1;
        return false;
    }
    // The viewport is not a child of the panel, so the position goes through global coordinates.
    const QPoint pos = mapFromGlobal(viewport->mapToGlobal(inViewport));
    // Evaluated before the release resets m_headerColumn below. Requiring a header drag keeps a
    // plain click from grouping.
    const bool over = isVisible() && m_headerColumn >= 0 && header->Dragging() && rect().contains(pos) &&
                      m_grid->ColumnLink(m_headerColumn);
    if (type == QEvent::MouseMove) {
        const int mark = over ? InsertPositionAt(pos) : -1;
        if (mark != m_dropMark) {
            m_dropMark = mark;
            update();
        }
        return false;
    }
    const int column = std::exchange(m_headerColumn, -1);
    m_dropMark = -1;
    update();
    if (!over || mouse->button() != Qt::LeftButton)
        return false;
    const std::vector<int> grouped = m_grid->GroupColumns();
    const auto at = std::find(grouped.begin(), grouped.end(), column);
    int position = InsertPositionAt(pos);
    // As in mouseReleaseEvent, a column already grouped to the left leaves its place first, which
    // shifts the target by one.
    if (at != grouped.end() && position > int(at - grouped.begin()))
        --position;
    // The header ends its drag where it began, so the column keeps its place and stays shown.
    const QRect own = m_grid->ColumnHeaderRect(column);
    const QPoint back = own.isValid() ? viewport->mapFrom(m_grid, own.center()) : inViewport;
    // This release passes through this same filter. By then m_headerColumn is -1, so the inner
    // call returns false and the header receives it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(back), QPointF(viewport->mapToGlobal(back)),
                        Qt::LeftButton, Qt::NoButton, mouse->modifiers());
    QCoreApplication::sendEvent(viewport, &release);
    // Comes after the header has finished its drag, since regrouping can change the columns the
    // header is working with.
    m_grid->GroupByColumn(column, position);
    m_grid->EndDragGroupColumn();
    // Swallows the real release, as the header has already been given one.
    return true;
}

// ---------------------------------------------------------------- summary footer

TdxDBGridFooter::TdxDBGridFooter(TCustomdxDBGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("SummaryFooter"));
    // Header changes alter only where the cells lie, not their texts, so a repaint without
    // Invalidate is enough.
    if (QHeaderView *header = grid->Header()) {
        connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    }
    // Scrolling sideways moves the columns, and the footer cells have to follow.
    if (QScrollBar *bar = grid->View() ? grid->View()->horizontalScrollBar() : nullptr)
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize TdxDBGridFooter::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

// Only marks the texts as stale; they are computed when next asked for, so a run of appended
// records costs one calculation.
void TdxDBGridFooter::Invalidate()
{
    m_dirty = true;
    update();
}

void TdxDBGridFooter::compute()
{
    // Builds the texts of all columns in one go, so that CellText can answer from the list until
    // the next Invalidate.
    m_texts.assign(size_t(std::max(m_grid->ColumnCount(), 0)), QString());
    for (int c = 0; c < m_grid->ColumnCount(); ++c)
        m_texts[size_t(c)] = m_grid->GetFooterText(c);
    m_dirty = false;
}

QString TdxDBGridFooter::CellText(int column)
{
    // A changed column count also forces a new calculation, since the list is indexed by column.
    if (m_dirty || size_t(m_grid->ColumnCount()) != m_texts.size())
        compute();
    return column >= 0 && size_t(column) < m_texts.size() ? m_texts[size_t(column)] : QString();
}

// Takes the horizontal place from the column's header and the height from the footer itself. A
// column without a header rectangle gives an empty one, and painting skips it.
QRect TdxDBGridFooter::CellRect(int column) const
{
    const QRect header = m_grid->ColumnHeaderRect(column);
    if (header.isEmpty())
        return {};
    return QRect(mapFrom(m_grid, header.topLeft()).x(), 0, header.width(), height());
}

void TdxDBGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int c : m_grid->VisibleColumnOrder()) {
        const QRect cell = CellRect(c);
        if (cell.isEmpty())
            continue;
        const QString text = CellText(c);
        if (text.isEmpty())
            continue;
        const QRect box = cell.adjusted(2, 2, -3, -3);
        painter.fillRect(box, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(box);
        painter.setPen(palette().color(QPalette::Text));
        Qt::Alignment alignment = m_grid->Columns(c)->Alignment & Qt::AlignHorizontal_Mask;
        // A column with no horizontal alignment set is drawn to the left.
        if (!alignment)
            alignment = Qt::AlignLeft;
        painter.drawText(box.adjusted(3, 0, -3, 0), int(alignment | Qt::AlignVCenter), text);
    }
}
