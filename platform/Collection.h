// Collections of items that forms stream as one property: the collection owns its items, keeps
// their order and reports changes through Update, which descendants override.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TCollection;

class TCollectionItem : public QObject
{
    Q_OBJECT
public:
    // The item is not yet in the collection; TCollection::Add puts it there.
    explicit TCollectionItem(TCollection *collection);
    ~TCollectionItem() override;

    TCollection *Collection() const { return m_collection; }
    int Index() const;
    // Moves the item to another position (clamped to the collection).
    void SetIndex(int index);
    // Unique within the collection, never reused.
    int ID() const { return m_id; }
    QString ClassName() const;

    // Copies another item's values. The base takes nothing and raises EConvertError.
    virtual void Assign(const TCollectionItem *source);
    // Name shown for the item in a designer: the class name unless a descendant has better.
    virtual QString GetDisplayName() const;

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

class TCollection : public QObject
{
    Q_OBJECT
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection *)>;

    explicit TCollection(ItemFactory factory, QObject *owner = nullptr);
    ~TCollection() override;

    // The component the collection belongs to.
    virtual QObject *GetOwner() const { return m_owner; }

    int Count() const { return int(m_items.size()); }
    // The item at the position; nullptr outside the collection.
    TCollectionItem *Item(int index) const;
    int IndexOf(const TCollectionItem *item) const;

    TCollectionItem *Add();
    void Delete(int index);
    void Clear();
    void Move(int from, int to);

    // Replaces the items by new items that Assign the source's items (one change at the end);
    // nothing for the collection itself, EConvertError for none.
    virtual void Assign(const TCollection *source);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Change of one item, or of the whole collection for nullptr.
    virtual void Update(TCollectionItem *item);

protected:
    // The whole collection changed: Update(nullptr) unless inside BeginUpdate.
    void Changed();

private:
    friend class TCollectionItem;
    ItemFactory m_factory;
    QObject *m_owner;
    std::vector<std::unique_ptr<TCollectionItem>> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
};
