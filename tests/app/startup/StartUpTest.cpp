/*
 * Runs the whole start-up, RunStartUp, with a scripted log-on dialog and mostly a fake clock, and
 * checks the order of splash, main window and log-on. RunStartUp blocks until the program ends, so
 * whatever a test wants to do or see meanwhile is set up before the call: dialog answers in a
 * TDialogScript, readings in TTestClock and TLogOnSeen, and timers for the signed-in run. The
 * remaining tests cover the registered column classes and the reading of version texts.
 */
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/startup/LoginFrm.h"
#include "app/startup/StartUp.h"
#include "app/tabControlMainForm.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/DialogScript.h"
#include "tests/app/AppFixture.h"
#include "tests/app/startup/LogOnFixture.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// A clock that moves only when the start-up pauses, plus once by the time the main window takes.
struct TTestClock {
    quint32 now = 0;
    // Milliseconds the main window pretends to take, added to the time once.
    quint32 creationMs = 0;
    int calls = 0;
    int pauses = 0;
    // Counts the pauses made while the splash was not visible or the main window already was; the
    // tests expect 0.
    int pausesWithoutSplash = 0;
    TStartUpOptions options(int screenWidth = 1024)
    {
        TStartUpOptions o;
        // The first reading is the start and the second already includes creationMs, as if the
        // main window had been made between them. From 1000 with 2999 the second reading is 3999,
        // one pause brings it to 4249, and the wait is over at 3249 ms.
        o.Tick = [this] {
            if (++calls == 2)
                now += creationMs;
            return now;
        };
        o.Pause = [this] {
            ++pauses;
            if (!frmSplash || !frmSplash->isVisible() || (Main && Main->isVisible()))
                ++pausesWithoutSplash;
            // Nothing really sleeps: time moves on by 250 ms, so a full wait of 3000 ms takes 12
            // pauses.
            now += 250;
        };
        o.ScreenWidth = screenWidth;
        return o;
    }
};

// What the dialog's answer saw at the moment the log-on dialog was up, kept because the forms are
// gone once RunStartUp returns.
struct TLogOnSeen {
    bool splashGone = false;
    bool mainHidden = false;
    bool maximised = false;
    quint32 at = 0;
};

// Answers the log-on dialog by pressing one of its buttons and notes the state it found.
void answerLogOn(TDialogScript &script, TTestClock &clock, TLogOnSeen &seen, const char *button)
{
    // The clock and the notes are captured by reference and used only when the dialog shows, so
    // both must outlive the RunStartUp call that follows.
    script.Interact([&clock, &seen, button](QDialog &dialog) {
        // All notes are taken before the click, since the click ends the dialog and lets the
        // start-up go on.
        seen.splashGone = frmSplash.isNull();
        seen.mainHidden = Main && !Main->isVisible();
        seen.maximised = Main && (Main->windowState() & Qt::WindowMaximized);
        seen.at = clock.now;
        EXPECT_EQ(&dialog, LoginForm.data());
        dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
}

using StartUp = AppFormsTest;

// The start-up with a real sign-in: the store and profile of the log-on tests, the admin's password typed.
class StartUpSignIn : public LogOnFixture
{
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        writeTestProfile();
        TSplashHooks hooks = SplashHooks();
        // Replaces the system-close hook with one that does nothing for the length of the test;
        // the other hooks stay as they were found.
        hooks.OnSystemClose = [] {};
        // The scope object sits in an optional so that it can begin here and end in TearDown,
        // beyond the life of a local variable.
        m_splashHooks.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the hooks scope ends first, then the base fixture
        // is taken down.
        m_splashHooks.reset();
        // AppFormX outlives the test, so its main form is cleared before the next one.
        AppFormX.MainForm = nullptr;
        LogOnFixture::TearDown();
    }
    std::optional<TSplashHooksScope> m_splashHooks;
};

} // namespace

