// The Gantt time scale, header strips, period names, safe dates and the record queries, on a
// plain tree list.
#include "columns/gantt/GanttColumn.h"
#include "core/QelEnums.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "tests/support/GanttDays.h"
#include "tests/support/ScopedClock.h"

#include <QFontMetrics>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using testsupport::GanttDay;

// Checks the Gantt column's time arithmetic without painting anything: minutes per pixel, the
// header range for each zoom level, period starts and captions, and dates outside the calendar.
// The fixture fixes the clock and a width of 365 pixels, so that a year comes out at one day per
// pixel and the expected numbers can be worked out by hand. The strips and the records are tested
// mostly on their own, without a column. Tests that depend on language change the process-wide
// default locale and set the C locale again at their end.
struct ScaleFixture {
    // Members are built in this order: the clock stands before the column exists, and the tree
    // exists before the column takes its address.
    testsupport::ScopedClock clock{QDate(2024, 3, 15)};
    TdxTreeList tree;
    TQelGanttColumn *gantt = new TQelGanttColumn(&tree);
    ScaleFixture() { gantt->SetWidth(365); }
};

} // namespace

TEST(GanttScale, YearlyZoomShowsOneDayPerPixelOn365Pixels)
{
    ScaleFixture f;
    // The number must differ from the stored Generation, or RecalcScale returns without computing
    // a scale.
    f.gantt->RecalcScale(f.gantt->Generation + 1);
    EXPECT_EQ(f.gantt->ZoomLevel(), 3);
    // A common year has 365 * 1440 minutes; spread over 365 pixels that is 1440 a pixel.
    EXPECT_DOUBLE_EQ(f.gantt->MinutesPerPixel, 1440.0);
    // Origin is the minute at x = 0. One day later is 1440 / 1440 = pixel 1, and one day earlier
    // is pixel -1.
    f.gantt->Origin = TQelGanttColumn::DateToMinutes(GanttDay(2024, 1, 1));
    EXPECT_EQ(f.gantt->DateToX(GanttDay(2024, 1, 2)), 1);
    EXPECT_EQ(f.gantt->DateToX(GanttDay(2023, 12, 31)), -1);
    // Scroll step is ScrollPixels (10) at one day per pixel.
    EXPECT_DOUBLE_EQ(f.gantt->ScrollStep, 10.0);
}

TEST(GanttScale, RecalcWithTheSameGenerationDoesNothingAndTheCounterWraps)
{
    ScaleFixture f;
    const quint32 g = f.gantt->Generation + 1;
    f.gantt->RecalcScale(g);
    // Twice the width would halve the scale to 720, so an unchanged 1440 proves that the second
    // call was skipped.
    f.gantt->SetWidth(730);
    f.gantt->RecalcScale(g);
    EXPECT_DOUBLE_EQ(f.gantt->MinutesPerPixel, 1440.0); // unchanged: same generation
    // This is 2^32 - 3, close to the top of quint32. The stored counter restarts at 1, and since
    // the number is new the scale now follows the width: 365 * 1440 / 730 = 720.
    f.gantt->RecalcScale(4294967293u);
    EXPECT_EQ(f.gantt->Generation, 1u);
    EXPECT_DOUBLE_EQ(f.gantt->MinutesPerPixel, 720.0);
}

TEST(GanttScale, HeaderRangeFollowsTheZoomLevel)
{
    // The month cases start on days that the target month lacks: 30 November plus three months
    // would be 30 February, so the end is clipped to 28 February 2025.
    struct Case {
        const char *name;
        int level;
        TDateTime start;
        TDateTime end;
    } cases[] = {
        {"weekly adds seven days", 0, GanttDay(2024, 1, 31), GanttDay(2024, 2, 7)},
        {"monthly clips to the month end in a leap year", 1, GanttDay(2024, 1, 31), GanttDay(2024, 2, 29)},
        {"monthly clips in a common year", 1, GanttDay(2023, 1, 31), GanttDay(2023, 2, 28)},
        {"quarterly adds three months", 2, GanttDay(2024, 11, 30), GanttDay(2025, 2, 28)},
        {"yearly adds twelve months", 3, GanttDay(2024, 2, 29), GanttDay(2025, 2, 28)},
    };
    for (const Case &c : cases) {
        ScaleFixture f;
        // The zoom level comes first, because SetHeaderStart derives the end from the current
        // level.
        f.gantt->SelectZoom(c.level);
        f.gantt->SetHeaderStart(c.start);
        EXPECT_DOUBLE_EQ(f.gantt->HeaderEnd, c.end) << c.name;
        f.gantt->SetHeaderEnd(c.end);
        // Clipping loses the original day, so the way back need not return to the same start: one
        // month before 29 February is 29 January, earlier than 31 January. Hence "not later" and
        // not "equal".
        EXPECT_LE(f.gantt->HeaderStart, c.start) << c.name;
    }
}

