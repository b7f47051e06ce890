/*
 * Checks how the date and date-time columns turn server texts into local ones, and how the
 * in-place date editor loads, validates and returns a cell's value. The display tests give a
 * column its format settings and compare what it shows for a stored text. The editor tests share a
 * fixture whose column makes one editor at a time; bounds, buttons and key rights are set on the
 * column, and the editor follows them. The program clock is fixed, because a new column takes its
 * calendar start date from it. Dialogs are answered by a script that also records them, so a test
 * can prove that none appeared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>

#include "columns/typed/QelColumnsDate.h"
#include "core/Kx7DateUtils.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/DialogScript.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"

using testsupport::sendKey;

namespace
{
// Gives midnight of the day as the date number that the bounds and the calendar start date are
// compared in.
TDateTime dateColumnDay(int y, int m, int d)
{
    return EncodeDateTime(QDate(y, m, d));
}

// Each case goes through both ways of asking for the text, the returned one and the out parameter,
// which have to agree. A text that is no date comes back unchanged, so bad data stays visible in
// the cell.
TEST(QelTreeListDateColumn, ShowsServerTextsAsLocalShortDates)
{
    const struct {
        bool comma;
        const char *value, *shown;
    } cases[] = {
        {false, "2024-05-17 10:30:00.000000", "05/17/2024"},
        {true, "2024-05-17 10:30:00.000000", "17.05.2024"},
        {false, "2024-05-17", "05/17/2024"},
        {false, "?", "?"},
        {false, "", ""},
        {false, "not a date", "not a date"},
    };
    // Has to be in place before the column is made: the start date checked at the end is the
    // clock's day at construction.
    const testsupport::ScopedClock clock{QDate(2031, 7, 14)};
    TdxTreeList tree;
    auto *column = dynamic_cast<QelTreeListDateColumn *>(CreateColumnOfClass("QelTreeListDateColumn", &tree));
    ASSERT_NE(column, nullptr);
    for (const auto &c : cases) {
        column->SetFormatSettings(c.comma ? testsupport::commaLocale() : testsupport::dotLocale());
        EXPECT_EQ(column->GetDisplayValue(nullptr, c.value), c.shown) << c.value;
        QString text;
        column->GetDisplayText(nullptr, c.value, text);
        EXPECT_EQ(text, c.shown) << c.value;
    }
    // The custom-draw step keeps only the date part of the text it receives.
    QString text = "2024-05-17 10:30:00.000000";
    QColor colour, fontColour;
    QFont font;
    Qt::Alignment alignment;
    bool done = false;
    // The step cuts the text it is given and does not format it: the result is still in server
    // form, 2024-05-17. done stays false, so the column has not claimed the drawing for itself.
    column->CustomDrawCell(nullptr, {}, nullptr, column, text, colour, font, fontColour, alignment, done);
    EXPECT_EQ(text, "2024-05-17");
    EXPECT_FALSE(done);
    EXPECT_TRUE(column->AllowKeyEdit);
    EXPECT_FALSE(column->QelSortOnlyByDate);
    EXPECT_TRUE(column->AlwaysShowHint);
    EXPECT_TRUE(column->NumericSort);
    EXPECT_FALSE(column->DisableFilter());
    // The mask leaves out vertical flags, so only the horizontal part is compared.
    EXPECT_EQ(column->Alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(column->CalendarStartDate, dateColumnDay(2031, 7, 14));
}

TEST(QelTreeListDateTimeColumn, MidnightShowsWithoutTimeUnlessAsked)
{
    TdxTreeList tree;
    auto *column =
        dynamic_cast<QelTreeListDateTimeColumn *>(CreateColumnOfClass("QelTreeListDateTimeColumn", &tree));
    ASSERT_NE(column, nullptr);
    // Without the custom-draw interface this column has no step that would cut the time off, as
    // the date column's does.
    EXPECT_EQ(dynamic_cast<IQelColumnCustomDraw *>(static_cast<TdxTreeListColumn *>(column)), nullptr);
    EXPECT_TRUE(column->NumericSort);
    column->SetFormatSettings(testsupport::dotLocale());
    EXPECT_EQ(column->GetDisplayValue(nullptr, "2024-05-17 00:00:00.000000"), "05/17/2024");
    EXPECT_EQ(column->GetDisplayValue(nullptr, "2024-05-17 10:30:05.000000"), "05/17/2024 10:30:05");
    EXPECT_EQ(column->GetDisplayValue(nullptr, ""), "");
    // The switch matters for midnight only; a time such as 10:30:05 shows either way.
    column->QelShowZeroTime = true;
    EXPECT_EQ(column->GetDisplayValue(nullptr, "2024-05-17 00:00:00.000000"), "05/17/2024 00:00:00");
    column->SetFormatSettings(testsupport::commaLocale());
    EXPECT_EQ(column->GetDisplayValue(nullptr, "2024-05-17 10:30:05.000000"), "17.05.2024 10.30.05");
}

// A zone field in the time format is dropped together with the space that sets it apart, wherever
// it stands.
TEST(QelTreeListDateTimeColumn, TimesShowWithoutAZoneTheServerTimeDoesNotHave)
{
    TdxTreeList tree;
    QelTreeListDateTimeColumn column(&tree);
    struct Case {
        const char *name;
        QString format;
        QString shown;
    };
    // "h:mm:ss AP t" has to give "10:30:05 AM" with no space left at the end, while the t inside
    // the quotes of 'at' is plain text and stays.
    const Case cases[] = {
        {"zone at the end", "h:mm:ss AP t", "5/17/24 10:30:05 AM"},
        {"long zone name", "HH:mm:ss tttt", "5/17/24 10:30:05"},
        {"zone first", "t HH:mm:ss", "5/17/24 10:30:05"},
        {"quoted t stays", "HH:mm:ss 'at'", "5/17/24 10:30:05 at"},
        {"no zone", "HH:mm:ss", "5/17/24 10:30:05"},
    };
    for (const Case &c : cases) {
        TFormatSettings fs = testsupport::dotLocale();
        fs.ShortDateFormat = QStringLiteral("M/d/yy");
        fs.LongTimeFormat = c.format;
        column.SetFormatSettings(fs);
        EXPECT_EQ(column.GetDisplayValue(nullptr, "2024-05-17 10:30:05.000000"), c.shown) << c.name;
    }
    // The real locales' long time forms end in a zone field; none shows.
    for (const char *name : {"en_US", "de_DE"}) {
        const TFormatSettings fs = TFormatSettings::fromLocale(QLocale(QString::fromLatin1(name)));
        column.SetFormatSettings(fs);
        const QString shown = column.GetDisplayValue(nullptr, "2024-05-17 10:30:05.000000");
        // Only parts of the text are compared, because the rest of it comes from Qt's locale data.
        EXPECT_FALSE(shown.contains(QLatin1String("UTC"))) << name << " " << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String("10:30:05"))) << name << " " << shown.toStdString();
    }
}

// A minimum is taken only if it lies below the maximum or there is no maximum, and a maximum below
// the minimum is refused. A refused call changes nothing and the old bound stays, so the order in
// which the two are set matters.
TEST(QelTreeListDateColumn, BoundsThatWouldInvertAreIgnored)
{
    TdxTreeList tree;
    QelTreeListDateColumn column(&tree);
    column.SetMaxDate(dateColumnDay(2024, 6, 30));
    column.SetMinDate(dateColumnDay(2024, 6, 30)); // equal to the maximum
    EXPECT_DOUBLE_EQ(column.MinDate(), 0);
    column.SetMinDate(dateColumnDay(2024, 7, 1)); // above
    EXPECT_DOUBLE_EQ(column.MinDate(), 0);
    column.SetMinDate(dateColumnDay(2024, 1, 1));
    EXPECT_DOUBLE_EQ(column.MinDate(), dateColumnDay(2024, 1, 1));
    column.SetMaxDate(dateColumnDay(2023, 12, 31)); // below the minimum
    EXPECT_DOUBLE_EQ(column.MaxDate(), dateColumnDay(2024, 6, 30));
    column.SetMaxDate(0); // no upper bound: always accepted
    EXPECT_DOUBLE_EQ(column.MaxDate(), 0);
    // Accepted although it lies after the earlier maximum of 2024, since the maximum was cleared
    // just before.
    column.SetMinDate(dateColumnDay(2030, 1, 1));
    EXPECT_DOUBLE_EQ(column.MinDate(), dateColumnDay(2030, 1, 1));
    EXPECT_TRUE(column.setProperty("MinDate", dateColumnDay(2029, 1, 1)));
    EXPECT_DOUBLE_EQ(column.MinDate(), dateColumnDay(2029, 1, 1));
}

// The clock is declared first, so it is already fixed when SetUp makes the column. editor comes
// after parent and is therefore destroyed before the widget it was created for.
class DateEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        column = new QelTreeListDateColumn(&tree);
        column->SetFormatSettings(testsupport::dotLocale());
    }
    // Opens an editor on the value as a cell would. The new editor replaces the one held by the
    // fixture, so a reference from an earlier call must not be used after the next open.
    QelInplaceTreeListDateEdit &open(const QString &value)
    {
        editor = column->CreateInplaceEdit(&parent);
        auto *date = dynamic_cast<QelInplaceTreeListDateEdit *>(editor.get());
        EXPECT_NE(date, nullptr);
        date->SetText(value);
        return *date;
    }
    testsupport::ScopedClock clock{QDate(2031, 7, 14)};
    TdxTreeList tree;
    QelTreeListDateColumn *column = nullptr;
    QWidget parent;
    std::unique_ptr<TdxInplaceEdit> editor;
};

// The editor keeps two texts: the short date it shows and the full one it was loaded with.
// Returning the full one when nothing was edited keeps a cell's time from being lost just by
// opening it.
TEST_F(DateEditorTest, LoadsTheShortDateAndKeepsTheFullText)
{
    QelInplaceTreeListDateEdit &edit = open("2024-05-17 10:30:00.000000");
    EXPECT_EQ(edit.EditText(), "05/17/2024");
    // Left untouched, the editor hands back the stored text with its time.
    EXPECT_EQ(edit.Text(), "2024-05-17 10:30:00.000000");
    EXPECT_EQ(edit.FullText(), "2024-05-17 10:30:00.000000");
    EXPECT_TRUE(edit.IsDateEditor());
    EXPECT_EQ(open("").EditText(), "");
}

TEST_F(DateEditorTest, CalendarDatesOutsideTheBoundsWarnAndKeepTheText)
{
    column->SetMinDate(dateColumnDay(2024, 1, 1));
    column->SetMaxDate(dateColumnDay(2024, 6, 30));
    // A null warning marks a date that is accepted. The maximum itself still counts as inside, and
    // CalendarNullDate empties the text.
    const struct {
        const char *name;
        TDateTime date;
        const char *text, *warning;
    } cases[] = {
        {"inside", dateColumnDay(2024, 3, 2), "03/02/2024", nullptr},
        {"on the maximum", dateColumnDay(2024, 6, 30), "06/30/2024", nullptr},
        {"after", dateColumnDay(2024, 7, 1), "05/17/2024", "Cannot select date after 06/30/2024!"},
        {"before", dateColumnDay(2023, 12, 31), "05/17/2024", "Cannot select date before 01/01/2024!"},
        {"clear", CalendarNullDate, "", nullptr},
    };
    for (const auto &c : cases) {
        // A fresh editor for each case, so Modified starts unset and tells only about this case's
        // CloseUp.
        QelInplaceTreeListDateEdit &edit = open("2024-05-17");
        TDialogScript script;
        if (c.warning)
            script.Press("OK");
        edit.CloseUp(c.date);
        EXPECT_EQ(edit.EditText(), c.text) << c.name;
        // A refused date leaves the editor unmodified as well as its text, so nothing is written
        // back to the cell.
        EXPECT_EQ(edit.Modified(), !c.warning) << c.name;
        if (c.warning) {
            ASSERT_EQ(script.Shown().size(), 1) << c.name;
            EXPECT_EQ(script.Shown()[0].Message, c.warning) << c.name;
            EXPECT_EQ(script.Shown()[0].Title, "Warning") << c.name;
        } else {
            EXPECT_TRUE(script.Shown().isEmpty()) << c.name;
        }
    }
    // MinDate 0 is a real bound.
    column->SetMinDate(0);
    QelInplaceTreeListDateEdit &edit = open("2024-05-17");
    TDialogScript script;
    script.Press("OK");
    // Day 0 is 12/30/1899, so a date 29 days before it is refused. For MaxDate, by contrast, 0
    // means no bound.
    edit.CloseUp(dateColumnDay(1899, 12, 1));
    EXPECT_EQ(edit.EditText(), "05/17/2024");
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Message, "Cannot select date before 12/30/1899!");
}

TEST_F(DateEditorTest, BlankAndMalformedTextsAreRefusedWithAnError)
{
    QelInplaceTreeListDateEdit &edit = open("2024-05-17");
    edit.SetEditText("  ");
    EXPECT_TRUE(edit.ValidateDate(true)); // the Clear button allows blanks
    // With Today as the only button, blanks are no longer allowed. The editor already open follows
    // at once, because it asks the column when it validates.
    column->DateButtons = btnToday;
    {
        TDialogScript script;
        script.Press("OK");
        EXPECT_FALSE(edit.ValidateEdit());
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Message, "Blank dates are not allowed.");
        EXPECT_EQ(script.Shown()[0].Title, "Error");
    }
    {
        TDialogScript script;
        // With false the blank is still refused, but no dialog is shown.
        EXPECT_FALSE(edit.ValidateDate(false));
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    edit.SetEditText("13/45/2024");
    {
        TDialogScript script;
        script.Press("OK");
        EXPECT_FALSE(edit.ValidateDate(true));
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Message, "13/45/2024 is not a valid date.");
    }
    // A leap day that exists, 2024 being a leap year, so it passes.
    edit.SetEditText("02/29/2024");
    EXPECT_TRUE(edit.ValidateDate(true));
}

// With AllowKeyEdit off, typing and deleting are refused with a beep and Tab leaves unchecked.
// With it on, Tab validates a changed text first.
TEST_F(DateEditorTest, KeysFollowAllowKeyEdit)
{
    testsupport::BeepCounter beeps;
    column->DateButtons = btnToday;
    column->AllowKeyEdit = false;
    QelInplaceTreeListDateEdit &edit = open("");
    QWidget *widget = edit.Widget();
    sendKey(widget, Qt::Key_5, "5");
    sendKey(widget, Qt::Key_Delete);
    EXPECT_EQ(edit.EditText(), "");
    // One beep for each refused key, the digit and Delete.
    EXPECT_EQ(beeps.count, 2);
    {
        TDialogScript script; // Tab moves on without validation
        sendKey(widget, Qt::Key_Tab);
        EXPECT_TRUE(script.Shown().isEmpty());
    }

    column->AllowKeyEdit = true;
    // From here on edit and widget belong to a destroyed editor; the test goes on with the new
    // one.
    QelInplaceTreeListDateEdit &typed = open("");
    sendKey(typed.Widget(), Qt::Key_5, "5");
    EXPECT_EQ(typed.EditText(), "5");
    // The text is again what was loaded, so the Tab below counts as leaving the cell untouched.
    typed.SetEditText("");
    TDialogScript script;
    // KeyPress answers true when the editor drops the key and false when the key may go on. Tab is
    // dropped after a refused date, which keeps the user in the cell.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_FALSE(typed.KeyPress(&tab)); // a blank left as it was loaded passes
    EXPECT_TRUE(script.Shown().isEmpty());
    QelInplaceTreeListDateEdit &emptied = open("2024-05-17");
    emptied.SetEditText("");
    script.Press("OK");
    EXPECT_TRUE(emptied.KeyPress(&tab)); // dropped: the blank date was refused
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Message, "Blank dates are not allowed.");
    emptied.SetEditText("05/17/2024");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(emptied.KeyPress(&down));
}

// A cell holding a text that is no date says nothing when it is left untouched with Tab; typed
// over, the same text is refused.
TEST_F(DateEditorTest, AnUntouchedTextThatIsNoDatePassesTab)
{
    TDialogScript script;
    // Closes whatever dialog comes up, so the loop does not have to script an answer for each
    // turn.
    script.OnUnscripted = [](const TDialogRequest &) {
        TDialogScript::TAnswer close;
        close.kind = TDialogScript::TAnswer::Close;
        return std::optional<TDialogScript::TAnswer>(close);
    };
    for (const char *stored : {"abc", "-90"}) {
        SCOPED_TRACE(stored);
        QelInplaceTreeListDateEdit &edit = open(stored);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        EXPECT_FALSE(edit.KeyPress(&tab));
        EXPECT_TRUE(script.Shown().isEmpty());
        // The added x makes the text differ from the loaded one ("abc" becomes "abcx"), so Tab now
        // validates it and one dialog appears.
        edit.SetEditText(QStringLiteral("%1x").arg(QLatin1String(stored)));
        EXPECT_TRUE(edit.KeyPress(&tab));
        EXPECT_EQ(script.Shown().size(), 1);
        // Without this the next turn would find the old dialog where it expects none.
        script.ClearRecord();
    }
}

// The arrow button at the editor's right end opens the calendar; a click on the text does not.
TEST_F(DateEditorTest, TheArrowButtonOpensTheCalendar)
{
    QelInplaceTreeListDateEdit &edit = open("2024-05-17");
    QWidget *widget = edit.Widget();
    parent.resize(200, 40);
    widget->setGeometry(0, 0, 160, 22);
    parent.show();
    // The clicks below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 11));
    EXPECT_EQ(edit.Calendar(), nullptr);
    // At a width of 160 this is x = 155, inside the button at the right end; the click before it,
    // at x = 10, fell on the text.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 5, 11));
    ASSERT_NE(edit.Calendar(), nullptr);
    EXPECT_TRUE(edit.Calendar()->isVisible());
    // Set before the editor is opened: an editor of a read-only column has no drop-down button, so
    // its rectangle is not valid.
    column->ReadOnly = true;
    QelInplaceTreeListDateEdit &readOnly = open("2024-05-17");
    EXPECT_FALSE(static_cast<TdxInplaceDateEdit *>(readOnly.Widget())->DropDownButtonRect().isValid());
}

TEST_F(DateEditorTest, TodayIsTheProgramClocksDay)
{
    // The last millisecond of one year and the first moment of the next show that the day comes
    // from the date alone, without rounding to the nearer midnight.
    const QDateTime moments[] = {
        QDateTime(QDate(2031, 7, 14), QTime(12, 0)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2096, 2, 29), QTime(6, 30)),
    };
    for (const QDateTime &now : moments) {
        clock.Set(now);
        // A column of its own for each moment, since the start date is taken at construction and
        // the fixture's column keeps 2031-07-14.
        auto *made = new QelTreeListDateColumn(&tree);
        made->SetFormatSettings(testsupport::dotLocale());
        EXPECT_DOUBLE_EQ(made->CalendarStartDate, EncodeDateTime(now.date())) << now.toString().toStdString();
        std::unique_ptr<TdxInplaceEdit> inplace = made->CreateInplaceEdit(&parent);
        auto *edit = dynamic_cast<QelInplaceTreeListDateEdit *>(inplace.get());
        ASSERT_NE(edit, nullptr);
        QCalendarWidget calendar;
        // Starts one day early, so the check passes only if PrepareDropDown really moves the
        // selection to today.
        calendar.setSelectedDate(now.date().addDays(-1));
        edit->PrepareDropDown(&calendar);
        EXPECT_EQ(calendar.selectedDate(), now.date()) << now.toString().toStdString();
    }
}

TEST_F(DateEditorTest, CalendarOpensAtTheStartDateOrToday)
{
    QelInplaceTreeListDateEdit &edit = open("2001-02-03");
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2001, 2, 3));
    edit.PrepareDropDown(&calendar); // the start date is today: an earlier date moves to today
    EXPECT_EQ(calendar.selectedDate(), QDate(2031, 7, 14));
    const QDate later = QDate(2031, 7, 14).addDays(40);
    calendar.setSelectedDate(later);
    edit.PrepareDropDown(&calendar);
    EXPECT_EQ(calendar.selectedDate(), later);
    // A start date other than today moves the calendar even backwards: the selection goes from
    // 2031-08-23 to 2010-10-10.
    column->CalendarStartDate = dateColumnDay(2010, 10, 10);
    edit.PrepareDropDown(&calendar);
    EXPECT_EQ(calendar.selectedDate(), QDate(2010, 10, 10));
}

} // namespace
