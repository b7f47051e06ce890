/*
 * Checks how a publisher passes a message to the subscribers of one key. Each test builds its own
 * TPublisher and subscribes lambdas that record their calls in local variables. The first test
 * covers order, counts and an empty function; the other two change the subscriptions from inside a
 * running call.
 */
#include <gtest/gtest.h>

#include "core/QelPublisher.h"

namespace
{

TEST(Publisher, ReachesOnlyTheSubscribersOfTheKeyInOrder)
{
    TPublisher publisher;
    QStringList calls;
    publisher.Subscribe(WBS_VIEW, [&](const QVariant &m) { calls << "a:" + m.toString(); });
    publisher.Subscribe(TASK_VIEW, [&](const QVariant &m) { calls << "t:" + m.toString(); });
    publisher.Subscribe(WBS_VIEW, [&](const QVariant &m) { calls << "b:" + m.toString(); });

    EXPECT_EQ(publisher.Publish(WBS_VIEW, "x"), 2);
    EXPECT_EQ(calls, QStringList({"a:x", "b:x"}));
    EXPECT_EQ(publisher.Publish(QelViewNone), 0);
    EXPECT_EQ(publisher.SubscriberCount(TASK_VIEW), 1);
    EXPECT_EQ(publisher.Subscribe(WBS_VIEW, {}), 0u);
}

TEST(Publisher, UnsubscribingDuringAPublicationStopsLaterCalls)
{
    TPublisher publisher;
    QStringList calls;
    quint64 second = 0;
    publisher.Subscribe(WBS_VIEW, [&](const QVariant &) {
        calls << "first";
        publisher.Unsubscribe(second);
        publisher.Subscribe(WBS_VIEW, [&](const QVariant &) { calls << "late"; });
    });
    second = publisher.Subscribe(WBS_VIEW, [&](const QVariant &) { calls << "second"; });

    EXPECT_EQ(publisher.Publish(WBS_VIEW), 1);
    EXPECT_EQ(calls, QStringList({"first"}));
    EXPECT_FALSE(publisher.Unsubscribe(second));
    calls.clear();
    // This run calls "first" and the "late" subscriber left by the previous run. The "late" one
    // added during this run has to wait, so the count is 1.
    publisher.Publish(WBS_VIEW);
    EXPECT_EQ(calls.first(), "first");
    EXPECT_EQ(calls.count("late"), 1);
}

TEST(Publisher, SubscriberMayRemoveItselfWhileCalled)
{
    TPublisher publisher;
    int calls = 0;
    quint64 self = 0;
    // The captured string lives in the closure, so reading its size after Unsubscribe needs the
    // publisher to keep the function alive until it returns.
    self = publisher.Subscribe(PROJECT_VIEW, [&, captured = std::string(100, 'x')](const QVariant &) {
        publisher.Unsubscribe(self);
        calls += int(captured.size()); // the subscriber is still alive after removing itself
    });
    EXPECT_EQ(publisher.Publish(PROJECT_VIEW), 1);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(publisher.SubscriberCount(PROJECT_VIEW), 0);
    EXPECT_EQ(publisher.Publish(PROJECT_VIEW), 0);
}

} // namespace
