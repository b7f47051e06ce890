// The load steps of one pivot grid: the broker select, the columns a row transfer fills, the transfer
// of a row into the data set, the conversion of each value by its column, and the trace of a load.
// Owned by the grid, whose LoadGrid runs the load.
#pragma once

#include "platform/base/Variant.h"

#include <QString>
#include <vector>

class IQelColumnValues;
struct RowData;
class TField;
class TMemoryDataSet;
class TQelDxDBGrid;
class TdxTreeListColumn;

class TQelDxDBGridLoad
{
public:
    explicit TQelDxDBGridLoad(TQelDxDBGrid &grid) : m_grid(grid) {}

    Variant SelectResultSet(const Variant &uid, int elementType, int level);
    // The value of a row for a column as the row transfer stores it: the column's own rule; row is
    // the row object or cursor the column's override events get. Raises EConvertError for a number
    // or pick text that is none.
    QString ConvertValue(TdxTreeListColumn *column, const QString &value, const Variant &row);

    // A column a row transfer reads from the server row.
    struct TransferColumn {
        TdxTreeListColumn *column;
        IQelColumnValues *rules;
        bool perValues; // its values mark the per-value columns
        QString key;
        TField *field;
        int at; // the key's position in the last row read, -1 before the first
    };
    // The grid's columns with a server key, in column order.
    std::vector<TransferColumn> TransferColumns();
    void TransferRow(const Variant &row, std::vector<TransferColumn> &columns);
    // A column's server text in row as its getColumn member gives it; texts are the row's own texts
    // (rowTexts), null to ask the row by name; node: row is a server node.
    static QString ReadColumn(const Variant &row, const RowData *texts, bool node, TransferColumn &column);
    // A trace line of the load: the step and the time.
    void TraceStep(const char *what);

    // The steps of a load with a result: the run-time, calculated and data-field columns and the
    // layout list; the rows into the data set (false when a cached result holds none); the close of
    // a load that found rows.
    void PrepareColumns(const Variant &result, bool reloadLayout);
    bool TransferRows(Variant &result, std::vector<TransferColumn> &transfer);
    void FinishLoad(TMemoryDataSet &data, bool reloadLayout);
    // The end of every load, however it ended: the footer summaries, the busy cursor, the data set's
    // controls and the update lock; a completed load selects its first row and opens every group
    // before the remembered group level applies.
    void EndLoad(TMemoryDataSet &data, bool completed);

private:
    // Each data-field column's items from its lookup list, unless the override fills them.
    void fillDataFieldItems();
    // The layout list of the owner's layout file, when the grid shows the layout filter.
    void readLayoutList(bool reloadLayout);

    TQelDxDBGrid &m_grid;
};
