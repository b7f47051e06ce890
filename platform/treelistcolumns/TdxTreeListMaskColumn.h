// The mask column of a tree list: a text cell typed through an edit mask.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class TdxTreeListMaskColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
    // An input mask in the line edit's notation; empty means none.
    QString EditMask;
};
