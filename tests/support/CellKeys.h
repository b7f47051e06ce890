// A cell of a list reached as a user reaches it: Home and Down to the row, then Right or Left along it
// (Tab or Shift+Tab where the arrow would open or close the node instead, or where the list takes no Tab
// along its cells, the arrow twice and + or - to put the node back). The keys go through `press`:
// straight to the list's view (headless), or the window system's way (tests/xcb/RealKeys.h).
#pragma once

#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"

namespace testsupport
{

using KeyPress = std::function<void(Qt::Key, Qt::KeyboardModifiers)>;

// Keys sent to the list's view, which takes the focus first.
inline KeyPress keysToView(TCustomdxTreeList &list)
{
    return [view = list.View()](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        view->setFocus();
        QTest::keyClick(view, key, modifiers);
    };
}

// Home, then Down until `node` has the focus; false when the keys never reach it.
inline bool keyToRow(TCustomdxTreeList &list, TdxTreeListNode *node, const KeyPress &press)
{
    press(Qt::Key_Home, Qt::NoModifier);
    for (int i = 0; i < 1000 && list.FocusedNode() != node; ++i) {
        TdxTreeListNode *was = list.FocusedNode();
        press(Qt::Key_Down, Qt::NoModifier);
        if (list.FocusedNode() == was)
            return false;
    }
    return list.FocusedNode() == node;
}

// Moves the focused cell along the focused row to `column`; false when the keys leave the row or do not
// get there.
inline bool keyToColumn(TCustomdxTreeList &list, int column, const KeyPress &press)
{
    const std::vector<int> order = list.VisibleColumnOrder();
    const auto place = [&](int c) {
        const auto at = std::find(order.begin(), order.end(), c);
        return at == order.end() ? -1 : int(at - order.begin());
    };
    const int target = place(column);
    TdxTreeListNode *row = list.FocusedNode();
    if (target < 0 || !row)
        return false;
    for (size_t i = 0; i <= order.size() && list.FocusedColumn() != column; ++i) {
        const bool forward = place(list.FocusedColumn()) < target;
        const bool arrowToggles = row->HasChildren() && (forward ? !row->Expanded() : row->Expanded());
        const int was = list.FocusedColumn();
        const Qt::Key arrow = forward ? Qt::Key_Right : Qt::Key_Left;
        if (arrowToggles)
            press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        if (arrowToggles && list.FocusedColumn() == was) {
            // A list that takes no Tab along its cells: the first arrow opens or closes the node, the
            // second moves, and + or - puts the node back as it was.
            const bool expanded = row->Expanded();
            press(arrow, Qt::NoModifier);
            press(arrow, Qt::NoModifier);
            press(expanded ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier);
        } else if (!arrowToggles) {
            press(arrow, Qt::NoModifier);
        }
        if (list.FocusedNode() != row)
            return false;
    }
    return list.FocusedColumn() == column;
}

// Both: the row, then the column.
inline bool keyToCell(TCustomdxTreeList &list, TdxTreeListNode *node, int column, const KeyPress &press)
{
    return keyToRow(list, node, press) && keyToColumn(list, column, press);
}

} // namespace testsupport
