/*
 * Holds a catalogue of drag-and-drop entries and builds popup menus from their drop rules. A
 * property setter that finds a new value calls Changed, which passes from the rules to their entry
 * and ends in the entry's OnChange. LoadButtons fills a temporary collection and hands it to
 * SetQelDragDropButtons, which copies it and then equips the entries with drop menus; captions and
 * images in those menus are looked up among the catalogue's own entries, so the copy has to come
 * first. Action links carry caption and hint from an action into an entry.
 */
#include "ui/buttons/QelDragDropButtons.h"

#include "platform/window/Translation.h"

// ---- drop items

void TDropItem::SetElementType(TQelElementType type)
{
    if (type == m_elementType)
        return;
    m_elementType = type;
    Changed();
}

QString TDropItem::GetDisplayName() const
{
    return QelEnumName(m_elementType);
}

void TDropItem::Assign(const TPersistent *source)
{
    const auto *item = dynamic_cast<const TDropItem *>(source);
    // A null source ends here too, since dynamic_cast of null gives null. The line below relies on
    // AssignError not returning.
    if (!item)
        AssignError(source);
    SetElementType(item->m_elementType);
}

TDropItems::TDropItems(TDragDropRules *owner) : TCollectionOf<TDropItem>(owner) {}

TDragDropRules *TDropItems::Rules() const
{
    // The cast needs no check because the constructor takes a TDragDropRules as owner.
    return static_cast<TDragDropRules *>(GetOwner());
}

bool TDropItems::Contains(TQelElementType type) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ElementType() == type)
            return true;
    return false;
}

std::unique_ptr<TCollectionItem> TDropItems::CreateItem()
{
    return std::make_unique<TDropItem>();
}

// ---- rules

TDragDropRules::TDragDropRules(TQelDragDropButton *button) : m_button(button), m_dropItems(this) {}

TDragDropRules::~TDragDropRules() = default;

TPersistent *TDragDropRules::GetOwner() const
{
    return m_button;
}

void TDragDropRules::SetElementType(TQelElementType type)
{
    if (type == m_elementType)
        return;
    m_elementType = type;
    Changed();
}

void TDragDropRules::SetElementSubType(TQelElementSubType subType)
{
    if (subType == m_elementSubType)
        return;
    m_elementSubType = subType;
    Changed();
}

void TDragDropRules::SetAllowRootCreation(bool allow)
{
    if (allow == m_allowRootCreation)
        return;
    m_allowRootCreation = allow;
    Changed();
}

void TDragDropRules::Changed()
{
    // The rules have no handler of their own; the owning entry reports the change for them.
    if (m_button)
        m_button->Changed();
}

void TDragDropRules::Assign(const TPersistent *source)
{
    const auto *rules = dynamic_cast<const TDragDropRules *>(source);
    if (!rules)
        AssignError(source);
    if (rules == this)
        return;
    // The flag and the type are written past their setters, so copying them raises no Changed
    // here; SetDragDropRules calls it once after the whole copy.
    m_allowRootCreation = rules->m_allowRootCreation;
    m_dropItems.Assign(&rules->m_dropItems);
    m_elementType = rules->m_elementType;
    SecureID = rules->SecureID;
}

// ---- icon rules

TQelDragDropIconRule::TQelDragDropIconRule() = default;

TQelDragDropIconRule::~TQelDragDropIconRule() = default;

void TQelDragDropIconRule::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    Changed();
}

TBasicAction *TQelDragDropIconRule::Action() const
{
    return m_actionLink ? m_actionLink->Action() : nullptr;
}

void TQelDragDropIconRule::SetAction(TBasicAction *action)
{
    // A null action drops the link itself: Action() then returns null, and a later action gets a
    // new link.
    if (!action) {
        m_actionLink.reset();
        return;
    }
    if (!m_actionLink) {
        m_actionLink = std::make_unique<TQelDragDropIconRuleActionLink>(this);
        // release() empties m_actionLink first, so Action() is null at once while the link object
        // lives on until the event loop deletes it. The link is also the connection's context, so
        // when the rule is destroyed with its link, the lambda holding this goes too.
        QObject::connect(m_actionLink.get(), &TBasicActionLink::ActionFreed, m_actionLink.get(),
                         [this] { m_actionLink.release()->deleteLater(); });
    }
    m_actionLink->SetAction(action);
}

