// The layout control: a scroll area over nested groups of captioned items, each item holding one
// control. Items not placed in the layout are its available items; customisation mode offers them in
// a customise form. The layout is stored in an INI file that is checked whole before it is applied.
#pragma once

#include "platform/window/DragManager.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QListWidget;
class TIniFile;
class TdxLayoutControl;
class TdxLayoutGroup;

enum TdxLayoutDirection { ldVertical, ldHorizontal };

class TdxCustomLayoutItem : public QObject
{
    Q_OBJECT
public:
    ~TdxCustomLayoutItem() override;

    TdxLayoutControl *Container() const { return m_container; }
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    QString Caption;
    bool ShowCaption = true;
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    TdxLayoutGroup *Parent() const { return m_parent; }
    // Moves the item into a group at an index (clamped), or out of the layout with nullptr.
    void SetParent(TdxLayoutGroup *group, int index = -1);
    int Index() const;
    virtual bool IsGroup() const { return false; }
    // The item and all its parent groups are visible, and it lies under the root group.
    bool IsShown() const;

    // Added published settings.
    int GroupIndex = 0;
    bool CanDrag = true;
    std::function<void(QObject *Sender)> OnCaptionClick;
    bool CustomPortlet = false;

    // The user clicked the caption: raises OnCaptionClick.
    virtual void CaptionClick();

protected:
    explicit TdxCustomLayoutItem(TdxLayoutControl *container);

private:
    friend class TdxLayoutGroup;
    friend class TdxLayoutControl;
    TdxLayoutControl *m_container;
    TdxLayoutGroup *m_parent = nullptr;
    bool m_visible = true;
};

class TdxLayoutItem : public TdxCustomLayoutItem
{
    Q_OBJECT
public:
    explicit TdxLayoutItem(TdxLayoutControl *container) : TdxCustomLayoutItem(container) {}

    QWidget *Control() const { return m_control; }
    // The control becomes the item's; the layout control gets ItemControlAssigned.
    void SetControl(QWidget *control);
    // Shows the control when the item is shown, else hides it at (10000, 10000) keeping its size.
    void ApplyControlVisibility();

    // Height and state last read from the layout file.
    int StoredHeight = 0;
    int StoredState = 1;
    bool StoredFromFile = false;

private:
    QPointer<QWidget> m_control;
};

class TdxLayoutGroup : public TdxCustomLayoutItem
{
    Q_OBJECT
public:
    explicit TdxLayoutGroup(TdxLayoutControl *container) : TdxCustomLayoutItem(container) {}

    bool IsGroup() const override { return true; }
    bool Hidden = false; // no frame and caption
    TdxLayoutDirection LayoutDirection = ldVertical;
    int ImageIndex = -1;
    int Count() const { return int(m_items.size()); }
    TdxCustomLayoutItem *Items(int i) const { return m_items[size_t(i)]; }
    // True when the group is the given item or holds it at any depth.
    bool Contains(const TdxCustomLayoutItem *item) const;

private:
    friend class TdxCustomLayoutItem;
    std::vector<TdxCustomLayoutItem *> m_items;
};

