// The program's drag cursors 256 to 268, drawn by the program and registered with the screen.
#pragma once

#include "platform/window/ScreenCursors.h"

#include <QImage>

inline constexpr TCursor crAcceptNone = 256;
inline constexpr TCursor crAcceptLevel = 257;
inline constexpr TCursor crAcceptChild = 258;
inline constexpr TCursor crCopyNone = 259;
inline constexpr TCursor crCopyLevel = 260;
inline constexpr TCursor crCopyChild = 261;
inline constexpr TCursor crGoto = 262;
inline constexpr TCursor crScrollLeft = 263;
inline constexpr TCursor crScrollRight = 264;
inline constexpr TCursor crScrollLeftPlus = 265;
inline constexpr TCursor crScrollRightPlus = 266;
inline constexpr TCursor crDependency = 267;
inline constexpr TCursor crMove = 268;

// Resource name of a drag cursor ("CRACCEPTNONE" ...), empty for other numbers.
const char *QelDragCursorName(TCursor id);
// The 32 x 32 picture of a drag cursor (null image for other numbers) and its hot spot.
QImage QelDragCursorImage(TCursor id);
QPoint QelDragCursorHotSpot(TCursor id);
// Registers the thirteen cursors with the screen (again is harmless).
void RegisterQelDragCursors();