void TQelDragDropIconRule::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQelDragDropIconRule::Assign(const TPersistent *source)
{
    const auto *rule = dynamic_cast<const TQelDragDropIconRule *>(source);
    if (!rule)
        AssignError(source);
    if (rule == this)
        return;
    // The action link is not copied: this rule keeps the action it had but takes over the source's
    // handler.
    m_imageIndex = rule->m_imageIndex;
    OnChange = rule->OnChange;
}

TQelDragDropIconRules::TQelDragDropIconRules(TQelDragDropButton *owner)
    : TCollectionOf<TQelDragDropIconRule>(owner)
{
}

std::unique_ptr<TCollectionItem> TQelDragDropIconRules::CreateItem()
{
    return std::make_unique<TQelDragDropIconRule>();
}

// ---- entries

TQelDragDropButton::TQelDragDropButton() : m_rules(this), m_iconRules(this) {}

TQelDragDropButton::~TQelDragDropButton() = default;

TQelDDButtons *TQelDragDropButton::Catalogue() const
{
    // An entry that is in no collection, or in one of another type, has no catalogue.
    auto *buttons = dynamic_cast<TQelDragDropButtons *>(Collection());
    return buttons ? buttons->Catalogue() : nullptr;
}

void TQelDragDropButton::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Changed();
}

void TQelDragDropButton::SetToolTip(const QString &toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    Changed();
}

void TQelDragDropButton::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    Changed();
}

void TQelDragDropButton::SetHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    Changed();
}

void TQelDragDropButton::SetSecureID(const QString &id)
{
    if (id == m_secureID)
        return;
    m_secureID = id;
    Changed();
}

void TQelDragDropButton::SetIsDeletable(bool deletable)
{
    if (deletable == m_isDeletable)
        return;
    m_isDeletable = deletable;
    Changed();
}

void TQelDragDropButton::SetIsDeletableProject(bool deletable)
{
    if (deletable == m_isDeletableProject)
        return;
    m_isDeletableProject = deletable;
    Changed();
}

void TQelDragDropButton::SetDragDropRules(const TDragDropRules *rules)
{
    if (rules == &m_rules)
        return;
    // Copies into the entry's own rules, so the passed object stays with the caller. Changed
    // follows even when the values were equal, as nothing is compared.
    m_rules.Assign(rules);
    Changed();
}

void TQelDragDropButton::SetPopupMenu(TPopupMenu *menu)
{
    if (menu == m_popupMenu)
        return;
    m_popupMenu = menu;
    Changed();
}

TBasicAction *TQelDragDropButton::Action() const
{
    return m_actionLink ? m_actionLink->Action() : nullptr;
}

void TQelDragDropButton::SetAction(TBasicAction *action, bool checkDefaults)
{
    // Clearing the action leaves the text and tool tip as they are.
    if (!action) {
        m_actionLink.reset();
        return;
    }
    if (!m_actionLink) {
        m_actionLink = std::make_unique<TQelDragDropButtonActionLink>(this);
        // The link is the signal's sender: free it once the signal has been delivered.
        QObject::connect(m_actionLink.get(), &TBasicActionLink::ActionFreed, m_actionLink.get(),
                         [this] { m_actionLink.release()->deleteLater(); });
    }
    m_actionLink->SetAction(action);
    ActionChange(action, checkDefaults);
}

void TQelDragDropButton::ActionChange(TBasicAction *action, bool checkDefaults)
{
    const auto *custom = qobject_cast<TCustomAction *>(action);
    // Caption and hint are read from a TCustomAction, so a null or other action changes nothing.
    if (!custom)
        return;
    // With checkDefaults an entry's own text survives: "Load" stays when the caption is "Open",
    // while an empty text becomes "Open". Without it, caption and hint replace whatever was there.
    if (!checkDefaults || m_text.isEmpty() || m_text == custom->Caption())
        SetText(custom->Caption());
    if (!checkDefaults || m_toolTip.isEmpty())
        SetToolTip(custom->Hint());
}