TEST_F(StartUp, SplashStaysUpAtLeastThreeSeconds)
{
    // Pauses are the remaining time divided by 250, rounded up: with 100 ms of creation 2900 are
    // left, and 11 pauses give only 2750, so 12 are needed. At 3000 or more no pause is made. The
    // last case starts 256 ms before the 32-bit counter wraps: creation takes it to 156 before the
    // wrap and the first pause to 94 after it.
    const struct {
        const char *name;
        quint32 start;
        quint32 creationMs;
        int pauses;
    } cases[] = {
        {"fast main window", 1000, 0, 12},      {"some creation time", 1000, 100, 12},
        {"just under the time", 1000, 2999, 1}, {"exactly the time", 1000, 3000, 0},
        {"slow main window", 1000, 4000, 0},    {"tick counter wraps", 0xFFFFFF00u, 100, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestClock clock;
        clock.now = c.start;
        clock.creationMs = c.creationMs;
        TLogOnSeen seen;
        TDialogScript script;
        answerLogOn(script, clock, seen, "QelBitBtn2");
        EXPECT_EQ(RunStartUp(clock.options()), 0);
        EXPECT_EQ(clock.pauses, c.pauses);
        EXPECT_EQ(clock.pausesWithoutSplash, 0) << "the splash shows, the main window not, while waiting";
        // Unsigned subtraction gives the elapsed time across a wrap too: 94 minus 0xFFFFFF00 is
        // 350.
        EXPECT_GE(quint32(seen.at - c.start), 3000u);
        EXPECT_TRUE(seen.splashGone) << "the splash is freed before the log-on dialog shows";
        EXPECT_TRUE(seen.mainHidden);
    }
}

TEST_F(StartUp, CancelledLogOnEndsWithoutQuestionOrShutDownSplash)
{
    TTestClock clock;
    TLogOnSeen seen;
    TDialogScript script;
    answerLogOn(script, clock, seen, "QelBitBtn2");
    EXPECT_EQ(RunStartUp(clock.options()), 0);
    // The log-on dialog is the one dialog shown, so cancelling it leads straight to the end.
    EXPECT_EQ(script.Shown().size(), 1) << "no exit question";
    EXPECT_TRUE(script.Problems().isEmpty());
    EXPECT_TRUE(frmSplash.isNull());
    EXPECT_TRUE(Main.isNull()) << "the main window is freed";
    EXPECT_TRUE(LoginForm.isNull()) << "the log-on dialog is freed";
    EXPECT_TRUE(dmMain.isNull()) << "no sign-in was attempted";
}

TEST_F(StartUp, RegistersTheTypedColumnClassesInOrder)
{
    TTestClock clock;
    TLogOnSeen seen;
    TDialogScript script;
    answerLogOn(script, clock, seen, "QelBitBtn2");
    EXPECT_EQ(RunStartUp(clock.options()), 0);
    const QStringList expected = {"QelTreelistColumn",
                                  "QelTreeListButtonColumn",
                                  "QelTreeListDateTimeColumn",
                                  "QelTreeListCalcColumn",
                                  "QelTreeListCheckColumn",
                                  "QelTreeListCurrencyColumn",
                                  "QelTreeListDataFieldColumn",
                                  "QelTreeListDateColumn",
                                  "QelTreeListHyperLinkColumn",
                                  "QelTreeListImageColumn",
                                  "QelTreelistMaskColumn",
                                  "QelTreeListMemoColumn",
                                  "QelTreeListPickColumn",
                                  "QelTreeListSubsetPickColumn",
                                  "QelTreeListSpinColumn",
                                  "QelHourColumn",
                                  "QelTreeListTimeColumn",
                                  "QelTreeListTranslatedColumn",
                                  "QelTreeListMultyTypeColumn",
                                  "QelTreeListCalculatedColumn",
                                  "QelTreeListCalculatedImageColumn",
                                  "QelTreeListBitColumn",
                                  "QelTreeListHourSpinColumn",
                                  "QelTreelistPercentColumn"};
    // Lists are compared element by element, so a missing, extra or moved class fails here. A new
    // column class has to be added at its place in the list above.
    EXPECT_EQ(RegisteredColumnClasses(), expected);
    // A layout naming a class gets a column of that class.
    TdxTreeList tree;
    for (const QString &name : expected) {
        TdxTreeListColumn *column = CreateColumnOfClass(name, &tree);
        ASSERT_NE(column, nullptr) << name.toStdString();
        EXPECT_EQ(column->ClassName(), name);
    }
}

TEST_F(StartUp, MainWindowMaximisedByScreenWidth)
{
    // 800 is the last width that maximises the window; 801 is the first that does not.
    for (const auto &[width, maximised] : {std::pair{800, true}, std::pair{801, false}}) {
        SCOPED_TRACE(width);
        TTestClock clock;
        TLogOnSeen seen;
        TDialogScript script;
        answerLogOn(script, clock, seen, "QelBitBtn2");
        RunStartUp(clock.options(width));
        EXPECT_EQ(seen.maximised, maximised);
    }
}

TEST_F(StartUpSignIn, SignedInProgramRunsUntilExitIsConfirmed)
{
    TTestClock clock;
    TDialogScript script;
    script.Interact([](QDialog &dialog) {
        EXPECT_EQ(&dialog, LoginForm.data());
        LoginForm->userName->setText("admin");
        LoginForm->password->setText(AdminPassword);
        LoginForm->SignIn->click();
    });
    // Answers for the two exit questions, used in this order after the log-on: the first close is
    // refused, the second goes through.
    script.Press(QStringLiteral("Cancel")).Press(QStringLiteral("Yes"));

    int step = 0;
    QTimer driver;
    driver.setInterval(5);
    // RunStartUp does not return while the program runs, so a timer fired by its event loop plays
    // the user.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // The timer also fires during the splash and the log-on; nothing is done until the main
        // window shows and the dialog is gone.
        if (!Main || !Main->isVisible() || (LoginForm && LoginForm->isVisible()))
            return;
        if (step == 0) {
            // Leaves 0 before anything else, so a later tick cannot run the block again. If the
            // check of the page host fails, it leaves only this lambda and step stays 1, which the
            // test reports after the run.
            step = 1;
            EXPECT_TRUE(frmSplash.isNull()) << "the sign-in's splash is freed once the dialog closed";
            EXPECT_EQ(AppFormX.MainForm.data(), Main.data());
            ASSERT_NE(Main->PageHost(), nullptr);
            EXPECT_TRUE(Main->PageHost()->isVisible());
            EXPECT_FALSE(Main->close()) << "Cancel keeps the program running";
            EXPECT_TRUE(Main->isVisible());
            EXPECT_EQ(Main->PageHost()->tabControl->count(), 4);
            step = 2;
            EXPECT_TRUE(Main->close());
            // An accepted close does not free the window at once; it is still there as the owner
            // of the shut-down splash and is gone only after RunStartUp returns.
            EXPECT_FALSE(Main.isNull());
            ASSERT_FALSE(frmSplash.isNull());
            EXPECT_EQ(frmSplash->parent(), Main.data()) << "the shut-down splash belongs to the main window";
        }
    });
    // Keeps a stuck run from hanging the tests: after ten seconds it records a failure and emits
    // Closed to end the loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the run loop did not end";
        if (Main)
            emit Main->Closed();
    });
    driver.start();
    guard.start(10000);

    EXPECT_EQ(RunStartUp(clock.options()), 0);
    EXPECT_EQ(step, 2);
    // The log-on, the refused exit question and the confirmed one.
    ASSERT_EQ(script.Shown().size(), 3);
    EXPECT_EQ(script.Shown()[1].Message, QStringLiteral("Exit Sorvath?"));
    EXPECT_EQ(script.Shown()[2].Message, QStringLiteral("Exit Sorvath?"));
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join(u'\n').toStdString();
    EXPECT_FALSE(dmMain.isNull()) << "the data module lives until the program ends";
    EXPECT_TRUE(Main.isNull());
    EXPECT_TRUE(LoginForm.isNull());
    EXPECT_TRUE(frmSplash.isNull());
}

