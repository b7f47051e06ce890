// The time column of a tree list: a cell holding a time of day.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class TdxTreeListTimeColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
};
