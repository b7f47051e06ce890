// The quick-edit window: its rules, and creation and search against a real tree list and toolbar.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "core/QelMessageBoxHook.h"
#include "platform/base/SysUtils.h"
#include "tests/support/BrokerFixture.h"
#include "tests/ui/buttons/CatalogueFixture.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelUnitSpinEdits.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using cataloguetest::Fill;

// Words are counted, not blanks: the padded row has ten words with blanks on both sides and stays
// within the limit, while the last row has doubled blanks between eleven words and goes over. The
// limit itself, ten, is still allowed.
TEST(TQelQuickEditRules, IsOverTenWords)
{
    const struct {
        const char *text;
        bool over;
    } cases[] = {
        {"", false},
        {"oneword", false},
        {"two  words", false},
        {"a b c d e f g h i j", false},     // ten words
        {"a b c d e f g h i j k", true},    // eleven
        {"  a b c d e f g h i j  ", false}, // ten, blanks around
        {"a  b  c  d  e  f  g  h  i  j  k", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TQelQuickEdit::IsOverTenWords(QString::fromUtf8(c.text)), c.over) << c.text;
}

// A duration in days is multiplied by the minutes per day of the node, in hours by 60. So 2 d at
// 480 gives 960, 0.25 d gives 120, and 2 h gives 120 whatever the per-day text says. The unit is
// matched in either case, blanks around the per-day text are ignored (" 420 " gives 840), and an
// empty text counts as 480.
TEST(TQelQuickEditRules, DurationMinutes)
{
    const struct {
        const char *name;
        double duration;
        QString unit, perDay;
        int minutes;
    } cases[] = {
        {"days with 480", 2, "d", "480", 960},     {"days upper case", 2, "D", " 420 ", 840},
        {"days without per-day", 2, "d", "", 960}, {"hours", 2, "h", "480", 120},
        {"quarter day", 0.25, "d", "480", 120},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TQelQuickEdit::DurationMinutes(c.duration, c.unit, c.perDay), c.minutes) << c.name;
    // Only an empty per-day text falls back to a default; text that is no number throws, and
    // callers have to expect that.
    EXPECT_THROW(TQelQuickEdit::DurationMinutes(2, "d", "eight hours"), EConvertError);
}

// Each pair is a parent type and the child type proposed first under it. A result of 0 means there
// is no preference, and the window then falls back to the first entry of its type menu.
TEST(TQelQuickEditRules, PreferredChildTypes)
{
    const std::pair<int, int> cases[] = {{1, 2}, {2, 3}, {35, 38}, {58, 3}, {60, 3}, {3, 0}, {0, 0}};
    for (const auto &[parent, child] : cases)
        EXPECT_EQ(TQelQuickEdit::PreferredChildType(parent), child) << parent;
}

TEST(TQelQuickEditRules, SearchTextAndDurationMinima)
{
    TQelQuickEdit window(nullptr);
    window.show();
    window.SetQelShowSearchComboBox(true);
    window.NameBox()->setText("abc");
    window.KeywordSearch()->setCurrentIndex(2);
    // With the search combo box shown, the text starts with the digit of the chosen mode. The
    // digit comes from a lookup by combo index and is not the index itself: index 2 happens to
    // give "2", but index 0 gives "7".
    EXPECT_EQ(window.GetSearchText(), "2abc");
    const char digits[] = "7825013";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TQelQuickEdit::SearchModeDigit(i), QString(QLatin1Char(digits[i])));
    // An index past the last mode yields an empty string instead of reading beyond the table.
    EXPECT_EQ(TQelQuickEdit::SearchModeDigit(7), "");
    window.SetQelShowSearchComboBox(false);
    EXPECT_EQ(window.GetSearchText(), "abc");
    window.NameBox()->clear();
    window.SetQelShowSearchComboBox(true);
    // An empty name gives an empty search text even with the combo box shown, so a lone mode digit
    // is never returned.
    EXPECT_EQ(window.GetSearchText(), "");

    // Milestone, then task: minimum 1 and a 0 duration becomes 1; a response task starts at 0.25.
    window.ShowDurationPanel(59);
    // The calls below build on each other: the 0 left by the milestone is what the task step has
    // to raise to 1.
    EXPECT_EQ(window.DurationSpinEdit()->Min, 0);
    EXPECT_EQ(window.DurationSpinEdit()->Value(), 0);
    window.ShowDurationPanel(3);
    EXPECT_EQ(window.DurationSpinEdit()->Min, 1);
    EXPECT_EQ(window.DurationSpinEdit()->Value(), 1);
    window.ShowDurationPanel(38);
    EXPECT_EQ(window.DurationSpinEdit()->Min, 0.25);
    // The value was 1, which already satisfies the new minimum, so this is more than clamping:
    // switching to a response task sets the value to 0.25.
    EXPECT_EQ(window.DurationSpinEdit()->Value(), 0.25);
    EXPECT_TRUE(window.DurationPanel()->isVisibleTo(&window));
    window.ShowDurationPanel(2);
    EXPECT_FALSE(window.DurationPanel()->isVisibleTo(&window));
    // The flag takes the panel away even for type 3, which showed it a few lines above.
    window.ShowDurPanelForTask = false;
    window.ShowDurationPanel(3);
    EXPECT_FALSE(window.DurationPanel()->isVisibleTo(&window));
}

