/*
 * Implements objects that copy from one another and collections that own their items. An item
 * points back to its collection through a plain pointer, which Add sets and which is cleared
 * before the item is freed. Changes arrive at Update; while m_updateCount is above zero they are
 * held back, and the outermost EndUpdate reports them as a single Update(nullptr).
 */
#include "platform/controls/Persistent.h"

#include <QScopeGuard>
#include <algorithm>
#include <typeinfo>

TPersistent::TPersistent(QObject *parent) : QObject(parent) {}

TPersistent::~TPersistent() = default;

QString TPersistent::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

// Refuses every source; a class that can be copied overrides this and may pass sources it doesn't
// know on to it.
void TPersistent::Assign(const TPersistent *source)
{
    AssignError(source);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    const QString from = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()));
}

// ---------------------------------------------------------------- TCollectionItem

TCollectionItem::TCollectionItem(TCollection *collection) : m_collection(collection) {}

TCollectionItem::~TCollectionItem() = default;

TPersistent *TCollectionItem::GetOwner() const
{
    return m_collection;
}

int TCollectionItem::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index == current)
        return;
    m_collection->Move(current, index);
}

// A change dropped during an update is not lost, as EndUpdate then reports the whole collection.
void TCollectionItem::Changed(bool allItems)
{
    if (m_collection && m_collection->UpdateCount() == 0)
        m_collection->Update(allItems ? nullptr : this);
}

// ---------------------------------------------------------------- TCollection

TCollection::TCollection(TPersistent *owner, ItemFactory factory)
    : m_owner(owner), m_factory(std::move(factory))
{
}

TCollection::~TCollection()
{
    // Items go without change notices: nobody should hear of a collection being freed.
    ++m_updateCount;
    // Clear raises the count from 1 to 2 and back to 1, so it never reaches the 0 that would call
    // Update.
    Clear();
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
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

std::unique_ptr<TCollectionItem> TCollection::CreateItem()
{
    return m_factory ? m_factory(this) : std::make_unique<TCollectionItem>(this);
}

TCollectionItem *TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = CreateItem();
    TCollectionItem *raw = item.get();
    // Set here as well, so an item whose factory ignored the collection still gets its link before
    // AddedToCollection runs.
    raw->m_collection = this;
    raw->m_id = m_nextId++;
    m_items.push_back(std::move(item));
    raw->AddedToCollection();
    Changed();
    return raw;
}

void TCollection::Delete(int index)
{
    Items(index); // range check
    // Taken out of the list and unlinked first, so code run by the item's destruction finds Index
    // -1 and sends no notice.
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    item->m_collection = nullptr;
    item.reset();
    Changed();
}

void TCollection::Clear()
{
    if (m_items.empty())
        return;
    BeginUpdate();
    // Items are freed one by one from the end, each out of the collection before it goes.
    while (!m_items.empty()) {
        std::unique_ptr<TCollectionItem> item = std::move(m_items.back());
        m_items.pop_back();
        item->m_collection = nullptr;
    }
    EndUpdate();
}

// The target is the item's final position: Move(0, 2) on A, B, C, D first leaves B, C, D and then
// gives B, C, A, D.
void TCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    Changed();
}

void TCollection::Assign(const TPersistent *source)
{
    if (source == this)
        return;
    const auto *other = dynamic_cast<const TCollection *>(source);
    // The classes must match exactly, a descendant is refused too. AssignError throws, so a null
    // or foreign source never gets past this point.
    if (!other || typeid(*other) != typeid(*this))
        AssignError(source);
    BeginUpdate();
    // Balances BeginUpdate even when an item's Assign throws; the items added until then stay. A
    // plain TCollectionItem inherits the refusing Assign, so item classes need their own.
    const auto endUpdate = qScopeGuard([this] { EndUpdate(); });
    Clear();
    for (const auto &item : other->m_items)
        Add()->Assign(item.get());
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    // A surplus EndUpdate is ignored rather than driving the count below zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Changed()
{
    if (m_updateCount == 0)
        Update(nullptr);
}
