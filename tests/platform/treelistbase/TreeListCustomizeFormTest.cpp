// The customize form of a tree list: its pages and group pages, the band-button panel, right to
// left, the owner-drawn group lists, and headers dragged out of its lists through the drag manager.
#include "platform/treelistbase/TdxGroupCustomizingListBox.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DragManager.h"
#include "tests/platform/treelistbase/ShownColumnNames.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// A banded tree list with two group pages whose rows create hidden columns on demand.
class CustomizeGroupTree : public TdxTreeList
{
public:
    // The overridden hooks append to this log in call order, so a test can compare both which
    // hooks ran and their sequence.
    QStringList calls;
    QStringList groupNames{"Custom Fields", "My Group"};
    // The tree owns the boxes, though the form lends them a page as parent and hands them back. As
    // a member of the derived class, this vector is destroyed before the base widget deletes its
    // children, and a deleted box leaves its parent's child list, so no box is deleted twice.
    std::vector<std::unique_ptr<TdxGroupCustomizingListBox>> lists;

    // Gives the form one new group box per entry of groupNames, in that order. Calls add to lists
    // rather than replace it, so after a second call indexes 0 and 1 would still mean the boxes of
    // the first one.
    void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups) override
    {
        // The vector must exist before push_back below can reach it through the optional.
        groups.emplace();
        for (const QString &name : groupNames) {
            lists.push_back(std::make_unique<TdxGroupCustomizingListBox>());
            // Only a raw pointer is passed on; ownership stays in lists.
            groups->push_back({name, lists.back().get()});
        }
    }
    // Makes the column a dragged row needs when it has none and returns its index. The row's key
    // becomes the column name, which is how the tests find it again through ColumnByName.
    int CreateGroupColumn(TCustomListBoxItemData *item) override
    {
        calls << "CreateGroupColumn " + item->Key;
        TdxTreeListColumn *c = CreateColumn();
        c->SetName(item->Key);
        c->Caption = item->Caption;
        // The column starts hidden and is shown by an accepted drop; a drag that ends elsewhere
        // leaves it hidden, and it is then removed.
        c->SetVisible(false);
        // This mark is what IsGroupColumn answers with, setting columns made for a row apart from
        // ordinary hidden ones such as C, which survive a failed drop.
        c->DynamicColumn = true;
        return c->Index();
    }
    bool IsGroupColumn(int column) override { return Columns(column)->DynamicColumn; }
    void RemoveGroupColumn(int column) override
    {
        // The name has to be logged first, because the next line destroys the column it is read
        // from.
        calls << "RemoveGroupColumn " + Columns(column)->Name();
        delete Columns(column);
    }
    void HeaderDroppedFromList() override { calls << "HeaderDroppedFromList"; }
    void CustomizeFormClosed() override { calls << "CustomizeFormClosed"; }
};

