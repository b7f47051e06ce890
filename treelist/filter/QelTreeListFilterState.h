// The column filter state of one tree list: its settings and its criteria. Owned by the tree list,
// whose Filter and FilterValues name them.
#pragma once

#include "treelist/filter/QelTreeFilter.h"

#include <vector>

class IQelColumnValues;
class TdxTreeListColumn;

// A criterion's column as a load tests its rows, looked up once when the load starts.
struct TQelFilterLoadColumn {
    TdxTreeListColumn *Column = nullptr;
    IQelColumnValues *Values = nullptr; // the column's value rules; none for a column of no typed family
    bool Typed = false;                 // the column has typed information: its cells take server values
    QString Key;                        // the server column its cells are read from
    bool Group = false;                 // an attribute or custom-field column
};

// Whether the text is empty or only white space (what trimmed() would leave empty), without a copy.
inline bool FilterTextIsBlank(const QString &text)
{
    for (const QChar ch : text)
        if (!ch.isSpace())
            return false;
    return true;
}

class TQelTreeListFilterState
{
public:
    explicit TQelTreeListFilterState(TQelTreeList &tree) : Filter(&tree) {}

    TQelTreeFilter Filter;
    TQelTreeFilterValues FilterValues;

    // Kept while a load runs (Loading): the criteria's columns in criteria order, whether the
    // criteria are tested on server rows, whether a row that passes there needs no test of its node,
    // and the text of an empty cell.
    bool Loading = false;
    std::vector<TQelFilterLoadColumn> LoadColumns;
    bool ReadsServerRows = false;
    bool ServerTestIsFinal = false;
    QString NoneText;
};
