/*
 * Checks the window system layer against live Qt widgets and cursors: cursor ids, the override
 * cursor, update locking, enabling, the tick count and the swap of the global window system.
 * Several tests build a QtWindowSystem of their own, while the last one replaces the instance
 * behind TheWindowSystem(). The override cursor stack and that instance are shared by the whole
 * process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/window/WindowSystem.h"

namespace
{

TEST(WindowSystem, CursorIdsMapToQtShapes)
{
    struct Case {
        TCursor id;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {crNone, Qt::BlankCursor},
        {crArrow, Qt::ArrowCursor},
        {crCross, Qt::CrossCursor},
        {crIBeam, Qt::IBeamCursor},
        {crSizeNESW, Qt::SizeBDiagCursor},
        {crSizeNS, Qt::SizeVerCursor},
        {crSizeNWSE, Qt::SizeFDiagCursor},
        {crSizeWE, Qt::SizeHorCursor},
        {crUpArrow, Qt::UpArrowCursor},
        {crHourGlass, Qt::WaitCursor},
        {crDrag, Qt::DragMoveCursor},
        {crNoDrop, Qt::ForbiddenCursor},
        {crHSplit, Qt::SplitHCursor},
        {crVSplit, Qt::SplitVCursor},
        {crMultiDrag, Qt::DragCopyCursor},
        {crSQLWait, Qt::WaitCursor},
        {crNo, Qt::ForbiddenCursor},
        {crAppStart, Qt::BusyCursor},
        {crHelp, Qt::WhatsThisCursor},
        {crHandPoint, Qt::PointingHandCursor},
        {crSizeAll, Qt::SizeAllCursor},
        {-5, Qt::ArrowCursor},
        {-99, Qt::ArrowCursor},
        {300, Qt::ArrowCursor},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TScreenCursors::Cursor(c.id).shape(), c.shape) << c.id;

    // Id 299 stays apart from the 300 expected above to fall back to the arrow, so the two cases
    // don't disturb each other.
    TScreenCursors::Register(299, [] { return QCursor(Qt::OpenHandCursor); });
    EXPECT_EQ(TScreenCursors::Cursor(299).shape(), Qt::OpenHandCursor);
}

TEST(WindowSystem, ScreenCursorIsOneOverrideThatLeavesOthersAlone)
{
    QtWindowSystem ws;
    QGuiApplication::setOverrideCursor(Qt::CrossCursor); // someone else's
    ws.setScreenCursor(crHourGlass);
    EXPECT_EQ(ws.screenCursor(), crHourGlass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The second cursor has to replace the first one's stack entry. If it were pushed on top, the
    // single crDefault below would uncover the wait cursor instead of the cross.
    ws.setScreenCursor(crAppStart);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ws.setScreenCursor(crDefault);
    EXPECT_EQ(ws.screenCursor(), crDefault);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    ws.setScreenCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor) << "a second default pops nothing";
    // One restore takes off the cross set by the test itself, and the null check then shows that
    // nothing else was left on the stack.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WindowSystem, OnlyOneWindowIsLockedAtATime)
{
    QtWindowSystem ws;
    QWidget a, b;
    ws.lockWindowUpdate(&a);
    EXPECT_FALSE(a.updatesEnabled());
    ws.lockWindowUpdate(&a);
    EXPECT_FALSE(a.updatesEnabled());
    // Moving the lock to b must turn a's updates on again, or a would stay frozen with nobody left
    // to unlock it.
    ws.lockWindowUpdate(&b);
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled());
    ws.lockWindowUpdate(nullptr);
    EXPECT_TRUE(b.updatesEnabled());

    auto gone = std::make_unique<QWidget>();
    ws.lockWindowUpdate(gone.get());
    gone.reset();
    ws.lockWindowUpdate(nullptr); // must not touch the destroyed window
}

TEST(WindowSystem, EnableAndTicks)
{
    QtWindowSystem ws;
    QWidget w;
    ws.enableWindow(&w, false);
    EXPECT_FALSE(w.isEnabled());
    ws.enableWindow(&w, true);
    EXPECT_TRUE(w.isEnabled());
    ws.enableWindow(nullptr, false);

    const quint32 t0 = ws.tickCount();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20) {
    }
    // Unsigned subtraction gives the right difference even when the 32-bit counter wraps between
    // the two readings.
    const quint32 elapsed = ws.tickCount() - t0;
    // One millisecond of slack allows for two clocks that round differently; the wide upper bound
    // tolerates a loaded machine.
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
}

// A window disabled and enabled again while it is not the active one (a modal box just closed) keeps the
// widget that takes the focus when it is activated again.
TEST(WindowSystem, AnInactiveWindowKeepsItsFocusWidgetWhileDisabled)
{
    QtWindowSystem ws;
    QWidget w;
    auto *first = new QLineEdit(&w); // first in the focus chain
    auto *list = new QLineEdit(&w);
    w.show();
    list->setFocus();
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    ASSERT_FALSE(w.isActiveWindow());
    ASSERT_EQ(w.focusWidget(), list);
    // Qt takes the focus from a widget that gets disabled, so without special care the window
    // would forget list here.
    ws.enableWindow(&w, false);
    EXPECT_FALSE(w.isEnabled());
    ws.enableWindow(&w, true);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.focusWidget(), list);

    box.hide();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), list) << "not the first of the focus chain";
    EXPECT_NE(QApplication::focusWidget(), first);
}

TEST(WindowSystem, InstalledWindowSystemIsUsedUntilRestored)
{
    struct Marker : QtWindowSystem {
        bool isConsole() const override { return true; }
    };
    // The call hands back the former instance as an owning pointer, which must be kept so that it
    // can be reinstalled below.
    auto previous = SetWindowSystem(std::make_unique<Marker>());
    EXPECT_NE(dynamic_cast<Marker *>(&TheWindowSystem()), nullptr);
    SetWindowSystem(std::move(previous));
    EXPECT_EQ(dynamic_cast<Marker *>(&TheWindowSystem()), nullptr);
}

} // namespace
