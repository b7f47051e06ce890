/*
 * Checks the dialog in which portlets and inspector fields are taken out of a layout and put back.
 * The tests build a layout control, switch its customising mode on, fetch the dialog the control
 * opened, then drive the dialog's handlers directly and compare the list texts. Portlets count as
 * available while they have no parent, so reparenting an item moves it between the layout and the
 * lists. The field tests share a fixture that installs global custom field definitions before the
 * dialog opens and frees them in TearDown. Cursor position is injected through a callback, so the
 * closing rules do not depend on the real mouse.
 */
#include "treelist/portlets/QelLayoutCustomizeForm.h"

#include "columns/QelCustomFields.h"
#include "columns/inspector/QelInspectorRows.h"
#include "core/QelConstant.h"
#include "core/QelElementUtils.h"
#include "platform/controls/ImageList.h"
#include "treelist/portlets/QelDxLayoutControl.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Takes the texts in display order, so a comparison with the result checks the sorting as well as
// the membership.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Makes a portlet that is not in the layout yet: the null parent is what puts it in the dialog's
// lists. The custom flag sends it to lbCustomItems instead of lbItems.
TdxLayoutItem *portlet(TQelDxLayoutControl &control, const QString &name, const QString &caption,
                       int groupIndex, bool custom = false)
{
    TdxLayoutItem *item = control.CreateItem(nullptr, name);
    item->Caption = caption;
    item->GroupIndex = groupIndex;
    item->CustomPortlet = custom;
    return item;
}

// Makes an unplaced group. Items belong to its row through an equal GroupIndex, not through a
// parent link.
TdxLayoutGroup *group(TQelDxLayoutControl &control, const QString &name, const QString &caption,
                      int groupIndex)
{
    TdxLayoutGroup *g = control.CreateGroup(nullptr, name);
    g->Caption = caption;
    g->GroupIndex = groupIndex;
    return g;
}

} // namespace

// Sorting goes by group index first: Risks and Tasks share index 0 and are ordered by caption, and
// Budget follows with index 1. The ampersand in "&Tasks" is a keyboard mnemonic and must not reach
// the list text.
TEST(PortletCustomizeForm, ListsAreOrderedByGroupIndexThenCaption)
{
    TQelDxLayoutControl control;
    portlet(control, "lciTasks", "&Tasks", 0);
    portlet(control, "lciBudget", "Budget", 1);
    portlet(control, "lciRisks", "Risks", 0);
    portlet(control, "lciMine", "Mine", 0, true);
    // This item has the root as parent, so it counts as placed and must be missing from both lists
    // at first.
    control.CreateItem(control.Root(), "lciPlaced")->Caption = "Placed";
    control.SetCustomizing(true);
    TQelLayoutCustomizeForm *form = control.PortletCustomizeForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Customize portlets");
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Risks", "Tasks", "Budget"}));
    EXPECT_EQ(rows(form->lbCustomItems), QStringList{"Mine"});
    // No custom fields for the page: only the portlets page.
    EXPECT_TRUE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshItems)));
    // The page stays hidden although lbCustomItems already holds "Mine": the list contents do not
    // decide which tabs are visible.
    EXPECT_FALSE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshCustomPortlets)));
    EXPECT_FALSE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshCustomFields)));
    EXPECT_FALSE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshGroups)));

    // A portlet taken out of the layout shows up selected on its page.
    control.FindItem("lciPlaced")->SetParent(nullptr);
    // The lists follow parent changes while the dialog is open; no call from the test refreshes
    // them. "Placed" was given no group index and sorts before Risks.
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Placed", "Risks", "Tasks", "Budget"}));
    EXPECT_EQ(form->lbItems->currentItem()->text(), "Placed");
    EXPECT_EQ(form->pcmain->currentWidget(), form->tshItems);
    // One put back leaves the list.
    control.FindItem("lciRisks")->SetParent(control.Root());
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Placed", "Tasks", "Budget"}));
}

