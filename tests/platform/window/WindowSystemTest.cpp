#include <gtest/gtest.h>

#include <QApplication>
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
    ws.setScreenCursor(crAppStart);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ws.setScreenCursor(crDefault);
    EXPECT_EQ(ws.screenCursor(), crDefault);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    ws.setScreenCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor) << "a second default pops nothing";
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
    const quint32 elapsed = ws.tickCount() - t0;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(WindowSystem, InstalledWindowSystemIsUsedUntilRestored)
{
    struct Marker : QtWindowSystem {
        bool isConsole() const override { return true; }
    };
    auto previous = SetWindowSystem(std::make_unique<Marker>());
    EXPECT_NE(dynamic_cast<Marker *>(&TheWindowSystem()), nullptr);
    SetWindowSystem(std::move(previous));
    EXPECT_EQ(dynamic_cast<Marker *>(&TheWindowSystem()), nullptr);
}

} // namespace
