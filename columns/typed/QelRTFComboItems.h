// The choices of the rich-text combo box (each names one rich-text field of the server under a
// caption with an image), the component that lets forms share one set of them, and the two
// popups with which a tree-list header offers named layouts.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/QelEnums.h"
#include "core/QelSecurity.h"
#include "platform/controls/Component.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/Persistent.h"
#include "platform/edits/RzEdit.h"
#include "platform/edits/RzListBox.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelControlsUnit.h"

class TRTFComboItem;
class TRTFComboItems;
class TQelComboItems;

// Change of an item (Sender: the collection; Item: the item, nullptr for the whole collection).
using TRTFComboItemChangeEvent = std::function<void(QObject *sender, TRTFComboItem *item)>;

class TRTFComboItem : public TCollectionItem, public TQelSecureBytes8
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TQelEnumBroker QelBroker READ QelBroker WRITE SetQelBroker)
    Q_PROPERTY(QString QelKey READ QelKey WRITE SetQelKey)
    Q_PROPERTY(QString QelSecondKey READ QelSecondKey WRITE SetQelSecondKey)
    Q_PROPERTY(int QelSecondKeyInt READ QelSecondKeyInt WRITE SetQelSecondKeyInt)
    Q_PROPERTY(int SecurID READ SecurID WRITE SetSecurID)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TSecureByte1Op SecureReadByte1 MEMBER SecureReadByte1)
    Q_PROPERTY(TSecureByte2Op SecureReadByte2 MEMBER SecureReadByte2)
    Q_PROPERTY(TSecureByte3Op SecureWriteByte3 MEMBER SecureWriteByte3)
    Q_PROPERTY(TSecureByte4Op SecureWriteByte4 MEMBER SecureWriteByte4)
    Q_PROPERTY(TSecureByte5Op SecureReadByte5 MEMBER SecureReadByte5)
    Q_PROPERTY(TSecureByte6Op SecureWriteByte6 MEMBER SecureWriteByte6)
    Q_PROPERTY(TSecureByte7Op SecureWriteByte7 MEMBER SecureWriteByte7)
    Q_PROPERTY(TSecureByte8Op SecureWriteByte8 MEMBER SecureWriteByte8)
public:
    explicit TRTFComboItem(TCollection *collection);
    ~TRTFComboItem() override;

    QString Caption() const { return m_caption; }
    // An equal value does nothing; another is stored and the change step runs.
    void SetCaption(const QString &caption);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);

    TQelEnumBroker QelBroker() const { return m_qelBroker; }
    void SetQelBroker(TQelEnumBroker broker) { m_qelBroker = broker; }
    QString QelKey() const { return m_qelKey; }
    void SetQelKey(const QString &key) { m_qelKey = key; }
    QString QelSecondKey() const { return m_qelSecondKey; }
    void SetQelSecondKey(const QString &key) { m_qelSecondKey = key; }
    int QelSecondKeyInt() const { return m_qelSecondKeyInt; }
    void SetQelSecondKeyInt(int key) { m_qelSecondKeyInt = key; }
    int SecurID() const { return m_securID; }
    void SetSecurID(int id) { m_securID = id; }

    // The item's change handler; TRTFComboItems::SetOnChange sets it.
    TRTFComboItemChangeEvent OnChange;

    // Takes the values of another TRTFComboItem; a source of any other class is ignored.
    void Assign(const TPersistent *source) override;
    QString GetDisplayName() const override;

    // The change step: nothing while the owning component is being read from a form;
    // otherwise the item's change handler with the collection and the item.
    virtual void Changed();

protected:
    void AddedToCollection() override;

private:
    QString m_caption;
    TQelEnumBroker m_qelBroker = pebNONE;
    QString m_qelKey;
    QString m_qelSecondKey;
    int m_qelSecondKeyInt = 0;
    int m_securID = 0;
    int m_imageIndex = -1;
};

class TRTFComboItems : public TCollectionOf<TRTFComboItem>
{
    Q_OBJECT
public:
    explicit TRTFComboItems(TQelComboItems *owner);
    ~TRTFComboItems() override;

    // The item at index; nullptr outside the collection.
    TRTFComboItem *Items(int index) const;
    // The TQelComboItems that created the collection.
    TQelComboItems *Owner() const;

    // The collection's change handler with the collection and the item (nullptr: all items).
    void Update(TCollectionItem *item) override;

    TRTFComboItemChangeEvent OnChange() const { return m_onChange; }
    // Sets the collection's change handler and that of every item already in it.
    void SetOnChange(const TRTFComboItemChangeEvent &handler);

private:
    TRTFComboItemChangeEvent m_onChange;
};

// The shared choices of rich-text combo boxes; a combo box reads and follows them through
// IQelRTFComboSource.
class TQelComboItems : public TComponent, public IQelRTFComboSource
{
    Q_OBJECT
    Q_PROPERTY(TRTFComboItems *RTFComboItems READ RTFComboItems WRITE SetRTFComboItems)
    Q_PROPERTY(TImageList *ImageList READ ImageList WRITE SetImageList)
public:
    explicit TQelComboItems(QObject *owner = nullptr);
    ~TQelComboItems() override;

    TRTFComboItems *RTFComboItems() const { return m_items.get(); }
    // Takes copies of the given collection's items.
    void SetRTFComboItems(TRTFComboItems *items);
    // A reference the component does not own; it reads nullptr once the list is freed.
    TImageList *ImageList() const { return m_imageList; }
    void SetImageList(TImageList *list) { m_imageList = list; }

    // Kept for the forms; the component itself never fires it.
    TNotifyEvent OnChange;

    bool HasComboCollection() const override { return m_items != nullptr; }
    int ComboItemCount() const override;
    Item ComboItem(int index) const override;
    // Becomes the collection's change handler (TRTFComboItems::SetOnChange).
    void SetComboItemsChanged(std::function<void()> handler) override;

private:
    std::unique_ptr<TRTFComboItems> m_items;
    QPointer<TImageList> m_imageList;
};

// The drop-down list of layout names: the selection follows the mouse, and a flat one-pixel
// border is drawn over the frame.
class TPopupLayoutListBox : public TRzListBox
{
    Q_OBJECT
public:
    explicit TPopupLayoutListBox(QWidget *parent = nullptr);

    // Where the border is drawn: the whole window.
    QRect BorderRect() const { return rect(); }
    // The square between the two scroll bars when both show (it is closed with the border);
    // empty otherwise.
    QRect ScrollCornerRect() const;

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The box in which the user types a layout name. It is always hidden once it loses the focus.
class TPopupLayoutEditBox : public TRzEdit
{
    Q_OBJECT
public:
    explicit TPopupLayoutEditBox(QWidget *parent = nullptr);

    // Runs when the box loses the focus (Sender: the box). The box is still visible for it only
    // when the mouse pointer was inside the box.
    TNotifyEvent OnKillFocus;
    // Width of every position of the box while the application lays out right to left.
    int RightToLeftWidth = 0;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
};