// A complex-WBS tree with one folder, a catalogue whose folders take folders and projects, and a
// toolbar above it.
class QuickEdit : public BrokerFixture
{
protected:
    // Builds the state the tests start from: logged on, one submitted folder loaded into the tree,
    // and that folder focused so that quick create works beneath it. The tree and the toolbar are
    // children of the form, which deletes them.
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        Fill(catalogue.QelDragDropButtons(), {{"&Folder", pmeFOLDER, 0, {pmeFOLDER, pmePROJECT}},
                                              {"Project", pmePROJECT, 1},
                                              {"Hidden", pmeTASK, 2}});
        catalogue.QelDragDropButtons().GetItem(2)->SetHidden(true);
        catalogue.QelDragDropButtons().GetItem(0)->DragDropRules().SetAllowRootCreation(true);
        form.resize(700, 400);
        tree = new TQelTreeList(&form);
        tree->setGeometry(0, 60, 700, 340);
        tree->SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        tree->AutoSubmit = true;
        tree->QelDDButtonComponent = &catalogue;
        (new QelTreelistColumn(tree))->QelKey = "ELEMENT_NAME";
        insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
        tree->LoadTree(nullptr, true);
        // The tests take Items(0) to be the folder. A fatal failure here makes GoogleTest skip the
        // test body, so no test goes on with a missing node.
        ASSERT_EQ(tree->Count(), 1);
        toolbar = new TDDMenuToolbar(&form);
        toolbar->resize(700, 24);
        toolbar->SetQelTreeList(tree);
        toolbar->SetQelDDButtons(&catalogue);
        toolbar->SetMenuBtnSet(ddMenuBtnSet({ddQuickEdit, ddSearch, ddDelete, ddRefresh}));
        form.show();
        tree->SetFocusedNode(tree->Items(0));
    }
    // Clicks the toolbar button and returns the window now open. The buttons toggle, so a second
    // click on the same button closes the window and the result is null; callers therefore check
    // it before use.
    TQelQuickEdit *open(int button)
    {
        toolbar->GetMenuButton(button)->click();
        return toolbar->QuickEditWindow();
    }

    QWidget form;
    TQelDDButtons catalogue;
    TQelTreeList *tree = nullptr;
    TDDMenuToolbar *toolbar = nullptr;
};

// The menu offers what the focused folder accepts as children, leaving out hidden catalogue
// entries. Choosing a type overwrites whatever was typed with the caption of that type, and
// stepping past the last entry returns to the first.
TEST_F(QuickEdit, TypeMenuHoldsTheCreatableVisibleTypesAndChoosingReplacesTheName)
{
    TQelQuickEdit *window = open(mbQuickCreate);
    ASSERT_NE(window, nullptr);
    QStringList captions;
    for (QAction *a : window->TypeMenu()->actions())
        captions << a->text();
    // The menu keeps the "&" that marks the shortcut letter; only the name box gets the caption
    // without it.
    EXPECT_EQ(captions, (QStringList{"&Folder", "Project"}));
    // A folder has no preferred child type: the first entry, its "&" removed.
    EXPECT_TRUE(window->TypeChosen());
    EXPECT_EQ(window->ChosenType(), int(pmeFOLDER));
    EXPECT_EQ(window->NameBox()->text(), "Folder");
    window->NameBox()->setText("typed");
    window->NextType();
    EXPECT_EQ(window->ChosenType(), int(pmePROJECT));
    EXPECT_EQ(window->NameBox()->text(), "Project");
    EXPECT_EQ(toolbar->LastQuickCreateType, int(pmePROJECT));
    window->NextType();
    EXPECT_EQ(window->ChosenType(), int(pmeFOLDER)); // wraps
    // While the window is open the tree carries a node-change handler, through which the window
    // can follow the focus.
    EXPECT_EQ(bool(tree->OnChangeNode), true);
}

