/*
 * Covers the menus a catalogue makes from the drop items of its entries. Each drop type is looked
 * up among the catalogue's entries for a caption and an image index; the answers either form a new
 * menu or go on top of an existing one. Assigning or loading a whole set of entries runs the same
 * step for each entry that has drop items. The image list has to be set before that, since without
 * one the items get no image. The last test follows a link that reads a catalogue and lets go when
 * it is freed.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "platform/window/Translation.h"
#include "tests/ui/buttons/CatalogueFixture.h"
#include "ui/buttons/QelDragDropButtons.h"

using namespace cataloguetest;

namespace
{

// A catalogue like the complex-WBS one, with images 24 x 18.
class DropMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests address these entries by position. Entry 0 has four drop types, one of them
        // pmeNONE and one, pmeRISK, that no entry describes; entry 1 has none.
        Fill(catalogue.QelDragDropButtons(),
             {
                 {"Category", pmeFOLDER, 10, {pmePROJECT, pmeNONE, pmeRISK, pmeFOLDER}},
                 {"Complex WBS", pmePROJECT, 104},
                 {"Linked category", pmeFOLDER, 55, {}, pmstMVR_FOLDER},
                 {"Task", pmeTASK, 20, {pmeTASK}, pmstXW_WBS_TASK},
             });
        // 120 images make the highest index in use, 104, a valid one.
        for (int i = 0; i < 120; ++i)
            images.Add(QPixmap(24, 18));
    }

    TQelDDButtons catalogue;
    TImageList images{nullptr, 24, 18};
};

TEST_F(DropMenu, LookupAnswersSkipUnknownOrTheFirstEntryOfTheType)
{
    catalogue.ImageList = &images;
    struct Case {
        const char *name;
        TQelElementType type;
        int image;
        QString caption;
    } cases[] = {
        {"none is skipped", pmeNONE, QelDropTypeSkip, ""},
        {"no entry describes it", pmeRISK, QelDropTypeUnknown, ""},
        {"first entry, sub-type not compared", pmeFOLDER, 10, "Category"},
        {"entry under a sub-type", pmeTASK, 20, "Task"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two entries have the type pmeFOLDER. The lookup ignores the sub-type and takes the
        // first, so the answer is image 10 and not 55.
        const TQelDropTypeLook look = catalogue.LookupDropType(c.type);
        EXPECT_EQ(look.ImageIndex, c.image);
        EXPECT_EQ(look.Caption, c.caption);
    }
    catalogue.ImageList = nullptr;
    // Without an image list the index is withheld as -1, although the entry has 104; the caption
    // is still found.
    EXPECT_EQ(catalogue.LookupDropType(pmePROJECT).ImageIndex, -1);
    EXPECT_EQ(catalogue.LookupDropType(pmePROJECT).Caption, "Complex WBS");
}

TEST_F(DropMenu, BuiltMenuListsTheDropTypesInOrder)
{
    catalogue.ImageList = &images;
    TPopupMenu *menu = catalogue.BuildDropMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Images(), &images);
    // Of the four drop types pmeNONE yields no item at all, while pmeRISK gets one with the
    // placeholder caption and index -1. Three items remain, in the order of the rules.
    EXPECT_EQ(MenuLook(*menu), QStringList({"Complex WBS:104", "Untitled:-1", "Category:10"}));
    const QList<TMenuItem *> items = menu->Items();
    // The object name holds the drop type, so an item captioned "Untitled" can still be told
    // apart.
    EXPECT_EQ(items[0]->objectName(), "pmePROJECT");
    EXPECT_EQ(items[1]->objectName(), "pmeRISK");
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_TRUE(items[1]->icon().isNull());

    EXPECT_EQ(catalogue.BuildDropMenu(1), nullptr) << "an entry without drop items has no menu";
}

TEST_F(DropMenu, WithoutImageListItemsCarryNoImage)
{
    TPopupMenu *menu = catalogue.BuildDropMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Images(), nullptr);
    EXPECT_EQ(MenuLook(*menu), QStringList({"Complex WBS:-1", "Untitled:-1", "Category:-1"}));
}

TEST_F(DropMenu, UnknownTypesShowTheTranslatedUntitled)
{
    // The first row describes the languages, one per column, and the second holds the text in
    // each. Choosing language 7 therefore selects the second column.
    Dictionary().LoadFromData("9;English;English;en-US\t7;German;Deutsch;de-DE\nUntitled\tUnbenannt\n");
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));
    TPopupMenu *menu = catalogue.BuildDropMenu(0);
    // Cleared before the assertions, because a failing ASSERT returns at once and would leave the
    // translation loaded for later tests. The caption has already been stored in the item.
    Dictionary().Clear();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Items()[1]->text(), "Unbenannt");
}

TEST_F(DropMenu, InsertedDropTypesStandReversedAboveTheMenusOwnItems)
{
    catalogue.ImageList = &images;
    TPopupMenu menu;
    menu.AddItem("Refresh", 2);
    menu.AddItem("Delete", 3);
    catalogue.InsertDropItems(&menu, 0);
    // The order is reversed as if each type were put at the very top in turn: Complex WBS first,
    // then Untitled above it, then Category above both.
    EXPECT_EQ(MenuLook(menu),
              QStringList({"Category:10", "Untitled:-1", "Complex WBS:104", "Refresh:2", "Delete:3"}));
    EXPECT_EQ(menu.Images(), nullptr) << "an existing menu keeps its own images";

    catalogue.InsertDropItems(&menu, 1); // no drop items: nothing
    catalogue.InsertDropItems(nullptr, 0);
    // Three inserted items plus the menu's own two make 5; neither of the last two calls adds
    // anything.
    EXPECT_EQ(menu.Items().size(), 5);
}

TEST_F(DropMenu, MenusBuiltByTheCatalogueDieWithIt)
{
    // QPointer turns null when its object is deleted, so the test can look at the menu after the
    // catalogue has gone.
    QPointer<TPopupMenu> menu;
    {
        TQelDDButtons local;
        Fill(local.QelDragDropButtons(), {{"Account", pmeSHAREDACCOUNT, 231, {pmePROJECT}}});
        menu = local.BuildDropMenu(0);
        ASSERT_FALSE(menu.isNull());
    }
    EXPECT_TRUE(menu.isNull());
}

TEST_F(DropMenu, AssigningEntriesEquipsEachWithItsDropMenu)
{
    TPopupMenu ownMenu;
    ownMenu.AddItem("Properties");
    TQelDDButtons source;
    TQelDragDropButtons &entries = source.QelDragDropButtons();
    Fill(entries, {
                      {"Category", pmeFOLDER, 10, {pmePROJECT, pmeFOLDER}},
                      {"Complex WBS", pmePROJECT, 104},
                      {"Account", pmeSHAREDACCOUNT, 231, {pmeFOLDER, pmeWORKITEM}},
                  });
    // This entry brings its own menu. Its drop types are inserted into that menu instead of into a
    // new one.
    entries.GetItem(2)->SetPopupMenu(&ownMenu);
    entries.GetItem(0)->QelDragDropIconRules().Add()->SetImageIndex(5);
    QList<QObject *> noticed;
    // The handler is copied along with the entry, so the sender noted here is the catalogue's copy
    // and not the source entry.
    entries.GetItem(0)->OnChange = [&](QObject *sender) { noticed << sender; };

    catalogue.ImageList = &images;
    catalogue.SetQelDragDropButtons(&entries);
    // Assigning replaces the contents of this collection and not the collection itself, so the
    // reference is still good for the last check.
    const TQelDragDropButtons &mine = catalogue.QelDragDropButtons();
    ASSERT_EQ(mine.Count(), 3);
    EXPECT_NE(mine.GetItem(0), entries.GetItem(0));

    TPopupMenu *built = mine.GetItem(0)->PopupMenu();
    ASSERT_NE(built, nullptr);
    // A newly built menu keeps the order of the drop types, unlike the insertion into an existing
    // menu below.
    EXPECT_EQ(MenuLook(*built), QStringList({"Complex WBS:104", "Category:10"}));
    EXPECT_EQ(noticed, QList<QObject *>({mine.GetItem(0)})) << "the copied handler hears the new menu";

    EXPECT_EQ(mine.GetItem(1)->PopupMenu(), nullptr);
    EXPECT_EQ(mine.GetItem(2)->PopupMenu(), &ownMenu);
    // The menu is shared by pointer, so the caller's own object is what changes. pmeWORKITEM has
    // no entry here and appears as Untitled.
    EXPECT_EQ(MenuLook(ownMenu), QStringList({"Untitled:-1", "Category:10", "Properties:-1"}));
    EXPECT_EQ(mine.GetItem(0)->QelDragDropIconRules().Count(), 0) << "icon rules are not copied";

    // The temporary catalogue lives until the end of this statement, long enough for its empty
    // collection to be copied. Assigning it empties the catalogue.
    catalogue.SetQelDragDropButtons(&TQelDDButtons().QelDragDropButtons());
    EXPECT_EQ(mine.Count(), 0);
}

TEST(QelDDButtonsLoad, ConfigurationDataBecomesEntriesWithTheirDropMenus)
{
    TQelDDButtons catalogue;
    TImageList images(nullptr, 24, 18);
    // 105 images make 104 the last valid index, just enough for the Complex WBS entry.
    for (int i = 0; i < 105; ++i)
        images.Add(QPixmap(24, 18));
    catalogue.ImageList = &images;
    // Loading has to replace this entry, which leaves a count of 4 and not 5.
    Fill(catalogue.QelDragDropButtons(), {{"Replaced", pmeTASK}});
    catalogue.LoadButtons({
        {"Category", pmeFOLDER, 10, true, true, {pmePROJECT, pmeFOLDER}},
        {"Complex WBS", pmePROJECT, 104, true},
        {"ROOT", pmeCUSTOM, 17, false, false, {}, true},
        {"Linked task", pmeTASK, 3, false, false, {}, false, pmstXW_WBS_TASK, "A linked task"},
    });
    const TQelDragDropButtons &buttons = catalogue.QelDragDropButtons();
    ASSERT_EQ(buttons.Count(), 4);

    const TQelDragDropButton *category = buttons.FindByElementType(pmeFOLDER, pmstNONE);
    ASSERT_EQ(category, buttons.GetItem(0));
    EXPECT_EQ(category->Text(), "Category");
    EXPECT_EQ(category->ImageIndex(), 10);
    EXPECT_TRUE(category->IsDeletable());
    EXPECT_FALSE(category->IsDeletableProject());
    EXPECT_TRUE(category->DragDropRules().AllowRootCreation());
    ASSERT_NE(category->PopupMenu(), nullptr);
    EXPECT_EQ(MenuLook(*category->PopupMenu()), QStringList({"Complex WBS:104", "Category:10"}));

    // This search compares type and sub-type together, unlike the lookup for drop menus.
    const TQelDragDropButton *root = buttons.FindByElementType(pmeCUSTOM, pmstNONE);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Hidden());
    EXPECT_FALSE(root->IsDeletable());
    EXPECT_EQ(root->PopupMenu(), nullptr);

    const TQelDragDropButton *task = buttons.FindByElementType(pmeTASK, pmstXW_WBS_TASK);
    ASSERT_NE(task, nullptr) << "the sub-type survives the copy into the catalogue";
    EXPECT_EQ(task->ToolTip(), "A linked task");
    // The loaded task has another sub-type and the replaced entry is gone, so a plain pmeTASK
    // finds nothing.
    EXPECT_EQ(buttons.FindByElementType(pmeTASK, pmstNONE), nullptr);
}

TEST(QelDDButtonsLink, ReadsTheLinkedCatalogueAndPassesItsChangeOn)
{
    TQelDDButtonsLink link;
    EXPECT_EQ(link.ButtonCount(), 0);
    // With no catalogue linked any index gives null, even a negative one. Once linked, an index
    // past the end throws instead.
    EXPECT_EQ(link.GetButton(0), nullptr);
    EXPECT_EQ(link.GetButton(-1), nullptr);
    QList<QObject *> senders;
    link.OnChange = [&](QObject *sender) { senders << sender; };
    link.Changed();

    auto catalogue = std::make_unique<TQelDDButtons>();
    Fill(catalogue->QelDragDropButtons(), {{"Queue", pmeQUEUE, 9}, {"Group", pmeGROUP, 3}});
    link.SetButtons(catalogue.get());
    EXPECT_EQ(link.Buttons(), catalogue.get());
    EXPECT_EQ(link.ButtonCount(), 2);
    EXPECT_EQ(link.GetButton(1)->Text(), "Group");
    EXPECT_THROW(link.GetButton(2), EListError);
    link.Changed();
    // Linking itself raises no change: the two senders come from the two explicit calls, null
    // while unlinked and the catalogue afterwards.
    EXPECT_EQ(senders, QList<QObject *>({nullptr, catalogue.get()}));

    // The link does not own the catalogue and has to notice its destruction, or the next read
    // would go through a dead pointer.
    catalogue.reset();
    EXPECT_EQ(link.ButtonCount(), 0) << "a freed catalogue is no longer linked";
    EXPECT_EQ(link.GetButton(0), nullptr);
}

} // namespace