// With items shown in groups the list starts with the group rows alone, and a click on a group row
// inserts or removes its items below it. Row numbers therefore shift after a click, and the
// numbers passed to click depend on the state the previous one left.
TEST(PortletCustomizeForm, GroupRowsOpenAndCloseTheirItems)
{
    TQelDxLayoutControl control;
    control.QelShowItemsInGroups = true;
    group(control, "grpPlan", "Plan", 0);
    group(control, "grpMoney", "Money", 1);
    group(control, "grpEmpty", "Empty", 2);
    portlet(control, "lciTasks", "Tasks", 0);
    portlet(control, "lciRisks", "Risks", 0);
    portlet(control, "lciBudget", "Budget", 1);
    // Shares index 2 with the group Empty but sits in the layout, so that group has nothing to
    // list when it is opened.
    control.CreateItem(control.Root(), "lciPlaced")->GroupIndex = 2;
    control.SetCustomizing(true);
    TQelLayoutCustomizeForm *form = control.PortletCustomizeForm();
    ASSERT_EQ(rows(form->lbItems), (QStringList{"Plan", "Money", "Empty"}));

    // Calls the click handler by hand after selecting the row, because setCurrentRow alone is no
    // click.
    const auto click = [&](int row) {
        form->lbItems->setCurrentRow(row);
        form->lbItemsClick(form->lbItems);
    };
    click(0);
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Plan", "Risks", "Tasks", "Money", "Empty"}));
    // Row 3 is Money now: opening Plan put Risks and Tasks at rows 1 and 2.
    click(3);
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Plan", "Risks", "Tasks", "Money", "Budget", "Empty"}));
    // Closing Plan removes just its own two rows. Money stays open and moves up to row 1, with
    // Budget at row 2 and Empty at row 3.
    click(0);
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Plan", "Money", "Budget", "Empty"}));
    click(3); // its only item is placed
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Plan", "Money", "Budget", "Empty"}));
    click(2); // an item row does nothing
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Plan", "Money", "Budget", "Empty"}));
}

// CanDrag is checked when the drag starts. A refused start leaves no dragged item, so a drop that
// follows has nothing to place.
TEST(PortletCustomizeForm, APortletThatMayNotBeDraggedStaysInTheList)
{
    TQelDxLayoutControl control;
    TdxLayoutItem *fixed = portlet(control, "lciFixed", "Fixed", 0);
    fixed->CanDrag = false;
    portlet(control, "lciFree", "Free", 0);
    control.SetCustomizing(true);
    TQelLayoutCustomizeForm *form = control.PortletCustomizeForm();
    // A second wrapper round the dialog's list, used to start drags without mouse events. It works
    // on the list's current row, which is why the row is selected before each StartItemDrag.
    TdxLayoutCustomizeListBox box(form->lbItems, &control);
    form->lbItems->setCurrentRow(0);
    // Both captions are in group 0, so "Fixed" sorts to row 0. RowItem maps the row back to its
    // layout item and makes sure the right one is tested.
    ASSERT_EQ(TQelLayoutCustomizeForm::RowItem(form->lbItems->currentItem()), fixed);
    EXPECT_FALSE(box.StartItemDrag());
    // No drag is running here, so the call must change neither the layout nor the list.
    control.DropDraggedItem(control.Root(), 0);
    EXPECT_EQ(rows(form->lbItems), (QStringList{"Fixed", "Free"}));

    form->lbItems->setCurrentRow(1);
    EXPECT_TRUE(box.StartItemDrag());
    // A portlet on its way is nothing an inspector takes from the dialog.
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    // A null result tells an inspector to ignore the drag. A drag from the custom field list gives
    // the dialog instead, as the fixture test for dropped custom fields shows.
    EXPECT_EQ(CustomizeDialogOfDrag(TDragManager::Instance().DragObject()), nullptr);
    // The drop gives "Free" the root as parent, which takes it off the list. It also ends the drag
    // that would otherwise stay active in the shared drag manager.
    control.DropDraggedItem(control.Root(), 0);
    EXPECT_EQ(rows(form->lbItems), QStringList{"Fixed"});
}

