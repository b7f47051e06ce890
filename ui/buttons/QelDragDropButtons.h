// The element-type catalogue: per element type (and sub-type) the caption, image, deletability, drop
// rules and icon rules with which trees, menus and the drag-and-drop toolbar treat elements of that
// type. It holds no server data and makes no server calls.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "core/QelEnums.h"
#include "platform/controls/Action.h"
#include "platform/controls/Component.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/controls/Persistent.h"
#include "platform/controls/PopupMenu.h"

class TQelDDButtons;
class TQelDragDropButton;
class TDragDropRules;
class TQelDragDropIconRule;

// Image indexes that LookupDropType answers besides a real one.
inline constexpr int QelDropTypeSkip = -2;    // pmeNONE: no menu item
inline constexpr int QelDropTypeUnknown = -3; // no entry describes the type

// One element type that may be dropped under the type of the rules' button.
class TDropItem : public TCollectionItem
{
public:
    QString ClassName() const override { return QStringLiteral("TDropItem"); }
    TQelElementType ElementType() const { return m_elementType; }
    void SetElementType(TQelElementType type);
    // The enumeration name of the type, for example "pmePROJECT".
    QString GetDisplayName() const override;
    void Assign(const TPersistent *source) override;

protected:
    virtual void Changed() {}

private:
    TQelElementType m_elementType = pmeNONE;
};

class TDropItems : public TCollectionOf<TDropItem>
{
public:
    explicit TDropItems(TDragDropRules *owner);
    QString ClassName() const override { return QStringLiteral("TDropItems"); }
    TDragDropRules *Rules() const;
    bool Contains(TQelElementType type) const;

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override;
};

// Type, sub-type and drop rules of one catalogue entry. Changes are reported through the button.
class TDragDropRules : public TPersistent
{
public:
    // A rules object without a button (a copy source) reports its changes to nobody.
    explicit TDragDropRules(TQelDragDropButton *button = nullptr);
    ~TDragDropRules() override;

    QString ClassName() const override { return QStringLiteral("TDragDropRules"); }
    TPersistent *GetOwner() const override;
    TQelDragDropButton *Button() const { return m_button; }

    TQelElementType ElementType() const { return m_elementType; }
    void SetElementType(TQelElementType type);
    TQelElementSubType ElementSubType() const { return m_elementSubType; }
    void SetElementSubType(TQelElementSubType subType);
    bool AllowRootCreation() const { return m_allowRootCreation; }
    void SetAllowRootCreation(bool allow);
    QString SecureID; // stored; not evaluated
    TDropItems &DropItems() { return m_dropItems; }
    const TDropItems &DropItems() const { return m_dropItems; }
    // Copies the given items into the owned collection.
    void SetDropItems(const TDropItems *items) { m_dropItems.Assign(items); }
    TNotifyEvent OnChange; // stored; changes go through the button

    virtual void Changed();
    // Copies AllowRootCreation, the drop items, ElementType and SecureID (not the sub-type).
    void Assign(const TPersistent *source) override;

private:
    TQelDragDropButton *m_button;
    TQelElementType m_elementType = pmeNONE;
    TQelElementSubType m_elementSubType = pmstNONE;
    bool m_allowRootCreation = false;
    TDropItems m_dropItems;
};

class TQelDragDropIconRuleActionLink;

// A rule that gives a node another icon when both of its conditions hold on the node's row.
class TQelDragDropIconRule : public TCollectionItem
{
public:
    TQelDragDropIconRule();
    ~TQelDragDropIconRule() override;

    QString ClassName() const override { return QStringLiteral("TQelDragDropIconRule"); }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TQelConditions ConditionType = pcEqual;
    QString ConditionKey;
    QString ConditionValue;
    TQelConditions ConditionType2 = pcEqual;
    QString ConditionKey2;
    QString ConditionValue2;
    TNotifyEvent OnChange;

    TBasicAction *Action() const;
    // Links the rule to an action (none clears the link).
    void SetAction(TBasicAction *action);
    TQelDragDropIconRuleActionLink *ActionLink() const { return m_actionLink.get(); }

