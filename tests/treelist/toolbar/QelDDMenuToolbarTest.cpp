// The drag-and-drop menu toolbar: arrangement, enabling, the menu buttons on a real tree list, the
// "Get Button Info" file and element-button drags.
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/base/Registry.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DragImage.h"
#include "platform/window/DragManager.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/buttons/CatalogueFixture.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelEdits.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{
using cataloguetest::EntrySpec;
using cataloguetest::Fill;
using testsupport::ScratchDir;

// Starts from the full set of seven menu buttons, the widest menu area the arrangement has to deal
// with.
std::array<bool, 7> allMenus()
{
    std::array<bool, 7> v{};
    v.fill(true);
    return v;
}

// Feeds the arrangement function plain numbers, so no widget is needed. The menu area takes 7 * 23
// + 4 = 165 pixels, and what is left of the client width is shared by the element buttons and, if
// they do not all fit, two scroll buttons.
TEST(ArrangeToolbarButtons, TableOfWidths)
{
    const struct {
        const char *name;
        int clientWidth;
        std::array<bool, 7> menus;
        std::vector<int> elements;
        int firstShown;
        bool scrolls;
        // Expected left edges, with -1 for a button that is not shown. With 400 pixels all three
        // buttons fit and start at 4, 4 + 40 = 44 and 44 + 50 = 94. When scrolling, the first one
        // starts at 4 + 23 = 27, behind the left scroll button, and the next at 27 + 40 = 67.
        std::vector<int> lefts;
        bool leftEnabled, rightEnabled;
    } cases[] = {
        // 7 x 23 + 2 indents leave exactly 45 pixels: nothing but the menu buttons.
        {"menus + 45", 7 * 23 + 4 + 45, allMenus(), {30, 30}, 0, false, {-1, -1}, false, false},
        // 60 free pixels less both scroll buttons leave less than one scroll button: all hidden.
        {"scrolls do not fit",
         7 * 23 + 4 + 60,
         allMenus(),
         {30, 30, 30},
         0,
         false,
         {-1, -1, -1},
         false,
         true},
        {"all fit", 400, allMenus(), {40, 50, 60}, 0, false, {4, 44, 94}, false, false},
        {"scrolled", 7 * 23 + 4 + 140, allMenus(), {40, 40, 40, 40}, 0, true, {27, 67, -1, -1}, false, true},
        {"scrolled on",
         7 * 23 + 4 + 140,
         allMenus(),
         {40, 40, 40, 40},
         2,
         true,
         {-1, -1, 27, 67},
         true,
         false},
    };
    for (const auto &c : cases) {
        TToolbarLayoutInput in;
        in.ClientWidth = c.clientWidth;
        in.MenuVisible = c.menus;
        in.ElementWidths = c.elements;
        // With 140 free pixels four buttons of 40 do not fit. Starting at 0 shows the first two
        // and leaves only scrolling right; starting at 2 shows the last two and leaves only
        // scrolling left.
        in.FirstShown = c.firstShown;
        const TToolbarLayout out = ArrangeToolbarButtons(in);
        EXPECT_EQ(out.LeftScrollVisible, c.scrolls) << c.name;
        EXPECT_EQ(out.RightScrollVisible, c.scrolls) << c.name;
        EXPECT_EQ(out.ElementLeft, c.lefts) << c.name;
        // The enabled flags mean something only while the scroll buttons show, so the values in
        // the other table rows are not compared.
        if (c.scrolls) {
            EXPECT_EQ(out.LeftScrollEnabled, c.leftEnabled) << c.name;
            EXPECT_EQ(out.RightScrollEnabled, c.rightEnabled) << c.name;
        }
    }
}

// Hidden menu buttons leave no gap: the visible ones are packed against the right edge with their
// order kept.
TEST(ArrangeToolbarButtons, VisibleMenuButtonsSitRightAlignedInIndexOrder)
{
    TToolbarLayoutInput in;
    in.ClientWidth = 500;
    in.MenuVisible = {true, false, false, false, true, false, true}; // Find, Delete, Refresh All
    const TToolbarLayout out = ArrangeToolbarButtons(in);
    // The right indent is 2 and a button is 23 wide, which gives 475 for Refresh All, 452 for
    // Delete and 429 for Find.
    EXPECT_EQ(out.MenuLeft[6], 500 - 2 - 23);
    EXPECT_EQ(out.MenuLeft[4], 500 - 2 - 46);
    EXPECT_EQ(out.MenuLeft[0], 500 - 2 - 69);
}