// Two bands shown, columns A and B in the first, C hidden in the second.
struct CustomizeFormFixture {
    CustomizeGroupTree tree;
    CustomizeFormFixture()
    {
        tree.AddBand()->Caption = "Left";
        tree.AddBand()->Caption = "Right";
        const char *names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            TdxTreeListColumn *c = tree.CreateColumn();
            c->SetName(names[i]);
            c->Caption = names[i];
            c->SetWidth(100);
            // A and B (i = 0, 1) go to band 0, C (i = 2) to band 1.
            c->SetBandIndex(i < 2 ? 0 : 1);
        }
        // Hidden, C is the single entry of the headers list in tests that add no other hidden
        // column, and its index is 2.
        tree.ColumnByName("C")->SetVisible(false);
        tree.SetShowBands(true);
        // The tree takes x from 0 to 500, which leaves the area from 600 on to the form, so that
        // the two windows do not cover each other.
        tree.move(0, 0);
        tree.resize(500, 300);
        tree.show();
    }
    // Customizing ends while the tree is still a complete CustomizeGroupTree: the destructor body
    // runs before the member is destroyed, so the closing hooks still reach the overrides above.
    ~CustomizeFormFixture() { tree.EndColumnsCustomizing(); }
    // Starts customizing, which also fills tree.lists through GetCustomizeGroups, and returns the
    // form. The pointer belongs to the tree list and must not be deleted by the test.
    TdxTreeListCustomizeForm *open()
    {
        tree.ColumnsCustomizing();
        TdxTreeListCustomizeForm *form = tree.CustomizeForm();
        form->move(600, 0);
        return form;
    }
    // Valid only after open(), since the boxes do not exist earlier; the index is not checked.
    TdxGroupCustomizingListBox *group(int i) const { return tree.lists[size_t(i)].get(); }
    QStringList order() const { return ShownColumnNames(tree); }
    // Screen point of a column header's centre shifted by dx.
    QPoint headerGlobal(int column, int dx = 0) const
    {
        // The header rectangle is in the tree's own coordinates, so the tree maps it, not the
        // header's viewport. With columns 100 wide, a dx of 30 or -30 stays inside the header, 20
        // short of its edge, and picks its right or left half.
        return tree.mapToGlobal(tree.ColumnHeaderRect(column).center() + QPoint(dx, 0));
    }
    // Presses on a row of a customize list and moves past the drag distance.
    static void startRowDrag(QListWidget *list, int row)
    {
        // The row's page must be the one shown, or the rectangle would not match what is on
        // screen. The button stays down on return, so each caller has to send the release itself.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        // Four pixels beyond the platform's drag distance make the move count as a drag and not as
        // a click.
        QTest::mouseMove(list->viewport(), at + QPoint(QApplication::startDragDistance() + 4, 0));
    }
    // Moves the running drag over the header and drops it there, through the drag manager.
    void dropOnHeader(const QPoint &global)
    {
        QWidget *vp = tree.Header()->viewport();
        // The move comes first so that the header judges the position before the drop at the same
        // point. A drag must already be running.
        TDragManager::Instance().DragMoveOver(vp, global);
        TDragManager::Instance().DropOn(vp, global);
    }
};

// Builds the data of one group row, with the key doubling as caption. A column of -1 means the row
// has no column yet, so dragging it calls CreateGroupColumn; the caller passes the result on to
// AddItem, which takes over ownership.
std::unique_ptr<TCustomListBoxItemData> row(const QString &key, int level = 0, bool canDrag = true,
                                            bool italic = false, int column = -1)
{
    auto data = std::make_unique<TCustomListBoxItemData>();
    data->Key = key;
    data->Caption = key;
    data->Level = level;
    data->CanDrag = canDrag;
    data->Italic = italic;
    data->ColumnIndex = column;
    return data;
}

} // namespace

