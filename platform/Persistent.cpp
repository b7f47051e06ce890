/*
 * Implements owned objects that copy themselves through a virtual Assign, and collections that
 * hold their items by unique_ptr. The base Assign only refuses, so a class becomes copyable by
 * overriding it. A collection creates its items through CreateItem and links each back to itself,
 * which is how an item finds its owner and its index.
 */
#include "Persistent.h"

#include <typeinfo>

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent *source)
{
    AssignError(source);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    const QString from = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()));
}

TCollectionItem::~TCollectionItem() = default;

TPersistent *TCollectionItem::GetOwner() const
{
    return m_collection;
}

int TCollectionItem::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

TCollection::~TCollection()
{
    Clear();
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
}

TCollectionItem *TCollection::AddItem()
{
    // The back link is set before the item joins the list, so a listed item can name its
    // collection.
    std::unique_ptr<TCollectionItem> item = CreateItem();
    item->m_collection = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void TCollection::Delete(int index)
{
    Items(index); // range check
    m_items.erase(m_items.begin() + index);
}

void TCollection::Clear()
{
    // Items may look at their collection while they are freed: free them one by one from the end.
    while (!m_items.empty())
        m_items.pop_back();
}

int TCollection::IndexOf(const TCollectionItem *item) const
{
    // A linear search by address, so Index on an item costs time in proportion to its position.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TCollection::Assign(const TPersistent *source)
{
    // Assigning a collection to itself must stop here, since Clear would destroy the items about
    // to be copied.
    if (source == this)
        return;
    const auto *other = dynamic_cast<const TCollection *>(source);
    // The classes must match exactly, a derived one is refused too. The test comes before Clear,
    // so a refused source costs no items.
    if (!other || typeid(*other) != typeid(*this))
        AssignError(source);
    Clear();
    for (const auto &item : other->m_items)
        AddItem()->Assign(item.get());
}
