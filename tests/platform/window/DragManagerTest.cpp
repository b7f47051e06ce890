/*
 * Takes the single TDragManager instance through drags, by direct calls or by key and mouse events
 * sent to the source widget, and compares what was reported with an expected sequence. Targets and
 * source write into one shared log, so the order between them is checked too. A target's answer
 * and the modifier keys decide the cursor the drag object returns. The fixture supplies the keys
 * through the drag hooks, so the real keyboard plays no part until a test ends that scope. The
 * manager outlives each test, so a drag still running is cancelled at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <optional>

#include "platform/window/DragManager.h"

namespace
{

struct Log {
    QStringList lines;
};

class TargetWidget : public QWidget, public IDragTarget
{
public:
    TargetWidget(const QString &name, Log &log, QWidget *parent = nullptr) : QWidget(parent), m_log(log)
    {
        setObjectName(name);
    }
    // Accepts everywhere unless a test puts in its own rule, such as one by x.
    std::function<bool(int x, int y)> accepts = [](int, int) { return true; };

    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override
    {
        // The flag arrives as false on every call, so a target that leaves it alone refuses the
        // drop.
        EXPECT_FALSE(accept);
        const char *s = state == dsDragEnter ? "enter" : state == dsDragLeave ? "leave" : "move";
        // x and y are logged as received, in this target's own coordinates, also for a leave whose
        // point lies outside it.
        m_log.lines << QString("%1 %2 %3,%4").arg(objectName(), s).arg(x).arg(y);
        EXPECT_EQ(source, TDragManager::Instance().DragObject());
        accept = accepts(x, y);
    }
    void DragDrop(TDragObject *source, int x, int y) override
    {
        // The source object is already marked as dropped when the target is told.
        EXPECT_TRUE(source->Dropped());
        m_log.lines << QString("%1 drop %2,%3").arg(objectName()).arg(x).arg(y);
    }

private:
    Log &m_log;
};

class SourceWidget : public QWidget, public IDragSource
{
public:
    explicit SourceWidget(Log &log) : m_log(log) {}
    void EndDrag(TDragObject *source, QWidget *target, int, int) override
    {
        EXPECT_NE(source, nullptr);
        // The target is null after a refused drop or a cancel, which is logged as "end none".
        m_log.lines << "end " + (target ? target->objectName() : QString("none"));
    }

private:
    Log &m_log;
};

class CountedDragObject : public TDragControlObject
{
public:
    CountedDragObject(QWidget *source, bool *destroyed) : TDragControlObject(source), m_destroyed(destroyed)
    {
    }
    // The flag belongs to the test and has to outlive this object; it shows that the manager has
    // released the object it was given.
    ~CountedDragObject() override { *m_destroyed = true; }
    TCursor GetDragCursor(bool accepted, int, int) override
    {
        // Refusal is looked at before the keys, so Ctrl makes no difference where a drop is not
        // accepted.
        if (!accepted)
            return crNoDrop;
        // The two numbers only tell the keyboard states apart: 300 with Ctrl held, 301 without.
        return TDragManager::CtrlDown() ? 300 : 301;
    }

private:
    bool *m_destroyed;
};

class DragManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three areas lie side by side: a from x = 0, b from 100, plain from 200. The child's
        // point (1,1) is therefore (11,11) in b and (111,11) in a.
        window.resize(300, 100);
        a.setGeometry(0, 0, 100, 100);
        b.setGeometry(100, 0, 100, 100);
        child.setGeometry(10, 10, 20, 20);
        plain.setGeometry(200, 0, 100, 100);
        window.move(0, 0);
        // Starts from a copy of the current hooks, so only the keyboard one is replaced.
        TDragHooks hooks = DragHooks();
        // Reads the member at each call, so a test can press or release a key in the middle of a
        // drag by setting keys.
        hooks.KeyboardModifiers = [this] { return keys; };
        heldKeys.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        // Comes first, while the source and the targets still exist: ending a drag calls back into
        // them.
        TDragManager::Instance().Cancel();
        heldKeys.reset();
    }
    void Begin()
    {
        // The manager takes over the drag object; the fixture keeps only the flag its destructor
        // sets.
        TDragManager::Instance().BeginDrag(&source, std::make_unique<CountedDragObject>(&source, &destroyed),
                                           QPoint(0, 0));
    }
    QPoint At(QWidget *w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }
    std::string Lines() const { return log.lines.join(" | ").toStdString(); }
    static std::string Joined(const QStringList &lines) { return lines.join(" | ").toStdString(); }

    Log log;
    Qt::KeyboardModifiers keys;
    // Optional so that the scope can be ended early, as one test does; the reset in TearDown then
    // does nothing.
    std::optional<TDragHooksScope> heldKeys;
    bool destroyed = false;
    SourceWidget source{log};
    // Declared before its children: members are destroyed in reverse order, so child, b and a have
    // left their parents by the time those go, and no parent tries to delete a member.
    QWidget window;
    TargetWidget a{"a", log, &window};
    TargetWidget b{"b", log, &window};
    QLabel child{&b};
    QWidget plain{&window};
};

TEST_F(DragManagerTest, TargetsAreEnteredMovedLeftAndTheDropDelivered)
{
    auto &dm = TDragManager::Instance();
    Begin();
    ASSERT_TRUE(dm.Dragging());
    dm.DragMoveOver(&a, At(&a, 5, 6));
    dm.DragMoveOver(&a, At(&a, 7, 8));
    EXPECT_TRUE(dm.Accepted());
    EXPECT_EQ(dm.CurrentCursor(), 301);
    dm.DragMoveOver(&child, At(&child, 1, 1)); // a child widget belongs to its target
    EXPECT_EQ(dm.DragObject()->DragTarget(), &b);
    dm.DropOn(&child, At(&child, 2, 2));
    // The leave is told in a's coordinates, the enter in b's. DropOn first makes one more move at
    // the drop point, then delivers the drop, and the source hears of the end last.
    EXPECT_EQ(Lines(), Joined({"a enter 5,6", "a move 7,8", "a leave 111,11", "b enter 11,11", "b move 12,12",
                               "b drop 12,12", "end b"}));
    EXPECT_FALSE(dm.Dragging());
    EXPECT_TRUE(destroyed);
}

TEST_F(DragManagerTest, RefusedDropOnlyEndsTheDrag)
{
    auto &dm = TDragManager::Instance();
    a.accepts = [](int x, int) { return x < 50; };
    Begin();
    dm.DragMoveOver(&a, At(&a, 10, 0));
    EXPECT_TRUE(dm.Accepted());
    dm.DragMoveOver(&a, At(&a, 60, 0));
    EXPECT_FALSE(dm.Accepted());
    EXPECT_EQ(dm.CurrentCursor(), crNoDrop);
    dm.DropOn(&a, At(&a, 60, 0));
    // The drop asks the target once more at x = 60, which explains the second move. As it refuses
    // again, it gets a leave in place of a drop.
    EXPECT_EQ(Lines(), Joined({"a enter 10,0", "a move 60,0", "a move 60,0", "a leave 60,0", "end none"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(DragManagerTest, NoTargetDisabledTargetAndCancel)
{
    auto &dm = TDragManager::Instance();
    Begin();
    // A plain QWidget is no IDragTarget and neither is its parent, so there is no target and
    // nothing is logged.
    dm.DragMoveOver(&plain, At(&plain, 1, 1));
    EXPECT_EQ(dm.DragObject()->DragTarget(), nullptr);
    EXPECT_EQ(dm.CurrentCursor(), crNoDrop);
    // A disabled widget is passed over as a target although it would accept, so a never appears in
    // the log.
    a.setEnabled(false);
    dm.DragMoveOver(&a, At(&a, 1, 1));
    EXPECT_EQ(dm.DragObject()->DragTarget(), nullptr);
    dm.DragMoveOver(&b, At(&b, 1, 1));
    dm.Cancel();
    EXPECT_EQ(Lines(), Joined({"b enter 1,1", "b leave 1,1", "end none"}));
    EXPECT_TRUE(destroyed);
    // The cursor set for the drag must be taken back when it ends, or it would stay for the whole
    // application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragManagerTest, KeysDuringTheDragAskTheTargetAgain)
{
    auto &dm = TDragManager::Instance();
    Begin();
    dm.DragMoveOver(&a, At(&a, 3, 3));
    EXPECT_EQ(dm.CurrentCursor(), 301);
    // Changing the keys alone does nothing; the key event sent next makes the manager ask the
    // target again at the last point, which logs "a move 3,3".
    keys = Qt::ControlModifier;
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(&source, &ctrl);
    EXPECT_EQ(dm.CurrentCursor(), 300);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&source, &escape);
    EXPECT_FALSE(dm.Dragging());
    // Escape ends the drag as a cancel does: a leave at the last point, then an end without a
    // target.
    EXPECT_EQ(Lines(), Joined({"a enter 3,3", "a move 3,3", "a leave 3,3", "end none"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragManagerTest, AHooksScopeRestoresTheKeyboardStateItFound)
{
    auto &dm = TDragManager::Instance();
    Begin();
    dm.DragMoveOver(&a, At(&a, 3, 3));
    EXPECT_EQ(dm.CurrentCursor(), 301);
    // The event says Ctrl in both sends below, yet the second gives cursor 301: the hook decides,
    // not the event's own modifiers.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    {
        TDragHooks hooks = DragHooks();
        hooks.KeyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        const TDragHooksScope inner(std::move(hooks));
        QApplication::sendEvent(&source, &ctrl);
        EXPECT_EQ(dm.CurrentCursor(), 300) << "the inner scope's keys";
    }
    QApplication::sendEvent(&source, &ctrl);
    EXPECT_EQ(dm.CurrentCursor(), 301) << "the fixture's keys again";
    dm.Cancel();
    // Ends the fixture's scope as well, which must bring back the hook that was there before
    // SetUp.
    heldKeys.reset();
    ASSERT_TRUE(DragHooks().KeyboardModifiers);
    EXPECT_EQ(TDragManager::KeyboardModifiers(), QGuiApplication::queryKeyboardModifiers())
        << "the system's keyboard state is back";
}

TEST_F(DragManagerTest, MouseMovesAndReleaseDriveTheDrag)
{
    // The mouse events carry only a point, so the widget under it has to be found on the screen,
    // which needs the window to be shown.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto &dm = TDragManager::Instance();
    Begin();
    const auto send = [this](QEvent::Type type, const QPoint &global) {
        // The events go to the source, not to the widget under the pointer. On the release the
        // left button is the one that changed and is no longer among those held.
        QMouseEvent e(type, source.mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&source, &e);
    };
    send(QEvent::MouseMove, At(&a, 20, 30));
    send(QEvent::MouseMove, At(&b, 40, 50));
    send(QEvent::MouseButtonRelease, At(&b, 41, 51));
    EXPECT_FALSE(dm.Dragging());
    // b's x of 40 is 140 seen from a, which is what the leave reports. The release moves to its
    // own point before it drops there.
    EXPECT_EQ(Lines(), Joined({"a enter 20,30", "a leave 140,50", "b enter 40,50", "b move 41,51",
                               "b drop 41,51", "end b"}));
}

TEST_F(DragManagerTest, TargetDestroyedDuringTheDrag)
{
    auto &dm = TDragManager::Instance();
    // Made on the heap so that it can be deleted while it is the drag's current target.
    auto *gone = new TargetWidget("gone", log, &window);
    gone->setGeometry(0, 0, 10, 10);
    Begin();
    dm.DragMoveOver(gone, At(gone, 1, 1));
    delete gone;
    dm.DropOn(&a, At(&a, 4, 4));
    // The deleted target gets no leave, and the manager must not touch it again. The drop on a,
    // never moved over before, enters it first and needs no further move.
    EXPECT_EQ(Lines(), Joined({"gone enter 1,1", "a enter 4,4", "a drop 4,4", "end a"}));
}

TEST_F(DragManagerTest, NewDragCancelsTheRunningOne)
{
    auto &dm = TDragManager::Instance();
    Begin();
    dm.DragMoveOver(&a, At(&a, 1, 1));
    bool secondDestroyed = false;
    // The first drag is ended as by a cancel, its object released, before the second runs; the two
    // flags tell the objects apart.
    dm.BeginDrag(&source, std::make_unique<CountedDragObject>(&source, &secondDestroyed), QPoint());
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(dm.Dragging());
    EXPECT_EQ(Lines(), Joined({"a enter 1,1", "a leave 1,1", "end none"}));
    dm.Cancel();
    EXPECT_TRUE(secondDestroyed);
}

} // namespace