    virtual void Changed();
    // Copies ImageIndex and OnChange (not the conditions).
    void Assign(const TPersistent *source) override;

private:
    int m_imageIndex = -1;
    std::unique_ptr<TQelDragDropIconRuleActionLink> m_actionLink;
};

class TQelDragDropIconRules : public TCollectionOf<TQelDragDropIconRule>
{
public:
    explicit TQelDragDropIconRules(TQelDragDropButton *owner);
    QString ClassName() const override { return QStringLiteral("TQelDragDropIconRules"); }

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override;
};

class TQelDragDropButtonActionLink;

// One entry of the catalogue: one element type.
class TQelDragDropButton : public TCollectionItem
{
public:
    TQelDragDropButton();
    ~TQelDragDropButton() override;

    QString ClassName() const override { return QStringLiteral("TQelDragDropButton"); }
    TQelDDButtons *Catalogue() const;

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    QString ToolTip() const { return m_toolTip; }
    void SetToolTip(const QString &toolTip);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool hidden);
    QString SecureID() const { return m_secureID; }
    void SetSecureID(const QString &id);
    bool IsDeletable() const { return m_isDeletable; }
    void SetIsDeletable(bool deletable);
    bool IsDeletableProject() const { return m_isDeletableProject; }
    void SetIsDeletableProject(bool deletable);
    TDragDropRules &DragDropRules() { return m_rules; }
    const TDragDropRules &DragDropRules() const { return m_rules; }
    // Copies the given rules into the owned ones (and reports the change) unless they are the owned ones.
    void SetDragDropRules(const TDragDropRules *rules);
    TPopupMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu *menu);
    TNotifyEvent OnChange;
    TQelDragDropIconRules &QelDragDropIconRules() { return m_iconRules; }
    const TQelDragDropIconRules &QelDragDropIconRules() const { return m_iconRules; }
    void SetQelDragDropIconRules(const TQelDragDropIconRules *rules) { m_iconRules.Assign(rules); }

    TBasicAction *Action() const;
    // Links the entry to an action (none clears the link). A custom action gives the entry its caption
    // and hint; with checkDefaults (as when loading configuration) a Text or ToolTip already set to
    // something else is kept.
    void SetAction(TBasicAction *action, bool checkDefaults = false);
    TQelDragDropButtonActionLink *ActionLink() const { return m_actionLink.get(); }

    // The entry's Text.
    QString GetDisplayName() const override { return m_text; }
    // Raises OnChange with the entry as sender.
    virtual void Changed();
    // Copies Text, ToolTip, ImageIndex, SecureID, Hidden, IsDeletable, IsDeletableProject, the content
    // of the drag-drop rules, PopupMenu and OnChange (not the icon rules, not the action).
    void Assign(const TPersistent *source) override;

private:
    friend class TQelDragDropButtons;
    void ActionChange(TBasicAction *action, bool checkDefaults);

    QString m_text;
    QString m_toolTip;
    int m_imageIndex = -1;
    bool m_hidden = false;
    QString m_secureID;
    bool m_isDeletable = false;
    bool m_isDeletableProject = false;
    TDragDropRules m_rules;
    QPointer<TPopupMenu> m_popupMenu;
    TQelDragDropIconRules m_iconRules;
    std::unique_ptr<TQelDragDropButtonActionLink> m_actionLink;
};

// The entries of a catalogue, in configuration order.
class TQelDragDropButtons : public TCollectionOf<TQelDragDropButton>
{
public:
    explicit TQelDragDropButtons(TQelDDButtons *owner);
    QString ClassName() const override { return QStringLiteral("TQelDragDropButtons"); }
    TQelDDButtons *Catalogue() const;
    // The first entry whose rules have exactly that type and sub-type; none when no entry matches.
    TQelDragDropButton *FindByElementType(TQelElementType type, TQelElementSubType subType) const;

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override;
};

