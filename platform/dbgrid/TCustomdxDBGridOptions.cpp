// The grid option sets and expanding the group rows to a level.
#include "platform/base/NodeWalk.h"
#include "platform/dbgrid/TCustomdxDBGrid.h"

namespace
{
// One option bit of the grid beside the tree-list option that follows it. The bit is kept as a
// plain int so that the same struct serves both option sets, whose enums differ.
struct OptionPair {
    int grid;
    TdxTreeListOption list;
};

constexpr OptionPair GridPairs[] = {
    {int(egoEditing), aoEditing},
    {int(egoTabs), aoTabs},
    {int(egoTabThrough), aoTabThrough},
    {int(egoMultiSelect), aoMultiSelect},
    {int(egoImmediateEditor), aoImmediateEditor},
    {int(egoDrawEndEllipsis), aoDrawEndEllipsis},
    {int(egoShowHourGlass), aoShowHourGlass},
    {int(egoColumnSizing), aoColumnSizing},
    {int(egoColumnMoving), aoColumnMoving},
    {int(egoExtCustomizing), aoExtCustomizing},
    {int(egoRowSelect), aoRowSelect},
};

constexpr OptionPair ExPairs[] = {
    {int(egoBandHeaderWidth), aoBandHeaderWidth},
    {int(egoEnterShowEditor), aoEnterShowEditor},
    {int(egoEnterThrough), aoEnterThrough},
    {int(egoAutoSort), aoAutoSort},
    {int(egoMultiSort), aoMultiSort},
    {int(egoAutoSearch), aoAutoSearch},
    {int(egoCaseInsensitive), aoCaseInsensitive},
};

// Closes a group row and every group row below it, the lowest first; data rows have no children.
void collapseGroups(TCustomdxTreeList &grid, TdxTreeListNode *node)
{
    ForEachNodeBelowChildrenFirst(
        node,
        [&grid, node](TdxTreeListNode *below) {
            // The start node is let through even without children; below it only rows with
            // children are collapsed, so data rows cost no call.
            if (below == node || below->Count() > 0)
                grid.CollapseNode(below);
        },
        true);
}

void applyLevel(TCustomdxTreeList &grid, TdxTreeListNode *parent, int depth, int level, bool expand)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TdxTreeListNode *node = parent->Items(i);
        if (node->RowKind() != rkGroup)
            continue;
        // Closing the whole branch first clears whatever earlier expansions left open deeper down.
        // With level 1, groups at depth 0 are opened and those at depth 1 stay closed; with expand
        // set, depth 1 opens too and depth 2 stays closed.
        collapseGroups(grid, node);
        if (expand || depth < level)
            grid.ExpandNode(node);
        if (depth < level)
            applyLevel(grid, node, depth + 1, level, expand);
    }
}
} // namespace

void TCustomdxDBGrid::SetGridOptions(TdxDBGridOptions options)
{
    m_gridOptions = options;
    syncTreeListOptions();
}

void TCustomdxDBGrid::SetOptionsEx(TdxDBGridOptionsEx options)
{
    m_optionsEx = options;
    syncTreeListOptions();
}

void TCustomdxDBGrid::syncTreeListOptions()
{
    // Starts from the present options, so those without a pair in either table keep their state.
    TdxTreeListOptions list = Options();
    for (const OptionPair &pair : GridPairs)
        list.setFlag(pair.list, (int(m_gridOptions) & pair.grid) != 0);
    for (const OptionPair &pair : ExPairs)
        list.setFlag(pair.list, (int(m_optionsEx) & pair.grid) != 0);
    SetOptions(list);
    // These two have no tree-list option in the tables and go to properties instead.
    ShowIndicator = m_gridOptions.testFlag(egoIndicator);
    HideFocusRect = m_gridOptions.testFlag(egoHideFocusRect);
}

void TCustomdxDBGrid::ExpandToGroupLevel(int level, bool expand)
{
    // A negative level changes nothing, even with expand set.
    if (level < 0)
        return;
    BeginUpdate();
    applyLevel(*this, Root(), 0, level, expand);
    EndUpdate();
    update();
}
