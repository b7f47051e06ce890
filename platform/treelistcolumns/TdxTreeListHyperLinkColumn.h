// The hyperlink column of a tree list: a text cell holding an address.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class TdxTreeListHyperLinkColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
};
