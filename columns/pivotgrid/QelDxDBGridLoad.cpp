// Loading the pivot data grid: the broker select, the steps of a load, the transfer of a row into
// the data set and the conversion of each value by its column.
#include "columns/pivotgrid/QelDxDBGridLoad.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include "columns/pivotgrid/QelDxDBGridRunTimeColumns.h"

#include "broker/include/CoQelBroker.h"
#include "broker/include/ColumnNames.h"
#include "broker/include/ServerRow.h"
#include "columns/dbgrid/QelGrComs.h"
#include "core/QelAnimationForm.h"
#include "core/QelBusyCursor.h"
#include "core/checkin/QelCheckInTargets.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "ui/controls/QelDataFieldLists.h"

#include <QDateTime>
#include <QScopeGuard>

// The label and the time are joined without a separator, so each label brings its own trailing
// blank, as in ">> Pivot load: 05.12.345" (minutes, seconds, milliseconds). With no trace hook
// set, the time is not even formatted.
void TQelDxDBGridLoad::TraceStep(const char *what)
{
    if (const auto &trace = DxDBGridHooks().Trace)
        trace(QString::fromLatin1(what) + QDateTime::currentDateTime().toString(QStringLiteral("mm.ss.zzz")));
}

namespace
{
// An empty key means that the column has no server value; TransferColumns leaves such columns out.
QString secureKey(const TdxTreeListColumn *column)
{
    auto *secured = dynamic_cast<const IQelSecuredColumn *>(column);
    return secured ? secured->GetQelKey() : QString();
}
} // namespace

// Runs a single value through the same ServerToCell step that TransferRow applies to whole rows. A
// column without value rules gets its text back unchanged.
QString TQelDxDBGridLoad::ConvertValue(TdxTreeListColumn *column, const QString &read, const Variant &row)
{
    QString value = read;
    auto *rules = dynamic_cast<IQelColumnValues *>(column);
    if (!rules)
        return value;
    TQelCellValueContext context;
    context.Row = row;
    context.Sender = &m_grid;
    context.KeepRichText = m_grid.KeepRichText;
    rules->ServerToCell(context, value);
    return value;
}

namespace
{
const QString kElementId = QString(columnnames::ElementId);

// The texts behind a server node or a cursor's current row, read by position; null for an object of
// another kind, whose columns are asked for by name.
const RowData *rowTexts(const Variant &row, bool &node)
{
    // The pointer returned is borrowed from the row object. A cursor's current row changes with
    // each step, so TransferRow asks for it again for every row.
    const DispatchPtr object = row.object();
    if (const auto *server = dynamic_cast<const ServerNode *>(object.get())) {
        node = true;
        return server->row().get();
    }
    node = false;
    if (const auto *cursor = dynamic_cast<const RowCursor *>(object.get()))
        return cursor->currentRow();
    return nullptr;
}
} // namespace

// Reads one server value and remembers its position in column.at. If the key is found at 3 in the
// first row, the next row only compares the name at 3 and reads the text there; when the name
// differs, the row is searched again. A key the row lacks gives an empty text.
QString TQelDxDBGridLoad::ReadColumn(const Variant &row, const RowData *texts, bool node,
                                     TransferColumn &column)
{
    // A node's element id is the resolved one, which only the node's own member gives.
    if (texts && !(node && column.key == kElementId)) {
        const auto &cols = texts->cols;
        // Rows of one answer keep their columns in one order: the position found for the first row
        // serves the others, checked by name.
        if (column.at < 0 || column.at >= cols.size() || cols[column.at].first != column.key)
            column.at = texts->indexOf(column.key);
        return column.at < 0 ? QString() : cols[column.at].second;
    }
    // Reached for rows without direct texts and for a node's element id; the object resolves the
    // name itself.
    return row.call(QStringLiteral("getColumn"), {column.key}).toString();
}

