// Walks over a tree of nodes that give their children as Count() and Items(i) (tree-list and
// inspector nodes), without recursion, so a deep tree costs no stack. A visit that answers bool
// may answer false to leave the node's children out (pre-order walks only).
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

namespace nodewalk
{
template <class Visit, class Node> bool Enter(Visit &visit, Node *node)
{
    if constexpr (std::is_same_v<decltype(visit(node)), bool>)
        return visit(node);
    else {
        visit(node);
        return true;
    }
}

template <class Node> void PushChildren(std::vector<Node *> &stack, Node *node)
{
    for (int i = node->Count() - 1; i >= 0; --i)
        stack.push_back(node->Items(i));
}

template <class Node, class Visit> void WalkStack(std::vector<Node *> &stack, Visit &visit)
{
    while (!stack.empty()) {
        Node *node = stack.back();
        stack.pop_back();
        if (Enter(visit, node))
            PushChildren(stack, node);
    }
}
} // namespace nodewalk

// Every node below node (not node itself) in display order: a node, then its children, then its
// next sibling.
template <class Node, class Visit> void ForEachNodeBelow(Node *node, Visit &&visit)
{
    std::vector<Node *> stack;
    nodewalk::PushChildren(stack, node);
    nodewalk::WalkStack(stack, visit);
}

// node, then every node below it, in display order.
template <class Node, class Visit> void ForEachNodeFrom(Node *node, Visit &&visit)
{
    std::vector<Node *> stack{node};
    nodewalk::WalkStack(stack, visit);
}

// Every node below node, each after all of its children; node itself last when withNode.
template <class Node, class Visit>
void ForEachNodeBelowChildrenFirst(Node *node, Visit &&visit, bool withNode = false)
{
    std::vector<std::pair<Node *, int>> stack{{node, 0}};
    while (!stack.empty()) {
        auto &[current, next] = stack.back();
        if (next < current->Count()) {
            Node *child = current->Items(next++);
            stack.emplace_back(child, 0);
            continue;
        }
        Node *done = current;
        stack.pop_back();
        if (done != node || withNode)
            visit(done);
    }
}

// The nodes without children below node (not node itself), in display order.
template <class Node, class Visit> void ForEachLeafNodeBelow(Node *node, Visit &&visit)
{
    ForEachNodeBelow(node, [&visit](Node *below) {
        if (below->Count() > 0)
            return true;
        visit(below);
        return false;
    });
}
