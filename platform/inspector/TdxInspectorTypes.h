// Enumerations shared by the inspector base classes: options, paint styles, row kinds, check states.
#pragma once

#include "platform/edits/DateButtons.h"

#include <QFlags>

// The platform's thirteen options, then the layout store in an INI file.
enum class TdxInspectorOption {
    ioAutoWidth = 0x1,
    ioBandSizing = 0x2,
    ioColumnSizing = 0x4,
    ioDrawEndEllipsis = 0x8,
    ioEditing = 0x10,
    ioEnterShowEditor = 0x20,
    ioEnterThrough = 0x40,
    ioImmediateEditor = 0x80,
    ioRowAutoHeight = 0x100,
    ioRowSizing = 0x200,
    ioStoreToRegistry = 0x400,
    ioTabThrough = 0x800,
    ioTabs = 0x1000,
    ioStoreToIniFile = 0x2000,
};
Q_DECLARE_FLAGS(TdxInspectorOptions, TdxInspectorOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxInspectorOptions)

using enum TdxInspectorOption;

enum TdxInspectorPaintStyle { ipsStandard, ipsSimple, ipsCategorized, ipsExtended };

enum TdxInspectorBorderStyle { ibsNone, ibsSingle };

// What a row shows and edits.
enum TdxInspectorRowKind {
    irkText,
    irkMask,
    irkDate,
    irkCheck,
    irkCalc,
    irkButton,
    irkSpin,
    irkPick,
    irkImage,
    irkTime,
    irkCurrency,
    irkHyperLink,
    irkPopup,
    irkMemo,
    irkCategory,
};

enum TdxCheckBoxState { cbsUnchecked, cbsChecked, cbsGrayed };

// How a check row shows a text that is neither its checked nor its unchecked value.
enum TdxShowNullFieldStyle { nsUnchecked, nsInactive, nsGrayedChecked };