TEST(VersionText, FourNumbersOrNothing)
{
    // One to four numbers are accepted, missing ones become 0 and leading zeros go. A fifth
    // number, a letter, a sign, an empty part or a number as large as 70000 makes the whole result
    // empty.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"7.1.1.2", "7.1.1.2"}, {"7.1", "7.1.0.0"}, {"7", "7.0.0.0"}, {"07.1.1.2", "7.1.1.2"}, {"", ""},
        {"7.1.1.2.5", ""},      {"7.x.1.2", ""},    {"7..1", ""},     {"70000.1", ""},         {"+7.1", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(FourPartVersion(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST_F(StartUp, TheSplashWaitKeepsTheEventLoopRunning)
{
    QElapsedTimer clock;
    clock.start();
    TStartUpOptions options;
    // This test uses real time and leaves Pause unset, so the start-up's own way of waiting is
    // what runs.
    options.Tick = [&] { return quint32(clock.elapsed()); };
    options.SplashMilliseconds = 200;
    options.ScreenWidth = 1024;
    bool timerRan = false, splashUp = false;
    // Falls due at 50 ms, well inside the 200 ms wait. If the wait held up events, the timer could
    // still fire later in the dialog's own loop, but the splash would be gone by then; splashUp
    // tells the two apart.
    QTimer::singleShot(50, [&] {
        timerRan = true;
        splashUp = frmSplash && frmSplash->isVisible();
    });
    qint64 dialogAt = -1;
    TDialogScript script;
    script.Interact([&](QDialog &dialog) {
        dialogAt = clock.elapsed();
        dialog.findChild<QPushButton *>("QelBitBtn2")->click();
    });
    EXPECT_EQ(RunStartUp(options), 0);
    EXPECT_TRUE(timerRan) << "timers fire while the splash waits";
    EXPECT_TRUE(splashUp);
    EXPECT_GE(dialogAt, 200);
}