// The dialog may close when the cursor is over the dialog or away from both windows, but not over
// the layout, where the user is still arranging portlets. Its bounds outlive the closed dialog and
// are given to the next one.
TEST(PortletCustomizeForm, BoundsAreRememberedAndTheCursorDecidesTheClose)
{
    TQelDxLayoutControl control;
    control.setGeometry(100, 100, 400, 300);
    control.show();
    control.SetCustomizing(true);
    TQelLayoutCustomizeForm *form = control.PortletCustomizeForm();
    // The layout spans x 100 to 499 and the dialog x 700 to 999, so they do not overlap and a
    // cursor position belongs to one of them at most.
    const QRect moved(700, 120, 300, 350);
    form->setGeometry(moved);

    form->CursorPos = [&] { return control.mapToGlobal(QPoint(10, 10)); };
    EXPECT_FALSE(form->FormCloseQuery());
    // Leaving the layout asks for a close as well. Events are processed before the check so that a
    // close that was merely queued would show up.
    control.LayoutExit(&control);
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.IsCustomizing());
    form->CursorPos = [&] { return form->geometry().center(); };
    EXPECT_TRUE(form->FormCloseQuery());
    // Maps to (50, 50) on the screen, outside the layout and the dialog.
    form->CursorPos = [&] { return control.mapToGlobal(QPoint(-50, -50)); };
    EXPECT_TRUE(form->FormCloseQuery());
    form->close();
    // Customising may end after close() has returned, so the test waits for it before opening the
    // next dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!control.IsCustomizing()); }));

    control.SetCustomizing(true);
    EXPECT_EQ(control.PortletCustomizeForm()->geometry(), moved);
    // Unmoved, the next one opens at the same place again.
    control.SetCustomizing(false);
    // The second round shows that a dialog which was not moved still saves the bounds it was
    // opened with, rather than falling back to a default.
    control.SetCustomizing(true);
    EXPECT_EQ(control.PortletCustomizeForm()->geometry(), moved);
}

// Checks the pure geometry functions for one row of 200 by 22 pixels, with no widget involved. The
// frame, text, icon and hit areas are compared for both reading directions.
TEST(PortletCustomizeForm, RowGeometry)
{
    const QRect row(0, 0, 200, 22);
    // Image width. It sets the icon steps and the indent per level: a field at level 2 has its box
    // at 4 + 2 * (16 + 1) = 38 and its text 4 further on, at 42.
    const int w = 16;
    // In the left-to-right item case the box runs from 4 to 196, so the first icon starts at 196 -
    // 16 = 180 and the second at 180 - 16 = 164. Items in groups move the left edge in by 11
    // pixels to 15, and the text goes along to 19. Mirrored, that indent is taken from the right:
    // the box keeps left 4 and width 181, and the text anchor is 4 + 181 - 4 = 181.
    const struct {
        const char *name;
        TQelCustomizeRowGeometry g;
        QRect box;
        // A point of (-1, -1) means the row has no such part: group rows have an image but no
        // icons, and item rows have icons but no image.
        QPoint text, image, icon1, icon2;
        // Built from two inclusive corners, so 163 to 194 is 32 pixels, the width of two images.
        // It is the same in cases that have no icons.
        QRect iconBox;
    } cases[] = {
        {"item",
         PortletRowGeometry(row, false, false, w, false),
         QRect(4, 2, 192, 18),
         {8, 4},
         {-1, -1},
         {180, 2},
         {164, 2},
         QRect(QPoint(163, 3), QPoint(194, 18))},
        {"item in groups",
         PortletRowGeometry(row, false, true, w, false),
         QRect(15, 2, 181, 18),
         {19, 4},
         {-1, -1},
         {180, 2},
         {164, 2},
         QRect(QPoint(163, 3), QPoint(194, 18))},
        {"group",
         PortletRowGeometry(row, true, true, w, false),
         QRect(4, 2, 192, 18),
         {26, 4},
         {7, 2},
         {-1, -1},
         {-1, -1},
         QRect(QPoint(163, 3), QPoint(194, 18))},
        {"item right to left",
         PortletRowGeometry(row, false, true, w, true),
         QRect(4, 2, 181, 18),
         {181, 4},
         {-1, -1},
         {5, 2},
         {22, 2},
         QRect(QPoint(5, 3), QPoint(36, 18))},
        {"group right to left",
         PortletRowGeometry(row, true, true, w, true),
         QRect(4, 2, 196, 18),
         {178, 4},
         {181, 2},
         {-1, -1},
         {-1, -1},
         QRect(QPoint(5, 3), QPoint(36, 18))},
        {"field",
         FieldsRowGeometry(row, 2, false, w, false),
         QRect(38, 2, 158, 18),
         {42, 4},
         {-1, -1},
         {-1, -1},
         {-1, -1},
         QRect(QPoint(163, 3), QPoint(194, 18))},
        {"inspector",
         FieldsRowGeometry(row, 0, true, w, false),
         QRect(4, 2, 192, 18),
         {24, 4},
         {7, 2},
         {-1, -1},
         {-1, -1},
         QRect(QPoint(163, 3), QPoint(194, 18))},
        {"Fields group right to left",
         FieldsRowGeometry(row, 1, true, w, true),
         QRect(4, 2, 179, 18),
         {163, 4},
         {164, 2},
         {-1, -1},
         {-1, -1},
         QRect(QPoint(5, 3), QPoint(36, 18))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.g.Box, c.box);
        EXPECT_EQ(c.g.Text, c.text);
        EXPECT_EQ(c.g.Image, c.image);
        EXPECT_EQ(c.g.IconImage1, c.icon1);
        EXPECT_EQ(c.g.IconImage2, c.icon2);
        EXPECT_EQ(c.g.IconBox, c.iconBox);
    }
}

