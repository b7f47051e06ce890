/*
 * Tests the base typed column and its text editor, first as separate objects and then together in
 * a shown tree list. The column tests follow one set of values, the key and the rights bytes, as
 * it is written by property name, read through the secured-column interface and carried over by
 * Assign. The editor tests measure text in UTF-8 bytes against a limit and count beeps to tell a
 * refused or cut input from a silent one. The last tests open the editor with F2, type or paste
 * into it and post with Return, so that the outcome can be read from the node's cell.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "columns/typed/QelColumns.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/CellKeys.h"
#include "tests/support/TestSupport.h"

namespace
{

// A column of another subsystem that derives from the base.
class DerivedTypedColumn : public QelTreelistColumn
{
    Q_OBJECT
public:
    using QelTreelistColumn::QelTreelistColumn;
};

// Types each character as a key press with that text (the test's key tables know ASCII only).
void typeIntoTypedColumn(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QString units and must arrive as one key
        // press; sent apart, each half would be an invalid character.
        const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
        // The key code is left unknown so that the text of the event carries the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(widget, &release);
        // Adds the extra step for a surrogate pair; the loop's own increment covers the other
        // unit.
        i += n - 1;
    }
}

std::vector<int> rightsBytes(const IQelSecuredColumn &c)
{
    // Tests compare this list by position: indexes 0 to 7 are bytes 1 to 8, 8 and 9 are bytes 20
    // and 21, 10 and 11 the two extra bytes. Changing the order means changing the expected lists
    // too.
    return {c.GetSecureReadByte1(),   c.GetSecureReadByte2(),  c.GetSecureWriteByte3(),
            c.GetSecureWriteByte4(),  c.GetSecureReadByte5(),  c.GetSecureWriteByte6(),
            c.GetSecureWriteByte7(),  c.GetSecureWriteByte8(), c.GetSecureReadByte20(),
            c.GetSecureWriteByte21(), c.GetExtraSecureByte1(), c.GetExtraSecureByte2()};
}

TEST(QelTreelistColumn, FreshColumnCarriesTheDefaultKeyAndRightsSet)
{
    TdxTreeList tree;
    auto *column = new QelTreelistColumn(&tree);
    // Goes through the platform type first, so that the interface is looked up at run time, as it
    // is for code that holds just a TdxTreeListColumn.
    auto *secured = dynamic_cast<IQelSecuredColumn *>(static_cast<TdxTreeListColumn *>(column));
    ASSERT_NE(secured, nullptr);
    // Most rights start at 31; the exceptions are byte 2 with 7, byte 4 with 0 and the extra bytes
    // with 20.
    EXPECT_EQ(rightsBytes(*secured), (std::vector<int>{31, 7, 31, 0, 31, 31, 31, 31, 31, 31, 20, 20}));
    EXPECT_EQ(secured->GetMaxChar(), 0);
    EXPECT_EQ(secured->GetSecurID(), 0);
    EXPECT_TRUE(secured->GetQelKey().isEmpty());
    EXPECT_FALSE(column->QelIsDefaultCol());
    EXPECT_FALSE(column->GetNeedTranslate());
    EXPECT_FALSE(column->HideAllInFilter);
    // The platform column starts without filter; the typed column offers one.
    EXPECT_TRUE(TdxTreeListColumn(&tree).DisableFilter());
    EXPECT_FALSE(column->DisableFilter());
    // The base answers the secured-column interface only.
    EXPECT_EQ(dynamic_cast<IQelColumnCustomDraw *>(static_cast<TdxTreeListColumn *>(column)), nullptr);
    // Published under their own names.
    column->setProperty("QelKey", "ELEMENT_NAME");
    column->setProperty("NeedTranslate", true);
    // The values written by property name are seen by the interface and by the plain getter, so
    // there is no second copy to keep in step.
    EXPECT_EQ(secured->GetQelKey(), "ELEMENT_NAME");
    EXPECT_TRUE(column->GetNeedTranslate());
}

TEST(QelTreelistColumn, RightsBytesArePublishedByName)
{
    TdxTreeList tree;
    QelTreelistColumn column(&tree);
    const char *const names[] = {
        "SecureReadByte1",  "SecureReadByte2",  "SecureWriteByte3", "SecureWriteByte4", "SecureReadByte5",
        "SecureWriteByte6", "SecureWriteByte7", "SecureWriteByte8", "SecureReadByte20", "SecureWriteByte21"};
    // Each property gets a different number, 1 to 10 in the order of rightsBytes, so two
    // properties wired to each other's byte would show up as swapped values.
    int value = 1;
    for (const char *name : names)
        ASSERT_TRUE(column.setProperty(name, value++)) << name;
    // The extra bytes are not among the names written and keep their default of 20.
    EXPECT_EQ(rightsBytes(column), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 20}));
    // 0x120 is 288; only its low eight bits, 0x20 or 32, are kept, without an error.
    column.setProperty("SecureReadByte1", 0x120); // one byte
    EXPECT_EQ(column.GetSecureReadByte1(), 0x20);
    // property() gives an invalid variant for an undeclared name, while an empty string or a zero
    // is still valid. This checks that the names exist, not what they hold.
    for (const char *name : {"QelKey", "MaxChar", "QelIsDefaultCol", "SecurID", "ReadOnly", "DisableFilter",
                             "QelFormulaName", "HideAllInFilter", "NeedTranslate", "LookupQelKey"})
        EXPECT_TRUE(column.property(name).isValid()) << name;
    column.setProperty("DisableFilter", true);
    EXPECT_TRUE(column.DisableFilter());
}

TEST(QelTreelistColumn, AssignCopiesTheSetOnlyFromTypedColumns)
{
    TdxTreeList tree;
    // Columns on the stack are declared after the tree and so destroyed before it, while the tree
    // they were given still exists.
    QelTreelistColumn source(&tree);
    source.Caption = "Name";
    source.QelKey = "ELEMENT_NAME";
    source.SecurID = 12;
    source.MaxChar = 80;
    source.SetQelIsDefaultCol(true);
    // The numbers differ from the defaults and, among bytes 1 to 8, from one another, so a byte
    // that was left out or copied into the wrong place is noticed.
    source.SecureReadByte1 = TSecureByte1Op(3);
    source.SecureReadByte2 = TSecureByte2Op(4);
    source.SecureWriteByte3 = TSecureByte3Op(5);
    source.SecureWriteByte4 = TSecureByte4Op(6);
    source.SecureReadByte5 = TSecureByte5Op(7);
    source.SecureWriteByte6 = TSecureByte6Op(8);
    source.SecureWriteByte7 = TSecureByte7Op(9);
    source.SecureWriteByte8 = TSecureByte8Op(10);
    source.SecureReadByte20 = TSecureByte20Op(1);
    source.SecureWriteByte21 = TSecureByte21Op(2);
    source.ExtraSecureByte1 = 11;
    source.ExtraSecureByte2 = 12;
    source.QelFormulaName = "NAME";
    source.SetNeedTranslate(true);
    source.LookupQelKey = "LOOKUP";

    // A derived class as target shows that Assign goes by family membership and does not ask for
    // the same class on both sides.
    DerivedTypedColumn target(&tree);
    target.Assign(source);
    EXPECT_EQ(target.Caption, "Name");
    EXPECT_EQ(target.QelKey, "ELEMENT_NAME");
    EXPECT_EQ(target.SecurID, 12);
    EXPECT_EQ(target.MaxChar, 80);
    EXPECT_TRUE(target.QelIsDefaultCol());
    // Bytes 20 and 21, the formula name and the host hooks stay.
    EXPECT_EQ(rightsBytes(target), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 31, 31, 11, 12}));
    EXPECT_TRUE(target.QelFormulaName.isEmpty());
    EXPECT_FALSE(target.GetNeedTranslate());
    EXPECT_TRUE(target.LookupQelKey.isEmpty());

    // From a column outside the family only the platform's settings come over.
    TdxTreeListColumn plain(&tree);
    plain.Caption = "Plain";
    // The second Assign overwrites the caption but must not reset the typed set that came from the
    // first one.
    target.Assign(plain);
    EXPECT_EQ(target.Caption, "Plain");
    EXPECT_EQ(target.QelKey, "ELEMENT_NAME");
    EXPECT_EQ(target.SecurID, 12);
    EXPECT_EQ(target.GetSecureReadByte1(), 3);
}

TEST(QelTreelistColumn, DefaultColumnIsUniqueOnlyAtDesignTime)
{
    TdxTreeList tree;
    auto *a = new QelTreelistColumn(&tree);
    auto *plain = new TdxTreeListColumn(&tree);
    auto *b = new DerivedTypedColumn(&tree);
    a->SetQelIsDefaultCol(true);
    b->SetQelIsDefaultCol(true);
    EXPECT_TRUE(a->QelIsDefaultCol()); // run time: both keep it
    EXPECT_TRUE(b->QelIsDefaultCol());

    // The flag is cleared first because setting it to the value it already has does nothing, and
    // the next call has to be a real change.
    b->SetQelIsDefaultCol(false);
    // Design mode is set on b alone. It is the column being written that decides whether the
    // others lose the flag; a is cleared although it is not designing itself.
    b->Designing = true;
    b->SetQelIsDefaultCol(true);
    EXPECT_FALSE(a->QelIsDefaultCol());
    EXPECT_TRUE(b->QelIsDefaultCol());
    // Writing the current value clears nothing.
    a->SetQelIsDefaultCol(true);
    // a is not designing, so its write above left b set. This call therefore changes nothing and a
    // keeps its flag, even though b is in design mode.
    b->SetQelIsDefaultCol(true);
    EXPECT_TRUE(a->QelIsDefaultCol());

    // Unlike the setter, this clears the flag whether or not a column is designing, and passes
    // over the platform column standing between the two.
    ClearQelDefaultColumns(&tree);
    EXPECT_FALSE(a->QelIsDefaultCol());
    EXPECT_FALSE(b->QelIsDefaultCol());
    // A null tree is accepted and does nothing.
    ClearQelDefaultColumns(nullptr);
    // Passing the tree to the constructor was enough to add the three columns to it.
    EXPECT_EQ(tree.ColumnCount(), 3);
    EXPECT_FALSE(IsQelTreeListColumn(plain));
}

TEST(QelTreelistColumn, FamilyTestAndClassesByName)
{
    TdxTreeList tree;
    TdxTreeListColumn plain(&tree);
    QelTreelistColumn base(&tree);
    DerivedTypedColumn derived(&tree);
    EXPECT_FALSE(IsQelTreeListColumn(&plain));
    EXPECT_FALSE(IsQelTreeListColumn(nullptr));
    EXPECT_TRUE(IsQelTreeListColumn(&base));
    EXPECT_TRUE(IsQelTreeListColumn(&derived));

    // Registering twice must be harmless and leave one entry for the class.
    RegisterQelColumnClasses();
    RegisterQelColumnClasses();
    EXPECT_EQ(RegisteredColumnClasses().count("QelTreelistColumn"), 1);
    // The name is matched without regard to case, while ClassName gives the registered spelling.
    // The new column is appended as the tree's last one.
    TdxTreeListColumn *made = CreateColumnOfClass("qeltreelistcolumn", &tree);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "QelTreelistColumn");
    EXPECT_EQ(made->TreeList(), &tree);
    EXPECT_EQ(tree.Columns(tree.ColumnCount() - 1), made);
    // An unknown name and a missing tree both give null instead of a column.
    EXPECT_EQ(CreateColumnOfClass("NoSuchColumn", &tree), nullptr);
    EXPECT_EQ(CreateColumnOfClass("QelTreelistColumn", nullptr), nullptr);
}

// ---------------------------------------------------------------- text editor

class TextEditorLimit : public ::testing::Test
{
protected:
    // Must stay above the editor: members are built in this order and destroyed in reverse, so the
    // editor's host exists for the editor's whole life.
    QWidget host;
    QelInplaceTreelistEdit editor{&host};
    testsupport::BeepCounter beeps;

    // The cast is unchecked and relies on the editor's widget being a QPlainTextEdit.
    QPlainTextEdit *edit() { return static_cast<QPlainTextEdit *>(editor.Widget()); }
    void start(int limit, const QString &text)
    {
        // The limit goes in before the text because SetText cuts to the limit in force at that
        // moment. The caret ends up behind the text, so what a test types next is appended.
        editor.SetMaxLength(limit);
        editor.SetText(text);
        host.show();
        editor.Widget()->setFocus();
        edit()->moveCursor(QTextCursor::End);
    }
    void paste(const QString &text)
    {
        // Overwrites the system clipboard, so each test has to set its own content before pasting.
        QApplication::clipboard()->setText(text);
        edit()->paste();
    }
};

TEST_F(TextEditorLimit, TypedCharactersCountUtf8Bytes)
{
    struct Case {
        int limit;
        QString text;
        QString typed;
        QString expected;
        int beeps;
    };
    // The euro sign takes three bytes and e acute two. Two euro signs fill a limit of 6, so even
    // "a" is refused; "ab" with e acute makes 4, which fits a limit of 4 but not 3. A limit of 0
    // means no limit.
    const Case cases[] = {
        {5, "abcde", "f", "abcde", 1},
        {5, "abcd", "f", "abcdf", 0},
        {6, QStringLiteral("\u20ac\u20ac"), "a", QStringLiteral("\u20ac\u20ac"), 1},
        {6, QStringLiteral("\u20ac\u20ac"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac\u20ac"), 1},
        {4, "ab", QStringLiteral("\u00e9"), QStringLiteral("ab\u00e9"), 0},
        {3, "ab", QStringLiteral("\u00e9"), "ab", 1},
        {0, QString(200, 'x'), "y", QString(200, 'x') + "y", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " + " + c.typed.toStdString());
        start(c.limit, c.text);
        // Reset after start, so that the count covers the typing alone.
        beeps.count = 0;
        typeIntoTypedColumn(editor.Widget(), c.typed);
        EXPECT_EQ(editor.Text(), c.expected);
        EXPECT_EQ(beeps.count, c.beeps);
    }
}

TEST_F(TextEditorLimit, TypingOverASelectionCountsItAsRemoved)
{
    start(5, "abcde");
    // textCursor() returns a copy; moving it has no effect on the widget until setTextCursor hands
    // it back.
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
    // The selected "e" is taken off before the new byte is added: 5 - 1 + 1 is 5, which still
    // fits.
    QTest::keyClicks(editor.Widget(), "x");
    EXPECT_EQ(editor.Text(), "abcdx");
    // A two-byte character does not fit over a one-byte selection.
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
    // Here 5 - 1 + 2 would be 6, so the character is refused and the selected "a" stays as well.
    typeIntoTypedColumn(editor.Widget(), QStringLiteral("\u00e9"));
    EXPECT_EQ(editor.Text(), "abcdx");
    // One beep for both steps together, which means that typing "x" over the selection was silent.
    EXPECT_EQ(beeps.count, 1);
}

TEST_F(TextEditorLimit, PastedTextIsCutWithoutSplittingCharacters)
{
    // In an empty editor the paste is cut to its first four bytes, and one beep reports the loss.
    start(4, QString());
    paste("0123456789");
    EXPECT_EQ(editor.Text(), "0123");
    EXPECT_EQ(beeps.count, 1);

    start(4, "a");
    beeps.count = 0;
    paste(QStringLiteral("\u00e9\u00e9")); // a + 4 bytes: the second character does not fit
    // The result has three bytes, one under the limit: the free byte is left unused rather than
    // filled with half a character.
    EXPECT_EQ(editor.Text(), QStringLiteral("a\u00e9"));
    EXPECT_EQ(beeps.count, 1);

    // A cut by bytes or by QString units would leave a broken piece of the pair; the character is
    // dropped whole.
    start(3, QString());
    beeps.count = 0;
    paste(QStringLiteral("\U0001F600")); // four bytes in a surrogate pair: nothing fits
    EXPECT_EQ(editor.Text(), QString());
    EXPECT_EQ(beeps.count, 1);

    start(0, QString());
    beeps.count = 0;
    paste(QString(1000, 'z'));
    EXPECT_EQ(editor.Text().size(), 1000);
    EXPECT_EQ(beeps.count, 0);
}

TEST_F(TextEditorLimit, CutTextGetsTheSavedSelectionBack)
{
    // The limit applies to the whole text, not just to the pasted part. Pasting at position 2 of
    // "axbc" makes "ax123456bc", and cutting that to six bytes leaves "ax1234", so the old "bc" is
    // lost too. The caret returns to 2, where it stood after the accepted "x", not to the end of
    // the pasted digits.
    start(6, "abc");
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(1);
    edit()->setTextCursor(cursor);
    QTest::keyClicks(editor.Widget(), "x"); // accepted: the selection after it is saved
    ASSERT_EQ(editor.Text(), "axbc");
    paste("123456");
    EXPECT_EQ(editor.Text(), "ax1234");
    EXPECT_EQ(edit()->textCursor().position(), 2);
    EXPECT_EQ(beeps.count, 1);
}

TEST_F(TextEditorLimit, ProgramTextAndLoadingAreNotChecked)
{
    start(3, "abcdef"); // the program's text is cut to the limit silently
    EXPECT_EQ(editor.Text(), "abc");
    EXPECT_EQ(beeps.count, 0);
    // While Loading is set the limit is not applied: the text grows to seven bytes under a limit
    // of 3, without a beep.
    editor.Loading = true;
    edit()->insertPlainText("defg");
    EXPECT_EQ(editor.Text(), "abcdefg");
    EXPECT_EQ(beeps.count, 0);
}

// Adds a node holding "ab" to the tree, reaches it by keys and opens the column's editor on it by F2:
// the editor, or null with a failure.
QelInplaceTreelistEdit *editNewNode(TdxTreeList &tree, TdxTreeListNode *&node)
{
    // The node is handed back through the reference, because callers read the posted text from it
    // after the editor has closed.
    node = tree.Add();
    node->SetStrings(0, "ab");
    if (!testsupport::keyToCell(tree, node, 0, testsupport::keysToView(tree))) {
        ADD_FAILURE() << "no key reached the node";
        return nullptr;
    }
    // The key goes to the tree's view, not to the tree widget itself.
    QTest::keyClick(tree.View(), Qt::Key_F2);
    if (!tree.Editing()) {
        ADD_FAILURE() << "the editor did not open";
        return nullptr;
    }
    // The editor stays with the tree and is valid only while the edit is open; callers must not
    // use it after Return has closed it.
    auto *editor = dynamic_cast<QelInplaceTreelistEdit *>(tree.InplaceEditor());
    EXPECT_NE(editor, nullptr);
    return editor;
}

TEST(QelTreelistColumnEditing, TreeListEditsThroughTheTextEditorWithItsLimit)
{
    testsupport::BeepCounter beeps;
    TdxTreeList tree;
    auto *column = new QelTreelistColumn(&tree);
    // The limit and the editing option are set before F2, as the editor takes its limit from the
    // column when it opens.
    column->EditLimit = 4;
    tree.SetOptions(tree.Options() | aoEditing);
    tree.show();
    TdxTreeListNode *node = nullptr;
    QelInplaceTreelistEdit *editor = editNewNode(tree, node);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->MaxLength(), 4);
    QWidget *widget = editor->Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    widget->setFocus();
    static_cast<QPlainTextEdit *>(widget)->moveCursor(QTextCursor::End);
    // "ab" has two bytes and e acute brings them to the limit of 4, so "z" is refused with the one
    // expected beep.
    typeIntoTypedColumn(widget, QStringLiteral("\u00e9z"));
    EXPECT_EQ(editor->Text(), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(beeps.count, 1);
    QTest::keyClick(widget, Qt::Key_Return); // goes on to the tree list, which posts the edit
    // The editor is closed now, so the remaining check reads the node instead of the editor.
    EXPECT_EQ(tree.InplaceEditor(), nullptr);
    EXPECT_EQ(node->Strings(0), QStringLiteral("ab\u00e9"));
}

// A single-line column's editor drops a line end after a pasted text and refuses an inner one with a
// beep, keeping its text, caret and editor; a column of several lines takes it as pasted. Both end in
// the node's cell.
TEST(QelTreelistColumnEditing, SingleLineCellsRefuseAPastedLineBreakOthersTakeIt)
{
    struct Case {
        const char *name;
        QString pasted;
        // Null and empty differ here: QString() marks a refused paste, while "" marks one that is
        // accepted with nothing left of it, as with a CR LF alone.
        QString oneLine; // what a single-line cell takes; null: refused
    };
    // One line end at the very end is dropped, and CR LF counts as one. With "xy\n\n" or "xy\n\r"
    // a second line end remains after that, which makes the paste count as having an inner break,
    // so it is refused.
    const Case cases[] = {
        {"LF", "x\ny", QString()},
        {"CR", "x\ry", QString()},
        {"CR LF alone", "\r\n", ""},
        {"trailing LF", "xy\n", "xy"},
        {"trailing CR LF", "xy\r\n", "xy"},
        {"trailing CR", "xy\r", "xy"},
        {"trailing separator", QStringLiteral("xy\u2028"), "xy"},
        {"two trailing LF", "xy\n\n", QString()},
        {"LF CR", "xy\n\r", QString()},
        {"leading LF", "\nxy", QString()},
        {"line separator", QStringLiteral("x\u2028y"), QString()},
        {"paragraph separator", QStringLiteral("x\u2029y"), QString()},
        {"one line", "x y", "x y"},
        {"tab", "x\ty", "x\ty"},
    };
    for (const bool singleLine : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (singleLine ? " single-line" : " multi-line"));
            // The counter and the tree are new in each round, so beeps and cell text cannot carry
            // over from another case.
            testsupport::BeepCounter beeps;
            TdxTreeList tree;
            auto *column = new QelTreelistColumn(&tree);
            // Set before the editor opens, which takes the setting over from its column.
            column->SingleLine = singleLine;
            tree.SetOptions(tree.Options() | aoEditing);
            tree.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
            TdxTreeListNode *node = nullptr;
            QelInplaceTreelistEdit *editor = editNewNode(tree, node);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->SingleLine(), singleLine);
            QWidget *widget = editor->Widget();
            widget->setFocus();
            auto *plain = static_cast<QPlainTextEdit *>(widget);
            // Start and one step to the right put the caret between "a" and "b", so that text lost
            // or moved on either side is noticed.
            plain->moveCursor(QTextCursor::Start);
            QTest::keyClick(widget, Qt::Key_Right);
            QApplication::clipboard()->setText(c.pasted);
            // Pastes by the key combination, so the widget's key handling is part of the test,
            // unlike a direct call of paste().
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
            const bool refused = singleLine && c.oneLine.isNull();
            // The plain-text edit gives every line end (CR, CR LF, the separators) back as one LF.
            QString taken = singleLine ? c.oneLine : c.pasted;
            // CR LF has to be replaced before the single CR; the other way round "xy\r\n" would
            // turn into two line ends.
            taken.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            taken.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
            // For "xy\n" a single-line cell shows "axyb", and a multi-line one keeps the line end
            // between "y" and "b".
            const QString shown = refused ? QStringLiteral("ab") : "a" + taken + "b";
            EXPECT_EQ(editor->Text(), shown);
            EXPECT_EQ(beeps.count, refused ? 1 : 0);
            ASSERT_EQ(tree.InplaceEditor(), editor) << "the editor stays open";
            QTest::keyClicks(widget, "!"); // the caret stayed where the paste went
            // The mark shows where the caret is: right after the pasted text, or still behind "a"
            // when the paste was refused.
            const QString posted = refused ? QStringLiteral("a!b") : "a" + taken + "!b";
            EXPECT_EQ(editor->Text(), posted);
            // Return posts the edit in the multi-line column too, instead of adding a line to the
            // text.
            QTest::keyClick(widget, Qt::Key_Return);
            EXPECT_EQ(tree.InplaceEditor(), nullptr);
            EXPECT_EQ(node->Strings(0), posted);
        }
}

} // namespace

#include "QelColumnsTest.moc"
