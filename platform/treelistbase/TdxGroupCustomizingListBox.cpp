/*
 * Drags column headers out of list rows into a tree list. A left press remembers the row, and a
 * long enough move hands it to StartRowDrag, which asks the list's DragColumn for a column index,
 * lets the tree begin the drag and gives a drag object to the drag manager. EndDrag then reports
 * back to the tree. One kind of list finds its columns by a stored id; the other reads an object
 * attached to the row and may have the tree create the column first. The delegate paints those
 * object rows as header cells.
 */
#include "platform/treelistbase/TdxGroupCustomizingListBox.h"

#include "platform/treelistbase/TCustomdxTreeList.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace
{

// A group row owns its object.
class TdxGroupCustomizingItem : public QListWidgetItem
{
public:
    TdxGroupCustomizingItem(const QString &caption, std::unique_ptr<TCustomListBoxItemData> data)
        : QListWidgetItem(caption), Data(std::move(data))
    {
    }
    // Destroyed with the row, so a pointer obtained from ItemData dangles once the row is removed
    // or the list is cleared.
    std::unique_ptr<TCustomListBoxItemData> Data;
};

// Paints a group row like a header cell of the tree list, indented by its level.
class TdxGroupCustomizingDelegate : public QStyledItemDelegate
{
public:
    explicit TdxGroupCustomizingDelegate(TdxGroupCustomizingListBox *list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        // Null for a row that was not added through AddItem; such a row is painted without indent
        // or icon.
        const TCustomListBoxItemData *data = m_list->ItemData(row);
        // Level 2 moves the left edge 24 pixels in, and a negative level counts as 0. RowPaintRect
        // repeats this sum, so the two must change together.
        QRect rect = option.rect;
        if (data)
            rect.setLeft(rect.left() + 12 * std::max(0, data->Level));
        QStyleOptionHeader header;
        header.initFrom(m_list);
        header.rect = rect;
        header.text = index.data(Qt::DisplayRole).toString();
        header.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (data && data->ImageIndex >= 0 && data->ImageIndex < data->Images.size())
            header.icon = data->Images.at(data->ImageIndex);
        const bool selected = option.state.testFlag(QStyle::State_Selected) && m_list->isActiveWindow();
        painter->save();
        // The font is set before the metrics are taken; otherwise an italic row would be measured
        // with the list's plain font.
        painter->setFont(m_list->RowFont(row));
        header.fontMetrics = painter->fontMetrics();
        if (selected && m_list->FlatLook()) {
            // The flat look inverts the selected row.
            QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(m_list->palette().color(QPalette::Base));
            QPainter imagePainter(&image);
            imagePainter.setFont(painter->font());
            // The image has its own origin, so the cell is drawn from 0,0 there and put in place
            // by rect.topLeft() afterwards.
            header.rect = image.rect();
            m_list->style()->drawControl(QStyle::CE_Header, &header, &imagePainter, m_list);
            // The painter has to let go of the image before its pixels are changed directly.
            imagePainter.end();
            image.invertPixels();
            painter->drawImage(rect.topLeft(), image);
        } else {
            m_list->style()->drawControl(QStyle::CE_Header, &header, painter, m_list);
        }
        if (selected && !m_list->FlatLook()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(m_list);
            focus.rect = rect.adjusted(2, 2, -2, -2);
            m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
        }
        painter->restore();
    }

private:
    TdxGroupCustomizingListBox *m_list;
};

} // namespace

// ---------------------------------------------------------------- drag object

TdxHeaderDragObject::TdxHeaderDragObject(TCustomdxTreeList *treeList, TdxTreeListColumn *column, bool created)
    : m_treeList(treeList), m_column(column), m_created(created)
{
}

TdxTreeListColumn *TdxHeaderDragObject::Column() const
{
    // Null once the column has been destroyed, because the QPointer clears itself; the column may
    // go away while the drag is running.
    return static_cast<TdxTreeListColumn *>(m_column.data());
}

// ---------------------------------------------------------------- customize list

TdxCustomizingListBox::TdxCustomizingListBox(QWidget *parent) : QListWidget(parent)
{
    setSortingEnabled(false);
    setDragEnabled(false); // headers travel through the drag manager, not Qt's drag and drop
}

bool TdxCustomizingListBox::StartRowDrag(int row, const QPoint &globalPos)
{
    TCustomdxTreeList *tree = m_treeList;
    // The row range is checked here, which lets a DragColumn override use item(row) without a null
    // check.
    if (!tree || row < 0 || row >= count() || !tree->ShowHeader())
        return false;
    bool created = false;
    const int column = DragColumn(row, created);
    if (column < 0 || column >= tree->ColumnCount())
        return false;
    TdxTreeListColumn *c = tree->Columns(column);
    if (!tree->BeginListHeaderDrag(column)) {
        if (created && tree->IsGroupColumn(column))
            tree->RemoveGroupColumn(column); // made for a drag that cannot start: it goes again
        return false;
    }
    TDragManager::Instance().BeginDrag(this, std::make_unique<TdxHeaderDragObject>(tree, c, created),
                                       globalPos);
    return true;
}

