// Key presses sent straight to an editor's widget, the way the tree list's in-place editors get them.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace testsupport
{

inline void sendKey(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// One key press per character, as typed text without a key code.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        sendKey(widget, Qt::Key_unknown, QString(ch));
}

// Replaces an editor's text as the user's typing does, so that the editor sees it changed.
inline void typeOver(QWidget *widget, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(widget);
    if (!line && widget)
        line = widget->findChild<QLineEdit *>();
    if (line)
        line->setText(text);
}

} // namespace testsupport
