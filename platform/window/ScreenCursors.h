// The screen's cursor table: standard cursors by their (negative) numbers and the program's own
// cursors registered under positive numbers, each built on first use.
#pragma once

#include <QCursor>
#include <functional>

// Host cursor ids: 0 and below are the stock cursors, positive ids are registered by the program.
using TCursor = qint16;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

class TScreenCursors
{
public:
    // Registers (or replaces) a cursor of the program; the factory runs when the cursor is first asked for.
    static void Register(TCursor id, std::function<QCursor()> factory);
    static bool IsRegistered(TCursor id);
    // The cursor of a number: a standard cursor, a registered one, or the arrow for any other number.
    static QCursor Cursor(TCursor id);
};
