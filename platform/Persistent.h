// Copyable configuration objects that know their owner, and owned collections of numbered items,
// as the host's form data builds them.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "SysUtils.h"

class TPersistent;

// Notification with the object that changed as sender.
using TPersistentNotifyEvent = std::function<void(TPersistent *sender)>;

class TPersistent
{
public:
    TPersistent() = default;
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;
    virtual ~TPersistent();

    virtual QString ClassName() const { return QStringLiteral("TPersistent"); }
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
public:
    ~TCollectionItem() override;

    QString ClassName() const override { return QStringLiteral("TCollectionItem"); }
    TPersistent *GetOwner() const override;
    TCollection *Collection() const { return m_collection; }
    // Position in the collection; -1 outside one.
    int Index() const;
    // The name design lists show.
    virtual QString DisplayName() const { return ClassName(); }

private:
    friend class TCollection;
    TCollection *m_collection = nullptr;
};

class TCollection : public TPersistent
{
public:
    explicit TCollection(TPersistent *owner) : m_owner(owner) {}
    ~TCollection() override;

    QString ClassName() const override { return QStringLiteral("TCollection"); }
    TPersistent *GetOwner() const override { return m_owner; }

    int Count() const { return int(m_items.size()); }
    // The item at index; an index outside the collection raises EListError.
    TCollectionItem *Items(int index) const;
    TCollectionItem *AddItem();
    void Delete(int index);
    void Clear();
    int IndexOf(const TCollectionItem *item) const;
    // Replaces the items by copies of the source's items (each new item assigned from its source item).
    // Only a collection of the same class is accepted; anything else raises EConvertError and changes
    // nothing.
    void Assign(const TPersistent *source) override;

protected:
    // A new item for this collection, not yet added.
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;

private:
    TPersistent *m_owner;
    std::vector<std::unique_ptr<TCollectionItem>> m_items;
};

// A collection whose items are all of one class.
template <class Item> class TCollectionOf : public TCollection
{
public:
    using TCollection::TCollection;
    Item *Add() { return static_cast<Item *>(AddItem()); }
    Item *GetItem(int index) const { return static_cast<Item *>(Items(index)); }
};