// OverrideSelectEx wins over OverrideSelect, and the broker's own select runs only when neither is
// set. The element type and level reach the overrides only. Broker must be set beforehand, since
// the error is asked of it whichever way the select went.
Variant TQelDxDBGridLoad::SelectResultSet(const Variant &uid, int elementType, int level)
{
    // An empty string key is passed on as null; keys of other types go through as they are.
    const Variant key = uid.type() == VarType::String && uid.toString().isEmpty() ? Variant::null() : uid;
    Variant result;
    {
        const TBusyCursorScope busy;
        if (m_grid.OverrideSelectEx)
            m_grid.OverrideSelectEx(&m_grid, key, elementType, level, m_grid.SelectBitFlag, nullptr, result);
        else if (m_grid.OverrideSelect)
            m_grid.OverrideSelect(&m_grid, key, elementType, level, m_grid.SelectBitFlag, result);
        else
            result = m_grid.Broker.call(QStringLiteral("getbroker"))
                         .call(QStringLiteral("SelectNoCache"), {0, key, 1});
    }
    const QString error =
        m_grid.Broker.call(QStringLiteral("getbroker")).call(QStringLiteral("getError")).toString();
    // The error code is compared as text: "0" means no error, and another answer is turned into a
    // number for the message.
    if (error != u"0")
        ShowServerError(error.toInt());
    // Empty and null results both leave as null, so callers have one case to test.
    return result.isEmptyOrNull() ? Variant::null() : result;
}

// Does the casts and field lookups once per load instead of once per cell. Call it after
// PrepareColumns, which still creates columns; the pointers hold only while those columns and
// fields exist.
std::vector<TQelDxDBGridLoad::TransferColumn> TQelDxDBGridLoad::TransferColumns()
{
    TMemoryDataSet *data = m_grid.DataSet();
    std::vector<TransferColumn> transfer;
    for (int i = 0; i < m_grid.ColumnCount(); ++i) {
        TdxTreeListColumn *column = m_grid.Columns(i);
        const QString key = secureKey(column);
        if (key.isEmpty())
            continue;
        TdxDBGridColumnLink *link = m_grid.ColumnLink(i);
        // The field may be null. The column stays in the list even so, because its value is still
        // marked and converted in TransferRow, just not stored.
        TField *field = link && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
        transfer.push_back({column, dynamic_cast<IQelColumnValues *>(column),
                            dynamic_cast<TQelGridMultyColumn *>(column) != nullptr, key, field, -1});
    }
    return transfer;
}

// Writes one server row as one record. Everything between Append and Post works on the same open
// record, so the order of the steps matters.
void TQelDxDBGridLoad::TransferRow(const Variant &row, std::vector<TransferColumn> &columns)
{
    TMemoryDataSet *data = m_grid.DataSet();
    data->Append();
    m_grid.m_runTime->FillRunTimeCells(row);
    bool node = false;
    const RowData *texts = rowTexts(row, node);
    TQelCellValueContext context;
    context.Row = row;
    context.Sender = &m_grid;
    context.KeepRichText = m_grid.KeepRichText;
    for (TransferColumn &c : columns) {
        QString value = ReadColumn(row, texts, node, c);
        // Must come before ServerToCell, which may rewrite the value; the marking needs the text
        // as the server gave it.
        if (c.perValues)
            m_grid.m_runTime->MarkPerValues(c.column, value);
        if (c.rules)
            c.rules->ServerToCell(context, value);
        if (!c.field)
            continue;
        c.field->SetValue(c.rules ? c.rules->GridFieldValue(value) : QVariant(value));
    }
    // Runs once the server values are in their fields and before Post closes the record.
    m_grid.evaluateCalculatedCells(row);
    data->Post();
}

void TQelDxDBGrid::LoadGrid()
{
    LoadGrid(nullptr, false, true);
}

void TQelDxDBGrid::SetControllerColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

// The next load that has a data set replaces this broker with a newly created one.
void TQelDxDBGrid::SetBroker(const Variant &broker)
{
    Broker = broker;
}

