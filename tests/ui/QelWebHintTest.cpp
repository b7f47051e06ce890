/*
 * Drives a delayed web help hint with a fake clock, a fake window system and hooks that supply the
 * cursor, the screen and the widget under a point, so nothing depends on a real mouse or on
 * waiting. ShowFor arms the hint for a target, a cell and a help key. Advancing the clock by two
 * seconds runs the check that shows or cancels it, and from then on the same timer tests whether
 * the cursor is still in place. The tests alter the cursor, the target's key or the window state
 * between those steps.
 */
#include "ui/QelWebHint.h"
#include "tests/support/FakeTimers.h"
#include "tests/support/FakeWindowSystem.h"
#include "ui/panels/QelFrameUnit.h"

#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using testsupport::FakeTimers;
using testsupport::ScopedFakeWindowSystem;

// The key is a plain public field, so a test can change it after arming to act as if the mouse had
// moved to another cell.
class HelpTarget : public QWidget, public IQelWebHelp
{
public:
    QString GetWebPrefix() const override { return {}; }
    void SetWebPrefix(const QString &) override {}
    QString GetWebHelpKey() const override { return key; }
    QString key = "tree/colName";
};

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // Returning false lets the press travel on, so counting it does not change who receives
        // it.
        return false;
    }
};

class WebHintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.setGeometry(100, 100, 300, 200);
        target.show();
        origin = target.mapToGlobal(QPoint(0, 0));
        // Starts from a copy of the current hooks, so WebHelpKeyOf keeps its normal behaviour and
        // reads the key from the target itself.
        TWebHintHooks hooks = WebHintHooks();
        hooks.CursorPos = [this] { return cursor; };
        hooks.ScreenRect = [this] { return screen; };
        // The hint is asked first because it lies on top of the target once visible. The lambda
        // reads the hint pointer when called, which is why it can be set up before the hint
        // exists.
        hooks.WidgetAt = [this](const QPoint &p) -> QWidget * {
            if (hint->isVisible() && hint->geometry().contains(p))
                return hint.get();
            return QRect(origin, target.size()).contains(p) ? &target : nullptr;
        };
        screenHooks.emplace(std::move(hooks));
        hint = std::make_unique<TQelWebHint>();
        WebHelpHost = "help.example";
        ws->console = false;
    }
    void TearDown() override
    {
        // The hint goes before the hooks, so whatever it does while being destroyed still meets
        // the fixture's hooks.
        hint.reset();
        screenHooks.reset();
        WebHelpHost.clear();
    }
    // Arms the cell (10, 10, 80, 20) with the cursor in it and lets the delay pass.
    void armCell(bool cellMode = true, const QString &text = "cell text")
    {
        // The point (20, 15) falls inside the cell, which spans x 10 to 89 and y 10 to 29. The
        // caller advances the fake clock afterwards.
        cursor = origin + QPoint(20, 15);
        hint->ShowFor(&target, QRect(10, 10, 80, 20), cellMode, "fallback", target.key, text);
    }

    std::optional<TWebHintHooksScope> screenHooks;
    FakeTimers timers;
    ScopedFakeWindowSystem ws;
    HelpTarget target;
    QPoint origin;
    QPoint cursor;
    QRect screen{0, 0, 1024, 768};
    std::unique_ptr<TQelWebHint> hint;
};

TEST_F(WebHintTest, ShowsAfterTwoSecondsBesideTheCursor)
{
    armCell();
    EXPECT_EQ(hint->Timer()->Interval(), 2000);
    timers.Advance(1999);
    EXPECT_FALSE(hint->isVisible());
    timers.Advance(1);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->geometry().topLeft(), cursor + QPoint(10, 10));
    EXPECT_TRUE(hint->HookInstalled());
    // One timer serves both phases: 2000 ms of delay before showing, then a 1 ms check of the
    // cursor while a cell hint is open.
    EXPECT_EQ(hint->Timer()->Interval(), 1);
    EXPECT_EQ(hint->DisplayText(), "cell text");
    EXPECT_EQ(hint->HelpAddress, "http://help.example/tree%2FcolName.html");
}

TEST_F(WebHintTest, AHooksScopeRestoresTheHooksItFound)
{
    {
        TWebHintHooks hooks = WebHintHooks();
        // Only the key lookup differs from the fixture's hooks. The hint is armed with
        // "tree/colName", and at the end of the delay the lookup answers "tree/other", so the two
        // no longer match.
        hooks.WebHelpKeyOf = [](QWidget *) { return QStringLiteral("tree/other"); };
        const TWebHintHooksScope inner(std::move(hooks));
        armCell();
        timers.Advance(2000);
        EXPECT_FALSE(hint->isVisible()) << "the inner scope's key is another one";
    }
    armCell();
    timers.Advance(2000);
    EXPECT_TRUE(hint->isVisible()) << "the target's own key again";
    EXPECT_EQ(hint->geometry().topLeft(), cursor + QPoint(10, 10)) << "the fixture's cursor";
    hint->HideHint();
    // Ending the fixture's own scope brings back the hooks that were in force before SetUp, which
    // must all be callable.
    screenHooks.reset();
    const TWebHintHooks &program = WebHintHooks();
    ASSERT_TRUE(program.CursorPos && program.ScreenRect && program.WidgetAt && program.WebHelpKeyOf);
    EXPECT_EQ(program.WebHelpKeyOf(&target), "tree/colName");
}

