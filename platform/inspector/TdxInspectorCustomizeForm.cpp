/*
 * Lets the user bring hidden inspector rows back and put shown ones away, through a tool window
 * with pages for rows, categories and custom rows. Each list entry stores only a row's index in
 * the inspector, so the lists have to be rebuilt when rows are added, removed, hidden or shown.
 * The row lists show ungrouped rows and group headers, open groups in place, and start row drags
 * that the inspector carries out. A hidden category returns on a double click. Hiding the window
 * reports back to the inspector.
 */
#include "platform/inspector/TdxInspectorCustomizeForm.h"

#include "platform/controls/ImageList.h"
#include "platform/inspector/TCustomdxInspector.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

constexpr int kIndent = 17;
constexpr int kItemHeight = 18;

class CustomizingItemDelegate : public QStyledItemDelegate
{
public:
    explicit CustomizingItemDelegate(TdxInspectorCustomizingListBox *list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }
    // The list paints its own entries, since indent, picture and caption come from the row and not
    // from the item's data.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_list->DrawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected),
                         option.state.testFlag(QStyle::State_HasFocus));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }

private:
    TdxInspectorCustomizingListBox *m_list;
};

QPixmap folderPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xf0, 0xc8, 0x40));
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 5, 13, 8);
    return pixmap;
}

} // namespace

TdxInspectorCustomizingListBox::TdxInspectorCustomizingListBox(TCustomdxInspector *inspector, QWidget *parent)
    : QListWidget(parent), m_inspector(inspector)
{
    setUniformItemSizes(true);
    setItemDelegate(new CustomizingItemDelegate(this));
}

TdxInspectorRow *TdxInspectorCustomizingListBox::RowOf(int item) const
{
    const QListWidgetItem *entry = this->item(item);
    if (!entry || !m_inspector)
        return nullptr;
    const int index = entry->data(Qt::UserRole).toInt();
    return index >= 0 && index < m_inspector->RowCount() ? m_inspector->Rows(index) : nullptr;
}

void TdxInspectorCustomizingListBox::insertRowItem(int position, int rowIndex)
{
    auto *entry = new QListWidgetItem(m_inspector->Rows(rowIndex)->CustomizeCaption());
    entry->setData(Qt::UserRole, rowIndex);
    insertItem(position, entry);
}

// Keeps the list ordered by GroupIndex, with ungrouped rows (-1) first. An equal index does not
// stop the search, so a row goes behind those of its own group: with -1, 1 and 3 listed, a row of
// group 2 goes to position 2.
int TdxInspectorCustomizingListBox::GroupInsertIndex(const TdxInspectorRow *row) const
{
    for (int i = 0; i < count(); ++i) {
        const TdxInspectorRow *listed = RowOf(i);
        if (listed && listed->GroupIndex > row->GroupIndex)
            return i;
    }
    return count();
}

void TdxInspectorCustomizingListBox::RefreshList()
{
    clear();
    if (!m_inspector)
        return;
    for (int i = 0; i < m_inspector->RowCount(); ++i) {
        // Only ungrouped rows and group headers enter here; the other members of a group come in
        // through ToggleGroup.
        const TdxInspectorRow *row = m_inspector->Rows(i);
        if (row->IsCategory() || row->IsCustom() != ShowCustomRows || !row->AllowCustomize ||
            row->Visible() || !(row->IsGroup || row->GroupIndex == -1))
            continue;
        const int at = GroupInsertIndex(row);
        insertRowItem(at, i);
        // ToggleGroup works on the current row, so the header must be made current first. Passing
        // false refills a group already marked open without flipping its mark, which is how open
        // groups survive a refresh.
        setCurrentRow(at);
        if (row->GroupIndex >= 0 && ExpandedGroups.contains(QString::number(row->GroupIndex)))
            ToggleGroup(false);
    }
}

void TdxInspectorCustomizingListBox::ToggleGroup(bool toggle)
{
    const int selected = currentRow();
    const TdxInspectorRow *header = RowOf(selected);
    if (!header)
        return;
    const QString key = QString::number(header->GroupIndex);
    const bool open = ExpandedGroups.contains(key);
    // True flips the state, false keeps it. An open group with false gets its members inserted
    // again, which expects a list without them, as after clear(), or they would appear twice.
    if ((!open && toggle) || (open && !toggle)) {
        for (int i = 0; i < m_inspector->RowCount(); ++i) {
            const TdxInspectorRow *row = m_inspector->Rows(i);
            // Each member goes directly below the header, so they appear in reverse: rows 3, 5 and
            // 8 are listed as 8, 5, 3.
            if (row != header && !row->Visible() && row->AllowCustomize &&
                row->IsCustom() == header->IsCustom() && !row->IsCategory() && !row->IsComplexItem &&
                row->GroupIndex == header->GroupIndex)
                insertRowItem(selected + 1, i);
        }
        if (!open)
            ExpandedGroups.append(key);
    } else {
        // Members follow their header directly, so the run ends at the first entry with another
        // GroupIndex. The position stays selected + 1 because the entries below move up, and
        // takeItem hands over ownership, hence the delete.
        while (selected < count() - 1) {
            const TdxInspectorRow *below = RowOf(selected + 1);
            if (!below || below->GroupIndex != header->GroupIndex)
                break;
            delete takeItem(selected + 1);
        }
        ExpandedGroups.removeAll(key);
    }
}

