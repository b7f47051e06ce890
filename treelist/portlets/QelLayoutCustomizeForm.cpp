#include "QelLayoutCustomizeForm.h"

#include "ImageList.h"
#include "QelCaptionedFrameUnit.h"
#include "QelCustomFields.h"
#include "QelDxLayoutControl.h"
#include "Translation.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

enum Roles { ItemRole = Qt::UserRole, KindRole, ObjectRole, FieldRole, IndentRole };

QString withoutAccelerators(QString caption)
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

QListWidget *makeList(QWidget *page, const char *name)
{
    auto *list = new QListWidget(page);
    list->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list);
    return list;
}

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
    QRect rect() const { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
};

Edges edgesOf(const QRect &row)
{
    return {row.left(), row.top(), row.left() + row.width(), row.top() + row.height()};
}

QRect iconBox(const Edges &e, int w, bool rtl)
{
    const Edges box = rtl ? Edges{e.l + 1, e.t + 1, e.l + 2 * w + 2 - 1, e.b - 1}
                          : Edges{e.r - 2 * w - 2 + 1, e.t + 1, e.r - 1, e.b - 1};
    return box.rect();
}

} // namespace

TQelCustomizeRowGeometry PortletRowGeometry(const QRect &row, bool group, bool groupsMode, int w, bool rtl)
{
    TQelCustomizeRowGeometry g;
    Edges e = edgesOf(row);
    e.l += 4;
    e.t += 2;
    e.b -= 2;
    if (!rtl)
        e.r -= 4;
    if (groupsMode && !group) {
        if (rtl)
            e.r -= 15;
        else
            e.l = 15;
    }
    g.Box = e.rect();
    const int inset = group ? 22 : 4;
    g.Text = rtl ? QPoint(e.r - inset, e.t + 2) : QPoint(e.l + inset, e.t + 2);
    g.Image = group ? (rtl ? QPoint(e.r - w - 3, e.t) : QPoint(e.l + 3, e.t)) : QPoint(-1, -1);
    g.IconBox = iconBox(e, w, rtl);
    g.IconImage1 = g.IconImage2 = QPoint(-1, -1);
    if (!group) {
        g.IconImage1 = rtl ? QPoint(e.l + 1, e.t) : QPoint(e.r - w, e.t);
        g.IconImage2 = rtl ? QPoint(e.l + w + 2, e.t) : QPoint(e.r - 2 * w, e.t);
    }
    return g;
}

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

// ---------------------------------------------------------------- Fields list box

TQelCustomFieldsListBox::TQelCustomFieldsListBox(TQelLayoutCustomizeForm *form) : m_form(form) {}

void TQelCustomFieldsListBox::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    m_form->lbxCustomFieldsDragOver(source, accept);
}

void TQelCustomFieldsListBox::DragDrop(TDragObject *source, int, int)
{
    m_form->lbxCustomFieldsDragDrop(source);
}

void TQelCustomFieldsListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        if (QListWidgetItem *row = itemAt(event->position().toPoint()))
            m_form->lbxCustomFieldsClick(this->row(row));
}

// ---------------------------------------------------------------- row drawing

TQelCustomizeRowDelegate::TQelCustomizeRowDelegate(TQelLayoutCustomizeForm *form, QListWidget *list,
                                                   bool fields)
    : QStyledItemDelegate(list), m_form(form), m_list(list), m_fields(fields)
{
}

QSize TQelCustomizeRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_form->RowHeight());
}

QString TQelCustomizeRowDelegate::RowText(const QModelIndex &index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    if (!m_fields && m_form->LayoutControl()->OnQelDrawItem)
        m_form->LayoutControl()->OnQelDrawItem(m_list, text);
    return text;
}

void TQelCustomizeRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const bool focused = option.state.testFlag(QStyle::State_Selected);
    const QColor fill = focused ? QColor(0x00, 0x54, 0xE3) : QColor(238, 237, 229);
    const QColor pen = focused ? QColor(0x00, 0x54, 0xE3) : QColor(Qt::gray);
    const QColor font = focused ? QColor(Qt::white) : QColor(Qt::black);
    const TImageList *images = m_form->CaptionPanelImages;
    const int w = images ? images->Width() : 16;
    p->save();
    p->fillRect(option.rect, m_form->palette().color(QPalette::Window));
    TQelCustomizeRowGeometry g;
    int image = -1;
    if (m_fields) {
        static const int rowImages[] = {14, -1, 13, 13, -1};
        image = rowImages[index.data(KindRole).toInt()];
        g = FieldsRowGeometry(option.rect, index.data(IndentRole).toInt(), image >= 0, w, rtl);
    } else {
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
    const QRect textRect =
        rtl ? QRect(QPoint(g.Box.left(), g.Text.y()), QPoint(g.Text.x() - 1, g.Box.bottom()))
            : QRect(g.Text, g.Box.bottomRight());
    p->drawText(textRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, text);
    if (images && image >= 0 && g.Image.x() >= 0)
        images->Draw(*p, g.Image.x(), g.Image.y(), image, true);
    p->setPen(QPen(pen, 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(g.Box);
    p->fillRect(g.IconBox, fill);
    if (images && g.IconImage1.x() >= 0) {
        images->Draw(*p, g.IconImage1.x(), g.IconImage1.y(), 1, true);
        images->Draw(*p, g.IconImage2.x(), g.IconImage2.y(), 2, true);
    }
    p->restore();
}

// ---------------------------------------------------------------- form

TQelLayoutCustomizeForm::TQelLayoutCustomizeForm(TQelDxLayoutControl *layoutControl)
    : QWidget(nullptr, Qt::Tool), m_layout(layoutControl)
{
    setObjectName(QStringLiteral("QelLayoutCustomizeForm"));
    resize(315, 375);
    CursorPos = [] { return QCursor::pos(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcmain = new QTabWidget(this);
    pcmain->setObjectName(QStringLiteral("pcmain"));
    layout->addWidget(pcmain);
    tshItems = makePage(pcmain, "tshItems", QString());
    lbItems = makeList(tshItems, "lbItems");
    tshGroups = makePage(pcmain, "tshGroups", QStringLiteral("Groups"));
    lbGroups = makeList(tshGroups, "lbGroups");
    for (const auto &[name, text] : {std::pair{"btnGroupsCreate", "Create"}, {"btnGroupsDelete", "Delete"}}) {
        auto *button = new QPushButton(QString::fromLatin1(text), tshGroups);
        button->setObjectName(QString::fromLatin1(name));
        tshGroups->layout()->addWidget(button);
    }
    pcmain->setTabVisible(pcmain->indexOf(tshGroups), false);
    tshCustomPortlets = makePage(pcmain, "tshCustomPortlets", QString());
    lbCustomItems = makeList(tshCustomPortlets, "lbCustomItems");
    tshCustomFields = makePage(pcmain, "tshCustomFields", QStringLiteral("Fields"));
    lbxCustomFields = new TQelCustomFieldsListBox(this);
    lbxCustomFields->setObjectName(QStringLiteral("lbxCustomFields"));
    (new QVBoxLayout(tshCustomFields))->addWidget(lbxCustomFields);

    SetPortletId(0);
    m_inGroups[0] = m_layout->QelShowItemsInGroups;
    m_inGroups[1] = m_layout->QelShowCustomInGroups;
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setWindowTitle(TranslateText(QStringLiteral("Customize portlets")));
    pcmain->setTabText(pcmain->indexOf(tshItems), TranslateText(QStringLiteral("Portlets")));
    pcmain->setTabText(pcmain->indexOf(tshCustomPortlets), TranslateText(QStringLiteral("Custom Portlets")));
    CaptionPanelImages = CaptionedFrameImages().CaptionSmallImages;
    lbItems->setItemDelegate(new TQelCustomizeRowDelegate(this, lbItems, false));
    lbCustomItems->setItemDelegate(new TQelCustomizeRowDelegate(this, lbCustomItems, false));
    lbxCustomFields->setItemDelegate(new TQelCustomizeRowDelegate(this, lbxCustomFields, true));
    lbxCustomFields->setFrameShape(QFrame::NoFrame);
    for (QListWidget *list : {lbItems, lbCustomItems})
        connect(list, &QListWidget::itemClicked, this, [this, list] { lbItemsClick(list); });
    connect(pcmain, &QTabWidget::currentChanged, this, [this] {
        SyncFieldsPage();
        if (pcmain->currentWidget() == tshCustomFields && m_fieldsPending)
            FillCustomFieldsList();
    });

    // Bounds: the last customisation's, else beside the layout control.
    if (m_layout->CustomizeFormBounds.isValid())
        setGeometry(m_layout->CustomizeFormBounds);
    else
        move(m_layout->mapToGlobal(QPoint(m_layout->width(), 0)));
    m_initialBounds = geometry();
    FocusItem(nullptr, false);
    SyncFieldsPage();
}

TQelLayoutCustomizeForm::~TQelLayoutCustomizeForm() = default;

int TQelLayoutCustomizeForm::RowHeight() const
{
    return QFontMetrics(lbItems->font()).height() + 8;
}

void TQelLayoutCustomizeForm::SetPortletId(int elementType)
{
    m_portletId = elementType;
    const TQelCustomFieldHolder *fields = elementType ? GetElementTypeCustomFields(elementType) : nullptr;
    const bool show = fields && !fields->empty();
    pcmain->setTabVisible(pcmain->indexOf(tshCustomPortlets), show);
    pcmain->setTabVisible(pcmain->indexOf(tshCustomFields), show);
    if (show)
        FillCustomFieldsList();
}

// ---------------------------------------------------------------- portlet lists

TdxCustomLayoutItem *TQelLayoutCustomizeForm::RowItem(const QListWidgetItem *row)
{
    return row ? qobject_cast<TdxCustomLayoutItem *>(row->data(ItemRole).value<QObject *>()) : nullptr;
}

QListWidget *TQelLayoutCustomizeForm::ListForItem(const TdxCustomLayoutItem *item) const
{
    if (!item)
        return nullptr;
    if (item->CustomPortlet)
        return lbCustomItems;
    return item->IsGroup() ? lbGroups : lbItems;
}

int TQelLayoutCustomizeForm::InsertPosition(QListWidget *list, const TdxCustomLayoutItem *item) const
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

void TQelLayoutCustomizeForm::insertItemRow(QListWidget *list, TdxCustomLayoutItem *item)
{
    auto *row = new QListWidgetItem(withoutAccelerators(item->Caption));
    row->setData(ItemRole, QVariant::fromValue<QObject *>(item));
    list->insertItem(InsertPosition(list, item), row);
}

void TQelLayoutCustomizeForm::FillItemLists()
{
    QListWidget *lists[2] = {lbItems, lbCustomItems};
    int selected[2];
    for (int k = 0; k < 2; ++k) {
        selected[k] = lists[k]->currentRow();
        lists[k]->setUpdatesEnabled(false);
        lists[k]->clear();
    }
    for (TdxCustomLayoutItem *item : m_layout->AvailableItems()) {
        if (!item->Visible())
            continue;
        const int k = item->CustomPortlet ? 1 : 0;
        if (m_inGroups[k] == item->IsGroup())
            insertItemRow(lists[k], item);
    }
    for (int k = 0; k < 2; ++k) {
        const int n = lists[k]->count();
        if (n)
            lists[k]->setCurrentRow(selected[k] >= 0 && selected[k] < n ? selected[k] : n - 1);
        lists[k]->setUpdatesEnabled(true);
    }
}

void TQelLayoutCustomizeForm::lbItemsClick(QListWidget *list)
{
    update();
    const int at = list->currentRow();
    TdxCustomLayoutItem *group = at >= 0 ? RowItem(list->item(at)) : nullptr;
    if (!group || !group->IsGroup())
        return;
    const bool opens =
        at == list->count() - 1 || RowItem(list->item(at + 1))->GroupIndex != group->GroupIndex;
    QSignalBlocker block(list);
    if (opens) {
        for (TdxCustomLayoutItem *item : m_layout->AvailableItems())
            if (!item->IsGroup() && item->Visible() && item->GroupIndex == group->GroupIndex &&
                item->CustomPortlet == group->CustomPortlet)
                insertItemRow(list, item);
    } else {
        while (at + 1 < list->count() && RowItem(list->item(at + 1))->GroupIndex == group->GroupIndex)
            delete list->takeItem(at + 1);
    }
    list->setCurrentRow(at);
}

void TQelLayoutCustomizeForm::RefreshItemGroup(bool custom, int groupIndex)
{
    QListWidget *list = custom ? lbCustomItems : lbItems;
    for (int i = list->count() - 1; i >= 0; --i)
        if (TdxCustomLayoutItem *item = RowItem(list->item(i));
            item && !item->IsGroup() && item->GroupIndex == groupIndex)
            delete list->takeItem(i);
    for (TdxCustomLayoutItem *item : m_layout->AvailableItems())
        if (!item->IsGroup() && item->Visible() && item->GroupIndex == groupIndex &&
            item->CustomPortlet == custom)
            insertItemRow(list, item);
}

void TQelLayoutCustomizeForm::FocusItem(TdxCustomLayoutItem *item, bool added)
{
    if (item && !item->IsGroup() && m_inGroups[item->CustomPortlet ? 1 : 0])
        RefreshItemGroup(item->CustomPortlet, item->GroupIndex);
    else if (!item || !item->IsGroup())
        FillItemLists();
    if (item && added) {
        if (QListWidget *list = ListForItem(item)) {
            for (int i = 0; i < list->count(); ++i)
                if (RowItem(list->item(i)) == item) {
                    list->setCurrentRow(i);
                    if (list != lbGroups)
                        lbItemsClick(list);
                    break;
                }
        }
        if (item->CustomPortlet)
            pcmain->setCurrentWidget(tshCustomPortlets);
        else if (!item->IsGroup())
            pcmain->setCurrentWidget(tshItems);
    }
    if (item && !added && item->CustomPortlet && !item->IsGroup() &&
        !static_cast<TdxLayoutItem *>(item)->Control())
        m_fieldsPending = true;
}

// ---------------------------------------------------------------- Fields page

QString TQelLayoutCustomizeForm::HeaderText()
{
    return u'[' + TranslateText(QStringLiteral("Custom Fields")) + u']';
}

TQelLayoutCustomizeForm::TFieldsRowKind TQelLayoutCustomizeForm::FieldsRowKind(const QListWidgetItem *row)
{
    return TFieldsRowKind(row->data(KindRole).toInt());
}

TQelCustomFieldData *TQelLayoutCustomizeForm::FieldsRowField(const QListWidgetItem *row)
{
    return row ? reinterpret_cast<TQelCustomFieldData *>(row->data(FieldRole).value<quintptr>()) : nullptr;
}

QObject *TQelLayoutCustomizeForm::FieldsRowObject(const QListWidgetItem *row)
{
    return row ? row->data(ObjectRole).value<QObject *>() : nullptr;
}

void TQelLayoutCustomizeForm::insertFieldsRow(int at, TFieldsRowKind kind, const QString &text,
                                              QObject *object, TQelCustomFieldData *field)
{
    static const int indents[] = {0, 1, 0, 1, 2};
    auto *row = new QListWidgetItem(text);
    row->setData(KindRole, int(kind));
    row->setData(ObjectRole, QVariant::fromValue(object));
    row->setData(FieldRole, QVariant::fromValue(reinterpret_cast<quintptr>(field)));
    row->setData(IndentRole, indents[kind]);
    lbxCustomFields->insertItem(at, row);
}

int TQelLayoutCustomizeForm::headerRow() const
{
    for (int i = 0; i < lbxCustomFields->count(); ++i)
        if (FieldsRowKind(lbxCustomFields->item(i)) == frkHeader)
            return i;
    return -1;
}

void TQelLayoutCustomizeForm::FillCustomFieldsList()
{
    m_fieldsPending = false;
    if (m_portletId == 0)
        return;
    lbxCustomFields->clear();
    for (TdxCustomLayoutItem *i : m_layout->AllItems()) {
        auto *item = qobject_cast<TdxLayoutItem *>(i);
        auto *frame = item && item->Visible() ? qobject_cast<TQelCaptionedFrame *>(item->Control()) : nullptr;
        auto *inspector = frame && frame->QelCaptionPanel
                              ? qobject_cast<TQelInspector *>(frame->QelCaptionPanel->MainInspector())
                              : nullptr;
        if (inspector)
            insertFieldsRow(lbxCustomFields->count(), frkInspector, TranslateText(item->Caption), inspector,
                            nullptr);
    }
    insertFieldsRow(lbxCustomFields->count(), frkHeader, HeaderText(), nullptr, nullptr);
}

void TQelLayoutCustomizeForm::ToggleInspectorRows(int rowIndex, bool refresh)
{
    QListWidgetItem *entry = lbxCustomFields->item(rowIndex);
    auto *inspector = qobject_cast<TQelInspector *>(FieldsRowObject(entry));
    if (!inspector)
        return;
    const auto isRow = [&](int i) {
        return i < lbxCustomFields->count() && FieldsRowKind(lbxCustomFields->item(i)) == frkInspectorRow;
    };
    const bool open = isRow(rowIndex + 1);
    while (isRow(rowIndex + 1))
        delete lbxCustomFields->takeItem(rowIndex + 1);
    if (open && !refresh)
        return;
    for (int i = 0; i < inspector->RowCount(); ++i) {
        TdxInspectorRow *row = inspector->Rows(i);
        if (row->AllowCustomize && !row->Visible())
            insertFieldsRow(rowIndex + 1, frkInspectorRow, row->CustomizeCaption(), row, nullptr);
    }
}

bool TQelLayoutCustomizeForm::CustomGroupsExpanded() const
{
    const int h = headerRow();
    if (h < 0 || h + 1 >= lbxCustomFields->count())
        return false;
    const TFieldsRowKind next = FieldsRowKind(lbxCustomFields->item(h + 1));
    return next == frkGroup || next == frkField;
}

void TQelLayoutCustomizeForm::ToggleCustomFieldGroups()
{
    if (m_portletId == 0)
        return;
    const int h = headerRow();
    if (h < 0)
        return;
    if (CustomGroupsExpanded()) {
        for (int i = lbxCustomFields->count() - 1; i > h; --i) {
            const TFieldsRowKind kind = FieldsRowKind(lbxCustomFields->item(i));
            if (kind == frkGroup || kind == frkField)
                delete lbxCustomFields->takeItem(i);
        }
        return;
    }
    if (const TQelCustomFieldHolder *fields = GetElementTypeCustomFields(m_portletId))
        for (const auto &field : *fields)
            if (field->GroupHeading)
                insertFieldsRow(h + 1, frkGroup, field->Caption, nullptr, field.get());
}

void TQelLayoutCustomizeForm::ToggleCustomFieldGroup(int groupIndex, bool refresh)
{
    if (!CustomGroupsExpanded())
        ToggleCustomFieldGroups();
    int selected = -1;
    bool wasOpen = false;
    for (int i = lbxCustomFields->count() - 1; i >= 0; --i) {
        TQelCustomFieldData *field = FieldsRowField(lbxCustomFields->item(i));
        if (!field || field->GroupIndex != groupIndex)
            continue;
        if (field->GroupHeading) {
            selected = i;
            break;
        }
        delete lbxCustomFields->takeItem(i);
        wasOpen = true;
    }
    if (selected < 0)
        return;
    lbxCustomFields->setCurrentRow(selected);
    if (wasOpen && !refresh)
        return;
    const TQelCustomFieldHolder *fields = GetElementTypeCustomFields(m_portletId);
    if (!fields)
        return;
    for (const auto &field : *fields) {
        bool canAdd = true;
        if (m_layout->OnQelCanAddCustomField)
            m_layout->OnQelCanAddCustomField(this, field->SecurityLevel, canAdd);
        if (!canAdd || field->GroupHeading || field->GroupIndex != groupIndex)
            continue;
        TdxInspectorRow *row = FindCustomFieldRow(m_layout, GetCustomFieldRowName(field.get()));
        if (row && row->Inspector() && row->Visible())
            continue;
        insertFieldsRow(selected + 1, frkField, field->Caption, nullptr, field.get());
    }
}

void TQelLayoutCustomizeForm::SyncFieldsPage()
{
    m_layout->FieldsPageActive = pcmain->currentWidget() == tshCustomFields;
}

void TQelLayoutCustomizeForm::lbxCustomFieldsClick(int rowIndex)
{
    QListWidgetItem *row = lbxCustomFields->item(rowIndex);
    if (!row)
        return;
    switch (FieldsRowKind(row)) {
    case frkInspector:
        ToggleInspectorRows(rowIndex, false);
        break;
    case frkHeader:
        ToggleCustomFieldGroups();
        break;
    case frkGroup:
        ToggleCustomFieldGroup(FieldsRowField(row)->GroupIndex, false);
        break;
    default:
        break;
    }
}

bool TQelLayoutCustomizeForm::HasSelectedCustomField() const
{
    return SelectedCustomFieldData() || SelectedCustomFieldRow();
}

TQelCustomFieldData *TQelLayoutCustomizeForm::SelectedCustomFieldData() const
{
    QListWidgetItem *row = lbxCustomFields->currentItem();
    return row && FieldsRowKind(row) == frkField ? FieldsRowField(row) : nullptr;
}

TdxInspectorRow *TQelLayoutCustomizeForm::SelectedCustomFieldRow() const
{
    QListWidgetItem *row = lbxCustomFields->currentItem();
    return row && FieldsRowKind(row) == frkInspectorRow
               ? qobject_cast<TdxInspectorRow *>(FieldsRowObject(row))
               : nullptr;
}

void TQelLayoutCustomizeForm::RemoveDroppedCustomField(TQelInspector *inspector)
{
    if (pcmain->currentWidget() != tshCustomFields && inspector)
        return;
    if (QListWidgetItem *row = lbxCustomFields->currentItem())
        delete lbxCustomFields->takeItem(lbxCustomFields->row(row));
}

void TQelLayoutCustomizeForm::lbxCustomFieldsDragOver(TDragObject *source, bool &accept)
{
    const auto *object = dynamic_cast<TDragControlObject *>(source);
    if (object && object->Control() == lbxCustomFields)
        accept = HasSelectedCustomField();
    else
        accept = dynamic_cast<TdxInspectorDragObject *>(source) != nullptr;
}

void TQelLayoutCustomizeForm::lbxCustomFieldsDragDrop(TDragObject *source)
{
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    auto *inspector = object ? dynamic_cast<TQelInspector *>(object->Inspector()) : nullptr;
    TdxInspectorRow *row = object ? object->Row() : nullptr;
    if (!inspector || !row)
        return;
    if (row->IsMandatory) {
        row->IsMandatory = false;
        inspector->SetGroupExpanded(false);
    }
    if (row->IsCustom()) {
        const int groupIndex = row->GroupIndex;
        // The row goes; a new drop of its field makes it again.
        inspector->DetachRow(row);
        ToggleCustomFieldGroup(groupIndex, true);
        return;
    }
    row->SetVisible(false);
    for (int i = 0; i < lbxCustomFields->count(); ++i)
        if (FieldsRowObject(lbxCustomFields->item(i)) == inspector) {
            ToggleInspectorRows(i, true);
            break;
        }
}

// ---------------------------------------------------------------- closing

bool TQelLayoutCustomizeForm::FormCloseQuery() const
{
    const QPoint cursor = CursorPos();
    if (frameGeometry().contains(cursor))
        return true;
    return !m_layout->rect().contains(m_layout->mapFromGlobal(cursor));
}

void TQelLayoutCustomizeForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The layout control frees the form and leaves customisation mode.
    QPointer<TQelDxLayoutControl> layout(m_layout);
    QTimer::singleShot(0, layout, [layout] {
        if (layout)
            layout->SetCustomizing(false);
    });
}

void TQelLayoutCustomizeForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}
