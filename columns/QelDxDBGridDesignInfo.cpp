// The design information of the pivot data grid: its bands and columns with keys, classes, override
// handlers, formulas and rights, as "InfoFile.xml".
#include "QelDxDBGrid.h"

#include "QelDesignInfo.h"
#include "QelEnums.h"
#include "QelGrComs.h"
#include "treelist/TdxTreeListBand.h"

namespace
{
const QString Yes = QStringLiteral("Yes");

// Writes the attribute only when the handler is assigned, so a reader must take its absence as
// "no"; a "No" value is never written.
void flag(TQelDesignInfoWriter &w, const char *name, bool assigned)
{
    if (assigned)
        w.Attribute(QString::fromLatin1(name), Yes);
}

// The pair shared by the column classes below, except the data-field column, which writes its key
// without MaxChar.
void keyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k)
{
    w.Attribute(QStringLiteral("QELKey"), k.QelKey);
    w.Attribute(QStringLiteral("MaxChar"), QString::number(k.MaxChar));
}

// The class attributes of a column, by the first listed class it is or descends from; false for a
// class that is not written.
bool classAttributes(TQelDesignInfoWriter &w, TdxTreeListColumn *column)
{
    if (auto *c = qobject_cast<TQelGridColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        // This test sits inside the TQelGridColumn branch because the hour column adds one
        // attribute to those of its base, so both sets are written.
        if (auto *hour = qobject_cast<TQelGridHourColumn *>(column))
            flag(w, "OverrideHourValue", bool(hour->OverrideHourValue));
        return true;
    }
    if (auto *c = qobject_cast<TQelGridDataFieldColumn *>(column)) {
        // Types of 0 and below are all written as "-1"; a positive type is written by its enum
        // name.
        const int type = c->QelDataFieldType();
        w.Attribute(QStringLiteral("QelDataFieldType"),
                    type > 0 ? QelEnumNameOfOrdinal<TQelDataFieldType>(type) : QStringLiteral("-1"));
        w.Attribute(QStringLiteral("QELKey"), c->QelKey);
        return true;
    }
    // These six classes add nothing beyond key and MaxChar, so the chain only finds the shared
    // base pointer and one call after it does the writing.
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
        keyAndMax(w, *plain);
        return true;
    }
    if (auto *c = qobject_cast<TQelGridCurrencyColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideCurrencyValue", bool(c->OverrideCurrencyValue));
        // A calculated column gets the currency attributes first and then its own, so it needs no
        // branch of its own at the outer level.
        if (auto *calc = qobject_cast<TQelGridCalculatedColumn *>(column)) {
            flag(w, "OverrideValueEx", bool(calc->OverrideValueEx));
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula);
        }
        return true;
    }
    if (auto *c = qobject_cast<TQelGridImageColumn *>(column)) {
        keyAndMax(w, *c);
        flag(w, "OverrideValue", bool(c->OverrideValue));
        if (auto *calc = qobject_cast<TQelGridCalculatedImageColumn *>(column)) {
            w.Attribute(QStringLiteral("FormulaName"), calc->QelFormulaName);
            w.Attribute(QStringLiteral("Formula"), calc->QelFormula());
        }
        return true;
    }
    return false;
}

// The element has to be opened before its attributes are written. Each byte goes out as its enum
// name instead of a number.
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
    // The rights come from a side base class of the column, hence the cross-cast; a column without
    // them is not described at all.
    auto *rights = dynamic_cast<TQelColumnKeyRights *>(column);
    if (!rights)
        return;
    // The class attributes decide whether the column is written; try them on a scratch writer first.
    TQelDesignInfoWriter probe;
    // Attributes need an open element, so the scratch writer gets a dummy one. Its output is
    // thrown away, and a class that classAttributes refuses leaves no half-written COLUMN in the
    // real document.
    probe.StartElement(QStringLiteral("P"));
    if (!classAttributes(probe, column))
        return;
    w.StartElement(QStringLiteral("COLUMN"));
    w.Attribute(QStringLiteral("name"), column->Name());
    w.Attribute(QStringLiteral("caption"), column->Caption);
    w.Attribute(QStringLiteral("type"), column->ClassName());
    w.Attribute(QStringLiteral("width"), QString::number(column->Width()));
    flag(w, "OnCustomDrawCell", bool(column->OnCustomDrawCell));
    // The same call as in the probe, now on the real writer; its result is already known to be
    // true.
    classAttributes(w, column);
    // SECURITY is a child element, so it must follow every attribute of COLUMN.
    security(w, *rights);
    w.EndElement();
}

// Both conditions are needed: a hidden item that the user may still bring back through customizing
// does not count as hidden here.
bool hiddenAndFixed(bool visible, bool disableCustomizing)
{
    return !visible && disableCustomizing;
}

// Describes one band and the columns that belong to it. With skipHiddenColumns set, columns that
// are hidden and closed to customizing are left out.
void writeBand(TQelDesignInfoWriter &w, TQelDxDBGrid &grid, int band, bool skipHiddenColumns)
{
    TdxTreeListBand *b = grid.Bands(band);
    w.StartElement(QStringLiteral("BAND"));
    w.Attribute(QStringLiteral("name"), b->Name());
    w.Attribute(QStringLiteral("caption"), b->Caption);
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        TdxTreeListColumn *column = grid.Columns(i);
        // Columns refer to their band by index, so the whole column list is scanned for each band.
        if (column->BandIndex() != band)
            continue;
        if (skipHiddenColumns && hiddenAndFixed(column->Visible(), column->DisableCustomizing))
            continue;
        writeColumn(w, column);
    }
    w.EndElement();
}

// Returns false before writing anything when the control is not this kind of grid. Once it is,
// PIVOT is always written, and an index or point that hits nothing leaves it without children.
bool describePivotGrid(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *grid = qobject_cast<TQelDxDBGrid *>(control);
    if (!grid)
        return false;
    w.StartElement(QStringLiteral("PIVOT"));
    w.Attribute(QStringLiteral("name"), grid->objectName());
    flag(w, "OnCustomDrawCell", bool(grid->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumNameOfOrdinal<TQelEnumBroker>(grid->QelBroker));
    // Describing the whole grid drops hidden, fixed bands but keeps such columns inside the
    // remaining bands. A single band hit does the opposite: the band is written without that
    // check, and its hidden, fixed columns are dropped.
    if (hitKind == QelInfoHitAll) {
        for (int band = 0; band < grid->BandCount(); ++band)
            if (!hiddenAndFixed(grid->Bands(band)->Visible(), grid->Bands(band)->DisableCustomizing))
                writeBand(w, *grid, band, false);
    } else if (hitKind == QelInfoHitColumn) {
        if (columnIndex >= 0 && columnIndex < grid->ColumnCount())
            writeColumn(w, grid->Columns(columnIndex));
    } else if (hitKind == QelInfoHitBand) {
        // The band is worked out from the point, whereas the column case uses the index passed in.
        // The range check covers a point outside every band.
        const TdxTreeListHitInfo hit = grid->GetHitInfo(QPoint(x, y));
        if (hit.band >= 0 && hit.band < grid->BandCount())
            writeBand(w, *grid, hit.band, true);
    }
    w.EndElement();
    return true;
}
} // namespace

void TQelDxDBGrid::RegisterPivotDesignInfo()
{
    // Ties the describer to the pivot-grid kind. The function itself is local to this file, so
    // this registration is how it is reached from elsewhere.
    RegisterDesignDescriber(dckPivotGrid, &describePivotGrid);
}
