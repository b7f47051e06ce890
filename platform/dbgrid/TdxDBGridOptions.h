// The data-aware grid's two option sets, the look of its frames, and how they reach the tree-list
// options of the base.
#pragma once

#include <QFlags>

// Each value is a single bit, so options can be combined with | in one TdxDBGridOptions. A new
// option needs a bit of its own, the next free one being 0x200000.
enum class TdxDBGridOption {
    egoEditing = 0x1,
    egoTabs = 0x2,
    egoTabThrough = 0x4,
    egoIndicator = 0x8,
    egoMultiSelect = 0x10,
    egoCanDelete = 0x20,
    egoCanInsert = 0x40,
    egoCanAppend = 0x80,
    egoConfirmDelete = 0x100,
    egoCanNavigation = 0x200,
    egoCancelOnExit = 0x400,
    egoLoadAllRecords = 0x800,
    egoImmediateEditor = 0x1000,
    egoDrawEndEllipsis = 0x2000,
    egoShowHourGlass = 0x4000,
    egoResetColumnFocus = 0x8000,
    egoHideFocusRect = 0x10000,
    egoColumnSizing = 0x20000,
    egoColumnMoving = 0x40000,
    egoExtCustomizing = 0x80000,
    egoRowSelect = 0x100000,
};
Q_DECLARE_FLAGS(TdxDBGridOptions, TdxDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxDBGridOptions)
using enum TdxDBGridOption;

// Bits start again at 0x1, so the same number means different options in the two sets: 0x1 is
// egoEditing there and egoUseBitmap here. The using enum lines put both lists of names into one
// scope, so a name may occur in only one of them.
enum class TdxDBGridOptionEx {
    egoUseBitmap = 0x1,
    egoBandHeaderWidth = 0x2,
    egoBandSizing = 0x4,
    egoBandMoving = 0x8,
    egoVertThrough = 0x10,
    egoEnterShowEditor = 0x20,
    egoEnterThrough = 0x40,
    egoDragScroll = 0x80,
    egoRowSizing = 0x100,
    egoAutoSort = 0x200,
    egoMultiSort = 0x400,
    egoAnsiSort = 0x800,
    egoAutoSearch = 0x1000,
    egoCaseInsensitive = 0x2000,
};
Q_DECLARE_FLAGS(TdxDBGridOptionsEx, TdxDBGridOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxDBGridOptionsEx)
using enum TdxDBGridOptionEx;

enum TdxLookAndFeel { lfStandard, lfFlat, lfUltraFlat };
