/*
 * Tests the number columns of the tree list, for currency, spin and calculator values, together
 * with their inplace editors. For display, an amount arrives as formatted text, and the currency
 * column removes separators, hides zeros and colours by sign, both through the custom-draw
 * interface and in the painted cell. For editing, characters are filtered loosely while typing,
 * and the whole text is judged when the editor is left: a readable amount is brought within the
 * column's bounds, an unreadable one is refused and stays. Small helpers send key events straight
 * to a widget and search a painted image for red.
 */
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "columns/typed/QelColumnsNumber.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace
{
const QColor kBlack(0, 0, 0);

// Delivers the key press directly to the widget, so neither focus nor a visible window is needed.
// sendEvent works at once, so the effect can be checked right after the call, and the event may
// live on the stack.
bool sendNumberKey(QWidget *widget, int key, const QString &text = {},
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    return press.isAccepted();
}

// The key code is left unknown on purpose of the input: the character travels only in the event's
// text, and that is what the edit inserts or refuses.
void typeChar(QWidget *widget, QChar ch)
{
    sendNumberKey(widget, Qt::Key_unknown, QString(ch));
}

// Looks for nearly pure red, because the edges of drawn letters are blended with the background.
// Black, white and the greys between them never pass, as their three channels are equal.
bool hasRedPixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

TEST(QelTreeListCurrencyColumn, CreationSettingsAndNames)
{
    TdxTreeList tree;
    auto *column = dynamic_cast<QelTreeListCurrencyColumn *>(
        CreateColumnOfClass(QStringLiteral("QelTreeListCurrencyColumn"), &tree));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->HideZero);
    EXPECT_TRUE(column->Thousands());
    EXPECT_FALSE(column->TurnRedOnNegative);
    EXPECT_FALSE(column->TurnRedOnPositive);
    EXPECT_TRUE(column->QelCurrencyConversion);
    EXPECT_DOUBLE_EQ(column->MaxValue, 9999999999999.99);
    // The default range is symmetric, so negative amounts can be entered without setting a minimum
    // first.
    EXPECT_DOUBLE_EQ(column->MinValue, -column->MaxValue); // a negative amount is an amount
    EXPECT_TRUE(column->NumericSort);
    EXPECT_FALSE(column->DisableFilter());
    EXPECT_EQ(column->Alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(column->HeaderAlignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(column->GetSecureReadByte2(), 7);
    EXPECT_EQ(column->GetExtraSecureByte1(), 20);
    EXPECT_NE(dynamic_cast<IQelColumnCustomDraw *>(static_cast<TdxTreeListColumn *>(column)), nullptr);
    EXPECT_TRUE(IsQelTreeListColumn(column));
    // property() returns an invalid value for a name that is not declared, so this guards the
    // published names that code may use as strings.
    for (const char *name :
         {"HideZero", "Thousands", "TurnRedOnNegative", "TurnRedOnPositive", "QelCurrencyConversion",
          "DecimalPlaces", "DisableFilter", "QelKey", "SecureWriteByte21"})
        EXPECT_TRUE(column->property(name).isValid()) << name;
}

TEST(QelTreeListNumberColumns, AssignCopiesKeyAndRightsOnlyFromTypedColumns)
{
    TdxTreeList tree;
    QelTreelistColumn typed(&tree);
    typed.QelKey = "COST";
    typed.SecureWriteByte3 = TSecureByte3Op(4);
    typed.SecureReadByte20 = TSecureByte20Op(2);
    QelTreeListCurrencyColumn other(&tree);
    other.QelKey = "OTHER";
    other.DecimalPlaces = 4;

    QelTreeListCurrencyColumn target(&tree);
    target.Assign(other);
    // The key is copied by the type of the source, not of the target: two currency columns do not
    // pass it on, while a QelTreelistColumn does. Ordinary settings such as the decimal places are
    // copied either way.
    EXPECT_TRUE(target.QelKey.isEmpty()); // same class, but not a base-derived column
    EXPECT_EQ(target.DecimalPlaces, 4);   // the platform copy ran
    // Assigned to the same target again, so the key that the first copy left empty must now be
    // filled.
    target.Assign(typed);
    EXPECT_EQ(target.QelKey, "COST");
    EXPECT_EQ(target.GetSecureWriteByte3(), 4);
    EXPECT_EQ(target.GetSecureReadByte20(), 31);

    // The spin and calculator columns have to follow the same copy rule as the currency column.
    QelTreeListSpinColumn spin(&tree);
    spin.Assign(typed);
    EXPECT_EQ(spin.QelKey, "COST");
    QelTreeListCalcColumn calc(&tree);
    calc.Assign(typed);
    EXPECT_EQ(calc.QelKey, "COST");
}

// One cell text with the column settings applied to it. shown and red are the expected text and
// whether the font ends up red.
struct CurrencyCase {
    const char *name;
    bool comma;
    int decimals;
    const char *text;
    bool hideZero, thousands, redNegative, redPositive;
    const char *shown;
    bool red;
};

TEST(QelTreeListCurrencyColumn, CellRuleHidesZeroRemovesSeparatorsAndColoursBySign)
{
    // Only a plain zero is hidden: a 0, alone or followed by the locale's decimal separator and at
    // most eleven zeros. A sign or a currency mark makes it an ordinary text, so -0.00 stays and
    // even counts as negative. With both colour flags on, positive amounts turn red too, unlike in
    // the hour column, while a visible zero keeps its colour.
    const CurrencyCase cases[] = {
        {"zero text hidden", false, 2, "0.00", true, true, false, false, "", false},
        {"zero text kept", false, 2, "0.00", false, true, false, false, "0.00", false},
        {"minus zero stays", false, 2, "-0.00", true, true, true, false, "-0.00", true},
        {"zero with currency stays", false, 2, "$0.00", true, true, false, false, "$0.00", false},
        {"no decimals", false, 0, "0", true, true, false, false, "", false},
        {"eleven zeros at most", false, 12, "0.00000000000", true, true, false, false, "", false},
        {"twelve zeros are no zero text", false, 12, "0.000000000000", true, true, false, false,
         "0.000000000000", false},
        {"thousands removed", false, 2, "1,234,567.50", true, false, false, false, "1234567.50", false},
        {"thousands kept", false, 2, "1,234.50", true, true, false, false, "1,234.50", false},
        {"negative red", false, 2, "-5.00", true, true, true, false, "-5.00", true},
        {"positive not red by negative rule", false, 2, "5.00", true, true, true, false, "5.00", false},
        {"both rules: negative", false, 2, "-5.00", true, true, true, true, "-5.00", true},
        {"both rules: positive", false, 2, "5.00", true, true, true, true, "5.00", true},
        {"zero text keeps colour", false, 2, "0.00", false, true, true, true, "0.00", false},
        {"empty ends the rule", false, 2, "", true, true, true, true, "", false},
        {"comma zero hidden", true, 2, "0,00", true, true, false, false, "", false},
        {"comma dot zero is no zero text", true, 2, "0.00", true, true, false, false, "0.00", false},
        {"comma thousands removed", true, 2, "1.234,50", true, false, false, false, "1234,50", false},
    };
    TdxTreeList tree;
    for (const CurrencyCase &c : cases) {
        // A new column for each case, so the event handler set below is not carried into the next
        // one.
        QelTreeListCurrencyColumn column(&tree);
        column.SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column.DecimalPlaces = c.decimals;
        column.HideZero = c.hideZero;
        column.SetThousands(c.thousands);
        column.TurnRedOnNegative = c.redNegative;
        column.TurnRedOnPositive = c.redPositive;

        // Through the custom-draw interface (CSV export, report links).
        QString text = c.text;
        QColor colour, fontColour = kBlack;
        QFont font;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool done = false;
        column.CustomDrawCell(nullptr, {}, nullptr, &column, text, colour, font, fontColour, alignment, done);
        EXPECT_EQ(text, c.shown) << c.name;
        EXPECT_EQ(fontColour == QColor(255, 0, 0), c.red) << c.name;
        // done stays false, which leaves the drawing of the changed text to the caller.
        EXPECT_FALSE(done) << c.name;

        // Through the screen step: the column's event sees the text without separators, before
        // the zero text is hidden.
        QString seen;
        // Records the text at the moment the event runs, which lies between the two text changes:
        // 1,234,567.50 without thousands arrives as 1234567.50, but 0.00 arrives even when the
        // cell ends up empty.
        column.OnCustomDrawCell = [&](TdxTreeListColumn *, QPainter &, const QRect &, TdxTreeListNode *, bool,
                                      bool, QString &t, QColor &, QFont &, QColor &, Qt::Alignment &,
                                      bool &) { seen = t; };
        // The painter needs a device to draw on; the image itself is not looked at.
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        // The first pass changed both, so they are reset; otherwise the second route would start
        // from a finished result and prove nothing.
        text = c.text;
        fontColour = kBlack;
        column.DoCustomDrawCell(painter, image.rect(), nullptr, false, false, text, colour, font, fontColour,
                                alignment, done);
        EXPECT_EQ(text, c.shown) << c.name;
        EXPECT_EQ(fontColour == QColor(255, 0, 0), c.red) << c.name;
        QString expectedSeen = c.text;
        // The thousands separator depends on the locale: a dot for the comma cases and a comma for
        // the others.
        if (!c.thousands)
            expectedSeen.remove(c.comma ? u'.' : u',');
        EXPECT_EQ(seen, expectedSeen) << c.name;
    }
}

TEST(QelTreeListCurrencyColumn, TreeListPaintsNegativeAmountsRed)
{
    TdxTreeList tree;
    auto *column = new QelTreeListCurrencyColumn(&tree);
    column->SetFormatSettings(testsupport::dotLocale());
    TdxTreeListNode *node = tree.Add();
    node->SetStrings(0, "-88,888.00");
    QFont big;
    big.setPixelSize(18);
    // The column's own font has to be released from the parent's for the size to count. Large
    // letters have solid strokes, so full red appears and not just blended edges.
    column->ParentFont = false;
    column->Font = big;
    auto paint = [&] {
        QImage image(200, 30, QImage::Format_ARGB32);
        // A new QImage has undefined content, so it is filled first; leftover pixels could
        // otherwise pass for red.
        image.fill(Qt::white);
        QPainter painter(&image);
        tree.DrawCell(painter, image.rect(), node, 0, false, false);
        // Painting must end before the image is returned, because the painter still refers to it.
        painter.end();
        return image;
    };
    // The same cell is painted before and after the flag is set, so the red can only come from the
    // rule.
    EXPECT_FALSE(hasRedPixels(paint()));
    column->TurnRedOnNegative = true;
    EXPECT_TRUE(hasRedPixels(paint()));
}

// A text, the cursor or selection in it and one key, with whether the key should go in.
struct CharCase {
    const char *name;
    bool comma;
    const char *text;
    int selStart, selLength; // selection; -1 puts the cursor at the end
    QChar key;
    bool accepted;
};

TEST(QelInplaceTreeListCurrencyEdit, TypedCharactersGoInWhenANumberTextMayHoldThem)
{
    // A key goes in when a number text of any form may hold it; the whole text is judged when the
    // editor is left, so that no refused key lets the digits after it make another number.
    const CharCase cases[] = {
        {"minus into empty", false, "", -1, 0, u'-', true},
        {"minus into all selected", false, "12", 0, 2, u'-', true},
        {"second decimal", false, "1.2", -1, 0, u'3', true},
        {"a decimal past the places", false, "1.23", -1, 0, u'4', true},
        {"letter refused", false, "1", -1, 0, u'a', false},
        {"slash refused", false, "1", -1, 0, u'/', false},
        {"exponent", false, "12", -1, 0, u'e', true},
        {"thousand separator", false, "1", -1, 0, u',', true},
        {"second decimal separator", false, "1.2", -1, 0, u'.', true},
        {"thousand separator after four digits", false, "1234", -1, 0, u',', true},
        {"plain space", false, "1", -1, 0, u' ', true},
        {"trailing sign", false, "5", -1, 0, u'-', true},
        {"parenthesis", false, "", -1, 0, u'(', true},
        {"minus sign", false, "", -1, 0, QChar(0x2212), true},
        {"dot is a thousand separator", true, "12", -1, 0, u'.', true},
    };
    TdxTreeList tree;
    for (const CharCase &c : cases) {
        QelTreeListCurrencyColumn column(&tree);
        column.SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column.DecimalPlaces = 2;
        QWidget parent;
        QelInplaceTreeListCurrencyEdit editor(&parent, column);
        editor.SetText(c.text);
        QLineEdit *edit = editor.LineEdit();
        // Sets one of three starting points: the end of the text, a selection that the key will
        // replace, or a plain cursor position.
        if (c.selStart < 0)
            edit->setCursorPosition(int(edit->text().size()));
        else if (c.selLength > 0)
            edit->setSelection(c.selStart, c.selLength);
        else
            edit->setCursorPosition(c.selStart);
        // Asked before typing, since typing changes the text. The answer and the effect in the
        // edit are compared with the same expectation, so filter and widget cannot drift apart.
        EXPECT_EQ(editor.IsValidChar(c.key), c.accepted) << c.name;
        // Typed into the edit, a refused key leaves the text as it was; a taken one goes in.
        const QString before = edit->text();
        typeChar(edit, c.key);
        EXPECT_EQ(edit->text() != before, c.accepted) << c.name;
    }
}

TEST(QelInplaceTreeListCurrencyEdit, LeavingWritesTheAmountWithinTheRange)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    // Amounts out of range move to the nearest bound: 5 in 10 to 20 becomes 10.00. Equal bounds
    // switch the range off, so -7 passes with 0 and 0. An empty text means 0, but a lone sign or
    // separator counts as nothing typed. In the dot locale 1.234,50 is refused and not read as
    // 1.23.
    struct Case {
        const char *name;
        bool comma;
        double min, max;
        const char *text, *result; // nullptr: refused, the text stays
    } cases[] = {
        {"empty is zero", false, 0, 9999999999999.99, "", "0.00"},
        {"grouped", false, 0, 9999999999999.99, "1234.5", "1,234.50"},
        {"above the maximum", false, 0, 9999999999999.99, "99999999999999", "9,999,999,999,999.99"},
        {"below the minimum", false, 10, 20, "5", "10.00"},
        {"equal bounds leave it (negative currency form 0)", false, 0, 0, "-7", "-7.00"},
        {"comma negative form", true, 0, 0, "-7", "-7,00"},
        {"bad text is refused, never 0", false, 0, 100, "abc", nullptr},
        {"a lone sign is nothing typed: the loaded amount stays", false, 0, 100, "-", "1"},
        {"a separator alone is nothing typed", true, -100, 100, ",", "1"},
        {"the other form is refused", false, 0, 9999999999999.99, "1.234,50", nullptr},
        {"a leading separator is 0.", false, -100, 100, ".5", "0.50"},
        {"a negative leading separator", true, -100, 100, "-,5", "-0,50"},
        {"comma locale", true, 0, 9999999999999.99, "1.234,5", "1.234,50"},
    };
    TdxTreeList tree;
    for (const Case &c : cases) {
        QelTreeListCurrencyColumn column(&tree);
        column.SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column.MinValue = c.min;
        column.MaxValue = c.max;
        QWidget parent;
        // Locale and bounds are set before this, so the editor is created on a finished column.
        auto editor = column.CreateInplaceEdit(&parent);
        ASSERT_NE(dynamic_cast<QelInplaceTreeListCurrencyEdit *>(editor.get()), nullptr);
        // This is the amount that a lone sign or separator falls back to, hence the result 1 in
        // those cases.
        editor->SetText(QStringLiteral("1"));
        testsupport::typeOver(editor->Widget(), QString::fromUtf8(c.text));
        // A refusal and a correction differ here: a refused text gives false and stays as typed, a
        // corrected one gives true and is rewritten in the column's format.
        EXPECT_EQ(editor->ValidateEdit(), c.result != nullptr) << c.name;
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.result ? c.result : c.text)) << c.name;
        // Opened and left, the editor hands back what it was loaded with.
        editor->SetText(QString::fromUtf8(c.text));
        // Holds even for texts that fail or change when typed: a loaded abc validates, and a
        // loaded 5 stays below the minimum of 10. Opening a cell and leaving it must not alter its
        // data.
        EXPECT_TRUE(editor->ValidateEdit()) << c.name;
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(QelInplaceTreeListSpinEdit, ValuesReadAsTypedWithinTheBoundsAndSignsAreFiltered)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    TdxTreeList tree;
    auto *column = dynamic_cast<QelTreeListSpinColumn *>(CreateColumnOfClass("QelTreeListSpinColumn", &tree));
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->DisableFilter());
    column->SetFormatSettings(testsupport::commaLocale());
    // The float type is needed for fractions such as 2,5 in the values below.
    column->ValueType = svtFloat;
    QWidget parent;
    auto editor = column->CreateInplaceEdit(&parent);
    auto *spin = dynamic_cast<QelInplaceTreeListSpinEdit *>(editor.get());
    ASSERT_NE(spin, nullptr);

    // GetValue answers 0 both for an empty text and for one that is no number, so the value alone
    // cannot tell a bad entry; ValidateEdit has to do that.
    const struct {
        const char *text;
        double value;
    } values[] = {{"", 0}, {"-1", -1}, {"-5", -5}, {"-5,5", -5.5}, {"7", 7}, {"2,5", 2.5}, {"x", 0}};
    for (const auto &v : values) {
        spin->SetEditText(v.text);
        EXPECT_DOUBLE_EQ(spin->GetValue(), v.value) << v.text;
    }

    // Equal bounds leave the value unbounded; a text that is no number keeps the editor open.
    spin->SetEditText("-1");
    EXPECT_TRUE(spin->ValidateEdit());
    EXPECT_EQ(spin->EditText(), "-1");
    // In the comma locale the comma is the decimal separator, and two of them make no number.
    spin->SetEditText("1,2,3");
    EXPECT_FALSE(spin->ValidateEdit());
    EXPECT_EQ(spin->EditText(), "1,2,3");
    spin->SetEditText("");
    EXPECT_TRUE(spin->ValidateEdit());
    EXPECT_EQ(spin->EditText(), ""); // emptied: no value, never "0"

    QWidget *edit = spin->Widget();
    spin->SetEditText("");
    // Both signs go in one after the other; the filter looks at characters, not at their order.
    typeChar(edit, u'+');
    typeChar(edit, u'-');
    typeChar(edit, u'4');
    EXPECT_EQ(spin->EditText(), "+-4"); // typed as it is: judged when left
    EXPECT_FALSE(spin->ValidateEdit());
    EXPECT_EQ(spin->EditText(), "+-4");

    column->MinValue = -10;
    column->MaxValue = 10;
    // A second editor is created after the bounds are set; the first was tested on a column
    // without a range.
    auto second = column->CreateInplaceEdit(&parent);
    // A static cast is enough, because the same column's first editor was already checked to be of
    // this class.
    auto *signedSpin = static_cast<QelInplaceTreeListSpinEdit *>(second.get());
    typeChar(signedSpin->Widget(), u'+');
    typeChar(signedSpin->Widget(), u'-');
    typeChar(signedSpin->Widget(), u'3');
    EXPECT_EQ(signedSpin->EditText(), "+-3");
    EXPECT_FALSE(signedSpin->ValidateEdit()) << "two signs are no number";
    signedSpin->SetEditText("25");
    signedSpin->ValidateEdit();
    EXPECT_EQ(signedSpin->EditText(), "10"); // the platform keeps the range
    // The arrow key steps by one from the limited value: 10 becomes 9.
    sendNumberKey(signedSpin->Widget(), Qt::Key_Down);
    EXPECT_EQ(signedSpin->EditText(), "9");
    // -10,5 lies below the minimum and is set to -10, whereas -9,5 is inside the range and is not
    // rewritten.
    signedSpin->SetEditText("-10,5");
    signedSpin->ValidateEdit();
    EXPECT_EQ(signedSpin->EditText(), "-10");
    signedSpin->SetEditText("-9,5");
    signedSpin->ValidateEdit();
    EXPECT_EQ(signedSpin->EditText(), "-9,5"); // a negative inside the range stays as typed
}

TEST(QelTreeListCalcColumn, KeepsTheFilterOffAndSortsByNumber)
{
    TdxTreeList tree;
    auto *column = dynamic_cast<QelTreeListCalcColumn *>(CreateColumnOfClass("QelTreeListCalcColumn", &tree));
    ASSERT_NE(column, nullptr);
    // Filtering stays off for the calculator column, and the setting is not published: property()
    // finds no such name, so it cannot be switched on by name as in the currency column.
    EXPECT_TRUE(column->DisableFilter());
    EXPECT_FALSE(column->property("DisableFilter").isValid());
    EXPECT_TRUE(column->NumericSort);
    EXPECT_TRUE(IsQelTreeListColumn(column));
    QWidget parent;
    auto editor = column->CreateInplaceEdit(&parent);
    ASSERT_NE(dynamic_cast<QelInplaceTreeListCalcEdit *>(editor.get()), nullptr);
    // The letter is swallowed and the digit goes in, so the text ends as 5 and not x5.
    typeChar(editor->Widget(), u'x');
    typeChar(editor->Widget(), u'5');
    EXPECT_EQ(editor->Text(), "5");
}

} // namespace
