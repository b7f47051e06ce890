/*
 * Tests a column that can act as text, currency, date, number, check box, data field, popup button
 * or hours, one kind at a time. The kind is a column setting, but an event can decide it per node,
 * and it selects both the display rule and the inplace editor class. The tests set a kind, then
 * compare the shown text, the created editor or the text stored after editing. Others cover the
 * settings around the kinds: popup sizes, button area, hint, copying and the key that presses the
 * button. Editors take locale, bounds and check texts from the column they are built on.
 */
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include "columns/typed/QelColumnsMultyType.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"

#include "tests/support/CellKeys.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QCheckBox>
#include <QTest>

namespace
{
// Creates the column by its class name, as the column factory does for any registered class. The
// cast gives null when the factory yields nothing or another type, which is why callers assert the
// result before using it.
QelTreeListMultyTypeColumn *newColumn(TdxTreeList &tree)
{
    return dynamic_cast<QelTreeListMultyTypeColumn *>(
        CreateColumnOfClass("QelTreeListMultyTypeColumn", &tree));
}

TEST(QelTreeListMultyTypeColumn, CreationDefaultsAndPublishedNames)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->property("QelMultyTypeColumnType").toInt(), int(pmtText));
    EXPECT_EQ(column->DecimalPlaces, 2);
    EXPECT_EQ(column->DropDownRows, 7);
    EXPECT_TRUE(column->ImmediateDropDown);
    EXPECT_TRUE(column->DrawFirstLineOnly);
    // 16397 is 0x4000 + 13, the Ctrl bit with the Enter key; the button test at the end of the
    // file presses exactly this combination.
    EXPECT_EQ(column->ClickKey, 16397);
    EXPECT_EQ(column->PopupHeight(), 100);
    EXPECT_EQ(column->PopupWidth(), 100);
    EXPECT_TRUE(column->PopupSizable);
    // The hours kind brings its own settings, which exist on the column whatever kind is active.
    EXPECT_EQ(column->SeperateChar, QChar(u','));
    EXPECT_TRUE(column->ShowDays());
    EXPECT_EQ(column->ValueChecked(), QStringLiteral("True"));
    EXPECT_EQ(column->ValueUnchecked(), QStringLiteral("False"));
    EXPECT_TRUE(column->NoSorting);
    EXPECT_TRUE(column->AlwaysShowHint);
    EXPECT_FALSE(column->DatePartOnly());
    EXPECT_EQ(column->GetSecureReadByte2(), 7);
    EXPECT_EQ(column->GetExtraSecureByte1(), 20);
    // inherits() asks Qt's meta-object by class name, so the date column must be a declared
    // QObject ancestor and not merely a C++ base.
    EXPECT_TRUE(column->inherits("QelTreeListDateColumn"));
    EXPECT_NE(dynamic_cast<IQelColumnCustomDraw *>(column), nullptr);
    column->SetItems({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(column->property("Items").toStringList().size(), 2);
}

TEST(QelTreeListMultyTypeColumn, DisplayByKindInBothLocales)
{
    // Text and currency pass through unformatted, even in the comma locale. A check value is
    // matched without regard to case and replaced by the column's own text, so tRUE shows as True,
    // and a value matching neither text shows nothing. For hours, 450 / 60 = 7.50.
    const struct {
        const char *name;
        bool comma;
        TQelMultyTypeColumnType kind;
        const char *value, *shown;
    } cases[] = {
        {"text unchanged", false, pmtText, "2024-01-31", "2024-01-31"},
        {"currency unchanged", true, pmtCurrency, "1.5", "1.5"},
        {"date kept whole is a short date", false, pmtDate, "2024-03-05 10:00:00", "03/05/2024"},
        {"unknown date stays", false, pmtDate, "?", "?"},
        {"empty date stays", false, pmtDate, "", ""},
        {"check in other case shows the exact text", false, pmtCheck, "tRUE", "True"},
        {"unchecked", false, pmtCheck, "FALSE", "False"},
        {"grayed check shows nothing", false, pmtCheck, "maybe", ""},
        {"hours", false, pmtHours, "450#480", "7.50 h"},
        {"hours comma", true, pmtHours, "450#480", "7,50 h"},
        {"zero hours hidden", false, pmtHours, "0#480", ""},
    };
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    // The column is created with days shown; without this the hours cases would come out in days.
    column->SetShowDays(false);
    for (const auto &c : cases) {
        column->SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column->SetQelMultyTypeColumnType(c.kind);
        EXPECT_EQ(column->GetDisplayValue(nullptr, QString::fromUtf8(c.value)), QString::fromUtf8(c.shown))
            << c.name;
    }
}

TEST(QelTreeListMultyTypeColumn, KindEventDecidesNodeKindAndEditorClass)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    QWidget parent;
    // No event is set yet, so the column's own kind alone decides the editor.
    column->SetQelMultyTypeColumnType(pmtCheck);
    EXPECT_NE(dynamic_cast<QelInplaceTreeListMultyTypeCheckEdit *>(column->CreateInplaceEdit(&parent).get()),
              nullptr);
    const struct {
        TQelMultyTypeColumnType kind;
        bool (*isExpected)(TdxInplaceEdit *);
    } cases[] = {
        {pmtText, [](TdxInplaceEdit *e) { return dynamic_cast<QelInplaceTreelistEdit *>(e) != nullptr; }},
        {pmtCurrency,
         [](TdxInplaceEdit *e) {
             // The second cast rules out the numeric editor, so the currency case cannot pass with
             // the numeric kind's class.
             return dynamic_cast<QelInplaceTreeListMultyTypeCurrencyEdit *>(e) != nullptr &&
                    dynamic_cast<QelInplaceTreeListMultyTypeNumericEdit *>(e) == nullptr;
         }},
        {pmtDate, [](TdxInplaceEdit *e) { return dynamic_cast<QelInplaceTreeListDateEdit *>(e) != nullptr; }},
        {pmtNumeric,
         [](TdxInplaceEdit *e) {
             return dynamic_cast<QelInplaceTreeListMultyTypeNumericEdit *>(e) != nullptr;
         }},
        {pmtDatafield,
         [](TdxInplaceEdit *e) {
             return dynamic_cast<QelInplaceTreeListMultyTypeDatafieldEdit *>(e) != nullptr;
         }},
        {pmtPopup,
         [](TdxInplaceEdit *e) {
             return dynamic_cast<QelInplaceTreeListMultyTypeButtonEdit *>(e) != nullptr;
         }},
        {pmtHours,
         [](TdxInplaceEdit *e) { return dynamic_cast<QelInplaceTreeListMultyTypeHourEdit *>(e) != nullptr; }},
        {pmtCheck,
         [](TdxInplaceEdit *e) {
             return dynamic_cast<QelInplaceTreeListMultyTypeCheckEdit *>(e) != nullptr;
         }},
    };
    // A non-null marker that is compared but never dereferenced. It can only become null through
    // the event, which proves that the event ran and was given the null node.
    TdxTreeListNode *asked = reinterpret_cast<TdxTreeListNode *>(1);
    for (const auto &c : cases) {
        // The event wins over the column's own kind: the column still stands on pmtCheck when the
        // first case answers pmtText.
        column->OnGetQelTreeListMultyType = [&](QelTreeListMultyTypeColumn *, TdxTreeListNode *node) {
            asked = node;
            return c.kind;
        };
        auto edit = column->CreateInplaceEdit(&parent);
        EXPECT_TRUE(c.isExpected(edit.get())) << int(c.kind);
        EXPECT_EQ(asked, nullptr);
        // The kind answered by the event is also written back to the column, so it stays in force
        // after the editor is created.
        EXPECT_EQ(column->property("QelMultyTypeColumnType").toInt(), int(c.kind));
    }
}

