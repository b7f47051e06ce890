// Program-wide registry of subscriptions: per view id a list of subscribers that a publication
// of that view reaches.
#pragma once

#include "core/QelEnums.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>

class TPublisher
{
public:
    using TSubscriber = std::function<void(const QVariant &message)>;

    TPublisher();
    ~TPublisher();
    TPublisher(const TPublisher &) = delete;
    TPublisher &operator=(const TPublisher &) = delete;

    // Adds a subscriber of the key; the returned handle (never 0) removes it again.
    quint64 Subscribe(TQelViewID key, TSubscriber subscriber);
    bool Unsubscribe(quint64 handle);
    // Calls every subscriber of the key in subscription order; returns how many were called.
    // A subscriber added while publishing is first called by the next publication; one removed
    // while publishing is not called any more.
    int Publish(TQelViewID key, const QVariant &message = {});
    int SubscriberCount(TQelViewID key) const;
    void Clear();

private:
    struct TSubscriberRecord {
        quint64 Handle;
        TSubscriber Subscriber;
        bool Active = true;
    };
    struct TSubscriptionEntry {
        TQelViewID Key;
        QList<std::shared_ptr<TSubscriberRecord>> Subscribers;
    };
    TSubscriptionEntry *Find(TQelViewID key);
    const TSubscriptionEntry *Find(TQelViewID key) const;

    QList<TSubscriptionEntry> m_entries;
    quint64 m_nextHandle = 1;
};

// The program's publisher, alive from start to end.
extern TPublisher Publisher;
