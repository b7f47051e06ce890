/*
 * Tests a numeric edit whose text is a value divided by a conversion factor, such as minutes shown
 * as hours. Input arrives by typed keys, paste or drop, which pass a filter, or by setText, which
 * does not; SetValue rounds, limits and formats what it is given. Reading Value goes back from the
 * text to the unit of the caller, so rounding done for display also shows in the value read.
 * Leaving the field formats the text before OnExit is raised. The focus tests need an active
 * window and wait for focus to arrive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "platform/base/SysUtils.h"
#include "ui/controls/QelSpinEdits.h"

namespace
{

// Sets both separators explicitly, so the comma cases do not depend on the locale of the machine
// that runs them.
TFormatSettings commaSettings()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

// A spin edit with fractions, bounds 0 to 10.
struct FractionEdit : TQelSpinEdit {
    explicit FractionEdit(const TFormatSettings &fs = {})
    {
        // Set before any text is entered, since the separators decide which keys and texts count
        // as numbers.
        FormatSettings = fs;
        IntegersOnly = false;
        Decimals = 2;
        Min = 0;
        Max = 10;
        setText({});
    }
};

TEST(QelSpinEdit, Defaults)
{
    TQelSpinEdit e;
    EXPECT_DOUBLE_EQ(e.ConvertBy(), 1.0);
    EXPECT_EQ(e.RoundAt, 0);
    EXPECT_TRUE(e.AllowKeyEdit);
    EXPECT_EQ(e.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(e.SecureReadByte1, soB1_NONE);
    // Buttons() is also used through its general type below; the cast confirms which class was
    // really created.
    ASSERT_NE(dynamic_cast<TQelSpinButtons *>(e.Buttons()), nullptr);
    EXPECT_EQ(e.Buttons()->size(), QSize(17, 17));
    EXPECT_FALSE(e.Buttons()->isHidden());
    EXPECT_EQ(e.Buttons()->FocusControl(), &e);
}

// Types each character of keys as the user would; returns the text.
QString typeKeys(TQelSpinEdit &e, const QString &keys)
{
    // A refused key leaves the text as it was, and the next one is tried against that, so "-3" can
    // end as "3".
    for (QChar ch : keys)
        QTest::keyClick(&e, ch.toLatin1());
    return e.text();
}

TEST(QelSpinEdit, TypedTextIsLimitedToMaxAndQuarterFractions)
{
    struct Row {
        const char *name;
        bool comma;
        const char *typed;
        const char *shown;
    };
    // Each key is judged by the text it would produce. "11" stops at "1" because 11 exceeds 10. A
    // tenth passes if a quarter can still follow, so 2.7 is accepted on the way to 2.75, while 1.1
    // leads to none and leaves "1.".
    const Row rows[] = {
        {"second digit over Max", false, "11", "1"},
        {"two and a half", false, "2.5", "2.5"},
        {"fraction not a quarter", false, "2.51", "2.5"},
        {"three quarters", false, "2.75", "2.75"},
        {"quarter", false, "1.25", "1.25"},
        {"tenth refused", false, "1.1", "1."},
        {"second separator", false, "1.2.", "1.2"},
        {"plus refused", false, "+3", "3"},
        {"minus refused with Min 0", false, "-3", "3"},
        {"letters refused", false, "4x", "4"},
        {"comma locale", true, "2,75", "2,75"},
        {"full stop is no separator there", true, "2.5", "25"},
    };
    for (const Row &r : rows) {
        FractionEdit e(r.comma ? commaSettings() : TFormatSettings());
        // The full stop is dropped here, so the 5 makes 25, which needs a higher Max to be
        // accepted.
        if (QString(r.name) == "full stop is no separator there")
            e.Max = 100;
        EXPECT_EQ(typeKeys(e, r.typed), r.shown) << r.name;
    }
}

TEST(QelSpinEdit, FilterReplacesSelectionAndRespectsMaxLength)
{
    FractionEdit e;
    e.setText("9");
    e.selectAll();
    EXPECT_TRUE(e.FilterAccepts(u'5')) << "the selection is replaced, 5 <= 10";
    e.setText("15");
    // Only the 1 of "15" is selected, so typing 2 would give 25.
    e.setSelection(0, 1);
    EXPECT_FALSE(e.FilterAccepts(u'2')) << "25 exceeds 10";
    e.Max = 1000;
    // At the limit of two characters another key at the end is refused, but one that replaces a
    // selected character gives "32" and still fits.
    e.SetMaxLength(2);
    e.setText("12");
    e.setCursorPosition(2);
    EXPECT_FALSE(e.FilterAccepts(u'3'));
    e.setSelection(0, 1);
    EXPECT_TRUE(e.FilterAccepts(u'3'));
}

TEST(QelSpinEdit, IncompleteNumbersAreTypedWithoutError)
{
    struct Row {
        const char *name;
        bool comma;
        double min;
        const char *typed;
        const char *shown;
        double value;
    };
    // Text that could still become a number is left standing and reads as 0. The rows with a minus
    // need a Min below zero, or the sign itself would be refused.
    const Row rows[] = {
        {"lone separator", false, 0, ".", ".", 0},
        {"separator then quarter", false, 0, ".5", ".5", 0.5},
        {"minus", false, -10, "-", "-", 0},
        {"minus and separator", false, -10, "-.", "-.", 0},
        {"minus, separator, quarter", false, -10, "-.25", "-.25", -0.25},
        {"lone comma separator", true, 0, ",", ",", 0},
        {"minus and comma", true, -10, "-,", "-,", 0},
    };
    for (const Row &r : rows) {
        FractionEdit e(r.comma ? commaSettings() : TFormatSettings());
        e.Min = r.min;
        EXPECT_NO_THROW(EXPECT_EQ(typeKeys(e, r.typed), r.shown)) << r.name;
        EXPECT_NO_THROW(EXPECT_DOUBLE_EQ(e.Value(), r.value)) << r.name;
    }
    FractionEdit e;
    EXPECT_NO_THROW(EXPECT_TRUE(e.FilterAccepts(u'.')));
    // A candidate that is no number and not the beginning of one still raises.
    e.Min = -10;
    // setText bypasses the filter, which is how this text gets in; the key would then make "5-3".
    e.setText("5-");
    e.end(false);
    EXPECT_THROW(e.FilterAccepts(u'3'), EConvertError);
}

TEST(QelSpinEdit, NegativeAllowedOnlyBelowZeroMin)
{
    FractionEdit e;
    e.Min = -10;
    EXPECT_EQ(typeKeys(e, "-2"), "-2");
}

TEST(QelSpinEdit, ValueWriteRoundsUpToRoundAtAndFormats)
{
    struct Row {
        double convertBy;
        int roundAt;
        double written;
        const char *shown;
        double read;
    };
    // RoundAt is in hundredths of the shown unit and rounds up: 1.30 at 25 becomes 1.50, while
    // 1.25 stays. With a factor of 60, 80 is 1.33, goes up to 1.50 at 50 and reads back as 90.
    // Limits apply too, so 12.345 becomes 10 and -3 becomes 0. In the last row 2.2 is already a
    // multiple of 0.10 and must not climb to 2.30.
    const Row rows[] = {
        {1, 25, 1.30, "1.50", 1.5}, {1, 25, 1.25, "1.25", 1.25}, {1, 25, 0.01, "0.25", 0.25},
        {60, 0, 90, "1.50", 90},    {60, 50, 80, "1.50", 90},    {1, 0, 12.345, "10.00", 10},
        {1, 0, -3, "0.00", 0},      {1, 10, 2.2, "2.20", 2.2},
    };
    for (const Row &r : rows) {
        FractionEdit e;
        e.SetConvertBy(r.convertBy);
        e.RoundAt = r.roundAt;
        e.SetValue(r.written);
        EXPECT_EQ(e.text(), r.shown) << r.written << " by " << r.convertBy << " at " << r.roundAt;
        EXPECT_NEAR(e.Value(), r.read, 1e-9) << r.written;
    }
}

TEST(QelSpinEdit, IntegerValuesAndEmptyText)
{
    TQelSpinEdit e;
    e.Max = 1000;
    e.SetConvertBy(60);
    // Exact halves go to the even whole number: 2.5 shows as 2 but 3.5 as 4. The value is then
    // read from the text, 4 * 60 = 240, not the 210 written.
    e.SetValue(150); // 2.5 hours
    EXPECT_EQ(e.text(), "2");
    e.SetValue(210); // 3.5 hours
    EXPECT_EQ(e.text(), "4");
    EXPECT_DOUBLE_EQ(e.Value(), 240);
    e.setText({});
    EXPECT_DOUBLE_EQ(e.Value(), 0);
}

TEST(QelSpinEdit, ConvertByKeepsValueOnlyWhileReadingAndHasAFloor)
{
    FractionEdit e;
    e.SetValue(3);
    // Factors below 0.001 are raised to it, so the later division by the factor cannot meet zero.
    e.SetConvertBy(0.0001);
    EXPECT_DOUBLE_EQ(e.ConvertBy(), 0.001);
    EXPECT_EQ(e.text(), "3.00"); // not re-formatted at run time
    e.SetConvertBy(1);
    // While Reading is set, a new factor keeps the value and rewrites the text: 3 / 2 shows as
    // 1.50 and still reads as 3.
    e.Reading = true;
    e.SetConvertBy(2);
    EXPECT_EQ(e.text(), "1.50");
    EXPECT_DOUBLE_EQ(e.Value(), 3);
}

TEST(QelSpinEdit, LeavingReformatsAndRaisesOnExit)
{
    QWidget form;
    auto *e = new FractionEdit;
    e->setParent(&form);
    e->SetConvertBy(60);
    auto *other = new QLineEdit(&form);
    int exits = 0;
    double valueAtExit = -1;
    e->OnExit = [&](QObject *s) {
        EXPECT_EQ(s, e);
        ++exits;
        // Read inside the handler to prove the order: the text is already formatted when OnExit
        // runs, and 1.5 * 60 gives 90.
        valueAtExit = e->Value();
    };
    form.show();
    QApplication::setActiveWindow(&form);
    e->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }, 1000));
    e->setText("1.5");
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 1000));
    EXPECT_EQ(e->text(), "1.50");
    EXPECT_DOUBLE_EQ(valueAtExit, 90);

    e->Min = 2;
    e->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }, 1000));
    e->setText({});
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 2; }, 1000));
    EXPECT_EQ(e->text(), "2.00"); // Min of the shown unit
}

TEST(QelSpinEdit, StepsByIncrementTimesConvertByAndSelectsAll)
{
    FractionEdit e;
    e.SetConvertBy(60);
    // The increment is in the shown unit: one step adds 0.25 * 60 = 15 to 60, and 75 / 60 shows as
    // 1.25. The whole text is selected afterwards, so a typed key would replace it.
    e.Increment = 0.25;
    e.SetValue(60);
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(e.text(), "1.25");
    EXPECT_EQ(e.selectedText(), "1.25");
    QTest::mouseClick(e.Buttons()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(e.text(), "1.00");
}

TEST(QelSpinEdit, EnterReachesOnKeyPressAndIsDropped)
{
    FractionEdit e;
    e.setText("3");
    int enters = 0;
    e.OnKeyPress = [&](QObject *, QChar &key) {
        // Return reaches the handler as a carriage return, exactly once, and must not end up in
        // the text.
        if (key == u'\r')
            ++enters;
    };
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(e.text(), "3");
}

// The drop handler, reached directly: a drop needs a drag in progress to be delivered.
struct DropTarget : FractionEdit {
    using TQelSpinEdit::dropEvent;
};

TEST(QelSpinEdit, PastedAndDroppedTextGoesThroughTheKeyFilter)
{
    struct Row {
        const char *name;
        const char *start;
        const char *inserted;
        const char *shown;
    };
    // Inserted text is taken or refused as a whole, unlike typing: "2.51" typed leaves "2.5", but
    // pasted it leaves nothing. Surrounding blanks and line ends are stripped first.
    const Row rows[] = {
        {"digit over Max refused", "3", "4", "3"},
        {"quarter", "", "2.75", "2.75"},
        {"fraction not a quarter refused whole", "", "2.51", ""},
        {"letters refused", "", "7x", ""},
        {"blanks around are ignored", "", " 7\n", "7"},
        {"lone separator", "", ".", "."},
        {"minus refused with Min 0", "", "-2", ""},
        {"second separator refused", "1.5", ".", "1.5"},
    };
    for (const Row &r : rows) {
        FractionEdit pasted;
        pasted.setText(r.start);
        // The cursor goes to the end so that the paste appends: "3" and "4" would make 34, over
        // Max.
        pasted.end(false);
        QApplication::clipboard()->setText(r.inserted);
        EXPECT_NO_THROW(QTest::keySequence(&pasted, QKeySequence::Paste)) << r.name;
        EXPECT_EQ(pasted.text(), r.shown) << "paste: " << r.name;

        DropTarget dropped;
        dropped.resize(200, 24);
        dropped.setText(r.start);
        QMimeData mime;
        mime.setText(r.inserted);
        // The drop point is near the right edge of a box 200 wide, past these short texts, so the
        // drop also lands at the end.
        QDropEvent drop(QPointF(190, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        EXPECT_NO_THROW(dropped.dropEvent(&drop)) << r.name;
        EXPECT_EQ(dropped.text(), r.shown) << "drop: " << r.name;
    }
    // A paste replaces the selection as a typed key would.
    FractionEdit e;
    e.setText("3");
    e.selectAll();
    QApplication::clipboard()->setText("9");
    QTest::keySequence(&e, QKeySequence::Paste);
    EXPECT_EQ(e.text(), "9");
    // Below zero now, because the minus in the pasted text would otherwise be refused.
    e.Min = -10;
    e.setText({});
    QApplication::clipboard()->setText("-.5");
    QTest::keySequence(&e, QKeySequence::Paste);
    EXPECT_EQ(e.text(), "-.5");
}

// An incomplete number reads as 0 while it is being edited, but on leaving it is replaced by Min,
// here -10, even though 0 lies within the bounds.
TEST(QelSpinEdit, LeavingWithAnIncompleteNumberGivesMin)
{
    QWidget form;
    auto *e = new FractionEdit;
    e->setParent(&form);
    e->Min = -10;
    auto *other = new QLineEdit(&form);
    int exits = 0;
    e->OnExit = [&](QObject *) { ++exits; };
    form.show();
    QApplication::setActiveWindow(&form);
    int round = 0;
    for (const char *text : {".", "-", "-."}) {
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }, 1000));
        e->setText(text);
        other->setFocus();
        // exits keeps counting over the whole loop, so each pass waits for its own exit and not
        // for an earlier one.
        ++round;
        ASSERT_TRUE(QTest::qWaitFor([&] { return exits == round; }, 1000)) << text;
        EXPECT_EQ(e->text(), "-10.00") << text;
    }
}

} // namespace
