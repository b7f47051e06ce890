// A line edit's text and selection, kept before an input method's composition and put back when its
// commit is refused (its pre-edit took the selected text away).
#pragma once

#include <QLineEdit>
#include <QString>

struct TLineEditSelection {
    QString text;
    int selectionStart = -1; // -1: nothing selected
    int selectionLength = 0;
    int cursor = 0;

    // The text as it was, and the selection with the cursor at the end it was at.
    void RestoreTo(QLineEdit &edit) const
    {
        if (edit.text() != text)
            edit.setText(text);
        if (selectionStart < 0)
            edit.setCursorPosition(cursor);
        else if (cursor == selectionStart)
            edit.setSelection(selectionStart + selectionLength, -selectionLength);
        else
            edit.setSelection(selectionStart, selectionLength);
    }
};
