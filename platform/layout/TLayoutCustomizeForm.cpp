/*
 * Runs the tool window that lists a layout control's available items, portlets on one tab and
 * custom items on another, and lets the user drag them out or drop placed items back. Each row
 * stores a pointer to its item, which sorting, painting and clicking read back. Depending on
 * m_inGroups a list shows plain items, or group rows that a click opens and closes. Geometry is
 * computed by free functions that the row delegate then paints from. Closing the window ends the
 * control's customising mode through a delayed call.
 */
#include "platform/layout/TLayoutCustomizeForm.h"

#include "platform/controls/ImageList.h"
#include "platform/layout/TdxLayoutControl.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Holds the row's layout item as a QObject pointer; readers must ask for that same type and cast
// down from it.
constexpr int ItemRole = Qt::UserRole;

// Drops accelerator marks: "&File" becomes "File" and "A && B" becomes "A & B". A lone mark at the
// end is dropped too.
QString withoutAccelerators(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Installs a vertical layout on the page, which the constructor relies on when it adds the group
// buttons below the list.
QListWidget *makeList(QWidget *page, const char *name)
{
    auto *list = new QListWidget(page);
    list->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list);
    return list;
}

// The page is created without a parent; addTab hands it to the tab widget, which then owns it.
QWidget *makePage(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

} // namespace

// ---------------------------------------------------------------- geometry

namespace
{

// Edges as the drawing code counts them: right and bottom lie just outside.
struct Edges {
    int l, t, r, b;
    // QRect takes its corner points as inside the rectangle, hence the minus one: edges 0 and 10
    // give a width of 10.
    QRect rect() const { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
};

Edges edgesOf(const QRect &row)
{
    // QRect::right() and bottom() would come out one too small for these edges, so they are summed
    // from the size.
    return {row.left(), row.top(), row.left() + row.width(), row.top() + row.height()};
}

// The strip at the row's trailing end that holds two images side by side. It is 2 * w wide in both
// directions, 32 for images of 16, and lies one pixel inside the box.
QRect iconBox(const Edges &e, int w, bool rtl)
{
    const Edges box = rtl ? Edges{e.l + 1, e.t + 1, e.l + 2 * w + 2 - 1, e.b - 1}
                          : Edges{e.r - 2 * w - 2 + 1, e.t + 1, e.r - 1, e.b - 1};
    return box.rect();
}

} // namespace

// Lays out a row of the portlet lists. For a row 200 by 24 at the origin, w 16, left to right, an
// item shown in groups mode gets a box from x 15 to 196 and y 2 to 22, text at (19, 4) and icons
// at x 180 and 164.
TQelCustomizeRowGeometry PortletRowGeometry(const QRect &row, bool group, bool groupsMode, int w, bool rtl)
{
    TQelCustomizeRowGeometry g;
    Edges e = edgesOf(row);
    e.l += 4;
    e.t += 2;
    e.b -= 2;
    if (!rtl)
        e.r -= 4;
    // Items are indented under their group row, from the right edge when reading right to left.
    if (groupsMode && !group) {
        if (rtl)
            e.r -= 15;
        else
            e.l = 15;
    }
    g.Box = e.rect();
    // A group's text clears its image: at 16 pixels wide the image covers 3 to 19 from the edge
    // and the text starts at 22. Right to left, Text marks the end of the text instead of its
    // start.
    const int inset = group ? 22 : 4;
    g.Text = rtl ? QPoint(e.r - inset, e.t + 2) : QPoint(e.l + inset, e.t + 2);
    g.Image = group ? (rtl ? QPoint(e.r - w - 3, e.t) : QPoint(e.l + 3, e.t)) : QPoint(-1, -1);
    g.IconBox = iconBox(e, w, rtl);
    // A coordinate of -1 tells paint to draw no image there; group rows keep it for both icons.
    g.IconImage1 = g.IconImage2 = QPoint(-1, -1);
    if (!group) {
        g.IconImage1 = rtl ? QPoint(e.l + 1, e.t) : QPoint(e.r - w, e.t);
        g.IconImage2 = rtl ? QPoint(e.l + w + 2, e.t) : QPoint(e.r - 2 * w, e.t);
    }
    return g;
}

// Lays out a row of a field tree, 17 pixels deeper per level: at indent 2, left to right, the box
// starts 38 pixels from the row's left edge. With an image of 16 the text starts 20 pixels into
// the box, without one 4. The two icon positions stay at -1.
TQelCustomizeRowGeometry FieldsRowGeometry(const QRect &row, int indent, bool hasImage, int w, bool rtl)
{
    TQelCustomizeRowGeometry g;
    Edges e = edgesOf(row);
    if (rtl) {
        e.r -= 17 * indent;
        e.l += 4;
    } else {
        e.l += 17 * indent + 4;
        e.r -= 4;
    }
    e.t += 2;
    e.b -= 2;
    g.Box = e.rect();
    if (hasImage) {
        g.Image = rtl ? QPoint(e.r - w - 3, e.t) : QPoint(e.l + 3, e.t);
        g.Text = rtl ? QPoint(e.r - w - 4, e.t + 2) : QPoint(e.l + w + 4, e.t + 2);
    } else {
        g.Image = QPoint(-1, -1);
        g.Text = rtl ? QPoint(e.r - 4, e.t + 2) : QPoint(e.l + 4, e.t + 2);
    }
    g.IconBox = iconBox(e, w, rtl);
    g.IconImage1 = g.IconImage2 = QPoint(-1, -1);
    return g;
}

// ---------------------------------------------------------------- row drawing

TLayoutCustomizeRowDelegate::TLayoutCustomizeRowDelegate(TLayoutCustomizeForm *form, QListWidget *list,
                                                         bool fields)
    : QStyledItemDelegate(list), m_form(form), m_list(list), m_fields(fields)
{
}

QSize TLayoutCustomizeRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // The height must match what the geometry functions expect, so it comes from the form and not
    // from the style.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_form->RowHeight());
}