// A shown tree list with two root nodes under a toolbar with a three-entry catalogue.
class ToolbarFixture : public ::testing::Test
{
protected:
    // Connects the toolbar to the tree list and to the catalogue, and shows the window last. The
    // tree needs its column before the nodes, because their texts go into column 0.
    void SetUp() override
    {
        form.resize(600, 400);
        // The third value is the picture index, 0 to 2, which is why three pictures are added to
        // the image list below. Only the folder names a type that may be its child.
        Fill(catalogue.QelDragDropButtons(),
             {{"Folder", pmeFOLDER, 0, {pmeFOLDER}}, {"Project", pmePROJECT, 1}, {"Task", pmeTASK, 2}});
        catalogue.QelDragDropButtons().GetItem(0)->DragDropRules().SetAllowRootCreation(true);
        images.Add(QPixmap(16, 16));
        images.Add(QPixmap(16, 16));
        images.Add(QPixmap(16, 16));
        // Held by pointer: the catalogue refers to the fixture's image list and keeps no copy in
        // this assignment.
        catalogue.ImageList = &images;
        tree = new TQelTreeList(&form);
        tree->setGeometry(0, 30, 600, 370);
        tree->QelDDButtonComponent = &catalogue;
        tree->CreateColumn();
        tree->Add()->SetStrings(0, "one");
        tree->Add()->SetStrings(0, "two");
        toolbar = new TDDMenuToolbar(&form);
        toolbar->resize(600, 24);
        toolbar->SetQelTreeList(tree);
        toolbar->SetQelDDButtons(&catalogue);
        form.show();
    }

    QWidget form;
    TQelDDButtons catalogue;
    TImageList images{nullptr, 16, 16};
    TQelTreeList *tree = nullptr;
    TDDMenuToolbar *toolbar = nullptr;
};

// Covers the default button set, a changed set and a toolbar that is too narrow, all on one
// toolbar that rearranges itself after each change.
TEST_F(ToolbarFixture, BuildsElementAndMenuButtons)
{
    ASSERT_EQ(toolbar->ElementButtons().size(), 3u);
    EXPECT_EQ(toolbar->ElementButtons()[1]->Caption, "Project");
    EXPECT_EQ(toolbar->ButtonWidth(), 23);
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(toolbar->GetMenuButton(i), nullptr);
    // isVisibleTo asks whether the button would show inside the toolbar, so the answer does not
    // depend on the window itself being on the screen. The hidden button still exists and has its
    // hint.
    EXPECT_FALSE(toolbar->GetMenuButton(mbFind)->isVisibleTo(toolbar)); // not in the default set
    EXPECT_EQ(toolbar->GetMenuButton(mbFind)->toolTip(), "Find");
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_TRUE(b->isVisibleTo(toolbar));
    EXPECT_EQ(toolbar->ElementButtons()[0]->GetToolbar(), toolbar);

    // The complex-WBS page's set.
    toolbar->SetMenuBtnSet(ddMenuBtnSet({ddDelete, ddRefresh, ddSearch}));
    QList<int> shown;
    for (int i = 0; i < 7; ++i)
        if (toolbar->GetMenuButton(i)->isVisibleTo(toolbar))
            shown << i;
    EXPECT_EQ(shown, (QList<int>{mbFind, mbDelete, mbRefreshAll}));
    EXPECT_LT(toolbar->GetMenuButton(mbFind)->x(), toolbar->GetMenuButton(mbDelete)->x());
    // right() is the last pixel inside the button, hence the extra 1: 600 - 2 - 1 = 597.
    EXPECT_EQ(toolbar->GetMenuButton(mbRefreshAll)->geometry().right(), 600 - 2 - 1);

    // Narrower than the menus + 45 pixels: no element and no scroll button.
    toolbar->resize(3 * 23 + 4 + 45, 24);
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_FALSE(b->isVisibleTo(toolbar));
    EXPECT_FALSE(toolbar->LeftScrollButton()->isVisibleTo(toolbar));
    EXPECT_FALSE(toolbar->RightScrollButton()->isVisibleTo(toolbar));
}

