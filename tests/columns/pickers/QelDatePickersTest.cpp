/*
 * Exercises a date picker that pairs a visible edit with a hidden date edit and sends its day to
 * the server as text. Dates enter by code, through the calendar's CloseUp, or as typed text that
 * is then checked; the tests follow each way to the visible text, the held date, the server text
 * and the events. EventLog records those events, and FocusForm supplies an active window where
 * focus matters. An answer must be queued in TDialogScript before the step that raises a message,
 * because the message opens inside that step.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "columns/pickers/QelDateEdit.h"
#include "columns/pickers/QelDatePickers.h"
#include "core/Kx7DateUtils.h"
#include "platform/base/SysUtils.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/QelSmallControls.h"

using testsupport::commaLocale;
using testsupport::dotLocale;

namespace
{

// A short form with a month name and blanks between the parts.
TFormatSettings monthNameLocale()
{
    // Built on commaLocale, whose month names it keeps: 5 March 2024 shows as "5 Mär 2024". The d
    // in the form writes the day without a leading zero.
    TFormatSettings fs = commaLocale();
    fs.ShortDateFormat = QStringLiteral("d MMM yyyy");
    fs.DateSeparator = u' ';
    return fs;
}

// Gives midnight of the day, so neighbouring days differ by exactly 1 and a test can write high +
// 1 for the day after. Day 0 is 30.12.1899; earlier days come out negative.
TDateTime pickerDay(int y, int m, int d)
{
    return EncodeDateTime(QDate(y, m, d));
}

// What a picker reported, in order.
struct EventLog {
    QStringList events;
    // The handlers capture the log's address, so the log must not be moved or copied while the
    // picker can still fire. Tests attach it after their setup, which keeps the setup's own writes
    // out of the list.
    void attach(TQelDateTimePickers &picker)
    {
        picker.OnChange = [this](QObject *) { events << QStringLiteral("change"); };
        picker.OnDateChange = [this](QObject *) { events << QStringLiteral("date"); };
        picker.OnEnter = [this](QObject *) { events << QStringLiteral("enter"); };
        picker.OnExit = [this](QObject *) { events << QStringLiteral("exit"); };
        picker.OnButtonClick = [this](QObject *) { events << QStringLiteral("button"); };
    }
};

// A shown, active window with a picker and a second edit to move the focus to.
struct FocusForm {
    QWidget window;
    // Both edits are children of window, which deletes them; they must not be deleted separately.
    TQelDateTimePickers *picker;
    QLineEdit *other;

    explicit FocusForm(const TFormatSettings &fs = dotLocale())
    {
        auto *layout = new QVBoxLayout(&window);
        picker = new TQelDateTimePickers(&window);
        picker->setObjectName("Picker");
        picker->SetFormatSettings(fs);
        other = new QLineEdit(&window);
        other->setObjectName("Other");
        layout->addWidget(picker);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // A widget has the focus only in an active window, so the focus tests would fail at random
        // without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The detour over the other edit makes sure that the picker really receives a focus-in:
    // setting the focus on a widget that already has it does nothing, and the text on entry would
    // then stay the old one.
    void enterPicker()
    {
        other->setFocus(Qt::TabFocusReason);
        picker->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(picker->hasFocus());
    }
    // Replaces the whole text by key events, as a user would, instead of setText. An empty text
    // needs the Delete key, since typing an empty string sends no key and would leave the selected
    // old text standing.
    void typeInPicker(const QString &text)
    {
        picker->selectAll();
        if (text.isEmpty())
            QTest::keyClick(picker, Qt::Key_Delete);
        else
            QTest::keyClicks(picker, text);
    }
    // The picker's check runs inside this call and may take the focus back before it returns, so a
    // caller has to look at where the focus ended up instead of assuming that it moved.
    void leavePicker() { other->setFocus(Qt::TabFocusReason); }
};

TEST(QelDateTimePickers, StartsAsAnEmptyDropDownDateBox)
{
    TQelDateTimePicker picker;
    EXPECT_EQ(picker.Kind, dtkDate);
    // Zero has two meanings for the bounds: a maximum of 0 is no bound, while a minimum of 0 still
    // keeps out days before day 0, as the bounds test below shows.
    EXPECT_EQ(picker.MinDate(), 0);
    EXPECT_EQ(picker.MaxDate(), 0);
    EXPECT_FALSE(picker.CheckForErrorsOnFocusChange);
    EXPECT_TRUE(picker.ShowClearButton());
    EXPECT_TRUE(picker.AllowKeyEdit);
    EXPECT_EQ(picker.ButtonKind(), bkDropDown);
    EXPECT_EQ(picker.Date(), 0);
    EXPECT_EQ(picker.Text(), "");
    EXPECT_TRUE(picker.IsMirrored());
    // Keyed defaults: rights words 2 and 4 name their non-secure-data bit, the others NONE.
    EXPECT_EQ(picker.QelBroker, pebNONE);
    EXPECT_EQ(picker.GetSecurID(), 0);
    const int bytes[] = {picker.SecureReadByte1,  picker.SecureReadByte2, picker.SecureWriteByte3,
                         picker.SecureWriteByte4, picker.SecureReadByte5, picker.SecureWriteByte6,
                         picker.SecureWriteByte7, picker.SecureWriteByte8};
    const int expected[] = {31, 7, 31, 0, 31, 31, 31, 31};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i + 1;

    // The hidden date edit sits with no size at the bottom-left corner, also after a resize.
    picker.resize(140, 24);
    // Qt holds back the resize event of a hidden widget until it is shown, so the picker is shown
    // before the place of its date edit is read.
    picker.show();
    EXPECT_EQ(picker.DateEdit()->geometry(), QRect(0, 24, 0, 0));
    picker.resize(200, 30);
    EXPECT_EQ(picker.DateEdit()->geometry(), QRect(0, 30, 0, 0));
    // Without this the Tab key could land on an editor of no size, and the user would lose sight
    // of the focus.
    EXPECT_EQ(picker.DateEdit()->Editor()->focusPolicy(), Qt::NoFocus);
}

// Takes each format through the same cycle on one picker: a date, another spelling of it, a
// refused text, a blank, a day before day 0 and Clear. The visible edit and the hidden date edit
// must agree after each accepted write.
TEST(QelDateTimePickers, DateAndTextKeepBothCopiesInTheLocalShortForm)
{
    struct Case {
        const char *name;
        TFormatSettings fs;
        QString shortText;
        // The blanks at either end are part of the test: SetText has to read the day in spite of
        // them and write it back in the short form, so " 3/5/2024" becomes "03/05/2024".
        QString typedForm; // another accepted form of the same day
    } const cases[] = {
        {"dot", dotLocale(), "03/05/2024", " 3/5/2024"},
        {"comma", commaLocale(), "05.03.2024", "5.3.2024 "},
        {"month names", monthNameLocale(), "5 M\u00E4r 2024", "05 3 2024"},
    };
    for (const Case &c : cases) {
        TQelDateTimePickers picker;
        picker.SetFormatSettings(c.fs);
        EventLog log;
        log.attach(picker);

        picker.SetDate(pickerDay(2024, 3, 5));
        EXPECT_EQ(picker.text(), c.shortText) << c.name;
        EXPECT_EQ(picker.DateEdit()->GetText(), c.shortText) << c.name;
        // text() is what stands in the visible box, while Text() follows the held date. They agree
        // after a write by code but can differ after typing, so the two are not interchangeable.
        EXPECT_EQ(picker.Text(), c.shortText) << c.name;
        EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 5)) << c.name;
        EXPECT_EQ(log.events, QStringList{"change"}) << c.name; // no date event for a write by code

        picker.SetText(c.typedForm);
        EXPECT_EQ(picker.Text(), c.shortText) << c.name;
        EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 5)) << c.name;

        try {
            picker.SetText("31.31.2024x");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), "'31.31.2024x' is not a valid date") << c.name;
        }
        EXPECT_EQ(picker.Text(), c.shortText) << c.name << ": a refused text changes nothing";

        // A text of blanks counts as no date and empties the picker; it does not raise
        // EConvertError as other unreadable text does.
        picker.SetText("   ");
        EXPECT_EQ(picker.Date(), 0) << c.name;
        EXPECT_EQ(picker.text(), "") << c.name;
        EXPECT_EQ(picker.DateEdit()->GetText(), "") << c.name;

        // This day is a negative number. No date is exactly 0, so a test such as Date > 0 for "has
        // a date" would lose it.
        picker.SetDate(pickerDay(1850, 1, 2)); // before day 0
        EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(1850, 1, 2)) << c.name;

        picker.Clear();
        EXPECT_EQ(picker.Date(), 0) << c.name;
        EXPECT_EQ(picker.text(), "") << c.name;
        EXPECT_EQ(picker.DateEdit()->GetText(), "") << c.name;
    }
}

TEST(QelDateTimePickers, ServerTextFollowsTheKind)
{
    struct Case {
        TDateTimeKind kind;
        QString withDate;
    } const cases[] = {
        {dtkDate, "2024-03-05"},
        {dtkDateTime, "2024-03-05 00:00:00"},
        {dtkTime, "00:00:00"},
    };
    for (const TFormatSettings &fs : {dotLocale(), commaLocale()}) {
        for (const Case &c : cases) {
            TQelDateTimePickers picker;
            picker.SetFormatSettings(fs);
            picker.Kind = c.kind;
            // A date with a time of day still sends midnight: the picker holds days only.
            picker.SetDate(EncodeDateTime(QDate(2024, 3, 5), QTime(15, 20)));
            // The array is indexed by the kind below, so its order has to match the values of
            // TDateTimeKind: date, time, date-time.
            const QString sent[] = {picker.GetKx7DateText(), picker.GetKx7TimeText(),
                                    picker.GetKx7TimestampText()};
            EXPECT_EQ(sent[c.kind], c.withDate) << int(c.kind);
            EXPECT_EQ(picker.text(), DateToStr(pickerDay(2024, 3, 5), fs)) << "the display is the short date";
            picker.Clear();
            // An empty picker sends an empty text, not 00:00:00, even as a time picker; that keeps
            // "no value" apart from midnight.
            EXPECT_EQ(picker.GetKx7DateText(), "");
            EXPECT_EQ(picker.GetKx7TimestampText(), "");
            EXPECT_EQ(picker.GetKx7TimeText(), "");
        }
    }
    // A loaded server text reaches a date or date-time picker through Date; a time picker ignores it.
    TQelDateTimePickers picker;
    picker.SetFormatSettings(dotLocale());
    // Hour 24 does not carry over into the next day: the picker still sends 5 March, at 00:00:00.
    picker.SetDate(Kx7ToDate("2024-03-05 24:00:00"));
    EXPECT_EQ(picker.GetKx7TimestampText(), "2024-03-05 00:00:00");
    // A bare time text names no day, so loading it must leave the date that is already held.
    picker.AfterLoadValue("12:30:00");
    EXPECT_EQ(picker.GetKx7DateText(), "2024-03-05");
}

// Each write is judged against the other bound as it stands at that moment, and one that would not
// leave the minimum strictly below the maximum is dropped without an error. With the minimum at 1
// March, a maximum of 1 March is ignored and stays 0. Order therefore counts: moving both bounds
// to a later range needs the maximum first, or the new minimum may be refused.
TEST(QelDateTimePickers, BoundWritesKeepMinimumBelowMaximum)
{
    const TDateTime low = pickerDay(2024, 3, 1), high = pickerDay(2024, 3, 10);
    struct Write {
        bool max;
        TDateTime value;
    };
    struct Case {
        const char *name;
        std::vector<Write> writes;
        TDateTime min, max;
    } const cases[] = {
        {"both set", {{false, low}, {true, high}}, low, high},
        {"max first", {{true, high}, {false, low}}, low, high},
        {"min above max ignored", {{true, high}, {false, high + 1}}, 0, high},
        {"min equal to max ignored", {{true, high}, {false, high}}, 0, high},
        {"min without max always taken", {{false, high + 100}}, high + 100, 0},
        {"max equal to min ignored", {{false, low}, {true, low}}, low, 0},
        {"max below min ignored", {{false, low}, {true, low - 1}}, low, 0},
        {"max 0 removes the bound", {{false, low}, {true, high}, {true, 0}}, low, 0},
        {"min then lower max ignored", {{false, high}, {true, low}}, high, 0},
    };
    for (const Case &c : cases) {
        TQelDateTimePickers picker;
        for (const Write &w : c.writes)
            w.max ? picker.SetMaxDate(w.value) : picker.SetMinDate(w.value);
        EXPECT_EQ(picker.MinDate(), c.min) << c.name;
        EXPECT_EQ(picker.MaxDate(), c.max) << c.name;
    }
}

// Both bounds are themselves allowed days. With 1 to 10 March, the 10th is taken and the 11th
// refused. A maximum of 0 lets even 2999 through, whereas a minimum of 0 refuses 29.12.1899, which
// is -1, and names day 0, 30.12.1899, in the warning.
TEST(QelDateTimePickers, ChosenDatesAreCheckedAgainstTheBounds)
{
    struct Case {
        const char *name;
        bool comma;
        TDateTime min, max, chosen;
        QString warning; // empty: accepted
    } const cases[] = {
        {"no upper bound", false, pickerDay(2024, 3, 1), 0, pickerDay(2999, 1, 1), ""},
        {"equal to min", false, pickerDay(2024, 3, 1), pickerDay(2024, 3, 10), pickerDay(2024, 3, 1), ""},
        {"equal to max", false, pickerDay(2024, 3, 1), pickerDay(2024, 3, 10), pickerDay(2024, 3, 10), ""},
        {"after max", false, pickerDay(2024, 3, 1), pickerDay(2024, 3, 10), pickerDay(2024, 3, 11),
         "Cannot select date after 03/10/2024!"},
        {"before min", false, pickerDay(2024, 3, 1), pickerDay(2024, 3, 10), pickerDay(2024, 2, 29),
         "Cannot select date before 03/01/2024!"},
        {"after max, comma", true, 0, pickerDay(2024, 3, 10), pickerDay(2024, 3, 11),
         "Cannot select date after 10.03.2024!"},
        {"min 0 refuses days before day 0", true, 0, 0, pickerDay(1899, 12, 29),
         "Cannot select date before 30.12.1899!"},
        {"min 0 takes day 0", true, 0, 0, 0.0, ""},
    };
    for (const Case &c : cases) {
        TQelDateTimePickers picker;
        picker.SetFormatSettings(c.comma ? commaLocale() : dotLocale());
        picker.SetMinDate(c.min);
        picker.SetMaxDate(c.max);
        picker.SetDate(pickerDay(2024, 3, 5));
        const QString before = picker.text();
        EventLog log;
        log.attach(picker);
        TDialogScript script;
        if (!c.warning.isEmpty())
            script.Press("OK");

        // Stands for a choice in the calendar without opening it. The bound check, the warning and
        // the events have all run when the call returns, so the results can be compared at once.
        picker.DateEdit()->Editor()->CloseUp(c.chosen);

        if (c.warning.isEmpty()) {
            EXPECT_TRUE(script.Shown().isEmpty()) << c.name;
            EXPECT_DOUBLE_EQ(picker.Date(), c.chosen) << c.name;
            EXPECT_EQ(picker.text(), DateToStr(c.chosen, picker.FormatSettings())) << c.name;
            // The box's text changes before the date event goes out, so a date handler already
            // finds the new value in the picker.
            EXPECT_EQ(log.events, (QStringList{"change", "date"})) << c.name;
        } else {
            ASSERT_EQ(script.Shown().size(), 1) << c.name;
            EXPECT_EQ(script.Shown()[0].Message, c.warning) << c.name;
            EXPECT_EQ(script.Shown()[0].Title, "Warning") << c.name;
            EXPECT_EQ(script.Shown()[0].Buttons, QStringList{"OK"}) << c.name;
            EXPECT_EQ(picker.text(), before) << c.name;
            EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 5))
                << c.name << ": the refused date is not kept";
            // After a refusal the whole old text is selected, so the next key typed replaces it.
            // The chosen day is taken back without any event, and listeners do not learn of it.
            EXPECT_EQ(picker.selectedText(), before) << c.name;
            EXPECT_TRUE(log.events.isEmpty()) << c.name;
        }
    }
}

// The bounds are set on purpose: clearing has to pass them although the resulting date, 0, lies
// far below the minimum of 1 January 2024.
TEST(QelDateTimePickers, ClearOnTheCalendarEmptiesEveryServerText)
{
    for (TDateTimeKind kind : {dtkDate, dtkTime, dtkDateTime}) {
        TQelDateTimePickers picker;
        picker.Kind = kind;
        picker.SetMinDate(pickerDay(2024, 1, 1));
        picker.SetMaxDate(pickerDay(2024, 12, 31));
        picker.SetDate(pickerDay(2024, 3, 5));
        EventLog log;
        log.attach(picker);
        picker.DateEdit()->Editor()->CloseUp(CalendarNullDate);
        EXPECT_EQ(picker.text(), "");
        EXPECT_EQ(picker.Date(), 0);
        EXPECT_EQ(log.events, (QStringList{"change", "date"}));
        EXPECT_EQ(picker.GetKx7DateText(), "");
        EXPECT_EQ(picker.GetKx7TimeText(), "");
        EXPECT_EQ(picker.GetKx7TimestampText(), "");
    }
}

TEST(QelDateTimePickers, TheButtonDropsTheCalendarDownUnderThePicker)
{
    // Today is pinned to a day far from the picker's own date, so that a calendar opened at the
    // held date can be told from one opened at today.
    const testsupport::ScopedClock clock{QDate(2031, 7, 14)};
    FocusForm form;
    TQelDateTimePickers &picker = *form.picker;
    picker.SetDate(pickerDay(2024, 3, 5));
    EventLog log;
    log.attach(picker);
    picker.SetShowClearButton(false);

    QTest::mouseClick(picker.Button(), Qt::LeftButton);
    EXPECT_EQ(log.events, QStringList{"button"});
    TdxDateCalendarPopup *popup = picker.DateEdit()->Editor()->Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(popup->isVisible()); }));
    EXPECT_EQ(popup->Calendar()->selectedDate(), QDate(2024, 3, 5));
    EXPECT_TRUE(popup->TodayButton()->isVisibleTo(popup));
    EXPECT_FALSE(popup->ClearButton()->isVisibleTo(popup));
    const QPoint under = picker.mapToGlobal(QPoint(0, picker.height()));
    // This compares with the same function that computes the place, so it would also hold for a
    // calendar put above the picker. The next check is the one that demands the place below.
    EXPECT_EQ(popup->pos(), DropDownPosition(QRect(picker.mapToGlobal(QPoint()), picker.size()),
                                             popup->size(), picker.screen()->availableGeometry()));
    EXPECT_EQ(popup->y(), under.y()) << "room below in the work area";

    // Choosing a day in the calendar closes it and makes the day the picker's date.
    Q_EMIT popup->Calendar()->clicked(QDate(2024, 3, 7));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 7));
    // The log was not emptied after the click, so the button event still leads; choosing the day
    // adds the change and then the date event.
    EXPECT_EQ(log.events, (QStringList{"button", "change", "date"}));

    // With Clear shown, its button empties the picker.
    picker.SetShowClearButton(true);
    QTest::mouseClick(picker.Button(), Qt::LeftButton);
    popup = picker.DateEdit()->Editor()->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->ClearButton()->isVisibleTo(popup));
    QTest::mouseClick(popup->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(picker.Date(), 0);
    EXPECT_EQ(picker.text(), "");

    // An empty picker opens the calendar at today, even over a read-only editor; Today chooses it.
    picker.DateEdit()->Editor()->setReadOnly(true);
    QTest::mouseClick(picker.Button(), Qt::LeftButton);
    popup = picker.DateEdit()->Editor()->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Calendar()->selectedDate(), QDate(2031, 7, 14));
    QTest::mouseClick(popup->TodayButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2031, 7, 14));
}

// The date edit keeps its text exactly as given and reads a date from it only on request, in the
// server's form or the local one. This is why GetText returns each text unaltered, while GetDate
// yields the same day for four spellings.
TEST(QelDateEdit, ReadsServerTextsAndLocalTextsWithMonthNames)
{
    TQelDateEdit edit;
    edit.SetFormatSettings(commaLocale());
    EXPECT_EQ(edit.Editor()->geometry(), QRect(1, 0, edit.width() - 1, edit.height()));
    struct Case {
        QString text;
        TDateTime date;
    } const cases[] = {
        {"", 0},
        {"2024-03-05", pickerDay(2024, 3, 5)},
        {"2024-03-05 00:00:00", pickerDay(2024, 3, 5)},
        {"05.03.2024", pickerDay(2024, 3, 5)},
        {QString::fromUtf8("5.M\u00E4r.2024"), pickerDay(2024, 3, 5)},
    };
    for (const Case &c : cases) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetText(), c.text);
        EXPECT_DOUBLE_EQ(edit.GetDate(), c.date) << c.text.toStdString();
    }
    edit.SetText("5.x.2024");
    // SetText accepts text that is no date; the error comes only from GetDate. A caller that reads
    // the date of a text it did not check has to expect EConvertError.
    EXPECT_THROW(edit.GetDate(), EConvertError);

    // The change event reaches the container only from the calendar, never from a text set by code.
    int changes = 0;
    edit.OnChange = [&changes] { ++changes; };
    edit.SetText("06.03.2024");
    EXPECT_EQ(changes, 0);
    // A choice in the calendar rewrites the text in the local short form, marks the editor as
    // modified and reports once.
    edit.Editor()->CloseUp(pickerDay(2024, 3, 7));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.GetText(), "07.03.2024");
    EXPECT_TRUE(edit.Editor()->isModified());
}

// Below is preferred, then above, then below again even if it overruns. For the anchor at y 700,
// the bottom is 724 and 724 + 180 = 904 passes 800, so the popup goes to 700 - 180 = 520. For the
// tall anchor, 750 + 180 = 930 is too low and 100 - 180 = -80 too high, so it stays at 750.
// Sideways it is pushed in: 900 + 200 passes 1000, giving x 800, and -50 becomes 0.
TEST(QelDateTimePickers, DropDownStaysInsideTheWorkArea)
{
    const QRect work(0, 0, 1000, 800);
    const QSize popup(200, 180);
    struct Case {
        const char *name;
        QRect anchor;
        QPoint expected;
    } const cases[] = {
        {"below", QRect(100, 100, 150, 24), QPoint(100, 124)},
        {"no room below: above", QRect(100, 700, 150, 24), QPoint(100, 520)},
        {"no room either way: below", QRect(100, 100, 150, 650), QPoint(100, 750)},
        {"right edge", QRect(900, 100, 150, 24), QPoint(800, 124)},
        {"left edge", QRect(-50, 100, 150, 24), QPoint(0, 124)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DropDownPosition(c.anchor, popup, work), c.expected) << c.name;
}

TEST(QelDateTimePickers, DisablingHidesTheDropDownButton)
{
    QWidget window;
    auto *picker = new TQelDateTimePickers(&window);
    // The button's isVisible is true only while its window is shown; ButtonVisible gives the
    // picker's own setting.
    window.show();
    picker->SetEnabled(false);
    EXPECT_FALSE(picker->Enabled());
    EXPECT_FALSE(picker->ButtonVisible());
    EXPECT_FALSE(picker->Button()->isVisible());
    picker->SetEnabled(true);
    EXPECT_TRUE(picker->Enabled());
    EXPECT_TRUE(picker->ButtonVisible());
    EXPECT_TRUE(picker->Button()->isVisible());
    // Through the widget's own switch too, but not when only the window is disabled.
    picker->setEnabled(false);
    EXPECT_FALSE(picker->ButtonVisible());
    picker->setEnabled(true);
    // In Qt a disabled window makes its children report themselves disabled too. The button must
    // follow the picker's own switch and not that inherited state, or it would vanish whenever a
    // form is locked.
    window.setEnabled(false);
    EXPECT_TRUE(picker->ButtonVisible());
    window.setEnabled(true);
    EXPECT_TRUE(picker->ButtonVisible());
}

// A refused text brings one message, the old date's text and the focus back; the single change
// event comes from restoring the text. A blank that is accepted gives only a date event, since the
// box was empty already. "3/9/2024" is rewritten as "03/09/2024", hence a change and then a date
// event.
TEST(QelDateTimePickersFocus, LeavingChecksTheTypedTextOnlyWhenAsked)
{
    struct Case {
        const char *name;
        bool comma;
        bool showClear;
        QString typed;
        QString title; // the dialog's kind; empty: no dialog
        QString message;
        QString visible; // the visible text afterwards
        TDateTime date;  // Date afterwards
        bool keepsFocus;
        QStringList events;
    } const cases[] = {
        {"31 February",
         false,
         true,
         "02/31/2024",
         "Error",
         "02/31/2024 is not a valid date.",
         "03/05/2024",
         pickerDay(2024, 3, 5),
         true,
         {"change"}},
        {"31 February, comma",
         true,
         true,
         "31.02.2024",
         "Error",
         "31.02.2024 is not a valid date.",
         "05.03.2024",
         pickerDay(2024, 3, 5),
         true,
         {"change"}},
        {"blank refused",
         false,
         false,
         "",
         "Error",
         "You cannot enter a blank date.",
         "03/05/2024",
         pickerDay(2024, 3, 5),
         true,
         {"change"}},
        {"blank accepted", false, true, "", "", "", "", 0, false, {"date"}},
        // Taken, the date shows in the short form: the box's text changes once more.
        {"typed date taken",
         false,
         true,
         "3/9/2024",
         "",
         "",
         "03/09/2024",
         pickerDay(2024, 3, 9),
         false,
         {"change", "date"}},
        {"typed date after the bound",
         false,
         true,
         "3/29/2024",
         "Warning",
         "Cannot select date after 03/20/2024!",
         "03/05/2024",
         pickerDay(2024, 3, 5),
         true,
         {"change"}},
    };
    for (const Case &c : cases) {
        FocusForm form(c.comma ? commaLocale() : dotLocale());
        TQelDateTimePickers &picker = *form.picker;
        picker.CheckForErrorsOnFocusChange = true;
        // Here the clear button also decides about blanks: a picker that offers no Clear refuses
        // an emptied box on leaving.
        picker.SetShowClearButton(c.showClear);
        picker.SetMaxDate(pickerDay(2024, 3, 20));
        picker.SetDate(pickerDay(2024, 3, 5));
        form.enterPicker();
        EXPECT_EQ(picker.TextOnEntry(), picker.text()) << c.name;
        form.typeInPicker(c.typed);
        // Attached after the typing, as each key would otherwise add its own change event to the
        // list.
        EventLog log;
        log.attach(picker);
        TDialogScript script;
        if (!c.message.isEmpty())
            script.Press("OK");

        form.leavePicker();

        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.Shown().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(script.Shown().size(), 1) << c.name;
            EXPECT_EQ(script.Shown()[0].Message, c.message) << c.name;
            EXPECT_EQ(script.Shown()[0].Title, c.title) << c.name;
        }
        EXPECT_EQ(picker.text(), c.visible) << c.name;
        EXPECT_DOUBLE_EQ(picker.Date(), c.date) << c.name;
        EXPECT_EQ(picker.hasFocus(), c.keepsFocus) << c.name;
        EXPECT_EQ(form.other->hasFocus(), !c.keepsFocus) << c.name;
        if (c.keepsFocus) { // focus put back: the text on entry is still the one from before typing
            EXPECT_EQ(picker.TextOnEntry(), DateToStr(pickerDay(2024, 3, 5), picker.FormatSettings()))
                << c.name;
        }
        // The edit's own enter and exit events never fire for the picker.
        EXPECT_EQ(log.events, c.events) << c.name;
    }
}

// Typing alters only the visible box. Until a check takes the text, Date, Text() and the server
// text keep the old day, so code that sends the picker's value after typing has to call
// CheckForErrors first.
TEST(QelDateTimePickersFocus, WithoutTheCheckTypedTextStaysInTheBoxOnly)
{
    FocusForm form;
    TQelDateTimePickers &picker = *form.picker;
    picker.Kind = dtkDateTime;
    picker.SetDate(pickerDay(2024, 3, 5));
    form.enterPicker();
    form.typeInPicker("02/31/2024");
    EventLog log;
    log.attach(picker);
    form.leavePicker();
    EXPECT_TRUE(form.other->hasFocus());
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(picker.text(), "02/31/2024");
    EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 5));
    EXPECT_EQ(picker.Text(), "03/05/2024");
    EXPECT_EQ(picker.GetKx7TimestampText(), "2024-03-05 00:00:00");

    // A typed date becomes the date through CheckForErrors.
    form.enterPicker();
    form.typeInPicker("3/6/2024");
    EXPECT_TRUE(picker.CheckForErrors(false));
    EXPECT_EQ(picker.GetKx7TimestampText(), "2024-03-06 00:00:00");
}

// Calls the check directly, with the picker focused. A refusal restores the old date in the box;
// success makes the typed day the held one. Either way the visible text and the server text
// describe the same day afterwards.
TEST(QelDateTimePickers, CheckForErrorsOnTypedText)
{
    struct Case {
        const char *name;
        bool acceptBlank;
        QString typed;
        bool result;
        QString message;
        TDateTime date;
        QString visible;
    } const cases[] = {
        {"blank accepted without clear button", true, "", true, "", 0, ""},
        {"blank refused", false, "", false, "You cannot enter a blank date.", pickerDay(2024, 3, 5),
         "03/05/2024"},
        {"out of bounds refused", false, "03/20/2024", false, "Cannot select date after 03/10/2024!",
         pickerDay(2024, 3, 5), "03/05/2024"},
        {"not a date", true, "soon", false, "soon is not a valid date.", pickerDay(2024, 3, 5), "03/05/2024"},
        {"in bounds", false, "03/08/2024", true, "", pickerDay(2024, 3, 8), "03/08/2024"},
    };
    for (const Case &c : cases) {
        FocusForm form;
        TQelDateTimePickers &picker = *form.picker;
        // With the clear button hidden, acceptBlank alone decides whether an empty box passes.
        picker.SetShowClearButton(false);
        picker.SetMaxDate(pickerDay(2024, 3, 10));
        picker.SetDate(pickerDay(2024, 3, 5));
        form.enterPicker();
        form.typeInPicker(c.typed);
        TDialogScript script;
        if (!c.message.isEmpty())
            script.Press("OK");
        EXPECT_EQ(picker.CheckForErrors(c.acceptBlank), c.result) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.Shown().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(script.Shown().size(), 1) << c.name;
            EXPECT_EQ(script.Shown()[0].Message, c.message) << c.name;
        }
        EXPECT_DOUBLE_EQ(picker.Date(), c.date) << c.name;
        EXPECT_EQ(picker.text(), c.visible) << c.name;
        // The box shows what the server is sent.
        EXPECT_EQ(picker.Text(), picker.text()) << c.name;
        // For the accepted blank the date is 0, and both sides are the empty text.
        EXPECT_EQ(picker.GetKx7DateText(), DateToKx7(c.date)) << c.name;
        EXPECT_EQ(picker.TextOnEntry(), "03/05/2024") << c.name << ": the refocus keeps the text on entry";
    }

    // Without messages nothing is shown and nothing is restored.
    TQelDateTimePickers quiet;
    quiet.SetShowClearButton(false);
    quiet.setText("nonsense");
    // The argument turns messages on or off; unlike that of CheckForErrors it does not concern
    // blanks. Whether a blank passes follows the clear button, as the last checks show.
    EXPECT_FALSE(quiet.ValidateText(false));
    EXPECT_EQ(quiet.text(), "nonsense");
    quiet.setText("");
    EXPECT_FALSE(quiet.ValidateText(false));
    quiet.SetShowClearButton(true);
    EXPECT_TRUE(quiet.ValidateText(false));
}

// A typed date that reads is shown as the short form writes it, in the box and its date edit alike.
TEST(QelDateTimePickers, ATypedDateIsShownInTheShortForm)
{
    // The form decides about padding, not the typed text: "2024-7-4" gains its zeros here, while
    // the month-name form leaves "4 Jul 2024" as it is.
    TFormatSettings yearFirst = dotLocale();
    yearFirst.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    yearFirst.DateSeparator = u'-';
    const struct {
        const char *name;
        TFormatSettings fs;
        QString typed, shown;
        bool reads;
    } cases[] = {
        {"year first, no padding", yearFirst, "2024-7-4", "2024-07-04", true},
        {"year first, padded", yearFirst, "2024-07-04", "2024-07-04", true},
        {"month first, no padding", dotLocale(), "7/4/2024", "07/04/2024", true},
        {"month names", monthNameLocale(), "4 Jul 2024", "4 Jul 2024", true},
        {"no such day", yearFirst, "2024-7-32", "2024-7-32", false},
    };
    for (const auto &c : cases) {
        FocusForm form(c.fs);
        TQelDateTimePickers &picker = *form.picker;
        picker.SetShowClearButton(true);
        form.enterPicker();
        form.typeInPicker(c.typed);
        TDialogScript script;
        if (!c.reads)
            script.Press("OK");
        EXPECT_EQ(picker.CheckForErrors(false), c.reads) << c.name;
        // This picker held no date before the typing, so a refusal has nothing to go back to; the
        // test ends at the result and does not compare the box.
        if (!c.reads)
            continue;
        EXPECT_EQ(picker.text(), c.shown) << c.name;
        EXPECT_EQ(picker.Text(), c.shown) << c.name;
        EXPECT_EQ(picker.GetKx7DateText(), "2024-07-04") << c.name;
    }
}

TEST(QelDateTimePickers, MessagesPassThroughTheDictionary)
{
    // The first line numbers the languages, and the later ones pair a source text with its
    // translation. The trailing blank in "Cannot select date after " belongs to the key: the date
    // and "!" are joined on after translation, while the other message fills in its %s.
    Dictionary().LoadFromData("9;English;English;en\t7;German;Deutsch;de\n"
                              "Cannot select date after \tDatum nach \n"
                              "%s is not a valid date.\t%s ist kein Datum.\n"
                              "Warning\tWarnung\n");
    Dictionary().SetCurrentLanguage(7);
    TQelDateTimePickers picker;
    picker.SetFormatSettings(commaLocale());
    picker.SetMaxDate(pickerDay(2024, 3, 10));
    TDialogScript script;
    // One answer for each message: the date past the maximum, then the text with month 13.
    script.Press("OK").Press("OK");
    picker.DateEdit()->Editor()->CloseUp(pickerDay(2024, 4, 1));
    picker.setText("1.13.2024");
    picker.ValidateText(true);
    // The dictionary is shared by the whole program, so it is emptied before the checks: a failing
    // ASSERT leaves the test at once and would let German texts into the tests that follow.
    Dictionary().Clear();
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[0].Message, "Datum nach 10.03.2024!");
    EXPECT_EQ(script.Shown()[0].Title, "Warnung");
    EXPECT_EQ(script.Shown()[1].Message, "1.13.2024 ist kein Datum.");
}

// The check box writes the user and the date into its companions. Unlike a plain SetDate, this
// raises the picker's date event, for setting and for clearing, so the handler records two server
// texts.
TEST(QelDateTimePicker, IsTheCheckBoxDateCompanion)
{
    TQelCheckBox box;
    TRzEdit label;
    TQelDateTimePicker picker;
    picker.SetFormatSettings(dotLocale());
    picker.Kind = dtkDateTime;
    QStringList sent; // what the controller's date handler would record
    // Reads the picker inside the event, which works only if the new date is in place before the
    // event fires.
    picker.OnDateChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &picker);
        sent << picker.GetKx7TimestampText();
    };
    box.SetQelLabel(&label);
    ASSERT_TRUE(box.SetQelDate(&picker));
    EXPECT_EQ(box.QelDate(), &picker);

    box.UpdateCompanions(true, "jdoe", pickerDay(2024, 3, 5));
    EXPECT_EQ(label.text(), "jdoe");
    EXPECT_DOUBLE_EQ(picker.Date(), pickerDay(2024, 3, 5));
    EXPECT_EQ(picker.text(), "03/05/2024");
    // The same date is passed again, yet unchecked means no date: the picker is emptied and the
    // handler records an empty text.
    box.UpdateCompanions(false, "jdoe", pickerDay(2024, 3, 5));
    EXPECT_EQ(picker.Date(), 0);
    EXPECT_EQ(picker.text(), "");
    EXPECT_EQ(sent, QStringList({"2024-03-05 00:00:00", ""}));
}

} // namespace