TEST(GanttScale, HeaderStartZeroTakesTheCurrentMomentAndSelectZoomIgnoresBadLevels)
{
    ScaleFixture f;
    // Zero stands for "now", not for the date with the number 0.
    f.gantt->SetHeaderStart(0);
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2024, 3, 15) + 0.5); // the clock stands at noon
    // A level outside the range leaves the zoom alone and returns the current one, here the
    // initial 3.
    EXPECT_EQ(f.gantt->SelectZoom(7), 3);
    EXPECT_EQ(f.gantt->SelectZoom(-1), 3);
    EXPECT_EQ(f.gantt->SelectZoom(1), 1);
}

TEST(GanttScale, UnsafeDatesStayInsideTheYearsAndPixelsInsideTheirRange)
{
    ScaleFixture f;
    f.gantt->RecalcScale(f.gantt->Generation + 1);
    f.gantt->Origin = TQelGanttColumn::DateToMinutes(GanttDay(2024, 1, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        TDateTime date;
    } cases[] = {{"NaN", nan},
                 {"infinity", std::numeric_limits<double>::infinity()},
                 {"negative", -1e12},
                 {"year 9999", GanttDay(9999, 12, 31)},
                 {"beyond", 1e15}};
    for (const Case &c : cases) {
        const qint64 minutes = TQelGanttColumn::DateToMinutes(c.date);
        // The limits are day numbers times 1440 minutes. The product is taken in qint64 because
        // 2958466 * 1440 = 4260191040 does not fit in 32 bits.
        EXPECT_GE(minutes, qint64(-693593) * 1440) << c.name;
        EXPECT_LE(minutes, qint64(2958466) * 1440) << c.name;
        const int x = f.gantt->DateToX(c.date);
        // The result is an int, so far dates must be limited before the conversion; a billion
        // either way stays within its range.
        EXPECT_GE(x, -1000000000) << c.name;
        EXPECT_LE(x, 1000000000) << c.name;
        // The same column goes through all the cases, so each one starts from the range that the
        // previous one left.
        f.gantt->SetHeaderStart(c.date); // no crash, a range that stays in order
        EXPECT_LE(f.gantt->HeaderStart, f.gantt->HeaderEnd) << c.name;
    }
    // NaN counts as date 0 and gives the same pixel.
    EXPECT_EQ(f.gantt->DateToX(nan), f.gantt->DateToX(0));
}

TEST(GanttScale, BandCaptionByLevelAndTheYear2100Rule)
{
    ScaleFixture f;
    // Month and day names in the captions come from the default locale, so it is fixed before the
    // first caption is read.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    f.gantt->SetHeaderStart(GanttDay(2024, 3, 15));
    // The yearly range runs from March 2024 to March 2025, so the caption names both years.
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: 2024/2025");
    f.gantt->SelectZoom(2);
    f.gantt->SetHeaderStart(GanttDay(2024, 3, 15));
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: Quarter 1, 2024");
    f.gantt->SelectZoom(1);
    f.gantt->SetHeaderStart(GanttDay(2024, 3, 15));
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: March, 2024");
    f.gantt->SelectZoom(0);
    f.gantt->SetHeaderStart(GanttDay(2024, 3, 15));
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: Friday, March 15, 2024");
    // A start in 2150 is moved to 2001 with month and day kept. The stored HeaderStart changes
    // too, not just the caption.
    f.gantt->SetHeaderStart(GanttDay(2150, 6, 9));
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: Saturday, June 9, 2001");
    EXPECT_DOUBLE_EQ(f.gantt->HeaderStart, GanttDay(2001, 6, 9));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    f.gantt->SelectZoom(1);
    f.gantt->SetHeaderStart(GanttDay(2024, 3, 15));
    EXPECT_TRUE(GanttIsCjkLanguage());
    // For Japanese the year stands before the month, and the month name is taken from the locale.
    EXPECT_EQ(f.gantt->BandCaptionText(), "Gantt: 2024Year " + QLocale().standaloneMonthName(3));
    // The default locale belongs to the whole process; left on Japanese it would change the names
    // that later tests see.
    QLocale::setDefault(QLocale::c());
}

TEST(GanttStrips, PeriodsStartAndFollowAsTheirKindSays)
{
    TYearlyHeaderStrip yearly;
    TQuarterlyHeaderStrip quarterly;
    TMonthlyHeaderStrip monthly;
    TWeeklyHeaderStrip weekly;
    TDailyHeaderStrip daily;
    struct Case {
        const char *name;
        const TGanttHeaderStrip *strip;
        TDateTime date, start, next;
    } cases[] = {
        {"year", &yearly, GanttDay(2024, 7, 4), GanttDay(2024, 1, 1), GanttDay(2025, 1, 1)},
        {"quarter 3", &quarterly, GanttDay(2024, 8, 20), GanttDay(2024, 7, 1), GanttDay(2024, 10, 1)},
        {"quarter 4 into next year", &quarterly, GanttDay(2024, 12, 31), GanttDay(2024, 10, 1),
         GanttDay(2025, 1, 1)},
        {"month", &monthly, GanttDay(2024, 2, 29), GanttDay(2024, 2, 1), GanttDay(2024, 3, 1)},
        {"week steps back to Sunday", &weekly, GanttDay(2024, 3, 13), GanttDay(2024, 3, 10),
         GanttDay(2024, 3, 17)},
        {"a Sunday is its own week start", &weekly, GanttDay(2024, 3, 10), GanttDay(2024, 3, 10),
         GanttDay(2024, 3, 17)},
        {"day", &daily, GanttDay(2024, 3, 13), GanttDay(2024, 3, 13), GanttDay(2024, 3, 14)},
    };
    for (const Case &c : cases) {
        // The next period is asked from the period's start, not from the date itself, which may
        // lie anywhere inside the period.
        const TDateTime start = c.strip->PeriodStartOf(c.date);
        EXPECT_DOUBLE_EQ(start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(c.strip->NextPeriodStart(start), c.next) << c.name;
        // A period ends at 23:59 on its last day. For February 2024 the next start is 1 March, so
        // the end is 29 February plus 23 hours and 59 minutes.
        EXPECT_DOUBLE_EQ(c.strip->PeriodEnd(c.date), c.next - 1 + 23.0 / 24 + 59.0 / 1440) << c.name;
    }
    // Days of the week count from 1 for Sunday.
    EXPECT_EQ(GanttDayOfWeek(GanttDay(2024, 3, 10)), 1);
    EXPECT_EQ(yearly.Caption(0, GanttDay(2024, 5, 1)), "2024");
}

TEST(GanttStrips, NarrowQuartersTakeTheShortCaption)
{
    TQuarterlyHeaderStrip quarterly;
    QFont font;
    font.setPixelSize(12);
    // Prepare measures the names in the given font. The widths in Bundle, which FitVariant
    // compares with, are read only after it.
    quarterly.Prepare(QFontMetrics(font));
    const TGanttNameBundle &b = quarterly.Bundle;
    // The later checks need this order: with equal widths, a space of LongWidth could not take the
    // medium name.
    EXPECT_GT(b.LongWidth, b.MediumWidth);
    EXPECT_EQ(quarterly.FitVariant(b.LongWidth + 1), 0);
    // The fit is strict: a space exactly as wide as the long name is too narrow for it, and the
    // medium one is taken. Variant 2, the short name, is the last resort.
    EXPECT_EQ(quarterly.FitVariant(b.LongWidth), 1);
    EXPECT_EQ(quarterly.FitVariant(b.MediumWidth), 2);
    EXPECT_EQ(quarterly.Caption(2, GanttDay(2024, 5, 1)), "Q2");
    EXPECT_EQ(quarterly.Caption(1, GanttDay(2024, 5, 1)), "Qtr 2");
    EXPECT_EQ(quarterly.Caption(0, GanttDay(2024, 12, 1)), "Quarter 4");
    // An index past the end of the table gives an empty name.
    EXPECT_EQ(b.NameOf(12, 0), "");
}

TEST(GanttStrips, NameTablesComeFromTheInterfaceLanguage)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto months = MonthNameTables();
    const auto days = DayNameTables();
    // The sizes are asserted because the next lines index into the tables.
    ASSERT_EQ(months.size(), 12u);
    ASSERT_EQ(days.size(), 7u);
    // Both tables count from 0: index 2 is March, and the days begin with Sunday.
    EXPECT_EQ(months[2].Long, "März");
    EXPECT_EQ(days[0].Long, "Sonntag");
    EXPECT_FALSE(months[0].Short.isEmpty());
    EXPECT_FALSE(GanttIsCjkLanguage());
    TWeeklyHeaderStrip weekly;
    // Variant 2 leaves only the day number, while variant 0 puts the month name before it.
    EXPECT_EQ(weekly.Caption(2, GanttDay(2024, 3, 10)), "10");
    EXPECT_EQ(weekly.Caption(0, GanttDay(2024, 3, 10)), "März 10");
    QLocale::setDefault(QLocale::c());
}

TEST(GanttRecord, ProgressAndForecastDates)
{
    // The record has neither column nor node; its date queries need just its own fields.
    TGanttDataElement r(nullptr, nullptr);
    struct Case {
        const char *name;
        TDateTime actualStart, actualFinish, scheduledFinish;
        int percent;
        TDateTime expected;
    } cases[] = {
        {"half way", 100, 0, 110, 5000, 105},
        {"no percent gives the actual start", 100, 0, 110, 0, 100},
        {"no actual start gives nothing even with a finish", 0, 120, 110, 5000, 0},
        {"an actual finish wins", 100, 103, 110, 5000, 103},
    };
    // PercentComplete counts hundredths of a percent: 5000 is one half, so 100 + (110 - 100) / 2 =
    // 105. An actual finish replaces this result, but only when there is an actual start.
    for (const Case &c : cases) {
        r.ActualStart = c.actualStart, r.ActualFinish = c.actualFinish, r.ScheduledFinish = c.scheduledFinish;
        r.PercentComplete = c.percent;
        EXPECT_DOUBLE_EQ(r.GetActualProgressDate(), c.expected) << c.name;
    }
    r.ActualStart = 100, r.ActualFinish = 0, r.ScheduledFinish = 110, r.PercentComplete = 5000;
    // Without a forecast start of its own the record gives the progress date, 105, provided there
    // is a forecast finish. With neither it gives 0.
    r.ForecastStart = 0, r.ForecastFinish = 120;
    EXPECT_DOUBLE_EQ(r.GetForecastStart(), 105);
    r.ForecastFinish = 0;
    EXPECT_DOUBLE_EQ(r.GetForecastStart(), 0);
    r.ForecastStart = 99;
    // A forecast start that is set wins, even while the forecast finish is 0.
    EXPECT_DOUBLE_EQ(r.GetForecastStart(), 99);
    // The fraction is cut toward zero: -3.5 becomes -3, where rounding down would give -4.
    r.SetRangeStart(-3.5);
    EXPECT_DOUBLE_EQ(r.RangeStart, -3);
}

TEST(GanttRecord, BoundsAndTheRecordOfADestroyedColumn)
{
    TGanttLink link(nullptr);
    // The corners are given in reverse; SetBounds sorts each pair, so 10 and 4 become left 4 and
    // right 10.
    link.SetBounds(10, 4, 7, 2);
    EXPECT_EQ(link.BoundsLeft, 4);
    EXPECT_EQ(link.BoundsRight, 10);
    EXPECT_EQ(link.BoundsTop, 2);
    EXPECT_EQ(link.BoundsBottom, 7);
    TdxTreeList tree;
    auto *gantt = new TQelGanttColumn(&tree);
    // The index is read while the column lives, because after the delete it is the only way left
    // to ask for it.
    const int index = gantt->GlobalIndex();
    EXPECT_EQ(GanttColumnAt(index), gantt);
    auto orphan = std::make_unique<TGanttDataElement>(gantt, nullptr);
    delete gantt;
    EXPECT_EQ(GanttColumnAt(index), nullptr);
    EXPECT_EQ(orphan->OwnerColumn(), nullptr);
    EXPECT_EQ(orphan->GetProjectId(), "");
    orphan.reset(); // its steps that need a column are skipped
}

TEST(GanttRecord, ElementTypeSets)
{
    EXPECT_TRUE(IsGanttTaskLike(pmeTASK));
    EXPECT_TRUE(IsGanttTaskLike(pmeRESPONSE_MILESTONE));
    EXPECT_TRUE(IsGanttTaskLike(235));
    EXPECT_TRUE(IsGanttTaskLike(303));
    EXPECT_FALSE(IsGanttTaskLike(pmeDELIVERABLE));
    EXPECT_TRUE(IsGanttDeliverableLike(pmeSUMMARY_TASK));
    // For a project the answer depends on the second argument: 1 counts as affected, 2 does not.
    EXPECT_TRUE(IsGanttAffectedType(pmeRESOURCE, 0));
    EXPECT_TRUE(IsGanttAffectedType(pmePROJECT, 1));
    EXPECT_FALSE(IsGanttAffectedType(pmePROJECT, 2));
}

TEST(GanttColumnDefaults, ColoursAreStoredInTheHostOrderAndReadBackAsAssigned)
{
    ScaleFixture f;
    EXPECT_EQ(f.gantt->ForecastColor().ToQColor(), QColor(0xC8, 0, 0)); // $0000C8 is a dark red
    EXPECT_EQ(f.gantt->PlannedColor().ToQColor(), QColor(0xBF, 0xBF, 0xFF));
    EXPECT_EQ(f.gantt->ApprovedColor(), clBtnShadow);
    // ColorFromBGR takes blue in the high byte and red in the low one, so 0xFF0000 is blue.
    const TColor green = ColorFromBGR(0x00FF00), blue = ColorFromBGR(0xFF0000);
    // Each setter is paired with its own getter, so a setter that writes another colour's field is
    // noticed. Two colours are assigned in turn, since a single one might equal the default.
    for (auto [set, get] : {std::pair{&TQelGanttColumn::SetBaselineColor, &TQelGanttColumn::BaselineColor},
                            std::pair{&TQelGanttColumn::SetEstimatedColor, &TQelGanttColumn::EstimatedColor},
                            std::pair{&TQelGanttColumn::SetProposedColor, &TQelGanttColumn::ProposedColor},
                            std::pair{&TQelGanttColumn::SetLevelColor, &TQelGanttColumn::LevelColor},
                            std::pair{&TQelGanttColumn::SetAffectedColor, &TQelGanttColumn::AffectedColor},
                            std::pair{&TQelGanttColumn::SetApprovedColor, &TQelGanttColumn::ApprovedColor}}) {
        (f.gantt->*set)(blue);
        EXPECT_EQ((f.gantt->*get)(), blue);
        (f.gantt->*set)(green);
        EXPECT_EQ((f.gantt->*get)(), green);
    }
    f.gantt->SetPlannedColor(green);
    // Loaded puts the planned colour back to its default and discards the green assigned just
    // before.
    f.gantt->Loaded();
    EXPECT_EQ(f.gantt->PlannedColor(), ColorFromBGR(0xFFBFBF));
    // Zero and small values are treated differently: 0 gives 18, while 3 is raised to 8.
    f.gantt->SetScrollPixels(0);
    EXPECT_EQ(f.gantt->ScrollPixels(), 18);
    f.gantt->SetScrollPixels(3);
    EXPECT_EQ(f.gantt->ScrollPixels(), 8);
    EXPECT_EQ(f.gantt->GetBestFitWidth(), 330);
    // Hiding overrides what ShowDependencies answers but leaves the stored setting as it was, so
    // it can apply again later.
    f.gantt->HideDependencies = true;
    EXPECT_FALSE(f.gantt->ShowDependencies());
    EXPECT_TRUE(f.gantt->StoredShowDependencies());
}
