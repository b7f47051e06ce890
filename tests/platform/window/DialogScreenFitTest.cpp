// A dialog opens inside its screen's available area: left as it is when it fits, moved into it when it
// lies partly outside, its rows shrunk when they can take less room, its content scrolled when they
// cannot; also as it shows and when the program moves or resizes it later, through the application's
// watch.
#include "platform/window/DialogScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

const QRect Room(0, 0, 800, 500);
// 800 - 2 - 2 = 796 wide and 500 - 20 - 2 = 478 high. Room and frame are passed to the fit, so
// these cases do not depend on the real screen or on the window system's decorations.
const QMargins Frame(2, 20, 2, 2); // the client may take 796 x 478

// A dialog of a text field whose rows may shrink and a button below it.
struct ShrinkingDialog {
    // Declared before the text and the button, whose initializers take its address as their
    // parent; as the parent it also deletes them.
    QDialog dialog;
    QPlainTextEdit *text = new QPlainTextEdit(&dialog);
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &dialog);
    ShrinkingDialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        // The stretch of 1 makes the text field take up the changes of height, while the button
        // keeps its own.
        layout->addWidget(text, 1);
        layout->addWidget(button);
        // The dialog is not shown in the tests that use this type, so the layout is run by hand to
        // have its minimum sizes known.
        layout->activate();
    }
};

// Where the window system puts the frame: move() places a window's frame.
QRect placedFrame(const QDialog &dialog)
{
    // A dialog that was never shown has no real frame, so one is worked out: a client of 300 x 300
    // gives a frame of 304 x 322 with its top-left at pos().
    return QRect(dialog.pos(), dialog.size().grownBy(Frame));
}

QRect inDialog(QWidget *widget, QDialog &dialog)
{
    // mapTo gives the position relative to the dialog even when the widget's parent is another
    // widget inside it, where pos() would not.
    return QRect(widget->mapTo(&dialog, QPoint()), widget->size());
}

} // namespace

