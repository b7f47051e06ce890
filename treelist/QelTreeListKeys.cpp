// Keyboard commands of the tree list (refresh, expand, delete, right-to-left arrows, key filtering),
// the program's default popup menu with its "New" items from the catalogue, the context-menu
// rules, the options kept on, the posting of typed names and dates, the exit step and band limits.
#include "broker/include/ColumnNames.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListMouseEditing.h"

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "core/Kx7DateUtils.h"
#include "core/QelBusyCursor.h"
#include "core/QelTranslateHook.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/window/KeyChar.h"
#include "ui/buttons/QelMenus.h"

#include <QApplication>
#include <QLocale>
#include <QScopeGuard>
#include <typeinfo>

namespace
{
// The menu is shared by the whole program: building a default menu for one tree list replaces the
// one another list built. The QPointer turns null when the menu is destroyed, for instance
// together with its parent tree list, so users of it test for null.
QPointer<QMenu> &defaultMenu()
{
    static QPointer<QMenu> menu;
    return menu;
}

// The name becomes the object name that FindMenuItem compares, so it stays untranslated while the
// caption goes through QelTranslate. An image below 0, as mnEdit passes, sets no image at all.
TMenuItem *addItem(QMenu *menu, const char *name, const char *caption, int image)
{
    auto *item = new TMenuItem(QelTranslate(QString::fromLatin1(caption)), menu);
    item->setObjectName(QString::fromLatin1(name));
    if (image >= 0)
        item->SetImageIndex(image);
    menu->addAction(item);
    return item;
}

QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// The last catalogue entry of a type, whose caption, image and hiding the menus use.
const TQelDragDropButton *lastEntryOf(const TQelDragDropButtons &entries, TQelElementType type)
{
    // The scan has no break, so a later entry replaces an earlier one: among entries of types 5, 7
    // and 5 the third is returned. The result is null when no entry has the type, and callers
    // handle that.
    const TQelDragDropButton *found = nullptr;
    for (int i = 0; i < entries.Count(); ++i)
        if (entries.GetItem(i)->DragDropRules().ElementType() == type)
            found = entries.GetItem(i);
    return found;
}
} // namespace

// ---------------------------------------------------------------- keys