TEST(QelTreeListMultyTypeColumn, ToggleComparesWithCaseAndRaisesTheEvent)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    QString toggled;
    TdxCheckBoxState state = cbsGrayed;
    column->OnToggleClick = [&](QObject *, const QString &text, TdxCheckBoxState s) {
        toggled = text;
        state = s;
    };
    QWidget parent;
    QelInplaceTreeListMultyTypeCheckEdit edit(&parent, *column);
    // Toggling compares with case, unlike the display. "true" is not the checked text, so it is
    // treated like any other value and becomes True; only the exact True turns into False.
    const struct {
        const char *start, *after;
    } cases[] = {{"maybe", "True"}, {"true", "True"}, {"True", "False"}, {"False", "True"}};
    for (const auto &c : cases) {
        edit.SetText(QString::fromUtf8(c.start));
        edit.Toggle();
        EXPECT_EQ(edit.Text(), QString::fromUtf8(c.after)) << c.start;
        EXPECT_EQ(toggled, QString::fromUtf8(c.after)) << c.start;
        // The event must report the state that belongs to the new text, not the one before the
        // toggle.
        EXPECT_EQ(state, column->CheckState(edit.Text()));
    }
    edit.SetText(QStringLiteral("other"));
    EXPECT_EQ(edit.CheckBox()->checkState(), Qt::PartiallyChecked);
    // Set after the editor was built and still obeyed, so the editor asks the column at the moment
    // of toggling.
    column->ReadOnly = true;
    edit.Toggle();
    EXPECT_EQ(edit.Text(), QStringLiteral("other"));
}