namespace
{

// A page of a task with one portlet whose main inspector has rows R1 (mandatory) and R2, and the
// definitions: group Costs (0) with Cost A and Cost B, group Dates (1) with Start.
class PortletFields : public ::testing::Test
{
protected:
    // Order matters: the definitions must be installed before the dialog asks for them, and the
    // portlet must be in the layout before customising starts. SetPortletId comes last but one,
    // since it picks the folder by element type, and the page switch then finds its tab available.
    void SetUp() override
    {
        std::vector<std::pair<QString, TQelCustomFieldHolder>> folders(1);
        // The folder key has to come from the same element type that SetPortletId receives below.
        // With another type the dialog would find no custom fields.
        folders[0].first = GetCustomFieldFolderId(pmeTASK);
        // Headings and fields go into one flat list. A field belongs to the heading with the same
        // GroupIndex, and a heading is marked by both GroupHeading and Kind.
        const auto add = [&](const char *key, const char *caption, int group, bool heading) {
            auto f = std::make_unique<TQelCustomFieldData>();
            f->Key = key;
            f->Caption = caption;
            f->GroupIndex = group;
            f->GroupHeading = heading;
            f->Kind = heading ? TQelCustomFieldData::GroupHeadingKind : 0;
            f->SecurityLevel = 7;
            folders[0].second.push_back(std::move(f));
        };
        add("G0", "Costs", 0, true);
        add("CA", "Cost A", 0, false);
        add("CB", "Cost B", 0, false);
        add("G1", "Dates", 1, true);
        add("ST", "Start", 1, false);
        // Hands the definitions over to global storage, which is why TearDown has to free them
        // even when a test fails.
        SetCustomFieldDefinitions(std::move(folders));

        frame = new TQelCaptionedFrame(&control);
        inspector = new TQelInspector(frame);
        // Links the inspector to the frame's caption panel as its main one; its rows are what the
        // dialog lists under "Info".
        frame->QelCaptionPanel->SetMainInspector(inspector);
        for (const char *name : {"R1", "R2"}) {
            TdxInspectorRow *row = inspector->CreateRow<TQelInspectorTextRow>();
            row->SetName(name);
            row->SetCaption(QString(name) + " caption");
        }
        // The mandatory flag and the caption asterisk are set separately here, so that a test can
        // see both of them cleared.
        inspector->RowByName("R1")->IsMandatory = true;
        frame->QelCaptionPanel->SetCaptionAsterisk(true);
        // Placed under the root, unlike the portlets of the other tests: the fields page lists
        // portlets that are in the layout.
        TdxLayoutItem *item = control.CreateItem(control.Root(), "lciInfo");
        item->Caption = "Info";
        item->SetControl(frame);
        control.SetCustomizing(true);
        form = control.PortletCustomizeForm();
        form->SetPortletId(pmeTASK);
        form->pcmain->setCurrentWidget(form->tshCustomFields);
    }
    // Runs before the fixture's members are destroyed, so the control goes away with the
    // definitions already freed.
    void TearDown() override { FreeCustomFieldDefinitions(); }

    QStringList fields() const { return rows(form->lbxCustomFields); }
    // Looks the row up afresh, since opening a group shifts the rows below it. Gives -1 when the
    // text is not listed.
    int rowOf(const QString &text) const { return int(fields().indexOf(text)); }

    TQelDxLayoutControl control;
    TQelCaptionedFrame *frame;
    TQelInspector *inspector;
    TQelLayoutCustomizeForm *form;
};

} // namespace