bool TQelTreeList::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The steps below use the focused node without a null test and rely on this return.
    if (Dragging || !FocusedNode())
        return false; // ignored here; focus keys such as Tab still reach the window

    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Taken once, before any step can open or close an editor. The last step of this method asks
    // Editing() again because the base class may have changed it meanwhile.
    const bool editorOpen = Editing();
    const bool enter = IsReturnOrEnter(key);
    TdxTreeListNode *focused = FocusedNode();

    if (!editorOpen && ButtonKeyPress(key, modifiers))
        return true; // Ctrl+Enter among them, before Enter's own steps
    if (key == Qt::Key_F5) {
        if (!m_mouseEditing->PostOpenEditor())
            return true; // the refused text stays in its editor, the list as it is
        // Refreshing needs a handler's consent: allow starts false, so without a handler F5 is
        // consumed and nothing is reloaded. Ctrl+F5 reloads from the root node data, plain F5 only
        // the focused node.
        bool allow = false;
        if (ctrl) {
            if (OnBeforeFullRefresh)
                OnBeforeFullRefresh(allow);
            if (allow) {
                LockMainWindowUpdate(true);
                // Unlocks the main window on every way out, also when Refresh throws.
                const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
                Refresh(RootNodeData.get());
            }
        } else {
            if (OnBeforeContextRefresh)
                OnBeforeContextRefresh(allow);
            if (allow)
                RefreshNode(focused, true, true, true);
        }
        return true;
    }
    // The mask drops other bits such as the keypad one, so Enter on the keypad counts as well,
    // provided Shift, Alt and Ctrl are all down.
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if (enter && (modifiers & all) == all && focused->HasChildren()) {
        ExpandNode(focused);
        focused->Expand(true);
        return true;
    }
    if (enter && !editorOpen) {
        const int column = FocusedColumn();
        // A writable cell needs a valid, not read-only column other than the first. On such a cell
        // Enter is consumed without expanding the node; on any other cell it expands a node with
        // children.
        const bool writable =
            column >= 0 && column < ColumnCount() && !Columns(column)->ReadOnly && !isFirstColumnFocused();
        if (focused->HasChildren() && !writable)
            ExpandNode(focused);
        return true;
    }
    // Swapped only here, so ButtonKeyPress above saw the key as pressed, while the base class
    // below gets the mirrored one.
    if (QApplication::isRightToLeft()) {
        if (key == Qt::Key_Left)
            key = Qt::Key_Right;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Left;
    }

    // Space on a check cell ticks or clears it as a click on its box does.
    if (!editorOpen && key == Qt::Key_Space && !(modifiers & ~Qt::KeypadModifier) && !Deleting && !Dropping &&
        CanEditCell(focused, FocusedColumn()) && m_mouseEditing->ToggleFocusedCheckCell())
        return true;

    // Typed characters while no editor is open.
    if (!editorOpen && !text.isEmpty()) {
        const char16_t c = text.at(0).unicode();
        // While a delete or a drop is running, typed characters are swallowed, so that no editor
        // opens on a node that may be going away.
        if (Deleting || Dropping)
            return true;
        // Starts true, so typing goes on without a handler; a handler that sets it to false has
        // the character swallowed.
        bool go = true;
        if (OverrideKeyPress)
            OverrideKeyPress(int(c), go);
        if (!go)
            return true;
        // Only the first character is judged. Of the control characters, 8, 22 and 24 count as
        // typing; others, 27 for example, do not, and go on to the base class.
        const bool typing = c == 8 || c == 22 || c == 24 || (c >= 32 && c <= 255) || text.at(0).isPrint();
        if (typing && !IsKeyChord(modifiers)) {
            if (ImmediateEdit && !isFirstColumnFocused() && CanEditCell(focused, FocusedColumn())) {
                if (ShowEditor()) {
                    // The character that opened the editor is handed on to it, otherwise the first
                    // letter typed would be lost. When ShowEditor refuses, the key goes on to the
                    // base class.
                    InplaceEditor()->TypeKey(key, modifiers, text);
                    return true;
                }
            }
            // With neither immediate editing nor search, a typed character has no use here and is
            // consumed before the base class sees it.
            if (!ImmediateEdit && !AutoSearchApplies())
                return true;
        } else if (typing && (c == 22 || c == 24) && !ImmediateEdit && !AutoSearchApplies()) {
            return true;
        }
    }

    bool handled = TdxTreeList::KeyPress(key, modifiers, text);
    // Runs after the base class has seen the key, and only if no editor was open at the start,
    // since Delete inside an editor belongs to its text.
    if (key == Qt::Key_Delete && !editorOpen) {
        DeleteSelection();
        handled = true;
    }
    // Reached only by keys that no earlier step consumed. Alt alone is left out, and so is a key
    // that ended with an editor open.
    if (key != Qt::Key_Alt && !Editing() && OnAfterSelection)
        OnAfterSelection(this);
    return handled;
}

// Tells KeyPress whether a typed character may still serve the search. Editing has precedence:
// with ImmediateEdit on and an editable cell outside the first column focused, the answer is false
// even if aoAutoSearch is set.
bool TQelTreeList::AutoSearchApplies() const
{
    if (!Options().testFlag(aoAutoSearch))
        return false;
    auto *self = const_cast<TQelTreeList *>(this);
    if (ImmediateEdit && !isFirstColumnFocused() && FocusedColumn() >= 0 &&
        self->CanEditCell(FocusedNode(), FocusedColumn()))
        return false;
    return true;
}