void TQelDragDropButton::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQelDragDropButton::Assign(const TPersistent *source)
{
    const auto *button = dynamic_cast<const TQelDragDropButton *>(source);
    if (!button)
        AssignError(source);
    if (button == this)
        return;
    // The fields are written past the setters, so they raise no Changed one by one. The popup menu
    // is shared with the source, not cloned, and the action link is not taken over.
    m_text = button->m_text;
    m_toolTip = button->m_toolTip;
    m_imageIndex = button->m_imageIndex;
    m_secureID = button->m_secureID;
    m_hidden = button->m_hidden;
    m_isDeletable = button->m_isDeletable;
    m_isDeletableProject = button->m_isDeletableProject;
    m_rules.Assign(&button->m_rules);
    m_popupMenu = button->m_popupMenu;
    OnChange = button->OnChange;
}

TQelDragDropButtons::TQelDragDropButtons(TQelDDButtons *owner) : TCollectionOf<TQelDragDropButton>(owner) {}

TQelDDButtons *TQelDragDropButtons::Catalogue() const
{
    return static_cast<TQelDDButtons *>(GetOwner());
}

TQelDragDropButton *TQelDragDropButtons::FindByElementType(TQelElementType type,
                                                           TQelElementSubType subType) const
{
    for (int i = 0; i < Count(); ++i) {
        TQelDragDropButton *button = GetItem(i);
        const TDragDropRules &rules = button->DragDropRules();
        // Both type and sub-type must match, and the first such entry wins. LookupDropType, by
        // contrast, compares the type alone.
        if (rules.ElementType() == type && rules.ElementSubType() == subType)
            return button;
    }
    return nullptr;
}

std::unique_ptr<TCollectionItem> TQelDragDropButtons::CreateItem()
{
    auto button = std::make_unique<TQelDragDropButton>();
    // The number comes from the current count, so the first entry of an empty collection is
    // "QelDragDropButton1". After a removal a number can occur twice, so the text is no unique
    // key.
    button->m_text = QStringLiteral("QelDragDropButton%1").arg(Count() + 1);
    return button;
}

// ---- catalogue

TQelDDButtons::TQelDDButtons(QObject *owner) : TComponent(owner), m_buttons(this) {}

TQelDDButtons::~TQelDDButtons() = default;

void TQelDDButtons::SetQelDragDropButtons(const TQelDragDropButtons *buttons)
{
    // Passing the catalogue's own collection does nothing, which also keeps the drop items from
    // being inserted into its menus a second time.
    if (buttons == &m_buttons)
        return;
    // All entries are copied before any menu is made, because the first entry may accept a type
    // that only a later entry describes.
    m_buttons.Assign(buttons);
    for (int i = 0; i < m_buttons.Count(); ++i) {
        TQelDragDropButton *button = m_buttons.GetItem(i);
        // A menu copied along with the entry gets the drop items added to it. Otherwise one is
        // built, and an entry without drop items stays without a menu.
        if (TPopupMenu *menu = button->PopupMenu())
            InsertDropItems(menu, i);
        else if (TPopupMenu *built = BuildDropMenu(i))
            button->SetPopupMenu(built);
    }
}

void TQelDDButtons::LoadButtons(const QList<TQelDragDropButtonData> &entries)
{
    // The entries are prepared outside the catalogue and replace its contents in one assignment.
    // No popup menu is set on them here, so those with drop items get a built one.
    TQelDragDropButtons buttons(this);
    for (const TQelDragDropButtonData &entry : entries) {
        TQelDragDropButton *button = buttons.Add();
        button->SetText(entry.Text);
        button->SetToolTip(entry.ToolTip);
        button->SetImageIndex(entry.ImageIndex);
        button->SetHidden(entry.Hidden);
        button->SetIsDeletable(entry.IsDeletable);
        TDragDropRules &rules = button->DragDropRules();
        rules.SetElementType(entry.ElementType);
        rules.SetAllowRootCreation(entry.AllowRootCreation);
        for (TQelElementType drop : entry.DropItems)
            rules.DropItems().Add()->SetElementType(drop);
    }
    SetQelDragDropButtons(&buttons);
    // Copies of entries do not take the sub-type: give it to the catalogue's own entries.
    for (int i = 0; i < entries.size(); ++i)
        m_buttons.GetItem(i)->DragDropRules().SetElementSubType(entries[i].ElementSubType);
}