void TdxInspectorCustomizingListBox::DrawItem(QPainter &painter, int item, const QRect &itemRect,
                                              bool selected, bool focused) const
{
    const TdxInspectorRow *row = RowOf(item);
    if (!row)
        return;
    QRect r = itemRect;
    // Only group members are indented, with the right edge kept: an item 200 wide starting at 0
    // becomes 183 wide starting at 17.
    if (row->GroupIndex >= 0 && !row->IsGroup)
        r.setLeft(r.left() + kIndent);
    const QPalette &pal = palette();
    painter.save();
    painter.fillRect(r, pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Dark));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to stay inside the item.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, selected ? pal.color(QPalette::Dark) : pal.color(QPalette::Base));
    painter.setPen(selected ? pal.color(QPalette::Light) : pal.color(QPalette::Text));
    QRect textRect = inner;
    // An index the image list does not have leaves the caption at the left edge, with no gap for a
    // picture.
    if (row->ImageIndex() >= 0 && Images && Images->IsValidIndex(row->ImageIndex())) {
        Images->Draw(painter, inner.left(), inner.top(), row->ImageIndex());
        textRect.setLeft(textRect.left() + kIndent);
    }
    const QString text = QStringLiteral(" ") + row->CustomizeCaption();
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    if (focused) {
        QStyleOptionFocusRect option;
        option.rect = inner;
        option.palette = pal;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.restore();
}

// Runs before the base class handles the press, so currentRow() is still the old selection. The
// first press on an entry therefore only selects it; a press on the entry already current toggles
// a group header or arms a drag for another row.
void TdxInspectorCustomizingListBox::MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton) {
        m_tracking = false;
        m_trackItem = -1;
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (count() == 0 || !m_inspector || !m_inspector->isVisible() || !index.isValid() ||
        index.row() != currentRow())
        return;
    const TdxInspectorRow *row = RowOf(index.row());
    if (row && row->IsGroup) {
        ToggleGroup(true);
        return;
    }
    m_tracking = true;
    m_trackItem = index.row();
    m_trackPos = pos;
}

void TdxInspectorCustomizingListBox::mousePressEvent(QMouseEvent *event)
{
    MouseDown(event->button(), event->pos());
    QListWidget::mousePressEvent(event);
}

void TdxInspectorCustomizingListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Small movements remain a click: with a start distance of 10, a move by 6 and 4 pixels starts
    // the drag, one by 5 and 4 does not. Tracking ends before the drag begins, so one press starts
    // at most one.
    if (m_tracking && (event->pos() - m_trackPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_tracking = false;
        if (TdxInspectorRow *row = RowOf(m_trackItem))
            m_inspector->BeginRowDrag(row, event->globalPosition().toPoint());
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void TdxInspectorCustomizingListBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_tracking = false;
    QListWidget::mouseReleaseEvent(event);
}

// Takes only a row of this inspector that is still shown; a hidden one dragged from these lists is
// refused, as it is already put away.
void TdxInspectorCustomizingListBox::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    accept = object && m_inspector && object->Inspector() == m_inspector && object->Row() &&
             object->Row()->Visible();
}

void TdxInspectorCustomizingListBox::DragDrop(TDragObject *source, int x, int y)
{
    const auto generic = [&] {
        if (OnDragDrop)
            OnDragDrop(this, source, x, y);
    };
    const TdxInspectorRow *dragged = m_inspector ? m_inspector->DraggedRow() : nullptr;
    // A row that may not be customized or is mandatory is not hidden here; its drop goes to
    // OnDragDrop, as does a drag other than the inspector's current row drag.
    if (dragged && (!dragged->AllowCustomize || dragged->IsMandatory)) {
        generic();
        return;
    }
    if (!m_inspector || !source || source != m_inspector->RowDragObject()) {
        generic();
        return;
    }
    // The point passes through global coordinates into the inspector's, where a position outside
    // the control means hiding the row.
    m_inspector->DropDraggedRow(m_inspector->mapFromGlobal(mapToGlobal(QPoint(x, y))));
    const TdxInspectorRow *row = m_inspector->DraggedRow();
    if (row && row->Inspector() == m_inspector) {
        const QString key = QString::number(row->GroupIndex);
        // The row's group is marked open so that the refresh shows the row just dropped instead of
        // leaving it out under a closed header. An ungrouped row adds "-1", which RefreshList
        // never expands.
        if (!ExpandedGroups.contains(key))
            ExpandedGroups.append(key);
        RefreshList();
    }
}

