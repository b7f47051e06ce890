/*
 * Runs a page of portlets on top of the base layout control, which calls the overrides here when
 * items are measured, restored, saved or given a control. Heights and states are read from and
 * written to the captioned frame inside an item. Tree list layouts go through one recursive walk
 * over the frame's containers, which either saves or loads a file for each tree list taking part.
 * Loading also hooks the tree list, so that a later change there marks the whole control as
 * needing a save. The inspectors collected as controls are assigned serve the customise form and
 * printing.
 */
#include "treelist/portlets/QelDxLayoutControl.h"

#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/Frame.h"
#include "platform/controls/PageControl.h"
#include "platform/edits/RzPanels.h"
#include "treelist/QelTreeList.h"
#include "treelist/portlets/QelLayoutCustomizeForm.h"
#include "ui/panels/QelCaptionedFrameUnit.h"
#include "ui/printing/QelPrintingController.h"

#include <QApplication>
#include <QGroupBox>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>

TQelDxLayoutControl::TQelDxLayoutControl(QWidget *parent) : TdxLayoutControl(parent)
{
    // A move between two children is no exit: only a change from inside to outside counts. The new
    // widget is null when the application loses focus, and that counts as leaving too.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && !inside(now))
            LayoutExit(this);
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TQelDxLayoutControl::updateVScrollBar);
    InstallLayoutKeyboardHook();
}

TQelDxLayoutControl::~TQelDxLayoutControl()
{
    // Focus leaving the children while the bases are destroyed must not reach this control.
    disconnect(m_focusWatch);
    // Saving comes first, while the items, their controls and this class's overrides still exist.
    // Once the base destructor runs, virtual calls no longer reach the overrides below.
    SaveOnDestroy();
    DestroyCustomizeForm();
    RemoveLayoutKeyboardHook();
}

void TQelDxLayoutControl::SetQelCheckinController(IQelCheckinController *controller)
{
    m_controller = controller;
    // The handler gets the stored pointer by reference, so it can replace the controller that was
    // just set.
    if (OnSetQelCheckinController)
        OnSetQelCheckinController(this, m_controller);
}

void TQelDxLayoutControl::SetQelAllowHideVScrollBar(bool value)
{
    m_allowHideVScrollBar = value;
    setVerticalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    updateVScrollBar();
}

void TQelDxLayoutControl::updateVScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    // When hiding is not allowed the bar is always shown, so an empty range (minimum 0, maximum 0)
    // disables it instead. When hiding is allowed it stays enabled and the scroll bar policy
    // decides whether it shows.
    bar->setEnabled(m_allowHideVScrollBar || bar->maximum() > bar->minimum());
}

// ---------------------------------------------------------------- slots

void TQelDxLayoutControl::ControlVisibilityChanged(TdxLayoutItem *item, bool visible)
{
    if (OnQelSetControlVisibility)
        OnQelSetControlVisibility(this, item, visible);
}

std::unique_ptr<QWidget> TQelDxLayoutControl::CreateCustomizeForm()
{
    auto form = std::make_unique<TQelLayoutCustomizeForm>(this);
    // With no controller, or one of another type, the form keeps element type 0 from its
    // constructor and hides its custom pages.
    if (auto *controller = dynamic_cast<TQelCheckInController *>(m_controller))
        form->SetPortletId(controller->GetElementType());
    return form;
}

TQelLayoutCustomizeForm *TQelDxLayoutControl::PortletCustomizeForm() const
{
    return qobject_cast<TQelLayoutCustomizeForm *>(CustomizeForm());
}

int TQelDxLayoutControl::GetItemControlHeight(TdxLayoutItem *item)
{
    QWidget *control = item->Control();
    if (!control)
        return 0;
    // A minimised frame is only as high as its caption, so the height reported is the one to
    // return to, not the current one.
    if (auto *frame = qobject_cast<TQelCaptionedFrame *>(control))
        return frame->RestoredHeight;
    return control->height();
}

int TQelDxLayoutControl::GetItemControlState(TdxLayoutItem *item)
{
    if (auto *frame = qobject_cast<TQelCaptionedFrame *>(item->Control()))
        return frame->GetPortletState();
    return pcsFullScreen;
}