// A load counts as completed only when a broker type is set, the select returned something and
// TransferRows reported success; otherwise the method returns before OnAfterLoadGrid. Without a
// data set the load itself is skipped, but OnAfterLoadGrid still runs.
void TQelDxDBGrid::LoadGrid(IQelControllerNodeData *parentNode, bool keepRichText, bool reloadLayout)
{
    if (OnBeforeLoadGrid)
        OnBeforeLoadGrid(this);
    KeepRichText = keepRichText;
    TMemoryDataSet *data = DataSet();
    if (data) {
        bool completed = false;
        m_load->TraceStep(">> Pivot load: ");
        if (BusyIndicatorForm)
            AdvanceBusyAnimation(BusyIndicatorForm);
        // BeginUpdate and DisableControls are undone by EndLoad, so each needs its counterpart
        // there.
        BeginUpdate();
        data->DisableControls();
        data->SetActive(false);
        SetBusyCursor(crHourGlass);
        {
            // The end runs however the load ends, a raised error included.
            const auto end = qScopeGuard([this, data, &completed] { m_load->EndLoad(*data, completed); });
            Broker = CoQelBroker::Create();
            Variant result;
            if (QelBroker != 0) {
                Broker.put(QStringLiteral("brokerType"), QelBroker);
                result = SelectResultSet(LoadKey, parentNode ? parentNode->ControllerElementType() : 1, -1);
            }
            if (QelBroker != 0 && !result.isEmptyOrNull()) {
                m_load->TraceStep(">> Pivot data received: ");
                // Set before OnLoadGrid so that the handler can read the result while the load
                // runs.
                CurrentResultSet = result;
                if (OnLoadGrid) {
                    bool handled = false;
                    OnLoadGrid(this, handled);
                }
                m_load->PrepareColumns(result, reloadLayout);
                std::vector<TQelDxDBGridLoad::TransferColumn> transfer = m_load->TransferColumns();
                prepareCalculatedCells();
                data->SetActive(true);
                // Clears the rows of the previous load before new ones are appended.
                data->EmptyTable();
                if (m_load->TransferRows(result, transfer)) {
                    m_load->FinishLoad(*data, reloadLayout);
                    // Set last, so an error raised in FinishLoad still leaves the load marked as
                    // not completed.
                    completed = true;
                }
            }
            CurrentResultSet = Variant::null();
        }
        if (!completed)
            return;
    }
    if (OnAfterLoadGrid)
        OnAfterLoadGrid(this);
    ShowSummaryFooter = true;
}

// Runs after successful, empty and failed loads alike, so only the selection and expansion depend
// on completed. Controls come back before the rows are counted, and the group level is applied
// before EndUpdate, so that the grid shows the final state at once.
void TQelDxDBGridLoad::EndLoad(TMemoryDataSet &data, bool completed)
{
    TQelDxDBGrid &g = m_grid;
    for (int i = 0; i < g.ColumnCount(); ++i) {
        const auto *rules = dynamic_cast<const IQelColumnValues *>(g.Columns(i));
        if (rules && rules->GridHasFooterSummary())
            if (TdxDBGridColumnLink *link = g.ColumnLink(i))
                link->SummaryFooterType = cstCustom;
    }
    // Needed for a raised error, which skips the clearing in LoadGrid.
    g.CurrentResultSet = Variant::null();
    SetBusyCursor(crDefault);
    data.EnableControls();
    g.ApplyPendingRefresh();
    // A completed load selects the first row and opens every group before the remembered level applies.
    if (completed && g.Count() > 0) {
        g.ClearSelection();
        g.SetFocusedNode(g.Items(0));
        g.SelectNode(g.Items(0), true);
        g.FullExpand();
    }
    g.ApplyGroupExpandLevel();
    g.EndUpdate();
    g.RefreshGroupSummaries();
}

void TQelDxDBGridLoad::PrepareColumns(const Variant &result, bool reloadLayout)
{
    TQelDxDBGrid &g = m_grid;
    g.m_runTime->PrepareRunTimeColumns(result);
    // Sorting is reset before a layout is read, so the reset cannot undo what the layout sets.
    for (int i = 0; i < g.ColumnCount(); ++i)
        g.Columns(i)->SetSorted(csNone);
    // The calculated columns are made before the data-field items are set; none is a data-field
    // column, so the order does not matter.
    g.CreateCalculatedColumns();
    fillDataFieldItems();
    g.m_runTime->BuildPerValueColumns(result);
    g.CanCustomizeBands = true;
    readLayoutList(reloadLayout);
    g.m_runTime->BuildAttributeColumns(result);
    readLayoutList(reloadLayout); // again after the attribute columns are built
    g.m_runTime->PrepareRunTimeTransfer();
}

