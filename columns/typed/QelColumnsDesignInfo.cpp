/*
 * Describes a tree list's bands and columns through a writer, as nested elements with attributes.
 * QelDesignInfoWriteHit turns a hit into bands or a single column, and QelDesignInfoWriteColumn
 * looks up the column's class row for the given family and calls that row's attribute function,
 * the kind defined in the second half. Nothing is kept between calls except the element open in
 * the writer, so an element's attributes must be written before its first child. A column that
 * does not match the expected class adds nothing.
 */
#include "columns/typed/QelColumnsDesignInfo.h"

#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListBand.h"

namespace
{
// Both conditions are needed: a hidden item that still allows customizing gives false and is
// written like a visible one.
bool hiddenAndFixed(bool visible, bool disableCustomizing)
{
    return !visible && disableCustomizing;
}

// The band index must already be in range, since the band is used unchecked; both callers ensure
// this. With skipHiddenColumns false, even hidden and fixed columns are written.
void writeBand(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int band, bool skipHiddenColumns,
               TQelColumnFamily family)
{
    TdxTreeListBand *b = control.Bands(band);
    w.StartElement(QStringLiteral("BAND"));
    w.Attribute(QStringLiteral("name"), b->Name());
    w.Attribute(QStringLiteral("caption"), b->Caption);
    for (int i = 0; i < control.ColumnCount(); ++i) {
        TdxTreeListColumn *column = control.Columns(i);
        // Columns form one flat list for the whole control, so each band scans all of it and its
        // columns come out in that list's order.
        if (column->BandIndex() != band)
            continue;
        if (skipHiddenColumns && hiddenAndFixed(column->Visible(), column->DisableCustomizing))
            continue;
        QelDesignInfoWriteColumn(w, column, family);
    }
    w.EndElement();
}

QString multyTypeName(TQelMultyTypeColumnType type)
{
    // Indexed by the enum's ordinal, so the order here must follow TQelMultyTypeColumnType, and
    // the bound 8 below must grow with the table.
    static const char *const names[] = {"pmtText",      "pmtCurrency", "pmtDate",  "pmtNumeric",
                                        "pmtDatafield", "pmtPopup",    "pmtHours", "pmtCheck"};
    const int i = int(type);
    // Ordinal 1 gives "pmtCurrency"; an ordinal outside the table, such as 8, is written as the
    // number "8" instead of reading past the end.
    return i >= 0 && i < 8 ? QString::fromLatin1(names[i]) : QString::number(i);
}

// The data-field type's name, or -1 for a column without one, and the key.
template <class Column> void writeDataField(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<Column *>(column);
    if (!c)
        return;
    const int type = c->QelDataFieldType();
    // Zero and negative ordinals both end up as "-1"; only positive ones are looked up by name.
    // MaxChar is not written for these columns, which is why QelDesignInfoKeyAndMax is not used.
    w.Attribute(QStringLiteral("QelDataFieldType"),
                type > 0 ? QelEnumNameOfOrdinal<TQelDataFieldType>(type) : QStringLiteral("-1"));
    w.Attribute(QStringLiteral("QELKey"), c->QelKey);
}

void writeFormula(TQelDesignInfoWriter &w, const QString &name, const QString &formula)
{
    w.Attribute(QStringLiteral("FormulaName"), name);
    w.Attribute(QStringLiteral("Formula"), formula);
}
} // namespace

// Only a set flag leaves a trace: a reader must take a missing attribute as "not assigned",
// because no "No" is ever written.
void QelDesignInfoFlag(TQelDesignInfoWriter &w, const char *name, bool assigned)
{
    if (assigned)
        w.Attribute(QString::fromLatin1(name), QStringLiteral("Yes"));
}

void QelDesignInfoKeyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k)
{
    w.Attribute(QStringLiteral("QELKey"), k.QelKey);
    w.Attribute(QStringLiteral("MaxChar"), QString::number(k.MaxChar));
}

void QelDesignInfoSecurity(TQelDesignInfoWriter &w, const TQelSecureBytes8 &b)
{
    // The element is started first so that the attributes below land on it and not on the
    // enclosing COLUMN. The read and write names do not alternate: bytes 1, 2 and 5 are read, the
    // other five are write.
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

void QelDesignInfoWriteColumn(TQelDesignInfoWriter &w, TdxTreeListColumn *column, TQelColumnFamily family)
{
    // The rights class is a mixin beside the column base, so this needs a dynamic_cast across the
    // hierarchy. Without rights, or without a row for the family, the function returns before
    // StartElement and no element is left open.
    auto *rights = dynamic_cast<TQelColumnKeyRights *>(column);
    const TQelColumnClassRow *row = rights ? QelDesignInfoRowOf(column, family) : nullptr;
    if (!row)
        return;
    w.StartElement(QStringLiteral("COLUMN"));
    w.Attribute(QStringLiteral("name"), column->Name());
    w.Attribute(QStringLiteral("caption"), column->Caption);
    w.Attribute(QStringLiteral("type"), column->ClassName());
    w.Attribute(QStringLiteral("width"), QString::number(column->Width()));
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(column->OnCustomDrawCell));
    // The class attributes must come before the security block, which opens a child element and so
    // ends the attributes of COLUMN.
    row->DesignInfo.Attributes(w, column);
    QelDesignInfoSecurity(w, *rights);
    w.EndElement();
}