// FieldsPageActive on the control follows the current page of the dialog. With everything closed
// the page shows one row per placed portlet and the custom fields root.
TEST_F(PortletFields, ThePagesShowForAnElementTypeWithCustomFields)
{
    EXPECT_TRUE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshCustomPortlets)));
    EXPECT_TRUE(form->pcmain->isTabVisible(form->pcmain->indexOf(form->tshCustomFields)));
    EXPECT_TRUE(control.FieldsPageActive);
    form->pcmain->setCurrentWidget(form->tshItems);
    EXPECT_FALSE(control.FieldsPageActive);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]"}));
}

// Opens and closes both kinds of entry on the fields page: a portlet, whose children are its
// hidden inspector rows, and the custom fields root, whose children are group headings with fields
// of their own.
TEST_F(PortletFields, InspectorEntriesAndGroupsOpenAndClose)
{
    inspector->RowByName("R1")->SetVisible(false);
    inspector->RowByName("R2")->SetVisible(false);
    form->lbxCustomFieldsClick(0);
    // Hidden rows are listed with the one created later on top, and the custom field groups come
    // out in the same reversed way.
    EXPECT_EQ(fields(), (QStringList{"Info", "R2 caption", "R1 caption", "[Custom Fields]"}));
    form->lbxCustomFieldsClick(0);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]"}));

    form->lbxCustomFieldsClick(1);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs"}));
    QList<int> asked;
    // Lets a handler veto single fields while a group is filled. The counter picks the third
    // question, which is Cost B in the order of the definitions: Costs, Cost A, Cost B, Dates,
    // Start.
    control.OnQelCanAddCustomField = [&](QObject *sender, int level, bool &canAdd) {
        EXPECT_EQ(sender, form);
        asked << level;
        canAdd = asked.size() != 3; // refuses Cost B
    };
    form->lbxCustomFieldsClick(rowOf("Costs"));
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs", "Cost A"}));
    // One question for each of the five definitions, headings and the closed group Dates included,
    // although just Cost A was added.
    EXPECT_EQ(asked.size(), 5);
    // Removed because the lambda refers to the local list, while the control lives on after the
    // test body.
    control.OnQelCanAddCustomField = nullptr;
    form->lbxCustomFieldsClick(rowOf("Dates"));
    // Cost B stays away although nothing refuses it any more: opening Dates does not fill the
    // already open group Costs again.
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Start", "Costs", "Cost A"}));
    form->lbxCustomFieldsClick(rowOf("Costs"));
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Start", "Costs"}));
    // Closing the root also removes the rows of the group Dates, which is still open inside it.
    form->lbxCustomFieldsClick(1);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]"}));
}

// Follows one field on a round trip: from the list to the inspector, where a row is created for
// it, and back, where that row is removed again.
TEST_F(PortletFields, ACustomFieldDroppedOnTheInspectorLeavesTheListAndComesBack)
{
    // One call opens the custom fields root and the group with index 0 together; Dates stays
    // closed.
    form->ToggleCustomFieldGroup(0, false);
    ASSERT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs", "Cost B", "Cost A"}));
    form->lbxCustomFields->setCurrentRow(rowOf("Cost A"));

    // The drag object knows just its source control. Which field is meant comes from the list's
    // current row, so the row must be selected before the drag handlers run.
    TDragControlObject fromList(form->lbxCustomFields);
    bool accept = false;
    form->lbxCustomFieldsDragOver(&fromList, accept);
    EXPECT_TRUE(accept);
    ASSERT_EQ(CustomizeDialogOfDrag(&fromList), static_cast<IQelLayoutCustomizeDialog *>(form));
    inspector->DragOver(&fromList, 1, 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    inspector->DragDrop(&fromList, 1, 1);
    // The inspector row has no name of its own choice: it is derived from the field definition, so
    // a lookup by key finds it again.
    TdxInspectorRow *row = inspector->RowByName(GetCustomFieldRowName(FindCustomFieldByKey("CA")));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Visible());
    EXPECT_EQ(control.FindCustomInspRow(row->Name()), row);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs", "Cost B"}));
    // A refill skips the field shown in the inspector.
    form->ToggleCustomFieldGroup(0, true);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs", "Cost B"}));

    // A heading is no field to drag.
    form->lbxCustomFields->setCurrentRow(rowOf("Costs"));
    // Reuses the same drag object with another current row, and the answer changes with the row.
    form->lbxCustomFieldsDragOver(&fromList, accept);
    EXPECT_FALSE(accept);

    TdxInspectorDragObject fromInspector(inspector, row);
    form->lbxCustomFieldsDragOver(&fromInspector, accept);
    EXPECT_TRUE(accept);
    form->lbxCustomFieldsDragDrop(&fromInspector);
    // A custom field's row is removed from the inspector altogether, whereas a built-in row such
    // as R1 is merely hidden. The row pointer must not be used after the drop.
    EXPECT_EQ(inspector->RowByName(GetCustomFieldRowName(FindCustomFieldByKey("CA"))), nullptr);
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]", "Dates", "Costs", "Cost B", "Cost A"}));
}

