/*
 * Adds a Fields page to the layout customise form, listing rows hidden in the portlets' inspectors
 * and the custom fields of one element type. The page is a flat list that acts as a tree: each
 * entry stores its kind, indent and the object or field it stands for, and opening a branch
 * inserts entries below it while closing deletes them. No separate open state is kept; it is read
 * from the entries that follow. SetPortletId chooses the element type and fills the list, clicks
 * toggle branches, and drops from an inspector hide or detach a row and then refresh the branch it
 * belongs to. The list holds plain pointers to fields owned by the element type's field holder.
 */
#include "treelist/portlets/QelLayoutCustomizeForm.h"

#include "columns/QelCustomFields.h"
#include "platform/controls/ImageList.h"
#include "platform/window/Translation.h"
#include "treelist/portlets/QelDxLayoutControl.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The data stored with each entry of the Fields list; insertFieldsRow sets all four, and the
// drawing and lookup code relies on that.
enum Roles { KindRole = Qt::UserRole + 1, ObjectRole, FieldRole, IndentRole };

} // namespace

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
    // The list finishes its own handling first, since the click may delete entries. A release over
    // empty space finds no entry and does nothing.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        if (QListWidgetItem *row = itemAt(event->position().toPoint()))
            m_form->lbxCustomFieldsClick(this->row(row));
}

// ---------------------------------------------------------------- form

TQelLayoutCustomizeForm::TQelLayoutCustomizeForm(TQelDxLayoutControl *layoutControl)
    : TLayoutCustomizeForm(layoutControl), m_layout(layoutControl)
{
    setObjectName(QStringLiteral("QelLayoutCustomizeForm"));
    // Kept as a replaceable function, so FormCloseQuery does not depend on the real mouse
    // position.
    CursorPos = [] { return QCursor::pos(); };
    // The base form's page for custom items is reused under a second name, not created anew.
    tshCustomPortlets = tshCustomItems;
    tshCustomPortlets->setObjectName(QStringLiteral("tshCustomPortlets"));
    tshCustomFields = new QWidget;
    tshCustomFields->setObjectName(QStringLiteral("tshCustomFields"));
    pcmain->addTab(tshCustomFields, QStringLiteral("Fields"));
    lbxCustomFields = new TQelCustomFieldsListBox(this);
    lbxCustomFields->setObjectName(QStringLiteral("lbxCustomFields"));
    (new QVBoxLayout(tshCustomFields))->addWidget(lbxCustomFields);

    // Type 0 has no fields, so both custom pages start hidden until a real element type is set.
    SetPortletId(0);
    pcmain->setTabText(pcmain->indexOf(tshCustomPortlets), TranslateText(QStringLiteral("Custom Portlets")));
    CaptionPanelImages = CaptionedFrameImages().CaptionSmallImages;
    // A view does not take ownership of its delegate, so the list is also given as its parent.
    lbxCustomFields->setItemDelegate(new TLayoutCustomizeRowDelegate(this, lbxCustomFields, true));
    lbxCustomFields->setFrameShape(QFrame::NoFrame);
    connect(pcmain, &QTabWidget::currentChanged, this, [this] {
        SyncFieldsPage();
        // A refill asked for by FocusItem waits until the page is opened, as filling closes every
        // open branch.
        if (pcmain->currentWidget() == tshCustomFields && m_fieldsPending)
            FillCustomFieldsList();
    });
    SyncFieldsPage();
    ApplyLayoutDirection();
}

TQelLayoutCustomizeForm::~TQelLayoutCustomizeForm() = default;

// ---------------------------------------------------------------- right to left

void TQelLayoutCustomizeForm::ApplyLayoutDirection()
{
    TLayoutCustomizeForm::ApplyLayoutDirection();
    const bool rtl = isRightToLeft();
    // The flag records whether the filter is installed, so repeated calls with the same direction
    // change nothing.
    if (rtl == m_resizeHandler)
        return;
    m_resizeHandler = rtl;
    if (rtl)
        pcmain->installEventFilter(this);
    else
        pcmain->removeEventFilter(this);
}

bool TQelLayoutCustomizeForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is handed on through QObject because event() is public there and protected in
    // QWidget. A direct call passes no event filters, so this does not recurse, and returning true
    // stops the tab widget from getting the same resize twice.
    if (watched == pcmain && event->type() == QEvent::Resize && m_resizeHandler) {
        // The page control lays itself out first; the handler corrects what it placed.
        static_cast<QObject *>(pcmain)->event(event);
        pcmainResize();
        return true;
    }
    return TLayoutCustomizeForm::eventFilter(watched, event);
}