TEST(QelTreeListMultyTypeColumn, NumericEditorKeepsWholeNumbersInRange)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    // Whole numbers outside the bounds are moved to the nearest one: 25 becomes 10. An empty text
    // counts as 0 and is then raised to the minimum 1. Equal bounds of 0 mean no limit, so 12345
    // stays. A fraction is refused rather than cut, but a fractional bound is cut: -3 goes to 1.5
    // and is stored as 1.
    const struct {
        bool comma;
        double min, max;
        const char *typed, *stored; // nullptr: refused, the text stays
    } cases[] = {
        {false, 1, 10, "25", "10"},      {false, 1, 10, "abc", nullptr}, {false, 1, 10, "", "1"},
        {false, 1, 10, "7.9", nullptr},  {true, 1, 10, "7,9", nullptr},  {false, 0, 0, "", "0"},
        {false, 0, 0, "12345", "12345"}, {false, 1.5, 10, "-3", "1"},    {true, 0, 0, "1.234", "1234"},
    };
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    QWidget parent;
    for (const auto &c : cases) {
        column->SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column->MinValue = c.min;
        column->MaxValue = c.max;
        // Built anew after the locale and the bounds are set, so nothing from the case before can
        // reach it.
        QelInplaceTreeListMultyTypeNumericEdit edit(&parent, *column);
        // A valid number is loaded first and then typed over, so that ValidateEdit judges a text
        // changed by the user and not just a loaded one.
        edit.SetText(QStringLiteral("2"));
        testsupport::typeOver(edit.Widget(), QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.ValidateEdit(), c.stored != nullptr) << c.typed;
        EXPECT_EQ(edit.Text(), QString::fromUtf8(c.stored ? c.stored : c.typed)) << c.typed;
    }
}

TEST(QelTreeListMultyTypeColumn, PopupSizesKeepToTheirMinimum)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    column->SetPopupHeight(140);
    column->SetPopupWidth(column->PopupHeight());
    EXPECT_EQ(column->PopupWidth(), 140);
    // A negative minimum is stored as 0. Raising the minimum above the current width lifts the
    // width with it, from 140 to 200, and a later smaller width is held at that minimum.
    column->SetPopupMinWidth(-5);
    EXPECT_EQ(column->PopupMinWidth(), 0);
    column->SetPopupMinWidth(200);
    EXPECT_EQ(column->PopupWidth(), 200);
    column->SetPopupWidth(50);
    EXPECT_EQ(column->PopupWidth(), 200);
}

TEST(QelTreeListMultyTypeColumn, AssignCopiesItemsAndCheckTextsButNotKeyRights)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *source = newColumn(tree);
    QelTreeListMultyTypeColumn *target = newColumn(tree);
    ASSERT_TRUE(source && target);
    // The event hands out a pointer to this list, so the list must outlive every call of the
    // handler.
    QStringList eventItems{QStringLiteral("from event")};
    source->SetItems({QStringLiteral("own")});
    source->OnGetQelTreeListMultyItems = [&](QelTreeListMultyTypeColumn *, TdxTreeListNode *) {
        return &eventItems;
    };
    source->SetValueChecked(QStringLiteral("Yes"));
    source->SetValueUnchecked(QStringLiteral("No"));
    source->SetButtonOnly(true);
    source->QelKey = QStringLiteral("key");
    source->SecurID = 9;
    // The copy takes the items the event supplies, not the source's own list. The key and the
    // rights id stay at the target's defaults, so a copied column does not take over the access
    // settings of its source.
    target->Assign(*source);
    EXPECT_EQ(target->Items(), eventItems);
    EXPECT_EQ(target->ValueChecked(), QStringLiteral("Yes"));
    EXPECT_EQ(target->ValueUnchecked(), QStringLiteral("No"));
    EXPECT_TRUE(target->ButtonOnly());
    EXPECT_TRUE(target->QelKey.isEmpty());
    EXPECT_EQ(target->SecurID, 0);
    // Resets the copied check texts and the button flag, which shows that Assign changed the
    // values and not the defaults behind them.
    target->RestoreDefaults();
    EXPECT_EQ(target->ValueChecked(), QStringLiteral("True"));
    EXPECT_FALSE(target->ButtonOnly());
}