// Needs both aoEnterThrough and aoEnterShowEditor, and a focused cell that cannot be edited. With
// both set, an editable cell gives false and a read-only one true; with aoEnterThrough alone the
// answer is false.
bool TQelTreeList::EnterMovesThrough() const
{
    auto *self = const_cast<TQelTreeList *>(this);
    if (Options().testFlag(aoEnterShowEditor) && self->CanEditCell(FocusedNode(), FocusedColumn()))
        return false;
    return Options().testFlag(aoEnterThrough) && Options().testFlag(aoEnterShowEditor);
}

// The base class's text comes first and a column with its own value rules may then replace it. An
// index out of range keeps the base text.
void TQelTreeList::GetNodeSearchText(TdxTreeListNode *node, int column, QString &text)
{
    TdxTreeList::GetNodeSearchText(node, column, text);
    if (column < 0 || column >= ColumnCount())
        return;
    if (const auto *values = dynamic_cast<const IQelColumnValues *>(Columns(column)))
        values->SearchText(node, text);
}

// ---------------------------------------------------------------- default popup menu

QMenu *TQelTreeList::DefaultPopupMenu()
{
    // Null until a default menu has been built, and again after that menu is destroyed.
    return defaultMenu();
}

// Searches the top level first and then one level of submenus, which is where mnDelete and
// mnRename sit; deeper menus are not looked at. With equal names the top-level action wins.
QAction *TQelTreeList::FindMenuItem(QMenu *menu, const QString &name)
{
    if (!menu)
        return nullptr;
    const QList<QAction *> top = menu->actions();
    for (QAction *a : top)
        if (a->objectName() == name)
            return a;
    for (QAction *a : top)
        if (QMenu *sub = a->menu())
            for (QAction *s : sub->actions())
                if (s->objectName() == name)
                    return s;
    return nullptr;
}

