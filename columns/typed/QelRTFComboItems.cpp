/*
 * Keeps a shared list of combo box choices that reports its changes, and adds two small popup
 * widgets. A new caption or image calls Changed, which runs the item's own OnChange; SetOnChange
 * therefore copies the handler to the items, and a later item picks it up in AddedToCollection.
 * TQelComboItems owns the collection and hands out its items by value. The list box and the edit
 * box are independent of this and adjust paint, mouse, focus and size events around their base
 * classes.
 */
#include "columns/typed/QelRTFComboItems.h"

#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// ---------------------------------------------------------------- TRTFComboItem

TRTFComboItem::TRTFComboItem(TCollection *collection) : TCollectionItem(collection) {}

TRTFComboItem::~TRTFComboItem() = default;

void TRTFComboItem::AddedToCollection()
{
    // Written to the field and not through SetCaption, so that naming a new item reports no
    // change.
    m_caption = QStringLiteral("QelRTFComboItem") + QString::number(Collection()->Count());
    if (auto *items = qobject_cast<TRTFComboItems *>(Collection()))
        OnChange = items->OnChange();
}

void TRTFComboItem::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Changed();
}

void TRTFComboItem::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    Changed();
}

void TRTFComboItem::Assign(const TPersistent *source)
{
    const auto *item = qobject_cast<const TRTFComboItem *>(source);
    if (!item)
        return;
    // Caption and image go through their setters and can each report a change; the keys are
    // written directly and report none. The item keeps its own OnChange.
    SetCaption(item->Caption());
    m_qelBroker = item->m_qelBroker;
    m_qelKey = item->m_qelKey;
    m_qelSecondKey = item->m_qelSecondKey;
    m_qelSecondKeyInt = item->m_qelSecondKeyInt;
    m_securID = item->m_securID;
    SetImageIndex(item->ImageIndex());
    // The cast picks the base class assignment, which copies the secure members alone and leaves
    // the collection item part untouched.
    static_cast<TQelSecureBytes8 &>(*this) = *item;
}

QString TRTFComboItem::GetDisplayName() const
{
    return m_caption;
}

void TRTFComboItem::Changed()
{
    TCollection *collection = Collection();
    const auto *items = qobject_cast<TRTFComboItems *>(collection);
    // Properties set while a form is read would otherwise report half-loaded items. An item in a
    // collection of another kind has no such owner and goes straight to its handler.
    if (const TQelComboItems *owner = items ? items->Owner() : nullptr; owner && owner->IsLoading())
        return;
    if (OnChange)
        OnChange(collection, this);
}

// ---------------------------------------------------------------- TRTFComboItems

TRTFComboItems::TRTFComboItems(TQelComboItems *owner)
    : TCollectionOf(owner, [](TCollection *c) { return std::make_unique<TRTFComboItem>(c); })
{
}

TRTFComboItems::~TRTFComboItems() = default;

TRTFComboItem *TRTFComboItems::Items(int index) const
{
    return static_cast<TRTFComboItem *>(Item(index));
}

TQelComboItems *TRTFComboItems::Owner() const
{
    return static_cast<TQelComboItems *>(GetOwner());
}

void TRTFComboItems::Update(TCollectionItem *item)
{
    if (m_onChange)
        m_onChange(this, static_cast<TRTFComboItem *>(item));
}

void TRTFComboItems::SetOnChange(const TRTFComboItemChangeEvent &handler)
{
    m_onChange = handler;
    for (int i = 0; i < Count(); ++i)
        Items(i)->OnChange = handler;
}

// ---------------------------------------------------------------- TQelComboItems

TQelComboItems::TQelComboItems(QObject *owner)
    : TComponent(owner), m_items(std::make_unique<TRTFComboItems>(this))
{
}

TQelComboItems::~TQelComboItems() = default;

void TQelComboItems::SetRTFComboItems(TRTFComboItems *items)
{
    m_items->Assign(items);
}

int TQelComboItems::ComboItemCount() const
{
    return m_items->Count();
}

IQelRTFComboSource::Item TQelComboItems::ComboItem(int index) const
{
    Item item;
    // An index outside the collection gives an Item with its default values.
    if (const TRTFComboItem *source = m_items->Items(index)) {
        item.Caption = source->Caption();
        item.ImageIndex = source->ImageIndex();
        item.QelBroker = source->QelBroker();
        item.QelKey = source->QelKey();
        item.QelSecondKey = source->QelSecondKey();
        item.QelSecondKeyInt = source->QelSecondKeyInt();
        item.Secure = *source;
        item.SecurID = source->SecurID();
    }
    return item;
}

void TQelComboItems::SetComboItemsChanged(std::function<void()> handler)
{
    // An empty handler must not be wrapped: the lambda would count as set, and calling it would
    // throw std::bad_function_call.
    if (!handler) {
        m_items->SetOnChange({});
        return;
    }
    m_items->SetOnChange([handler = std::move(handler)](QObject *, TRTFComboItem *) { handler(); });
}

// ---------------------------------------------------------------- TPopupLayoutListBox

TPopupLayoutListBox::TPopupLayoutListBox(QWidget *parent) : TRzListBox(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and the selection could not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

QRect TPopupLayoutListBox::ScrollCornerRect() const
{
    const QScrollBar *h = horizontalScrollBar();
    const QScrollBar *v = verticalScrollBar();
    if (!h->isVisible() || !v->isVisible())
        return {};
    const QPoint topLeft = v->mapTo(this, QPoint(0, v->height()));
    // QRect includes its bottom right pixel, hence the -1: bars 183 and 17 pixels wide end at
    // offset 199.
    const QPoint bottomRight = h->mapTo(this, QPoint(h->width() + v->width() - 1, h->height() - 1));
    return QRect(topLeft, bottomRight);
}

bool TPopupLayoutListBox::event(QEvent *event)
{
    const bool result = TRzListBox::event(event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        const QRect corner = ScrollCornerRect();
        if (!corner.isEmpty())
            painter.fillRect(corner, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // reduced by 1 to stay inside the widget.
        painter.drawRect(BorderRect().adjusted(0, 0, -1, -1));
    }
    return result;
}

void TPopupLayoutListBox::mouseMoveEvent(QMouseEvent *event)
{
    TRzListBox::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && ItemIndex() != index.row())
        SetItemIndex(index.row());
}

// ---------------------------------------------------------------- TPopupLayoutEditBox

TPopupLayoutEditBox::TPopupLayoutEditBox(QWidget *parent) : TRzEdit(parent) {}

void TPopupLayoutEditBox::focusOutEvent(QFocusEvent *event)
{
    if (isVisible() && !rect().contains(mapFromGlobal(QCursor::pos())))
        hide();
    if (OnKillFocus)
        OnKillFocus(this);
    // Asked again because the box is still visible here if the pointer was inside it and the
    // handler did not hide it.
    if (isVisible())
        hide();
    TRzEdit::focusOutEvent(event);
}

bool TPopupLayoutEditBox::event(QEvent *event)
{
    // resize can send another Resize event through here; the width test ends that loop.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        QGuiApplication::layoutDirection() == Qt::RightToLeft && width() != RightToLeftWidth)
        resize(RightToLeftWidth, height());
    return TRzEdit::event(event);
}
