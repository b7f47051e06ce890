// The glyphs of the buttons that in-place editors show at their right edge: the ellipsis of an edit
// button and the arrow of a drop-down, drawn in the widget's text colour.
#pragma once

#include <QIcon>

class QWidget;

QIcon EllipsisButtonIcon(const QWidget *widget);
QIcon DropDownButtonIcon(const QWidget *widget);
