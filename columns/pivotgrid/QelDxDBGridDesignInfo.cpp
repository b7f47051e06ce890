// The design information of the pivot data grid: its bands and columns with keys, classes, override
// handlers, formulas and rights as the grid family's registry rows write them, as "InfoFile.xml".
#include "columns/pivotgrid/QelDxDBGrid.h"

#include "columns/typed/QelColumnsDesignInfo.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TdxTreeListBand.h"

namespace
{
bool describePivotGrid(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *grid = qobject_cast<TQelDxDBGrid *>(control);
    if (!grid)
        return false;
    w.StartElement(QStringLiteral("PIVOT"));
    w.Attribute(QStringLiteral("name"), grid->objectName());
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(grid->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumNameOfOrdinal<TQelEnumBroker>(grid->QelBroker));
    QelDesignInfoWriteHit(w, *grid, columnIndex, hitKind, x, y, cfGrid);
    w.EndElement();
    return true;
}
} // namespace

void TQelDxDBGrid::RegisterPivotDesignInfo()
{
    RegisterDesignDescriber(dckPivotGrid, &describePivotGrid);
}