// Runs each case on a tree of its own and compares the pages by object name. The cases pin the
// choice of form: the simple box wins over everything, and otherwise pages appear with two bands
// or with bands shown, so one hidden band gives the simple form.
TEST(TreeListCustomizeForm, PagesGroupsAndTheSimpleForm)
{
    struct Case {
        const char *name;
        int bands;
        bool showBands;
        bool simpleBox;
        QStringList pages; // empty: the simple form
    };
    // Bands and headers come first, then the groups in the order supplied. A group's page name is
    // its caption without blanks: "Custom Fields" gives tsCustomFields.
    const QStringList full = {"tsBands", "tsHeaders", "tsCustomFields", "tsMyGroup"};
    const Case cases[] = {
        {"two bands shown", 2, true, false, full}, {"two bands hidden", 2, false, false, full},
        {"one band shown", 1, true, false, full},  {"one band hidden", 1, false, false, {}},
        {"simple box", 2, true, true, {}},
    };
    for (const Case &c : cases) {
        CustomizeGroupTree tree;
        for (int b = 0; b < c.bands; ++b)
            tree.AddBand();
        tree.SetShowBands(c.showBands);
        tree.SimpleCustomizeBox = c.simpleBox;
        tree.groupNames = {"Custom Fields", "My Group", "Custom Fields"}; // the second pair is ignored
        // One hidden column gives the headers list exactly one row in both kinds of form.
        tree.CreateColumn()->SetVisible(false);
        tree.ColumnsCustomizing();
        TdxTreeListCustomizeForm *form = tree.CustomizeForm();
        ASSERT_NE(form, nullptr) << c.name;
        EXPECT_EQ(form->HeadersList()->count(), 1) << c.name;
        if (c.pages.isEmpty()) {
            EXPECT_EQ(form->PageControl(), nullptr) << c.name;
            EXPECT_EQ(form->BandsList(), nullptr) << c.name;
            EXPECT_TRUE(form->Groups().empty()) << c.name;
            EXPECT_TRUE(tree.lists.empty()) << c.name; // groups were not even asked for
        } else {
            QStringList pages;
            for (int i = 0; i < form->PageControl()->count(); ++i)
                pages << form->PageControl()->widget(i)->objectName();
            EXPECT_EQ(pages, c.pages) << c.name;
            // Group pages start at index 2, behind bands and headers, and their captions are
            // padded with two spaces on each side.
            EXPECT_EQ(form->PageControl()->tabText(2), "  Custom Fields  ") << c.name;
            EXPECT_EQ(form->PageControl()->tabText(3), "  My Group  ") << c.name;
            EXPECT_EQ(tree.lists[0]->parentWidget(), form->PageControl()->widget(2)) << c.name;
            EXPECT_EQ(tree.lists[0]->TreeList(), &tree) << c.name;
        }
        tree.EndColumnsCustomizing();
        // The tree may let go of the form only once events have run, so the check polls for up to
        // two seconds instead of reading the pointer at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree.CustomizeForm() == nullptr; }, 2000)) << c.name;
        // The list boxes are the tree list's: they outlive the form; the ignored one was never taken.
        if (!c.pages.isEmpty()) {
            EXPECT_EQ(tree.lists[0]->parentWidget(), &tree) << c.name;
            EXPECT_EQ(tree.lists[1]->parentWidget(), &tree) << c.name;
            EXPECT_EQ(tree.lists[2]->parentWidget(), nullptr) << c.name;
        }
    }
    // A pair whose list is no group list gets no page.
    class PlainGroups : public TdxTreeList
    {
    public:
        QListWidget plain;
        void GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups) override
        {
            groups.emplace();
            // Inside the class, plain means the list box member, not the tree variable of the same
            // name declared below.
            groups->push_back({"Plain", &plain});
        }
    } plain;
    plain.ColumnsCustomizing();
    // The two pages are those for bands and headers; the unsuitable box added none.
    EXPECT_EQ(plain.CustomizeForm()->PageControl()->count(), 2);
    plain.EndColumnsCustomizing();
}

