/*
 * Lets an OnAllowValue handler veto edited text before it reaches the base class; without a
 * handler, edits pass through.
 */
#include "TdxTreeList.h"

TdxTreeList::TdxTreeList(QWidget *parent) : TCustomdxTreeListControl(parent) {}

bool TdxTreeList::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    bool allow = true;
    if (OnAllowValue)
        OnAllowValue(this, node, column, text, allow);
    if (!allow)
        return false;
    return TCustomdxTreeListControl::SetEditedText(node, column, text);
}