// Scrolls one element button at a time and checks the limits at both ends, then that a wide
// toolbar returns to the plain arrangement.
TEST_F(ToolbarFixture, ScrollButtonsPageThroughTheElementButtons)
{
    // Room for the menus, both scroll buttons and about two element buttons.
    const int menus = 6 * 23 + 4; // the default set: all but Find
    // Button widths depend on the caption and the font, so the toolbar width is worked out from
    // the widest button instead of being a fixed number.
    int widest = 0;
    for (TQelBarButton *b : toolbar->ElementButtons())
        widest = std::max(widest, b->width());
    // Leaves room for the widest button plus 30 pixels beside the scroll buttons. The first button
    // is sure to fit, and the three together are not.
    toolbar->resize(menus + 50 + 2 + widest + 30, 24);
    ASSERT_TRUE(toolbar->LeftScrollButton()->isVisibleTo(toolbar));
    ASSERT_TRUE(toolbar->RightScrollButton()->isVisibleTo(toolbar));
    EXPECT_FALSE(toolbar->LeftScrollButton()->isEnabled());
    EXPECT_TRUE(toolbar->RightScrollButton()->isEnabled());
    EXPECT_TRUE(toolbar->ElementButtons()[0]->isVisibleTo(toolbar));
    EXPECT_FALSE(toolbar->ElementButtons()[2]->isVisibleTo(toolbar));
    // A click moves the first shown button on by one, from 0 to 1, and not by a whole page. That
    // also enables the way back.
    toolbar->RightScrollButton()->click();
    EXPECT_EQ(toolbar->FirstShown(), 1);
    EXPECT_FALSE(toolbar->ElementButtons()[0]->isVisibleTo(toolbar));
    EXPECT_TRUE(toolbar->ElementButtons()[1]->isVisibleTo(toolbar));
    EXPECT_TRUE(toolbar->LeftScrollButton()->isEnabled());
    // The request is dropped, not cut down to the last button, so the position must still be 1.
    toolbar->ScrollElementButtons(3); // beyond the buttons: ignored
    EXPECT_EQ(toolbar->FirstShown(), 1);
    toolbar->LeftScrollButton()->click();
    EXPECT_EQ(toolbar->FirstShown(), 0);
    // Wide again: all shown from the left, scroll buttons hidden.
    toolbar->resize(600, 24);
    EXPECT_FALSE(toolbar->LeftScrollButton()->isVisibleTo(toolbar));
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_TRUE(b->isVisibleTo(toolbar));
    // Without scroll buttons the elements start at the left indent again, at 4 instead of 27.
    EXPECT_EQ(toolbar->ElementButtons()[0]->x(), 4);
}

// The scroll buttons fill themselves with their own colour, which the toolbar's colour sets.
TEST_F(ToolbarFixture, ScrollButtonsPaintTheirColour)
{
    int widest = 0;
    for (TQelBarButton *b : toolbar->ElementButtons())
        widest = std::max(widest, b->width());
    toolbar->resize(6 * 23 + 4 + 50 + 2 + widest + 30, 24);
    TColorSpeedButton *left = toolbar->LeftScrollButton();
    TColorSpeedButton *right = toolbar->RightScrollButton();
    ASSERT_TRUE(left->isVisibleTo(toolbar));
    ASSERT_TRUE(right->isVisibleTo(toolbar));
    // Grabs the whole toolbar, so the result includes whatever would shine through a button that
    // did not fill itself. The two samples lie one pixel inside opposite corners, away from the
    // arrow in the middle.
    const auto pixelsOf = [this](const TColorSpeedButton *b) {
        const QImage image = toolbar->grab().toImage();
        const QRect r = b->geometry();
        return QList<QColor>{image.pixelColor(r.left() + 1, r.top() + 1),
                             image.pixelColor(r.right() - 1, r.bottom() - 1)};
    };
    const QColor sea(0x20, 0x80, 0xC0), sand(0xE0, 0xC0, 0x80);
    // Setting the toolbar's colour must also write it into the Color of both scroll buttons, which
    // the loop checks apart from the painted pixels.
    toolbar->SetColor(sea);
    for (TColorSpeedButton *b : {left, right}) {
        EXPECT_EQ(b->Color, sea);
        for (const QColor &c : pixelsOf(b))
            EXPECT_EQ(c, sea) << c.name().toStdString();
    }
    // A colour of its own shows on the button, not the toolbar's beneath it.
    right->Color = sand;
    right->update();
    for (const QColor &c : pixelsOf(right))
        EXPECT_EQ(c, sand) << c.name().toStdString();
    for (const QColor &c : pixelsOf(left))
        EXPECT_EQ(c, sea) << c.name().toStdString();
}