TQelDropTypeLook TQelDDButtons::LookupDropType(TQelElementType type) const
{
    TQelDropTypeLook look;
    // pmeNONE is marked to be skipped, so a drop item left at that type adds nothing to a menu.
    if (type == pmeNONE) {
        look.ImageIndex = QelDropTypeSkip;
        return look;
    }
    for (int i = 0; i < m_buttons.Count(); ++i) {
        const TQelDragDropButton *button = m_buttons.GetItem(i);
        if (button->DragDropRules().ElementType() == type) {
            // The index points into ImageList, so without that list -1 is given and only the
            // caption is used. The search stops at the first entry of the type, whatever its
            // sub-type.
            look.ImageIndex = ImageList ? button->ImageIndex() : -1;
            look.Caption = button->Text();
            break;
        }
    }
    return look;
}

TMenuItem *TQelDDButtons::addDropItem(TPopupMenu &menu, int position, const TDropItem &item) const
{
    const TQelDropTypeLook look = LookupDropType(item.ElementType());
    if (look.ImageIndex == QelDropTypeSkip)
        return nullptr;
    TMenuItem *entry = look.ImageIndex == QelDropTypeUnknown
                           ? menu.InsertItem(position, TranslateText(QStringLiteral("Untitled")), -1)
                           : menu.InsertItem(position, look.Caption, look.ImageIndex);
    // The object name holds the element type's enum name, not the caption, so entries can be told
    // apart by type even when several read "Untitled".
    entry->setObjectName(item.DisplayName());
    return entry;
}

TPopupMenu *TQelDDButtons::BuildDropMenu(int index)
{
    const TDropItems &items = m_buttons.GetItem(index)->DragDropRules().DropItems();
    if (items.Count() == 0)
        return nullptr;
    auto menu = std::make_unique<TPopupMenu>();
    menu->SetImages(ImageList);
    // The insert position is the menu's current size, which keeps the order of the rules and
    // leaves no gap after a skipped item, as counting by i would.
    for (int i = 0; i < items.Count(); ++i)
        addDropItem(*menu, int(menu->actions().size()), *items.GetItem(i));
    // The catalogue owns the built menu through m_menus; the caller gets a plain pointer and must
    // not delete it.
    m_menus.push_back(std::move(menu));
    return m_menus.back().get();
}

void TQelDDButtons::InsertDropItems(TPopupMenu *menu, int index)
{
    const TDropItems &items = m_buttons.GetItem(index)->DragDropRules().DropItems();
    if (!menu)
        return;
    // Each item goes in at position 0, above what the menu already holds: drop items A and B end
    // up as B, A at the top.
    for (int i = 0; i < items.Count(); ++i)
        addDropItem(*menu, 0, *items.GetItem(i));
}

// ---- link

TQelDDButtonsLink::~TQelDDButtonsLink() = default;

void TQelDDButtonsLink::SetButtons(TQelDDButtons *buttons)
{
    // Storing a catalogue does not call Changed; whoever needs the notification calls it
    // separately.
    if (buttons != m_buttons)
        m_buttons = buttons;
}

int TQelDDButtonsLink::ButtonCount() const
{
    // Without a catalogue the count is 0, so a loop up to ButtonCount() does not meet the null
    // that GetButton returns then.
    return m_buttons ? m_buttons->QelDragDropButtons().Count() : 0;
}

TQelDragDropButton *TQelDDButtonsLink::GetButton(int index) const
{
    return m_buttons ? m_buttons->QelDragDropButtons().GetItem(index) : nullptr;
}

void TQelDDButtonsLink::Changed()
{
    // The handler gets null while no catalogue is set, so it has to check its argument.
    if (OnChange)
        OnChange(m_buttons.data());
}

// ---- action links

bool TQelDragDropButtonActionLink::IsCaptionLinked() const
{
    const auto *custom = qobject_cast<const TCustomAction *>(Action());
    // The text counts as linked while it equals the caption: with the caption "Open", setting the
    // text to "Load" turns this false. An action that is no TCustomAction also gives false.
    return custom && m_button->Text() == custom->Caption();
}

bool TQelDragDropButtonActionLink::IsHintLinked() const
{
    const auto *custom = qobject_cast<const TCustomAction *>(Action());
    return custom && m_button->ToolTip() == custom->Hint();
}

void TQelDragDropButtonActionLink::SetCaption(const QString &caption)
{
    // Going through SetText means a caption equal to the present text raises no OnChange.
    m_button->SetText(caption);
}

void TQelDragDropButtonActionLink::SetHint(const QString &hint)
{
    m_button->SetToolTip(hint);
}