void TdxCustomizingListBox::EndDrag(TDragObject *source, QWidget *, int, int)
{
    // The cast gives null for a drag object of another kind, and TreeList() is null if the tree
    // was destroyed during the drag. Column() can be null in the call below.
    auto *drag = dynamic_cast<TdxHeaderDragObject *>(source);
    if (drag && drag->TreeList())
        drag->TreeList()->EndListHeaderDrag(drag->Column(), drag->Created());
}

void TdxCustomizingListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    // Another button or a press on empty space gives -1, which keeps mouseMoveEvent from starting
    // a drag.
    m_pressedRow = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    m_pressPos = event->position().toPoint();
}

void TdxCustomizingListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Taking the row out of m_pressedRow allows one attempt per press: later moves, even after
        // a refused start, go to QListWidget.
        const int row = std::exchange(m_pressedRow, -1);
        StartRowDrag(row, event->globalPosition().toPoint());
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void TdxCustomizingListBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedRow = -1;
    QListWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- hidden headers

void TdxHeadersListBox::Fill()
{
    clear();
    TCustomdxTreeList *tree = TreeList();
    if (!tree)
        return;
    for (int i = 0; i < tree->ColumnCount(); ++i) {
        TdxTreeListColumn *c = tree->Columns(i);
        if (!c->Visible() && !c->DisableCustomizing) {
            auto *item = new QListWidgetItem(StripCaptionSeparator(tree->GetHeaderHintText(i)), this);
            // The id is stored rather than the index, because a column's position can change while
            // the row exists; DragColumn looks up the index of the moment.
            item->setData(Qt::UserRole, c->Id());
        }
    }
}

int TdxHeadersListBox::DragColumn(int row, bool &created)
{
    created = false;
    TCustomdxTreeList *tree = TreeList();
    TdxTreeListColumn *c = tree ? tree->ColumnById(item(row)->data(Qt::UserRole).toInt()) : nullptr;
    return c ? c->Index() : -1;
}

// ---------------------------------------------------------------- group lists

TdxGroupCustomizingListBox::TdxGroupCustomizingListBox(QWidget *parent) : TdxCustomizingListBox(parent)
{
    setItemDelegate(new TdxGroupCustomizingDelegate(this));
}

TdxGroupCustomizingListBox::~TdxGroupCustomizingListBox() = default;

void TdxGroupCustomizingListBox::AddItem(const QString &caption, std::unique_ptr<TCustomListBoxItemData> data)
{
    addItem(new TdxGroupCustomizingItem(caption, std::move(data)));
}

TCustomListBoxItemData *TdxGroupCustomizingListBox::ItemData(int row) const
{
    auto *it = row >= 0 && row < count() ? dynamic_cast<TdxGroupCustomizingItem *>(item(row)) : nullptr;
    return it ? it->Data.get() : nullptr;
}

void TdxGroupCustomizingListBox::LoadItems()
{
    TCustomdxTreeList *tree = TreeList();
    if (!tree || !tree->OnOverrideCustomizeLoadItems)
        return;
    clear();
    QListWidget *target = this;
    tree->OnOverrideCustomizeLoadItems(target);
}

void TdxGroupCustomizingListBox::SetFlatLook(bool flat)
{
    m_flatLook = flat;
    viewport()->update();
}

QRect TdxGroupCustomizingListBox::RowPaintRect(int row) const
{
    QRect rect = visualItemRect(item(row));
    if (const TCustomListBoxItemData *data = ItemData(row))
        rect.setLeft(rect.left() + 12 * std::max(0, data->Level));
    return rect;
}

QFont TdxGroupCustomizingListBox::RowFont(int row) const
{
    QFont f = font();
    if (const TCustomListBoxItemData *data = ItemData(row))
        f.setItalic(data->Italic);
    return f;
}

int TdxGroupCustomizingListBox::DragColumn(int row, bool &created)
{
    created = false;
    TCustomdxTreeList *tree = TreeList();
    TCustomListBoxItemData *data = ItemData(row);
    if (!tree || !data || !data->CanDrag)
        return -1;
    // A stored index must still be in range: with 5 columns, 4 is dragged and 5 gives -1. created
    // stays false, so StartRowDrag does not remove this existing column when the drag is refused.
    if (data->ColumnIndex >= 0)
        return data->ColumnIndex < tree->ColumnCount() ? data->ColumnIndex : -1;
    // The row has no column yet, so the tree makes one from the row's object. A returned index
    // outside the column range counts as failure and leaves created false.
    const int column = tree->CreateGroupColumn(data);
    created = column >= 0 && column < tree->ColumnCount();
    return created ? column : -1;
}