void TQelLayoutCustomizeForm::PlaceActivePage()
{
    QWidget *page = pcmain->currentWidget();
    // The parent is the tab widget's inner stack, whose contents area the page must fill; with no
    // page there is nothing to place.
    QWidget *area = page ? page->parentWidget() : nullptr;
    if (area)
        page->setGeometry(area->contentsRect());
}

void TQelLayoutCustomizeForm::pcmainResize()
{
    if (!isRightToLeft())
        return;
    PlaceActivePage();
    // The direct tool button children of the tab bar are its scroll arrows. Those already right to
    // left are left alone.
    for (QToolButton *arrow : pcmain->tabBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (arrow->layoutDirection() != Qt::RightToLeft)
            arrow->setLayoutDirection(Qt::RightToLeft);
}

void TQelLayoutCustomizeForm::FocusItem(TdxCustomLayoutItem *item, bool added)
{
    TLayoutCustomizeForm::FocusItem(item, added);
    // The group test comes before the cast, which is valid only for a plain item. Only a custom
    // portlet that has no control yet, and was not just added, makes the list out of date.
    if (item && !added && item->CustomPortlet && !item->IsGroup() &&
        !static_cast<TdxLayoutItem *>(item)->Control())
        m_fieldsPending = true;
}

bool TQelLayoutCustomizeForm::FieldsRowDrawInfo(const QModelIndex &index, int &indent, int &image) const
{
    // Indexed by entry kind, so the order must follow TFieldsRowKind, as must the indents in
    // insertFieldsRow.
    static const int rowImages[] = {14, -1, 13, 13, -1};
    image = rowImages[index.data(KindRole).toInt()];
    indent = index.data(IndentRole).toInt();
    return true;
}

void TQelLayoutCustomizeForm::SetPortletId(int elementType)
{
    m_portletId = elementType;
    // Both custom pages show only if the type has at least one custom field; a type with none is
    // treated like type 0.
    const TQelCustomFieldHolder *fields = elementType ? GetElementTypeCustomFields(elementType) : nullptr;
    const bool show = fields && !fields->empty();
    pcmain->setTabVisible(pcmain->indexOf(tshCustomPortlets), show);
    pcmain->setTabVisible(pcmain->indexOf(tshCustomFields), show);
    if (show)
        FillCustomFieldsList();
}

// ---------------------------------------------------------------- Fields page

QString TQelLayoutCustomizeForm::HeaderText()
{
    return u'[' + TranslateText(QStringLiteral("Custom Fields")) + u']';
}

TQelLayoutCustomizeForm::TFieldsRowKind TQelLayoutCustomizeForm::FieldsRowKind(const QListWidgetItem *row)
{
    // Unlike the two lookups below, this one needs an entry that is not null.
    return TFieldsRowKind(row->data(KindRole).toInt());
}

TQelCustomFieldData *TQelLayoutCustomizeForm::FieldsRowField(const QListWidgetItem *row)
{
    // The pointer travels through the entry's data as an integer. The entry does not own the
    // field, so it must not outlive the field holder.
    return row ? reinterpret_cast<TQelCustomFieldData *>(row->data(FieldRole).value<quintptr>()) : nullptr;
}

QObject *TQelLayoutCustomizeForm::FieldsRowObject(const QListWidgetItem *row)
{
    return row ? row->data(ObjectRole).value<QObject *>() : nullptr;
}

void TQelLayoutCustomizeForm::insertFieldsRow(int at, TFieldsRowKind kind, const QString &text,
                                              QObject *object, TQelCustomFieldData *field)
{
    // One indent per kind, which is what makes the flat list look like a tree: a group sits at 1
    // below the header at 0, and its fields at 2.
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
    // Gives -1 while the list has not been filled; callers treat that as nothing to open.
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
    // The list is rebuilt with all branches closed: the inspectors of visible portlets in item
    // order, then the custom fields header. Entries of the header branch must stay below it, since
    // ToggleCustomFieldGroups deletes only there.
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
    // Each removal moves the next entry up to the same index, so the index stays put. takeItem
    // hands over the entry, which must then be deleted.
    while (isRow(rowIndex + 1))
        delete lbxCustomFields->takeItem(rowIndex + 1);
    // A plain click on an open branch ends here with it closed. A refresh goes on and fills it
    // again, and it also opens a branch that was closed.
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
    // The entry right after the header tells the state: a group or field there means open, and a
    // header at the end of the list means closed.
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
        // Going backwards keeps the indexes still to be visited valid while entries are deleted.
        // Fields of open groups go together with the groups.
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
    // The heading must be in the list to be found below, so a closed header branch is opened
    // first.
    if (!CustomGroupsExpanded())
        ToggleCustomFieldGroups();
    int selected = -1;
    bool wasOpen = false;
    // Fields lie below their heading, so walking up removes them before the heading is met. With
    // the heading at 5 and fields at 6 and 7, entries 7 and 6 go and 5 remains a valid index.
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
    // No heading carries this group index, so there is no place to list its fields.
    if (selected < 0)
        return;
    lbxCustomFields->setCurrentRow(selected);
    // A click on an open group leaves it closed, while a refresh after a drop lists its fields
    // again.
    if (wasOpen && !refresh)
        return;
    const TQelCustomFieldHolder *fields = GetElementTypeCustomFields(m_portletId);
    if (!fields)
        return;
    for (const auto &field : *fields) {
        // With no handler set, each field may be added.
        bool canAdd = true;
        if (m_layout->OnQelCanAddCustomField)
            m_layout->OnQelCanAddCustomField(this, field->SecurityLevel, canAdd);
        if (!canAdd || field->GroupHeading || field->GroupIndex != groupIndex)
            continue;
        TdxInspectorRow *row = FindCustomFieldRow(m_layout, GetCustomFieldRowName(field.get()));
        // A field whose row is already visible in an inspector is not offered again; one whose row
        // is hidden or belongs to no inspector is.
        if (row && row->Inspector() && row->Visible())
            continue;
        insertFieldsRow(selected + 1, frkField, field->Caption, nullptr, field.get());
    }
}

void TQelLayoutCustomizeForm::SyncFieldsPage()
{
    // The layout control is told which page is in front, so this must run on each page change as
    // well as once at construction.
    m_layout->FieldsPageActive = pcmain->currentWidget() == tshCustomFields;
    if (isRightToLeft())
        PlaceActivePage();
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
        // Group entries are inserted with their field, so the lookup is not null here.
        ToggleCustomFieldGroup(FieldsRowField(row)->GroupIndex, false);
        break;
    default:
        break;
    }
}

