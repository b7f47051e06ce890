// One row per typed column class of the tree-list and grid families: its name, family and factory.
// Registration by name and the family tests read these rows; a class's value rules are its own
// (IQelColumnValues).
#pragma once

#include <QtGlobal>
#include <span>

class TCustomdxTreeList;
class TdxTreeListColumn;

enum TQelColumnFamily : quint8 { cfTreeList, cfGrid };
enum class TQelCsvFastForm : quint8;

struct TQelColumnClassRow {
    const char *Name;
    TQelColumnFamily Family;
    TdxTreeListColumn *(*Factory)(TCustomdxTreeList *owner);
    TQelCsvFastForm CsvForm{}; // the fast form of the class's CSV texts (IQelColumnValues)
};

// The rows in registration order: the tree-list family's classes, then the grid family's.
std::span<const TQelColumnClassRow> QelColumnClassRows();
// True when the column's class is, or derives from, a class of the family.
bool IsQelColumnOfFamily(const TdxTreeListColumn *column, TQelColumnFamily family);
// The row of the column's own class (not of a class it derives from); none for another class.
const TQelColumnClassRow *QelColumnClassRowOf(const TdxTreeListColumn *column);
// Registers the family's classes by name, in their order.
void RegisterQelColumnFamily(TQelColumnFamily family);
