// The program's data of a tree-list node as it stands: null where the node has none (unlike
// GetNodeData, which makes it).
#pragma once

#include "treelist/QelTreeListNodeData.h"

namespace testsupport
{
inline TQelNodeData *NodeDataOf(TdxTreeListNode *node)
{
    return dynamic_cast<TQelNodeData *>(node->Data());
}
} // namespace testsupport
