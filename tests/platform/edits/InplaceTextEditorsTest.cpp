/*
 * Drives two in-place text editors through the QLineEdit behind them and checks a length limit
 * counted in UTF-8 bytes, not characters. Key events and clipboard pastes play the user, SetText
 * the program, and the two paths differ in what becomes of a text that is too long. A BeepCounter
 * made at the start of each test counts the refusals.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "platform/edits/dx2_dxEditor.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "tests/support/TestSupport.h"

namespace
{

// Sends one key press per QChar straight to the widget, so neither focus nor a shown window is
// needed. With Key_unknown as the key, the character travels in the event's text.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

void paste(QLineEdit *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    edit->paste();
}

TEST(InplaceTextEdit, UserChangeOverTheLimitGivesTheLastAcceptedTextBack)
{
    testsupport::BeepCounter beeps;
    QWidget host;
    TdxInplaceTextEdit editor(&host);
    auto *edit = static_cast<QLineEdit *>(editor.Widget());
    editor.SetMaxLength(5);
    editor.SetText("abd");
    edit->setCursorPosition(2);
    typeText(edit, "c");
    EXPECT_EQ(editor.Text(), "abcd");
    typeText(edit, QStringLiteral("\u00e9")); // 4 + 2 bytes
    EXPECT_EQ(editor.Text(), "abcd");
    EXPECT_EQ(edit->cursorPosition(), 3); // the cursor stays where it was
    EXPECT_EQ(beeps.count, 1);
    // 4 + 3 bytes exceed 5, and the whole paste is refused; it is not cut to the one byte still
    // free.
    paste(edit, "xyz");
    EXPECT_EQ(editor.Text(), "abcd");
    EXPECT_EQ(beeps.count, 2);
    edit->selectAll();
    paste(edit, QStringLiteral("\u20acab")); // replaces the selection: 5 bytes fit
    EXPECT_EQ(editor.Text(), QStringLiteral("\u20acab"));
    EXPECT_EQ(beeps.count, 2);
    // Text from the program is cut quietly; 0 is no limit.
    editor.SetText(QStringLiteral("\u00e9\u00e9\u00e9"));
    // Three é take 6 bytes. A cut at byte 5 would split the third, so 4 bytes remain.
    EXPECT_EQ(editor.Text(), QStringLiteral("\u00e9\u00e9"));
    editor.SetMaxLength(0);
    paste(edit, QString(300, 'q'));
    EXPECT_EQ(editor.Text().size(), 302);
    EXPECT_EQ(beeps.count, 2);
}

TEST(OlderInplaceTextEdit, TypedCharactersAndUserChanges)
{
    testsupport::BeepCounter beeps;
    QWidget host;
    Tdx2_dxInplaceTextEdit editor(&host);
    auto *edit = static_cast<QLineEdit *>(editor.Widget());
    int changes = 0;
    editor.OnChange = [&] { ++changes; };
    editor.SetMaxLength(6);
    editor.SetText(QStringLiteral("\u20ac\u20ac"));
    EXPECT_EQ(changes, 1);
    typeText(edit, "a");
    EXPECT_EQ(editor.Text(), QStringLiteral("\u20ac\u20ac"));
    EXPECT_EQ(beeps.count, 1);
    edit->setSelection(1, 1); // typing over a three-byte selection
    // Two euro signs fill the 6 bytes. Replacing the second gives 3 + 1 bytes, then 3 + 2, so both
    // keys pass and changes goes from 1 to 3; the refused key and paste add nothing.
    typeText(edit, "ab");
    EXPECT_EQ(editor.Text(), QStringLiteral("\u20acab"));
    EXPECT_EQ(editor.LastAcceptedText(), QStringLiteral("\u20acab"));
    EXPECT_EQ(editor.SecondLastAcceptedText(), QStringLiteral("\u20acab"));
    paste(edit, "0123456789");
    EXPECT_EQ(editor.Text(), QStringLiteral("\u20acab"));
    EXPECT_EQ(beeps.count, 2);
    EXPECT_EQ(changes, 3);
}

TEST(OlderInplaceTextEdit, ChangeNotificationCutsAndAppliesTheCharacterCase)
{
    testsupport::BeepCounter beeps;
    QWidget host;
    Tdx2_dxInplaceTextEdit editor(&host);
    int changes = 0;
    editor.OnChange = [&] { ++changes; };
    editor.CharCase = ecUpperCase;
    editor.SetMaxLength(4);
    editor.SetText(QStringLiteral("ab\u00e9\u00e9")); // plain text editor: cut by the change rule
    // 2 + 4 bytes exceed 4, so one é goes. The cut text is expected in its lower case; xy below,
    // which fits, comes back as XY.
    EXPECT_EQ(editor.Text(), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(editor.SecondLastAcceptedText(), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(changes, 1);
    editor.SetText("xy");
    EXPECT_EQ(editor.Text(), "XY");
    EXPECT_EQ(editor.SecondLastAcceptedText(), "XY");
    EXPECT_EQ(changes, 2);
    // While Loading is set, 7 bytes pass the limit of 4 uncut, with their case unchanged and no
    // OnChange.
    editor.Loading = true;
    editor.SetText("toolong");
    EXPECT_EQ(editor.Text(), "toolong");
    EXPECT_EQ(changes, 2);
}

TEST(OlderInplaceTextEdit, ProgramTextOfOtherEditorsKeepsTheSecondLastText)
{
    testsupport::BeepCounter beeps;
    QWidget host;
    Tdx2_dxInplaceTextEdit editor(&host, false);
    editor.CharCase = ecLowerCase;
    editor.SetMaxLength(3);
    editor.SetText("ABC");
    EXPECT_EQ(editor.Text(), "abc");
    EXPECT_EQ(editor.SecondLastAcceptedText(), "abc");
    editor.SetText("ABCD"); // over the limit: the second last text comes back
    EXPECT_EQ(editor.Text(), "abc");
    // É takes two bytes in either case, so it fits the limit of 3.
    editor.SetText(QStringLiteral("\u00c9"));
    EXPECT_EQ(editor.Text(), QStringLiteral("\u00e9"));
    EXPECT_EQ(beeps.count, 0);
}

} // namespace