TEST_F(QuickEdit, EnterCreatesUnderTheFocusedNodeAndHandsTheDurationOver)
{
    TQelQuickEdit *window = open(mbQuickCreate);
    ASSERT_NE(window, nullptr);
    TdxTreeListNode *created = nullptr;
    // The pointer stays null unless the window reports a created node, so the check after the key
    // press also proves that the event was raised.
    window->OnAfterNodeCreate = [&](TdxTreeListNode *node) { created = node; };
    window->SelectType(1);
    // The name has to be set after the type, because choosing a type puts its caption into the
    // box.
    window->NameBox()->setText("New project");
    // An empty per-day value makes the calculation use 480, so the 2 days set below reach the tree
    // as 2 * 480 = 960 minutes.
    GetNodeData(tree->Items(0))->MinutesPerDay = "";
    window->DurationSpinEdit()->SetValue(2);
    window->DurationSpinEdit()->SetNumeratorUnit("d");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetNodeData(created)->Name, "New project");
    EXPECT_EQ(created->Parent(), tree->Items(0));
    EXPECT_EQ(tree->QuickCreateValues.DurationMinutes, 960);
    EXPECT_FALSE(tree->QuickCreateValues.InProgress);
    EXPECT_FALSE(TQelQuickEdit::Creating());
    // The focus stays on the parent, so a further name would be created beside the new node and
    // not under it.
    EXPECT_EQ(tree->FocusedNode(), tree->Items(0));
}

// The duration is converted before anything is inserted, so a failing conversion leaves the child
// count as it was. The in-progress flags must be cleared on the exception path too, or the tree
// would still look busy creating a node.
TEST_F(QuickEdit, MinutesPerDayThatIsNoNumberEndsBeforeTheInsertWithFlagsCleared)
{
    TQelQuickEdit *window = open(mbQuickCreate);
    ASSERT_NE(window, nullptr);
    window->SelectType(1);
    window->DurationSpinEdit()->SetNumeratorUnit("d");
    GetNodeData(tree->Items(0))->MinutesPerDay = "x480";
    const int before = tree->Items(0)->Count();
    // CreateNode is called directly, not by a key press, so that the exception reaches this check
    // without passing through Qt's event delivery, which does not support exceptions.
    EXPECT_THROW(window->CreateNode(), EConvertError);
    EXPECT_EQ(tree->Items(0)->Count(), before);
    EXPECT_FALSE(tree->QuickCreateValues.InProgress);
    EXPECT_FALSE(TQelQuickEdit::Creating());
}

TEST_F(QuickEdit, SearchOfElevenWordsShowsMessage300161AndTenWordsSearch)
{
    int searches = 0;
    toolbar->OnSearchByName = [&](QObject *) {
        ++searches;
        // The leading 8 is the digit for mode index 1, followed by the ten words unchanged.
        EXPECT_EQ(toolbar->QuickEditWindow()->GetSearchText(), "8a b c d e f g h i j");
    };
    TQelQuickEdit *window = open(mbFind);
    ASSERT_NE(window, nullptr);
    QStringList captions;
    TAppMessageBoxHooks hooks = AppMessageBoxHooks();
    // The hook records the caption, which carries the message number, and answers OK at once, so
    // no modal box waits for a user.
    hooks.MessageBox = [&](const QString &, const QString &caption, unsigned) {
        captions << caption;
        return IDOK;
    };
    // This must be a named object: a temporary would be destroyed at the end of the statement,
    // before the search runs.
    const TAppMessageBoxHooksScope boxes(hooks);
    window->NameBox()->setText("a b c d e f g h i j k");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    EXPECT_EQ(captions, QStringList{"300161"});
    EXPECT_EQ(searches, 0);
    // The refused text stays in the box, so the user can shorten it instead of typing it again.
    EXPECT_EQ(window->NameBox()->text(), "a b c d e f g h i j k");
    window->NameBox()->setText("a b c d e f g h i j");
    // The first attempt used Enter, this one the OK button; both lead to the search.
    window->OkButton()->click();
    EXPECT_EQ(searches, 1);
}

