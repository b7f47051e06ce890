// The design information of tree lists and flat grids: bands, columns with their keys, classes,
// override handlers and rights, and the header-menu items that export it.
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsDesignInfo.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/designinfo/QelDesignInfo.h"
#include "treelist/QelGrid.h"

#include <QAction>

namespace
{
QString multyTypeName(TQelMultyTypeColumnType type)
{
    static const char *const names[] = {"pmtText",      "pmtCurrency", "pmtDate",  "pmtNumeric",
                                        "pmtDatafield", "pmtPopup",    "pmtHours", "pmtCheck"};
    const int i = int(type);
    return i >= 0 && i < 8 ? QString::fromLatin1(names[i]) : QString::number(i);
}

// The class attributes of a column; false for a class that is not written.
bool classAttributes(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    if (auto *c = qobject_cast<QelTreelistColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        QelDesignInfoFlag(w, "OverrideValueEx", bool(c->OverrideValueEx));
        if (auto *hour = qobject_cast<QelHourColumn *>(column))
            QelDesignInfoFlag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListDataFieldColumn *>(column)) {
        const int type = c->QelDataFieldType();
        w.Attribute(QStringLiteral("QelDataFieldType"),
                    type > 0 ? QelEnumNameOfOrdinal<TQelDataFieldType>(type) : QStringLiteral("-1"));
        w.Attribute(QStringLiteral("QELKey"), c->QelKey);
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListDateColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        if (auto *multy = qobject_cast<QelTreeListMultyTypeColumn *>(column))
            w.Attribute(QStringLiteral("MultyTypeColumnType"),
                        multyTypeName(multy->QelMultyTypeColumnType()));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListTimeColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListCurrencyColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
        if (auto *calc = qobject_cast<QelTreeListCalculatedColumn *>(column)) {
            QelDesignInfoFlag(w, "OverrideValueEx", bool(calc->ValueHandler()));
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListPickColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        QelDesignInfoFlag(w, "OverrideValueEx", bool(c->OverrideValueEx));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListImageColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        if (auto *calc = qobject_cast<QelTreeListCalculatedImageColumn *>(column)) {
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListSpinColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListMemoColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        QelDesignInfoFlag(w, "OverrideMemoValue", bool(c->OverrideMemoValue));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListButtonColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListBitColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        w.Attribute(QStringLiteral("ClearanceID"), QString::number(c->ClearanceID));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListCheckColumn *>(column)) {
        QelDesignInfoKeyAndMax(w, *c);
        return true;
    }
    return false;
}

bool describeTreeList(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *tree = qobject_cast<TQelTreeList *>(control);
    if (!tree)
        return false;
    w.StartElement(qobject_cast<TQelGrid *>(control) ? QStringLiteral("GRID") : QStringLiteral("TREE"));
    w.Attribute(QStringLiteral("name"), tree->objectName());
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(tree->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumName(tree->QelBroker()));
    QelDesignInfoWriteHit(w, *tree, columnIndex, hitKind, x, y, &classAttributes);
    w.EndElement();
    return true;
}

[[maybe_unused]] const bool g_registered = (RegisterDesignDescriber(dckTreeList, &describeTreeList), true);
} // namespace

void TQelTreeList::BandColumnInfoClick(QAction *item)
{
    if (!item)
        return;
    const QString hint = item->toolTip();
    const int slash = int(hint.indexOf(QLatin1Char('/')));
    if (hint.isEmpty() || slash < 0)
        return;
    const QPoint point(hint.left(slash).toInt(), hint.mid(slash + 1).toInt());
    const TdxTreeListHitInfo hit = GetHitInfo(point);
    const bool onColumn =
        hit.hitType == htColumn || hit.hitType == htColumnEdge || hit.hitType == htFilterButton;
    const bool onBand = hit.hitType == htBand || hit.hitType == htBandEdge;
    if (onColumn && hit.column >= 0)
        ExportDesignInfo(this, hit.column, dckTreeList, QelInfoHitColumn, point.x(), point.y());
    else if (onBand && hit.band >= 0)
        ExportDesignInfo(this, -1, dckTreeList, QelInfoHitBand, point.x(), point.y());
    else
        ExportDesignInfo(this, -1, dckTreeList, QelInfoHitAll, point.x(), point.y());
}

void TQelTreeList::AllColumnsInfoClick()
{
    ExportDesignInfo(this, -1, dckTreeList, QelInfoHitAll, 0, 0);
}
