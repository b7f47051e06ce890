// The design information of tree lists and flat grids: bands, columns with their keys, classes,
// override handlers and rights, and the header-menu items that export it.
#include "QelTreeList.h"

#include "QelColumns.h"
#include "QelColumnsDate.h"
#include "QelColumnsHour.h"
#include "QelColumnsMultyType.h"
#include "QelColumnsNumber.h"
#include "QelColumnsPick.h"
#include "QelDesignInfo.h"
#include "QelGrid.h"

#include <QAction>

namespace
{
const QString Yes = QStringLiteral("Yes");

QString multyTypeName(TQelMultyTypeColumnType type)
{
    static const char *const names[] = {"pmtText",      "pmtCurrency", "pmtDate",  "pmtNumeric",
                                        "pmtDatafield", "pmtPopup",    "pmtHours", "pmtCheck"};
    const int i = int(type);
    return i >= 0 && i < 8 ? QString::fromLatin1(names[i]) : QString::number(i);
}

void keyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k)
{
    w.Attribute(QStringLiteral("QELKey"), k.QelKey);
    w.Attribute(QStringLiteral("MaxChar"), QString::number(k.MaxChar));
}

void flag(TQelDesignInfoWriter &w, const char *name, bool assigned)
{
    if (assigned)
        w.Attribute(QString::fromLatin1(name), Yes);
}

// The class attributes of a column; false for a class that is not written.
bool classAttributes(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    if (auto *c = qobject_cast<QelTreelistColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        flag(w, "OverrideValueEx", bool(c->OverrideValueEx));
        if (auto *hour = qobject_cast<QelHourColumn *>(column))
            flag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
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
        keyAndMax(w, *c);
        if (auto *multy = qobject_cast<QelTreeListMultyTypeColumn *>(column))
            w.Attribute(QStringLiteral("MultyTypeColumnType"),
                        multyTypeName(multy->QelMultyTypeColumnType()));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListTimeColumn *>(column)) {
        keyAndMax(w, *c);
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListCurrencyColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
        if (auto *calc = qobject_cast<QelTreeListCalculatedColumn *>(column)) {
            flag(w, "OverrideValueEx", bool(calc->ValueHandler()));
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListPickColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        flag(w, "OverrideValueEx", bool(c->OverrideValueEx));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListImageColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        if (auto *calc = qobject_cast<QelTreeListCalculatedImageColumn *>(column)) {
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListSpinColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListMemoColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideMemoValue", bool(c->OverrideMemoValue));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListButtonColumn *>(column)) {
        keyAndMax(w, *c);
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListBitColumn *>(column)) {
        keyAndMax(w, *c);
        w.Attribute(QStringLiteral("ClearanceID"), QString::number(c->ClearanceID));
        return true;
    }
    if (auto *c = qobject_cast<QelTreeListCheckColumn *>(column)) {
        keyAndMax(w, *c);
        return true;
    }
    return false;
}

void security(TQelDesignInfoWriter &w, const TQelSecureBytes8 &b)
{
    w.EmptyElement(QStringLiteral("SECURITY"));
    w.Attribute(QStringLiteral("SecureReadByte1"), QelEnumName(b.SecureReadByte1));
    w.Attribute(QStringLiteral("SecureReadByte2"), QelEnumName(b.SecureReadByte2));
    w.Attribute(QStringLiteral("SecureWriteByte3"), QelEnumName(b.SecureWriteByte3));
    w.Attribute(QStringLiteral("SecureWriteByte4"), QelEnumName(b.SecureWriteByte4));
    w.Attribute(QStringLiteral("SecureReadByte5"), QelEnumName(b.SecureReadByte5));
    w.Attribute(QStringLiteral("SecureWriteByte6"), QelEnumName(b.SecureWriteByte6));
    w.Attribute(QStringLiteral("SecureWriteByte7"), QelEnumName(b.SecureWriteByte7));
    w.Attribute(QStringLiteral("SecureWriteByte8"), QelEnumName(b.SecureWriteByte8));
}

void writeColumn(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *rights = dynamic_cast<TQelColumnKeyRights *>(column);
    if (!rights)
        return;
    // The class attributes decide whether the column is written; try them on a scratch writer first.
    TQelDesignInfoWriter probe;
    probe.StartElement(QStringLiteral("P"));
    if (!classAttributes(probe, column))
        return;
    w.StartElement(QStringLiteral("COLUMN"));
    w.Attribute(QStringLiteral("name"), column->Name());
    w.Attribute(QStringLiteral("caption"), column->Caption);
    w.Attribute(QStringLiteral("type"), column->ClassName());
    w.Attribute(QStringLiteral("width"), QString::number(column->Width()));
    flag(w, "OnCustomDrawCell", bool(column->OnCustomDrawCell));
    classAttributes(w, column);
    security(w, *rights);
    w.EndElement();
}

bool hiddenAndFixed(bool visible, bool disableCustomizing)
{
    return !visible && disableCustomizing;
}

void writeBand(TQelDesignInfoWriter &w, TQelTreeList &tree, int band, bool skipHiddenColumns)
{
    TdxTreeListBand *b = tree.Bands(band);
    w.StartElement(QStringLiteral("BAND"));
    w.Attribute(QStringLiteral("name"), b->Name());
    w.Attribute(QStringLiteral("caption"), b->Caption);
    for (int i = 0; i < tree.ColumnCount(); ++i) {
        TdxTreeListColumn *column = tree.Columns(i);
        if (column->BandIndex() != band)
            continue;
        if (skipHiddenColumns && hiddenAndFixed(column->Visible(), column->DisableCustomizing))
            continue;
        writeColumn(w, column);
    }
    w.EndElement();
}

bool describeTreeList(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *tree = qobject_cast<TQelTreeList *>(control);
    if (!tree)
        return false;
    w.StartElement(qobject_cast<TQelGrid *>(control) ? QStringLiteral("GRID") : QStringLiteral("TREE"));
    w.Attribute(QStringLiteral("name"), tree->objectName());
    flag(w, "OnCustomDrawCell", bool(tree->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumName(tree->QelBroker()));
    if (hitKind == QelInfoHitAll) {
        for (int band = 0; band < tree->BandCount(); ++band)
            if (!hiddenAndFixed(tree->Bands(band)->Visible(), tree->Bands(band)->DisableCustomizing))
                writeBand(w, *tree, band, false);
    } else if (hitKind == QelInfoHitColumn) {
        if (columnIndex >= 0 && columnIndex < tree->ColumnCount())
            writeColumn(w, tree->Columns(columnIndex));
    } else if (hitKind == QelInfoHitBand) {
        const TdxTreeListHitInfo hit = tree->GetHitInfo(QPoint(x, y));
        if (hit.band >= 0 && hit.band < tree->BandCount())
            writeBand(w, *tree, hit.band, true);
    }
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
