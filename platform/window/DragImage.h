// The picture that follows the mouse while one of the program's own drags runs.
#pragma once

#include <QPixmap>

class QWidget;
class TDragObject;

// Gives the drag object, before its drag begins, the picture to show beside the mouse.
void SetDragImage(const TDragObject *object, const QPixmap &image);
// The window that shows the running drag's picture; none when the drag has none or no drag runs.
QWidget *DragImageWindow();