// The grey frame that stands in a restored item whose control is not there.
class TPlaceHolder : public QWidget
{
    Q_OBJECT
public:
    explicit TPlaceHolder(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An item dragged in customisation mode, from a customise list or out of the layout.
class TdxLayoutDragObject : public TDragControlObject
{
public:
    TdxLayoutDragObject(QWidget *source, TdxCustomLayoutItem *item) : TDragControlObject(source), m_item(item)
    {
    }
    TdxCustomLayoutItem *Item() const { return m_item; }

private:
    QPointer<TdxCustomLayoutItem> m_item;
};

// The customise form's list of available items. A drag starts only from an item whose CanDrag is
// True while the layout control is customised.
class TdxLayoutCustomizeListBox
{
public:
    explicit TdxLayoutCustomizeListBox(QListWidget *list, TdxLayoutControl *control)
        : m_list(list), m_control(control)
    {
    }
    TdxCustomLayoutItem *SelectedItem() const;
    // Starts the drag through the drag manager when the item may be dragged.
    bool StartItemDrag(const QPoint &globalPos = QPoint());

private:
    QListWidget *m_list;
    TdxLayoutControl *m_control;
};

// The result of reading a layout file: empty Error after success.
struct TdxLayoutLoadResult {
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

class TdxLayoutControl : public QScrollArea, public IDragTarget
{
    Q_OBJECT
public:
    explicit TdxLayoutControl(QWidget *parent = nullptr);
    ~TdxLayoutControl() override;

    TdxLayoutGroup *Root() const { return m_root; }
    TdxLayoutGroup *CreateGroup(TdxLayoutGroup *parent = nullptr, const QString &name = QString());
    TdxLayoutItem *CreateItem(TdxLayoutGroup *parent = nullptr, const QString &name = QString(),
                              QWidget *control = nullptr);
    // Every item and group except the root, in creation order.
    QList<TdxCustomLayoutItem *> AllItems() const;
    // The items not placed under the root group, in creation order.
    QList<TdxCustomLayoutItem *> AvailableItems() const;
    TdxCustomLayoutItem *FindItem(const QString &name) const;
    // Rebuilds the widgets after a change of the item tree.
    void Changed();

    // Added settings.
    bool QelShowItemsInGroups = false;
    bool QelShowCustomInGroups = false;
    std::function<void(QObject *Sender, QString &Text)> OnQelDrawItem;
    std::function<void(QObject *Sender)> OnBeforeSetControlVisiblity;
    int MinimizedHeight = 19;
    int DefaultClientHeight = 631;
    bool FieldsPageActive = false;

    // Layout file.
    QString IniFileName;
    bool StoreInIniFile = false;
    // The file name without its last four characters.
    QString PortletFilePrefix() const;
    // Writes the layout to IniFileName atomically; throws EInOutError when the write fails.
    void SaveToIniFile();
    // Reads IniFileName; the whole file is checked before anything changes.
    TdxLayoutLoadResult LoadFromIniFile();
    // Called once the owner built the control: reads the file when StoreInIniFile.
    void Loaded();
    // Saves once when StoreInIniFile; each destructor of the class chain calls it first.
    void SaveOnDestroy();

    // Customisation mode.
    bool IsCustomizing() const { return m_customizing; }
    void SetCustomizing(bool on);
    QWidget *CustomizeForm() const { return m_customizeForm.get(); }
    // The customise form's last bounds; invalid until a form was moved.
    QRect CustomizeFormBounds;
    // Drag of an item from the customise list into the layout.
    TdxCustomLayoutItem *DraggedItem() const { return m_dragged; }
    void BeginItemDrag(TdxCustomLayoutItem *item) { m_dragged = item; }
    void DropDraggedItem(TdxLayoutGroup *group, int index);
    void CancelItemDrag() { m_dragged = nullptr; }
    // Starts dragging a placed item out of the layout (customisation mode only).
    bool StartLayoutItemDrag(TdxCustomLayoutItem *item, const QPoint &globalPos);
    // Drops from the customise lists and out of the layout: the item goes into the deepest shown
    // group under the drop point, before the first shown member whose middle lies past the point
    // in the group's direction (below it; right of it, or left of it right to left).
    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept) override;
    void DragDrop(TDragObject *source, int x, int y) override;
    // While customised (Fields page not active) an item's drag passes over the controls inside.
    bool TakesDragFromChildren(TDragObject *source) const override;
    struct TdxLayoutDropPlace {
        TdxLayoutGroup *Group = nullptr;
        int Index = 0;
    };
    // Where a drop at a point of the control (its own coordinates) goes; the dragged item's own
    // group is never entered.
    TdxLayoutDropPlace DropPlace(const QPoint &pos, const TdxCustomLayoutItem *dragged = nullptr) const;
    // The frame that shows an item in the layout; none while it is not shown.
    QWidget *ItemFrame(const TdxCustomLayoutItem *item) const { return m_frames.value(item); }

    // Hook slots, in order.
    virtual void ControlVisibilityChanged(TdxLayoutItem *item, bool visible);
    virtual std::unique_ptr<QWidget> CreateCustomizeForm();
    virtual int GetItemControlHeight(TdxLayoutItem *item);
    virtual int GetItemControlState(TdxLayoutItem *item);
    virtual void ApplyItemControlState(TdxLayoutItem *item, int height, int state);
    virtual void SaveItemContent(TdxLayoutItem *item, const QString &prefix);
    virtual void LoadItemContent(TdxLayoutItem *item, const QString &prefix);
    virtual void RefreshItemControl();
    virtual void ItemControlAssigned(TdxLayoutItem *item, QWidget *control);

    // An item was added to or removed from the available items.
    virtual void AvailableItemsChanged(TdxCustomLayoutItem *item, bool added);

    // The height given to a control in the layout.
    static void SetControlHeight(QWidget *control, int height);

protected:
    // Destroys the customise form; the form's bounds are kept for the next time.
    void DestroyCustomizeForm();

private:
    friend class TdxCustomLayoutItem;
    friend class TdxLayoutItem;
    void itemAdded(TdxCustomLayoutItem *item);
    void itemRemoved(TdxCustomLayoutItem *item);
    void buildGroup(TdxLayoutGroup *group, QBoxLayout *layout);
    void writeItem(TIniFile &ini, int &n, TdxCustomLayoutItem *item, const QString &prefix);

    TdxLayoutGroup *m_root;
    std::vector<TdxCustomLayoutItem *> m_items;
    bool m_customizing = false;
    bool m_savedOnDestroy = false;
    bool m_loading = false;
    bool m_rebuildQueued = false;
    std::unique_ptr<QWidget> m_customizeForm;
    QPointer<TdxCustomLayoutItem> m_dragged;
    QHash<const TdxCustomLayoutItem *, QPointer<QWidget>> m_frames;
};
