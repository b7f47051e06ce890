// The keyed combo box with an image per item, and the rich-text combo box whose items each name a
// rich-text field of the server and retarget a linked rich edit to the chosen one.
#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>

#include "platform/edits/RzComboBox.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

class TQelRichEdit;

// Where an owner-drawn combo puts one item.
struct TQelComboItemLayout {
    bool OwnDrawn = false; // False: the platform draws the item into ItemRect
    QRect ItemRect;        // the item rectangle without the image column
    int ImageIndex = -1;   // -1: no image
    QPoint ImagePos;
    QRect TextRect;
    int TextFlags = 0;
};

// What both combo boxes share: images per item from ImageIndexes (one line per item, the decimal
// image index in Images, an empty line for none), owner-drawn items, the change events.
class TQelImageComboBox : public TRzComboBox,
                          public TQelHelpProperties,
                          public TQelDisabledOnCheckOut,
                          public TQelEnabledOnCheckIn,
                          public TQelChangeNotify,
                          public TQelDragOverAdapter,
                          public TQelFramedSettings
{
    Q_OBJECT
public:
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    // Stored only; never drawn.
    TImageList *DisImages() const { return m_disImages; }
    void SetDisImages(TImageList *images) { m_disImages = images; }
    // The combo keeps its own copy of the lines.
    const QStringList &ImageIndexes() const { return m_imageIndexes; }
    QStringList &ImageIndexes() { return m_imageIndexes; }
    void SetImageIndexes(const QStringList &lines) { m_imageIndexes = lines; }

    // Asked before the check-in controller records the chosen index; Allow False keeps it unrecorded.
    std::function<void(QObject *Sender, const QString &QelKey, const QString &Value, bool &Allow)>
        OnOverrideValueChange;

    // The edit part is as high as the font plus 2, each list item 2 pixels more.
    int MeasureItem(int index) const override;
    // The layout of item index in rect: with Images the rectangle loses 24 pixels on the left (on
    // the right in a right-to-left application); with Images or a right-to-left combo the combo
    // draws the item itself, the image 4 pixels inside the cut-off column, centred for 16 pixels.
    TQelComboItemLayout ItemLayout(int index, QRect rect) const;
    void DrawItem(QPainter &painter, int index, QRect rect, bool selected) override;

protected:
    // richText: the rich-text combo's placement (image always at the left, text rectangle's left
    // edge moved in when right to left).
    TQelImageComboBox(QWidget *parent, bool richText);
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_richText;
    QPointer<TImageList> m_images;
    QPointer<TImageList> m_disImages;
    QStringList m_imageIndexes;
};

class TQelComboBox : public TQelImageComboBox, public TQelKeyedDataControl, public TQelSecureBytes8
{
    Q_OBJECT
public:
    explicit TQelComboBox(QWidget *parent = nullptr);
    ~TQelComboBox() override;

    // How the check-in controller maps the server value: False, the item index as decimal text;
    // True, a flag text where "Y" selects item 1 and anything else item 0.
    bool QelUseBoolean = false;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The choices a rich-text combo box offers; the combo-items component of the column layer
// implements it (this layer cannot include it).
class IQelRTFComboSource
{
public:
    struct Item {
        QString Caption;
        int ImageIndex = -1;
        TQelEnumBroker QelBroker = pebNONE;
        QString QelKey;
        QString QelSecondKey;
        int QelSecondKeyInt = 0;
        TQelSecureBytes8 Secure;
        int SecurID = 0;
    };
    virtual ~IQelRTFComboSource() = default;
    // False when the component has no collection.
    virtual bool HasComboCollection() const = 0;
    virtual int ComboItemCount() const = 0;
    virtual Item ComboItem(int index) const = 0;
    // Called after every change of the collection; an empty handler removes it.
    virtual void SetComboItemsChanged(std::function<void()> handler) = 0;
};

class TQelRTFComboBox : public TQelImageComboBox
{
    Q_OBJECT
public:
    explicit TQelRTFComboBox(QWidget *parent = nullptr);
    ~TQelRTFComboBox() override;

    QString QelKey;
    int SecurID = 0;

    // The component whose collection fills the combo; an object without IQelRTFComboSource counts
    // as none. Writing refills the combo and follows the collection's changes; none clears it.
    QObject *QelComboItems() const { return m_comboItems; }
    void SetQelComboItems(QObject *items);
    TQelRichEdit *QelRTF() const;
    void SetQelRTF(TQelRichEdit *edit);

    // Refills items and image indexes from the source (none clears them) and selects the item
    // selected before when it still exists, else item 0.
    void FillItems(const IQelRTFComboSource *source);
    // Copies the selected choice's broker, keys, rights bytes and security id into the linked rich
    // edit. Nothing without rich edit, component, items or selection.
    void ApplySelectedItem();

private:
    const IQelRTFComboSource *source() const;

    QPointer<QObject> m_comboItems;
    QPointer<TQelRichEdit> m_rtf;
};