TEST_F(WebHintTest, BusyCursorOrOtherKeyAtTheEndOfTheDelayCancels)
{
    // An hourglass cursor when the delay ends cancels the hint and also forgets target and key, so
    // the next arming starts afresh.
    ws->cursor = crHourGlass;
    armCell();
    timers.Advance(2000);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->Target(), nullptr);
    EXPECT_TRUE(hint->ArmedHelpKey().isEmpty());

    ws->cursor = crDefault;
    armCell();
    target.key = "tree/other"; // the mouse is now over another cell
    timers.Advance(2000);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(WebHintTest, ReArmingSameKeyKeepsTheDelayNewKeyRestartsIt)
{
    armCell();
    timers.Advance(1500);
    // Arming again with the same key leaves the running delay alone: 1500 + 500 reaches 2000. A
    // restart would have put the hint off until 3500.
    hint->ShowFor(&target, QRect(10, 10, 80, 20), true, "", target.key, "cell text");
    timers.Advance(500);
    EXPECT_TRUE(hint->isVisible());
    hint->HideHint();

    armCell();
    timers.Advance(1500);
    target.key = "tree/next";
    // A different key discards the 1500 ms already waited, so the hint needs the full 2000 ms
    // counted from this call.
    hint->ShowFor(&target, QRect(90, 10, 80, 20), true, "", target.key, "next");
    timers.Advance(1999);
    EXPECT_FALSE(hint->isVisible());
    timers.Advance(1);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->DisplayText(), "next");
}

TEST_F(WebHintTest, CellHintClosesWhenTheMouseLeavesTheCell)
{
    armCell();
    timers.Advance(2000);
    ASSERT_TRUE(hint->isVisible());
    timers.Advance(5);
    EXPECT_TRUE(hint->isVisible());
    // This point is still within the 300 x 200 target but outside the cell, so it is the cell that
    // keeps the hint open, not the widget.
    cursor = origin + QPoint(150, 150);
    timers.Advance(1);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(hint->HookInstalled());
}

TEST_F(WebHintTest, HeaderHintTestsEveryEightSeconds)
{
    // An empty text makes the hint show the fallback string instead, and with cell mode off the
    // check interval becomes 8000 ms.
    armCell(false, "");
    timers.Advance(2000);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->DisplayText(), "fallback");
    EXPECT_EQ(hint->Timer()->Interval(), 8000);
    cursor = origin + QPoint(150, 150);
    // The cursor has already left, yet nothing looks at it until the 8000 ms tick.
    timers.Advance(7999);
    EXPECT_TRUE(hint->isVisible());
    timers.Advance(1);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(WebHintTest, PositionsKeepTheHintOnTheScreen)
{
    const struct {
        const char *name;
        QRect screen;
        QPoint cursorFromRight; // cursor as (screen width - x, screen height - y)
        bool right, bottom;
    } cases[] = {
        {"right edge", {0, 0, 1024, 768}, {20, 400}, true, false},
        {"bottom edge", {0, 0, 1024, 768}, {500, 5}, false, true},
        {"corner", {0, 0, 1024, 768}, {2, 2}, true, true},
    };
    for (const auto &c : cases) {
        screen = c.screen;
        hint->HideHint();
        // The case name makes the key new, so a fresh delay starts. The target's key is then
        // extended in the same way, because the two must agree when the delay ends.
        hint->ShowFor(&target, target.rect(), true, "", target.key + c.name, "hint");
        target.key += c.name;
        cursor = QPoint(screen.width() - c.cursorFromRight.x(), screen.height() - c.cursorFromRight.y());
        // Moves the target so that the cursor sits 5 pixels in from its top-left corner. The
        // origin has to be recomputed afterwards, or the WidgetAt hook would still look at the old
        // place.
        target.move(target.mapFromGlobal(cursor) + target.pos() - QPoint(5, 5));
        origin = target.mapToGlobal(QPoint(0, 0));
        timers.Advance(2000);
        ASSERT_TRUE(hint->isVisible()) << c.name;
        const QRect g = hint->geometry();
        // At the right edge the cursor is at x 1024 - 20 = 1004, so the usual offset would start
        // the hint at 1014 and run it off the screen. It is set back from the edge by its own
        // width plus 4 instead; vertically the gap is 8.
        EXPECT_EQ(g.left(), c.right ? screen.width() - g.width() - 4 : cursor.x() + 10) << c.name;
        EXPECT_EQ(g.top(), c.bottom ? screen.height() - g.height() - 8 : cursor.y() + 10) << c.name;
        target.key = "tree/colName";
    }
}