// F4 in the name box closes the window as a whole: the button comes up, the toolbar gives up its
// window, and the close event is raised exactly once with the toolbar, not the window, as sender.
TEST_F(QuickEdit, F4ReleasesQuickCreateAndRaisesTheToolbarsCloseEvent)
{
    int closed = 0;
    toolbar->OnCloseQEditor = [&](QObject *sender) {
        EXPECT_EQ(sender, toolbar);
        ++closed;
    };
    TQelQuickEdit *window = open(mbQuickCreate);
    ASSERT_NE(window, nullptr);
    QPointer<TQelQuickEdit> guard(window);
    QTest::keyClick(window->NameBox(), Qt::Key_F4);
    EXPECT_FALSE(toolbar->GetMenuButton(mbQuickCreate)->Down());
    EXPECT_EQ(toolbar->QuickEditWindow(), nullptr);
    EXPECT_EQ(closed, 1);
}
} // namespace

namespace
{
// Nodes of given types under a tree list and a catalogue, without a server.
class QuickEditTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.resize(600, 300);
        tree = new TQelTreeList(&form);
        tree->setGeometry(0, 60, 600, 240);
        tree->QelDDButtonComponent = &catalogue;
        tree->CreateColumn();
        form.show();
    }
    // Adds a node at the top level, so nodes are reached through Items in the order of the calls.
    // The type is written straight into the node data, which is what the window reads to find the
    // creatable types.
    TdxTreeListNode *node(int type, const QString &text)
    {
        TdxTreeListNode *n = tree->Add();
        n->SetStrings(0, text);
        GetNodeData(n)->ElementType = quint16(type);
        return n;
    }
    QWidget form;
    TQelDDButtons catalogue;
    TQelTreeList *tree = nullptr;
};

TEST_F(QuickEditTypes, DefaultEntryByParentTypeAndTheSecurityCheck)
{
    // The project lists type 3 before type 2, so choosing 2 for it shows that the preferred child
    // type wins over the order of the list. Type 3 accepts no children and gives the case with
    // nothing to create.
    Fill(catalogue.QelDragDropButtons(),
         {{"Project", TQelElementType(1), 0, {TQelElementType(3), TQelElementType(2)}},
          {"Deliverable", TQelElementType(2), 1, {TQelElementType(3)}},
          {"Task", TQelElementType(3), 2},
          {"Folder", TQelElementType(4), 3, {TQelElementType(3)}}});
    TdxTreeListNode *project = node(1, "p");
    TdxTreeListNode *deliverable = node(2, "d");
    TdxTreeListNode *folder = node(4, "f");
    TdxTreeListNode *task = node(3, "t");
    // The window is a local object with the form as parent. It is destroyed at the end of the
    // test, before the form, and so removes itself from the form's children in time.
    TQelQuickEdit window(nullptr, &form);
    window.SetTreeList(tree);
    window.show();
    const struct {
        const char *name;
        TdxTreeListNode *parent;
        int chosen;
        bool enabled;
    } cases[] = {
        {"project prefers deliverable", project, 2, true},
        {"deliverable prefers task", deliverable, 3, true},
        {"no preference: first entry", folder, 3, true},
        {"nothing creatable", task, 0, false},
    };
    // The order of the cases matters: the one with nothing creatable comes last, after a type was
    // chosen for the folder, so the empty name box shows that the old caption was cleared.
    for (const auto &c : cases) {
        window.PrepareForNode(c.parent);
        EXPECT_EQ(window.NameBox()->isEnabled(), c.enabled) << c.name;
        if (c.enabled)
            EXPECT_EQ(window.ChosenType(), c.chosen) << c.name;
        else
            EXPECT_EQ(window.NameBox()->text(), "") << c.name;
    }
    // Task under project: the duration panel shows with minimum 1.
    window.PrepareForNode(deliverable);
    EXPECT_TRUE(window.DurationPanel()->isVisibleTo(&window));

    // A page's security check refusing disables the input for a node with rights.
    tree->SetFocusedNode(project);
    GetNodeData(project)->Security = std::make_unique<TSecurityObject>();
    // The handler receives the permission by reference and can withdraw it. The same project was
    // enabled in the loop above, so the refusal alone turns the input off and leaves no type
    // chosen.
    tree->QuickEditSecurityCheck = [](bool &allow) { allow = false; };
    window.PrepareForNode(project);
    EXPECT_FALSE(window.NameBox()->isEnabled());
    EXPECT_FALSE(window.TypeChosen());
    tree->QuickEditSecurityCheck = nullptr;
}

