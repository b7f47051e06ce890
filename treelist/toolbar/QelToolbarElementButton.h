// An element button of a drag-and-drop menu toolbar as a tree list sees it when the button is
// dragged onto it: the tree list the button's toolbar is bound to.
#pragma once

class TQelTreeList;

class IQelToolbarElementButton
{
public:
    virtual ~IQelToolbarElementButton() = default;
    // The tree list of the button's toolbar; none while the toolbar is bound to none.
    virtual TQelTreeList *ToolbarTreeList() const = 0;
};
