/*
 * Separates layout from painting for owner-drawn combos, and fills a rich-text combo from a
 * replaceable item source. ItemLayout works out where image and text go, and DrawItem takes its
 * positions from that result. SetQelComboItems fills the list and then subscribes to the source,
 * whose change calls lead back into FillItems. Copying the chosen item into the linked edit is a
 * separate step, ApplySelectedItem, which filling the list does not trigger.
 */
#include "ui/controls/QelComboBoxes.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include "ui/controls/QelRichEdit.h"

namespace
{
bool ApplicationRightToLeft()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}
} // namespace

TQelImageComboBox::TQelImageComboBox(QWidget *parent, bool richText)
    : TRzComboBox(parent), m_richText(richText)
{
    RegisterWithFrameController(this);
    SetStyle(csOwnerDrawFixed);
}

void TQelImageComboBox::SetImages(TImageList *images)
{
    m_images = images;
    update();
}

// A negative index stands for the edit part. With a font height of 14 it gets 16, and a list item
// gets 18.
int TQelImageComboBox::MeasureItem(int index) const
{
    const int editHeight = fontMetrics().height() + 2;
    return index < 0 ? editHeight : editHeight + 2;
}

TQelComboItemLayout TQelImageComboBox::ItemLayout(int index, QRect rect) const
{
    TQelComboItemLayout layout;
    const bool appRtl = ApplicationRightToLeft();
    if (m_images) {
        if (appRtl)
            rect.setRight(rect.right() - 24);
        else
            rect.setLeft(rect.left() + 24);
    }
    layout.ItemRect = rect;
    // The application's direction picks the side of the image column; the combo's own direction
    // picks the text placement and forces own drawing even without images.
    const bool ownRtl = layoutDirection() == Qt::RightToLeft;
    layout.OwnDrawn = m_images || ownRtl;
    if (!layout.OwnDrawn)
        return layout;

    // There may be fewer index lines than items; a missing, empty or non-numeric line leaves
    // ImageIndex at -1.
    if (m_images && index >= 0 && index < m_imageIndexes.size() && !m_imageIndexes[index].isEmpty()) {
        bool ok = false;
        const int image = m_imageIndexes[index].toInt(&ok);
        if (ok) {
            layout.ImageIndex = image;
            // In a left-to-right application a rectangle 100 wide and 20 high at 0,0 now starts at
            // 24, so the image goes to x 4, y 2. For the plain combo in a right-to-left one, the
            // right edge is now 75 and an image 16 wide goes to x 80, 4 pixels from the outer
            // edge.
            const int x =
                (appRtl && !m_richText) ? rect.right() + 1 - m_images->Width() + 20 : rect.left() - 20;
            layout.ImagePos = QPoint(x, rect.top() + (rect.height() - 16) / 2);
        }
    }
    if (!ownRtl) {
        const int textHeight = fontMetrics().size(0, QStringLiteral("Yy")).height();
        layout.TextRect = QRect(rect.left() + 2, rect.top() + (rect.height() - textHeight) / 2,
                                rect.width() - 2, textHeight);
        layout.TextFlags = Qt::AlignLeft | Qt::AlignTop;
    } else {
        layout.TextRect = m_richText ? rect.adjusted(2, 0, 0, 0) : rect.adjusted(0, 0, -2, 0);
        layout.TextFlags = Qt::AlignRight | Qt::AlignTop;
    }
    return layout;
}

void TQelImageComboBox::DrawItem(QPainter &painter, int index, QRect rect, bool selected)
{
    const TQelComboItemLayout layout = ItemLayout(index, rect);
    if (!layout.OwnDrawn) {
        TRzComboBox::DrawItem(painter, index, layout.ItemRect, selected);
        return;
    }
    painter.fillRect(layout.ItemRect, selected ? palette().highlight() : palette().base());
    // FillItems stores "-1" for an item without an image, which parses as a valid number, so this
    // sign check is what skips it.
    if (layout.ImageIndex >= 0 && m_images)
        m_images->Draw(painter, layout.ImagePos.x(), layout.ImagePos.y(), layout.ImageIndex);
    QColor text = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (!isEnabled())
        text = palette().color(QPalette::Disabled, QPalette::Text);
    painter.setPen(text);
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(layout.TextRect, layout.TextFlags, itemText(index));
}

void TQelImageComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && QWidget::mouseGrabber() == this)
        releaseMouse();
    TRzComboBox::mousePressEvent(event);
}

void TQelImageComboBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    TRzComboBox::changeEvent(event);
}

TQelComboBox::TQelComboBox(QWidget *parent) : TQelImageComboBox(parent, false)
{
    // Without tracking, Qt delivers move events only while a button is held, and merely pointing
    // at the combo would not start hover tracking.
    setMouseTracking(true);
}

TQelComboBox::~TQelComboBox()
{
    StopHoverTracking(this);
}

void TQelComboBox::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TQelImageComboBox::mouseMoveEvent(event);
}

TQelRTFComboBox::TQelRTFComboBox(QWidget *parent) : TQelImageComboBox(parent, true) {}

TQelRTFComboBox::~TQelRTFComboBox()
{
    // The collection must not call a freed combo.
    if (auto *old = dynamic_cast<IQelRTFComboSource *>(m_comboItems.data()))
        old->SetComboItemsChanged({});
}

TQelRichEdit *TQelRTFComboBox::QelRTF() const
{
    return m_rtf;
}

void TQelRTFComboBox::SetQelRTF(TQelRichEdit *edit)
{
    m_rtf = edit;
}

const IQelRTFComboSource *TQelRTFComboBox::source() const
{
    return dynamic_cast<const IQelRTFComboSource *>(m_comboItems.data());
}

void TQelRTFComboBox::SetQelComboItems(QObject *items)
{
    if (auto *old = dynamic_cast<IQelRTFComboSource *>(m_comboItems.data()); old && m_comboItems != items)
        old->SetComboItemsChanged({});
    auto *next = dynamic_cast<IQelRTFComboSource *>(items);
    m_comboItems = next ? items : nullptr;
    FillItems(next);
    if (next && next->HasComboCollection()) {
        // The handler stays in the source after this call, so it holds a guarded pointer and looks
        // the source up anew at each change.
        QPointer<TQelRTFComboBox> self(this);
        next->SetComboItemsChanged([self] {
            if (self)
                self->FillItems(self->source());
        });
    }
}

void TQelRTFComboBox::FillItems(const IQelRTFComboSource *source)
{
    // The selection is remembered by position, not by caption, and has to be read before clear().
    // With index 3 chosen, a refill to three items falls back to item 0. The blocker hides the
    // intermediate states from listeners, and the final selection too.
    const int remembered = ItemIndex();
    const QSignalBlocker block(this);
    clear();
    ImageIndexes().clear();
    if (!source || !source->HasComboCollection())
        return;
    const int count = source->ComboItemCount();
    QStringList captions;
    captions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const IQelRTFComboSource::Item item = source->ComboItem(i);
        captions << item.Caption;
        ImageIndexes() << QString::number(item.ImageIndex);
    }
    addItems(captions);
    SetItemIndex(remembered >= 0 && remembered < count ? remembered : 0);
}

void TQelRTFComboBox::ApplySelectedItem()
{
    const IQelRTFComboSource *items = source();
    if (!m_rtf || !items || !items->HasComboCollection() || items->ComboItemCount() < 1)
        return;
    const int index = ItemIndex();
    if (index < 0 || index >= items->ComboItemCount())
        return;
    const IQelRTFComboSource::Item item = items->ComboItem(index);
    m_rtf->QelBroker = item.QelBroker;
    m_rtf->QelKey = item.QelKey;
    m_rtf->QelSecondKey = item.QelSecondKey;
    m_rtf->QelSecondKeyInt = item.QelSecondKeyInt;
    // Assigns just the eight-byte part; any further rights bytes of the edit keep their values.
    static_cast<TQelSecureBytes8 &>(*m_rtf) = item.Secure;
    m_rtf->SecurID = item.SecurID;
}