bool TQelLayoutCustomizeForm::HasSelectedCustomField() const
{
    // At most one of the two is set, as the current entry has a single kind: a custom field or a
    // hidden inspector row. Headings and inspectors cannot be dragged.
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
    // With another page in front, the current entry is removed only if no inspector is given. On
    // the Fields page it is removed in both cases.
    if (pcmain->currentWidget() != tshCustomFields && inspector)
        return;
    if (QListWidgetItem *row = lbxCustomFields->currentItem())
        delete lbxCustomFields->takeItem(lbxCustomFields->row(row));
}

void TQelLayoutCustomizeForm::lbxCustomFieldsDragOver(TDragObject *source, bool &accept)
{
    const auto *object = dynamic_cast<TDragControlObject *>(source);
    // A drag that began in this list is accepted by what is selected; any other drag must carry an
    // inspector row. A null source fails both casts and is refused.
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
        // Copied before the row is detached, because the row may not be used after that. The
        // refresh then lists its field in the group again, opening the group if needed.
        const int groupIndex = row->GroupIndex;
        // The row goes; a new drop of its field makes it again.
        inspector->DetachRow(row);
        ToggleCustomFieldGroup(groupIndex, true);
        return;
    }
    // A built-in row is only hidden, never detached, so it can be listed under its inspector and
    // shown again later.
    row->SetVisible(false);
    for (int i = 0; i < lbxCustomFields->count(); ++i)
        if (FieldsRowObject(lbxCustomFields->item(i)) == inspector) {
            ToggleInspectorRows(i, true);
            // The refresh has changed the entries, so the loop must not go on with its old
            // positions.
            break;
        }
}

// ---------------------------------------------------------------- closing

bool TQelLayoutCustomizeForm::FormCloseQuery() const
{
    // False only when the cursor is over the layout control and not over this form. The form is
    // tested first because it may lie on top of the control. Its frame is in screen coordinates,
    // while the control's rectangle is local and needs the cursor mapped.
    const QPoint cursor = CursorPos();
    if (frameGeometry().contains(cursor))
        return true;
    return !m_layout->rect().contains(m_layout->mapFromGlobal(cursor));
}
