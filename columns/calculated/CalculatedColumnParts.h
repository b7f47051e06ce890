// What the hosts of calculated columns share beside the definition file: the formula names their
// columns offer, the band new columns go to, the value an image formula gives a description, and
// putting a column of another kind out of the way.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class TCustomdxTreeList;
class TCustomdxTreeListControl;
class TdxTreeListColumn;
struct QMetaObject;

struct TCalculatedFormulaName {
    QString Name; // as written
    QPointer<TdxTreeListColumn> Column;
};
// Case-folded formula name → the name as written and its column.
using TCalculatedFormulaNames = QMap<QString, TCalculatedFormulaName>;

// A column's formula name: its QelFormulaName (member or property), else its key; empty for neither.
QString CalculatedFormulaNameOf(const TdxTreeListColumn *column);
// The formula names of the list's columns; of two columns with one name (in any case) the first.
TCalculatedFormulaNames CollectCalculatedFormulaNames(const TCustomdxTreeList &list);
// The names as written, in the order of their case-folded keys.
QStringList CalculatedFormulaNamesAsWritten(const TCalculatedFormulaNames &names);
// The index of the band named bandName; 0 for an empty name or none of that name.
int CalculatedColumnsBandIndex(const TCustomdxTreeListControl &list, const QString &bandName);
// The index of name among an image column's descriptions (any case), which an image formula reads
// as its value; none when no description has that name.
std::optional<double> CalculatedImageDescriptionValue(const QStringList &descriptions, const QString &name);
// The class a definition kind makes (0 number, 1 image); null for any other kind.
const QMetaObject *CalculatedColumnClass(int kind, const QMetaObject &number, const QMetaObject &image);
// Deletes column, closing the list's editor first.
void DeleteCalculatedColumn(TCustomdxTreeList &list, TdxTreeListColumn *column);