TEST_F(QuickEditTypes, UpAndDownMoveTheFocusAndKeepTheChosenName)
{
    Fill(catalogue.QelDragDropButtons(), {{"Folder", TQelElementType(4), 0, {TQelElementType(4)}}});
    node(4, "a");
    node(4, "b");
    tree->SetFocusedNode(tree->Items(0));
    TQelQuickEdit window(nullptr, &form);
    window.SetTreeList(tree);
    window.show();
    window.NameBox()->setText("My folder");
    // The arrow key is pressed in the name box but moves the focus in the tree, so the user can
    // change the parent without leaving the input.
    QTest::keyClick(window.NameBox(), Qt::Key_Down);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(1));
    EXPECT_EQ(window.NameBox()->text(), "Folder"); // the node change chose the type again
    window.NameBox()->setText("Kept");
    QTest::keyClick(window.NameBox(), Qt::Key_Up);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(0));
    QTest::keyClick(window.NameBox(), Qt::Key_Up); // not above the first node
    EXPECT_EQ(tree->FocusedNode(), tree->Items(0));
}
} // namespace

namespace
{
// With Ctrl held, the arrow keys belong to the tree even when the duration has the focus. The
// value must neither be stepped nor be reset by the node change; both nodes propose type 3, whose
// minimum of 1 leaves a 3 alone.
TEST_F(QuickEditTypes, CtrlArrowsInTheDurationMoveTheTreeAndChangeNoDuration)
{
    Fill(catalogue.QelDragDropButtons(), {{"Task", TQelElementType(3), 0, {TQelElementType(3)}}});
    node(3, "a");
    node(3, "b");
    tree->SetFocusedNode(tree->Items(0));
    TQelQuickEdit window(nullptr, &form);
    window.SetTreeList(tree);
    window.show();
    // No PrepareForNode call comes before this: the window has already picked its type from the
    // node that was focused when it received the tree.
    ASSERT_TRUE(window.DurationPanel()->isVisibleTo(&window));
    window.DurationSpinEdit()->SetValue(3);
    window.DurationSpinEdit()->setFocus();
    QTest::keyClick(window.DurationSpinEdit(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(1));
    EXPECT_EQ(window.DurationSpinEdit()->Value(), 3);
}
} // namespace

// The window ends in a lowered bevel line across its whole width: shadow, then highlight, in both
// modes and with the second row shown.
TEST_F(QuickEdit, ABevelLineRunsAlongTheBottomEdge)
{
    const struct {
        const char *name;
        int button;
        bool secondRow;
    } cases[] = {
        {"quick create", mbQuickCreate, false}, {"find", mbFind, false}, {"find, two rows", mbFind, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQelQuickEdit *edit = open(c.button);
        ASSERT_NE(edit, nullptr);
        edit->SetQelShowIncludeAllComboBox(c.secondRow);
        // The window must be on screen with its final layout before it is grabbed, or the size and
        // the pixels could be wrong.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit->window()));
        const QImage image = edit->grab().toImage();
        const QColor shadow = edit->palette().color(QPalette::Dark);
        const QColor light = edit->palette().color(QPalette::Light);
        // If the palette had the same colour for both, the two rows could not be told apart and
        // the pixel checks would prove nothing.
        ASSERT_NE(shadow, light);
        const int h = image.height();
        // Each row is 29 pixels high, so two rows make 58. The image is measured in device pixels,
        // so these numbers hold at a scale factor of 1.
        EXPECT_EQ(h, c.secondRow ? 58 : 29);
        // Both outermost columns are included, so a line that stops short of either edge fails, as
        // does one with a gap at the sampled points between.
        for (int x : {0, 1, image.width() / 3, image.width() / 2, image.width() - 2, image.width() - 1}) {
            EXPECT_EQ(image.pixel(x, h - 2), shadow.rgb()) << x;
            EXPECT_EQ(image.pixel(x, h - 1), light.rgb()) << x;
        }
        open(c.button); // the same button closes the window again
        // The window has to be gone here, because with it still open the next click could close it
        // instead of opening a new one.
        ASSERT_EQ(toolbar->QuickEditWindow(), nullptr);
    }
}