TdxInspectorCustomizeForm::TdxInspectorCustomizeForm(TCustomdxInspector *inspector)
    : QWidget(inspector, Qt::Tool), m_inspector(inspector)
{
    setObjectName(QStringLiteral("dxInspectorCustomizeForm"));
    // Closing also deletes the window, so a pointer to it must not be kept past a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Customize"));
    m_imageList = new TImageList(this, 16, 16);
    m_imageList->setObjectName(QStringLiteral("ImageList"));
    m_imageList->Add(folderPicture());

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
    const auto page = [this](const QString &name, const QString &caption, QWidget *list) {
        auto *sheet = new QWidget;
        sheet->setObjectName(name);
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(list);
        m_pages->addTab(sheet, caption);
    };
    m_rowsList = new TdxInspectorCustomizingListBox(inspector, this);
    m_rowsList->setObjectName(QStringLiteral("RowsListBox"));
    m_rowsList->Images = m_imageList;
    m_customRowsList = new TdxInspectorCustomizingListBox(inspector, this);
    m_customRowsList->setObjectName(QStringLiteral("CustomRowsListBox"));
    m_customRowsList->ShowCustomRows = true;
    m_customRowsList->Images = m_imageList;
    m_categoriesList = new QListWidget(this);
    m_categoriesList->setObjectName(QStringLiteral("CategoriesListBox"));
    // The order of these calls fixes the page numbers 0, 1 and 2 that ShowPageOfRow relies on.
    page(QStringLiteral("tsRows"), QStringLiteral("  Rows  "), m_rowsList);
    page(QStringLiteral("tsCategories"), QStringLiteral("  Categories  "), m_categoriesList);
    page(QStringLiteral("tsCustomizedRows"), QStringLiteral("Custom Rows"), m_customRowsList);
    m_pages->setTabVisible(2, false);
    connect(m_categoriesList, &QListWidget::itemDoubleClicked, this,
            &TdxInspectorCustomizeForm::showCategory);
    m_translator = new TTranslator(this);
    m_translator->setObjectName(QStringLiteral("Translator"));
    RefreshLists();
    resize(200, 300);
}

TdxInspectorCustomizeForm::~TdxInspectorCustomizeForm() = default;

void TdxInspectorCustomizeForm::RefreshLists()
{
    m_rowsList->RefreshList();
    m_customRowsList->RefreshList();
    m_categoriesList->clear();
    if (!m_inspector)
        return;
    for (int i = 0; i < m_inspector->RowCount(); ++i) {
        const TdxInspectorRow *row = m_inspector->Rows(i);
        if (row->IsCategory() && !row->Visible() && row->AllowCustomize) {
            auto *entry = new QListWidgetItem(row->CustomizeCaption(), m_categoriesList);
            entry->setData(Qt::UserRole, i);
        }
    }
}

void TdxInspectorCustomizeForm::showCategory(QListWidgetItem *item)
{
    if (!m_inspector || !item)
        return;
    // The index is read first because RefreshLists clears the list and thereby deletes the item.
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && index < m_inspector->RowCount())
        m_inspector->Rows(index)->SetVisible(true);
    RefreshLists();
}

void TdxInspectorCustomizeForm::ShowPage(int page)
{
    if (page >= 0 && page < m_pages->count() && m_pages->isTabVisible(page))
        m_pages->setCurrentIndex(page);
}

void TdxInspectorCustomizeForm::ShowPageOfRow(const TdxInspectorRow *row)
{
    // Custom rows are tested before categories. While the custom page is hidden, as the
    // constructor leaves it, asking for page 2 keeps the current page.
    if (row)
        ShowPage(row->IsCustom() ? 2 : row->IsCategory() ? 1 : 0);
}

void TdxInspectorCustomizeForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Reached by a close as well as a plain hide. The inspector may close the window in return, so
    // its HideCustomizing has to cope with being entered again.
    if (m_inspector)
        m_inspector->HideCustomizing();
}
