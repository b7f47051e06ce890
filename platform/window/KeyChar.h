// The key steps shared by the edit bases: the character a key press types goes through the control's
// key-press step, which may swallow or replace it; the keys an in-place editor leaves to its list.
#pragma once

#include <QChar>
#include <QString>
#include <Qt>
#include <functional>

class QKeyEvent;

// Return or the keypad's Enter: the two keys that post an entry.
bool IsReturnOrEnter(int key);

// A key chord: Ctrl, Alt or Meta held. Its text is never typed, searched for or picked by.
bool IsKeyChord(Qt::KeyboardModifiers modifiers);
// The key types text: a printable character without a chord.
bool TypesText(Qt::KeyboardModifiers modifiers, const QString &text);

// Hands the character of event ('\r' for Return and Enter) to keyPress. When the step clears it the
// key is eaten; when the step replaces it, a carriage return or printable replacement goes to type,
// and the key is eaten too. False when there is no character or the step left it: the control
// handles the key itself.
bool KeyPressChar(QKeyEvent &event, const std::function<void(QChar &)> &keyPress,
                  const std::function<void(QChar)> &type);

// Return, Enter and Escape belong to the list that hosts an in-place editor: it posts or cancels
// the edit. For one of them the event is ignored, so that it goes on to the list, and true.
bool PassEditKeyToList(QKeyEvent &event);

// A shortcut value: the Shift (0x2000), Ctrl (0x4000) and Alt (0x8000) bits over a virtual key code
// in the low byte. Ctrl+Enter, the click key of a cell's button.
constexpr int DefaultButtonClickKey = 0x4000 | 13;
// Whether the key pressed with modifiers (the keypad's flag aside) is the shortcut.
bool MatchesShortCut(int shortCut, int key, Qt::KeyboardModifiers modifiers);
// F4 or Alt+Down: the keys that open the drop-down or picker behind an edit.
bool IsDropDownKey(int key, Qt::KeyboardModifiers modifiers);