// Disabling the toolbar remembers the state of the single buttons, so that enabling it again does
// not switch on one that had been off before.
TEST_F(ToolbarFixture, DisableKeepsPrintAndRefreshAllAndReEnableRestoresTheSavedStates)
{
    // Comes before the toolbar is disabled: Delete is the button whose off state has to survive.
    toolbar->SetEnableDelete(false);
    toolbar->SetEnabled(false);
    QList<int> enabled;
    for (int i = 0; i < 7; ++i)
        if (toolbar->GetMenuButton(i)->isEnabled())
            enabled << i;
    EXPECT_EQ(enabled, (QList<int>{mbPrint, mbRefreshAll}));
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_FALSE(b->isEnabled());

    // A rebuild of the disabled toolbar keeps the same two usable.
    toolbar->SetShowCaption(false);
    enabled.clear();
    for (int i = 0; i < 7; ++i)
        if (toolbar->GetMenuButton(i)->isEnabled())
            enabled << i;
    EXPECT_EQ(enabled, (QList<int>{mbPrint, mbRefreshAll}));

    toolbar->SetEnabled(true);
    // Delete alone stays off. It shows that the saved states also outlive the rebuild in between.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(toolbar->GetMenuButton(i)->isEnabled(), i != mbDelete) << i;
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_TRUE(b->isEnabled());
}

// Find and Quick Create exclude each other and use the same small window in two modes. The test
// follows the window through opening, replacement and release, together with the two click events.
TEST_F(ToolbarFixture, FindAgainstQuickCreate)
{
    toolbar->SetMenuBtnSet(ddMenuBtnSet({ddSearch, ddQuickEdit}));
    TQelBarMenuButton *find = toolbar->GetMenuButton(mbFind);
    TQelBarMenuButton *quick = toolbar->GetMenuButton(mbQuickCreate);
    QStringList events;
    // Notes the Tag of the clicked button, 0 for Find and 2 for Quick Create, behind a word for
    // the event. This event is raised even when the click has no effect; the other one follows a
    // click that was carried out.
    toolbar->OnMarToolButtonClick = [&](QObject *b) { events << "mar" + b->property("Tag").toString(); };
    toolbar->OnAfterToolButtonClick = [&](QObject *b) { events << "after" + b->property("Tag").toString(); };

    // Without a focused node the button pops back up and the after-event is not raised.
    find->click();
    EXPECT_FALSE(find->Down());
    EXPECT_EQ(toolbar->QuickEditWindow(), nullptr);
    EXPECT_EQ(events, QStringList{"mar0"});

    tree->SetFocusedNode(tree->Items(0));
    find->click();
    ASSERT_NE(toolbar->QuickEditWindow(), nullptr);
    // A guarded pointer, so that the later check can see when the replaced window is really
    // deleted.
    QPointer<TQelQuickEdit> search = toolbar->QuickEditWindow();
    EXPECT_TRUE(search->SearchMode);
    // The same box takes 400 characters when searching and 255 when creating, so the limit has to
    // be set anew for each mode.
    EXPECT_EQ(search->NameBox()->maxLength(), 400);
    EXPECT_FALSE(search->TypeMenuButton()->isVisibleTo(search));

    quick->click();
    EXPECT_TRUE(quick->Down());
    EXPECT_FALSE(find->Down()); // same group
    ASSERT_NE(toolbar->QuickEditWindow(), nullptr);
    // The old window is not reused for the other mode; a new one takes its place.
    EXPECT_NE(toolbar->QuickEditWindow(), search.data());
    EXPECT_FALSE(toolbar->QuickEditWindow()->SearchMode);
    EXPECT_EQ(toolbar->QuickEditWindow()->NameBox()->maxLength(), 255);
    QTest::qWait(0);
    // A deferred delete is not carried out by merely handling events from within a test, so it is
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(search.isNull()); // released once the click had been handled

    // Releasing the button frees the window and gives the tree list its handler back.
    quick->click();
    EXPECT_EQ(toolbar->QuickEditWindow(), nullptr);
    // The window had hooked itself into the tree's node change event. An empty handler is what the
    // tree had before, and one left behind would refer to a freed window.
    EXPECT_FALSE(bool(tree->OnChangeNode));
    EXPECT_EQ(events.last(), "after2");
}

