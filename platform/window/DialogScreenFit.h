// Every dialog stays inside the available area of its screen, its whole frame with the window system's
// title bar: as it shows, and when the program moves or resizes it later, one that lies partly outside
// moves in, and one larger than that area shrinks to it when its rows can take less room, and otherwise
// scrolls its content within it.
#pragma once

#include <QMargins>
#include <QRect>

class QDialog;
class QWidget;

// Fits each dialog of the application as it shows, while the window system places it, and when the
// program moves or resizes it; a move or resize by the user is left as it is. Safe to call again.
void KeepDialogsOnScreen();

// Fits dialog into room (the screen's available area), where frame is the window frame the window
// system adds around it: left as it is when its frame lies inside, otherwise moved in no further than
// needed, shrunk or scrolled around its centre when larger.
void FitDialogIntoRoom(QDialog &dialog, const QRect &room, const QMargins &frame);

// The widget whose children are the dialog's own controls: the dialog, or the content of the scroll
// area that FitDialogIntoRoom put them in.
QWidget *DialogContent(QDialog &dialog);
