/*
 * Finds the names that formulas can use for a list's columns and helps hosts place, classify and
 * delete calculated columns. Names are collected under case-folded keys, so lookups must fold case
 * too.
 */
#include "columns/calculated/CalculatedColumnParts.h"

#include "columns/typed/QelColumns.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListBand.h"

// The sources are tried in order, and an empty name falls through to the next one. The column must
// not be null.
QString CalculatedFormulaNameOf(const TdxTreeListColumn *column)
{
    if (const auto *typed = dynamic_cast<const TQelColumnKeyRights *>(column))
        if (!typed->QelFormulaName.isEmpty())
            return typed->QelFormulaName;
    const QVariant property = column->property("QelFormulaName");
    if (property.isValid() && !property.toString().isEmpty())
        return property.toString();
    if (const auto *secured = dynamic_cast<const IQelSecuredColumn *>(column))
        return secured->GetQelKey();
    return {};
}

TCalculatedFormulaNames CollectCalculatedFormulaNames(const TCustomdxTreeList &list)
{
    TCalculatedFormulaNames names;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        TdxTreeListColumn *column = list.Columns(i);
        const QString name = CalculatedFormulaNameOf(column);
        const QString key = name.toCaseFolded();
        // Columns without a name are left out. "Price" and a later "PRICE" share the key "price",
        // so the first column keeps it.
        if (!name.isEmpty() && !names.contains(key))
            names.insert(key, {name, column});
    }
    return names;
}

QStringList CalculatedFormulaNamesAsWritten(const TCalculatedFormulaNames &names)
{
    QStringList written;
    for (const TCalculatedFormulaName &name : names)
        written << name.Name;
    return written;
}

int CalculatedColumnsBandIndex(const TCustomdxTreeListControl &list, const QString &bandName)
{
    if (bandName.isEmpty())
        return 0;
    // The comparison is case-sensitive, unlike the one for formula names.
    for (int i = 0; i < list.BandCount(); ++i)
        if (list.Bands(i)->Name() == bandName)
            return i;
    return 0;
}

std::optional<double> CalculatedImageDescriptionValue(const QStringList &descriptions, const QString &name)
{
    // With the descriptions Red and Green, "green" gives 1.0. An unknown name gives no value
    // rather than 0, because 0 stands for the first description.
    for (int i = 0; i < descriptions.size(); ++i)
        if (descriptions[i].compare(name, Qt::CaseInsensitive) == 0)
            return double(i);
    return std::nullopt;
}

const QMetaObject *CalculatedColumnClass(int kind, const QMetaObject &number, const QMetaObject &image)
{
    return kind == 0 ? &number : kind == 1 ? &image : nullptr;
}

void DeleteCalculatedColumn(TCustomdxTreeList &list, TdxTreeListColumn *column)
{
    // The editor may be working on this very column, so it is closed while the column still
    // exists.
    if (list.Editing())
        list.HideEditor();
    delete column;
}
