/*
 * Finds the schedule host of a tree list and keeps a chain of free handlers on it, each link
 * holding the handler it replaced. A freed object goes to the newest link first and travels down
 * until a link takes it; what none takes reaches the handler installed before them. Walks along
 * the chain end at the first handler that is not a TFreeChainLink.
 */
#include "columns/gantt/QelScheduleHost.h"

#include "platform/treelistbase/TCustomdxTreeList.h"

#include <QPointer>

IQelScheduleHost *ScheduleHostOf(TCustomdxTreeList *tree)
{
    if (!tree)
        return nullptr;
    if (auto *host = dynamic_cast<IQelScheduleHost *>(tree))
        return host;
    // A tree list may hand the role to one of its own child objects.
    for (QObject *child : tree->children())
        if (auto *host = dynamic_cast<IQelScheduleHost *>(child))
            return host;
    return nullptr;
}

namespace
{
struct TFreeChainLink {
    QPointer<QObject> owner;
    const QObject *ownerKey = nullptr; // identifies the link even after the owner went
    std::function<bool(QObject *)> take;
    TNotifyEvent previous;
    void operator()(QObject *object) const
    {
        // Once the owner is destroyed its link only passes objects on, so take never runs for a
        // dead owner.
        if (owner && take && take(object))
            return;
        if (previous)
            previous(object);
    }
};
} // namespace

void ChainFreeNodeObject(IQelScheduleHost *host, QObject *owner, std::function<bool(QObject *)> take)
{
    if (!host || FreeNodeObjectChained(host, owner))
        return;
    TNotifyEvent &handler = host->FreeNodeObjectHandler();
    handler = TFreeChainLink{QPointer<QObject>(owner), owner, std::move(take), std::move(handler)};
}

void UnchainFreeNodeObject(IQelScheduleHost *host, QObject *owner)
{
    if (!host)
        return;
    TNotifyEvent *slot = &host->FreeNodeObjectHandler();
    while (auto *link = slot->target<TFreeChainLink>()) {
        if (link->ownerKey == owner) {
            // Assigning to *slot destroys the link that holds previous, so the rest of the chain
            // is moved out first.
            TNotifyEvent rest = std::move(link->previous);
            *slot = std::move(rest);
            return;
        }
        slot = &link->previous;
    }
}

bool FreeNodeObjectChained(IQelScheduleHost *host, QObject *owner)
{
    if (!host)
        return false;
    TNotifyEvent *slot = &host->FreeNodeObjectHandler();
    while (auto *link = slot->target<TFreeChainLink>()) {
        if (link->ownerKey == owner)
            return true;
        slot = &link->previous;
    }
    return false;
}
