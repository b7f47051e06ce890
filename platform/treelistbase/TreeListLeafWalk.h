// Visits the nodes without children of a tree list in display order (children before the next
// sibling), without recursion.
#pragma once

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"

#include <vector>

template <class Visit> void ForEachLeafNode(const TCustomdxTreeList &list, Visit &&visit)
{
    std::vector<TdxTreeListNode *> stack;
    for (int i = list.Count() - 1; i >= 0; --i)
        stack.push_back(list.Items(i));
    while (!stack.empty()) {
        TdxTreeListNode *node = stack.back();
        stack.pop_back();
        if (node->Count() > 0) {
            for (int i = node->Count() - 1; i >= 0; --i)
                stack.push_back(node->Items(i));
            continue;
        }
        visit(node);
    }
}
