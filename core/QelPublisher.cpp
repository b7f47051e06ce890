/*
 * Keeps subscriber lists per view id and hands each published message to the matching list.
 * Subscribe creates entries on demand, Unsubscribe drops an entry with its last subscriber, and
 * Publish walks a copy of the list. Records are shared pointers, so their Active flag links the
 * stored list with a copy being walked.
 */
#include "core/QelPublisher.h"

TPublisher Publisher;

TPublisher::TPublisher() = default;
TPublisher::~TPublisher() = default;

TPublisher::TSubscriptionEntry *TPublisher::Find(TQelViewID key)
{
    for (auto &e : m_entries)
        if (e.Key == key)
            return &e;
    return nullptr;
}

const TPublisher::TSubscriptionEntry *TPublisher::Find(TQelViewID key) const
{
    return const_cast<TPublisher *>(this)->Find(key);
}

quint64 TPublisher::Subscribe(TQelViewID key, TSubscriber subscriber)
{
    if (!subscriber)
        return 0;
    TSubscriptionEntry *entry = Find(key);
    if (!entry) {
        m_entries.append(TSubscriptionEntry{key, {}});
        // The pointer must be taken after the append, which may move the entries.
        entry = &m_entries.last();
    }
    const quint64 handle = m_nextHandle++;
    entry->Subscribers.append(
        std::make_shared<TSubscriberRecord>(TSubscriberRecord{handle, std::move(subscriber)}));
    return handle;
}

bool TPublisher::Unsubscribe(quint64 handle)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        auto &subs = m_entries[i].Subscribers;
        for (qsizetype j = 0; j < subs.size(); ++j) {
            if (subs[j]->Handle == handle) {
                // A Publish under way may hold this record in its copy; the shared flag makes it
                // skip the call.
                subs[j]->Active = false;
                subs.removeAt(j);
                if (subs.isEmpty())
                    m_entries.removeAt(i);
                // Returning at once matters, as removing the entry leaves subs dangling.
                return true;
            }
        }
    }
    return false;
}

int TPublisher::Publish(TQelViewID key, const QVariant &message)
{
    const TSubscriptionEntry *entry = Find(key);
    if (!entry)
        return 0;
    // A copy, so that subscribers may subscribe or unsubscribe while they are called.
    const QList<std::shared_ptr<TSubscriberRecord>> subscribers = entry->Subscribers;
    int called = 0;
    for (const auto &s : subscribers) {
        if (!s->Active)
            continue;
        s->Subscriber(message);
        ++called;
    }
    return called;
}

int TPublisher::SubscriberCount(TQelViewID key) const
{
    const TSubscriptionEntry *entry = Find(key);
    return entry ? int(entry->Subscribers.size()) : 0;
}

void TPublisher::Clear()
{
    // Flags go first, because a running Publish keeps its records beyond the clear.
    for (auto &e : m_entries)
        for (auto &s : e.Subscribers)
            s->Active = false;
    m_entries.clear();
}
