// The button column of a tree list: a text cell whose editor carries an ellipsis button.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"

class TdxTreeListButtonColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
    // Raised when the editor's button is pressed.
    std::function<void(TdxTreeListColumn *Sender)> OnButtonClick;
};