// Makes a new menu for the focused node and retires the previous one. The result is not attached
// to the tree list: DoContextPopup does that with SetPopupMenu.
QMenu *TQelTreeList::BuildDefaultPopupMenu()
{
    if (QMenu *old = defaultMenu()) {
        // The replaced menu is taken from the tree list that holds it, so nobody opens it again.
        defaultMenu() = nullptr;
        // The old menu's parent is the tree list that built it. It is detached only if that list
        // still uses it, so a menu set there since then stays.
        if (auto *owner = qobject_cast<TQelTreeList *>(old->parent()); owner && owner->PopupMenu() == old)
            owner->SetPopupMenu(nullptr);
        old->hide();
        // Deletion waits for the event loop, so the old menu remains a child of its list for a
        // while; without its name a search by name does not find it.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto *menu = new TQELTreePopupMenu(this);
    menu->setObjectName(QStringLiteral("DefaultPopupMenu"));
    defaultMenu() = menu;

    TMenuItem *newItem = addItem(menu, "mnNew", "New", 65);
    // BuildNewItems returns at once for an action without a menu, so the submenu has to be there
    // before it is called.
    newItem->setMenu(new QMenu(menu));
    addSeparator(menu, "mnSeperator1");
    TMenuItem *edit = addItem(menu, "mnEdit", "Edit", -1);
    auto *editMenu = new QMenu(menu);
    edit->setMenu(editMenu);
    TMenuItem *remove = addItem(editMenu, "mnDelete", "Delete", 87);
    connect(remove, &QAction::triggered, this, [this] { DeleteSelectedNode(); });
    TMenuItem *rename = addItem(editMenu, "mnRename", "Rename", 64);
    connect(rename, &QAction::triggered, this, [this] {
        // The editor opens on the focused column, so the focus first moves to the first column in
        // visible order, which need not be column 0.
        const std::vector<int> order = VisibleColumnOrder();
        if (!order.empty())
            SetFocusedColumn(order.front());
        ShowEditor();
    });
    addSeparator(menu, "mnSeperator2");
    TMenuItem *expand = addItem(menu, "mnExpand", "Expand", 60);
    // The focused node is asked for at the click, not when the menu is built, as the focus may
    // have moved or gone by then.
    connect(expand, &QAction::triggered, this, [this] {
        if (FocusedNode())
            ExpandNode(FocusedNode());
    });
    TMenuItem *collapse = addItem(menu, "mnCollapse", "Collapse", 61);
    connect(collapse, &QAction::triggered, this, [this] {
        if (TdxTreeListNode *node = FocusedNode()) {
            CollapseNode(node);
            node->Collapse(true);
        }
    });
    addSeparator(menu, "mnSeperator3");
    TMenuItem *refresh = addItem(menu, "mnRefresh", "Refresh", 93);
    connect(refresh, &QAction::triggered, this, [this] {
        if (FocusedNode())
            RefreshNode(FocusedNode(), true, true, true);
    });

    // The New items go in before the update, which hides mnNew when its submenu is empty.
    BuildNewItems(newItem);
    UpdateDefaultPopupMenu(menu);
    return menu;
}

void TQelTreeList::UpdateDefaultPopupMenu(QMenu *menu)
{
    TdxTreeListNode *node = FocusedNode();
    // False without a focused node, which also keeps the node->Expanded() calls below from running
    // on null. At most one of Expand and Collapse is visible.
    const bool hasChildren = node && node->HasChildren();
    const auto show = [menu](const char *name, bool visible) {
        if (QAction *a = FindMenuItem(menu, QString::fromLatin1(name)))
            a->setVisible(visible);
    };
    QAction *newItem = FindMenuItem(menu, QStringLiteral("mnNew"));
    show("mnNew", newItem && newItem->menu() && !newItem->menu()->actions().isEmpty());
    show("mnExpand", hasChildren && !node->Expanded());
    show("mnCollapse", hasChildren && node->Expanded());
    show("mnDelete", CanDeleteNode);
    show("mnRename", Editable);
    // The Edit entry shows as long as at least one of its two commands does.
    show("mnEdit", CanDeleteNode || Editable);
}

// Offers what may be created under the focused node: catalogue entries of the node's type list the
// types they accept, and each accepted type that passes the checks becomes an item.
void TQelTreeList::BuildNewItems(QAction *newItem)
{
    if (!newItem || !newItem->menu())
        return;
    QMenu *sub = newItem->menu();
    // Emptied before the early return, so without a node or a catalogue no stale items remain and
    // the entry gets hidden.
    sub->clear();
    TdxTreeListNode *node = FocusedNode();
    if (!node || !QelDDButtonComponent)
        return;
    const quint16 type = GetNodeType(node);
    const int level = node->Level();
    const TQelDragDropButtons &entries = QelDDButtonComponent->QelDragDropButtons();
    for (int i = 0; i < entries.Count(); ++i) {
        const TDragDropRules &rules = entries.GetItem(i)->DragDropRules();
        if (rules.ElementType() != type)
            continue;
        const TDropItems &drops = rules.DropItems();
        for (int j = 0; j < drops.Count(); ++j) {
            const TDropItem *drop = drops.GetItem(j);
            // The look comes from the catalogue entry of the accepted type, not from the entry
            // that lists it. Without one the item is still made, with an empty caption and image
            // 0.
            const TQelDragDropButton *look = lastEntryOf(entries, drop->ElementType());
            if (look && look->Hidden())
                continue;
            if (!CanDropFromToolbar(node, type, quint16(drop->ElementType()), level))
                continue;
            auto *item = new TMenuItem(look ? QelTranslate(look->Text()) : QString(), sub);
            // The object name is the link to NewElementFromMenu, which finds the element type by
            // it; the caption is translated and could not serve for that.
            item->setObjectName(drop->GetDisplayName());
            item->SetImageIndex(look ? look->ImageIndex() : 0);
            connect(item, &QAction::triggered, this, [this, item] { NewElementFromMenu(item); });
            sub->addAction(item);
        }
    }
}

// Finds the type by the item's object name in the whole catalogue, not just among the entries of
// the focused node's type; the first drop item of that name decides.
void TQelTreeList::NewElementFromMenu(QAction *item)
{
    if (!item || !QelDDButtonComponent)
        return;
    const TQelDragDropButtons &entries = QelDDButtonComponent->QelDragDropButtons();
    for (int i = 0; i < entries.Count(); ++i) {
        const TDropItems &drops = entries.GetItem(i)->DragDropRules().DropItems();
        for (int j = 0; j < drops.Count(); ++j) {
            if (drops.GetItem(j)->GetDisplayName() != item->objectName())
                continue;
            const TQelElementType type = drops.GetItem(j)->ElementType();
            const TQelDragDropButton *look = lastEntryOf(entries, type);
            // The new node gets the catalogue text as stored, whereas the menu item showed its
            // translation.
            InsertNewNode(FocusedNode(), look ? look->Text() : QString(), int(type), true, nullptr);
            return;
        }
    }
}

// ---------------------------------------------------------------- context menu

QMenu *TQelTreeList::GetPopupMenu() const
{
    // The same condition as in DoContextPopup, so both refuse a menu in the same cases.
    if (Editing() || (SelectedCount() > 1 && !ShowContextMenuOnMultiSelect))
        return nullptr;
    return PopupMenu();
}

void TQelTreeList::DoContextPopup(const QPoint &point, bool &handled)
{
    HideNodeHint();
    if (Editing() || (SelectedCount() > 1 && !ShowContextMenuOnMultiSelect)) {
        handled = false;
    } else {
        QMenu *menu = PopupMenu();
        // The default menu is rebuilt at each opening, because its New items and visible commands
        // depend on the focused node. A menu with another name is left alone.
        if ((!menu || menu->objectName() == u"DefaultPopupMenu") && FocusedNode() && UseDefaultContextMenu)
            SetPopupMenu(BuildDefaultPopupMenu());
        // Asked again instead of using the pointer above, since rebuilding has sent the old
        // default menu to deletion.
        if (QMenu *shown = PopupMenu()) {
            shown->popup(mapToGlobal(point));
            handled = true;
        }
    }
    // Called in every case, also when the menu was refused or there is none.
    if (OnFinishDoContextPopup)
        OnFinishDoContextPopup(this, PopupMenu());
}

// ---------------------------------------------------------------- options, posting, exit, bands

void TQelTreeList::PostEditText(TdxTreeListNode *node, int column, QString &text)
{
    if (!node || column < 0 || column >= ColumnCount())
        return;
    TdxTreeListColumn *c = Columns(column);
    const auto *secured = dynamic_cast<const IQelSecuredColumn *>(c);
    if (secured && secured->GetQelKey() == columnnames::ElementName) {
        // A blank name is not accepted: if editing began with "Plan" and the text is now two
        // spaces, "Plan" is put back. Without a start value the text becomes empty.
        if (text.trimmed().isEmpty())
            text = EditStartValue.isEmptyOrNull() ? QString() : EditStartValue.toString();
        if (TQelNodeData *data = GetNodeData(node))
            data->Name = text;
    }
    // The column's conversion comes after the name was stored, so the node data holds the text as
    // it was before conversion.
    if (const auto *rules = dynamic_cast<const IQelColumnValues *>(c)) {
        TQelCellValueContext context;
        context.Node = node;
        text = rules->EditedTextToCell(context, text);
    }
}

// Works on a copy, because PostEditText may replace the text; the base class then stores the
// converted one.
bool TQelTreeList::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    QString posted = text;
    PostEditText(node, column, posted);
    return TdxTreeList::SetEditedText(node, column, posted);
}

bool TQelTreeList::BandOnlyOwnColumns(int bandIndex) const
{
    if (bandIndex < 0 || bandIndex >= BandCount())
        return false;
    return Bands(bandIndex)->OnlyOwnColumns;
}

void TQelTreeList::DoExit()
{
    // Customizing ends before OnExit, so the handler finds it already closed.
    if (CustomizeForm())
        EndColumnsCustomizing();
    if (OnExit)
        OnExit(this);
}