// Each kind reads its own arguments: the column kind uses columnIndex, the band kind uses x and y,
// and the all kind uses neither. An unknown kind writes nothing.
void QelDesignInfoWriteHit(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int columnIndex,
                           int hitKind, int x, int y, TQelColumnFamily family)
{
    if (hitKind == QelInfoHitAll) {
        // Hidden and fixed bands are left out here, but the bands that remain list all their
        // columns, hidden ones included.
        for (int band = 0; band < control.BandCount(); ++band)
            if (!hiddenAndFixed(control.Bands(band)->Visible(), control.Bands(band)->DisableCustomizing))
                writeBand(w, control, band, false, family);
    } else if (hitKind == QelInfoHitColumn) {
        // An index such as -1, or one equal to ColumnCount, writes nothing.
        if (columnIndex >= 0 && columnIndex < control.ColumnCount())
            QelDesignInfoWriteColumn(w, control.Columns(columnIndex), family);
    } else if (hitKind == QelInfoHitBand) {
        // The band is found from the point, not from columnIndex. A point that yields no valid
        // band writes nothing, and hidden, fixed columns are skipped.
        const TdxTreeListHitInfo hit = control.GetHitInfo(QPoint(x, y));
        if (hit.band >= 0 && hit.band < control.BandCount())
            writeBand(w, control, hit.band, true, family);
    }
}

// ---------------------------------------------------------------- class attributes

void QelDesignInfoKeyOnly(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    // Casting to the mixin instead of a column class lets this serve any column that carries key
    // rights.
    if (auto *c = dynamic_cast<TQelColumnKeyRights *>(column))
        QelDesignInfoKeyAndMax(w, *c);
}

void QelDesignInfoTreeText(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreelistColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
    QelDesignInfoFlag(w, "OverrideValueEx", bool(c->OverrideValueEx));
    // Nested under the text cast, so an hour column gets this flag in addition to the two above.
    if (auto *hour = qobject_cast<QelHourColumn *>(column))
        QelDesignInfoFlag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
}

void QelDesignInfoTreeDataField(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    writeDataField<QelTreeListDataFieldColumn>(w, column);
}

void QelDesignInfoTreeDate(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListDateColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    // The type is written only for a column that passes the date cast above as well as this one.
    if (auto *multy = qobject_cast<QelTreeListMultyTypeColumn *>(column))
        w.Attribute(QStringLiteral("MultyTypeColumnType"), multyTypeName(multy->QelMultyTypeColumnType()));
}

void QelDesignInfoTreeCurrency(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListCurrencyColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
    if (auto *calc = qobject_cast<QelTreeListCalculatedColumn *>(column)) {
        // The handler is reached through an accessor here, while the grid counterpart reads a
        // field; the attribute name is the same for both.
        QelDesignInfoFlag(w, "OverrideValueEx", bool(calc->ValueHandler()));
        // Both formula attributes are written even when their texts are empty, unlike the flags.
        writeFormula(w, calc->QelFormulaName, calc->QelFormula());
    }
}

void QelDesignInfoTreePick(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListPickColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
    QelDesignInfoFlag(w, "OverrideValueEx", bool(c->OverrideValueEx));
}

void QelDesignInfoTreeImage(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListImageColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
    // A calculated image column adds its formula but no OverrideValueEx flag, unlike the
    // calculated currency column.
    if (auto *calc = qobject_cast<QelTreeListCalculatedImageColumn *>(column))
        writeFormula(w, calc->QelFormulaName, calc->QelFormula());
}

void QelDesignInfoTreeSpin(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListSpinColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
}

void QelDesignInfoTreeMemo(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListMemoColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideMemoValue", bool(c->OverrideMemoValue));
}

void QelDesignInfoTreeBit(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<QelTreeListBitColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    // Written as a number for every bit column, so a value of 0 appears as "0" and is not left
    // out.
    w.Attribute(QStringLiteral("ClearanceID"), QString::number(c->ClearanceID));
}

// Grid counterpart of QelDesignInfoTreeText; it reports OverrideValue but has no OverrideValueEx
// attribute.
void QelDesignInfoGridText(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<TQelGridColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
    if (auto *hour = qobject_cast<TQelGridHourColumn *>(column))
        QelDesignInfoFlag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
}

void QelDesignInfoGridDataField(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    writeDataField<TQelGridDataFieldColumn>(w, column);
}

void QelDesignInfoGridCurrency(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<TQelGridCurrencyColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
    // The calculated column's extras follow the currency attributes, so a plain currency column
    // stops after OverrideCurrencyValue.
    if (auto *calc = qobject_cast<TQelGridCalculatedColumn *>(column)) {
        QelDesignInfoFlag(w, "OverrideValueEx", bool(calc->OverrideValueEx));
        writeFormula(w, calc->QelFormulaName, calc->QelFormula);
    }
}

void QelDesignInfoGridImage(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    auto *c = qobject_cast<TQelGridImageColumn *>(column);
    if (!c)
        return;
    QelDesignInfoKeyAndMax(w, *c);
    QelDesignInfoFlag(w, "OverrideValue", bool(c->OverrideValue));
    if (auto *calc = qobject_cast<TQelGridCalculatedImageColumn *>(column))
        writeFormula(w, calc->QelFormulaName, calc->QelFormula());
}
