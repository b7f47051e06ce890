// One row per typed column class of the tree-list and grid families: its name, family, factory, what
// the design-information export writes of it and whether its CSV texts follow from the stored text.
// Registration by name, the family tests and the design-information export read these rows; a class's value
// rules are its own (IQelColumnValues).
#pragma once

#include <QtGlobal>
#include <span>

class TCustomdxTreeList;
class TdxTreeListColumn;
class TQelDesignInfoWriter;

enum TQelColumnFamily : quint8 { cfTreeList, cfGrid };

// How the design-information export writes a column of the class. Listed: the class stands in the
// export's table of classes at Rank, which the export tests in rank order, a descendant counting as
// its ancestor; Attributes writes its class attributes. AsAncestor: written as the listed class it
// descends from. NotWritten: no listed class is its ancestor, so its columns are left out. A row that
// does not say (Unset) fails the registry's test.
enum class TQelDesignInfoUse : quint8 { Unset, Listed, AsAncestor, NotWritten };
using TQelColumnClassAttributes = void (*)(TQelDesignInfoWriter &, TdxTreeListColumn *);

struct TQelColumnDesignInfo {
    TQelDesignInfoUse Use = TQelDesignInfoUse::Unset;
    int Rank = 0;
    TQelColumnClassAttributes Attributes = nullptr;
};

struct TQelColumnClassRow {
    const char *Name;
    TQelColumnFamily Family;
    TdxTreeListColumn *(*Factory)(TCustomdxTreeList *owner);
    TQelColumnDesignInfo DesignInfo{};
    bool CsvByStoredText = false; // IQelColumnValues::CsvTextsByStoredText of the class
};

// The rows in registration order: the tree-list family's classes, then the grid family's.
std::span<const TQelColumnClassRow> QelColumnClassRows();
// True when the column's class is, or derives from, a class of the family.
bool IsQelColumnOfFamily(const TdxTreeListColumn *column, TQelColumnFamily family);
// The row of the column's own class (not of a class it derives from); none for another class.
const TQelColumnClassRow *QelColumnClassRowOf(const TdxTreeListColumn *column);
// The listed row of the family whose attributes the design-information export writes for the column:
// the first, in rank order, whose class the column's class is or derives from; none when the column
// is not written.
const TQelColumnClassRow *QelDesignInfoRowOf(const TdxTreeListColumn *column, TQelColumnFamily family);
// Registers the family's classes by name, in their order.
void RegisterQelColumnFamily(TQelColumnFamily family);
