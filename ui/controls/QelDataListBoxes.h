// The keyed list box with a collection of keyed data objects: each object names a server field and
// the text shown for it.
#pragma once

#include <memory>

#include "platform/controls/Persistent.h"
#include "platform/edits/RzListBox.h"
#include "ui/controls/QelControlsUnit.h"

class TQelDataObjects;

class TQelDataObject : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString QelKey MEMBER QelKey)
    Q_PROPERTY(QString DisplayName READ GetDisplayName WRITE SetDisplayName)
    Q_PROPERTY(bool DisabledOnCheckOut MEMBER DisabledOnCheckOut)
public:
    explicit TQelDataObject(TCollection *collection = nullptr);

    QString QelKey;
    bool DisabledOnCheckOut = false;

    QString GetDisplayName() const override { return m_displayName; }
    void SetDisplayName(const QString &name);
    void Assign(const TPersistent *source) override;

protected:
    // A new item is named QelDataObject and the collection's count including it.
    void AddedToCollection() override;

private:
    QString m_displayName;
};

class TQelDataObjects : public TCollectionOf<TQelDataObject>
{
    Q_OBJECT
public:
    explicit TQelDataObjects(TPersistent *owner);

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override;
};

class TQelDataListBox;

// Stands for the list box as the owner of its collection.
class TQelDataListBoxOwner : public TPersistent
{
    Q_OBJECT
public:
    explicit TQelDataListBoxOwner(TQelDataListBox *box) : m_box(box) {}
    TQelDataListBox *ListBox() const { return m_box; }

private:
    TQelDataListBox *m_box;
};

class TQelDataListBox : public TRzListBox,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckOut,
                        public TQelSecureBytes8,
                        public TQelDragOverAdapter,
                        public IFrameControl
{
    Q_OBJECT
public:
    explicit TQelDataListBox(QWidget *parent = nullptr);
    ~TQelDataListBox() override;

    TQelEnumBroker QelBroker = pebNONE;

    // Owned by the list box; assigning copies the items.
    TQelDataObjects *QelDataObjects() const { return m_objects.get(); }
    void SetQelDataObjects(const TQelDataObjects *objects);
    // The collection's owner for design and streaming.
    TQelDataListBoxOwner *CollectionOwner() const { return m_owner.get(); }

    void SetFrameSettings(const TFrameSettings &settings) override { m_frame = settings; }
    const TFrameSettings &FrameSettings() const { return m_frame; }

private:
    std::unique_ptr<TQelDataListBoxOwner> m_owner;
    std::unique_ptr<TQelDataObjects> m_objects;
    TFrameSettings m_frame;
};
