/*
 * Checks an edit that holds a number and shows it as formatted text. The text is the value divided
 * by the ConvertBy factor, written with the separators of FormatSettings, and an edited text is
 * multiplied by the factor when the value is read. Losing the focus formats typed text again.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>

#include "tests/support/FormatFixtures.h"
#include "ui/controls/QelNumericEdit.h"

namespace
{

TEST(QelNumericEdit, DefaultsAndDisplayByLocale)
{
    struct Case {
        const char *name;
        TFormatSettings fs;
        const char *shown;
    } cases[] = {{"dot", testsupport::dotLocale(), "1,234.57"},
                 {"comma", testsupport::commaLocale(), "1.234,57"}};
    for (const Case &c : cases) {
        TQelNumericEdit edit;
        EXPECT_EQ(edit.ConvertBy(), 1.0) << c.name;
        EXPECT_EQ(edit.DisplayFormat, ",0.00");
        EXPECT_EQ(edit.SecureWriteByte4, soB4_NonSecureData);
        edit.FormatSettings = c.fs;
        edit.SetConvertBy(1000);
        // 1234567 / 1000 is 1234.567, shown with two decimals as 1,234.57. The rounding touches
        // the text alone, so the value still reads back whole.
        edit.SetValue(1234567);
        EXPECT_EQ(edit.text(), c.shown) << c.name;
        // Not edited: the value reads back exactly.
        EXPECT_EQ(edit.Value(), 1234567) << c.name;
        // Edited: the value is the text times the factor.
        edit.setText(c.fs.DecimalSeparator == u',' ? "2,5" : "2.5");
        EXPECT_EQ(edit.Value(), 2500) << c.name;
    }
}

TEST(QelNumericEdit, ClampsFormatsAndReformatsOnLeaving)
{
    TQelNumericEdit edit;
    edit.FormatSettings = testsupport::dotLocale();
    edit.SetValue(-5); // Min 0, Max 10^18: clamped
    EXPECT_EQ(edit.text(), "0.00");
    EXPECT_EQ(edit.Value(), 0);
    edit.setText("");
    EXPECT_EQ(edit.Value(), 0);
    edit.setText("abc");
    EXPECT_EQ(edit.Value(), 0);
    edit.setText("1234.5");
    // The event is sent straight to the edit, so the test needs no window and no real focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "1,234.50");
    EXPECT_EQ(edit.Value(), 1234.5);
    edit.IntegersOnly = true;
    edit.SetValue(2.6);
    EXPECT_EQ(edit.text(), "3");
    // 0.0001 is raised to 0.001, and the shown 3 then stands for 3 * 0.001 = 0.003.
    edit.SetConvertBy(0.0001);
    EXPECT_EQ(edit.ConvertBy(), 0.001);
    EXPECT_EQ(edit.text(), "3"); // at run time the text stays and the value follows the factor
    EXPECT_DOUBLE_EQ(edit.Value(), 0.003);
}

TEST(QelNumericEdit, EnterWithoutTabOnEnterReachesOnKeyPressAndIsSwallowed)
{
    TQelNumericEdit edit;
    int enters = 0;
    edit.OnKeyPress = [&](QObject *, QChar &key) {
        if (key == u'\r')
            ++enters;
    };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(enters, 1);
    // A letter is no part of a number and must not reach the text.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&edit, &letter);
    EXPECT_FALSE(edit.text().contains(u'a'));
}

} // namespace
