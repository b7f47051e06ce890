/*
 * Tests a tree list column whose cell text is a duration, minutes and minutes per day joined by
 * "#", shown in hours or days. The first tests hand stored texts to the column and compare its
 * display text, hint and font colour. The fixture tests take a value through the inplace editor:
 * it is loaded in stored form, edited as a number in the shown unit, validated on leaving and read
 * back in stored form. Unit, limits and rounding come from the column, so what is set there
 * decides the editor's results. The last test calls the format functions directly.
 */
#include "tests/support/TypingTable.h"
#include <gtest/gtest.h>

#include "columns/typed/QelColumnsHour.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace
{
TEST(QelHourColumn, DisplayInHoursOrDays)
{
    // Hours are minutes / 60 and days are minutes / minutes per day. 3000#480 is 50 hours, which
    // is above 40, so it shows as 3000 / 480 = 6.25 days unless hours are kept. A missing or
    // unreadable part gives an empty text, and a day length of 0 leaves the minutes undivided, as
    // in 480.00 d.
    const struct {
        const char *name;
        bool comma, showDays, keepHours, showZero;
        const char *value, *shown;
    } cases[] = {
        {"a day in hours", false, false, false, false, "480#480", "8.00 h"},
        {"a day in days", false, true, false, false, "480#480", "1.00 d"},
        {"above 40 hours shows days", false, false, false, false, "3000#480", "6.25 d"},
        {"kept hours", false, false, true, false, "3000#480", "50.00 h"},
        {"the limit is inclusive", false, false, false, false, "2400#480", "40.00 h"},
        {"zero hidden", false, false, false, false, "0#480", ""},
        {"zero shown", false, false, false, true, "0#480", "0.00 h"},
        {"hidden value", false, false, false, false, "-1#480", "***"},
        {"bare hidden value has no separator", false, false, false, false, "-1", ""},
        {"no minutes per day", false, false, false, false, "480#", ""},
        {"no minutes", false, false, false, false, "#480", ""},
        {"not a number", false, false, false, false, "abc#480", ""},
        {"zero minutes per day in days", false, true, false, false, "480#0", "480.00 d"},
        {"grouped hours", false, false, true, false, "6000000#480", "100,000.00 h"},
        {"negative", false, false, false, false, "-90#480", "-1.50 h"},
        {"comma hours", true, false, false, false, "450#480", "7,50 h"},
        {"comma days", true, true, false, false, "720#480", "1,50 d"},
    };
    TdxTreeList tree;
    auto *column = dynamic_cast<QelHourColumn *>(CreateColumnOfClass("QelHourColumn", &tree));
    ASSERT_NE(column, nullptr);
    for (const auto &c : cases) {
        // One column serves all the cases, so each pass sets all four settings again; one left out
        // would carry over from the case before.
        column->SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        column->SetShowDays(c.showDays);
        column->Break40Limit = c.keepHours;
        column->ShowZero = c.showZero;
        EXPECT_EQ(column->GetDisplayValue(nullptr, c.value), c.shown) << c.name;
    }
}

TEST(QelHourColumn, CreationSettingsAndTheUnitPair)
{
    TdxTreeList tree;
    QelHourColumn column(&tree);
    EXPECT_TRUE(column.ShowDays());
    EXPECT_FALSE(column.ShowHours());
    EXPECT_EQ(column.DayChar, "d");
    EXPECT_EQ(column.SeperateChar, u',');
    EXPECT_EQ(column.Width(), 60);
    EXPECT_TRUE(column.AlwaysShowHint);
    EXPECT_FALSE(column.DisableFilter());
    // Qt keeps horizontal and vertical alignment in one flag value, so the mask leaves just the
    // horizontal part to compare.
    EXPECT_EQ(column.Alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(column.HeaderAlignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The upcast comes first so that the interface is looked up at run time from a plain column
    // pointer, as code that knows only the base type has to do it.
    EXPECT_NE(dynamic_cast<IQelColumnCustomDraw *>(static_cast<TdxTreeListColumn *>(&column)), nullptr);
    EXPECT_NE(dynamic_cast<IQelSecuredColumn *>(static_cast<TdxTreeListColumn *>(&column)), nullptr);
    // Hours and days exclude each other: switching one on switches the other off. Going through
    // setProperty also proves that the names are declared, because Qt would store an undeclared
    // name as a dynamic property and leave the column unchanged.
    column.setProperty("ShowHours", true);
    EXPECT_FALSE(column.ShowDays());
    column.setProperty("ShowDays", true);
    EXPECT_FALSE(column.ShowHours());
}

TEST(QelHourColumn, HintGivesDaysHoursAndMinutes)
{
    TdxTreeList tree;
    QelHourColumn column(&tree);
    // 1000 minutes at 480 a day are 2 days (960 minutes), 0 hours and 40 minutes. Parts that are
    // not numbers bring the text back as it is, while a negative duration, a zero day length or a
    // missing separator gives no hint.
    const struct {
        const char *value, *hint;
    } cases[] = {
        {"1000#480", "2d,0h,40m"}, {"45#480", "0d,0h,45m"}, {"x#y", "x#y"},
        {"-30#480", ""},           {"100#0", ""},           {"100", ""},
    };
    for (const auto &c : cases) {
        QString hint;
        column.GetHintText(c.value, hint);
        EXPECT_EQ(hint, c.hint) << c.value;
    }
    column.SeperateChar = u' ';
    QString hint;
    column.GetHintText("1000#480", hint);
    EXPECT_EQ(hint, "2d 0h 40m");
    // The free function takes the two parts already split and its own separator. It throws on a
    // part that is no number, where the column's hint above hands the text back.
    EXPECT_EQ(FormatDaysHoursMinutes("1000", "480", u';'), "2d;0h;40m");
    EXPECT_THROW(FormatDaysHoursMinutes("ten", "480", u','), EConvertError);
}

TEST(QelHourColumn, ColourRuleBySignAndCentredHiddenValue)
{
    // The rule reads the display text, not the stored minutes. With both flags on, a positive
    // value keeps its colour here, so the positive rule counts only while the negative one is off.
    // Text with a thousands separator, or without the blank before the unit, is not coloured.
    const struct {
        const char *name;
        bool negative, positive;
        const char *text;
        bool red, centred;
    } cases[] = {
        {"negative red", true, false, "-1.50 h", true, false},
        {"negative rule leaves positive", true, true, "1.50 h", false, false},
        {"positive red", false, true, "1.50 h", true, false},
        {"thousands keep the colour", true, false, "-1,000.00 h", false, false},
        {"no blank keeps the colour", true, false, "-1.50", false, false},
        {"hidden centred", true, true, "***", false, true},
        {"empty", true, true, "", false, false},
    };
    TdxTreeList tree;
    QelHourColumn column(&tree);
    column.SetFormatSettings(testsupport::dotLocale());
    for (const auto &c : cases) {
        column.TurnRedOnNegative = c.negative;
        column.TurnRedOnPositive = c.positive;
        QString text = c.text;
        QColor colour, fontColour(0, 0, 0);
        QFont font;
        // Starts right-aligned, so a centred result can only come from the call.
        Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;
        bool done = false;
        column.CustomDrawCell(nullptr, {}, nullptr, &column, text, colour, font, fontColour, alignment, done);
        EXPECT_EQ(fontColour == QColor(255, 0, 0), c.red) << c.name;
        EXPECT_EQ(bool(alignment & Qt::AlignHCenter), c.centred) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

class HourEditorTest : public ::testing::Test
{
protected:
    // Replaces the editor of the previous call, so a reference returned earlier must not be used
    // after the next open().
    QelInplaceTreelistHourEdit &open(const QString &value)
    {
        editor = column.CreateInplaceEdit(&parent);
        auto *hour = dynamic_cast<QelInplaceTreelistHourEdit *>(editor.get());
        EXPECT_NE(hour, nullptr);
        hour->SetText(value);
        return *hour;
    }
    TdxTreeList tree;
    QelHourColumn column{&tree};
    QWidget parent;
    // Declared last and therefore destroyed first, while the column and the parent widget it was
    // created with still exist.
    std::unique_ptr<TdxInplaceEdit> editor;
};

TEST_F(HourEditorTest, EditsInTheShownUnitAndStoresMinutes)
{
    column.SetFormatSettings(testsupport::dotLocale());
    column.SetShowHours(true);
    // 450 minutes are 7.50 hours whatever the day length; the 600 is carried along and written
    // back with the new minutes. 1,234.50 hours become 1234.5 * 60 = 74070.
    QelInplaceTreelistHourEdit &edit = open("450#600");
    EXPECT_EQ(edit.EditText(), "7.50");
    EXPECT_EQ(edit.MinutesPerDay(), 600);
    EXPECT_EQ(edit.Text(), "450#600");
    edit.SetEditText("1,234.50");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1234.5);
    EXPECT_EQ(edit.Text(), "74070#600");
    edit.SetEditText("junk");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 0);
    edit.SetEditText("");
    EXPECT_EQ(edit.Text(), "0#600");

    column.SetShowDays(true);
    // In days the stored day length does the conversion: 720 / 480 = 1.50, and a typed 2 gives 2 *
    // 480 = 960.
    QelInplaceTreelistHourEdit &days = open("720#480");
    EXPECT_EQ(days.EditText(), "1.50");
    days.SetEditText("2");
    EXPECT_EQ(days.Text(), "960#480");

    column.SetFormatSettings(testsupport::commaLocale());
    column.SetShowHours(true);
    QelInplaceTreelistHourEdit &comma = open("90#480");
    EXPECT_EQ(comma.EditText(), "1,50");
    comma.SetEditText("1.234,5");
    EXPECT_EQ(comma.Text(), "74070#480");
}

// The editor works in the unit its cell shows and names it: above 40 hours an hours cell shows
// days, unless it keeps hours; a number with a unit letter is taken in that unit.
TEST_F(HourEditorTest, WorksInTheUnitTheCellShows)
{
    column.SetFormatSettings(testsupport::dotLocale());
    column.SetShowHours(true);
    // 2401 minutes are just over 40 hours, so the cell changes to days: 2401 / 480 rounds to 5.00.
    // With hours kept, 2401 / 60 rounds to 40.02.
    const struct {
        const char *stored;
        bool keepHours;
        const char *shown, *opened, *unit;
    } cases[] = {
        {"2400#480", false, "40.00 h", "40.00", "h"}, // the limit is inclusive
        {"2401#480", false, "5.00 d", "5.00", "d"},
        {"2401#480", true, "40.02 h", "40.02", "h"},
        {"3000#600", false, "5.00 d", "5.00", "d"},
    };
    for (const auto &c : cases) {
        column.Break40Limit = c.keepHours;
        QString shown;
        column.GetDisplayText(nullptr, c.stored, shown);
        EXPECT_EQ(shown, c.shown) << c.stored;
        QelInplaceTreelistHourEdit &edit = open(c.stored);
        EXPECT_EQ(edit.EditText(), c.opened) << c.stored;
        EXPECT_EQ(edit.UnitText(), c.unit) << c.stored;
    }
    column.Break40Limit = false;
    // 2401#480 opens in days, so a bare 2 means 2 * 480 = 960 minutes, while 2h means 120. The
    // letter may follow a blank and be in either case.
    const struct {
        const char *typed, *minutes;
    } typed[] = {{"2", "960#480"},  {"2d", "960#480"},   {"2 D", "960#480"},
                 {"2h", "120#480"}, {"1.5 h", "90#480"}, {"0.5", "240#480"}};
    for (const auto &t : typed) {
        // Opened anew for each text, so that every case starts from the same stored value and
        // unit.
        QelInplaceTreelistHourEdit &days = open("2401#480");
        testsupport::typeOver(days.Widget(), t.typed);
        EXPECT_TRUE(days.ValidateEdit()) << t.typed;
        EXPECT_EQ(days.Text(), t.minutes) << t.typed;
    }
    column.SetShowDays(true);
    EXPECT_EQ(open("2401#480").UnitText(), "d");
    QelInplaceTreelistHourEdit &inDays = open("480#480");
    testsupport::typeOver(inDays.Widget(), "3h");
    EXPECT_TRUE(inDays.ValidateEdit());
    EXPECT_EQ(inDays.Text(), "180#480");
}

TEST_F(HourEditorTest, RangeAndRoundingOnLeaving)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    column.SetFormatSettings(testsupport::dotLocale());
    column.SetShowHours(true);
    QelInplaceTreelistHourEdit &edit = open("60#480");
    EXPECT_DOUBLE_EQ(edit.GetMaxValue(), 9999999.99);
    EXPECT_DOUBLE_EQ(edit.GetMinValue(), 0);
    // Outside the bounds a duration is refused with the editor open, never brought within them;
    // the bounds themselves are taken.
    const struct {
        // A maximum of 0 stands for the built-in limit of 9999999.99, not for an empty range.
        double max;
        const char *typed;
        bool taken;
    } bounds[] = {
        {0, "9999999.99", true}, {0, "99999999", false}, {100, "100", true}, {100, "100.01", false},
        {100, "0", true},        {100, "-0.01", false},  {100, "-5", false},
    };
    for (const auto &b : bounds) {
        // The limit is changed while the editor is open and still takes effect, so the editor must
        // read it from the column when it validates.
        column.MaxValue = b.max;
        edit.SetEditText(b.typed);
        EXPECT_EQ(edit.ValidateEdit(), b.taken) << b.typed;
        EXPECT_EQ(edit.EditText(), b.typed);
    }
    column.MaxValue = 100;
    edit.SetEditText("7.25");
    edit.ValidateEdit();
    EXPECT_EQ(edit.EditText(), "7.25"); // no rounding: general format

    column.RoundTime = true;
    // Rounding goes down, never to the nearest: 7.99 with 0.25 gives 7.75. The results fit whole
    // and fractional parts being cut separately: with 2.5, the 7 drops to 6 (steps of 2) and the
    // 0.6 to 0.5, giving 6.50 and not 7.50. An increment of 0 drops the fraction.
    const struct {
        double increment;
        const char *typed, *result;
    } cases[] = {
        {0.25, "7.6", "7.50"}, {0.25, "7.99", "7.75"}, {0, "7.6", "7.00"},
        {2, "7.6", "6.00"},    {2.5, "7.6", "6.50"},   {0.1, "3.37", "3.30"},
    };
    for (const auto &c : cases) {
        column.RoundIncrement = c.increment;
        edit.SetEditText(c.typed);
        edit.ValidateEdit();
        EXPECT_EQ(edit.EditText(), c.result) << c.increment << " " << c.typed;
    }
    column.RoundIncrement = 0.25;
    edit.SetEditText("7.6");
    edit.ValidateEdit();
    // The rounded figure is what gets stored: 7.50 * 60 = 450, not the 456 minutes of the typed
    // 7.6.
    EXPECT_EQ(edit.Text(), "450#480");
}

TEST(HourValueTexts, PartsAndFormatFunctions)
{
    // Without a separator neither part is found, so a bare 450 does not count as minutes. The
    // split is at the first separator, and the rest stays whole as 480#1.
    EXPECT_EQ(GetHourValueMinutes("450#480"), "450");
    EXPECT_EQ(GetHourValueMinutes("450"), "");
    EXPECT_EQ(QelHourColumn::GetMinutesPerDay("450#480#1"), "480#1");
    EXPECT_EQ(QelHourColumn::GetMinutesPerDay("450"), "");
    const TFormatSettings dot = testsupport::dotLocale();
    // The unit text is only appended and does not choose the divisor: 960 is divided by 480 for
    // "w" and "days" alike, and an empty unit adds no blank either.
    EXPECT_EQ(FormatDurationInUnit("960#480", "", u'#', dot), "2.00");
    EXPECT_EQ(FormatDurationInUnit("960#480", "w", u'#', dot), "2.00 w");
    EXPECT_EQ(FormatDurationInUnit("960#480", "days", u'#', dot), "2.00 days");
    EXPECT_EQ(FormatDurationInUnit("960;480", "d", u';', dot), "2.00 d");
    EXPECT_EQ(FormatDurationInUnit(" ", "d", u'#', dot), "");
    EXPECT_EQ(FormatHourValue("***", "d", u'#', false, true, dot), "***");
    // Two empty parts count as zero minutes here, and the zero is shown rather than hidden.
    EXPECT_EQ(FormatHourValue("#", "d", u'#', false, false, dot), "0.00 h");
    EXPECT_EQ(FormatHourValue("120#0.00", "d", u'#', false, true, dot), "120.00 d");
    EXPECT_EQ(FormatDurationHours("abc#480", "d", u'#', false, dot), "");
}

} // namespace
