/*
 * Drives the layout-name list and the layout-name edit box as a user would, with shown windows,
 * mouse moves, focus changes and the application's layout direction. Two fixtures build the
 * windows: one fills a list with rows, the other gives the box the focus and records what its
 * kill-focus handler sees. Mouse, focus and layout effects may arrive through the event loop, so
 * the tests wait or process events before they check. Table-driven tests build a fresh window for
 * each case, so no case inherits focus, palette or geometry from the one before.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "columns/typed/QelRTFComboItems.h"

namespace
{

// A shown window holding a layout-name list with a few rows.
struct ListFixture {
    QWidget window;
    TPopupLayoutListBox *list;

    explicit ListFixture(int rows = 6)
    {
        window.resize(240, 200);
        list = new TPopupLayoutListBox(&window); // the window owns it
        list->setGeometry(10, 10, 200, 160);
        // Row i carries the text "Layout i" and the object "/layouts/i.ini", so a test can tell
        // from the object alone which row it got.
        for (int i = 0; i < rows; ++i)
            list->AddItem(QStringLiteral("Layout %1").arg(i), QStringLiteral("/layouts/%1.ini").arg(i));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// A shown window with a layout-name box and a second edit to take the focus.
struct BoxFixture {
    QWidget window;
    TPopupLayoutEditBox *box;
    QLineEdit *other;
    // Gets one entry for each OnKillFocus call, telling whether the box was still visible at that
    // moment. An empty list means the handler never ran.
    QList<bool> visibleInHandler;

    BoxFixture()
    {
        window.resize(300, 120);
        box = new TPopupLayoutEditBox(&window);
        box->setGeometry(10, 10, 150, box->height());
        other = new QLineEdit(&window);
        other->setGeometry(10, 60, 150, 24);
        box->OnKillFocus = [this](QObject *sender) {
            EXPECT_EQ(sender, box);
            visibleInHandler.append(box->isVisible());
        };
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt gives the keyboard focus only to a widget in the active window, so activation must
        // come before setFocus and both are waited for.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return box->hasFocus(); }));
    }
};

} // namespace

// No button is pressed until the last step, so the click counter must stay at 0 while the
// selection moves from row 3 to row 1.
TEST(PopupLayoutListBox, SelectionFollowsTheMouseWithoutAClick)
{
    ListFixture f;
    int clicks = 0;
    f.list->OnClick = [&](QObject *) { ++clicks; };
    EXPECT_EQ(f.list->ItemIndex(), -1);

    QWidget *viewport = f.list->viewport();
    QTest::mouseMove(viewport, f.list->visualItemRect(f.list->item(3)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.list->ItemIndex() == 3; }));
    EXPECT_TRUE(f.list->item(3)->isSelected());
    QTest::mouseMove(viewport, f.list->visualItemRect(f.list->item(1)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.list->ItemIndex() == 1; }));
    EXPECT_FALSE(f.list->item(3)->isSelected());

    // Below the last row there is no item: the selection stays.
    QTest::mouseMove(viewport, QPoint(20, viewport->height() - 3));
    // Nothing should change here, so there is no condition to wait for. The fixed wait gives a
    // wrong selection change time to show up.
    QTest::qWait(20);
    EXPECT_EQ(f.list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(f.list->ItemObject(1).toString(), "/layouts/1.ini");

    // The selection is still on row 1, so this shows that a click both selects its own row and
    // calls OnClick once.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.list->visualItemRect(f.list->item(2)).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.list->ItemIndex(), 2);
}

TEST(PopupLayoutListBox, FlatBorderOverTheFrameClosesTheScrollBarCorner)
{
    struct Case {
        const char *name;
        Qt::ScrollBarPolicy horizontal;
        Qt::ScrollBarPolicy vertical;
        bool corner;
    };
    const Case cases[] = {
        {"no scroll bars", Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, false},
        {"vertical only", Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn, false},
        {"horizontal only", Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff, false},
        {"both", Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        QPalette palette = f.list->palette();
        // Border and corner get two distinct colours, so a grabbed pixel tells which palette role
        // painted it.
        palette.setColor(QPalette::Dark, QColor(200, 0, 0));
        palette.setColor(QPalette::Button, QColor(0, 0, 200));
        f.list->setPalette(palette);
        f.list->setHorizontalScrollBarPolicy(c.horizontal);
        f.list->setVerticalScrollBarPolicy(c.vertical);
        // The scroll bars must be laid out for the new policies before the corner is read and the
        // list is grabbed.
        QApplication::processEvents();

        const QRect corner = f.list->ScrollCornerRect();
        EXPECT_EQ(!corner.isEmpty(), c.corner);
        const QImage image = f.list->grab().toImage();
        const int w = image.width() - 1, h = image.height() - 1;
        // The points are the four corners and the middle of each side. For the 200 by 160 list at
        // a pixel ratio of 1, w is 199 and h is 159, the last column and row.
        for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, 0),
                               QPoint(0, h / 2), QPoint(w, h / 2), QPoint(w / 2, h)})
            EXPECT_EQ(image.pixelColor(p), QColor(200, 0, 0)) << p.x() << "," << p.y();
        if (c.corner) {
            EXPECT_TRUE(f.list->rect().contains(corner));
            const QScrollBar *hb = f.list->horizontalScrollBar();
            const QScrollBar *vb = f.list->verticalScrollBar();
            // These rectangles hide the outer w and h numbers' neighbour names on purpose of scope
            // only: h and v are the two bars in list coordinates. The corner takes its left and
            // width from the vertical bar and its top and height from the horizontal one.
            const QRect h(hb->mapTo(f.list, QPoint(0, 0)), hb->size());
            const QRect v(vb->mapTo(f.list, QPoint(0, 0)), vb->size());
            EXPECT_EQ(corner, QRect(v.left(), h.top(), v.width(), h.height()));
            EXPECT_EQ(image.pixelColor(corner.center()), QColor(0, 0, 200));
        }
    }
}

// The handler's view depends on the pointer: outside the box it finds the box already hidden, over
// the box it still finds it visible. The box ends up hidden in each case, even without a handler.
TEST(PopupLayoutEditBox, IsHiddenAfterLosingTheFocusAndBeforeTheHandlerWhenClickedOutside)
{
    struct Case {
        const char *name;
        bool pointerInside;
        bool withHandler;
        QList<bool> handlerSaw;
    };
    const Case cases[] = {
        {"pointer outside", false, true, {false}},
        {"pointer over the box", true, true, {true}},
        {"no handler", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxFixture f;
        if (!c.withHandler)
            f.box->OnKillFocus = {};
        const QPoint inBox = f.box->mapToGlobal(f.box->rect().center());
        const QPoint outside = f.other->mapToGlobal(f.other->rect().center());
        QCursor::setPos(c.pointerInside ? inBox : outside);
        // The cursor position decides which branch the case takes, so the test stops if the
        // platform did not move the pointer as asked.
        ASSERT_EQ(f.box->rect().contains(f.box->mapFromGlobal(QCursor::pos())), c.pointerInside);

        f.other->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.other->hasFocus(); }));
        EXPECT_EQ(f.visibleInHandler, c.handlerSaw);
        EXPECT_FALSE(f.box->isVisible());
    }
}

TEST(PopupLayoutEditBox, TakesItsFixedWidthOnlyWhileLayingOutRightToLeft)
{
    struct Case {
        const char *name;
        Qt::LayoutDirection direction;
        int expectedWidth;
    };
    const Case cases[] = {
        {"left to right", Qt::LeftToRight, 300},
        {"right to left", Qt::RightToLeft, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The direction belongs to the whole application, so the end of each pass sets it back to
        // left to right for later tests.
        QGuiApplication::setLayoutDirection(c.direction);
        QWidget window;
        window.resize(400, 100);
        auto *box = new TPopupLayoutEditBox(&window);
        box->RightToLeftWidth = 120;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Right to left, the requested width of 300 becomes 120 while x stays at 20. Left to
        // right, the request is taken as it is.
        box->setGeometry(20, 10, 300, box->height());
        QApplication::processEvents();
        EXPECT_EQ(box->width(), c.expectedWidth);
        EXPECT_EQ(box->x(), 20);
        box->move(40, 10); // a move alone keeps the width rule too
        QApplication::processEvents();
        EXPECT_EQ(box->width(), c.expectedWidth);

        // The tree list places the hidden box and then shows it.
        box->hide();
        // Qt holds back the move and resize events of a hidden widget until it is shown, so the
        // width rule has to take effect on this path too.
        box->setGeometry(20, 40, 260, box->height());
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->width(), c.direction == Qt::RightToLeft ? 120 : 260);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
}