// Compares a form opened without band customizing to one opened with it, then checks the panel's
// size, button positions, visibility per page and the Create button.
TEST(TreeListCustomizeForm, BandButtonPanelOnlyWithBandCustomizing)
{
    CustomizeFormFixture without;
    TdxTreeListCustomizeForm *plain = without.open();
    EXPECT_EQ(plain->BandButtonPanel(), nullptr);
    EXPECT_EQ(plain->CreateButton(), nullptr);
    EXPECT_EQ(plain->height(), TdxTreeListCustomizeForm::PlatformClientSize().height());

    CustomizeFormFixture with;
    // Set before open(), because the form is inspected for the panel as soon as it has been built.
    with.tree.CanCustomizeBands = true;
    TdxTreeListCustomizeForm *form = with.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QWidget *panel = form->BandButtonPanel();
    ASSERT_NE(panel, nullptr);
    // The form grows by 41 pixels: 40 for the panel and one more above it, as the panel ends flush
    // with the form's bottom edge.
    EXPECT_EQ(form->height(), TdxTreeListCustomizeForm::PlatformClientSize().height() + 41);
    EXPECT_EQ(panel->height(), 40);
    EXPECT_EQ(panel->geometry().bottom(), form->rect().bottom());
    QPushButton *create = form->CreateButton();
    QPushButton *remove = form->DeleteButton();
    EXPECT_EQ(create->text(), "Create");
    EXPECT_EQ(remove->text(), "Delete");
    const int w = remove->width();
    EXPECT_EQ(remove->y(), 8);
    EXPECT_EQ(create->y(), 8);
    // Both buttons are w wide with 5 pixels to the right of each. In a panel 200 wide with w = 60,
    // Delete starts at 200 - 5 - 60 = 135 and Create at 200 - 10 - 120 = 70, ending at 130.
    EXPECT_EQ(remove->x(), panel->width() - 5 - w);
    EXPECT_EQ(create->x(), panel->width() - 10 - 2 * w);
    // Anchored right: a wider form keeps the distances.
    form->resize(form->width() + 60, form->height());
    // Lets pending layout and resize events be handled before the positions are read again.
    QApplication::processEvents();
    EXPECT_EQ(remove->x(), panel->width() - 5 - w);

    // Only on the bands page.
    EXPECT_TRUE(panel->isVisible());
    form->ShowPage("tsHeaders");
    EXPECT_FALSE(panel->isVisible());
    form->ShowPage("tsMyGroup");
    EXPECT_FALSE(panel->isVisible());
    form->ShowPage("tsBands");
    EXPECT_TRUE(panel->isVisible());

    // Create asks for a caption; the new band is listed hidden.
    with.tree.AskBandCaption = [](QString &caption) {
        // The caption goes back through the reference, and returning true accepts it, so no prompt
        // has to be answered here.
        caption = "New";
        return true;
    };
    create->click();
    // Both bands of the fixture are shown and therefore not listed, which leaves the new one as
    // the only row.
    ASSERT_EQ(form->BandsList()->count(), 1);
    EXPECT_EQ(form->BandsList()->item(0)->text(), "New");
}

TEST(TreeListCustomizeForm, RightToLeftMirrorsThePagesAndAnchorsTheButtonsLeft)
{
    // The direction is switched before the fixture is built, so the tree and its form are created
    // under it.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Restores the direction for later tests even if an ASSERT returns early. Being declared
    // before the fixture, it runs after the fixture and its form are gone.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    CustomizeFormFixture f;
    f.tree.CanCustomizeBands = true;
    TdxTreeListCustomizeForm *form = f.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->PageControl()->layoutDirection(), Qt::RightToLeft);
    // The pages' contents keep their own direction.
    EXPECT_EQ(form->PageControl()->widget(1)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form->HeadersList()->layoutDirection(), Qt::LeftToRight);
    const int w = form->DeleteButton()->width();
    // The distances of the left-to-right form, now counted from the left edge: with w = 60, Delete
    // is at 5 and Create at 70, so Delete stays outermost.
    EXPECT_EQ(form->DeleteButton()->x(), 5);
    EXPECT_EQ(form->CreateButton()->x(), w + 10);

    form->ShowPage("tsHeaders");
    QWidget *page = form->PageControl()->currentWidget();
    // The page's parent is the tab widget's inner container, so this is the area a page could
    // fill. The page starts at its left edge and stays 4 pixels narrower.
    const QRect client = page->parentWidget()->contentsRect();
    EXPECT_EQ(page->x(), client.left());
    EXPECT_EQ(page->width(), client.width() - 4);
    EXPECT_FALSE(form->BandButtonPanel()->isVisible());
}

