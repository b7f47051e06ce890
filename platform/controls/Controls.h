// What every control of the host has beyond a widget: its alignment inside the parent (the parent
// arranges its aligned children whenever it or one of them changes size) and its anchors.
#pragma once

#include <QFlags>
#include <QWidget>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft = 0x1, akTop = 0x2, akRight = 0x4, akBottom = 0x8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

// The alignment of a control; alNone until set.
TAlign GetAlign(const QWidget *control);
// Sets the alignment and arranges the parent's aligned children now and whenever the parent or an
// aligned child is resized, shown or hidden, or the control moves to another parent. Top controls
// take the full width from the top down in creation order, then bottom ones from the bottom up,
// then left and right ones the height that remains, and a client control the rest. A hidden
// parent learns of its new size when it is shown (or through AlignControls).
void SetAlign(QWidget *control, TAlign align);
// Arranges the aligned children of a parent at once.
void AlignControls(QWidget *parent);

// The anchors of a control; left and top until set.
TAnchors GetAnchors(const QWidget *control);
void SetAnchors(QWidget *control, TAnchors anchors);
