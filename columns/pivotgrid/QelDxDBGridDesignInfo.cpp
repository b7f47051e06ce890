// The design information of the pivot data grid: its bands and columns with keys, classes, override
// handlers, formulas and rights, as "InfoFile.xml".
#include "columns/pivotgrid/QelDxDBGrid.h"

#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnsDesignInfo.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TdxTreeListBand.h"

namespace
{
// The class attributes of a column, by the first listed class it is or descends from; false for a
// class that is not written.
bool classAttributes(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    if (auto *c = qobject_cast<TQelGridColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        if (auto *hour = qobject_cast<TQelGridHourColumn *>(column))
            QelDesignInfoFlag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
        return true;
    }
    if (auto *c = qobject_cast<TQelGridDataFieldColumn *>(column)) {
        const int type = c->QelDataFieldType();
        w.Attribute(QStringLiteral("QelDataFieldType"),
                    type > 0 ? QelEnumNameOfOrdinal<TQelDataFieldType>(type) : QStringLiteral("-1"));
        w.Attribute(QStringLiteral("QELKey"), c->QelKey);
        return true;
    }
    TQelColumnKeyRights *plain = nullptr;
    if (auto *c = qobject_cast<TQelGridDateColumn *>(column))
        plain = c;
    else if (auto *c = qobject_cast<TQelGridTimeColumn *>(column))
        plain = c;
    else if (auto *c = qobject_cast<TQelGridPickColumn *>(column))
        plain = c;
    else if (auto *c = qobject_cast<TQelGridSpinColumn *>(column))
        plain = c;
    else if (auto *c = qobject_cast<TQelGridMemoColumn *>(column))
        plain = c;
    else if (auto *c = qobject_cast<TQelGridButtonColumn *>(column))
        plain = c;
    if (plain) {
        QelDesignInfoKeyAndMax(w, *plain);
        return true;
    }
    if (auto *c = qobject_cast<TQelGridCurrencyColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
        if (auto *calc = qobject_cast<TQelGridCalculatedColumn *>(column)) {
            QelDesignInfoFlag(w, "OverrideValueEx", bool(calc->OverrideValueEx));
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula);
        }
        return true;
    }
    if (auto *c = qobject_cast<TQelGridImageColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        if (auto *calc = qobject_cast<TQelGridCalculatedImageColumn *>(column)) {
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    return false;
}

bool describePivotGrid(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *grid = qobject_cast<TQelDxDBGrid *>(control);
    if (!grid)
        return false;
    w.StartElement(QStringLiteral("PIVOT"));
    w.Attribute(QStringLiteral("name"), grid->objectName());
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(grid->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumNameOfOrdinal<TQelEnumBroker>(grid->QelBroker));
    QelDesignInfoWriteHit(w, *grid, columnIndex, hitKind, x, y, &classAttributes);
    w.EndElement();
    return true;
}
} // namespace

void TQelDxDBGrid::RegisterPivotDesignInfo()
{
    RegisterDesignDescriber(dckPivotGrid, &describePivotGrid);
}
