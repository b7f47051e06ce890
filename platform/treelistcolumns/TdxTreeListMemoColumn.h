// The memo column of a tree list: a cell holding text of several lines.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class TdxTreeListMemoColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
};
