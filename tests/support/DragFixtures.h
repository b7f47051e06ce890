// Drag helpers for tree-list tests: an element button of a toolbar bound to a tree list, and the
// keys the drag sees for a scope.
#pragma once

#include "platform/window/DragManager.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelToolbarElementButton.h"

#include <QWidget>

namespace testsupport
{
class ToolbarButton : public QWidget, public IQelToolbarElementButton
{
public:
    explicit ToolbarButton(TQelTreeList *tree) : m_tree(tree) {}
    TQelTreeList *ToolbarTreeList() const override { return m_tree; }

private:
    TQelTreeList *m_tree;
};

// The keys a drag sees while it lives.
class HeldKeys
{
public:
    explicit HeldKeys(Qt::KeyboardModifiers keys) : m_scope(holding(keys)) {}

private:
    static TDragHooks holding(Qt::KeyboardModifiers keys)
    {
        TDragHooks hooks = DragHooks();
        hooks.KeyboardModifiers = [keys] { return keys; };
        return hooks;
    }
    TDragHooksScope m_scope;
};
} // namespace testsupport
