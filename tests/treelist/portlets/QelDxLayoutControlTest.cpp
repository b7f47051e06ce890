/*
 * Drives a layout control that hosts portlet frames, and checks what it writes to an ini file and
 * to one content file per tree list, then what a new control reads back. PortletPage builds a page
 * and loads it in its constructor, and letting it go out of scope writes the files, so a round
 * trip is two pages on one ini path. The remaining tests build a bare control and cover item
 * names, inspectors, the check-in controller, visibility, focus and keyboard scrolling.
 */
#include "treelist/portlets/QelDxLayoutControl.h"

#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using testsupport::ScratchDir;

namespace
{

// A portlet frame whose state follows its caption panel, as the page frames do.
class PortletFrame : public TQelCaptionedFrame
{
public:
    explicit PortletFrame(const QString &name, QWidget *parent = nullptr) : TQelCaptionedFrame(parent)
    {
        setObjectName(name);
        // The minimised heights of 22 expected below come from this value, and a stored height
        // must exceed it to be used.
        QelCaptionPanel->setFixedHeight(22);
    }
    TQelCaptionPanel *GetCaptionPanel() const override { return QelCaptionPanel; }
    // The state is read from the caption panel each time, so there is no second copy that could
    // fall out of step.
    int GetPortletState() const override { return QelCaptionPanel->QelState(); }
    void SetPortletExpanded(bool expanded) override
    {
        QelCaptionPanel->SetQelState(expanded ? pcsMaximized : pcsMinimized);
    }
};

// The tree belongs to the given parent. Both columns start at 100, so a test that wants to see a
// restored width must store something else.
TQelTreeList *treeWithColumns(QWidget *parent, const QString &name)
{
    auto *tree = new TQelTreeList(parent);
    tree->setObjectName(name);
    for (const char *c : {"colName", "colWork"}) {
        auto *column = new QelTreelistColumn(tree);
        column->SetName(c);
        column->SetWidth(100);
    }
    return tree;
}

// A page of two portlets: Tasks (frame frmTasks, tree tlTasks on the frame, tree tlNested on a
// panel inside it) and Risks (frame frmRisks, tree tlRisks).
struct PortletPage {
    explicit PortletPage(const QString &iniFile)
    {
        control = std::make_unique<TQelDxLayoutControl>();
        control->resize(500, 700);
        // The path and the store flag must be set before Loaded(), which reads the file.
        control->IniFileName = iniFile;
        control->StoreInIniFile = true;
        tasks = new PortletFrame("frmTasks", control.get());
        tlTasks = treeWithColumns(tasks, "tlTasks");
        // This extra panel makes the direct container of tlNested differ from the frame, which
        // shows in the name of its content file.
        auto *panel = new TCustomPanel(tasks);
        panel->setObjectName("pnlNested");
        tlNested = treeWithColumns(panel, "tlNested");
        risks = new PortletFrame("frmRisks", control.get());
        tlRisks = treeWithColumns(risks, "tlRisks");
        itemTasks = control->CreateItem(control->Root(), "Item1", tasks);
        itemRisks = control->CreateItem(control->Root(), "Item2", risks);
        // This comes last because stored values are applied to items, frames and trees that
        // already exist. With no ini file yet, the page keeps its starting values.
        control->Loaded();
    }

    // Owns the whole page. The frames are created as children of the control and the trees sit
    // inside them, so the raw pointers below are dead once it is reset.
    std::unique_ptr<TQelDxLayoutControl> control;
    PortletFrame *tasks, *risks;
    TQelTreeList *tlTasks, *tlNested, *tlRisks;
    TdxLayoutItem *itemTasks, *itemRisks;
};

} // namespace

