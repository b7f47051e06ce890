/*
 * Checks a catalogue of drag-and-drop buttons built as a tree of owned collections: the catalogue
 * owns entries, an entry owns its rules and icon rules, and the rules own their drop items.
 * Changes to an entry or its rules reach the entry's OnChange, while icon rules report to a
 * handler of their own. Copying is selective, and the tests fix which members travel and which
 * stay with the target. Lookups and refused copies are checked for leaving the collections as they
 * were.
 */
#include <gtest/gtest.h>

#include "tests/ui/buttons/CatalogueFixture.h"
#include "ui/buttons/QelDragDropButtons.h"

using namespace cataloguetest;

namespace
{

// Counts OnChange notices and remembers the last sender.
struct ChangeCounter {
    int count = 0;
    QObject *sender = nullptr;
    // The returned handler captures this counter's address, so the counter must stay in place for
    // as long as the handler can be called. Assigning a fresh value to the counter resets it
    // without disconnecting the handler.
    TNotifyEvent event()
    {
        return [this](QObject *s) {
            ++count;
            sender = s;
        };
    }
};

TEST(QelDragDropButtons, NewEntriesAreNumberedAndStartFromTheirDefaults)
{
    TQelDDButtons catalogue;
    TQelDragDropButtons &buttons = catalogue.QelDragDropButtons();
    TQelDragDropButton *first = buttons.Add();
    TQelDragDropButton *second = buttons.Add();
    EXPECT_EQ(first->Text(), "QelDragDropButton1");
    EXPECT_EQ(second->Text(), "QelDragDropButton2");
    buttons.Delete(0);
    // Two entries less one leaves one, and the new one makes two, so the name repeats that of the
    // remaining entry. Default texts are therefore not unique and cannot serve as keys.
    EXPECT_EQ(buttons.Add()->Text(), "QelDragDropButton2"); // the count once this one is added

    EXPECT_EQ(second->ToolTip(), "");
    EXPECT_EQ(second->ImageIndex(), -1);
    EXPECT_FALSE(second->Hidden());
    EXPECT_FALSE(second->IsDeletable());
    EXPECT_FALSE(second->IsDeletableProject());
    EXPECT_EQ(second->PopupMenu(), nullptr);
    EXPECT_EQ(second->Action(), nullptr);
    EXPECT_EQ(second->DragDropRules().ElementType(), pmeNONE);
    EXPECT_EQ(second->DragDropRules().ElementSubType(), pmstNONE);
    EXPECT_FALSE(second->DragDropRules().AllowRootCreation());
    EXPECT_EQ(second->DragDropRules().DropItems().Count(), 0);
    EXPECT_EQ(second->QelDragDropIconRules().Count(), 0);
    // This adds an icon rule to the entry, so it has to come after the check that the collection
    // starts empty.
    EXPECT_EQ(second->QelDragDropIconRules().Add()->ImageIndex(), -1);
    EXPECT_EQ(second->DisplayName(), "QelDragDropButton2");
    EXPECT_EQ(catalogue.ImageList, nullptr);
}

// GetOwner leads one step up the tree. From a drop item the way is its collection, the rules, the
// button, the button collection and then the catalogue; an icon rule reaches the button through
// its own collection.
TEST(QelDragDropButtons, EachCollectionReportsItsOwner)
{
    TQelDDButtons catalogue;
    TQelDragDropButton *button = catalogue.QelDragDropButtons().Add();
    TDragDropRules &rules = button->DragDropRules();
    TDropItem *drop = rules.DropItems().Add();
    TQelDragDropIconRule *icon = button->QelDragDropIconRules().Add();

    EXPECT_EQ(catalogue.QelDragDropButtons().GetOwner(), &catalogue);
    EXPECT_EQ(button->GetOwner(), &catalogue.QelDragDropButtons());
    EXPECT_EQ(button->Catalogue(), &catalogue);
    // The rules sit between the entry and the drop items, so the drop items' owner is the rules
    // object and not the button.
    EXPECT_EQ(rules.GetOwner(), button);
    EXPECT_EQ(rules.DropItems().GetOwner(), &rules);
    EXPECT_EQ(drop->GetOwner(), &rules.DropItems());
    EXPECT_EQ(button->QelDragDropIconRules().GetOwner(), button);
    EXPECT_EQ(icon->GetOwner(), &button->QelDragDropIconRules());
}

TEST(QelDragDropButtons, GetItemOutsideTheCollectionRaises)
{
    TQelDDButtons catalogue;
    // One entry without drop items: 0 is the only valid button index, and no index is valid in its
    // drop item collection.
    Fill(catalogue.QelDragDropButtons(), {{"Queue", pmeQUEUE, 9}});
    EXPECT_EQ(catalogue.QelDragDropButtons().GetItem(0)->Text(), "Queue");
    EXPECT_THROW(catalogue.QelDragDropButtons().GetItem(1), EListError);
    EXPECT_THROW(catalogue.QelDragDropButtons().GetItem(-1), EListError);
    // The menu is built for an entry chosen by index, and an index past the end raises the same
    // error as GetItem.
    EXPECT_THROW(catalogue.BuildDropMenu(3), EListError);
    EXPECT_THROW(catalogue.QelDragDropButtons().GetItem(0)->DragDropRules().DropItems().GetItem(0),
                 EListError);
}

TEST(QelDragDropButtons, FindByElementTypeMatchesTypeAndSubTypeExactly)
{
    TQelDDButtons catalogue;
    // The entry with a sub-type stands first on purpose. A search that ignored the sub-type would
    // return it for a plain folder, where "First category" is expected.
    Fill(catalogue.QelDragDropButtons(), {
                                             {"Linked folder", pmeFOLDER, 1, {}, pmstMVR_FOLDER},
                                             {"Task", pmeTASK, 2},
                                             {"First category", pmeFOLDER, 3},
                                             {"Second category", pmeFOLDER, 4},
                                         });
    const TQelDragDropButtons &buttons = catalogue.QelDragDropButtons();
    struct Case {
        const char *name;
        TQelElementType type;
        TQelElementSubType subType;
        const char *expected; // nullptr: none
    } cases[] = {
        {"first of two equal entries", pmeFOLDER, pmstNONE, "First category"},
        {"entry of the sub-type", pmeFOLDER, pmstMVR_FOLDER, "Linked folder"},
        {"type only under another sub-type", pmeTASK, pmstXW_WBS_TASK, nullptr},
        {"sub-type under no entry of the type", pmeFOLDER, pmstMVR_INTG_FOLDER, nullptr},
        {"type no entry describes", pmePROJECT, pmstNONE, nullptr},
    };
    // Both values must match, with no fallback to the type alone: the "Task" entry has no
    // sub-type, so asking for it with pmstXW_WBS_TASK finds nothing. Among equal entries the
    // lowest index wins.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TQelDragDropButton *found = buttons.FindByElementType(c.type, c.subType);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr);
        } else {
            // The assertion ends the test on null, because the next line reads through the
            // pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Text(), c.expected);
        }
    }
}