TEST_F(WebHintTest, TextTallerThanTheScreenIsCutToWholeLines)
{
    screen = QRect(0, 0, 800, 100);
    QString text;
    for (int i = 0; i < 60; ++i)
        text += "word" + QString::number(i) + " ";
    const QSize size = hint->CalcHintRect(60, text);
    EXPECT_TRUE(hint->TextClipped());
    const int line = hint->fontMetrics().boundingRect("Wg").height();
    EXPECT_LE(size.height(), 90);
    EXPECT_EQ(size.height() % line, 0);
    EXPECT_EQ(size.height(), (90 / line) * line);
    const QStringList lines = hint->ClippedLines(text, 60, 3);
    ASSERT_EQ(lines.size(), 3);
    // Either form of ellipsis counts as the mark of a cut text.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)) || lines.last().endsWith("..."))
        << lines.last().toStdString();
    // Measuring a text that fits must reset the flag left by the previous measurement.
    hint->CalcHintRect(450, "short");
    EXPECT_FALSE(hint->TextClipped());
}

TEST_F(WebHintTest, RightClickOnTheHintIsSwallowedLeftClickElsewhereClosesAndReachesItsTarget)
{
    armCell();
    timers.Advance(2000);
    ASSERT_TRUE(hint->isVisible());
    PressCounter onHint, onTarget;
    hint->installEventFilter(&onHint);
    target.installEventFilter(&onTarget);
    QTest::mousePress(hint.get(), Qt::RightButton, {}, QPoint(5, 5));
    // The counter is an event filter on the hint itself, so zero means the press was stopped
    // before it got that far.
    EXPECT_EQ(onHint.presses, 0);
    EXPECT_TRUE(hint->isVisible());
    QTest::mouseRelease(hint.get(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(250, 150));
    // Closing the hint does not use up the click: the target still receives it exactly once.
    EXPECT_EQ(onTarget.presses, 1);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(hint->ArmedHelpKey().isEmpty());
    QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(250, 150));
}

TEST_F(WebHintTest, HelpAddressHoldsNoCredentialsAndOneSegment)
{
    // These are static members, so they outlast the fixture's hint and are cleared at the end of
    // the test. Setting them gives the checks below something to find if they leaked into an
    // address.
    TQelWebHint::HelpUser = "user";
    TQelWebHint::HelpPassword = "s3cret";
    const struct {
        QString host, key, address;
    } cases[] = {
        {"help.example", "tree/col", "http://help.example/tree%2Fcol.html"},
        {"help.example", "a?b#c", "http://help.example/a%3Fb%23c.html"},
        {"help.example", "../up", "http://help.example/..%2Fup.html"},
        {"help.example", "two words", "http://help.example/two%20words.html"},
        {"", "tree/col", ""},
    };
    for (const auto &c : cases) {
        const QString address = TQelWebHint::ComposeHelpAddress(c.host, c.key);
        EXPECT_EQ(address, c.address) << c.key.toStdString();
        EXPECT_FALSE(address.contains("s3cret"));
        EXPECT_FALSE(address.contains("user"));
        if (!address.isEmpty()) {
            // Decoding the path must give back the key unchanged, which shows that the encoding
            // loses nothing.
            EXPECT_EQ(QUrl(address).path(QUrl::FullyDecoded), "/" + c.key + ".html");
        }
    }
    // With a console present, showing the hint also writes the address as one line, without the
    // scheme in front.
    ws->console = true;
    armCell();
    timers.Advance(2000);
    ASSERT_EQ(ws->lines.size(), 1);
    EXPECT_EQ(ws->lines[0], "The URL is help.example/tree%2FcolName.html");
    EXPECT_FALSE(hint->HelpAddress.contains("s3cret"));
    TQelWebHint::HelpUser.clear();
    TQelWebHint::HelpPassword.clear();
}

TEST_F(WebHintTest, ControlRemovedForgetsTheTargetAndBrowserLoadsNothing)
{
    armCell();
    timers.Advance(2000);
    // Removing the target of an open hint must stop the timer too, otherwise a later tick would
    // work with a widget that is gone.
    hint->ControlRemoved(&target);
    EXPECT_EQ(hint->Target(), nullptr);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(hint->Timer()->Active());
    EXPECT_FALSE(hint->BrowserExpanded());
    EXPECT_FALSE(hint->Browser()->openLinks());
    EXPECT_EQ(hint->Browser()->y(), 1000);
}
} // namespace
