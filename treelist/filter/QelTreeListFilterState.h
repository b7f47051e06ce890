// The column filter state of one tree list: its settings and its criteria. Owned by the tree list,
// whose Filter and FilterValues name them.
#pragma once

#include "treelist/filter/QelTreeFilter.h"

class TQelTreeListFilterState
{
public:
    explicit TQelTreeListFilterState(TQelTreeList &tree) : Filter(&tree) {}

    TQelTreeFilter Filter;
    TQelTreeFilterValues FilterValues;
};
