/*
 * Binds tree-list columns to dataset fields by name and passes grouping changes on to the grid.
 * Column, grid, dataset and field are looked up afresh on each call, so a changed dataset or field
 * name takes effect without any cache to reset. The generated Assign methods copy the tree-list
 * part first and the field binding second.
 */
#include "platform/dbgrid/TdxDBGridColumns.h"

#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/dbgrid/TMemoryDataSet.h"

// Values below -1 count as -1, so passing -5 to an ungrouped column changes nothing and triggers
// no regrouping.
void TdxDBGridColumnLink::SetGroupIndex(int value)
{
    value = std::max(value, -1);
    if (m_groupIndex == value)
        return;
    // Stored before the grid is told, so that GroupingChanged already reads the new index.
    m_groupIndex = value;
    if (TCustomdxDBGrid *grid = Grid())
        grid->GroupingChanged();
}

// Null when the column's tree list is not a data-aware grid; callers have to test for it.
TCustomdxDBGrid *TdxDBGridColumnLink::Grid() const
{
    return m_self ? qobject_cast<TCustomdxDBGrid *>(m_self->TreeList()) : nullptr;
}

TField *TdxDBGridColumnLink::Field() const
{
    TCustomdxDBGrid *grid = Grid();
    TMemoryDataSet *data = grid ? grid->DataSet() : nullptr;
    return data && !FieldName.isEmpty() ? data->FindField(FieldName) : nullptr;
}

void TdxDBGridColumnLink::UpdateFieldText(TField &field, const QString &text)
{
    field.SetAsString(text);
}

// The group index is not copied, so assigning a column never regroups the grid. A source that is a
// plain tree-list column leaves the link settings as they were.
void TdxDBGridColumnLink::AssignLink(const TdxTreeListColumn &source)
{
    const auto *link = dynamic_cast<const TdxDBGridColumnLink *>(&source);
    if (!link)
        return;
    FieldName = link->FieldName;
    SortBySummary = link->SortBySummary;
    SummaryType = link->SummaryType;
    SummaryFooterType = link->SummaryFooterType;
}

#define DBGRID_ASSIGN(Class, Base)                                                                           \
    void Class::Assign(const TdxTreeListColumn &source)                                                      \
    {                                                                                                        \
        Base::Assign(source);                                                                                \
        AssignLink(source);                                                                                  \
    }

DBGRID_ASSIGN(TdxDBGridColumn, TdxTreeListColumn)
DBGRID_ASSIGN(TdxDBGridMaskColumn, TdxTreeListMaskColumn)
DBGRID_ASSIGN(TdxDBGridButtonColumn, TdxTreeListButtonColumn)
DBGRID_ASSIGN(TdxDBGridDateColumn, TdxTreeListDateColumn)
DBGRID_ASSIGN(TdxDBGridCheckColumn, TdxTreeListCheckColumn)
DBGRID_ASSIGN(TdxDBGridImageColumn, TdxTreeListImageColumn)
DBGRID_ASSIGN(TdxDBGridSpinColumn, TdxTreeListSpinColumn)
DBGRID_ASSIGN(TdxDBGridPickColumn, TdxTreeListPickColumn)
DBGRID_ASSIGN(TdxDBGridCalcColumn, TdxTreeListCalcColumn)
DBGRID_ASSIGN(TdxDBGridHyperLinkColumn, TdxTreeListHyperLinkColumn)
DBGRID_ASSIGN(TdxDBGridTimeColumn, TdxTreeListTimeColumn)
DBGRID_ASSIGN(TdxDBGridCurrencyColumn, TdxTreeListCurrencyColumn)
DBGRID_ASSIGN(TdxDBGridMemoColumn, TdxTreeListMemoColumn)
#undef DBGRID_ASSIGN
