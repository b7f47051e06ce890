// The ways a user brings a whole text into a one-line edit: a paste by Ctrl+V or by the context menu's
// Paste over the selected text, a drop after the text, an input method's pre-edit and then its commit
// over the selected text.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport
{

enum class LineEntry { CtrlV, MenuPaste, Drop, InputMethod };
inline constexpr LineEntry AllLineEntries[] = {LineEntry::CtrlV, LineEntry::MenuPaste, LineEntry::Drop,
                                               LineEntry::InputMethod};
inline const char *lineEntryName(LineEntry entry)
{
    switch (entry) {
    case LineEntry::CtrlV:
        return "Ctrl+V";
    case LineEntry::MenuPaste:
        return "the menu's Paste";
    case LineEntry::Drop:
        return "a drop";
    case LineEntry::InputMethod:
        return "an input method";
    }
    return "";
}

// The edit's text after a taken entry of line into an edit that held held: a drop lands after the
// text, the other entries replace it.
inline QString afterLineEntry(LineEntry entry, const QString &held, const QString &line)
{
    return entry == LineEntry::Drop ? held + line : line;
}

// Brings text into the edit, which has the focus and holds its text (Ctrl+A selects it first, but for
// a drop, which never replaces a selection).
inline void bringLineIn(QLineEdit *edit, const QString &text, LineEntry entry)
{
    ASSERT_NE(edit, nullptr);
    if (entry != LineEntry::Drop)
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    switch (entry) {
    case LineEntry::CtrlV:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case LineEntry::MenuPaste: {
        QApplication::clipboard()->setText(text);
        const QPoint at = edit->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &open);
        auto *menu = edit->findChild<QMenu *>();
        ASSERT_NE(menu, nullptr) << "the context menu";
        auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        ASSERT_NE(paste, nullptr) << "its Paste";
        ASSERT_TRUE(paste->isEnabled());
        paste->trigger();
        menu->close();
        delete menu;
        break;
    }
    case LineEntry::Drop: {
        QMimeData mime;
        mime.setText(text);
        const QPointF at(edit->width() - 4, edit->height() / 2.0); // after the text
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case LineEntry::InputMethod: {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(edit, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    }
}

} // namespace testsupport