TEST(TreeListCustomizeForm, GroupRowsAreIndentedItalicAndSelectedByLook)
{
    CustomizeFormFixture f;
    TdxTreeListCustomizeForm *form = f.open();
    TdxGroupCustomizingListBox *list = f.group(0);
    list->AddItem("Top", row("ELEMENT_ID_1"));
    // Level 2 gives the indent of 24 pixels expected below, that is 12 per level; the last
    // argument makes the row italic.
    list->AddItem("Inner", row("ELEMENT_ID_2", 2, true, true));
    form->ShowPage("tsCustomFields");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const QRect top = list->RowPaintRect(0);
    const QRect inner = list->RowPaintRect(1);
    EXPECT_EQ(top.left(), list->visualItemRect(list->item(0)).left());
    EXPECT_EQ(inner.left(), top.left() + 24);
    EXPECT_FALSE(list->RowFont(0).italic());
    EXPECT_TRUE(list->RowFont(1).italic());

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // A point well inside the row, so the focus frame along its border cannot touch it.
    const QPoint probe = list->RowPaintRect(0).center() + QPoint(10, 0);
    // Grabs the viewport anew on every call, so each reading shows the selection and look of that
    // moment.
    auto pixel = [&] { return list->viewport()->grab().toImage().pixel(probe); };
    list->clearSelection();
    const QRgb plain = pixel();
    list->item(0)->setSelected(true);
    const QRgb framed = pixel(); // standard look: only a focus frame inside the row
    EXPECT_EQ(framed, plain);
    f.tree.SetFlatLookAndFeel(true); // the open form's lists take the new look
    EXPECT_TRUE(list->FlatLook());
    const QRgb inverted = pixel();
    // The mask drops the alpha byte, which ~ flips as well. A white pixel 0xFFFFFFFF should turn
    // into black 0xFF000000, and both sides then compare as 0.
    EXPECT_EQ(inverted & 0xFFFFFF, ~plain & 0xFFFFFF);
}

TEST(TreeListCustomizeForm, TheLoadHandlerFillsTheGroupListsOnEveryRefresh)
{
    CustomizeFormFixture f;
    // The running count is written into each row's text and key, so a row tells which load
    // produced it.
    int loads = 0;
    f.tree.OnOverrideCustomizeLoadItems = [&](QListWidget *&target) {
        auto *list = qobject_cast<TdxGroupCustomizingListBox *>(target);
        // An ASSERT leaves only this lambda, not the whole test; the counts checked afterwards
        // would then show the missing load.
        ASSERT_NE(list, nullptr);
        ++loads;
        list->AddItem("Field " + QString::number(loads), row("ELEMENT_ID_" + QString::number(loads)));
    };
    TdxTreeListCustomizeForm *form = f.open();
    EXPECT_EQ(loads, 2); // one per group list
    ASSERT_EQ(f.group(0)->count(), 1);
    EXPECT_EQ(f.group(0)->item(0)->text(), "Field 1");
    form->RefreshLists();
    // Opening ran loads 1 and 2, the refresh 3 and 4, one for each group in order. The second
    // group therefore holds just the row of load 4.
    ASSERT_EQ(f.group(1)->count(), 1); // refilled, not appended
    EXPECT_EQ(f.group(1)->item(0)->text(), "Field 4");
    EXPECT_EQ(f.group(1)->ItemData(0)->Key, "ELEMENT_ID_4");

    // Without a handler the rows stay.
    f.tree.OnOverrideCustomizeLoadItems = nullptr;
    form->RefreshLists();
    // The refresh clears a group list only when a handler is there to fill it again.
    EXPECT_EQ(f.group(1)->item(0)->text(), "Field 4");
}

