/*
 * Turns Qt key events into the characters and shortcut numbers that controls compare against. The
 * tests look only at the key, modifiers and text they are given and keep no state. KeyPressChar
 * runs a control's key-press step and learns what it did by comparing the character before and
 * after the call.
 */
#include "platform/window/KeyChar.h"

#include <QKeyEvent>

bool IsReturnOrEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace
{
// The virtual key code of a key, 0 for one without.
int virtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // F1 to F24 are consecutive in both numberings: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}
} // namespace

bool MatchesShortCut(int shortCut, int key, Qt::KeyboardModifiers modifiers)
{
    const int code = virtualKeyOf(key);
    // Code 0 is refused here because a shortcut with an empty low byte would otherwise match every
    // key without a code. 0x400D has the low byte 0x0D, which both Return and Enter yield.
    if (shortCut <= 0 || code == 0 || code != (shortCut & 0xFF))
        return false;
    const Qt::KeyboardModifiers wanted = (shortCut & 0x2000 ? Qt::ShiftModifier : Qt::NoModifier) |
                                         (shortCut & 0x4000 ? Qt::ControlModifier : Qt::NoModifier) |
                                         (shortCut & 0x8000 ? Qt::AltModifier : Qt::NoModifier);
    // The match is exact: Ctrl+Shift+Enter is not Ctrl+Enter. Meta is in the mask but never
    // wanted, so holding it always fails.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           wanted;
}

bool IsDropDownKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_F4 && held == Qt::NoModifier) || (key == Qt::Key_Down && held == Qt::AltModifier);
}

bool IsKeyChord(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
}

bool TypesText(Qt::KeyboardModifiers modifiers, const QString &text)
{
    return !text.isEmpty() && text.at(0).isPrint() && !IsKeyChord(modifiers);
}

bool KeyPressChar(QKeyEvent &event, const std::function<void(QChar &)> &keyPress,
                  const std::function<void(QChar)> &type)
{
    QChar ch;
    if (IsReturnOrEnter(event.key()))
        ch = QLatin1Char('\r');
    else if (event.text().size() == 1)
        ch = event.text().at(0);
    // Also reached when the event carries several characters at once.
    if (ch.isNull())
        return false;
    const QChar typed = ch;
    keyPress(ch);
    if (ch == typed)
        return false;
    // A cleared character is 0 and fails this test, so nothing is typed, yet the key is still
    // eaten below.
    if (ch == QLatin1Char('\r') || ch.unicode() >= 32)
        type(ch);
    event.accept();
    return true;
}

bool PassEditKeyToList(QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event.ignore();
        return true;
    default:
        return false;
    }
}
