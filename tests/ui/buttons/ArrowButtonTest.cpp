/*
 * Exercises a triangular button through simulated mouse events and a fake clock. A press counts
 * only inside the triangle; holding it starts a repeat timer that calls OnClick, and releasing
 * over the button stops the timer and adds a last click. The geometry test pins the corner points
 * that each direction yields.
 */
#include "tests/support/FakeTimers.h"
#include "ui/buttons/arrowbtn.h"

#include <QTest>
#include <gtest/gtest.h>

namespace
{
using testsupport::FakeTimers;

TEST(TArrowButton, DefaultsAndCornersPerDirection)
{
    TArrowButton button;
    EXPECT_EQ(button.size(), QSize(33, 33));
    EXPECT_EQ(button.Direction(), arwUP);
    EXPECT_EQ(button.ButtonColor(), QColor(0x00, 0x80, 0x80));
    button.resize(21, 15);
    const struct {
        TButtonDirection direction;
        QPolygon full, inset;
    } cases[] = {
        {arwUP, QPolygon({{10, 0}, {21, 15}, {0, 15}}), QPolygon({{10, 3}, {17, 13}, {3, 13}})},
        {arwRIGHT, QPolygon({{0, 0}, {21, 7}, {0, 15}}), QPolygon({{2, 3}, {18, 7}, {2, 12}})},
        {arwLEFT, QPolygon({{21, 0}, {21, 15}, {0, 7}}), QPolygon({{19, 3}, {19, 13}, {3, 7}})},
        {arwDOWN, QPolygon({{21, 0}, {10, 15}, {0, 0}}), QPolygon({{18, 2}, {10, 12}, {2, 2}})},
    };
    for (const auto &c : cases) {
        button.SetDirection(c.direction);
        EXPECT_EQ(button.FullCorners(), c.full) << c.direction;
        EXPECT_EQ(button.InsetCorners(), c.inset) << c.direction;
    }
}

TEST(TArrowButton, PressOutsideTheTriangleDoesNothing)
{
    FakeTimers timers;
    TArrowButton button;
    int clicks = 0;
    button.OnClick = [&](QObject *) { ++clicks; };
    button.show();
    // The top-left corner lies outside the upward triangle.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(button.Pressed());
    // Waits well past the first repeat at 400 ms, so a timer started by mistake would show up as
    // clicks.
    timers.Advance(1000);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.ButtonColor(), QColor(0x00, 0x80, 0x80));
}

TEST(TArrowButton, HeldOneSecondRepeatsFrom400EveryHundredThenClicksOnRelease)
{
    FakeTimers timers;
    TArrowButton button;
    button.SetButtonColor(QColor(0x12, 0x34, 0x56));
    QList<qint64> at;
    button.OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &button);
        at << timers.now;
    };
    button.show();
    const QPoint centre(16, 25);
    QTest::mousePress(&button, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(button.Pressed());
    timers.Advance(1000);
    // The first repeat comes after 400 ms and the rest 100 ms apart, making seven by 1000 ms. The
    // release below adds the eighth.
    EXPECT_EQ(at, (QList<qint64>{400, 500, 600, 700, 800, 900, 1000}));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(at.size(), 8);
    EXPECT_FALSE(button.RepeatTimer()->Active());
    timers.Advance(1000);
    EXPECT_EQ(at.size(), 8);
    // The click leaves the triangle green whatever colour it had.
    EXPECT_EQ(button.ButtonColor(), QColor(0x00, 0x80, 0x00));
}

TEST(TArrowButton, ReleaseOutsideTheButtonGivesNoFinalClick)
{
    FakeTimers timers;
    TArrowButton button;
    int clicks = 0;
    button.OnClick = [&](QObject *) { ++clicks; };
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(16, 25));
    // One millisecond short of the first repeat, so any click counted here could only come from
    // the release. The point (60, 60) lies beyond the 33 x 33 button.
    timers.Advance(399);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.Pressed());
}
} // namespace