void TQelDxLayoutControl::ApplyItemControlState(TdxLayoutItem *item, int height, int state)
{
    TdxLayoutControl::ApplyItemControlState(item, height, state);
    auto *frame = qobject_cast<TQelCaptionedFrame *>(item->Control());
    if (!frame)
        return;
    // A frame without caption panel keeps the control's minimised height.
    if (TQelCaptionPanel *panel = frame->GetCaptionPanel())
        MinimizedHeight = panel->height();
    // A height no larger than the caption cannot be a usable open height, so 200 replaces it. With
    // a 22 pixel caption, 22 becomes 200, while 300 stays 300 and is remembered even if the state
    // is minimised.
    if (height <= MinimizedHeight)
        height = 200;
    switch (state) {
    case pcsMinimized:
        frame->RestoredHeight = height;
        SetControlHeight(frame, MinimizedHeight);
        frame->SetPortletExpanded(false);
        break;
    case pcsMaximized:
        frame->RestoredHeight = height;
        SetControlHeight(frame, height);
        frame->SetPortletExpanded(true);
        break;
    // The height passed in is not used here: the frame gets 200, both as its height and as the one
    // to return to.
    case pcsFullScreen:
        frame->SetPortletExpanded(true);
        SetControlHeight(frame, 200);
        frame->RestoredHeight = 200;
        break;
    default:
        break;
    }
}

void TQelDxLayoutControl::SaveItemContent(TdxLayoutItem *item, const QString &prefix)
{
    // The trailing underscore meets the one ContentFileName adds. Prefix "P", item "Item1",
    // container "pnl" and tree list "tl" give "P_Item1__pnl_tl.qld". LoadItemContent must build
    // the same prefix or the file is not found again.
    if (auto *frame = qobject_cast<TQelCaptionedFrame *>(item->Control()))
        SaveTreeListLayouts(frame, prefix + u'_' + item->Name() + u'_');
}

void TQelDxLayoutControl::LoadItemContent(TdxLayoutItem *item, const QString &prefix)
{
    if (auto *frame = qobject_cast<TQelCaptionedFrame *>(item->Control())) {
        LoadTreeListLayouts(frame, prefix + u'_' + item->Name() + u'_');
        // What is on screen now matches what was loaded. The flag is one for the whole control,
        // not one per item.
        m_needSaveLayout = false;
    }
}

void TQelDxLayoutControl::RefreshItemControl() {}

void TQelDxLayoutControl::ItemControlAssigned(TdxLayoutItem *item, QWidget *control)
{
    auto *frame = qobject_cast<TQelCaptionedFrame *>(control);
    TQelCaptionPanel *panel = frame ? frame->QelCaptionPanel : nullptr;
    auto *inspector = panel ? qobject_cast<TQelInspector *>(panel->MainInspector()) : nullptr;
    if (!inspector)
        return;
    m_inspectors.append({item->Caption, inspector});
    TQelPrintingController *printing = frame->QelPrintingController;
    if (!printing)
        return;
    TControlsToPrint *list = printing->ControlsToPrint();
    // An inspector already in the frame's print list is not added twice.
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->Control() == inspector)
            return;
    list->Add()->SetControl(inspector);
}

void TQelDxLayoutControl::LayoutExit(QObject *sender)
{
    // The form may refuse to close; OnExit is raised either way.
    if (QWidget *form = CustomizeForm())
        form->close();
    if (OnExit)
        OnExit(sender);
}

// ---------------------------------------------------------------- content files

bool TQelDxLayoutControl::TakesPart(const TQelTreeList *treeList)
{
    return treeList && treeList->DescLayoutStored && !treeList->ShowLayoutFilter;
}

QString TQelDxLayoutControl::ContentFileName(const QString &prefix, const QWidget *container,
                                             const QWidget *treeList)
{
    return prefix + u'_' + container->objectName() + u'_' + treeList->objectName() + QStringLiteral(".qld");
}

