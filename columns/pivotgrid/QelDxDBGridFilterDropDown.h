// The filter drop-down of one pivot grid: the column's distinct values with captions by column kind,
// the empty value first, the current filter's values ticked, sized to fit below the header, and
// closed when the pointer leaves the grid. Owned by the grid, which offers the steps its callers use
// under its own names; the list itself is the platform grid's.
#pragma once

#include "columns/pivotgrid/QelDxDBGrid.h"
#include "platform/dbgrid/TdxPopupCheckList.h"

#include <QRect>
#include <vector>

// Where the drop-down goes under the column's header for the entries it holds.
struct TQelDxDBGridFilterDropDownPlacement {
    int Rows = 0;
    int ItemHeight = 0;
    int ClientWidth = 0;
    bool HorizontalScroll = false; // the entries are wider than the screen
    QRect Geometry;                // in screen coordinates; empty when no row fits
};

class TQelDxDBGridFilterDropDown
{
public:
    explicit TQelDxDBGridFilterDropDown(TQelDxDBGrid &grid) : m_grid(grid) {}

    void DropDownColumnFilter(int columnIndex);
    std::vector<TdxPopupCheckList::Item> ColumnFilterItems(int column);
    TQelDxDBGridFilterDropDownPlacement FilterDropDownPlacement(int column);
    QRect FilterHeaderRect(int column) const;
    void CloseFilterDropDownOutside(const QPoint &cursorInGrid);

private:
    void closed();

    TQelDxDBGrid &m_grid;
    int m_column = -1;      // the column of the shown list; -1 when none is shown
    bool m_discard = false; // the list closes without applying its choice
    std::vector<TdxPopupCheckList::Item> m_opened;
};

inline auto TQelDxDBGrid::ColumnFilterItems(int column)
{
    return m_filterDropDown->ColumnFilterItems(column);
}
