// The button column of a tree list: a text cell whose editor carries an ellipsis button.
#pragma once

#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/KeyChar.h"

class TdxTreeListButtonColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    using TdxTreeListColumn::TdxTreeListColumn;
    // Raised when the editor's button is pressed.
    std::function<void(TdxTreeListColumn *Sender)> OnButtonClick;
    // The shortcut that presses the button; F4 and Alt+Down press it too, the picker being its drop-down.
    int ClickKey = DefaultButtonClickKey;
    bool IsButtonKey(int key, Qt::KeyboardModifiers modifiers) const override
    {
        return MatchesShortCut(ClickKey, key, modifiers) || IsDropDownKey(key, modifiers);
    }
};
