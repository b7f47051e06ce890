// Visits the nodes of a tree list in display order (children before the next sibling), without
// recursion: every node, or only those without children. The walks below one node are in
// platform/base/NodeWalk.h.
#pragma once

#include "platform/base/NodeWalk.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"

#include <vector>

// Every node of the list; a visit that answers false leaves the node's children out.
template <class Visit> void ForEachNode(const TCustomdxTreeList &list, Visit &&visit)
{
    std::vector<TdxTreeListNode *> stack;
    for (int i = list.Count() - 1; i >= 0; --i)
        stack.push_back(list.Items(i));
    nodewalk::WalkStack(stack, visit);
}

template <class Visit> void ForEachLeafNode(const TCustomdxTreeList &list, Visit &&visit)
{
    ForEachNode(list, [&visit](TdxTreeListNode *node) {
        if (node->Count() > 0)
            return true;
        visit(node);
        return false;
    });
}
