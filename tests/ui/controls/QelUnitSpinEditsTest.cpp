// The unit spin edits as widgets: the pair's limit on the number, keys and mouse on the number,
// the unit edits and the spin buttons, and the change events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "ui/controls/QelUnitSpinEdits.h"

namespace
{

QString pairOf(const TUnitSpinEdit &e)
{
    return e.SingleUnit() ? e.NumeratorEdit()->text()
                          : e.NumeratorEdit()->text() + "/" + e.DenominatorEdit()->text();
}

TEST(UnitSpinEdit, CreationAndLimits)
{
    TUnitSpinEdit e;
    EXPECT_EQ(pairOf(e), "h/d");
    EXPECT_EQ(e.CurrentState(), u2sHOURS_DAY);
    EXPECT_EQ(e.text(), "0");
    EXPECT_DOUBLE_EQ(e.Max, 24);
    EXPECT_TRUE(e.TabOnEnter);
    EXPECT_FALSE(e.IntegersOnly);
    EXPECT_EQ(e.Decimals, 2);
    EXPECT_EQ(e.width(), 80);
    EXPECT_EQ(e.SlashText()->text(), "/");

    // 30 h/d is cut to the day's 24; a week keeps 24 and allows 168.
    e.setText("30");
    e.SetCurrentState(u2sHOURS_DAY);
    e.SetDenominatorUnit("m");
    e.SetDenominatorUnit("d");
    EXPECT_EQ(e.text(), "24");
    e.SetDenominatorUnit("w");
    EXPECT_EQ(e.text(), "24");
    EXPECT_DOUBLE_EQ(e.Max, 168);

    // Percent: step 10, whole numbers; a later denominator keeps it whole.
    e.SetNumeratorUnit("%");
    EXPECT_EQ(pairOf(e), "%/d");
    EXPECT_DOUBLE_EQ(e.Increment, 10);
    EXPECT_TRUE(e.IntegersOnly);
    EXPECT_DOUBLE_EQ(e.Max, 9999);
    e.SetDenominatorUnit("w");
    EXPECT_EQ(pairOf(e), "d/w");
    EXPECT_TRUE(e.IntegersOnly);
    EXPECT_DOUBLE_EQ(e.Increment, 1);

    // A hidden numerator edit has no limit: Max stays.
    e.NumeratorEdit()->hide();
    e.Max = 500;
    e.SetDenominatorUnit("m");
    EXPECT_DOUBLE_EQ(e.Max, 500);

    e.SetCurrentState(u2sCustom);
    EXPECT_EQ(pairOf(e), "h/d");
    EXPECT_EQ(e.CurrentState(), u2sHOURS_DAY);
}

TEST(UnitSpinEdit, UnitAndValueEvents)
{
    TUnitSpinEdit e;
    int units = 0, values = 0, changes = 0;
    e.OnChange = [&](QObject *) { ++changes; };
    e.SetNumeratorUnit("d");
    EXPECT_EQ(changes, 1); // OnChange stands in for an unassigned OnUnitChange
    e.OnUnitChange = [&](QObject *) { ++units; };
    e.OnValueChange = [&](QObject *) { ++values; };
    e.SetNumeratorUnit("m"); // refused in rate mode
    EXPECT_EQ(units, 0);
    e.SetNumeratorUnit("h");
    EXPECT_EQ(units, 1);
    e.setText("5");
    e.setText("5.00");
    EXPECT_EQ(values, 1); // the same value does not notify again
    EXPECT_DOUBLE_EQ(e.LastValue, 5);
    EXPECT_EQ(changes, 1);

    e.Max = 0;
    e.Min = 0;
    e.Loaded();
    EXPECT_DOUBLE_EQ(e.Max, 999);
    EXPECT_EQ(e.ActivePart(), 0);
}

TEST(QelDWMSpinEdit, HoursAndDaysInSingleUnitMode)
{
    TQelDWMSpinEdit e;
    EXPECT_TRUE(e.SingleUnit());
    EXPECT_TRUE(e.DenominatorEdit()->isHidden());
    EXPECT_TRUE(e.SlashText()->isHidden());
    EXPECT_FALSE(e.UnitEditEnterEnabled);
    EXPECT_EQ(e.NumeratorLetters(), QStringList({"h", "d"}));
    EXPECT_DOUBLE_EQ(e.Max, 9999);
    QString up;
    for (int i = 0; i < 3; ++i) {
        e.StepUnit(1, true);
        up += e.NumeratorEdit()->text();
    }
    EXPECT_EQ(up, "dhd");
    e.SetNumeratorUnit("w");
    EXPECT_EQ(e.NumeratorEdit()->text(), "d");
}

struct UnitSpinEditWindow : ::testing::Test {
    QWidget form;
    QLineEdit *before = new QLineEdit(&form);
    TUnitSpinEdit *spin = new TUnitSpinEdit(&form);
    QLineEdit *after = new QLineEdit(&form);

