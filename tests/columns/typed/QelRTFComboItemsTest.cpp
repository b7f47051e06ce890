/*
 * Checks a collection of combo items, the component that owns it, and the change notices passing
 * between them. The handler is set on the collection, which hands it on to its items; an item then
 * reports its own caption or image change, and the collection reports adds and deletes with a null
 * item. Notices are held back during a bulk update and while the owning component is loading.
 * Since adding an item fires the handler as well, the tests clear their recorded calls before the
 * step they measure. Copying is covered for single items and for whole collections, and the image
 * list as a reference the component does not own.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>

#include "columns/typed/QelRTFComboItems.h"

namespace
{

// One handler call as received. A null item means that the collection as a whole changed,
// otherwise it names the item that was written.
struct ChangeCall {
    QObject *sender;
    TRTFComboItem *item;
};

// A combo-items component whose collection records every change handler call.
struct RecordingItems {
    TQelComboItems component;
    QList<ChangeCall> calls;

    RecordingItems()
    {
        // The handler is in place before a test adds its first item, so new items receive it as
        // they are created. It captures this, so a recorder has to stay at the address where it
        // was built.
        component.RTFComboItems()->SetOnChange([this](QObject *sender, TRTFComboItem *item) {
            calls.append({sender, item});
        });
    }
    TRTFComboItems *items() { return component.RTFComboItems(); }
};

// An item of another class in a collection of its own.
class OtherItem : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;
};

} // namespace

// A new item takes its caption from its position in the count and starts with fixed defaults for
// the rest. The security fields do not share a single default: bytes 2 and 4 start as
// NonSecureData, the others as NONE.
TEST(RTFComboItem, NewItemsAreNumberedByCountAndCarryTheKeyedControlDefaults)
{
    TQelComboItems component;
    TRTFComboItems *items = component.RTFComboItems();
    items->Add();
    items->Add();
    TRTFComboItem *third = items->Add();

    EXPECT_EQ(third->Caption(), "QelRTFComboItem3");
    EXPECT_EQ(third->GetDisplayName(), "QelRTFComboItem3");
    EXPECT_EQ(third->ImageIndex(), -1);
    EXPECT_EQ(third->QelBroker(), pebNONE);
    EXPECT_TRUE(third->QelKey().isEmpty());
    EXPECT_TRUE(third->QelSecondKey().isEmpty());
    EXPECT_EQ(third->QelSecondKeyInt(), 0);
    EXPECT_EQ(third->SecurID(), 0);
    EXPECT_EQ(third->SecureReadByte1, soB1_NONE);
    EXPECT_EQ(third->SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(third->SecureWriteByte3, soB3_NONE);
    EXPECT_EQ(third->SecureWriteByte4, soB4_NonSecureData);
    EXPECT_EQ(third->SecureReadByte5, soB5_NONE);
    EXPECT_EQ(third->SecureWriteByte6, soB6_NONE);
    EXPECT_EQ(third->SecureWriteByte7, soB7_NONE);
    EXPECT_EQ(third->SecureWriteByte8, soB8_NONE);
    // The numeric values are checked beside the names, so renumbering an enumerator fails here
    // even if the defaults still use the same names.
    EXPECT_EQ(int(third->SecureReadByte1), 31);
    EXPECT_EQ(int(third->SecureReadByte2), 7);
    EXPECT_EQ(int(third->SecureWriteByte4), 0);

    // The number is the count once the item is in, not a running counter.
    items->Delete(0);
    // Deleting the first of three leaves two, so the next item is again number 3 and its caption
    // equals that of an item already there. Captions therefore cannot serve as unique keys.
    EXPECT_EQ(items->Add()->Caption(), "QelRTFComboItem3");
    EXPECT_EQ(items->Items(0)->Caption(), "QelRTFComboItem2");
    // An index past the end or below zero gives null instead of raising.
    EXPECT_EQ(items->Items(3), nullptr);
    EXPECT_EQ(items->Items(-1), nullptr);
}

// The order of the property declarations is part of what is tested, so moving one in the class
// breaks this test.
TEST(RTFComboItem, PublishesItsPropertiesInDeclarationOrder)
{
    const QStringList expected = {
        "Caption",          "QelBroker",       "QelKey",           "QelSecondKey",     "QelSecondKeyInt",
        "SecurID",          "ImageIndex",      "SecureReadByte1",  "SecureReadByte2",  "SecureWriteByte3",
        "SecureWriteByte4", "SecureReadByte5", "SecureWriteByte6", "SecureWriteByte7", "SecureWriteByte8"};
    const QMetaObject &meta = TRTFComboItem::staticMetaObject;
    QStringList published;
    // Starting at propertyOffset leaves out the properties inherited from the base classes.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        published << QString::fromLatin1(meta.property(i).name());
    EXPECT_EQ(published, expected);

    // A form reader sets them by name.
    TQelComboItems component;
    TRTFComboItem *item = component.RTFComboItems()->Add();
    // For QObject, setProperty returns false when the name is not a declared property or the value
    // cannot be converted, so a true result shows that the write went through the declared
    // property.
    ASSERT_TRUE(item->setProperty("Caption", QStringLiteral("Notes")));
    ASSERT_TRUE(item->setProperty("QelKey", QStringLiteral("RTF_1")));
    ASSERT_TRUE(item->setProperty("SecureWriteByte6", QVariant::fromValue(soB6_CAN_EDIT_COST_SEC)));
    EXPECT_EQ(item->Caption(), "Notes");
    EXPECT_EQ(item->QelKey(), "RTF_1");
    EXPECT_EQ(item->SecureWriteByte6, soB6_CAN_EDIT_COST_SEC);
}

// Only caption and image writes notify, and only if the value differs from the current one. The
// two unchanged cases rely on the defaults of a first item, the caption "QelRTFComboItem1" and the
// image index -1.
TEST(RTFComboItem, CaptionAndImageWritesFireTheHandlerOnlyForANewValue)
{
    struct Case {
        const char *name;
        std::function<void(TRTFComboItem *)> write;
        int calls;
    };
    const Case cases[] = {
        {"same caption", [](TRTFComboItem *i) { i->SetCaption("QelRTFComboItem1"); }, 0},
        {"other caption", [](TRTFComboItem *i) { i->SetCaption("Description"); }, 1},
        {"same image", [](TRTFComboItem *i) { i->SetImageIndex(-1); }, 0},
        {"other image", [](TRTFComboItem *i) { i->SetImageIndex(4); }, 1},
        {"key", [](TRTFComboItem *i) { i->SetQelKey("RTF_2"); }, 0},
        {"broker", [](TRTFComboItem *i) { i->SetQelBroker(pebPROJECT); }, 0},
        {"second key", [](TRTFComboItem *i) { i->SetQelSecondKeyInt(3); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingItems rec;
        TRTFComboItem *item = rec.items()->Add();
        rec.calls.clear(); // the add itself reports a change of the whole collection
        c.write(item);
        // This has to stop the case on a mismatch, because the lines below index the first
        // recorded call.
        ASSERT_EQ(rec.calls.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(rec.calls[0].sender, rec.items());
            EXPECT_EQ(rec.calls[0].item, item);
        }
    }
}

TEST(RTFComboItems, HandlerReachesEveryItemAndReportsWholeCollectionChanges)
{
    TQelComboItems component;
    TRTFComboItems *items = component.RTFComboItems();
    TRTFComboItem *before = items->Add();
    EXPECT_FALSE(before->OnChange); // unassigned at creation

    QList<ChangeCall> calls;
    // Setting the handler must also reach the item added earlier, which had none; the caption
    // written to it below proves that.
    items->SetOnChange([&](QObject *sender, TRTFComboItem *item) { calls.append({sender, item}); });
    TRTFComboItem *after = items->Add(); // copied from the collection
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].item, nullptr);

    calls.clear();
    before->SetCaption("First");
    after->SetCaption("Second");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].item, before);
    EXPECT_EQ(calls[1].item, after);

    calls.clear();
    // The delete reports once, straight away. The two adds inside the update are held back, so the
    // count is still 1 before EndUpdate and 2 after it: both adds are merged into one notice with
    // a null item.
    items->Delete(0);
    items->BeginUpdate();
    items->Add();
    items->Add();
    EXPECT_TRUE(calls.size() == 1 && calls[0].item == nullptr);
    items->EndUpdate();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].item, nullptr);

    // Clearing the handler silences collection and items alike.
    calls.clear();
    items->SetOnChange({});
    after->SetCaption("Third");
    items->Add();
    EXPECT_TRUE(calls.isEmpty());
}

TEST(RTFComboItems, ItemsReadFromAFormFireNoHandlerUntilTheFormHasLoaded)
{
    RecordingItems rec;
    {
        // The scope keeps the component loading until the inner block closes. EndReading ends only
        // the reading phase, so writes after it are still silent, though their values are stored.
        TComponentLoadScope loading(&rec.component);
        TRTFComboItem *item = rec.items()->Add();
        rec.calls.clear();
        item->setProperty("Caption", QStringLiteral("Risks"));
        item->setProperty("ImageIndex", 2);
        rec.component.EndReading(); // still loading until Loaded
        item->SetCaption("Issues");
        EXPECT_TRUE(rec.calls.isEmpty());
        EXPECT_EQ(item->Caption(), "Issues");
        EXPECT_EQ(item->ImageIndex(), 2);
    }
    EXPECT_FALSE(rec.component.IsLoading());
    rec.items()->Items(0)->SetCaption("Actions");
    // A single call also shows that the changes made during loading are not replayed once it has
    // finished.
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_EQ(rec.calls[0].item, rec.items()->Items(0));
}

TEST(RTFComboItem, AssignTakesEveryValueOfAnotherComboItemOnly)
{
    RecordingItems rec;
    TQelComboItems sourceComponent;
    // Each value is moved away from the default of a new item, so a field left out of Assign would
    // show up as a mismatch below.
    TRTFComboItem *source = sourceComponent.RTFComboItems()->Add();
    source->SetCaption("Scope");
    source->SetQelBroker(pebTASK);
    source->SetQelKey("RTF_3");
    source->SetQelSecondKey("DESC");
    source->SetQelSecondKeyInt(9);
    source->SetSecurID(42);
    source->SetImageIndex(5);
    source->SecureReadByte1 = soB1_PRJ_CALENDAR_VIEW_SEC;
    source->SecureReadByte2 = soB2_RANK_VIEW_SEC;
    source->SecureWriteByte3 = soB3_CAN_EDIT_STATE;
    source->SecureWriteByte4 = soB4_CAN_SYNC_FINANCIAL_SEC;
    source->SecureReadByte5 = soB5_CAN_VIEW_COST_SEC;
    source->SecureWriteByte6 = soB6_CAN_EDIT_COST_SEC;
    source->SecureWriteByte7 = soB7_CAN_RENAME_ITEM_SEC;
    source->SecureWriteByte8 = soB8_NonSecureData;

    TRTFComboItem *item = rec.items()->Add();
    rec.calls.clear();
    // The target has a handler, so copying fires for the two notifying properties and stays silent
    // for the other thirteen.
    item->Assign(source);
    EXPECT_EQ(item->Caption(), "Scope");
    EXPECT_EQ(item->QelBroker(), pebTASK);
    EXPECT_EQ(item->QelKey(), "RTF_3");
    EXPECT_EQ(item->QelSecondKey(), "DESC");
    EXPECT_EQ(item->QelSecondKeyInt(), 9);
    EXPECT_EQ(item->SecurID(), 42);
    EXPECT_EQ(item->ImageIndex(), 5);
    EXPECT_EQ(item->SecureReadByte1, soB1_PRJ_CALENDAR_VIEW_SEC);
    EXPECT_EQ(item->SecureReadByte2, soB2_RANK_VIEW_SEC);
    EXPECT_EQ(item->SecureWriteByte3, soB3_CAN_EDIT_STATE);
    EXPECT_EQ(item->SecureWriteByte4, soB4_CAN_SYNC_FINANCIAL_SEC);
    EXPECT_EQ(item->SecureReadByte5, soB5_CAN_VIEW_COST_SEC);
    EXPECT_EQ(item->SecureWriteByte6, soB6_CAN_EDIT_COST_SEC);
    EXPECT_EQ(item->SecureWriteByte7, soB7_CAN_RENAME_ITEM_SEC);
    EXPECT_EQ(item->SecureWriteByte8, soB8_NonSecureData);
    EXPECT_EQ(rec.calls.size(), 2); // caption and image go through their writes

    // An item of another class changes nothing and raises nothing.
    TCollection others(nullptr, [](TCollection *c) { return std::make_unique<OtherItem>(c); });
    TCollectionItem *other = others.Add();
    // This is the second item in its collection, hence the caption ending in 2 expected below.
    // Assigning a foreign item or null must leave this default state as it is.
    TRTFComboItem *untouched = rec.items()->Add();
    rec.calls.clear();
    EXPECT_NO_THROW(untouched->Assign(other));
    EXPECT_NO_THROW(untouched->Assign(nullptr));
    EXPECT_EQ(untouched->Caption(), "QelRTFComboItem2");
    EXPECT_EQ(untouched->ImageIndex(), -1);
    EXPECT_EQ(untouched->QelKey(), "");
    EXPECT_EQ(untouched->SecureReadByte1, soB1_NONE);
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST(QelComboItems, OwnsItsCollectionAndCopiesAssignedOnes)
{
    TQelComboItems shared;
    TRTFComboItems *items = shared.RTFComboItems();
    EXPECT_EQ(items->Owner(), &shared);
    EXPECT_EQ(items->GetOwner(), &shared);
    EXPECT_EQ(items->Count(), 0);
    EXPECT_FALSE(items->OnChange());

    int componentChanges = 0;
    shared.OnChange = [&](QObject *) { ++componentChanges; };

    TQelComboItems source;
    source.RTFComboItems()->Add()->SetCaption("Summary");
    source.RTFComboItems()->Add()->SetQelKey("RTF_7");
    // Writing the property copies the items into the existing collection rather than replacing the
    // pointer, so a collection pointer obtained earlier stays valid. The copies are independent:
    // changing the source caption afterwards does not reach them.
    ASSERT_TRUE(shared.setProperty("RTFComboItems", QVariant::fromValue(source.RTFComboItems())));
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(shared.RTFComboItems(), items); // same collection, new items
    EXPECT_EQ(items->Items(0)->Caption(), "Summary");
    EXPECT_EQ(items->Items(1)->QelKey(), "RTF_7");
    EXPECT_NE(items->Items(0), source.RTFComboItems()->Items(0));
    source.RTFComboItems()->Items(0)->SetCaption("Changed");
    EXPECT_EQ(items->Items(0)->Caption(), "Summary");
    items->Items(1)->SetCaption("Scope");
    items->Delete(0);
    EXPECT_EQ(componentChanges, 0); // kept for the forms, never fired by the component
}

TEST(QelComboItems, ImageListIsAReferenceThatReadsNoneOnceFreed)
{
    // The list is declared outside the inner block so that it outlives the first component.
    // Reading its count after that component is gone shows that the component's destruction left
    // it alone.
    auto images = std::make_unique<TImageList>();
    {
        TQelComboItems component;
        component.SetImageList(images.get());
        EXPECT_EQ(component.ImageList(), images.get());
    }
    EXPECT_EQ(images->Count(), 0); // still alive: the component never owned it

    TQelComboItems component;
    component.SetImageList(images.get());
    // Here the list goes first, and the component must notice and answer null instead of keeping a
    // dangling pointer.
    images.reset();
    EXPECT_EQ(component.ImageList(), nullptr);
}