TEST(DialogScreenFit, ADialogThatFitsIsLeftAsItIsAndOnePixelMoreShrinksToTheRoom)
{
    const struct {
        QSize size;
        QSize expected;
        // The exact fit is possible only at (2, 20), where the frame of 800 x 500 starts at the
        // room's corner. The other cases start at (30, 40), from where a client one pixel too
        // large is cut in that dimension alone.
        QPoint at; // the client's top-left
    } cases[] = {
        {QSize(796, 478), QSize(796, 478), QPoint(2, 20)}, // the room, exactly
        {QSize(796, 479), QSize(796, 478), QPoint(30, 40)},
        {QSize(797, 478), QSize(796, 478), QPoint(30, 40)},
        {QSize(400, 300), QSize(400, 300), QPoint(30, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        ShrinkingDialog d;
        d.dialog.setGeometry(QRect(c.at, c.size));
        const QRect before = d.dialog.geometry();
        FitDialogIntoRoom(d.dialog, Room, Frame);
        EXPECT_EQ(d.dialog.size(), c.expected);
        // Only a dialog whose size was kept must also keep its place. The cut ones fill the room
        // in one direction, so they have to move from (30, 40).
        if (c.expected == c.size) {
            EXPECT_EQ(d.dialog.geometry(), before) << "nothing moves";
        }
        EXPECT_EQ(d.dialog.findChild<QScrollArea *>(), nullptr) << "its rows shrink";
        // Without a scroll area the dialog itself holds the controls, and DialogContent answers
        // with it.
        EXPECT_EQ(DialogContent(d.dialog), &d.dialog);
    }
}

TEST(DialogScreenFit, ADialogThatFitsButLiesPartlyOutsideTheRoomMovesInsideNoFurtherThanNeeded)
{
    const struct {
        const char *where;
        QPoint at; // the frame's top-left
        // Only the coordinate that lies outside changes. To the right and below, the frame of 304
        // x 322 is pushed back until it ends at the room's edges: 800 - 304 = 496 and 500 - 322 =
        // 178.
        QPoint expected;
    } cases[] = {
        {"above", QPoint(100, -150), QPoint(100, 0)},
        {"left", QPoint(-40, 100), QPoint(0, 100)},
        {"right and below", QPoint(700, 300), QPoint(800 - 304, 500 - 322)},
        {"above and left", QPoint(-1, -1), QPoint(0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        ShrinkingDialog d;
        // setGeometry places the client, so the frame's left and top margins are added to bring
        // the frame's own corner to c.at.
        d.dialog.setGeometry(QRect(c.at + QPoint(Frame.left(), Frame.top()), QSize(300, 300)));
        FitDialogIntoRoom(d.dialog, Room, Frame);
        EXPECT_EQ(d.dialog.size(), QSize(300, 300)) << "its size is kept";
        EXPECT_EQ(d.dialog.pos(), c.expected);
        EXPECT_TRUE(Room.contains(placedFrame(d.dialog)));
    }
}

TEST(DialogScreenFit, RowsThatCanTakeLessRoomShrinkAroundTheCentreInsideTheRoom)
{
    ShrinkingDialog d;
    // The client's centre is at x = 700. A frame 604 wide around it would run from 398 to 1002,
    // past the room's 800, so it moves left to 196. The height is cut to 478, and the frame then
    // fills the room from y = 0.
    d.dialog.setGeometry(400, 300, 600, 1040);
    FitDialogIntoRoom(d.dialog, Room, Frame);
    EXPECT_EQ(d.dialog.size(), QSize(600, 478));
    EXPECT_TRUE(Room.contains(placedFrame(d.dialog)));
    EXPECT_EQ(d.dialog.pos(), QPoint(800 - 604, 0)) << "its centre, moved no further than the room asks";
    // A hidden widget gets its resize event only when shown, so the layout is made to run again
    // for the new size before the button's place is read.
    d.dialog.layout()->invalidate();
    d.dialog.layout()->activate();
    EXPECT_TRUE(d.dialog.rect().contains(inDialog(d.button, d.dialog))) << "the button shows whole";
    // The button still has its full height, so the text field gave up all the height that was
    // lost.
    EXPECT_EQ(d.button->height(), d.button->sizeHint().height());
}

TEST(DialogScreenFit, RowsThatCannotShrinkEnoughScrollInsideTheRoom)
{
    {
        SCOPED_TRACE("laid out");
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *tall = new QWidget(&dialog);
        // More than the 478 the client may take, so no shrinking of rows can make this dialog fit.
        tall->setMinimumHeight(700);
        auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(tall);
        layout->addWidget(button);
        layout->activate();
        dialog.resize(300, 760);
        FitDialogIntoRoom(dialog, Room, Frame);
        auto *area = dialog.findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        EXPECT_LE(dialog.height(), 478);
        // A vertical scroll bar takes its width from the content, so the dialog grows wider, up to
        // the room's 796.
        EXPECT_GT(dialog.width(), 300) << "room for the scroll bar";
        EXPECT_LE(dialog.width(), 796);
        EXPECT_TRUE(Room.contains(placedFrame(dialog)));
        // Once wrapped, the controls belong to an inner widget. Code that looks for a dialog's
        // controls has to start from DialogContent and not from the dialog.
        QWidget *content = DialogContent(dialog);
        ASSERT_NE(content, &dialog);
        EXPECT_EQ(button->parentWidget(), content) << "the controls are the content's";
        EXPECT_EQ(tall->parentWidget(), content);
        // The content still asks for its full height; the area scrolls over it and does not
        // squeeze the rows.
        EXPECT_GE(content->minimumSizeHint().height(), 700);
        // Fitted again (shown once more), it is not wrapped twice.
        FitDialogIntoRoom(dialog, Room, Frame);
        EXPECT_EQ(DialogContent(dialog), content);
    }
    {
        SCOPED_TRACE("placed by hand, of a fixed size");
        QDialog dialog;
        // Sets the minimum and the maximum size to the same value. Both must come down for the
        // dialog to get smaller, and must stay equal for it to remain fixed.
        dialog.setFixedSize(400, 700);
        auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
        // Ends at y = 680, below the 478 that remain, so it can be reached only by scrolling.
        button->setGeometry(10, 650, 80, 30);
        auto *hidden = new QPushButton(QStringLiteral("Hidden"), &dialog);
        hidden->hide();
        FitDialogIntoRoom(dialog, Room, Frame);
        ASSERT_NE(dialog.findChild<QScrollArea *>(), nullptr);
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "still not resized by the user";
        EXPECT_EQ(dialog.height(), 478);
        QWidget *content = DialogContent(dialog);
        EXPECT_EQ(button->parentWidget(), content);
        // No layout places this button, so its hand-set position must survive the move to another
        // parent.
        EXPECT_EQ(button->pos(), QPoint(10, 650));
        // Qt hides a widget when its parent changes, so a control that was not hidden has to be
        // shown again. isVisibleTo answers this although the dialog itself is not on the screen.
        EXPECT_TRUE(button->isVisibleTo(content));
        EXPECT_FALSE(hidden->isVisibleTo(content)) << "a hidden control stays hidden";
        // With no layout to give a size hint, the old client size becomes the content's minimum,
        // which keeps the whole former surface within the scrolled range.
        EXPECT_EQ(content->minimumSize(), QSize(400, 700));
    }
}

TEST(DialogScreenFit, ADialogShownIsFittedIntoItsScreen)
{
    KeepDialogsOnScreen(); // as the program's application object does (once, however often called)
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *tall = new QWidget(&dialog);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Taken from the real screen, so that the row is too tall whatever the screen's size and the
    // dialog has to scroll.
    tall->setMinimumHeight(room.height() + 200);
    layout->addWidget(tall);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    // The window system's frame is part of frameGeometry() only once the window is up, so the test
    // waits before it compares.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(room.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().y() << " " << dialog.frameGeometry().height() << " " << room.height();
    EXPECT_NE(dialog.findChild<QScrollArea *>(), nullptr);
    dialog.hide();
}

namespace
{
// Centres itself on a point near the top of the screen as it shows, after the application's watch.
class SelfCentringDialog : public QDialog
{
protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QRect frame = frameGeometry();
        // A dialog 300 high centred on y = 20 starts about 130 pixels above a screen whose area
        // begins at 0. The move comes after the fit at show, so the fit has to be made again for
        // it.
        frame.moveCenter(QPoint(frame.center().x(), 20));
        move(frame.topLeft());
    }
};
} // namespace

TEST(DialogScreenFit, ADialogMovedOrResizedByTheProgramAfterTheWatchEndsInsideItsScreen)
{
    KeepDialogsOnScreen();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *route;
        bool selfCentring;
        // Runs once the dialog is exposed, and does nothing for the dialog that has already moved
        // itself in showEvent. The move to the right leaves about 50 pixels of the dialog on the
        // screen; the resize asks for 300 more than the room's height.
        std::function<void(QDialog &)> afterShow;
        bool shrinks;
    } routes[] = {
        {"centred on a point near the top as it shows", true, [](QDialog &) {}, false},
        {"moved above the screen after show", false, [](QDialog &d) { d.move(d.x(), -150); }, false},
        {"moved off the screen's right after show", false,
         [room](QDialog &d) { d.move(room.right() - 50, d.y()); }, false},
        {"resized past the screen after show", false,
         [room](QDialog &d) { d.resize(d.width(), room.height() + 300); }, true},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        std::unique_ptr<QDialog> dialog(r.selfCentring ? new SelfCentringDialog : new QDialog);
        auto *layout = new QVBoxLayout(dialog.get());
        layout->addWidget(new QPlainTextEdit(dialog.get()), 1);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), dialog.get()));
        dialog->resize(300, 300);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        r.afterShow(*dialog);
        // Runs the event loop until the frame is inside, since the correction need not be finished
        // when move() or resize() returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return room.contains(dialog->frameGeometry()); }))
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
            << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
        if (r.shrinks) {
            // The frame, not the client, ends exactly as high as the room.
            EXPECT_EQ(dialog->frameGeometry().height(), room.height()) << "shrunk to the room";
        }
        EXPECT_EQ(dialog->findChild<QScrollArea *>(), nullptr) << "its rows shrink";
        dialog->hide();
    }
}
