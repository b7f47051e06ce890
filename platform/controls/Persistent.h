// Copyable configuration objects that know their owner, and owned collections of numbered items
// whose published properties are Q_PROPERTYs, as the host's form data builds them.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/SysUtils.h"

class TPersistent : public QObject
{
    Q_OBJECT
public:
    explicit TPersistent(QObject *parent = nullptr);
    ~TPersistent() override;

    // The nearest class with Q_OBJECT unless a descendant names itself.
    virtual QString ClassName() const;
    // The object this one belongs to; none at the top.
    virtual TPersistent *GetOwner() const { return nullptr; }
    // Copies what the class copies from source; a source the class cannot take raises EConvertError
    // and leaves this object as it was.
    virtual void Assign(const TPersistent *source);

protected:
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

class TCollection;

class TCollectionItem : public TPersistent
{
    Q_OBJECT
public:
    // The item is not in the collection until TCollection::Add puts it there.
    explicit TCollectionItem(TCollection *collection = nullptr);
    ~TCollectionItem() override;

    TPersistent *GetOwner() const override;
    TCollection *Collection() const { return m_collection; }
    // Position in the collection; -1 outside one.
    int Index() const;
    // Moves the item to another position (clamped to the collection).
    void SetIndex(int index);
    // Unique within the collection, never reused.
    int ID() const { return m_id; }
    // The name design lists show: the class name unless a descendant has better.
    QString DisplayName() const { return GetDisplayName(); }
    virtual QString GetDisplayName() const { return ClassName(); }

protected:
    // Runs once the item has its place in the collection (Count includes it).
    virtual void AddedToCollection() {}
    // Tells the collection that this item (or, allItems, every item) changed, unless the
    // collection is inside BeginUpdate.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection *m_collection;
    int m_id = -1;
};

class TCollection : public TPersistent
{
    Q_OBJECT
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection *)>;

    // New items come from the factory; without one from CreateItem.
    explicit TCollection(TPersistent *owner, ItemFactory factory = {});
    ~TCollection() override;

    TPersistent *GetOwner() const override { return m_owner; }

    int Count() const { return int(m_items.size()); }
    // The item at index; an index outside the collection raises EListError.
    TCollectionItem *Items(int index) const;
    // The item at index; nullptr outside the collection.
    TCollectionItem *Item(int index) const;
    int IndexOf(const TCollectionItem *item) const;

    TCollectionItem *Add();
    // Frees the item at index; an index outside the collection raises EListError.
    void Delete(int index);
    void Clear();
    // Moves an item to another position (clamped to the collection); nothing for a start outside.
    void Move(int from, int to);

    // Replaces the items by new items, each assigned from its source item, with one change at the
    // end. Nothing for the collection itself; anything but a collection of the same class raises
    // EConvertError and changes nothing.
    void Assign(const TPersistent *source) override;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Change of one item, or of the whole collection for nullptr.
    virtual void Update(TCollectionItem *item);

protected:
    // A new item for this collection, not yet added: the factory's, else a plain item.
    virtual std::unique_ptr<TCollectionItem> CreateItem();
    // The whole collection changed: Update(nullptr) unless inside BeginUpdate.
    void Changed();

private:
    friend class TCollectionItem;
    TPersistent *m_owner;
    ItemFactory m_factory;
    std::vector<std::unique_ptr<TCollectionItem>> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
};

// A collection whose items are all of one class.
template <class ItemClass> class TCollectionOf : public TCollection
{
public:
    using TCollection::TCollection;
    ItemClass *Add() { return static_cast<ItemClass *>(TCollection::Add()); }
    ItemClass *GetItem(int index) const { return static_cast<ItemClass *>(Items(index)); }
};
