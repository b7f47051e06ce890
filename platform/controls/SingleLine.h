// The rule of a one-line text that a line break would end where it is stored: the one judgement that
// the one-line edits and the list cells' editors apply to a pasted, dropped or committed text.
#pragma once

class QString;

// True when the text holds a line end: CR, LF, or a line or paragraph separator.
bool HoldsLineBreak(const QString &text);
// A text for a one-line value: one line end at its end (CR LF, CR, LF or a separator) is dropped. False,
// the text unchanged, when a line break remains.
bool TakeSingleLine(QString &text);
