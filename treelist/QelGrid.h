// TQelGrid: the broker-bound tree list shown as a flat list. Every server element becomes a
// top-level node; grid lines, the row indicator and immediate editing are on; the grid makes its
// broker object itself.
#pragma once

#include "treelist/QelTreeList.h"

class TQelGrid : public TQelTreeList
{
    Q_OBJECT
public:
    explicit TQelGrid(QWidget *parent = nullptr);

    // The tree list's binding; a broker given here stops its TMT mode.
    void SetBroker(const Variant &broker) override;
    void LoadTree(TQelNodeData *parentNodeData, bool active) override;
    // Every remaining row of the cursor becomes a child of parent, whatever its level; -1 at the end.
    int LoadLevel(const Variant &rows, int level, TdxTreeListNode *parent) override;
};