TEST(TreeListCustomizeForm, HiddenHeaderRowsShowTheHintTextAndDragIntoTheHeader)
{
    CustomizeFormFixture f;
    TdxTreeListColumn *c = f.tree.ColumnByName("C");
    c->HomeBandIndex = 1;
    // The row text is the home band's caption, a dash and the hint without the 0x1D character:
    // band 1 is "Right", hence "Right - Cost (sum)".
    c->Hint = QString("Cost") + QChar(0x1D) + " (sum)";
    TdxTreeListCustomizeForm *form = f.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    form->ShowPage("tsHeaders");
    ASSERT_EQ(form->HeadersList()->count(), 1);
    EXPECT_EQ(form->HeadersList()->item(0)->text(), "Right - Cost (sum)");

    // Dragged onto the right half of A, C shows behind A; the tree list hears of it after the drop.
    CustomizeFormFixture::startRowDrag(form->HeadersList(), 0);
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    EXPECT_TRUE(f.tree.HeaderDragging);
    f.dropOnHeader(f.headerGlobal(0, 30));
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    // The drop has already ended the drag; the release closes the press that startRowDrag left
    // open.
    QTest::mouseRelease(form->HeadersList()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(f.tree.HeaderDragging);
    EXPECT_TRUE(c->Visible());
    EXPECT_EQ(f.order(), QStringList({"A", "C", "B"}));
    // C takes the band of the header it was dropped on, moving from band 1 to band 0.
    EXPECT_EQ(c->BandIndex(), 0);
    EXPECT_EQ(f.tree.calls, QStringList({"HeaderDroppedFromList"}));
    EXPECT_EQ(form->HeadersList()->count(), 0);
}

// Takes one group list through its kinds of row: not draggable, without a column, with a column,
// and with the header hidden. The call log is cleared between steps so that each comparison covers
// one drag.
TEST(TreeListCustomizeForm, GroupRowDragsCreateTheirColumnAndAreRefusedByRule)
{
    CustomizeFormFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    TdxTreeListCustomizeForm *form = f.open();
    TdxGroupCustomizingListBox *list = f.group(0);
    list->AddItem("Fixed", row("ELEMENT_ID_F", 0, false));
    list->AddItem("New", row("ELEMENT_ID_N"));
    // Index 2 is C, so dragging this row needs no new column.
    list->AddItem("Existing C", row("ELEMENT_ID_C", 0, true, false, 2));
    form->ShowPage("tsCustomFields");

    // A row that may not be dragged starts nothing.
    CustomizeFormFixture::startRowDrag(list, 0);
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    // The refusal comes before any column is made, so nothing has to be removed again.
    EXPECT_TRUE(f.tree.calls.isEmpty());

    // A row without column gets one when the drag starts; dropped off the header, it goes again.
    CustomizeFormFixture::startRowDrag(list, 1);
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    EXPECT_EQ(f.tree.calls, QStringList({"CreateGroupColumn ELEMENT_ID_N"}));
    ASSERT_NE(f.tree.ColumnByName("ELEMENT_ID_N"), nullptr);
    // A null target and a point far outside the window stand for a drop on nothing that accepts
    // headers.
    TDragManager::Instance().DropOn(nullptr, QPoint(5000, 5000));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    // HeaderDroppedFromList comes before the removal, so the tree list hears of the drop while the
    // new column still exists.
    EXPECT_EQ(f.tree.calls, QStringList({"CreateGroupColumn ELEMENT_ID_N", "HeaderDroppedFromList",
                                         "RemoveGroupColumn ELEMENT_ID_N"}));
    EXPECT_EQ(f.tree.ColumnByName("ELEMENT_ID_N"), nullptr);
    EXPECT_FALSE(f.tree.HeaderDragging);

    // Dropped on the header it stays, in front of B.
    f.tree.calls.clear();
    CustomizeFormFixture::startRowDrag(list, 1);
    // Header 1 is B, and 30 left of its centre is its front half, so the column lands between A
    // and B.
    f.dropOnHeader(f.headerGlobal(1, -30));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    EXPECT_EQ(f.order(), QStringList({"A", "ELEMENT_ID_N", "B"}));
    // The same row creates a column again, as its first one is gone. The accepted drop made this
    // one visible, so no removal follows.
    EXPECT_EQ(f.tree.calls, QStringList({"CreateGroupColumn ELEMENT_ID_N", "HeaderDroppedFromList"}));

    // A row with a column drags that column; a column that may not be dragged starts nothing.
    f.tree.calls.clear();
    f.tree.ColumnByName("C")->DisableDragging = true;
    // The index is read afresh because columns were created, deleted and moved since the row was
    // added with 2.
    list->ItemData(2)->ColumnIndex = f.tree.ColumnByName("C")->Index();
    CustomizeFormFixture::startRowDrag(list, 2);
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    f.tree.ColumnByName("C")->DisableDragging = false;
    CustomizeFormFixture::startRowDrag(list, 2);
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    f.dropOnHeader(f.headerGlobal(0, -30));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    EXPECT_EQ(f.order(), QStringList({"C", "A", "ELEMENT_ID_N", "B"}));
    EXPECT_EQ(f.tree.calls, QStringList({"HeaderDroppedFromList"}));

    // Without headers shown no drag starts.
    f.tree.calls.clear();
    f.tree.SetShowHeader(false);
    list->AddItem("Other", row("ELEMENT_ID_O"));
    CustomizeFormFixture::startRowDrag(list, 3);
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    // An empty log shows that the hidden header is noticed before CreateGroupColumn would run.
    EXPECT_TRUE(f.tree.calls.isEmpty());
}

// Covers two ways a drag can fail. A column created for the drag is removed again, while an
// ordinary hidden column is kept and stays in the headers list.
TEST(TreeListCustomizeForm, EscapeOrARefusedDropLeavesTheHeaderHidden)
{
    CustomizeFormFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    TdxTreeListCustomizeForm *form = f.open();
    TdxGroupCustomizingListBox *list = f.group(0);
    list->AddItem("New", row("ELEMENT_ID_N"));
    form->ShowPage("tsCustomFields");

    // Escape cancels the drag: it ends, the tree list hears of it, the column made for it goes.
    CustomizeFormFixture::startRowDrag(list, 0);
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    // The key goes to the list the drag started from, while the mouse button is still down.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    EXPECT_FALSE(f.tree.HeaderDragging);
    EXPECT_EQ(f.tree.calls, QStringList({"CreateGroupColumn ELEMENT_ID_N", "HeaderDroppedFromList",
                                         "RemoveGroupColumn ELEMENT_ID_N"}));

    // A hidden header dropped on the refused margin of a left-fixed first band stays hidden.
    f.tree.calls.clear();
    f.tree.Bands(0)->SetFixed(bfLeft);
    form->ShowPage("tsHeaders");
    CustomizeFormFixture::startRowDrag(form->HeadersList(), 0);
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    QWidget *vp = f.tree.Header()->viewport();
    // The left half of A. The same spot takes a header when the first band is not fixed; only
    // bfLeft makes it refuse.
    const QPoint margin = f.headerGlobal(0, -30);
    TDragManager::Instance().DragMoveOver(vp, margin);
    EXPECT_FALSE(TDragManager::Instance().Accepted());
    // The drop is sent although the position was refused, to show that it ends the drag without
    // showing C.
    TDragManager::Instance().DropOn(vp, margin);
    QTest::mouseRelease(form->HeadersList()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(f.tree.ColumnByName("C")->Visible());
    EXPECT_EQ(f.order(), QStringList({"A", "B"}));
    EXPECT_FALSE(f.tree.HeaderDragging);
    // The tree list is told of a refused drop too. No RemoveGroupColumn follows, because C was not
    // made for the drag.
    EXPECT_EQ(f.tree.calls, QStringList({"HeaderDroppedFromList"}));
    EXPECT_EQ(form->HeadersList()->count(), 1);
}

TEST(TreeListCustomizeForm, ClosingTellsTheTreeListThenEndsCustomizing)
{
    CustomizeFormFixture f;
    QStringList order;
    f.tree.OnEndColumnsCustomizing = [&](TCustomdxTreeList *sender) {
        EXPECT_EQ(sender, &f.tree);
        // The log is copied at the moment the event fires, so finding CustomizeFormClosed in it
        // proves that the hook ran first.
        order = f.tree.calls;
        order << "OnEndColumnsCustomizing";
    };
    TdxTreeListCustomizeForm *form = f.open();
    EXPECT_EQ(form->Groups().size(), 2u);
    form->close();
    // Checked without waiting: both notifications arrive within close().
    EXPECT_EQ(order, QStringList({"CustomizeFormClosed", "OnEndColumnsCustomizing"}));
    // The form object outlives close() and may still be read here, but it has already let go of
    // the group boxes.
    EXPECT_TRUE(form->Groups().empty());
}
