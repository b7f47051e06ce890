/*
 * Exercises the plain frame and the captioned frame built on it: which window owns them, which
 * parts the constructor creates, and what their overridable hooks answer. Small helper classes
 * override one hook or implement the layout interfaces, so that a test can see which object a call
 * reached. The check-in controller is found by walking from a frame to an enclosing layout
 * control, and the tests follow that path by comparing pointers. AppFormX.MainForm and
 * CaptionedFrameImages() are shared by the whole program, so a test that sets them puts them back
 * at its end.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/QelApplicationForm.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

namespace
{

// A layout control as the portlet layout control is found: by its two interfaces.
class LayoutHost : public QWidget, public IQelLayoutControl, public IQelCheckinControllerHolder
{
public:
    int VertScrollPos() const override { return 0; }
    void SetVertScrollPos(int) override {}
    void SetQelCheckinController(IQelCheckinController *c) override { controller = c; }
    IQelCheckinController *GetQelCheckinController() const override { return controller; }
    // Public, so a test can plant a pointer directly. The host does not own it and never calls
    // through it.
    IQelCheckinController *controller = nullptr;
};

// Gives distinct non-null pointers for comparison only: 1 becomes 0x1000 and 2 becomes 0x2000. No
// object lives there, so the result must never be dereferenced, and n must not be 0, which would
// look like having no controller.
IQelCheckinController *fakeController(int n)
{
    return reinterpret_cast<IQelCheckinController *>(quintptr(0x1000 * n));
}

// The base class answers null from GetCaptionPanel, as BaseHooksAnswerTheirDefaults checks. This
// frame hands out the panel it was built with, so code that asks through the hook can read that
// panel's state.
class PanelFrame : public TQelCaptionedFrame
{
public:
    using TQelCaptionedFrame::TQelCaptionedFrame;
    TQelCaptionPanel *GetCaptionPanel() const override { return QelCaptionPanel; }
};

// Records the hooks the controller reaches.
class RecordingFrame : public TQelFrame
{
public:
    void BeforeElementLoad(const QString &uid, const Variant &, const Variant &, bool editable,
                           TQelNodeData *) override
    {
        calls << QString("Before %1 %2").arg(uid).arg(editable);
    }
    QStringList calls;
};

TEST(FrameTest, HooksOfTheBaseDoNothingAndDescendantsReceiveThem)
{
    TQelFrame plain;
    EXPECT_EQ(plain.size(), QSize(320, 240));
    EXPECT_EQ(plain.pos(), QPoint(0, 0));
    const Variant null = Variant::null();
    // These calls have no expectation of their own: the test passes if the base hooks accept null
    // variants and a null node and simply return.
    plain.BeforeElementLoad("12", null, null, true, nullptr);
    plain.AfterElementLoaded("12", null, null, true, nullptr);
    plain.AfterControlsLoaded("12", null, null, true);
    plain.AfterElementNodeLoaded("12", null, null, true, nullptr);
    plain.ClearPage();

    RecordingFrame page;
    // Calling through a base reference proves that the hook is virtual. On the page itself the
    // call would reach the override either way.
    TQelFrame &asBase = page;
    asBase.BeforeElementLoad("7", null, null, false, nullptr);
    EXPECT_EQ(page.calls, QStringList{"Before 7 0"});
}

TEST(FrameTest, ParentlessFrameIsOwnedByTheMainFormWhenThereIsOne)
{
    QPointer<QWidget> saved = AppFormX.MainForm;
    {
        AppFormX.MainForm = nullptr;
        TQelFrame early;
        early.show();
        EXPECT_TRUE(early.HandleAllocated());
        EXPECT_EQ(early.OwnerWindow(), nullptr);
    }
    {
        QWidget mainForm;
        // The main form must be shown first to have a window handle. Without one, the
        // transient-parent check below could compare null with null and prove nothing.
        mainForm.show();
        AppFormX.MainForm = &mainForm;
        TQelFrame floating;
        floating.show();
        EXPECT_EQ(floating.OwnerWindow(), &mainForm);
        ASSERT_NE(floating.windowHandle(), nullptr);
        EXPECT_EQ(floating.windowHandle()->transientParent(), mainForm.windowHandle());

        QWidget host;
        // Declared after its parent on purpose: locals die in reverse order, so the child leaves
        // the host before the host deletes its remaining children. The other order would delete an
        // object on the stack.
        TQelFrame child(&host);
        host.show();
        EXPECT_EQ(child.OwnerWindow(), nullptr); // a child frame has a parent, no owner
    }
    AppFormX.MainForm = saved;
}

TEST(CaptionedFrameTest, FrameIsBuiltWithItsComponents)
{
    TQelCaptionedFrame frame;
    EXPECT_EQ(frame.size(), QSize(452, 201));
    EXPECT_NE(frame.focusPolicy(), Qt::NoFocus);
    ASSERT_NE(frame.QelCaptionPanel, nullptr);
    TQelCaptionPanel &p = *frame.QelCaptionPanel;
    EXPECT_EQ(p.geometry(), QRect(0, 0, 452, 19));
    EXPECT_EQ(p.QelState(), pcsMaximized);
    EXPECT_EQ(p.QelMaxHeight, 200);
    EXPECT_EQ(p.font().family(), "Tahoma");
    EXPECT_TRUE(p.font().bold());
    EXPECT_EQ(p.font().pixelSize(), 11);
    // All icon indexes go into one vector, so a failure prints them together. The order here must
    // match the expected list below; -1 belongs to the focused icon.
    const std::vector<int> indexes = {
        p.QelIconIndex(),         p.QelFocusedIconIndex(),    p.QelFilterIconIndex(),
        p.QelBackIconIndex(),     p.QelMaximizeIconIndex(),   p.QelCustomizeIconIndex(),
        p.QelMinimizeIconIndex(), p.QelFullScreenIconIndex(), p.QelRestoreIconIndex(),
        p.QelBtn1IconIndex(),     p.QelBtn2IconIndex()};
    EXPECT_EQ(indexes, (std::vector<int>{1, -1, 0, 0, 2, 6, 0, 1, 2, 0, 0}));

    // Border lines: right, left and bottom shown, the top one hidden.
    EXPECT_EQ(frame.wShape1->geometry().right(), 451);
    EXPECT_EQ(frame.wShape1->width(), 1);
    EXPECT_EQ(frame.wShape2->x(), 0);
    // QRect::bottom() is top + height - 1, so the last row of a frame 201 high is 200, just as the
    // last column at width 452 is 451.
    EXPECT_EQ(frame.wShape3->geometry().bottom(), 200);
    EXPECT_EQ(frame.wShape3->height(), 1);
    EXPECT_TRUE(frame.wShape4->isHidden());
    EXPECT_EQ(frame.wShape1->PenColor(), QColor(208, 208, 208));

    // The size menu is a tree popup menu with hot keys set by hand.
    QObject *sizeMenu = frame.findChild<QObject *>(QStringLiteral("PanelSizeMenu"));
    ASSERT_NE(qobject_cast<TQELTreePopupMenu *>(sizeMenu), nullptr);
    EXPECT_EQ(qobject_cast<TQELTreePopupMenu *>(sizeMenu)->AutoHotkeys, maManual);
    // Each item becomes name=text, with "-" for a separator and " hidden" added when it is
    // invisible. One comparison then covers order, captions and visibility.
    QStringList items;
    for (TMenuItem *item : frame.PanelSizeMenu->Items())
        items << item->objectName() + "=" + (item->isSeparator() ? "-" : item->text()) +
                     (item->isVisible() ? "" : " hidden");
    EXPECT_EQ(items, (QStringList{"mMandatoryFields=Mandatory Fields hidden", "mShowHide=Show/Hide",
                                  "mShowHideSeparator=-", "mIncreaseBy=Increase by",
                                  "DecreaseBy1=Decrease by", "N1=-", "mRestore=Restore"}));
    EXPECT_EQ(frame.mRestore->ImageIndex(), 244);
    ASSERT_NE(frame.DecreaseBy1->menu(), nullptr);
    QStringList steps;
    for (QAction *a : frame.DecreaseBy1->menu()->actions())
        steps << a->text();
    EXPECT_EQ(steps, (QStringList{"1", "5", "10", "20", "50", "100"}));
    ASSERT_NE(frame.QelPrintingController, nullptr);
    EXPECT_EQ(frame.QelPrintingController->ControlsToPrint()->Count(), 0);

    EXPECT_FALSE(frame.IsLoadedPortlet);
    EXPECT_EQ(frame.NodeData, nullptr);
    EXPECT_EQ(frame.FullScreenOwner, nullptr);
}

TEST(CaptionedFrameTest, BaseHooksAnswerTheirDefaults)
{
    TQelCaptionedFrame frame;
    EXPECT_EQ(frame.GetPortletState(), 1);
    EXPECT_TRUE(frame.IsContentLoadSkipped());
    EXPECT_FALSE(frame.KeepsStateFlag());
    EXPECT_EQ(frame.GetCaptionPanel(), nullptr);
    EXPECT_EQ(frame.GetPrintControl(), nullptr);
    EXPECT_FALSE(FrameLoadBlocked(&frame));
    frame.SetStateFlag(true);
    EXPECT_TRUE(frame.StateFlag());
    frame.SetStateFlag(false);
    EXPECT_FALSE(frame.StateFlag());
}

// While the prefix is empty the key falls back to the object name. The interface, the getter and
// the Qt property must all work on the same value, so the test writes through one and reads
// through another.
TEST(CaptionedFrameTest, WebHelpKeyIsThePrefixOrTheComponentName)
{
    TQelCaptionedFrame frame;
    frame.setObjectName("ResourcePortlet");
    IQelWebHelp &help = frame;
    EXPECT_EQ(help.GetWebHelpKey(), "ResourcePortlet");
    help.SetWebPrefix("res_");
    EXPECT_EQ(frame.GetQelWebPrefix(), "res_");
    EXPECT_EQ(frame.property("QelWebPrefix").toString(), "res_");
    EXPECT_EQ(help.GetWebHelpKey(), "res_");
    frame.setProperty("QelWebPrefix", "");
    EXPECT_EQ(help.GetWebPrefix(), "");
    EXPECT_EQ(help.GetWebHelpKey(), "ResourcePortlet");
}

TEST(CaptionedFrameTest, CheckInControllerComesFromTheEnclosingLayoutControl)
{
    LayoutHost layout;
    layout.controller = fakeController(1);
    LayoutHost fullScreenLayout;
    fullScreenLayout.controller = fakeController(2);
    // Implements neither interface, so the search has to climb past it to reach the layout.
    QWidget group(&layout);

    auto *frame = new PanelFrame(&group);
    EXPECT_EQ(GetFrameCheckInController(frame), fakeController(1));

    // Full screen: the frame sits elsewhere; its former owner leads to the controller.
    frame->setParent(&fullScreenLayout);
    frame->FullScreenOwner = &group;
    // Setting FullScreenOwner alone redirects nothing: the search still follows the current parent
    // and finds 0x2000. Only once the panel's state is pcsFullScreen does it start from group and
    // find 0x1000.
    EXPECT_EQ(GetFrameCheckInController(frame), fakeController(2));
    frame->QelCaptionPanel->SetQelState(pcsFullScreen);
    EXPECT_EQ(GetFrameCheckInController(frame), fakeController(1));

    QWidget loose;
    PanelFrame outside(&loose);
    EXPECT_EQ(GetFrameCheckInController(&outside), nullptr);
    EXPECT_EQ(GetFrameCheckInController(nullptr), nullptr);
}

TEST(CaptionedFrameTest, NewFramesTakeTheApplicationsImageLists)
{
    // Declared before the frame, so the lists outlive the frame that points to them.
    TImageList large(nullptr, 16, 16), global(nullptr, 16, 16);
    CaptionedFrameImages().CaptionLargeImages = &large;
    CaptionedFrameImages().GlobalImages = &global;
    TQelCaptionedFrame frame;
    EXPECT_EQ(frame.QelCaptionPanel->QelLargeImages(), &large);
    EXPECT_EQ(frame.PanelSizeMenu->Images(), &global);
    // Clears the shared pointers before the local lists go away; a frame built by a later test
    // would otherwise pick up dangling ones.
    CaptionedFrameImages() = {};
}

} // namespace
