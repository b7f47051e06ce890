/*
 * Exercises a layout control whose groups and items can be saved to an ini file, rearranged by
 * hand and dragged with the mouse. DesignedLayout builds one small known arrangement, and
 * NestedLayout adds captions and a horizontal group inside it. The tests change or load such a
 * layout, then compare a text picture of it, from Describe or Tree, with the one expected. File
 * tests write Portal.ini into a ScratchDir, set IniFileName and only then load or save. Drag tests
 * turn customising on first and share the one TDragManager instance, so each drag has to be
 * finished before the next begins.
 */
#include "platform/layout/TLayoutCustomizeForm.h"
#include "platform/layout/TdxLayoutControl.h"

#include "TestPaths.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScratchDir;

namespace
{

// Root: group grpMain (caption "Main") with lciA and lciB, then lciD; lciC is available.
struct DesignedLayout {
    // The order of creation matters, because Describe lists the items in that order. The four
    // panel heights differ (120, 80, 60, 40), so a height that ends up on the wrong item shows in
    // the comparison.
    DesignedLayout()
    {
        control.resize(400, 300);
        grpMain = control.CreateGroup(control.Root(), "grpMain");
        grpMain->Caption = "Main";
        a = control.CreateItem(grpMain, "lciA", panel("pnlA", 120));
        b = control.CreateItem(grpMain, "lciB", panel("pnlB", 80));
        // A null parent creates the item outside the tree, which puts it among the available
        // items.
        c = control.CreateItem(nullptr, "lciC", panel("pnlC", 60));
        d = control.CreateItem(control.Root(), "lciD", panel("pnlD", 40));
    }
    QWidget *panel(const char *name, int height)
    {
        // Qt deletes a child widget with its parent, so the panels need no cleanup here.
        auto *w = new QWidget(&control);
        w->setObjectName(name);
        TdxLayoutControl::SetControlHeight(w, height);
        return w;
    }
    // Every item with its parent, index and control height, in creation order.
    QString Describe() const
    {
        QStringList lines;
        for (TdxCustomLayoutItem *i : control.AllItems()) {
            // One of the two casts gives null for an item of the other kind, and the fields below
            // fall back on that: a group shows height -1, a plain item shows no direction or
            // caption.
            auto *li = qobject_cast<TdxLayoutItem *>(i);
            auto *g = qobject_cast<TdxLayoutGroup *>(i);
            // For example, lciA as designed gives "lciA<grpMain:0 h120 v". An item without a
            // parent shows "-" in the parent's place. Visibility is asked relative to the
            // control's own parent, so the "v" does not depend on the page being on screen.
            lines << QStringLiteral("%1<%2:%3 h%4 %5%6")
                         .arg(i->Name(), i->Parent() ? i->Parent()->Name() : "-")
                         .arg(i->Index())
                         .arg(li && li->Control() ? li->Control()->height() : -1)
                         .arg(g ? QString::number(g->LayoutDirection) + g->Caption : QString())
                         .arg(li && li->Control() && li->Control()->isVisibleTo(li->Control()->parentWidget())
                                  ? "v"
                                  : "");
        }
        // The client height comes last, after a fixed word, so that a test can cut it off and
        // compare the items alone.
        return lines.join('|') + QStringLiteral(" clientHeight=%1").arg(control.DefaultClientHeight);
    }

