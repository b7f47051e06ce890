// The endings and markers shared by the typing tables of the tree list and the data-aware grid: a
// case types real keys into a cell and ends the edit as a user does.
#pragma once

#include "platform/window/DialogScript.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <optional>

namespace typingtable
{

// The expected value of a case whose text is refused: the editor stays open, nothing changes.
inline const QString Refused = QStringLiteral("<refused>");
// The keys of a case that empties the cell (Delete on the selected text).
inline const QString Emptied = QStringLiteral("<emptied>");
// The keys of a case that types nothing (a check cell).
inline const QString NoKeys = QString();

// How a text gets into an open editor: typed keys, a paste from the clipboard, an input method's
// composition over the selected text (its pre-edit, then its commit), or an input method's bare commit
// (a commit string with no pre-edit before it, as a dictation or a character palette sends it).
enum class Entry { Keys, Paste, InputMethod, Commit };
inline const char *entryName(Entry entry)
{
    switch (entry) {
    case Entry::Keys:
        return "typed";
    case Entry::Paste:
        return "pasted";
    case Entry::InputMethod:
        return "composed";
    case Entry::Commit:
        return "committed";
    }
    return "";
}

// Puts the text into the editor's widget, over what it has selected, the way the user does.
inline void enterText(QWidget *editor, Entry entry, const QString &text)
{
    switch (entry) {
    case Entry::Keys:
        QTest::keyClicks(editor, text);
        break;
    case Entry::Paste:
        QApplication::clipboard()->setText(text);
        QTest::keySequence(editor, QKeySequence::Paste);
        break;
    case Entry::InputMethod: {
        // The composition shows first as a pre-edit, which takes the selected text away; then the
        // commit.
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(editor, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
        break;
    }
    case Entry::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
        break;
    }
    }
}

enum class Ending { Enter, Tab, OtherRow, EmptyArea, OwnCell };
inline const char *endingName(Ending ending)
{
    switch (ending) {
    case Ending::Enter:
        return "Enter";
    case Ending::Tab:
        return "Tab";
    case Ending::OtherRow:
        return "a click on another row";
    case Ending::EmptyArea:
        return "a click below the rows";
    case Ending::OwnCell:
        return "a click on the cell";
    }
    return "";
}

// Closes every message box a case raises, so that a refusal is recorded and the test goes on.
inline void closeUnscriptedDialogs(TDialogScript &dialogs)
{
    dialogs.OnUnscripted = [](const TDialogRequest &) {
        TDialogScript::TAnswer close;
        close.kind = TDialogScript::TAnswer::Close;
        return std::optional<TDialogScript::TAnswer>(close);
    };
}

} // namespace typingtable
