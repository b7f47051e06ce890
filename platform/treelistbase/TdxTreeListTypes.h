// Enumerations and small records shared by the tree-list base classes.
#pragma once

#include <QFlags>
#include <QPoint>

class TdxTreeListNode;

enum class TdxTreeListOption {
    aoEditing = 0x1,
    aoRowSelect = 0x2,
    aoMultiSelect = 0x4,
    aoAutoSearch = 0x8,
    aoCaseInsensitive = 0x10,
    aoImmediateEditor = 0x20,
    aoEnterShowEditor = 0x40,
    aoEnterThrough = 0x80,
    aoTabThrough = 0x100,
    aoTabs = 0x200,
    aoAutoSort = 0x400,
    aoMultiSort = 0x800,
    aoStoreToIniFile = 0x1000,
    aoStoreToRegistry = 0x2000,
    aoExtCustomizing = 0x4000,
    aoAutoHeaderPanelHeight = 0x8000,
    aoBandHeaderWidth = 0x10000,
    aoShowHourGlass = 0x20000,
    aoColumnSizing = 0x40000,
    aoColumnMoving = 0x80000,
    aoDrawEndEllipsis = 0x100000,
};
Q_DECLARE_FLAGS(TdxTreeListOptions, TdxTreeListOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxTreeListOptions)

using enum TdxTreeListOption;

enum TdxTreeListColumnSort { csNone, csDown, csUp };
enum TdxTreeListBandFixed { bfNone, bfLeft, bfRight };
enum TSortType { Regular, CustomSpecial, CustomNumber };
enum colCalculation { ccNone, ccMin, ccMax, ccAvg, ccSum };

// What a node's row shows: data, a group row (its value as the group caption) or the summary row
// of its level, whose cells hold the summary texts of the group above it.
enum TdxTreeListRowKind : unsigned char { rkData, rkGroup, rkLevelSummary };

// Where a node is put relative to a destination node.
enum TdxTreeListNodeAttachMode { natAdd, natAddFirst, natAddChild, natAddChildFirst, natInsert };

enum TdxTreeListHitTest {
    htNowhere,
    htBand,
    htBandEdge,
    htColumn,
    htColumnEdge,
    htFilterButton,
    htButton, // expand button of a node
    htIndent,
    htIcon,
    htLabel, // a node's cell
    htStatusBar,
    htStatusButton,
};

// What becomes of a column header dragged to a point: moved there, refused (it goes back) or hidden.
enum TdxHeaderDrop { hdMove, hdRefused, hdHide };

// The parts of the layout-name box of a band header.
enum TdxLayoutBoxArea { lbaNone, lbaList, lbaSave, lbaName };

struct TdxTreeListHitInfo {
    TdxTreeListHitTest hitType = htNowhere;
    TdxTreeListNode *node = nullptr;
    int column = -1;
    int band = -1;
    QPoint pos{-1, -1};
    bool hasPos = false;
};