// Dropping a built-in row hides it and must clear its mandatory flag, or a field the user cannot
// see would still be required. R1 is the one mandatory row of the fixture, so the caption asterisk
// goes too.
TEST_F(PortletFields, AMandatoryRowDroppedOnTheListIsHiddenAndLosesItsFlag)
{
    TdxInspectorRow *r1 = inspector->RowByName("R1");
    TdxInspectorDragObject drag(inspector, r1);
    form->lbxCustomFieldsDragDrop(&drag);
    EXPECT_FALSE(r1->Visible());
    EXPECT_FALSE(r1->IsMandatory);
    EXPECT_FALSE(frame->QelCaptionPanel->CaptionAsterisk());
    // The drop also opens the Info entry, so the hidden row is visible in the list without a
    // click.
    EXPECT_EQ(fields(), (QStringList{"Info", "R1 caption", "[Custom Fields]"}));

    // Dragged back onto the inspector, the row shows again and leaves the list.
    form->lbxCustomFields->setCurrentRow(1);
    TDragControlObject fromList(form->lbxCustomFields);
    inspector->DragDrop(&fromList, 1, 1);
    EXPECT_TRUE(r1->Visible());
    EXPECT_EQ(fields(), (QStringList{"Info", "[Custom Fields]"}));
}

TEST(PortletCustomizeForm, RowsAreDrawnWithTheTextTheFormGives)
{
    TQelDxLayoutControl control;
    portlet(control, "lciTasks", "Tasks", 0);
    // The sender is the list, not the dialog, so a handler can tell the lists apart by object
    // name.
    control.OnQelDrawItem = [](QObject *sender, QString &text) { text = sender->objectName() + ": " + text; };
    control.SetCustomizing(true);
    TQelLayoutCustomizeForm *form = control.PortletCustomizeForm();
    auto *delegate = qobject_cast<TLayoutCustomizeRowDelegate *>(form->lbItems->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex index = form->lbItems->model()->index(0, 0);
    EXPECT_EQ(delegate->RowText(index), "lbItems: Tasks");
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, form->RowHeight());
    option.font = form->font();
    EXPECT_EQ(delegate->sizeHint(option, index).height(), form->RowHeight());

    QImage image(200, form->RowHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
    }
    // The box starts at x 4 and the text at x 8, so x 6 lies between the outline and the first
    // letter. Pixel (1, 6) below is outside the box and must have the window colour instead of the
    // white fill.
    EXPECT_EQ(image.pixelColor(6, 6), QColor(238, 237, 229)); // row colour inside the box
    EXPECT_EQ(image.pixelColor(4, 6), QColor(Qt::gray));      // outline
    EXPECT_EQ(image.pixelColor(1, 6), form->palette().color(QPalette::Window));
}

namespace
{

// Columns of a painted row that hold text (dark pixels on the light row colour).
QList<int> textColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                columns << x;
                break;
            }
    return columns;
}

// Paints one row through the list's own delegate into an image, without showing the list.
QImage paintRow(QListWidget *list, int row, int width)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, list->sizeHintForRow(row));
    option.font = list->font();
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
    return image;
}

// The portlet page of a right-to-left application.
class PortletFieldsRightToLeft : public PortletFields
{
protected:
    // The direction is set first, so that the base fixture opens the dialog in a right-to-left
    // application.
    void SetUp() override
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        PortletFields::SetUp();
    }
    void TearDown() override
    {
        // The direction belongs to the whole application and would reach later tests if it were
        // not put back.
        PortletFields::TearDown();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

} // namespace

