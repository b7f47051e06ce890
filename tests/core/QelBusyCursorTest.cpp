/*
 * Checks the nested busy state of the program: the wait cursor, the disabled main window, the
 * repaint lock and the small progress window. SetBusyCursor counts levels in a global. The first
 * level records the start tick, disables the main form and arms the progress window's timer, and
 * the last release undoes this and writes the elapsed time. LockMainWindowUpdate and
 * SetBusyAnimationLock keep counters of their own. All of them report through a fake window system
 * that collects console lines and calls, and the fixture resets the globals because each test
 * assumes a count of zero.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "core/QelAnimationForm.h"
#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/ScopedClock.h"

namespace
{

// The time is written as minutes, seconds and milliseconds without the hour, so the fixed clock's
// 12:34:56.789 appears as 34.56.789.
const QString started = ">> Operation started:  34.56.789";
const QString warningRelease = "Warning!!! Setting default cursor without previously setting to busy!!!";

// A fake window system, a fixed clock, a main form and the busy globals at their start values.
class BusyCursorTest : public ::testing::Test
{
protected:
    // The counters and flags are globals shared by all tests; a level left over from a failed test
    // would turn the next first call into a nested one.
    BusyCursorTest()
    {
        BusyCursorLevel = 0;
        BusyStartTick = 0;
        BusyCursorDisabled = false;
        KeepMainWindowEnabled = false;
        WindowLockLevel = 0;
        MainWindowLocked = false;
        BusyIndicatorForm = nullptr;
        AppFormX.MainForm = &mainForm;
    }
    // Clears the pointer before the member it names is destroyed.
    ~BusyCursorTest() override { AppFormX.MainForm = nullptr; }

    testsupport::ScopedFakeWindowSystem ws;
    testsupport::ScopedClock clock{QDate(2024, 5, 6), QTime(12, 34, 56, 789)};
    QWidget mainForm;
};

TEST_F(BusyCursorTest, NestedLevelsEndOnlyWithTheOutermostRelease)
{
    ws->tick = 1000;
    // The result tells whether a busy cursor was requested, not whether a level is still open: the
    // first release below returns false although one level remains.
    EXPECT_TRUE(SetBusyCursor(crHourGlass));
    EXPECT_EQ(BusyStartTick, 1000u);
    ws->tick = 1100;
    EXPECT_TRUE(SetBusyCursor(crAppStart));
    EXPECT_EQ(BusyCursorLevel, 2);
    EXPECT_EQ(BusyStartTick, 1000u) << "the start tick is taken once";
    EXPECT_EQ(ws->cursor, crAppStart);
    EXPECT_FALSE(mainForm.isEnabled());

    ws->tick = 1250;
    // Releasing the inner level changes only the count. The cursor stays at the last busy shape,
    // the window stays disabled and no line is written.
    EXPECT_FALSE(SetBusyCursor(crDefault));
    EXPECT_EQ(BusyCursorLevel, 1);
    EXPECT_EQ(ws->cursor, crAppStart);
    EXPECT_FALSE(mainForm.isEnabled());
    EXPECT_EQ(ws->lines, QStringList{started});

    // The clock moves to 08:01:02.003, which gives the text 01.02.003. The duration comes from the
    // tick count instead: 1250 - 1000 = 250.
    clock.Set(QDateTime(QDate(2024, 5, 6), QTime(8, 1, 2, 3)));
    EXPECT_FALSE(SetBusyCursor(crDefault));
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_EQ(ws->cursor, crDefault);
    EXPECT_TRUE(mainForm.isEnabled());
    EXPECT_EQ(ws->lines, QStringList({started, ">> Operation complete: 01.02.003 --> 250"}));
}

TEST_F(BusyCursorTest, ScopeEndsItsLevelOnReturnAndOnException)
{
    {
        TBusyCursorScope outer;
        EXPECT_EQ(ws->cursor, crHourGlass);
        try {
            TBusyCursorScope inner(crAppStart);
            EXPECT_EQ(BusyCursorLevel, 2);
            // Unwinding destroys the inner scope, which has to give back exactly one level and
            // leave the outer one in force.
            throw std::runtime_error("failed step");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(BusyCursorLevel, 1);
        EXPECT_FALSE(mainForm.isEnabled());
    }
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_EQ(ws->cursor, crDefault);
    EXPECT_TRUE(mainForm.isEnabled());
}

TEST_F(BusyCursorTest, ElapsedTimeSurvivesTheTickCountWrapping)
{
    // The count runs 256 ticks up to the wrap and 256 beyond it. Unsigned 32-bit subtraction,
    // 0x100 - 0xFFFFFF00, gives 512; a signed or wider difference would not.
    ws->tick = 0xFFFFFF00u;
    SetBusyCursor(crHourGlass);
    ws->tick = 0x100u;
    SetBusyCursor(crDefault);
    ASSERT_EQ(ws->lines.size(), 2);
    EXPECT_TRUE(ws->lines[1].endsWith(" --> 512")) << ws->lines[1].toStdString();
}

TEST_F(BusyCursorTest, KeepMainWindowEnabledLeavesTheWindowAlone)
{
    for (const bool enabledBefore : {true, false}) {
        // Both start states are tried, because a release that simply enabled the window would go
        // unnoticed if it had been enabled before.
        mainForm.setEnabled(enabledBefore);
        KeepMainWindowEnabled = true;
        // The counter is read here and compared at the end, so the check covers just the calls
        // made by the busy cursor.
        const int calls = ws->enableCalls;
        SetBusyCursor(crHourGlass);
        SetBusyCursor(crHourGlass);
        EXPECT_EQ(mainForm.isEnabled(), enabledBefore);
        SetBusyCursor(crDefault);
        SetBusyCursor(crDefault);
        EXPECT_EQ(mainForm.isEnabled(), enabledBefore);
        EXPECT_EQ(ws->enableCalls, calls);
        EXPECT_EQ(BusyCursorLevel, 0);
    }
}

TEST_F(BusyCursorTest, ReleaseWithoutBusyLevelWarnsAndStillRestores)
{
    // The window is disabled and the cursor busy with no level counted. The surplus release warns,
    // keeps the level at 0 instead of -1, and still restores both.
    mainForm.setEnabled(false);
    ws->cursor = crHourGlass;
    EXPECT_FALSE(SetBusyCursor(crDefault));
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_EQ(ws->cursor, crDefault);
    EXPECT_TRUE(mainForm.isEnabled());
    ASSERT_EQ(ws->lines.size(), 2);
    EXPECT_EQ(ws->lines[0], warningRelease);
    EXPECT_TRUE(ws->lines[1].startsWith(">> Operation complete: "));
}

TEST_F(BusyCursorTest, DisabledBusyCursorChangesNothing)
{
    BusyCursorDisabled = true;
    struct Case {
        TCursor screen, request;
        bool result;
    };
    // While disabled, the call changes nothing and answers whether the screen cursor is something
    // other than the default. The request plays no part: an arrow on screen gives true even for a
    // default request.
    const Case cases[] = {
        {crDefault, crHourGlass, false}, {crHourGlass, crHourGlass, true}, {crHourGlass, crDefault, true},
        {crDefault, crDefault, false},   {crArrow, crDefault, true},
    };
    for (const Case &c : cases) {
        // The screen cursor is set directly in the fake, so the list of cursor calls must still be
        // empty at the end.
        ws->cursor = c.screen;
        EXPECT_EQ(SetBusyCursor(c.request), c.result) << c.screen << " " << c.request;
        EXPECT_EQ(ws->cursor, c.screen);
    }
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_TRUE(ws->cursorCalls.isEmpty());
    EXPECT_EQ(ws->enableCalls, 0);
    EXPECT_TRUE(mainForm.isEnabled());
    EXPECT_TRUE(ws->lines.isEmpty());
}

TEST_F(BusyCursorTest, WithoutMainFormTheWindowStepsAreSkipped)
{
    AppFormX.MainForm = nullptr;
    EXPECT_TRUE(SetBusyCursor(crHourGlass));
    EXPECT_FALSE(SetBusyCursor(crDefault));
    EXPECT_EQ(ws->enableCalls, 0);
    EXPECT_EQ(ws->cursor, crDefault);

    // The lock level is counted even without a window, so the result is still true, but no lock
    // call reaches the window system.
    EXPECT_TRUE(LockMainWindowUpdate(true));
    EXPECT_TRUE(ws->lockCalls.isEmpty());
    EXPECT_FALSE(LockMainWindowUpdate(false));
}

TEST_F(BusyCursorTest, NestedWindowLock)
{
    EXPECT_TRUE(LockMainWindowUpdate(true));
    EXPECT_TRUE(LockMainWindowUpdate(true));
    // Each nested lock repeats the call for the same window, while unlocking happens only when the
    // last level ends. Unlike SetBusyCursor, a release here returns true as long as a level
    // remains.
    EXPECT_EQ(ws->lockCalls, (QList<QWidget *>{&mainForm, &mainForm}));
    EXPECT_TRUE(LockMainWindowUpdate(false));
    EXPECT_TRUE(MainWindowLocked);
    EXPECT_EQ(ws->locked, &mainForm);
    EXPECT_FALSE(LockMainWindowUpdate(false));
    EXPECT_FALSE(MainWindowLocked);
    EXPECT_EQ(WindowLockLevel, 0);
    EXPECT_EQ(ws->locked, nullptr);
    EXPECT_TRUE(ws->lines.isEmpty());
}

TEST_F(BusyCursorTest, UnlockWithoutLockWarnsAndUnlocks)
{
    MainWindowLocked = true; // as if something had locked without counting
    EXPECT_FALSE(LockMainWindowUpdate(false));
    EXPECT_EQ(WindowLockLevel, 0);
    EXPECT_FALSE(MainWindowLocked);
    // Unlocking is recorded as a lock call with a null window, and it is made although no level
    // was counted.
    EXPECT_EQ(ws->lockCalls, QList<QWidget *>{nullptr});
    EXPECT_EQ(ws->lines, QStringList{"Warning!!! Unlock without lock!!!"});
    EXPECT_TRUE(LockMainWindowUpdate(true));
    EXPECT_EQ(WindowLockLevel, 1) << "the clamped level counts from 0 again";
}

TEST_F(BusyCursorTest, NoLineIsWrittenOutsideAConsole)
{
    // The calls below cover the start and completion lines, both warnings and the animation
    // counter, all of which must stay silent without a console.
    ws->console = false;
    TQelAnimForm form;
    SetBusyCursor(crHourGlass);
    SetBusyCursor(crDefault);
    SetBusyCursor(crDefault);
    LockMainWindowUpdate(false);
    SetBusyAnimationLock(&form, true);
    SetBusyAnimationLock(&form, false);
    EXPECT_TRUE(ws->lines.isEmpty());
}

// The busy-indicator window as the busy cursor drives it.
class BusyIndicatorTest : public BusyCursorTest
{
protected:
    // The base constructor has set the global indicator to null by now, so it must be assigned
    // here, after the form member exists.
    BusyIndicatorTest() { BusyIndicatorForm = &form; }
    // Gives one flag for each picture, in the order 0, 25, 50, 75, 90 and full progress. It asks
    // isHidden(), which reports the picture's own state, because isVisible() would be false for
    // all of them while the form is hidden.
    std::vector<bool> shownPictures() const
    {
        std::vector<bool> shown;
        for (QLabel *l : form.progressPictures())
            shown.push_back(!l->isHidden());
        return shown;
    }
    TQelAnimForm form;
};

TEST_F(BusyIndicatorTest, BusyStartResetsTheWindowAndStartsItsTimer)
{
    // The window is put into a stale state first, with an old title and two wrong pictures, so
    // that the reset can be seen.
    form.show();
    form.setWindowTitle("old");
    form.ImgProgressBar->show();
    form.imgBar50->show();
    SetBusyCursor(crHourGlass);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Processing your request...");
    EXPECT_EQ(shownPictures(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_TRUE(form.AnimTrigger->isActive());

    // The pictures are changed by hand to detect a second reset: if the nested call reset the
    // window again, imgBar0 would be back.
    form.imgBar0->hide();
    form.imgBar75->show();
    SetBusyCursor(crHourGlass); // a nested level leaves the window alone
    EXPECT_FALSE(form.imgBar0->isVisibleTo(&form));
    // The timer belongs to the outermost level, so the inner release must not stop it.
    SetBusyCursor(crDefault);
    EXPECT_TRUE(form.AnimTrigger->isActive());
    SetBusyCursor(crDefault);
    EXPECT_FALSE(form.AnimTrigger->isActive());
}

TEST_F(BusyIndicatorTest, ReleaseFlashesTheMainWindowOnlyWhenTheIndicatorShowed)
{
    // The timer has not fired, so the window was not shown and the release has nothing to
    // announce.
    SetBusyCursor(crHourGlass);
    SetBusyCursor(crDefault);
    EXPECT_TRUE(ws->flashed.isEmpty());

    SetBusyCursor(crHourGlass);
    form.show();
    SetBusyCursor(crDefault);
    EXPECT_EQ(ws->flashed, QList<QWidget *>{&mainForm});
    EXPECT_FALSE(form.isVisible());

    // Without a main form there is nothing to flash and the count stays at 1, but the indicator
    // still has to be hidden.
    AppFormX.MainForm = nullptr;
    SetBusyCursor(crHourGlass);
    form.show();
    SetBusyCursor(crDefault);
    EXPECT_EQ(ws->flashed.size(), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BusyIndicatorTest, DestroyedIndicatorIsNoLongerDriven)
{
    auto owned = std::make_unique<TQelAnimForm>();
    BusyIndicatorForm = owned.get();
    // The global named this form when it was destroyed. Both calls below would reach a dead window
    // unless the global stops referring to it.
    owned.reset();
    EXPECT_TRUE(SetBusyCursor(crHourGlass));
    EXPECT_FALSE(SetBusyCursor(crDefault));
}

TEST_F(BusyIndicatorTest, AnimationStepsThroughTheCycle)
{
    // Holds pointers to members, so one table can name the pictures of any form instance.
    struct Case {
        const char *name;
        QLabel *TQelAnimForm::*visible; // nullptr: none
        QLabel *TQelAnimForm::*next;
    };
    const Case cases[] = {
        {"none", nullptr, &TQelAnimForm::imgBar0},
        {"0", &TQelAnimForm::imgBar0, &TQelAnimForm::imgBar25},
        {"25", &TQelAnimForm::imgBar25, &TQelAnimForm::imgBar50},
        {"50", &TQelAnimForm::imgBar50, &TQelAnimForm::imgBar75},
        {"75", &TQelAnimForm::imgBar75, &TQelAnimForm::imgBar90},
        {"90", &TQelAnimForm::imgBar90, &TQelAnimForm::ImgProgressBar},
        {"progress", &TQelAnimForm::ImgProgressBar, &TQelAnimForm::imgBar0},
    };
    for (const Case &c : cases) {
        // The null check comes first because a null member pointer must not be applied to the
        // form.
        for (QLabel *l : form.progressPictures())
            l->setVisible(c.visible && l == form.*c.visible);
        AdvanceBusyAnimation(&form);
        // Every picture is checked, so the step has to hide the old one as well as show the next;
        // exactly one may remain.
        for (QLabel *l : form.progressPictures())
            EXPECT_EQ(!l->isHidden(), l == form.*c.next) << c.name << " -> " << l->objectName().toStdString();
    }
}

TEST_F(BusyIndicatorTest, AnimationTakesTheLastVisiblePictureWhenSeveralShow)
{
    for (QLabel *l : form.progressPictures())
        l->hide();
    // With 25 and 75 showing, the last one decides: 75 is hidden and 90 appears, while 25 is left
    // as it was.
    form.imgBar25->show();
    form.imgBar75->show();
    AdvanceBusyAnimation(&form);
    EXPECT_EQ(shownPictures(), (std::vector<bool>{false, true, false, false, true, false}));
}

TEST_F(BusyIndicatorTest, AnimationLockCountsAndNeverGoesBelowZero)
{
    // An unlock at zero keeps the counter at 0 but still writes its line, which is why the list
    // below starts with a 0.
    SetBusyAnimationLock(&form, false);
    EXPECT_EQ(form.AnimationLockCount, 0);
    form.show();
    SetBusyAnimationLock(&form, true);
    EXPECT_FALSE(form.isVisible());
    SetBusyAnimationLock(&form, true);
    SetBusyAnimationLock(&form, false);
    EXPECT_EQ(form.AnimationLockCount, 1);
    EXPECT_EQ(ws->lines, QStringList({"# Animation Lock Counter = 0", "# Animation Lock Counter = 1",
                                      "# Animation Lock Counter = 2", "# Animation Lock Counter = 1"}));
}

TEST_F(BusyIndicatorTest, TimerShowsTheWindowOnlyWhileNothingLocksIt)
{
    SetBusyCursor(crHourGlass);
    SetBusyAnimationLock(&form, true);
    // The handler is called directly, since the timer's own interval is ten seconds.
    form.AnimTriggerTimer();
    EXPECT_FALSE(form.isVisible());
    SetBusyAnimationLock(&form, false);
    // The first tick after the unlock only shows the window, still at its first picture. Later
    // ticks advance the progress.
    form.AnimTriggerTimer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.imgBar0->isHidden());
    form.AnimTriggerTimer();
    EXPECT_FALSE(form.imgBar25->isHidden()) << "a shown window steps its progress";
    EXPECT_TRUE(form.imgBar0->isHidden());
    SetBusyCursor(crDefault);
    EXPECT_FALSE(form.isVisible());
}

TEST(QelAnimForm, DesignOfTheWindow)
{
    TQelAnimForm form;
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "Processing your request...");
    EXPECT_EQ(form.size(), QSize(261, 140));
    EXPECT_EQ(form.ImgQelvane->geometry(), QRect(0, 0, 261, 140));
    EXPECT_FALSE(form.ImgQelvane->pixmap().isNull());
    // All progress pictures share one rectangle, so showing a single one at a time makes them look
    // like a moving bar.
    for (QLabel *l : form.progressPictures()) {
        EXPECT_EQ(form.findChild<QLabel *>(l->objectName()), l);
        EXPECT_EQ(l->geometry(), QRect(30, 70, 194, 17)) << l->objectName().toStdString();
        EXPECT_EQ(l->pixmap().size(), QSize(194, 17));
        // A newly built form shows the full bar; the first busy level switches it to the empty
        // one.
        EXPECT_EQ(l->isHidden(), l != form.ImgProgressBar);
    }
    QStringList names;
    for (QLabel *l : form.progressPictures())
        names << l->objectName();
    EXPECT_EQ(names,
              QStringList({"imgBar0", "imgBar25", "imgBar50", "imgBar75", "imgBar90", "ImgProgressBar"}));
    EXPECT_NE(form.imgBar25->pixmap().toImage(), form.imgBar50->pixmap().toImage());
    EXPECT_EQ(form.btnCancel->objectName(), "btnCancel");
    EXPECT_EQ(form.btnCancel->text(), "&Cancel");
    EXPECT_EQ(form.btnCancel->geometry(), QRect(128, 105, 97, 20));
    EXPECT_FALSE(form.btnCancel->isEnabled());
    EXPECT_EQ(form.AnimTrigger->objectName(), "AnimTrigger");
    EXPECT_EQ(form.AnimTrigger->interval(), 10000);
    EXPECT_FALSE(form.AnimTrigger->isActive());
    EXPECT_EQ(form.AnimationLockCount, 0);
}

TEST(QelAnimForm, EscapeWorksOnlyThroughAnEnabledCancel)
{
    TQelAnimForm form;
    form.show();
    // The cancel button is disabled by design, so Escape must leave the window open until
    // something enables the button.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.btnCancel->setEnabled(true);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