// Runs the refresh once normally and once with an error, since the tree's Editable flag has to
// come back on both ways out.
TEST_F(ToolbarFixture, RefreshAllRestoresEditableAlsoWhenTheReloadThrows)
{
    TQelBarMenuButton *refresh = toolbar->GetMenuButton(mbRefreshAll);
    for (bool fails : {false, true}) {
        tree->Editable = true;
        // Changes the flag in the middle of the refresh, so the test fails if the toolbar does not
        // restore the value it had at the start.
        tree->OnBeforeRefresh = [&](QObject *) {
            tree->Editable = false;
            if (fails)
                throw Exception("reload failed");
        };
        // The handler is called directly because an exception must not travel through Qt's signal
        // delivery, which a click() would use.
        if (fails)
            EXPECT_THROW(toolbar->MenuButtonClick(refresh), Exception);
        else
            toolbar->MenuButtonClick(refresh);
        EXPECT_TRUE(tree->Editable) << fails;
    }
}

// While the button is down the tree draws dependencies, and the element buttons are disabled so
// that no element drag can start at the same time.
TEST_F(ToolbarFixture, DependencyButtonSwitchesTheTreesModeAndTheElementButtons)
{
    toolbar->SetMenuBtnSet(ddMenuBtnSet({ddDependencyDrag}));
    TQelBarMenuButton *dependency = toolbar->GetMenuButton(mbDependency);
    tree->SetFocusedNode(tree->Items(0));
    dependency->click();
    EXPECT_TRUE(tree->DependencyDrag);
    for (TQelBarButton *b : toolbar->ElementButtons())
        EXPECT_FALSE(b->isEnabled());
    // Taking the button away must also end the mode it switched on, or the tree would stay in it
    // with no button to leave it.
    toolbar->SetEnableDependencyDrag(false);
    EXPECT_FALSE(tree->DependencyDrag);
}

// Starts a real drag with mouse events and examines the object it carries, then checks that the
// toolbar refuses a drop on itself and that cancelling clears its drag state.
TEST_F(ToolbarFixture, ElementButtonDragCarriesTheEntrysTypeAndCaption)
{
    TQelBarButton *project = toolbar->ElementButtons()[1];
    TQelDragObject *started = nullptr;
    toolbar->SetOnButtonStartDrag([&](QObject *, TQelDragObject *object) { started = object; });
    QTest::mousePress(project, Qt::LeftButton, {}, QPoint(3, 3));
    // Moves 27 pixels sideways with the button still held, far enough to count as a drag and not
    // as a click.
    QTest::mouseMove(project, QPoint(30, 10));
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    auto *object = dynamic_cast<TQelDragObject *>(TDragManager::Instance().DragObject());
    ASSERT_NE(object, nullptr);
    // The handler must get the very object the drag manager holds, so that changes made in the
    // handler take effect on the running drag.
    EXPECT_EQ(started, object);
    EXPECT_EQ(object->ElementEvent()->ElementType, quint16(pmePROJECT));
    // The id is empty because the element does not exist yet; only its type and caption are known
    // during the drag.
    EXPECT_TRUE(object->ElementEvent()->ElementId.isEmpty());
    EXPECT_EQ(object->Caption, "Project");
    EXPECT_TRUE(toolbar->ToolbarDragging());
    // The height follows the tree's row height with 6 pixels added, while the width is fixed at
    // 128.
    EXPECT_EQ(toolbar->DragImage().size(), QSize(128, tree->DefaultRowHeight + 6));
    // Over another element button the drag is not accepted.
    object->DropAccepted = true;
    TQelBarButton *task = toolbar->ElementButtons()[2];
    TDragManager::Instance().DragMoveOver(task, task->mapToGlobal(QPoint(2, 2)));
    EXPECT_FALSE(object->DropAccepted);
    EXPECT_FALSE(TDragManager::Instance().Accepted());
    TDragManager::Instance().Cancel();
    EXPECT_FALSE(toolbar->ToolbarDragging());
    EXPECT_EQ(project->DragObject(), nullptr);
    // Balances the press, which would otherwise leave the button held down. The drag is already
    // cancelled, so nothing is dropped.
    QTest::mouseRelease(project, Qt::LeftButton, {}, QPoint(30, 10));
}