    void SetUp() override
    {
        before->setObjectName("before");
        spin->setObjectName("spin");
        after->setObjectName("after");
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(spin);
        layout->addWidget(after);
        spin->setMinimumSize(120, 24);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        spin->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->hasFocus()); }));
    }
};

TEST_F(UnitSpinEditWindow, KeysStepTheNumberAndTheUnitParts)
{
    spin->selectAll();
    QTest::keyClicks(spin, "7");
    EXPECT_EQ(spin->text(), "7");
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(spin->Value(), 8);
    QTest::keyClick(spin, 'w'); // a unit letter in the number sets the numerator
    EXPECT_EQ(pairOf(*spin), "w/m");
    EXPECT_EQ(spin->text(), "4"); // four weeks a month at most
    QTest::keyClick(spin, 'm');   // no larger unit than the month: refused
    EXPECT_EQ(pairOf(*spin), "w/m");
    QTest::keyClick(spin, 'h');

    // Tab goes through the numerator and the denominator, then on to the next control.
    QTest::keyClick(spin, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->NumeratorEdit()->hasFocus()); }));
    EXPECT_EQ(spin->ActivePart(), 1);
    EXPECT_EQ(spin->FocusedPart(), 2);
    EXPECT_EQ(pairOf(*spin), "h/m");
    QTest::keyClick(spin->NumeratorEdit(), Qt::Key_Up);
    EXPECT_EQ(pairOf(*spin), "d/m");
    QTest::keyClick(spin->NumeratorEdit(), 'x'); // not a unit: the text stays
    QTest::keyClick(spin->NumeratorEdit(), Qt::Key_Backspace);
    EXPECT_EQ(spin->NumeratorEdit()->text(), "d");
    QTest::keyClick(spin->NumeratorEdit(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->DenominatorEdit()->hasFocus()); }));
    EXPECT_EQ(spin->ActivePart(), 2);
    QTest::keyClick(spin->DenominatorEdit(), Qt::Key_PageUp); // the month wraps to the day
    EXPECT_EQ(pairOf(*spin), "h/d");
    QTest::keyClick(spin->DenominatorEdit(), 'w');
    EXPECT_EQ(pairOf(*spin), "h/w");
    QTest::keyClick(spin->DenominatorEdit(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(after->hasFocus()); }));

    // Shift+Tab from the numerator gives the number the focus back.
    spin->ActivateField(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->NumeratorEdit()->hasFocus()); }));
    QTest::keyClick(spin->NumeratorEdit(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->hasFocus()); }));
    EXPECT_EQ(spin->ActivePart(), 0);

    // Enter in a unit edit moves on like Tab.
    spin->ActivateField(2);
    QTest::keyClick(spin->DenominatorEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(after->hasFocus()); }));
}

TEST_F(UnitSpinEditWindow, MouseOnTheButtonsStepsTheActivePart)
{
    spin->setText("3");
    QToolButton *up = spin->Buttons()->UpButton();
    QToolButton *down = spin->Buttons()->DownButton();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(spin->Value(), 4);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(spin->Value(), 2);

    // A click into the numerator makes it the active part; the buttons then step the unit.
    QTest::mouseClick(spin->NumeratorEdit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->NumeratorEdit()->hasFocus()); }));
    EXPECT_EQ(spin->ActivePart(), 1);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(pairOf(*spin), "d/w");
    EXPECT_TRUE(spin->NumeratorEdit()->hasFocus());
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(pairOf(*spin), "h/w");
    EXPECT_DOUBLE_EQ(spin->Value(), 2); // a unit never converts the number

    // A click into the number makes it active again.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, spin->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(spin->hasFocus()); }));
    EXPECT_EQ(spin->ActivePart(), 0);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(spin->Value(), 3);

    // The unit parts sit inside the control, left of the buttons, right of the number.
    const QRect num = spin->NumeratorEdit()->geometry();
    const QRect den = spin->DenominatorEdit()->geometry();
    EXPECT_LT(num.right(), den.left());
    EXPECT_LE(den.right(), spin->Buttons()->geometry().left());
    EXPECT_GE(spin->textMargins().right(), spin->width() - num.left() - 2);
}

TEST_F(UnitSpinEditWindow, AReadOnlySpinKeepsItsUnits)
{
    spin->setReadOnly(true);
    QTest::keyClick(spin, 'd');
    EXPECT_EQ(pairOf(*spin), "h/d");
    spin->ActivateField(1);
    QTest::keyClick(spin->NumeratorEdit(), Qt::Key_Up);
    EXPECT_EQ(pairOf(*spin), "h/d");
}

} // namespace