TEST(QelDragDropButtons, AssigningADifferentValueNotifiesOnceTheSameValueNever)
{
    TQelDDButtons catalogue;
    TQelDragDropButton *button = catalogue.QelDragDropButtons().Add();
    TPopupMenu menu;
    // These rules stand alone, without an entry, and serve only as a source to copy from.
    TDragDropRules source;
    source.SetElementType(pmePROJECT);
    ChangeCounter changes;
    button->OnChange = changes.event();

    struct Case {
        const char *name;
        std::function<void()> assign;
    } cases[] = {
        {"Text", [&] { button->SetText("Queue"); }},
        {"ToolTip", [&] { button->SetToolTip("A queue"); }},
        {"ImageIndex", [&] { button->SetImageIndex(9); }},
        {"Hidden", [&] { button->SetHidden(true); }},
        {"SecureID", [&] { button->SetSecureID("17"); }},
        {"IsDeletable", [&] { button->SetIsDeletable(true); }},
        {"IsDeletableProject", [&] { button->SetIsDeletableProject(true); }},
        {"PopupMenu", [&] { button->SetPopupMenu(&menu); }},
        {"rules ElementType", [&] { button->DragDropRules().SetElementType(pmeQUEUE); }},
        {"rules ElementSubType", [&] { button->DragDropRules().SetElementSubType(pmstMVR_FOLDER); }},
        {"rules AllowRootCreation", [&] { button->DragDropRules().SetAllowRootCreation(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler stays connected across this reset because it writes to the same object, so
        // each case starts again at zero.
        changes = {};
        c.assign();
        EXPECT_EQ(changes.count, 1);
        // The sender is the entry even in the three rules cases: the rules pass their change up,
        // and the listener sees the button instead of the rules object.
        EXPECT_EQ(changes.sender, button);
        // Setters compare before they store, so the second call with an equal value stays silent
        // and the count remains 1.
        c.assign();
        EXPECT_EQ(changes.count, 1) << "same value again";
    }

    // Setting the rules copies them and always reports, except for the owned rules themselves.
    changes = {};
    // A whole set of rules is copied, yet the listener hears about it once and not once per
    // member.
    button->SetDragDropRules(&source);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(button->DragDropRules().ElementType(), pmePROJECT);
    button->SetDragDropRules(&button->DragDropRules());
    // The count is still 1 from the copy above, so handing an entry its own rules adds no notice.
    EXPECT_EQ(changes.count, 1);

    // Stored without notice.
    changes = {};
    button->DragDropRules().SecureID = "5";
    button->DragDropRules().DropItems().Add()->SetElementType(pmeTASK);
    button->QelDragDropIconRules().Add()->SetImageIndex(4);
    // A listener that depends on these values has to be told by the code that changes them.
    // SecureID is a plain field, and neither the drop items nor the icon rules pass their changes
    // up to the entry.
    EXPECT_EQ(changes.count, 0);
}

TEST(QelDragDropButtons, IconRuleReportsOnlyImageIndexChanges)
{
    TQelDDButtons catalogue;
    TQelDragDropButton *button = catalogue.QelDragDropButtons().Add();
    // Two counters keep the levels apart: one listens to the entry and the other to the icon rule
    // inside it.
    ChangeCounter buttonChanges, ruleChanges;
    button->OnChange = buttonChanges.event();
    TQelDragDropIconRule *rule = button->QelDragDropIconRules().Add();
    rule->OnChange = ruleChanges.event();

    rule->SetImageIndex(5);
    rule->SetImageIndex(5);
    // The second call sets 5 again and is silent, so two calls give one notice.
    EXPECT_EQ(ruleChanges.count, 1);
    EXPECT_EQ(ruleChanges.sender, rule);
    rule->ConditionType = pcLEVEL;
    rule->ConditionKey = "LEVEL_ID";
    rule->ConditionValue2 = "3";
    // The condition members are plain fields that can be written without a notice, so the count
    // stays at 1.
    EXPECT_EQ(ruleChanges.count, 1);
    EXPECT_EQ(buttonChanges.count, 0);
}

TEST(QelDragDropButtons, CopyingAnEntryCopiesItsListedMembersOnly)
{
    TQelDDButtons catalogue;
    TQelDragDropButtons &buttons = catalogue.QelDragDropButtons();
    TPopupMenu menu;
    TCustomAction action;
    action.SetCaption("Target caption");
    int sourceNotices = 0;

    // Source and target start with different values in the members compared below, so a copied
    // member can be told from a kept one.
    TQelDragDropButton *source = AddEntry(buttons, {"Category", pmeFOLDER, 10, {pmePROJECT, pmeFOLDER}});
    source->SetToolTip("Folder of projects");
    source->SetSecureID("12");
    source->SetHidden(true);
    source->SetIsDeletable(true);
    source->SetIsDeletableProject(true);
    source->SetPopupMenu(&menu);
    source->DragDropRules().SetAllowRootCreation(true);
    source->DragDropRules().SecureID = "rules id";
    source->DragDropRules().SetElementSubType(pmstMVR_FOLDER);
    source->QelDragDropIconRules().Add()->SetImageIndex(1);
    // The handler is attached after the setters above, so their notices are not counted and the
    // counter is still 0 when the copy starts.
    source->OnChange = [&](QObject *) { ++sourceNotices; };

    // The target has one drop item and two icon rules against the source's two and one, so the
    // counts after the copy show which collection was replaced.
    TQelDragDropButton *target = AddEntry(buttons, {"Old", pmeTASK, 3, {pmeRISK}, pmstXW_WBS_TASK});
    target->QelDragDropIconRules().Add()->SetImageIndex(7);
    target->QelDragDropIconRules().Add()->SetImageIndex(8);
    target->SetAction(&action);

    target->Assign(source);
    EXPECT_EQ(target->Text(), "Category");
    EXPECT_EQ(target->ToolTip(), "Folder of projects");
    EXPECT_EQ(target->ImageIndex(), 10);
    EXPECT_EQ(target->SecureID(), "12");
    EXPECT_TRUE(target->Hidden());
    EXPECT_TRUE(target->IsDeletable());
    EXPECT_TRUE(target->IsDeletableProject());
    EXPECT_EQ(target->PopupMenu(), &menu);
    const TDragDropRules &rules = target->DragDropRules();
    EXPECT_EQ(rules.ElementType(), pmeFOLDER);
    EXPECT_TRUE(rules.AllowRootCreation());
    EXPECT_EQ(rules.SecureID, "rules id");
    // Two items and not three: the target's own pmeRISK item is removed before the source's items
    // are added.
    ASSERT_EQ(rules.DropItems().Count(), 2);
    EXPECT_EQ(rules.DropItems().GetItem(0)->ElementType(), pmePROJECT);
    EXPECT_EQ(rules.DropItems().GetItem(1)->ElementType(), pmeFOLDER);
    // A pointer or reference to an entry's rules therefore stays valid across Assign.
    EXPECT_EQ(rules.GetOwner(), target) << "the owned rules are refilled, not replaced";

    // Not copied: the sub-type, the icon rules and the action.
    EXPECT_EQ(rules.ElementSubType(), pmstXW_WBS_TASK);
    // Two rules with image 7 first are the target's own; a copy would have left one rule with
    // image 1.
    ASSERT_EQ(target->QelDragDropIconRules().Count(), 2);
    EXPECT_EQ(target->QelDragDropIconRules().GetItem(0)->ImageIndex(), 7);
    EXPECT_EQ(target->Action(), &action);

    // The event handler came along.
    target->SetText("Renamed");
    // Renaming the target raises the source's counter. Exactly one notice also shows that Assign
    // itself reported nothing through the copied handler.
    EXPECT_EQ(sourceNotices, 1);
}

TEST(QelDragDropButtons, CopyingRulesAndIconRulesKeepsWhatTheyDoNotCopy)
{
    TDragDropRules source;
    source.SetElementType(pmeSHAREDACCOUNT);
    source.SetElementSubType(pmstXW_LINKED_ELEMENT);
    TDragDropRules target;
    target.SetElementSubType(pmstMVR_REQUIREMENT);
    int targetNotices = 0;
    target.OnChange = [&](QObject *) { ++targetNotices; };
    target.Assign(&source);
    EXPECT_EQ(target.ElementType(), pmeSHAREDACCOUNT);
    // The element type is taken over while the sub-type stays, so after a copy the pair may be one
    // that neither side had before.
    EXPECT_EQ(target.ElementSubType(), pmstMVR_REQUIREMENT);
    // Rules keep their own handler when copied into, unlike entries and icon rules, which take
    // over the handler of the source. The source has none here, so a copied handler would leave
    // this one empty.
    ASSERT_TRUE(target.OnChange);

    TQelDDButtons catalogue;
    TQelDragDropIconRules &rules = catalogue.QelDragDropButtons().Add()->QelDragDropIconRules();
    TQelDragDropIconRule *from = rules.Add();
    from->SetImageIndex(12);
    from->ConditionType = pcGreaterThan;
    from->ConditionKey = "CHILD_COUNT";
    from->ConditionValue = "0";
    int notices = 0;
    // Set after the image index, so the counter starts at 0.
    from->OnChange = [&](QObject *) { ++notices; };
    TQelDragDropIconRule *to = rules.Add();
    to->ConditionKey2 = "TYPE_ID";
    // Only the image index and the handler travel. The first condition of the target keeps its
    // defaults although the source has one, and the second key keeps the value set just above.
    to->Assign(from);
    EXPECT_EQ(to->ImageIndex(), 12);
    EXPECT_EQ(to->ConditionType, pcEqual);
    EXPECT_EQ(to->ConditionKey, "");
    EXPECT_EQ(to->ConditionValue, "");
    EXPECT_EQ(to->ConditionKey2, "TYPE_ID");
    to->SetImageIndex(13);
    // Going from 12 to 13 on the target calls the handler set on the source. The copy of 12 did
    // not call it, or the count would be 2.
    EXPECT_EQ(notices, 1) << "OnChange is copied";
}

TEST(QelDragDropButtons, CollectionsRefuseForeignSourcesAndKeepTheirItems)
{
    TQelDDButtons catalogue;
    TQelDragDropButton *button =
        AddEntry(catalogue.QelDragDropButtons(), {"Category", pmeFOLDER, 1, {pmePROJECT}});
    TDropItems &drops = button->DragDropRules().DropItems();
    TQelDragDropIconRules &icons = button->QelDragDropIconRules();
    icons.Add()->SetImageIndex(3);

    // Three kinds of wrong source are refused: another collection class, null, and an item of
    // another class. The checks after them show that the refusal comes before anything is cleared,
    // so a failed copy loses no items.
    EXPECT_THROW(drops.Assign(&icons), EConvertError);
    EXPECT_THROW(button->SetDragDropRules(nullptr), EConvertError);
    EXPECT_THROW(button->Assign(icons.GetItem(0)), EConvertError);
    ASSERT_EQ(drops.Count(), 1);
    EXPECT_EQ(drops.GetItem(0)->ElementType(), pmePROJECT);
    EXPECT_EQ(button->DragDropRules().ElementType(), pmeFOLDER);

    // A copy that cleared first and then read the source would empty the collection here, so
    // copying onto itself has to be recognised.
    drops.Assign(&drops);
    EXPECT_EQ(drops.Count(), 1) << "copying a collection onto itself keeps it";
    catalogue.SetQelDragDropButtons(&catalogue.QelDragDropButtons());
    EXPECT_EQ(catalogue.QelDragDropButtons().Count(), 1);
    // The same pointer as before: the entry was kept and not recreated, so pointers to it remain
    // usable.
    EXPECT_EQ(catalogue.QelDragDropButtons().GetItem(0), button);
}

TEST(QelDragDropButtons, DropItemsShowTheEnumerationName)
{
    // The collection also works without an owner, which lets it be tested apart from any button.
    TDropItems items(nullptr);
    TDropItem *item = items.Add();
    EXPECT_EQ(item->DisplayName(), "pmeNONE");
    item->SetElementType(pmePROJECT);
    // The display name is worked out from the current element type, so it changes with the type
    // and needs no update of its own.
    EXPECT_EQ(item->DisplayName(), "pmePROJECT");
    item->SetElementType(pmeWORKITEM);
    EXPECT_EQ(item->DisplayName(), "pmeWORKITEM");
    EXPECT_TRUE(items.Contains(pmeWORKITEM));
    // Contains looks at the types the items have now. The single item was pmePROJECT a moment ago
    // and no longer counts as one.
    EXPECT_FALSE(items.Contains(pmePROJECT));
}

} // namespace