TEST(PortletLayout, ContentFilesAreNamedAfterItemContainerAndTree)
{
    TQelDxLayoutControl control;
    control.IniFileName = "C:/Data/Portal.ini";
    PortletFrame frame("frmTasks");
    TQelTreeList *tree = treeWithColumns(&frame, "tlTasks");
    // The ini path without its extension gives C:/Data/Portal, then _Item1_ is added, then an
    // underscore, the container, an underscore and the tree. The item part ends with an underscore
    // of its own, hence the double one before frmTasks.
    EXPECT_EQ(TQelDxLayoutControl::ContentFileName(control.PortletFilePrefix() + "_Item1_", &frame, tree),
              "C:/Data/Portal_Item1__frmTasks_tlTasks.qld");
}

TEST(PortletLayout, APageComesBackWithHeightsStatesAndTreeLayouts)
{
    ScratchDir dir;
    const QString ini = dir.file("Portal.ini");
    {
        // The inner scope is needed: the files checked below are there only after this page is
        // destroyed, since no save is called by hand.
        PortletPage page(ini);
        // 350 is the height to return to, kept apart from the actual height, which drops to the
        // caption bar when the frame is minimised.
        page.tasks->RestoredHeight = 350;
        page.tasks->SetPortletExpanded(false);
        page.risks->RestoredHeight = 260;
        // The three trees get different widths, none of them 100, so a file that is not read or
        // goes to the wrong tree shows up.
        page.tlTasks->Columns(0)->SetWidth(140);
        page.tlNested->Columns(1)->SetWidth(77);
        page.tlRisks->Columns(1)->SetWidth(55);
        // Without a layout file read, no tree reports to the control.
        page.tlRisks->SetLayoutModified(true);
        EXPECT_FALSE(page.control->NeedSaveLayout());
    }
    EXPECT_TRUE(QFile::exists(dir.file("Portal_Item1__frmTasks_tlTasks.qld")));
    // The container in the name is the panel directly around the tree, while the item is still the
    // one that holds the outer frame.
    EXPECT_TRUE(QFile::exists(dir.file("Portal_Item1__pnlNested_tlNested.qld")));
    EXPECT_TRUE(QFile::exists(dir.file("Portal_Item2__frmRisks_tlRisks.qld")));

    PortletPage page(ini);
    EXPECT_FALSE(page.control->NeedSaveLayout());
    EXPECT_EQ(page.tasks->GetPortletState(), pcsMinimized);
    // A minimised frame is 22 high and still remembers 350, whereas the maximised one below takes
    // its remembered 260 as its height.
    EXPECT_EQ(page.tasks->height(), 22);
    EXPECT_EQ(page.control->MinimizedHeight, 22);
    EXPECT_EQ(page.tasks->RestoredHeight, 350);
    EXPECT_EQ(page.risks->GetPortletState(), pcsMaximized);
    EXPECT_EQ(page.risks->height(), 260);
    EXPECT_EQ(page.tlTasks->Columns(0)->Width(), 140);
    EXPECT_EQ(page.tlNested->Columns(1)->Width(), 77);
    EXPECT_EQ(page.tlRisks->Columns(1)->Width(), 55);
    EXPECT_EQ(page.tlRisks->IniSectionName, "AutoLayout");
    // The loaded trees report their changes to the control.
    int raised = 0;
    // Attached after the page has loaded, so the counter sees only what the calls below cause.
    page.control->OnSetNeedSaveLayout = [&](QObject *sender) {
        EXPECT_EQ(sender, page.control.get());
        ++raised;
    };
    // Clearing the flag marks the tree as stored and raises nothing. Only setting it makes the
    // control need a save, and the count of 1 covers both calls.
    page.tlNested->SetLayoutModified(false);
    EXPECT_FALSE(page.control->NeedSaveLayout());
    EXPECT_EQ(page.tlNested->LayoutState, lsStored);
    page.tlNested->SetLayoutModified(true);
    EXPECT_TRUE(page.control->NeedSaveLayout());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(page.tlNested->LayoutState, lsModified);
}