// The picture is a window of its own that exists for the length of the drag. The test checks its
// size and contents, its place beside the mouse and its removal.
TEST_F(ToolbarFixture, AnElementDragShowsItsPictureBesideTheMouseUntilItEnds)
{
    TQelBarButton *project = toolbar->ElementButtons()[1];
    QTest::mousePress(project, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(project, QPoint(30, 10));
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    QWidget *window = DragImageWindow();
    ASSERT_NE(window, nullptr) << "no drag image";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), toolbar->DragImage().size());
    const QImage shown = window->grab().toImage();
    int marked = 0;
    // Counts the pixels that differ from the corner. An evenly filled picture gives 0, so more
    // than 20 proves that something was drawn on it.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            marked += shown.pixel(x, y) != shown.pixel(0, 0);
    EXPECT_GT(marked, 20) << "a blank drag image";
    // It follows the mouse and never lies under its point.
    const QPoint over = tree->mapToGlobal(QPoint(100, 60));
    // Moves over the tree's viewport, the widget that really receives the mouse there.
    TDragManager::Instance().DragMoveOver(tree->View()->viewport(), over);
    // A window under the mouse point would itself be found as the drop target and hide the tree
    // below it. The next check keeps the picture close, with less than 20 pixels between its
    // corner and the mouse, counted across and down together.
    EXPECT_FALSE(window->geometry().contains(over));
    EXPECT_LT((window->geometry().topLeft() - over).manhattanLength(), 20);
    TDragManager::Instance().Cancel();
    EXPECT_EQ(DragImageWindow(), nullptr);
    QTest::mouseRelease(project, Qt::LeftButton, {}, QPoint(30, 10));
}

// Plain red and grey pictures make it easy to tell which list a glyph was taken from.
TEST_F(ToolbarFixture, MenuButtonsShowTheNormalGlyphAndTheDisabledOneWhenDisabled)
{
    TImageList normal(nullptr, 24, 18), disabled(nullptr, 24, 18);
    QPixmap red(24, 18), grey(24, 18);
    red.fill(Qt::red);
    grey.fill(Qt::gray);
    // Fills both lists with 94 equal pictures, so the test does not depend on which index the
    // Refresh All button uses.
    for (int i = 0; i <= 93; ++i) {
        normal.Add(red);
        disabled.Add(grey);
    }
    catalogue.ImageList = &normal; // the toolbar takes the catalogue's pictures
    toolbar->SetDisabledImages(&disabled);
    // The buttons receive their icons when they are built, so changing the lists needs a rebuild
    // to show.
    toolbar->RebuildButtons();
    TQelBarMenuButton *refresh = toolbar->GetMenuButton(mbRefreshAll);
    ASSERT_NE(refresh, nullptr);
    const QIcon icon = refresh->icon();
    const QImage on = icon.pixmap(QSize(24, 18), QIcon::Normal).toImage();
    const QImage off = icon.pixmap(QSize(24, 18), QIcon::Disabled).toImage();
    ASSERT_EQ(on.size(), QSize(24, 18)) << "one glyph, not the strip of two";
    // Column 20 lies in the right half of the 24 pixels. A normal and a disabled glyph squeezed
    // side by side into one picture would show grey there.
    EXPECT_EQ(QColor(on.pixel(20, 9)), QColor(Qt::red)) << "the right half of the normal glyph";
    EXPECT_EQ(QColor(off.pixel(3, 9)), QColor(Qt::gray)) << "the disabled glyph";
}

