// Buttons under the drop-down calendar of a date editor.
#pragma once

#include <QFlags>

enum TDateButton : quint8 { btnToday = 0x1, btnClear = 0x2 };
Q_DECLARE_FLAGS(TDateButtons, TDateButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDateButtons)