TEST(PortletLayout, HeightsAndStatesReadFromTheFile)
{
    // A stored height counts only if it is above the caption bar of 22 and the state is 0 or 1. So
    // 350 is kept, while 15 and 22 give way to 200. State 2 also ends at 200 and maximised,
    // although its 350 would be high enough.
    const struct {
        const char *name;
        int height, state;
        int expectHeight, expectRestored, expectState;
    } cases[] = {
        {"minimised keeps the height for restoring", 350, 0, 22, 350, pcsMinimized},
        {"normal", 350, 1, 350, 350, pcsMaximized},
        {"not above the caption bar", 15, 1, 200, 200, pcsMaximized},
        {"minimised and too low", 22, 0, 22, 200, pcsMinimized},
        {"full screen", 350, 2, 200, 200, pcsMaximized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // Lines end in a bare line feed here, while the control writes carriage return and line
        // feed, so reading has to accept both.
        dir.write("Portal.ini", QStringLiteral("[Root]\nItemCount=1\n[Item0]\nName=Item1\nParentName=Root\n"
                                               "Index=0\nControlHeight=%1\nControlState=%2\n")
                                    .arg(c.height)
                                    .arg(c.state)
                                    .toUtf8());
        // A new control for each row keeps one case from leaking into the next. It is declared
        // after the directory and is therefore destroyed before it.
        TQelDxLayoutControl control;
        auto *frame = new PortletFrame("frmTasks", &control);
        // The item name must equal Name in the file, and the item must exist before the load, for
        // the height and state to reach the frame.
        control.CreateItem(control.Root(), "Item1", frame);
        control.IniFileName = dir.file("Portal.ini");
        ASSERT_TRUE(control.LoadFromIniFile().Ok());
        EXPECT_EQ(frame->height(), c.expectHeight);
        EXPECT_EQ(frame->RestoredHeight, c.expectRestored);
        EXPECT_EQ(frame->GetPortletState(), c.expectState);
    }
}

TEST(PortletLayout, APlainPanelIsSavedFullScreenWithItsHeight)
{
    ScratchDir dir;
    TQelDxLayoutControl control;
    auto *panel = new QWidget(&control);
    TdxLayoutControl::SetControlHeight(panel, 130);
    control.CreateItem(control.Root(), "lciPanel", panel);
    control.CreateItem(control.Root(), "lciEmpty");
    control.IniFileName = dir.file("Portal.ini");
    control.SaveToIniFile();
    const QString text = QString::fromUtf8(dir.read("Portal.ini"));
    // A plain widget has no portlet state, so state 2 is written along with its real height. The
    // search text spans several lines and so fixes the order of the keys too.
    EXPECT_TRUE(text.contains(
        "Name=lciPanel\r\nParentName=Root\r\nIndex=0\r\nControlHeight=130\r\nControlState=2\r\n"));
    // An item without a control is still written, with height 0, and Index gives its place under
    // the parent.
    EXPECT_TRUE(text.contains(
        "Name=lciEmpty\r\nParentName=Root\r\nIndex=1\r\nControlHeight=0\r\nControlState=2\r\n"));
}

TEST(PortletLayout, TreeListsThatDoNotTakePartWriteNothing)
{
    ScratchDir dir;
    {
        PortletPage page(dir.file("Portal.ini"));
        // Either setting alone keeps a tree out of the content files. tlRisks is left as it is to
        // show that the others are still written.
        page.tlTasks->ShowLayoutFilter = true;
        page.tlNested->DescLayoutStored = false;
    }
    EXPECT_TRUE(QFile::exists(dir.file("Portal.ini")));
    EXPECT_FALSE(QFile::exists(dir.file("Portal_Item1__frmTasks_tlTasks.qld")));
    EXPECT_FALSE(QFile::exists(dir.file("Portal_Item1__pnlNested_tlNested.qld")));
    EXPECT_TRUE(QFile::exists(dir.file("Portal_Item2__frmRisks_tlRisks.qld")));
}

TEST(PortletLayout, ACorruptFileChangesNoPortletAndReadsNoContentFile)
{
    ScratchDir dir;
    const QString ini = dir.file("Portal.ini");
    {
        PortletPage page(ini);
        page.tlTasks->Columns(0)->SetWidth(140);
    }
    QByteArray text = dir.read("Portal.ini");
    // The replacement hits every match, and the word cannot be read as a state number.
    text.replace("ControlState=1", "ControlState=normal");
    dir.write("Portal.ini", text);
    PortletPage page(ini);
    // The first page stored 140, so 100 shows that the content file was left unread once the ini
    // file had failed.
    EXPECT_EQ(page.tlTasks->Columns(0)->Width(), 100);
    EXPECT_EQ(page.tasks->RestoredHeight, 0);
    // The constructor drops the result of its own load, so the file is loaded again to see the
    // failure.
    EXPECT_FALSE(page.control->LoadFromIniFile().Ok());
}

TEST(PortletLayout, MainInspectorsAreListedAndPrintedOnce)
{
    TQelDxLayoutControl control;
    auto *frame = new PortletFrame("frmInfo", &control);
    auto *inspector = new TQelInspector(frame);
    frame->QelCaptionPanel->SetMainInspector(inspector);
    auto *second = new PortletFrame("frmMore", &control);
    auto *other = new TQelInspector(second);
    second->QelCaptionPanel->SetMainInspector(other);
    // This frame already prints its inspector, so attaching the frame must not add it again: the
    // count checked below stays at 1.
    second->QelPrintingController->ControlsToPrint()->Add()->SetControl(other);

    // The first item gets its frame through SetControl and the second through CreateItem, so both
    // ways of attaching are covered.
    TdxLayoutItem *item = control.CreateItem(nullptr, "Item1");
    item->Caption = "Info";
    item->SetControl(frame);
    control.CreateItem(nullptr, "Item2", second)->Caption = "More";
    // A frame without a main inspector adds no entry, which is why the list has two entries for
    // three items.
    control.CreateItem(nullptr, "Item3", new PortletFrame("frmNone", &control));

    ASSERT_EQ(control.Inspectors().size(), 2);
    EXPECT_EQ(control.Inspectors()[0].first, "Info");
    EXPECT_EQ(control.Inspectors()[0].second, inspector);
    ASSERT_EQ(frame->QelPrintingController->ControlsToPrint()->Count(), 1);
    EXPECT_EQ(frame->QelPrintingController->ControlsToPrint()->GetItem(0)->Control(), inspector);
    EXPECT_TRUE(frame->QelPrintingController->ControlsToPrint()->GetItem(0)->Title().isEmpty());
    EXPECT_EQ(second->QelPrintingController->ControlsToPrint()->Count(), 1);

    // The inspector finds the control as its layout host; a destroyed inspector is skipped.
    EXPECT_EQ(FindInspectorLayoutHost(inspector), static_cast<IQelInspectorLayoutHost *>(&control));
    EXPECT_EQ(control.LayoutInspectors(), (QList<TQelInspector *>{inspector, other}));
    delete other;
    EXPECT_EQ(control.LayoutInspectors(), QList<TQelInspector *>{inspector});
    // The entry of the deleted inspector stays in this list, so its size does not tell how many
    // are alive. LayoutInspectors() gives the live ones.
    EXPECT_EQ(control.Inspectors().size(), 2);
}

TEST(PortletLayout, ControllerWriteMayBeReplacedByTheHandler)
{
    struct NoController : IQelCheckinController {
        QString Uid() const override { return {}; }
        bool FirstTimeLoad() const override { return false; }
        bool DialogMode() const override { return false; }
        void Load(QWidget *, const QString &, bool, bool, bool) override {}
    } given, replaced;
    // Declared after the two controllers, so it is destroyed while both still exist.
    TQelDxLayoutControl control;
    // The pointer comes by reference, so assigning to it changes which controller the control
    // keeps.
    control.OnSetQelCheckinController = [&](QObject *, IQelCheckinController *&c) {
        EXPECT_EQ(c, &given);
        c = &replaced;
    };
    control.SetQelCheckinController(&given);
    EXPECT_EQ(control.GetQelCheckinController(), &replaced);
    // The frame is added after the controller is set, and it still finds the replacement, not the
    // one first given.
    PortletFrame *frame = new PortletFrame("frm", &control);
    control.CreateItem(control.Root(), "Item1", frame);
    EXPECT_EQ(GetFrameCheckInController(frame), &replaced);
}

TEST(PortletLayout, VisibilityEventsAndTheKeptScrollBar)
{
    TQelDxLayoutControl control;
    EXPECT_TRUE(LayoutKeyboardHookInstalled());
    control.resize(300, 400);
    QList<QPair<QString, bool>> seen;
    control.OnQelSetControlVisibility = [&](QObject *, TdxLayoutItem *item, bool visible) {
        seen.append({item->Name(), visible});
    };
    auto *panel = new QWidget(&control);
    TdxLayoutControl::SetControlHeight(panel, 50);
    TdxLayoutItem *item = control.CreateItem(control.Root(), "lciPanel", panel);
    control.show();
    // Drops whatever was reported while the control was set up and shown, so the last entry can
    // only come from the call below.
    seen.clear();
    item->SetVisible(false);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), qMakePair(QString("lciPanel"), false));

    // With its only item hidden there is nothing to scroll, so the bar stays visible but disabled.
    control.SetQelAllowHideVScrollBar(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.verticalScrollBar()->isVisible());
    EXPECT_FALSE(control.verticalScrollBar()->isEnabled());
    // 2000 is far above the control's height of 400, so the bar becomes enabled once the layout
    // has caught up, which is why the check waits.
    TdxLayoutControl::SetControlHeight(panel, 2000);
    item->SetVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(control.verticalScrollBar()->isEnabled()); }));
}