TEST_F(PortletFieldsRightToLeft, ThePageControlIsMirroredAndKeepsItsPagesAndArrowsRightToLeft)
{
    ASSERT_TRUE(form->isRightToLeft());
    // The attribute shows that the page control has a direction set on itself, not one inherited
    // from the dialog.
    EXPECT_TRUE(form->pcmain->testAttribute(Qt::WA_SetLayoutDirection));
    EXPECT_EQ(form->pcmain->layoutDirection(), Qt::RightToLeft);
    QTabBar *tabs = form->pcmain->tabBar();
    EXPECT_GT(tabs->tabRect(form->pcmain->indexOf(form->tshItems)).left(),
              tabs->tabRect(form->pcmain->indexOf(form->tshCustomFields)).left());

    // A resize gives arrows that lost the mirrored layout their right-to-left layout again.
    const QList<QToolButton *> arrows = tabs->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(arrows.size(), 2);
    // Undoes the arrows' direction by hand, so that the resize below has something to correct.
    for (QToolButton *arrow : arrows)
        arrow->setLayoutDirection(Qt::LeftToRight);
    QWidget *page = form->pcmain->currentWidget();
    ASSERT_EQ(page, form->tshCustomFields);
    form->resize(120, 300);
    EXPECT_TRUE(arrows[0]->isVisible() || arrows[1]->isVisible()); // the tabs do not fit any more
    for (QToolButton *arrow : arrows)
        EXPECT_EQ(arrow->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->geometry(), page->parentWidget()->contentsRect());

    // A page that becomes active is placed in the display area again.
    form->tshItems->setGeometry(30, 7, 50, 50);
    form->pcmain->setCurrentWidget(form->tshItems);
    EXPECT_FALSE(control.FieldsPageActive);
    EXPECT_EQ(form->tshItems->geometry(), form->tshItems->parentWidget()->contentsRect());

    // Back to left to right the page control follows and the handler is gone.
    form->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(form->pcmain->layoutDirection(), Qt::LeftToRight);
    arrows[0]->setLayoutDirection(Qt::RightToLeft);
    // The width differs from the 120 before, so a resize really happens. The arrow keeps the
    // direction set by hand, which proves that the correction no longer runs.
    form->resize(140, 300);
    EXPECT_EQ(arrows[0]->layoutDirection(), Qt::RightToLeft);
}

TEST_F(PortletFieldsRightToLeft, RowsAreDrawnInTheirMirroredVariants)
{
    // "Info", an inspector row with its image: the text ends image width + 4 before the right edge.
    const int width = 240;
    const int imageWidth = form->CaptionPanelImages ? form->CaptionPanelImages->Width() : 16;
    const QImage mirrored = paintRow(form->lbxCustomFields, 0, width);
    const QList<int> text = textColumns(mirrored);
    ASSERT_FALSE(text.isEmpty());
    // With 16 pixel images the text must end at 240 - 16 - 4 = 220 or further left.
    EXPECT_LE(text.last(), width - imageWidth - 4);
    EXPECT_GT(text.first(), width / 2);

    // The application stays right to left here, and so does a new style option. The row must
    // follow the dialog's direction, not the option's.
    form->setLayoutDirection(Qt::LeftToRight);
    const QList<int> plain = textColumns(paintRow(form->lbxCustomFields, 0, width));
    ASSERT_FALSE(plain.isEmpty());
    // With 16 pixel images this is 24, the text position of the inspector case in RowGeometry.
    EXPECT_GE(plain.first(), 4 + imageWidth + 4);
    EXPECT_LT(plain.last(), width / 2);
}

// Uses real window activation to reach the deactivation handler, with a second window to take the
// focus. The cursor callback alone decides between staying and closing.
TEST(PortletCustomizeForm, DeactivationClosesTheDialogOnlyWhenTheCursorIsAwayFromTheLayout)
{
    TQelDxLayoutControl control;
    control.setGeometry(60, 60, 400, 300);
    control.show();
    QWidget elsewhere;
    elsewhere.setGeometry(60, 500, 200, 100);
    elsewhere.show();
    control.SetCustomizing(true);
    // Closing destroys the dialog, and the guarded pointer turns null then instead of dangling.
    QPointer<TQelLayoutCustomizeForm> form = control.PortletCustomizeForm();
    form->move(600, 60);
    form->CursorPos = [&] { return control.mapToGlobal(QPoint(20, 20)); };
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));

    // Over the layout control: the deactivated dialog stays.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.IsCustomizing());
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());

    // Anywhere else: it closes and customisation ends.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    // Must be in place before the other window is activated, since the deactivation reads the
    // cursor position.
    form->CursorPos = [&] { return elsewhere.mapToGlobal(QPoint(5, 5)); };
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!control.IsCustomizing()); }));
    EXPECT_TRUE(form.isNull());
}