    // The pointers below refer to items created through this control. The struct never deletes
    // them itself.
    TdxLayoutControl control;
    TdxLayoutGroup *grpMain;
    TdxLayoutItem *a, *b, *c, *d;
};

// Reads the expected ini file as raw bytes, so a comparison with it also covers line ends and the
// order of keys. It uses EXPECT because a gtest ASSERT cannot be used in a function that returns a
// value.
QByteArray golden()
{
    QFile f(QStringLiteral(SORVATH_TEST_DATA "/layout/Portal.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(LayoutControl, SavesTheGoldenFileAndReadsItBackIntoAChangedLayout)
{
    ScratchDir dir;
    {
        DesignedLayout page;
        // A frame would take its width from the client area. Without one, the resize below gives a
        // client height of 250, the value the second half expects to get back from the file.
        page.control.setFrameShape(QFrame::NoFrame);
        page.control.resize(400, 250);
        page.control.show();
        page.control.IniFileName = dir.file("Portal.ini");
        page.control.SaveToIniFile();
        EXPECT_EQ(dir.read("Portal.ini"), golden());
    }
    // This page keeps the 300 pixel height of the constructor, so the 250 expected at the end can
    // only come from the file.
    DesignedLayout page;
    const QString designed = page.Describe();
    // The user rearranged: lciB first, lciC placed, grpMain horizontal, lciD out.
    page.b->SetParent(page.grpMain, 0);
    page.c->SetParent(page.control.Root(), 0);
    page.d->SetParent(nullptr);
    page.grpMain->LayoutDirection = ldHorizontal;
    // Makes sure the moves above really changed something. Otherwise a load that did nothing would
    // pass as well.
    ASSERT_NE(page.Describe(), designed);
    // The golden text replaces what the first half saved, so reading is tested on its own even if
    // saving went wrong.
    dir.write("Portal.ini", golden());
    page.control.IniFileName = dir.file("Portal.ini");
    const TdxLayoutLoadResult r = page.control.LoadFromIniFile();
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    // Items must match the design exactly. Only the suffix differs: section cuts the text before "
    // clientHeight" and the value from the file is put in its place.
    EXPECT_EQ(page.Describe(), designed.section(" clientHeight", 0, 0) + " clientHeight=250");
}

// Each case is a file with one defect, and the load has to be all or nothing: it reports an error
// that names the file, and items, parents, heights and client height stay as they were. Most cases
// also hold sound sections, so a loader that applied entries while still reading would be caught
// by the changed description.
TEST(LayoutControl, CorruptFilesLeaveTheLayoutAsDesigned)
{
    const QByteArray head = "[Root]\nItemCount=2\n";
    // A sound entry that would change the design if it were applied: lciA moves from index 0 to 1
    // and its height goes from 120 to 50.
    const QByteArray a =
        "[Item0]\nName=lciA\nParentName=grpMain\nIndex=1\nControlHeight=50\nControlState=1\n";
    // The design has no item of this name. In a good file a name that starts with lciRTF creates a
    // placeholder control, so this entry shows whether a refused load leaves such a control
    // behind.
    const QByteArray rtf = "[Item1]\nName=lciRTFMemo\nParentName=Root\nIndex=0\n";
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"not UTF-8 text", head + a + rtf + "[Item2]\nName=\xff\xfe\x00\x01\n"},
        {"no root section", a + rtf},
        {"ItemCount missing", "[Root]\nDefaultClientHeight=300\n" + a + rtf},
        {"ItemCount not a number", "[Root]\nItemCount=two\n" + a + rtf},
        {"ItemCount negative", "[Root]\nItemCount=-1\n" + a + rtf},
        {"ItemCount beyond the sections", "[Root]\nItemCount=3\n" + a + rtf},
        {"DefaultClientHeight not a number", "[Root]\nItemCount=2\nDefaultClientHeight=tall\n" + a + rtf},
        {"two items of one name", head + a + "[Item1]\nName=LCIA\nParentName=Root\nIndex=0\n"},
        {"an item without name", head + a + "[Item1]\nParentName=Root\nIndex=0\n"},
        {"parent names nothing", head + a + "[Item1]\nName=lciRTFMemo\nParentName=grpNowhere\nIndex=0\n"},
        {"parent is no group", head + a + "[Item1]\nName=lciRTFMemo\nParentName=lciB\nIndex=0\n"},
        {"parents close a cycle", "[Root]\nItemCount=3\n" + rtf +
                                      "[Item0]\nName=grpX\nParentName=grpMain\nIndex=0\nLayoutDirection=0\n"
                                      "[Item2]\nName=grpMain\nParentName=grpX\nIndex=0\nLayoutDirection=0\n"},
        {"a group inside itself",
         head + rtf + "[Item0]\nName=grpMain\nParentName=grpMain\nIndex=0\nLayoutDirection=0\n"},
        {"Index not a number", head + rtf + "[Item0]\nName=lciA\nParentName=grpMain\nIndex=first\n"},
        {"ControlHeight not a number",
         head + rtf + "[Item0]\nName=lciA\nParentName=grpMain\nIndex=0\nControlHeight=12px\n"},
        {"ControlState not a number",
         head + rtf + "[Item0]\nName=lciA\nParentName=grpMain\nIndex=0\nControlState=min\n"},
        {"LayoutDirection out of range",
         head + rtf + "[Item0]\nName=grpMain\nParentName=Root\nIndex=0\nLayoutDirection=7\n"},
        {"an item saved as a group",
         head + rtf + "[Item0]\nName=lciA\nParentName=Root\nIndex=0\nLayoutDirection=1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("Portal.ini", c.text);
        DesignedLayout page;
        // Taken before the load, together with the item count, because the load is what might
        // disturb them.
        const QString designed = page.Describe();
        const int items = int(page.control.AllItems().size());
        page.control.IniFileName = dir.file("Portal.ini");
        const TdxLayoutLoadResult r = page.control.LoadFromIniFile();
        EXPECT_FALSE(r.Ok());
        EXPECT_TRUE(r.Error.contains("Portal.ini"));
        EXPECT_EQ(page.Describe(), designed);
        EXPECT_EQ(page.control.AllItems().size(), items);
        // Looks at the child widgets themselves, since a placeholder could be left in the control
        // without belonging to a listed item.
        EXPECT_TRUE(page.control.findChildren<TPlaceHolder *>().isEmpty());
        // The next save replaces the damaged file.
        page.control.SaveToIniFile();
        // A fresh page proves that the saved file is readable by itself, without help from the
        // state of the page that wrote it.
        DesignedLayout again;
        again.control.IniFileName = page.control.IniFileName;
        EXPECT_TRUE(again.control.LoadFromIniFile().Ok());
    }
}

// The accepted range for both height keys is 0 to 32767, ends included. The cases sit on each side
// of both limits, and the largest and smallest 32-bit values show that a number which parses well
// is still checked for range.
TEST(LayoutControl, StoredHeightsOutsideTheSaneRangeAreRefusedByName)
{
    const struct {
        const char *key; // in Item0 or, for DefaultClientHeight, in Root
        const char *value;
        bool refused;
    } cases[] = {
        {"ControlHeight", "-1", true},
        {"ControlHeight", "0", false},
        {"ControlHeight", "32767", false},
        {"ControlHeight", "32768", true},
        {"ControlHeight", "2147483647", true},
        {"ControlHeight", "-2147483648", true},
        {"DefaultClientHeight", "-1", true},
        {"DefaultClientHeight", "0", false},
        {"DefaultClientHeight", "32767", false},
        {"DefaultClientHeight", "32768", true},
        {"DefaultClientHeight", "2147483647", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Chooses where the tested line goes. DefaultClientHeight belongs to Root, so it must
        // stand before the Item0 header; the item then gets the harmless height 50. ControlHeight
        // takes the place of that 50 line in Item0.
        const bool client = QByteArray(c.key) == "DefaultClientHeight";
        const QByteArray line = QByteArray(c.key) + "=" + c.value + "\n";
        // ControlState=1 makes the stored height count as it stands. With state 0 the control
        // would get 19 whatever ControlHeight says, as BaseStatesSetTheControlHeight shows.
        const QByteArray text = "[Root]\nItemCount=1\n" + (client ? line : QByteArray()) +
                                "[Item0]\nName=lciA\nParentName=grpMain\nIndex=1\nControlState=1\n" +
                                (client ? QByteArray("ControlHeight=50\n") : line);
        ScratchDir dir;
        dir.write("Portal.ini", text);
        DesignedLayout page;
        const QString designed = page.Describe();
        page.control.IniFileName = dir.file("Portal.ini");
        const TdxLayoutLoadResult r = page.control.LoadFromIniFile();
        // Loading must not write: the file is the same byte for byte whether it was accepted or
        // refused.
        EXPECT_EQ(dir.read("Portal.ini"), text);
        if (c.refused) {
            EXPECT_FALSE(r.Ok());
            EXPECT_TRUE(r.Error.contains("Portal.ini")) << r.Error.toStdString();
            // The message has to name both key and value, for example ControlHeight and 32768, so
            // that the faulty line can be found in the file.
            EXPECT_TRUE(r.Error.contains(c.key)) << r.Error.toStdString();
            EXPECT_TRUE(r.Error.contains(c.value)) << r.Error.toStdString();
            EXPECT_EQ(page.Describe(), designed);
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
        if (client)
            EXPECT_EQ(page.control.DefaultClientHeight, QByteArray(c.value).toInt());
        else
            EXPECT_EQ(page.a->Control()->height(), QByteArray(c.value).toInt());
    }
}

// Two names that the design does not know, differing in the prefix. lciRTFNotes starts with lciRTF
// and gets a TPlaceHolder as its control, while lciRT falls one letter short and becomes an item
// without a control. Both are still placed under the parent and at the index the file gives.
TEST(LayoutControl, UnknownNamesBecomePlaceholdersOnlyForRtfItems)
{
    ScratchDir dir;
    dir.write("Portal.ini", "[Root]\nItemCount=2\n"
                            "[Item0]\nName=lciRTFNotes\nParentName=Root\nIndex=0\nControlHeight=90\n"
                            "[Item1]\nName=lciRT\nParentName=grpMain\nIndex=0\n");
    DesignedLayout page;
    page.control.IniFileName = dir.file("Portal.ini");
    ASSERT_TRUE(page.control.LoadFromIniFile().Ok());

    auto *notes = qobject_cast<TdxLayoutItem *>(page.control.FindItem("lciRTFNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_NE(qobject_cast<TPlaceHolder *>(notes->Control()), nullptr);
    // The caption is set to the item's name but not shown, unlike that of the plain item below.
    EXPECT_FALSE(notes->ShowCaption);
    EXPECT_EQ(notes->Caption, "lciRTFNotes");
    EXPECT_EQ(notes->Parent(), page.control.Root());
    EXPECT_EQ(notes->Index(), 0);
    EXPECT_EQ(notes->Control()->height(), 90);

    auto *plain = qobject_cast<TdxLayoutItem *>(page.control.FindItem("lciRT"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Control(), nullptr);
    EXPECT_TRUE(plain->ShowCaption);
    EXPECT_EQ(plain->Parent(), page.grpMain);
    // Exactly one placeholder, so lciRT did not leave an unused one behind.
    EXPECT_EQ(page.control.findChildren<TPlaceHolder *>().size(), 1);
}

// How ControlState and ControlHeight combine on lciA, designed 120 high. State 0 gives 19 and
// ignores the stored 350, states 1 and 2 take the stored height, and state 5 ends at the designed
// 120.
TEST(LayoutControl, BaseStatesSetTheControlHeight)
{
    const struct {
        int state, height, expected;
    } cases[] = {{0, 350, 19}, {1, 350, 350}, {2, 150, 150}, {5, 350, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        ScratchDir dir;
        dir.write("Portal.ini", QStringLiteral("[Root]\nItemCount=1\n[Item0]\nName=lciA\nParentName=grpMain\n"
                                               "Index=0\nControlHeight=%1\nControlState=%2\n")
                                    .arg(c.height)
                                    .arg(c.state)
                                    .toUtf8());
        DesignedLayout page;
        page.control.IniFileName = dir.file("Portal.ini");
        ASSERT_TRUE(page.control.LoadFromIniFile().Ok());
        EXPECT_EQ(page.a->Control()->height(), c.expected);
        EXPECT_EQ(page.a->StoredState, c.state);
        // StoredHeight follows the height in effect and not the number in the file: with state 0
        // and 350 in the file it is 19.
        EXPECT_EQ(page.a->StoredHeight, c.expected);
    }
}

// Hiding a group hides the controls of its members and parks them at (10000, 10000), but keeps
// their height, so that showing the group again can restore them. Controls outside the group are
// not touched.
TEST(LayoutControl, HiddenControlsMoveAwayAfterTheVisibilityEvent)
{
    DesignedLayout page;
    page.control.show();
    QStringList events;
    // The handler gets the layout item and not its control, which is why the sender is cast to the
    // item class.
    page.control.OnBeforeSetControlVisiblity = [&](QObject *sender) {
        events << static_cast<TdxCustomLayoutItem *>(sender)->Name();
    };
    page.grpMain->SetVisible(false);
    EXPECT_TRUE(events.contains("lciA"));
    EXPECT_FALSE(page.a->Control()->isVisible());
    EXPECT_EQ(page.a->Control()->pos(), QPoint(10000, 10000));
    EXPECT_EQ(page.a->Control()->height(), 120);
    EXPECT_FALSE(page.c->Control()->isVisible()); // available
    EXPECT_TRUE(page.d->Control()->isVisible());
    page.grpMain->SetVisible(true);
    EXPECT_TRUE(page.a->Control()->isVisible());
    EXPECT_NE(page.a->Control()->pos(), QPoint(10000, 10000));
}

TEST(LayoutControl, CustomizeListDragsOnlyItemsThatMayBeDragged)
{
    DesignedLayout page;
    QListWidget list;
    TdxLayoutCustomizeListBox box(&list, &page.control);
    auto *row = new QListWidgetItem("C", &list);
    // The list box finds the layout item behind a row through this role. The value is stored as a
    // plain QObject pointer, hence the explicit type.
    row->setData(Qt::UserRole, QVariant::fromValue<QObject *>(page.c));
    list.setCurrentItem(row);

    // A drag needs both customising mode and CanDrag. The steps switch these on one at a time, so
    // each refusal has a single cause.
    EXPECT_FALSE(box.StartItemDrag()); // not customising
    page.control.SetCustomizing(true);
    page.c->CanDrag = false;
    EXPECT_FALSE(box.StartItemDrag());
    // No drag was started, so the drop has nothing to place and lciC must stay available.
    page.control.DropDraggedItem(page.grpMain, 0);
    EXPECT_EQ(page.c->Parent(), nullptr);
    EXPECT_TRUE(page.control.AvailableItems().contains(page.c));

    page.c->CanDrag = true;
    EXPECT_TRUE(box.StartItemDrag());
    page.control.DropDraggedItem(page.grpMain, 0);
    EXPECT_EQ(page.c->Parent(), page.grpMain);
    EXPECT_EQ(page.c->Index(), 0);
    EXPECT_FALSE(page.control.AvailableItems().contains(page.c));
}

TEST(LayoutControl, CaptionClickNeedsPressAndReleaseInside)
{
    DesignedLayout page;
    page.a->Caption = "Alpha";
    page.control.Changed();
    page.control.show();
    int clicks = 0;
    page.a->OnCaptionClick = [&](QObject *sender) {
        EXPECT_EQ(sender, page.a);
        ++clicks;
    };
    QLabel *caption = nullptr;
    // The layout makes the caption labels itself and the test holds no pointer to them, so the
    // label is found by its text.
    for (QLabel *l : page.control.findChildren<QLabel *>())
        if (l->text() == "Alpha")
            caption = l;
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(2, 2));
    // The position is relative to the label, so (-20, -20) lies outside it. The press alone must
    // not count as a click.
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(clicks, 1);
}

TEST(LayoutControl, EveryLayoutControlCustomisesThroughThePortletLists)
{
    DesignedLayout page;
    page.c->Caption = "Charlie";
    page.control.CreateItem(nullptr, "lciMine")->Caption = "Mine";
    // This flag decides the list: lciMine goes to the custom items, while lciC, also available but
    // without the flag, goes to the portlets.
    static_cast<TdxCustomLayoutItem *>(page.control.FindItem("lciMine"))->CustomPortlet = true;
    page.control.show();
    page.control.SetCustomizing(true);
    auto *form = qobject_cast<TLayoutCustomizeForm *>(page.control.CustomizeForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Customize portlets");
    EXPECT_EQ(form->pcmain->count(), 3);
    EXPECT_EQ(form->pcmain->tabText(form->pcmain->indexOf(form->tshItems)), "Portlets");
    EXPECT_EQ(form->pcmain->tabText(form->pcmain->indexOf(form->tshCustomItems)), "Custom Items");
    ASSERT_EQ(form->lbItems->count(), 1);
    EXPECT_EQ(form->lbItems->item(0)->text(), "Charlie");
    ASSERT_EQ(form->lbCustomItems->count(), 1);

    // An item leaving the layout shows up selected on its page.
    page.a->Caption = "Alpha";
    page.a->SetParent(nullptr);
    ASSERT_EQ(form->lbItems->count(), 2);
    EXPECT_EQ(form->lbItems->currentItem()->text(), "Alpha");
    EXPECT_EQ(form->pcmain->currentWidget(), form->tshItems);

    // No close query: it closes at once; moved bounds come back the next time.
    const QRect moved(640, 80, 300, 360);
    form->setGeometry(moved);
    form->close();
    // Closing the form ends customising, possibly only after events have been handled, so the test
    // runs the event loop until it has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!page.control.IsCustomizing()); }));
    EXPECT_EQ(page.control.CustomizeForm(), nullptr);
    page.control.SetCustomizing(true);
    EXPECT_EQ(page.control.CustomizeForm()->geometry(), moved);
}

TEST(LayoutControl, ItemsMoveBetweenTheListsAndTheLayoutThroughTheDragManager)
{
    DesignedLayout page;
    page.c->Caption = "Charlie";
    // Tall enough to give the whole layout room, so that the points taken from lciD's panel lie in
    // the visible area.
    page.control.resize(400, 600);
    page.control.show();
    page.control.SetCustomizing(true);
    auto *form = qobject_cast<TLayoutCustomizeForm *>(page.control.CustomizeForm());
    ASSERT_NE(form, nullptr);
    TDragManager &drags = TDragManager::Instance();

    // From the list to the layout, between lciD's predecessor grpMain and lciD.
    form->lbItems->setCurrentRow(0);
    TdxLayoutCustomizeListBox box(form->lbItems, &page.control);
    QWidget *d = page.d->Control();
    // One pixel below the top edge of lciD's panel, so in the item's upper half, which means
    // "insert before". With grpMain at index 0, lciC lands at 1 and lciD moves on to 2.
    const QPoint above = d->mapToGlobal(QPoint(5, 1));
    ASSERT_TRUE(box.StartItemDrag(above));
    drags.DragMoveOver(d, above);
    EXPECT_TRUE(drags.Accepted());
    drags.DropOn(d, above);
    EXPECT_EQ(page.c->Parent(), page.control.Root());
    EXPECT_EQ(page.c->Index(), 1);
    EXPECT_EQ(form->lbItems->count(), 0);

    // While the Fields page is active the layout takes no drop.
    page.control.FieldsPageActive = true;
    // The refusal must come at the start of the drag, so no drag is left open in the shared
    // manager.
    EXPECT_FALSE(page.control.StartLayoutItemDrag(page.d, above));
    page.control.FieldsPageActive = false;

    // Out of the layout onto the form.
    ASSERT_TRUE(page.control.StartLayoutItemDrag(page.d, above));
    // A list widget gets its mouse and drag events on the viewport, so the point and the target
    // are taken from there and not from the list itself.
    const QPoint onList = form->lbItems->viewport()->mapToGlobal(QPoint(5, 5));
    drags.DragMoveOver(form->lbItems->viewport(), onList);
    EXPECT_TRUE(drags.Accepted());
    drags.DropOn(form->lbItems->viewport(), onList);
    EXPECT_EQ(page.d->Parent(), nullptr);
    ASSERT_EQ(form->lbItems->count(), 1);
    EXPECT_EQ(form->lbItems->item(0)->text(), "");
    // Leaving the layout also hides the item's control, which stays alive for a later return.
    EXPECT_FALSE(d->isVisible());
}

TEST(LayoutControl, AFailedWriteIsReportedAndLeavesNoFile)
{
    ScratchDir dir;
    // An ordinary file takes the name of the folder in the path below, so Portal.ini cannot be
    // created on any platform.
    dir.write("blocker", "a file where a folder should be");
    DesignedLayout page;
    page.control.IniFileName = dir.file("blocker/Portal.ini");
    EXPECT_THROW(page.control.SaveToIniFile(), EInOutError);
    EXPECT_EQ(dir.read("blocker"), "a file where a folder should be");
    // The destructor's save swallows the failure.
    page.control.StoreInIniFile = true;
}

namespace
{

// The designed layout with captions, and inside grpMain between lciA and lciB the horizontal
// group grpRow holding lciE and lciF.
struct NestedLayout : DesignedLayout {
    // grpRow is created outside the tree and then inserted at index 1, which pushes lciB to 2. The
    // control is shown and settled at the end because the points from at() need real frame sizes.
    NestedLayout()
    {
        a->Caption = "Alpha";
        b->Caption = "Bravo";
        c->Caption = "Charlie";
        d->Caption = "Delta";
        row = control.CreateGroup(nullptr, "grpRow");
        row->Caption = "Row";
        row->LayoutDirection = ldHorizontal;
        row->SetParent(grpMain, 1);
        e = control.CreateItem(row, "lciE", panel("pnlE", 50));
        e->Caption = "Echo";
        f = control.CreateItem(row, "lciF", panel("pnlF", 50));
        f->Caption = "Foxtrot";
        control.setGeometry(40, 40, 400, 600);
        control.show();
        settle();
    }
    // Handles pending events and then forces the layout to compute its geometry. Call it after any
    // change to the tree and before at() or caption(), or the points come from the old positions.
    void settle()
    {
        QCoreApplication::processEvents();
        control.widget()->layout()->activate();
    }
    // A point of an item's frame in the control's coordinates, as fractions of the frame.
    QPoint at(const TdxCustomLayoutItem *item, double fx, double fy) const
    {
        // Fractions keep the points independent of fonts and styles: 0.2 of the height is in the
        // upper half whatever the frame measures. An item without a frame fails the test and
        // yields the origin.
        const QWidget *frame = control.ItemFrame(item);
        EXPECT_NE(frame, nullptr);
        return frame ? frame->mapTo(&control, QPoint(int(frame->width() * fx), int(frame->height() * fy)))
                     : QPoint();
    }
    // Matches the whole text and gives null if no label has it, so callers check the result before
    // using it.
    QLabel *caption(const QString &text) const
    {
        for (QLabel *l : control.findChildren<QLabel *>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
    // Every group with its members in order.
    std::string Tree() const
    {
        QStringList out;
        // Only these three groups are listed. An item in the available list therefore shows by its
        // absence.
        for (TdxLayoutGroup *g : {control.Root(), grpMain, row}) {
            QStringList names;
            for (int k = 0; k < g->Count(); ++k)
                names << g->Items(k)->Name();
            out << g->Name() + "(" + names.join(',') + ")";
        }
        return out.join(' ').toStdString();
    }

    TdxLayoutGroup *row;
    TdxLayoutItem *e, *f;
};

// A drag with the mouse through the drag manager: press, a move past the drag distance, a move
// onto the target and the release there.
void mouseDrag(QWidget *from, const QPoint &fromPos, QWidget *onto, const QPoint &ontoPos)
{
    QTest::mousePress(from, Qt::LeftButton, {}, fromPos);
    // Qt's drag distance has to be exceeded before a press counts as a drag. The extra 4 pixels
    // make sure of that, and without this step the release would be an ordinary click.
    QTest::mouseMove(from, fromPos + QPoint(QApplication::startDragDistance() + 4, 0));
    QTest::mouseMove(onto, ontoPos);
    QTest::mouseRelease(onto, Qt::LeftButton, {}, ontoPos);
}

} // namespace

// In a vertical group the upper half of a member means "before" and the lower half "after"; in a
// horizontal group left and right decide instead. Index counts places: grpMain holds lciA, grpRow
// and lciB at 0 to 2, so the lower part of lciB gives 3. A dragged group and everything inside it
// are skipped, and the group around it takes the point; its index still counts the dragged group,
// as "grpMain:2" shows.
TEST(LayoutControl, DropPlaceIsTheDeepestGroupUnderThePointByItsDirection)
{
    NestedLayout page;
    const auto place = [&](const QPoint &p, const TdxCustomLayoutItem *dragged = nullptr) {
        const TdxLayoutControl::TdxLayoutDropPlace r = page.control.DropPlace(p, dragged);
        return r.Group->Name() + ":" + QString::number(r.Index);
    };
    const struct {
        const char *name;
        QPoint point;
        const TdxCustomLayoutItem *dragged;
        QString expected;
    } cases[] = {
        {"upper half of a root item", page.at(page.d, 0.5, 0.2), nullptr, "Root:1"},
        {"lower half of a root item", page.at(page.d, 0.5, 0.8), nullptr, "Root:2"},
        {"below everything", QPoint(200, 590), nullptr, "Root:2"},
        {"upper half of a nested item", page.at(page.a, 0.5, 0.2), nullptr, "grpMain:0"},
        {"lower half of a nested item", page.at(page.a, 0.5, 0.8), nullptr, "grpMain:1"},
        {"lower half of the group's last item", page.at(page.b, 0.5, 0.9), nullptr, "grpMain:3"},
        {"left half of a horizontal member", page.at(page.e, 0.2, 0.5), nullptr, "grpRow:0"},
        {"right half of the first member", page.at(page.e, 0.8, 0.5), nullptr, "grpRow:1"},
        {"right half of the last member", page.at(page.f, 0.9, 0.5), nullptr, "grpRow:2"},
        {"the horizontal group's caption, left", page.at(page.row, 0.1, 0.02), nullptr, "grpRow:0"},
        {"a group's own frame is never entered", page.at(page.e, 0.8, 0.5), page.row, "grpMain:2"},
        {"nor the groups inside it", page.at(page.e, 0.8, 0.5), page.grpMain, "Root:1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place(c.point, c.dragged), c.expected);
    }

    // Right to left a horizontal group runs from the right.
    page.control.setLayoutDirection(Qt::RightToLeft);
    page.settle();
    // Confirms that the mirroring has taken place, with lciE now to the right of lciF. The right
    // half of lciE then means "before" and gives 0, and the left half gives 1. Vertical groups
    // keep their rule, as the last check shows.
    ASSERT_GT(page.at(page.e, 0.5, 0.5).x(), page.at(page.f, 0.5, 0.5).x());
    EXPECT_EQ(place(page.at(page.e, 0.8, 0.5)), "grpRow:0");
    EXPECT_EQ(place(page.at(page.e, 0.2, 0.5)), "grpRow:1");
    EXPECT_EQ(place(page.at(page.f, 0.1, 0.5)), "grpRow:2");
    EXPECT_EQ(place(page.at(page.d, 0.5, 0.8)), "Root:2");
}

TEST(LayoutControl, MouseDragsDropIntoNestedAndHorizontalGroups)
{
    NestedLayout page;
    page.control.SetCustomizing(true);
    auto *form = qobject_cast<TLayoutCustomizeForm *>(page.control.CustomizeForm());
    ASSERT_NE(form, nullptr);
    // The form must not cover the control, because the targets are looked up on screen with
    // widgetAt, which would then return a part of the form.
    form->move(page.control.frameGeometry().right() + 40, 40);
    ASSERT_FALSE(form->frameGeometry().intersects(page.control.frameGeometry()));
    const std::string designed = page.Tree();
    ASSERT_EQ(designed, "Root(grpMain,lciD) grpMain(lciA,grpRow,lciB) grpRow(lciE,lciF)");

    // From the list between the two members of the horizontal group.
    ASSERT_EQ(form->lbItems->count(), 1);
    QWidget *list = form->lbItems->viewport();
    const QPoint charlie = form->lbItems->visualItemRect(form->lbItems->item(0)).center();
    const auto onto = [&](const TdxCustomLayoutItem *item, double fx, double fy) {
        return page.control.mapToGlobal(page.at(item, fx, fy));
    };
    // The right half of lciE, at place 0 in grpRow, means place 1, so lciC comes between lciE and
    // lciF.
    QPoint target = onto(page.e, 0.8, 0.5);
    mouseDrag(list, charlie, QApplication::widgetAt(target),
              QApplication::widgetAt(target)->mapFromGlobal(target));
    EXPECT_FALSE(TDragManager::Instance().Dragging());
    EXPECT_EQ(page.Tree(), "Root(grpMain,lciD) grpMain(lciA,grpRow,lciB) grpRow(lciE,lciC,lciF)");
    EXPECT_EQ(form->lbItems->count(), 0);
    // The drop has moved frames. Without settling, the next target would be computed from where
    // they stood before.
    page.settle();

    // Out of the root into the vertical group, below lciA.
    QLabel *delta = page.caption("Delta");
    ASSERT_NE(delta, nullptr);
    target = onto(page.a, 0.5, 0.9);
    mouseDrag(delta, QPoint(3, 3), QApplication::widgetAt(target),
              QApplication::widgetAt(target)->mapFromGlobal(target));
    EXPECT_EQ(page.Tree(), "Root(grpMain) grpMain(lciA,lciD,grpRow,lciB) grpRow(lciE,lciC,lciF)");
    page.settle();

    // Within the horizontal group, from the first place to the last.
    QLabel *echo = page.caption("Echo");
    ASSERT_NE(echo, nullptr);
    // With lciE still counted, the right half of the last member lciF is place 3. Once lciE has
    // left place 0 it ends up last, at index 2.
    target = onto(page.f, 0.9, 0.5);
    mouseDrag(echo, QPoint(3, 3), QApplication::widgetAt(target),
              QApplication::widgetAt(target)->mapFromGlobal(target));
    EXPECT_EQ(page.Tree(), "Root(grpMain) grpMain(lciA,lciD,grpRow,lciB) grpRow(lciC,lciF,lciE)");
    page.settle();

    // A group dropped inside itself stays where it is.
    QLabel *rowCaption = page.caption("Row");
    ASSERT_NE(rowCaption, nullptr);
    // lciF lies inside grpRow, whose own frame is never entered while it is dragged. The place
    // found is next to grpRow in grpMain, so the order stays the same.
    target = onto(page.f, 0.5, 0.5);
    mouseDrag(rowCaption, QPoint(3, 3), QApplication::widgetAt(target),
              QApplication::widgetAt(target)->mapFromGlobal(target));
    EXPECT_EQ(page.Tree(), "Root(grpMain) grpMain(lciA,lciD,grpRow,lciB) grpRow(lciC,lciF,lciE)");
    EXPECT_FALSE(TDragManager::Instance().Dragging());
}

TEST(LayoutControl, ThePlainCustomizeFormMirrorsItsPagesButKeepsItsRows)
{
    DesignedLayout page;
    page.c->Caption = "Charlie";
    // Set before customising starts, so the form is created in a right-to-left program. The
    // setting holds for the whole application and is put back below.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    page.control.SetCustomizing(true);
    auto *form = qobject_cast<TLayoutCustomizeForm *>(page.control.CustomizeForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->pcmain->testAttribute(Qt::WA_SetLayoutDirection));
    EXPECT_EQ(form->pcmain->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(form->RowsRightToLeft());

    // The row's text starts 8 pixels in from the left as in a left-to-right program.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, form->RowHeight());
    option.font = form->lbItems->font();
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this scope, before the image is read.
        QPainter painter(&image);
        form->lbItems->itemDelegate()->paint(&painter, option, form->lbItems->model()->index(0, 0));
    }
    // Finds the first and last column with a dark pixel, grey below 100 on white, leaving out
    // three rows at the top and bottom. If nothing was drawn, first stays -1 and the check for at
    // least 8 fails.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                first = first < 0 ? x : first;
                last = x;
            }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_GE(first, 8);
    // Allows a few pixels after the 8 pixel inset, since a letter need not start at its very edge.
    // The limit of 120 for last is half the row's width, so the text lies in the left half.
    EXPECT_LT(first, 14);
    EXPECT_LT(last, 120);
    // The pages have a direction set explicitly, which Qt does not overwrite by inheritance, so
    // this shows that the form follows a change of the application's direction by itself.
    EXPECT_EQ(form->pcmain->layoutDirection(), Qt::LeftToRight);
}

namespace
{

// A control inside the layout that takes drops of its own; it refuses everything and counts.
class InnerDropTarget : public QWidget, public IDragTarget
{
public:
    // Leaves the accept flag as it came in. Any call at all raises asked, so zero proves the
    // target was passed over and not merely unwilling.
    void DragOver(TDragObject *, int, int, TDragState, bool &) override { ++asked; }
    void DragDrop(TDragObject *, int, int) override { ++asked; }
    int asked = 0;
};

} // namespace

TEST(LayoutControl, ItemDragsPassOverDropTargetsInsideTheLayout)
{
    NestedLayout page;
    auto *inner = new InnerDropTarget;
    TdxLayoutControl::SetControlHeight(inner, 60);
    page.control.CreateItem(page.row, "lciG", inner)->Caption = "Golf";
    page.settle();
    page.control.SetCustomizing(true);
    auto *form = qobject_cast<TLayoutCustomizeForm *>(page.control.CustomizeForm());
    ASSERT_NE(form, nullptr);
    form->move(page.control.frameGeometry().right() + 40, 40);

    QWidget *list = form->lbItems->viewport();
    const QPoint charlie = form->lbItems->visualItemRect(form->lbItems->item(0)).center();
    // A fifth of the way across is the left half of lciG, the third member at index 2, so lciC
    // goes in before it. The release is delivered to inner itself, yet the layout takes the drop.
    mouseDrag(list, charlie, inner, QPoint(inner->width() / 5, 30));
    EXPECT_EQ(page.Tree(), "Root(grpMain,lciD) grpMain(lciA,grpRow,lciB) grpRow(lciE,lciF,lciC,lciG)");
    EXPECT_EQ(inner->asked, 0);

    // Other drags, and item drags while the Fields page is active, still reach the inner target.
    TdxLayoutDragObject item(&page.control, page.d);
    EXPECT_EQ(TDragManager::FindDragTarget(inner, &item), &page.control);
    TDragControlObject other(form->lbItems);
    EXPECT_EQ(TDragManager::FindDragTarget(inner, &other), inner);
    page.control.FieldsPageActive = true;
    EXPECT_EQ(TDragManager::FindDragTarget(inner, &item), inner);
    // Reset before customising is switched off, so that the last check depends on that switch
    // alone.
    page.control.FieldsPageActive = false;
    page.control.SetCustomizing(false);
    EXPECT_EQ(TDragManager::FindDragTarget(inner, &item), inner);
}
