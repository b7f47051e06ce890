// The one-line edit of the edit-control family holds one line whichever way a user brings a text in:
// a line end after the text is dropped, a text with a line break before its end is refused with a
// beep and the edit keeps its text and selection. A password field is no different.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/edits/RzEdit.h"
#include "tests/support/LineEditEntry.h"
#include "tests/support/TestSupport.h"

using testsupport::LineEntry;

namespace
{

struct TPaste {
    QString brought;
    QString line; // what the edit takes; null: refused
};

// The four pastes of the address book's cells, a text with no line end and the separators.
const TPaste Pastes[] = {
    {"A\r\n", "A"},
    {"B\n", "B"},
    {"two\r\nlines", QString()},
    {"C\r", "C"},
    {"plain", "plain"},
    {QString("D") + QChar::LineSeparator, "D"},
    {QString("E") + QChar::ParagraphSeparator + "F", QString()},
    {"\r\n", ""},
};

} // namespace

TEST(OneLineEdit, EveryEntryOfAUserTakesOneLineAndRefusesTwo)
{
    QWidget window;
    window.resize(400, 60);
    auto *edit = new TRzEdit(&window);
    edit->setGeometry(10, 10, 300, edit->height());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int changes = 0;
    edit->OnChange = [&](QObject *) { ++changes; };
    for (const QLineEdit::EchoMode echo : {QLineEdit::Normal, QLineEdit::Password}) {
        edit->setEchoMode(echo);
        for (const LineEntry entry : testsupport::AllLineEntries)
            for (const TPaste &p : Pastes) {
                SCOPED_TRACE(QString("%1, %2, %3")
                                 .arg(echo == QLineEdit::Password ? "password" : "text",
                                      testsupport::lineEntryName(entry),
                                      QString(p.brought).replace("\r", "\\r").replace("\n", "\\n"))
                                 .toStdString());
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, "held");
                ASSERT_EQ(edit->text(), "held");
                changes = 0;
                testsupport::BeepCounter beeps;
                ASSERT_NO_FATAL_FAILURE(testsupport::bringLineIn(edit, p.brought, entry));
                if (p.line.isNull()) {
                    EXPECT_EQ(beeps.count, 1);
                    EXPECT_EQ(edit->text(), "held") << "the edit keeps its text";
                    if (entry != LineEntry::Drop) {
                        EXPECT_EQ(edit->selectedText(), "held") << "and its selection";
                    }
                    if (entry != LineEntry::InputMethod) { // a pre-edit takes the selection away and back
                        EXPECT_EQ(changes, 0);
                    }
                } else {
                    EXPECT_EQ(beeps.count, 0);
                    EXPECT_EQ(edit->text(), testsupport::afterLineEntry(entry, "held", p.line));
                }
            }
    }
}

TEST(OneLineEdit, TheMenusPasteStaysTheLineEditsOwnForATextOfOneLine)
{
    TRzEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, "ab");
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText("X");
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &open);
    auto *menu = edit.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    delete menu;
    EXPECT_EQ(edit.text(), "aXb");
    edit.undo();
    EXPECT_EQ(edit.text(), "ab") << "the paste is one step of the undo";
}

TEST(OneLineEdit, ATextTheProgramSetsIsTakenAsItIs)
{
    TRzEdit edit;
    testsupport::BeepCounter beeps;
    edit.setText("two\r\nlines");
    EXPECT_EQ(edit.text(), "two\r\nlines");
    edit.setText("end\n");
    EXPECT_EQ(edit.text(), "end\n");
    edit.insert("x\n"); // the program's own insert
    EXPECT_EQ(edit.text(), "end\nx\n");
    EXPECT_EQ(beeps.count, 0);
}

TEST(OneLineEdit, ARefusedCommitAfterAPreEditOverPartOfTheTextPutsTheTextAndSelectionBack)
{
    TRzEdit edit;
    edit.setText("abcdef");
    edit.setSelection(4, -3); // "bcd", the cursor at its start
    testsupport::BeepCounter beeps;
    QInputMethodEvent preedit("x", {});
    QApplication::sendEvent(&edit, &preedit);
    EXPECT_EQ(edit.text(), "aef") << "the pre-edit took the selection away";
    QInputMethodEvent commit;
    commit.setCommitString("x\ny");
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(edit.text(), "abcdef");
    EXPECT_EQ(edit.selectedText(), "bcd");
    EXPECT_EQ(edit.cursorPosition(), 1);
    // The next composition starts from the text as it is now.
    QInputMethodEvent again("z", {});
    QApplication::sendEvent(&edit, &again);
    QInputMethodEvent taken;
    taken.setCommitString("z\r\n");
    QApplication::sendEvent(&edit, &taken);
    EXPECT_EQ(edit.text(), "azef");
    EXPECT_EQ(beeps.count, 1);
}