// Items and ItemKeys run in parallel: the caption at index 2 belongs to the key at index 2, so
// both must be cleared and filled together.
void TQelDxDBGridLoad::fillDataFieldItems()
{
    TQelDxDBGrid &g = m_grid;
    for (int i = 0; i < g.ColumnCount(); ++i) {
        auto *dataField = dynamic_cast<TQelGridDataFieldColumn *>(g.Columns(i));
        if (!dataField || dataField->QelDataFieldType() <= 0)
            continue;
        if (g.OverrideDataFieldLoad) {
            QStringList items;
            g.OverrideDataFieldLoad(&g, dataField, dataField->QelDataFieldType(), items);
            continue;
        }
        // Cleared before the lookup, so a type without a list leaves the column with no items
        // rather than old ones.
        dataField->Items.clear();
        dataField->ItemKeys.clear();
        if (const TQelDataFieldEntries *list =
                GetDataFieldLookupList(QString::number(dataField->QelDataFieldType())))
            for (const auto &line : *list) {
                dataField->Items << line.first;
                dataField->ItemKeys << line.second->Key;
            }
    }
}

void TQelDxDBGridLoad::readLayoutList(bool reloadLayout)
{
    TQelDxDBGrid &g = m_grid;
    if (!g.OnLoadLayoutIniFile || !g.ShowLayoutFilter || !reloadLayout)
        return;
    QString path, section, itemId;
    g.OnLoadLayoutIniFile(&g, path, section, itemId);
    g.IniSectionName = itemId;
    QString fileName;
    g.LoadLayoutList(path, section, fileName, itemId);
    g.Filter.CaseInsensitive = false;
}

// Takes rows from the override, the cached node tree or a cursor, in that order. Only the cached
// way can return false, when there is no first child; a cursor without rows still counts as a
// completed load.
bool TQelDxDBGridLoad::TransferRows(Variant &result, std::vector<TransferColumn> &transfer)
{
    TQelDxDBGrid &g = m_grid;
    if (g.OverrideLoadGrid) {
        g.OverrideLoadGrid(&g, result);
        return true;
    }
    if (g.WithCache) {
        // The first array element is the root: its children are the rows, linked through next
        // until that gives null.
        Variant row = result.isArray() && result.count() > 0 ? result.at(0).call(QStringLiteral("getChild"))
                                                             : Variant();
        const bool rows = !row.isEmptyOrNull();
        while (!row.isEmptyOrNull()) {
            TransferRow(row, transfer);
            row = row.call(QStringLiteral("next"));
        }
        return rows;
    }
    // A cursor that stands on row 0 after SetRow gives that row before the first next.
    if (result.call(QStringLiteral("SetRow"), {0}).toBool())
        TransferRow(result, transfer);
    // With three rows and SetRow successful, row 0 is already transferred above and this loop adds
    // rows 1 and 2.
    while (result.call(QStringLiteral("next")).toBool())
        TransferRow(result, transfer);
    return true;
}

void TQelDxDBGridLoad::FinishLoad(TMemoryDataSet &data, bool reloadLayout)
{
    TQelDxDBGrid &g = m_grid;
    // TransferRow posts its own records; this catches one still open, such as one left by an
    // OverrideLoadGrid handler.
    if (data.State() == dsEdit || data.State() == dsInsert)
        data.Post();
    TraceStep(">> DataSet ready: ");
    // The handler still finds CurrentResultSet filled; it is cleared right afterwards.
    if (g.OnFinishLoadGrid)
        g.OnFinishLoadGrid(&g);
    g.CurrentResultSet = Variant::null();
    g.SetGridOptions(g.GridOptions() | egoExtCustomizing);
    TraceStep(">> Pivot complete: ");
    if (const auto &trace = DxDBGridHooks().Trace)
        trace(QString::number(data.RecordCount()));
    // Clears the modified mark after a layout reload, except for the default layout, whose mark
    // stays as it is.
    if (reloadLayout && !g.IsDefaultLayoutCurrent())
        g.SetLayoutModified(false);
    g.Broker.call(QStringLiteral("ClearShadow"));
}

Variant TQelDxDBGrid::SelectResultSet(const Variant &uid, int elementType, int level)
{
    return m_load->SelectResultSet(uid, elementType, level);
}