TEST(PortletLayout, LeavingTheControlRaisesOnExit)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *control = new TQelDxLayoutControl(&form);
    auto *inside = new QLineEdit;
    control->CreateItem(control->Root(), "lciEdit", inside);
    auto *outside = new QLineEdit(&form);
    layout->addWidget(control);
    layout->addWidget(outside);
    form.show();
    // A widget has keyboard focus only in the active window, so the waits below depend on this.
    QApplication::setActiveWindow(&form);
    int exits = 0;
    control->OnExit = [&](QObject *sender) {
        EXPECT_EQ(sender, control);
        ++exits;
    };
    inside->setFocus();
    // Focus must really be inside first, or moving it to the other edit would not count as leaving
    // the control.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(inside->hasFocus()); }));
    outside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (exits) == (1); }));
}

TEST(PortletLayout, AltDownScrollsTheControlThroughTheKeyboardHook)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *control = new TQelDxLayoutControl(&form);
    layout->addWidget(control);
    // The form is 200 high and the second item 1500, which gives the scroll bar a range to move
    // in.
    form.resize(300, 200);
    auto *edit = new QLineEdit;
    control->CreateItem(control->Root(), "lciEdit", edit);
    auto *tall = new QWidget(control);
    TdxLayoutControl::SetControlHeight(tall, 1500);
    control->CreateItem(control->Root(), "lciTall", tall);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(edit->hasFocus()); }));
    ASSERT_GT(control->verticalScrollBar()->maximum(), 0);
    // The key goes to the edit, yet it is the control that scrolls, by 10, and takes the focus.
    QTest::keyPress(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(control->VertScrollPos(), 10);
    EXPECT_TRUE(control->hasFocus());
    // The keys go up again, so later tests do not see Alt held.
    QTest::keyRelease(control, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}