// The tree's two filter switches go together: they are disabled only when refreshing is off and
// the layout button is not kept enabled in any case.
TEST_F(ToolbarFixture, RefreshAllSwitchesTheTreesFilterWithItsLayoutFilter)
{
    const struct {
        bool alwaysLayout;
        bool enable;
        bool disabled;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const auto &c : cases) {
        // Set before SetEnableRefresh, because that call works out the filter state from this flag
        // and the flag itself is a plain field.
        toolbar->AlwaysEnableLayoutButton = c.alwaysLayout;
        toolbar->SetEnableRefresh(c.enable);
        EXPECT_EQ(tree->Filter.DisableFilter, c.disabled) << c.alwaysLayout << c.enable;
        EXPECT_EQ(tree->DisableLayoutFilter, c.disabled) << c.alwaysLayout << c.enable;
    }
}

// Checks the link between the check-in controller and the toolbar, for both values of the
// toolbar's own option.
TEST_F(ToolbarFixture, TheCheckInControllerEnablesAToolbarDisabledOnCheckIn)
{
    // The controller finds the rule through the registration, so this has to run before the first
    // RunEnableRule.
    RegisterTreeListCheckInRules();
    TQelCheckInController controller;
    EXPECT_EQ(CheckInEnableClassOf(toolbar), "TDDMenuToolbar");
    for (bool disabledOnCheckIn : {false, true})
        for (bool editable : {false, true}) {
            // Starts each round enabled; otherwise a disabled toolbar from the round before could
            // hide a rule that does nothing.
            toolbar->SetEnabled(true);
            toolbar->DisabledOnCheckIn = disabledOnCheckIn;
            EXPECT_TRUE(controller.RunEnableRule(toolbar, editable));
            // Of the four combinations one gives a disabled toolbar: the option is set and the
            // element is not editable. Without the option the rule leaves it enabled either way.
            EXPECT_EQ(toolbar->Enabled(), editable || !disabledOnCheckIn) << disabledOnCheckIn << editable;
        }
}

// Compares the written file byte by byte, with its CRLF line ends, UTF-8 text and escaped
// characters, then parses it to see that the escaping can be undone.
TEST(TDDMenuToolbarInfo, GetButtonInfoWritesTheSevenLineFile)
{
    TQelDDButtons catalogue;
    Fill(catalogue.QelDragDropButtons(),
         {{"Folder \"A\" & <B>", pmeFOLDER, 3}, {"Проект", pmePROJECT, 4, {pmeFOLDER, pmeTASK}}});
    // Changes the second entry alone, so the file must show "Y" for it in both flags and "N" for
    // the first entry.
    TQelDragDropButton *second = catalogue.QelDragDropButtons().GetItem(1);
    second->SetHidden(true);
    second->DragDropRules().SetAllowRootCreation(true);
    TInfoFileWriter writer;
    TDDMenuToolbar::WriteButtonInfo(catalogue, writer);
    // The task has no entry in the catalogue: its CHILD line is left out.
    const QByteArray expected =
        "<ELEMENTS>\r\n"
        "<ELEMENT name=\"Folder &quot;A&quot; &amp; &lt;B&gt;\" icon=\"3\" createroot=\"N\" "
        "hidden=\"N\">\r\n"
        "</ELEMENT>\r\n"
        "<ELEMENT name=\"Проект\" icon=\"4\" createroot=\"Y\" hidden=\"Y\">\r\n"
        "<CHILD name=\"Folder &quot;A&quot; &amp; &lt;B&gt;\"/>\r\n"
        "</ELEMENT>\r\n"
        "</ELEMENTS>\r\n";
    // Compared as standard strings, which gives a readable difference when the test fails.
    EXPECT_EQ(writer.Data().toStdString(), expected.toStdString());
    QXmlStreamReader reader(writer.Data());
    QStringList names;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.attributes().hasAttribute("name"))
            names << reader.attributes().value("name").toString();
    EXPECT_FALSE(reader.hasError());
    // Three names come from two elements and one child. The child repeats the folder's caption,
    // since children are stored by type and written by name.
    EXPECT_EQ(names, (QStringList{"Folder \"A\" & <B>", "Проект", "Folder \"A\" & <B>"}));

    ScratchDir dir;
    dir.write("InfoFile.xml", "old");
    // Saving into a folder that does not exist must raise an error and not pass silently.
    EXPECT_THROW(writer.Save(dir.file("none/InfoFile.xml")), EInOutError);
    // The file already exists with the text "old", so this also checks that the contents are
    // replaced and not appended to.
    writer.Save(dir.file("InfoFile.xml"));
    EXPECT_EQ(dir.read("InfoFile.xml"), expected);
}