// What a drop type looks like in a menu: the image index (QelDropTypeSkip, QelDropTypeUnknown, -1
// without an image list, else the entry's) and the caption.
struct TQelDropTypeLook {
    int ImageIndex = QelDropTypeUnknown;
    QString Caption;
};

// One entry as configuration data states it.
struct TQelDragDropButtonData {
    QString Text = {};
    TQelElementType ElementType = pmeNONE;
    int ImageIndex = -1;
    bool IsDeletable = false;
    bool AllowRootCreation = false;
    QList<TQelElementType> DropItems = {};
    bool Hidden = false;
    TQelElementSubType ElementSubType = pmstNONE;
    QString ToolTip = {};
};

class TQelDDButtons : public TComponent
{
    Q_OBJECT
public:
    explicit TQelDDButtons(QObject *owner = nullptr);
    ~TQelDDButtons() override;

    QString ClassName() const override { return QStringLiteral("TQelDDButtons"); }

    TQelDragDropButtons &QelDragDropButtons() { return m_buttons; }
    const TQelDragDropButtons &QelDragDropButtons() const { return m_buttons; }
    // Copies the given entries, then gives every entry its drop menu: an entry with a PopupMenu gets
    // its drop types inserted at the top of that menu, any other a new drop menu when it has drop items.
    void SetQelDragDropButtons(const TQelDragDropButtons *buttons);
    // Configures the catalogue from data: the entries in order, assigned as by SetQelDragDropButtons.
    void LoadButtons(const QList<TQelDragDropButtonData> &entries);
    QPointer<TImageList> ImageList; // images of the entries; not owned
    TNotifyEvent OnChange;          // stored; the catalogue's own operations do not raise it

    // A new popup menu, owned by the catalogue, listing the drop types of the entry at index; none when
    // the entry has no drop items.
    TPopupMenu *BuildDropMenu(int index);
    // Inserts the drop types of the entry at index at the top of menu (so in reverse order).
    void InsertDropItems(TPopupMenu *menu, int index);
    TQelDropTypeLook LookupDropType(TQelElementType type) const;

    // Notification hook; empty here. The toolbar's link is wired to it.
    virtual void Changed() {}

private:
    TMenuItem *addDropItem(TPopupMenu &menu, int position, const TDropItem &item) const;

    TQelDragDropButtons m_buttons;
    std::vector<std::unique_ptr<TPopupMenu>> m_menus;
};

// Read access to one catalogue and its change notice, for a user such as the toolbar.
class TQelDDButtonsLink
{
public:
    TQelDDButtonsLink() = default;
    virtual ~TQelDDButtonsLink();

    TNotifyEvent OnChange;
    TQelDDButtons *Buttons() const { return m_buttons; }
    void SetButtons(TQelDDButtons *buttons);
    // 0 while no catalogue is linked.
    int ButtonCount() const;
    // The entry at index; none while no catalogue is linked.
    TQelDragDropButton *GetButton(int index) const;
    // Raises OnChange with the linked catalogue as sender.
    virtual void Changed();

private:
    QPointer<TQelDDButtons> m_buttons;
};

class TQelDragDropButtonActionLink : public TBasicActionLink
{
    Q_OBJECT
public:
    explicit TQelDragDropButtonActionLink(TQelDragDropButton *button) : m_button(button) {}
    // Linked while the entry's Text (ToolTip) still equals the action's caption (hint).
    bool IsCaptionLinked() const override;
    bool IsHintLinked() const override;

protected:
    void SetCaption(const QString &caption) override;
    void SetHint(const QString &hint) override;

private:
    TQelDragDropButton *m_button;
};

class TQelDragDropIconRuleActionLink : public TBasicActionLink
{
    Q_OBJECT
public:
    explicit TQelDragDropIconRuleActionLink(TQelDragDropIconRule *rule) : m_rule(rule) {}
    TQelDragDropIconRule *Rule() const { return m_rule; }

private:
    TQelDragDropIconRule *m_rule;
};