QString TLayoutCustomizeRowDelegate::RowText(const QModelIndex &index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    // What the handler does to the text affects painting alone; the stored row text and the sort
    // order keep the item's caption.
    if (!m_fields && m_form->LayoutControl()->OnQelDrawItem)
        m_form->LayoutControl()->OnQelDrawItem(m_list, text);
    return text;
}

// Paints from the back forward: row background, box, text, image, frame, then the icon strip. The
// strip has to follow the text because it covers its end.
void TLayoutCustomizeRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const bool rtl = m_form->RowsRightToLeft();
    const bool focused = option.state.testFlag(QStyle::State_Selected);
    const QColor fill = focused ? QColor(0x00, 0x54, 0xE3) : QColor(238, 237, 229);
    const QColor pen = focused ? QColor(0x00, 0x54, 0xE3) : QColor(Qt::gray);
    const QColor font = focused ? QColor(Qt::white) : QColor(Qt::black);
    const TImageList *images = m_form->CaptionPanelImages;
    // Without an image list the layout still reserves room for images of 16 pixels.
    const int w = images ? images->Width() : 16;
    p->save();
    // The box is smaller than the row, so the margin around it is painted in the form's window
    // colour first.
    p->fillRect(option.rect, m_form->palette().color(QPalette::Window));
    TQelCustomizeRowGeometry g;
    int image = -1;
    int indent = 0;
    // FieldsRowDrawInfo supplies indent and image; when it returns false the row is laid out as a
    // portlet row.
    if (m_fields && m_form->FieldsRowDrawInfo(index, indent, image)) {
        g = FieldsRowGeometry(option.rect, indent, image >= 0, w, rtl);
    } else {
        // A row without an item gives null here and is drawn as a plain, non-custom item.
        const auto *item = qobject_cast<TdxCustomLayoutItem *>(index.data(ItemRole).value<QObject *>());
        const bool group = item && item->IsGroup();
        g = PortletRowGeometry(option.rect, group, m_form->ItemsInGroups(item && item->CustomPortlet), w,
                               rtl);
        if (group)
            image = static_cast<const TdxLayoutGroup *>(item)->ImageIndex;
    }
    p->fillRect(g.Box, fill);
    p->setPen(font);
    QFont f = option.font;
    f.setBold(false);
    p->setFont(f);
    const QString text = RowText(index);
    // Right to left, the rectangle ends just before Text and the text is aligned to that end;
    // otherwise it starts at Text and runs to the box's corner.
    const QRect textRect =
        rtl ? QRect(QPoint(g.Box.left(), g.Text.y()), QPoint(g.Text.x() - 1, g.Box.bottom()))
            : QRect(g.Text, g.Box.bottomRight());
    p->drawText(textRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, text);
    if (images && image >= 0 && g.Image.x() >= 0)
        images->Draw(*p, g.Image.x(), g.Image.y(), image, true);
    p->setPen(QPen(pen, 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(g.Box);
    // Covers the tail of a long text so that it does not show behind the icons. The strip lies
    // inside the frame, which stays whole.
    p->fillRect(g.IconBox, fill);
    if (images && g.IconImage1.x() >= 0) {
        images->Draw(*p, g.IconImage1.x(), g.IconImage1.y(), 1, true);
        images->Draw(*p, g.IconImage2.x(), g.IconImage2.y(), 2, true);
    }
    p->restore();
}

// ---------------------------------------------------------------- form

TLayoutCustomizeForm::TLayoutCustomizeForm(TdxLayoutControl *layoutControl)
    : QWidget(nullptr, Qt::Tool), m_control(layoutControl)
{
    setObjectName(QStringLiteral("LayoutCustomizeForm"));
    resize(315, 375);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcmain = new QTabWidget(this);
    pcmain->setObjectName(QStringLiteral("pcmain"));
    layout->addWidget(pcmain);
    tshItems = makePage(pcmain, "tshItems", TranslateText(QStringLiteral("Portlets")));
    lbItems = makeList(tshItems, "lbItems");
    tshGroups = makePage(pcmain, "tshGroups", QStringLiteral("Groups"));
    lbGroups = makeList(tshGroups, "lbGroups");
    // The buttons go into the layout that makeList installed on the page, so this must follow that
    // call.
    for (const auto &[name, text] : {std::pair{"btnGroupsCreate", "Create"}, {"btnGroupsDelete", "Delete"}}) {
        auto *button = new QPushButton(QString::fromLatin1(text), tshGroups);
        button->setObjectName(QString::fromLatin1(name));
        tshGroups->layout()->addWidget(button);
    }
    // The page is hidden but its list stays usable, since ListForItem can still return lbGroups.
    pcmain->setTabVisible(pcmain->indexOf(tshGroups), false);
    tshCustomItems = makePage(pcmain, "tshCustomItems", QStringLiteral("Custom Items"));
    lbCustomItems = makeList(tshCustomItems, "lbCustomItems");
    // Index 0 is for portlets and 1 for custom items, the same numbering FillItemLists and
    // FocusItem use. Both must be set before the FocusItem call below fills the lists.
    m_inGroups[0] = m_control->QelShowItemsInGroups;
    m_inGroups[1] = m_control->QelShowCustomInGroups;
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setWindowTitle(TranslateText(QStringLiteral("Customize portlets")));
    // setItemDelegate does not take ownership; the delegate is freed with the list it was given as
    // parent.
    lbItems->setItemDelegate(new TLayoutCustomizeRowDelegate(this, lbItems, false));
    lbCustomItems->setItemDelegate(new TLayoutCustomizeRowDelegate(this, lbCustomItems, false));
    for (QListWidget *list : {lbItems, lbCustomItems}) {
        connect(list, &QListWidget::itemClicked, this, [this, list] { lbItemsClick(list); });
        // A list's mouse events arrive at its viewport, so the filter that starts drags is
        // installed there.
        list->viewport()->installEventFilter(this);
    }
    RestoreBounds();
    // With no item this simply fills both lists.
    FocusItem(nullptr, false);
    ApplyLayoutDirection();
}

TLayoutCustomizeForm::~TLayoutCustomizeForm() = default;

void TLayoutCustomizeForm::ApplyLayoutDirection()
{
    if (isRightToLeft())
        pcmain->setLayoutDirection(Qt::RightToLeft);
    else if (pcmain->testAttribute(Qt::WA_SetLayoutDirection))
        pcmain->setLayoutDirection(Qt::LeftToRight);
}

void TLayoutCustomizeForm::RestoreBounds()
{
    // Bounds that are not valid, such as an empty rectangle, put the window at the control's top
    // right corner with its current size.
    if (m_control->CustomizeFormBounds.isValid())
        setGeometry(m_control->CustomizeFormBounds);
    else
        move(m_control->mapToGlobal(QPoint(m_control->width(), 0)));
    m_initialBounds = geometry();
}

int TLayoutCustomizeForm::RowHeight() const
{
    // The 8 pixels are 2 above and 2 below the box, and 2 above and 2 below the text inside it. A
    // font 13 high gives rows of 21 with a box of 17.
    return QFontMetrics(lbItems->font()).height() + 8;
}

// ---------------------------------------------------------------- portlet lists

TdxCustomLayoutItem *TLayoutCustomizeForm::RowItem(const QListWidgetItem *row)
{
    // Null for a null row and for a row that carries no layout item.
    return row ? qobject_cast<TdxCustomLayoutItem *>(row->data(ItemRole).value<QObject *>()) : nullptr;
}

QListWidget *TLayoutCustomizeForm::ListForItem(const TdxCustomLayoutItem *item) const
{
    if (!item)
        return nullptr;
    // Tested before the group check, so a custom group belongs to the custom list and not to
    // lbGroups.
    if (item->CustomPortlet)
        return lbCustomItems;
    return item->IsGroup() ? lbGroups : lbItems;
}

// Keeps a list ordered by GroupIndex, then by caption without accelerators. Captions are compared
// only between rows of the same kind, so an item passes its own group row: with groups of index 0
// and 1 listed, an item of group 0 goes in at position 1. Equal captions keep their order of
// insertion, and the comparison is case-sensitive.
int TLayoutCustomizeForm::InsertPosition(QListWidget *list, const TdxCustomLayoutItem *item) const
{
    const QString caption = withoutAccelerators(item->Caption);
    for (int i = 0; i < list->count(); ++i) {
        const TdxCustomLayoutItem *other = RowItem(list->item(i));
        if (!other)
            continue;
        if (other->GroupIndex > item->GroupIndex)
            return i;
        if (other->GroupIndex == item->GroupIndex &&
            withoutAccelerators(other->Caption).compare(caption) > 0 && other->IsGroup() == item->IsGroup())
            return i;
    }
    return list->count();
}

void TLayoutCustomizeForm::insertItemRow(QListWidget *list, TdxCustomLayoutItem *item)
{
    auto *row = new QListWidgetItem(withoutAccelerators(item->Caption));
    // The row holds a plain pointer, so it must be removed before its item is destroyed.
    row->setData(ItemRole, QVariant::fromValue<QObject *>(item));
    list->insertItem(InsertPosition(list, item), row);
}

void TLayoutCustomizeForm::FillItemLists()
{
    QListWidget *lists[2] = {lbItems, lbCustomItems};
    int selected[2];
    for (int k = 0; k < 2; ++k) {
        // The selection is remembered by position, because clear() deletes the rows.
        selected[k] = lists[k]->currentRow();
        lists[k]->setUpdatesEnabled(false);
        lists[k]->clear();
    }
    for (TdxCustomLayoutItem *item : m_control->AvailableItems()) {
        if (!item->Visible())
            continue;
        const int k = item->CustomPortlet ? 1 : 0;
        // In groups mode just the group rows are added, and their items appear when a group is
        // opened; otherwise just the items are. A refill therefore closes open groups.
        if (m_inGroups[k] == item->IsGroup())
            insertItemRow(lists[k], item);
    }
    for (int k = 0; k < 2; ++k) {
        const int n = lists[k]->count();
        // A remembered position past the end, or none at all, selects the last row: position 4
        // with three rows left gives row 2.
        if (n)
            lists[k]->setCurrentRow(selected[k] >= 0 && selected[k] < n ? selected[k] : n - 1);
        lists[k]->setUpdatesEnabled(true);
    }
}

// Toggles the clicked group; on a plain item it does no more than repaint. The row must carry an
// item, as must the one after it.
void TLayoutCustomizeForm::lbItemsClick(QListWidget *list)
{
    update();
    const int at = list->currentRow();
    TdxCustomLayoutItem *group = at >= 0 ? RowItem(list->item(at)) : nullptr;
    if (!group || !group->IsGroup())
        return;
    // A group counts as closed when the next row has another GroupIndex or there is none. With
    // groups 0 and 1 listed, a click on the first opens it; once its items stand between them, the
    // next click closes it.
    const bool opens =
        at == list->count() - 1 || RowItem(list->item(at + 1))->GroupIndex != group->GroupIndex;
    // Adding and removing rows can move the current row; signals stay blocked until the clicked
    // row is current again.
    QSignalBlocker block(list);
    if (opens) {
        for (TdxCustomLayoutItem *item : m_control->AvailableItems())
            if (!item->IsGroup() && item->Visible() && item->GroupIndex == group->GroupIndex &&
                item->CustomPortlet == group->CustomPortlet)
                insertItemRow(list, item);
    } else {
        // Rows move up as they are taken, so the index stays at + 1. takeItem hands over
        // ownership, hence the delete.
        while (at + 1 < list->count() && RowItem(list->item(at + 1))->GroupIndex == group->GroupIndex)
            delete list->takeItem(at + 1);
    }
    list->setCurrentRow(at);
}

void TLayoutCustomizeForm::RefreshItemGroup(bool custom, int groupIndex)
{
    QListWidget *list = custom ? lbCustomItems : lbItems;
    // Goes backwards so that a removal does not shift the rows still to be visited. The group row
    // itself stays.
    for (int i = list->count() - 1; i >= 0; --i)
        if (TdxCustomLayoutItem *item = RowItem(list->item(i));
            item && !item->IsGroup() && item->GroupIndex == groupIndex)
            delete list->takeItem(i);
    // The items are added whether or not the group was open, so a closed group ends up open.
    for (TdxCustomLayoutItem *item : m_control->AvailableItems())
        if (!item->IsGroup() && item->Visible() && item->GroupIndex == groupIndex &&
            item->CustomPortlet == custom)
            insertItemRow(list, item);
}

void TLayoutCustomizeForm::FocusItem(TdxCustomLayoutItem *item, bool added)
{
    // In groups mode only the item's own group is rebuilt, which leaves other open groups alone.
    // No item, or one listed without groups, refills both lists; a group leaves them unchanged.
    if (item && !item->IsGroup() && m_inGroups[item->CustomPortlet ? 1 : 0])
        RefreshItemGroup(item->CustomPortlet, item->GroupIndex);
    else if (!item || !item->IsGroup())
        FillItemLists();
    if (item && added) {
        if (QListWidget *list = ListForItem(item)) {
            for (int i = 0; i < list->count(); ++i)
                if (RowItem(list->item(i)) == item) {
                    list->setCurrentRow(i);
                    // For a plain item this just repaints, while a custom group is toggled as if
                    // clicked.
                    if (list != lbGroups)
                        lbItemsClick(list);
                    break;
                }
        }
        // A group that is not custom leaves the current tab as it is.
        if (item->CustomPortlet)
            pcmain->setCurrentWidget(tshCustomItems);
        else if (!item->IsGroup())
            pcmain->setCurrentWidget(tshItems);
    }
}

// ---------------------------------------------------------------- dragging

bool TLayoutCustomizeForm::eventFilter(QObject *watched, QEvent *event)
{
    QListWidget *list = watched == lbItems->viewport()         ? lbItems
                        : watched == lbCustomItems->viewport() ? lbCustomItems
                                                               : nullptr;
    if (!list)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        // Presses are passed on to the list as well, so selection and clicks keep working.
        m_pressed = e->button() == Qt::LeftButton;
        m_pressAt = e->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed = false;
    } else if (event->type() == QEvent::MouseMove && m_pressed) {
        auto *e = static_cast<QMouseEvent *>(event);
        if ((e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag starts, so further moves of the same press do not start
            // another one.
            m_pressed = false;
            TdxLayoutCustomizeListBox(list, m_control).StartItemDrag(e->globalPosition().toPoint());
            // Keeps the move that became a drag from reaching the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TLayoutCustomizeForm::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    auto *drag = dynamic_cast<TdxLayoutDragObject *>(source);
    // Accepts an item of this form's own control that still has a parent, meaning it is placed in
    // a group. Other kinds of drag source fail the cast and are refused.
    accept = drag && drag->Item() && drag->Item()->Container() == m_control && drag->Item()->Parent();
}

void TLayoutCustomizeForm::DragDrop(TDragObject *source, int, int)
{
    auto *drag = dynamic_cast<TdxLayoutDragObject *>(source);
    // The test from DragOver is repeated, so a drop it would refuse changes nothing. Clearing the
    // parent takes the item out of the layout; the lists are not touched here.
    if (drag && drag->Item() && drag->Item()->Container() == m_control && drag->Item()->Parent())
        drag->Item()->SetParent(nullptr);
}

// ---------------------------------------------------------------- closing

void TLayoutCustomizeForm::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The layout control frees the form and leaves customisation mode.
    QPointer<TdxLayoutControl> control(m_control);
    // The call waits for the event loop because the form may not be freed while its own close
    // event is still running. With the control as context, it is dropped if the control is
    // destroyed first.
    QTimer::singleShot(0, control, [control] {
        if (control)
            control->SetCustomizing(false);
    });
}

void TLayoutCustomizeForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        ApplyLayoutDirection();
    // The window closes when it loses activation, subject to CanClose in closeEvent. The
    // visibility test keeps an already hidden form from going through closeEvent again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}
