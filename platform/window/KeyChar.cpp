#include "platform/window/KeyChar.h"

#include <QKeyEvent>

bool IsReturnOrEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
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
    if (ch.isNull())
        return false;
    const QChar typed = ch;
    keyPress(ch);
    if (ch == typed)
        return false;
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
