/*
 * Implements an owning, ordered list of items that reports changes through Update. Add, Delete and
 * Move change the list and then call Changed, which stays silent while m_updateCount is above
 * zero; the EndUpdate that brings it back to zero sends one notice for the whole collection. Items
 * reach their collection through m_collection, which is cleared before Delete or Clear destroys
 * them.
 */
#include "Collection.h"

#include "SysUtils.h"

#include <algorithm>

namespace
{

QString assignError(const QObject *source, const QObject *dest)
{
    const QString from =
        source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("nil");
    return QStringLiteral("Cannot assign a %1 to a %2.")
        .arg(from, QString::fromLatin1(dest->metaObject()->className()));
}

} // namespace

TCollectionItem::TCollectionItem(TCollection *collection) : m_collection(collection) {}

TCollectionItem::~TCollectionItem() = default;

int TCollectionItem::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    // An item outside a collection has index -1, so this also guards the call through m_collection
    // below.
    const int current = Index();
    if (current < 0 || index == current)
        return;
    m_collection->Move(current, index);
}

QString TCollectionItem::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TCollectionItem::Assign(const TCollectionItem *source)
{
    throw EConvertError(assignError(source, this));
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::Changed(bool allItems)
{
    if (m_collection && m_collection->UpdateCount() == 0)
        m_collection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(ItemFactory factory, QObject *owner) : m_factory(std::move(factory)), m_owner(owner)
{
}

TCollection::~TCollection()
{
    // Items go without change notices: nobody should hear of a collection being freed.
    ++m_updateCount;
    m_items.clear();
}

TCollectionItem *TCollection::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

int TCollection::IndexOf(const TCollectionItem *item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

TCollectionItem *TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = m_factory(this);
    TCollectionItem *raw = item.get();
    raw->m_collection = this;
    // The id comes from a counter that removals do not lower, and is set before AddedToCollection
    // runs, so that hook can already use it.
    raw->m_id = m_nextId++;
    m_items.push_back(std::move(item));
    raw->AddedToCollection();
    Changed();
    return raw;
}

void TCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    // Cut off first, an item that calls Changed or Index while being destroyed no longer reaches
    // the collection.
    item->m_collection = nullptr;
    item.reset();
    Changed();
}

void TCollection::Clear()
{
    if (m_items.empty())
        return;
    BeginUpdate();
    // The items are destroyed from a local vector, so the collection already counts zero while
    // their destructors run.
    std::vector<std::unique_ptr<TCollectionItem>> items = std::move(m_items);
    m_items.clear();
    for (auto &item : items)
        item->m_collection = nullptr;
    items.clear();
    EndUpdate();
}

void TCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    // The target is the position after the removal: moving 0 to 2 in A B C D leaves B C D, then
    // gives B C A D.
    m_items.insert(m_items.begin() + to, std::move(item));
    Changed();
}

void TCollection::Assign(const TCollection *source)
{
    if (source == this)
        return;
    if (!source)
        throw EConvertError(assignError(source, this));
    // The outer count holds back the notices of Clear and of each Add. If an item's Assign throws,
    // the old items are gone, those added so far stay, and EndUpdate still reports the change.
    BeginUpdate();
    try {
        Clear();
        for (const auto &item : source->m_items)
            Add()->Assign(item.get());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    // A surplus EndUpdate is ignored instead of taking the count below zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Changed()
{
    if (m_updateCount == 0)
        Update(nullptr);
}