namespace
{

bool isContainer(QWidget *w)
{
    // The walk goes down only into these types, so a tree list below any other kind of widget gets
    // no content file.
    return qobject_cast<TFrame *>(w) || qobject_cast<TCustomPanel *>(w) || qobject_cast<TTabSheet *>(w) ||
           qobject_cast<TPageControl *>(w) || qobject_cast<QGroupBox *>(w) ||
           qobject_cast<TRzSizePanel *>(w) || qobject_cast<QSplitter *>(w) ||
           qobject_cast<TdxLayoutControl *>(w);
}

// The child controls of a container in child order.
QList<QWidget *> childControls(QWidget *container)
{
    QList<QWidget *> result;
    // Page controls, splitters and nested layout controls are asked for their own pages, widgets
    // or item controls, which leaves out helper children such as splitter handles.
    if (auto *pages = qobject_cast<TPageControl *>(container)) {
        for (int i = 0; i < pages->PageCount(); ++i)
            result.append(pages->Pages(i));
    } else if (auto *splitter = qobject_cast<QSplitter *>(container)) {
        for (int i = 0; i < splitter->count(); ++i)
            result.append(splitter->widget(i));
    } else if (auto *layout = qobject_cast<TdxLayoutControl *>(container)) {
        for (TdxCustomLayoutItem *i : layout->AllItems())
            if (auto *li = qobject_cast<TdxLayoutItem *>(i); li && li->Control())
                result.append(li->Control());
    } else {
        for (QObject *o : container->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
                result.append(w);
    }
    return result;
}

} // namespace

void TQelDxLayoutControl::walkTreeLists(QWidget *container, const QString &prefix, bool save)
{
    for (QWidget *child : childControls(container)) {
        if (auto *tree = qobject_cast<TQelTreeList *>(child)) {
            if (!TakesPart(tree))
                continue;
            // The name uses the container directly around the tree list, not the outer frame, so
            // object names must stay stable between saving and loading.
            const QString file = ContentFileName(prefix, container, tree);
            tree->IniSectionName = QStringLiteral("AutoLayout");
            if (save) {
                // Saving is allowed only for this one call; the guard forbids it again however the
                // block is left.
                tree->AllowLayoutFileSave = true;
                const auto forbidSave = qScopeGuard([tree] { tree->AllowLayoutFileSave = false; });
                tree->SaveLayoutFile(file);
            } else {
                tree->LoadLayoutFile(file);
                QPointer<TQelDxLayoutControl> self(this);
                // Set after the file is read, so a first load does not report itself as a change
                // through this callback. The guarded pointer makes the callback do nothing once
                // this control is gone.
                tree->OnLayoutModifiedCallback = [self](QObject *sender, bool modified) {
                    if (self)
                        self->TreeLayoutModified(sender, modified);
                };
            }
        } else if (isContainer(child)) {
            walkTreeLists(child, prefix, save);
        }
    }
}

void TQelDxLayoutControl::SaveTreeListLayouts(QWidget *container, const QString &prefix)
{
    walkTreeLists(container, prefix, true);
}

void TQelDxLayoutControl::LoadTreeListLayouts(QWidget *container, const QString &prefix)
{
    walkTreeLists(container, prefix, false);
}

void TQelDxLayoutControl::TreeLayoutModified(QObject *, bool modified)
{
    // False does not clear the flag, because one unmodified tree list says nothing about the
    // others.
    if (!modified)
        return;
    m_needSaveLayout = true;
    if (OnSetNeedSaveLayout)
        OnSetNeedSaveLayout(this);
}

// ---------------------------------------------------------------- scrolling and inspectors

int TQelDxLayoutControl::VertScrollPos() const
{
    return verticalScrollBar()->value();
}

void TQelDxLayoutControl::SetVertScrollPos(int pos)
{
    // The scroll bar clamps the value to its range, so a position past either end stops at that
    // end.
    verticalScrollBar()->setValue(pos);
}

QList<TQelInspector *> TQelDxLayoutControl::LayoutInspectors() const
{
    QList<TQelInspector *> result;
    // Lines stay in the list after their inspector is destroyed; the pointer is then null and the
    // line is skipped.
    for (const auto &line : m_inspectors)
        if (line.second)
            result.append(line.second);
    return result;
}

TdxInspectorRow *TQelDxLayoutControl::FindCustomInspRow(const QString &name) const
{
    // Null for an unknown name and also for a row destroyed since it was added.
    return m_customRows.value(name);
}

void TQelDxLayoutControl::AddCustomInspRow(const QString &name, TdxInspectorRow *row)
{
    // A second row under the same name replaces the first.
    m_customRows.insert(name, row);
}

void TQelDxLayoutControl::QelCustomFieldAdded(TQelInspector *sender, TQelCustomFieldData *field)
{
    // The sender passed on is the inspector that got the field, not this control.
    if (OnQelCustomFieldAdded)
        OnQelCustomFieldAdded(sender, field);
}