// Texts XML cannot hold reach the file as U+FFFD, every other character as it was: the saved file
// reads back whole in an XML parser.
TEST(TDDMenuToolbarInfo, ButtonTextsXmlCannotHoldAreWrittenAsReplacementCharacters)
{
    // The two halves of one surrogate pair. Together they form a valid character that must be
    // kept; either half alone is no character and has to be replaced.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00)), fffd(QChar::ReplacementCharacter);
    const struct {
        const char *label;
        QString text;
        // What a parser must return. A bad character is replaced one for one: U+FFFE and U+FFFF
        // become two replacement characters, not one. The tab in the last row must come back as a
        // tab, although XML turns a raw one in an attribute into a space, so it has to be written
        // as a character reference.
        QString readBack;
    } cases[] = {
        {"lone high surrogate", QString("A") + high + "B", QString("A") + fffd + "B"},
        {"lone low surrogate at the end", QString("A") + low, QString("A") + fffd},
        {"control characters", QString("x\x01y\x1Fz"), QString("x") + fffd + "y" + fffd + "z"},
        {"U+FFFE and U+FFFF", QString("a") + QChar(char16_t(0xFFFE)) + QChar(char16_t(0xFFFF)),
         QString("a") + fffd + fffd},
        {"a surrogate pair, a tab and quotes", QString("\"") + high + low + "\t&'",
         QString("\"") + high + low + "\t&'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TQelDDButtons catalogue;
        // The project may contain the folder, so the text under test is written twice, once as an
        // element and once as a child.
        Fill(catalogue.QelDragDropButtons(),
             {{"Folder", pmeFOLDER, 1}, {"Project", pmePROJECT, 2, {pmeFOLDER}}});
        catalogue.QelDragDropButtons().GetItem(0)->SetText(c.text);
        TInfoFileWriter writer;
        TDDMenuToolbar::WriteButtonInfo(catalogue, writer);
        ScratchDir dir;
        dir.write("InfoFile.xml", "old");
        writer.Save(dir.file("InfoFile.xml"));
        // Reads the saved file and not the writer's buffer, so the way through the disk is covered
        // as well.
        QFile file(dir.file("InfoFile.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        QStringList names;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement)
                names << reader.attributes().value("name").toString();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // The root element has no name attribute and gives the empty first entry. The text is then
        // expected at both places where it was written.
        EXPECT_EQ(names, (QStringList{"", c.readBack, "Project", c.readBack}));
    }
}

// The menu exists only if the key is present while the toolbar is being constructed. The first
// toolbar is built without the key and has none.
TEST(TDDMenuToolbarInfo, MenuEntryOnlyWithTheRegistryKey)
{
    {
        TDDMenuToolbar toolbar;
        EXPECT_EQ(toolbar.InfoMenu(), nullptr);
    }
    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    // Replaces the machine-wide store with one in memory and keeps the previous one, so the real
    // registry is not touched.
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    TDDMenuToolbar toolbar;
    // Put back right after the construction, before any check can end the test early. The menu
    // stays, since the key is not asked for again.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    ASSERT_NE(toolbar.InfoMenu(), nullptr);
    QAction *item = toolbar.InfoMenu()->findChild<QAction *>("GetButtonInfo");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Get Button Info");

    ScratchDir dir;
    // The data folder is shared by the whole application, so it is redirected to the scratch
    // folder just for the time of the click.
    const QString oldDir = AppFormX.DataDir;
    AppFormX.DataDir = dir.path() + "/";
    TQelDDButtons catalogue;
    Fill(catalogue.QelDragDropButtons(), {{"Folder", pmeFOLDER, 0}});
    // The menu command writes the catalogue the toolbar holds, so it must be set before the action
    // is triggered.
    toolbar.SetQelDDButtons(&catalogue);
    item->trigger();
    AppFormX.DataDir = oldDir;
    // The start of the file is enough here, because the complete format is checked in the test of
    // the seven lines.
    EXPECT_TRUE(dir.read("InfoFile.xml").startsWith("<ELEMENTS>\r\n<ELEMENT name=\"Folder\""));
}
} // namespace