TEST(QelTreeListMultyTypeColumn, ButtonAreaAndHint)
{
    TdxTreeList tree;
    QelTreeListMultyTypeColumn *column = newColumn(tree);
    ASSERT_NE(column, nullptr);
    const QRect cell(0, 0, 200, 20);
    // The button sits at the right edge: x = 199 is the last pixel of the 200 wide cell and lies
    // on it, x = 10 does not. In the default style it also needs the last argument to be true;
    // sbAlways drops that condition.
    EXPECT_FALSE(column->ShowEditButtonAt(cell, 10, 10, true));
    EXPECT_TRUE(column->ShowEditButtonAt(cell, 199, 10, true));
    EXPECT_FALSE(column->ShowEditButtonAt(cell, 199, 10, false));
    column->SetShowButtonStyle(sbAlways);
    EXPECT_TRUE(column->ShowEditButtonAt(cell, 199, 10, false));
    // With ButtonOnly the whole cell counts as the button, so x = 10 now hits it. sbNone still
    // wins over this setting.
    column->SetButtonOnly(true);
    EXPECT_TRUE(column->ShowEditButtonAt(cell, 10, 10, false));
    column->SetShowButtonStyle(sbNone);
    EXPECT_FALSE(column->ShowEditButtonAt(cell, 10, 10, true));
    QString hint;
    // The kind was never set here, yet a text in duration form gets the duration hint: 1000
    // minutes at 480 a day start with 2 days.
    column->GetHintText(QStringLiteral("1000#480"), hint);
    EXPECT_TRUE(hint.startsWith(QStringLiteral("2"))) << hint.toStdString();
    // The variable still holds the previous hint, so the call has to overwrite it with the
    // unreadable text.
    column->GetHintText(QStringLiteral("x#480"), hint);
    EXPECT_EQ(hint, QStringLiteral("x#480"));
}
} // namespace

// The popup kind's button by its ClickKey, from the rows (the editor opens) and in the editor; a
// changed ClickKey takes over from Ctrl+Enter; another kind has no button to press.
TEST(QelTreeListMultyTypeColumn, ThePopupKindsButtonIsPressedByItsClickKey)
{
    // A click key is a key code with the modifier bit 0x4000 for Ctrl, so 0x4000 | 'B' is Ctrl+B.
    // The cases without a press matter as much: the modifier must match, the old key must stop
    // working, and the kind must have a button.
    const struct {
        const char *name;
        TQelMultyTypeColumnType kind;
        int clickKey;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } cases[] = {
        {"Ctrl+Enter, the default", pmtPopup, 16397, Qt::Key_Return, Qt::ControlModifier, true},
        {"Enter alone", pmtPopup, 16397, Qt::Key_Return, Qt::NoModifier, false},
        {"a changed key: Ctrl+B", pmtPopup, 0x4000 | 'B', Qt::Key_B, Qt::ControlModifier, true},
        {"a changed key: Ctrl+Enter no more", pmtPopup, 0x4000 | 'B', Qt::Key_Return, Qt::ControlModifier,
         false},
        {"a text kind has no button", pmtText, 16397, Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const bool open : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(open ? "in the editor, " : "on the rows, ") + c.name);
            TdxTreeList tree;
            // Without aoEditing the list would not open an editor on F2, and the second round
            // could not start.
            tree.SetOptions(tree.Options() | aoEditing);
            QelTreeListMultyTypeColumn *column = newColumn(tree);
            ASSERT_NE(column, nullptr);
            column->SetWidth(100);
            column->SetQelMultyTypeColumnType(c.kind);
            column->ClickKey = c.clickKey;
            int presses = 0;
            column->OnEditButtonClick = [&](TdxTreeListColumn *) { ++presses; };
            TdxTreeListNode *node = tree.Add();
            node->SetStrings(column->Index(), QStringLiteral("value"));
            tree.resize(200, 100);
            tree.show();
            // Key events go to a real window, so the test waits until it is on screen before
            // moving to the cell.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
            ASSERT_TRUE(testsupport::keyToCell(tree, node, column->Index(), testsupport::keysToView(tree)));
            QWidget *target = tree.View();
            if (open) {
                QTest::keyClick(target, Qt::Key_F2);
                ASSERT_TRUE(tree.Editing());
                // Once the editor is open it receives the keys, so the press has to go to its
                // widget and no longer to the view.
                target = tree.InplaceEditor()->Widget();
            }
            QTest::keyClick(target, c.key, c.modifiers);
            // Lets queued events run before counting, so that a delayed press is seen and an
            // unwanted one has time to appear.
            QTest::qWait(20);
            // Counted and not just flagged: a key handled by both the view and the editor would
            // press twice and fail here.
            EXPECT_EQ(presses, c.presses ? 1 : 0);
        }
    }
}
