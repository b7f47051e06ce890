/*
 * Checks that thread hooks see an event before the widget it is sent to. Hand-made key and mouse
 * events go to a Receiver, whose counters tell whether they arrived, while the hooks record their
 * own calls. A hook works from its construction to its destruction, and one that returns true ends
 * the event's way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/window/ThreadHooks.h"

namespace
{

class Receiver : public QWidget
{
public:
    int keys = 0;
    int mice = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++mice; }
};

void pressKey(QWidget *w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the counters
    // can be read straight away.
    QApplication::sendEvent(w, &e);
}

void pressMouse(QWidget *w)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ThreadHookTest, HooksSeeTheirKindFirstLastInstalledFirstAndMaySwallow)
{
    Receiver w;
    std::vector<const char *> order;
    bool swallowKeys = false;
    TThreadHook first(TThreadHook::WH_KEYBOARD, [&](QObject *receiver, QEvent *) {
        EXPECT_EQ(receiver, &w);
        order.push_back("first");
        return false;
    });
    TThreadHook second(TThreadHook::WH_KEYBOARD, [&](QObject *, QEvent *) {
        order.push_back("second");
        return swallowKeys;
    });
    int mouseCalls = 0;
    TThreadHook mouse(TThreadHook::WH_MOUSE, [&](QObject *, QEvent *e) {
        EXPECT_TRUE(TThreadHook::IsMouseEvent(e->type()));
        ++mouseCalls;
        return false;
    });

    pressKey(&w);
    EXPECT_EQ(order, (std::vector<const char *>{"second", "first"}));
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(mouseCalls, 0);

    // The hook captured this flag by reference, so it swallows from now on. The next press adds
    // only "second", taking order from 2 entries to 3.
    swallowKeys = true;
    pressKey(&w);
    EXPECT_EQ(w.keys, 1) << "a swallowed key reaches neither the other hook nor the widget";
    EXPECT_EQ(order.size(), 3u);

    pressMouse(&w);
    EXPECT_EQ(mouseCalls, 1);
    EXPECT_EQ(w.mice, 1);
}

TEST(ThreadHookTest, AHookMayRemoveItselfWhileItRuns)
{
    Receiver w;
    std::unique_ptr<TThreadHook> hook;
    int calls = 0;
    hook = std::make_unique<TThreadHook>(TThreadHook::WH_MOUSE, [&](QObject *, QEvent *) {
        ++calls;
        // Nothing captured is used after this line, since the callback may go with its hook. The
        // press still reaches the widget because false is returned.
        hook.reset();
        return false;
    });
    pressMouse(&w);
    pressMouse(&w);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.mice, 2);
}

} // namespace
