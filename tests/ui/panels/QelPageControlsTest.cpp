/*
 * Drives a tabbed page control through user and program tab changes and checks what each one sets
 * off. A user change locks the main window, fires the before event, asks the check-in controller
 * to load the newly shown sheet under the hourglass, stores the sheet's name as the last tab name,
 * and then fires the after and change events. Other tests cover restoring a tab by that stored
 * name, sheet colours and borders, tab images, right-to-left layout, focus and owner drawing. A
 * fake window system records cursor and lock calls, and the fixture resets the program-wide
 * settings between tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FakeWindowSystem.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Records each load request with the screen cursor seen while it runs.
class RecordingController : public IQelCheckinController
{
public:
    struct Call {
        QWidget *container;
        QString uid;
        bool firstTimeLoad, dialogMode, walkContainer;
        TCursor cursor;
    };
    QString Uid() const override { return uid; }
    bool FirstTimeLoad() const override { return firstTimeLoad; }
    bool DialogMode() const override { return dialogMode; }
    void Load(QWidget *container, const QString &u, bool ftl, bool dm, bool walk) override
    {
        // The cursor must be read inside the call, because it is back to crDefault by the time
        // SelectTabByUser returns.
        calls.push_back({container, u, ftl, dm, walk, TheWindowSystem().screenCursor()});
    }
    QString uid = QStringLiteral("4711");
    // This flag and the next one differ, so a page control that passed them on in the wrong order
    // would be caught.
    bool firstTimeLoad = false;
    bool dialogMode = true;
    std::vector<Call> calls;
};

// The last tab name, the plug-in flag and the layout direction outlive a single test, so they are
// reset here; a leftover value would change the outcome of the next test. As a member, the fake
// window system exists before SetUp runs and until after TearDown.
class PageControlTest : public ::testing::Test
{
protected:
    void SetUp() override { SetQelLastTabName({}); }
    void TearDown() override
    {
        SetQelLastTabName({});
        AppFormX.PlugIn = false;
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    testsupport::ScopedFakeWindowSystem ws;
};

TEST_F(PageControlTest, Defaults)
{
    TQelPageControl pc;
    EXPECT_TRUE(pc.UseInCheckinController);
    EXPECT_FALSE(pc.UseGlobalTabIndex);
    EXPECT_FALSE(pc.IsQelParentPageControl());
    EXPECT_EQ(pc.TabSheetColor(), clBtnFace);
    EXPECT_EQ(pc.QelCheckinController(), nullptr);
    EXPECT_FALSE(pc.DisabledOnCheckOut);
    EXPECT_EQ(pc.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(pc.SecureWriteByte4, soB4_NonSecureData);
    EXPECT_EQ(pc.SecureWriteByte8, soB8_NONE);
    RecordingController c;
    // The setter is called through the interface and the result read both ways, which shows that
    // the interface and the control share one controller.
    IQelCheckinControllerHolder *holder = &pc;
    holder->SetQelCheckinController(&c);
    EXPECT_EQ(pc.QelCheckinController(), &c);
    EXPECT_EQ(holder->GetQelCheckinController(), &c);
}

TEST_F(PageControlTest, TabChangeLoadsOnlyTheShownSheetUnderTheHourglassEachTime)
{
    QWidget form;
    AppFormX.MainForm = &form;
    // Runs on every way out, including a failed ASSERT. Being declared after the form, it clears
    // the pointer before the form is destroyed.
    auto restore = qScopeGuard([] { AppFormX.MainForm = nullptr; });
    TQelPageControl pc(&form);
    TTabSheet *first = pc.AddPage("tsGeneral", "General");
    TTabSheet *second = pc.AddPage("tsRights", "Rights");
    new QLineEdit(second);
    RecordingController c;
    pc.SetQelCheckinController(&c);
    std::vector<std::string> order;
    pc.OnQelBeforeChangeTab = [&](QObject *s) {
        EXPECT_EQ(s, &pc);
        EXPECT_TRUE(MainWindowLocked);
        // Records how many loads have happened so far: "before:0" proves that this event comes
        // ahead of the load.
        order.push_back("before:" + std::to_string(c.calls.size()));
    };
    // Writes down the stored tab name as the handler sees it, so "after:tsRights" proves that the
    // name is updated before this event fires.
    pc.OnQelAfterChangeTab = [&](QObject *) { order.push_back("after:" + QelLastTabName().toStdString()); };
    pc.OnChange = [&](QObject *) { order.push_back("change"); };

    pc.SelectTabByUser(1);
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(c.calls[0].container, second);
    EXPECT_EQ(c.calls[0].uid, "4711");
    EXPECT_FALSE(c.calls[0].firstTimeLoad);
    EXPECT_TRUE(c.calls[0].dialogMode);
    EXPECT_FALSE(c.calls[0].walkContainer);
    EXPECT_EQ(c.calls[0].cursor, crHourGlass);
    // Cursor, nesting level and window lock must all be undone once the change is over.
    EXPECT_EQ(ws->cursor, crDefault);
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_FALSE(MainWindowLocked);
    EXPECT_EQ(QelLastTabName(), "tsRights");
    EXPECT_EQ((std::vector<std::string>{"before:0", "after:tsRights", "change"}), order);

    // Going back to the first sheet loads again: each user change makes one request, for the sheet
    // that is now shown.
    pc.SelectTabByUser(0);
    ASSERT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(c.calls[1].container, first);
    EXPECT_EQ(c.calls[1].cursor, crHourGlass);
    EXPECT_EQ(QelLastTabName(), "tsGeneral");

    // The program's own selection is no tab change.
    pc.SetActivePage(second);
    EXPECT_EQ(c.calls.size(), 2u);
}

// With no controller there is nothing to load, so neither the cursor nor the window lock may be
// touched. The after event must still fire and the tab name must still be stored.
TEST_F(PageControlTest, TabChangeWithoutControllerOrMainFormStillNotifies)
{
    TQelPageControl pc;
    pc.AddPage("a", "A");
    pc.AddPage("b", "B");
    int after = 0;
    pc.OnQelAfterChangeTab = [&](QObject *) { ++after; };
    pc.SelectTabByUser(1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(ws->cursorCalls.isEmpty());
    EXPECT_TRUE(ws->lockCalls.isEmpty());
    EXPECT_EQ(QelLastTabName(), "b");
}

// An exception from Load must reach the caller, yet the busy cursor and the window lock have to be
// released on the way out; otherwise their levels would stay above 0 and the main window would
// remain locked.
TEST_F(PageControlTest, ControllerErrorEndsBusyCursorAndLock)
{
    QWidget form;
    AppFormX.MainForm = &form;
    auto restore = qScopeGuard([] { AppFormX.MainForm = nullptr; });
    struct Throwing : RecordingController {
        void Load(QWidget *, const QString &, bool, bool, bool) override { throw Exception("lost"); }
    } c;
    TQelPageControl pc(&form);
    pc.AddPage("a", "A");
    pc.AddPage("b", "B");
    pc.SetQelCheckinController(&c);
    EXPECT_THROW(pc.SelectTabByUser(1), Exception);
    EXPECT_EQ(BusyCursorLevel, 0);
    EXPECT_EQ(WindowLockLevel, 0);
    EXPECT_FALSE(MainWindowLocked);
}

TEST_F(PageControlTest, RestoreGlobalTabSelectsTheVisibleNamedSheetAndResetsTags)
{
    TQelPageControl pc;
    TTabSheet *a = pc.AddPage("tsA", "A");
    TTabSheet *b = pc.AddPage("tsB", "B");
    TTabSheet *hidden = pc.AddPage("tsHidden", "H");
    hidden->SetTabVisible(false);
    // Builds a chain of sheet, group box, page control, sheet and page control, so the tag reset
    // has to pass through an ordinary container and go more than one level down.
    auto *group = new QGroupBox(a);
    auto *inner = new TQelPageControl(group);
    TTabSheet *innerSheet = inner->AddPage("tsInner", "I");
    auto *deeper = new TQelPageControl(innerSheet);
    TTabSheet *deepest = deeper->AddPage("tsDeep", "D");
    // A page control inside a value control is not reached.
    auto *edit = new QLineEdit(b);
    auto *unreached = new TQelPageControl(edit);
    TTabSheet *unreachedSheet = unreached->AddPage("tsX", "X");
    // Any non-zero tag would do. A tag of 0 afterwards means that the restore visited the sheet,
    // and 7 that it did not.
    for (TTabSheet *s : {a, b, hidden, innerSheet, deepest, unreachedSheet})
        s->Tag = 7;

    SetQelLastTabName("tsB");
    pc.RestoreGlobalTab();
    EXPECT_EQ(pc.ActivePage(), b);
    // The hidden sheet is in this list too: hiding keeps it from being selected, not from having
    // its tag reset.
    for (TTabSheet *s : {a, b, hidden, innerSheet, deepest})
        EXPECT_EQ(s->Tag, 0) << s->Name().toStdString();
    EXPECT_EQ(unreachedSheet->Tag, 7);

    // Names are compared case-sensitively; a hidden sheet is never selected.
    for (const char *name : {"tsHidden", "TSA"}) {
        pc.SetActivePage(b);
        // Both sheets are painted red so that the active sheet's return to clBtnFace can only come
        // from the active-page update.
        a->SetColor(Qt::red);
        b->SetColor(Qt::red);
        SetQelLastTabName(name);
        pc.RestoreGlobalTab();
        EXPECT_EQ(pc.ActivePage(), b) << name;
        // The active-page update ran instead: the active sheet has its colour again.
        EXPECT_EQ(b->Color(), clBtnFace.ToQColor()) << name;
        EXPECT_EQ(b->BorderWidth(), 1) << name;
    }
}

// As a parent control, every sheet gets the shadow colour and a border of 4. Switching back leaves
// a border of 1 on the active sheet and 0 on the other, and the tab style goes from flat buttons
// back to tabs.
TEST_F(PageControlTest, ParentPageControlShadesSheets)
{
    TQelPageControl pc;
    TTabSheet *a = pc.AddPage("a", "A");
    TTabSheet *b = pc.AddPage("b", "B");
    pc.SetIsQelParentPageControl(true);
    EXPECT_EQ(pc.TabSheetColor(), clBtnShadow);
    EXPECT_EQ(pc.Style(), tsFlatButtons);
    for (TTabSheet *s : {a, b}) {
        EXPECT_EQ(s->Color(), clBtnShadow.ToQColor());
        EXPECT_EQ(s->BorderWidth(), 4);
    }
    pc.SetIsQelParentPageControl(false);
    EXPECT_EQ(pc.TabSheetColor(), clBtnFace);
    EXPECT_EQ(pc.Style(), tsTabs);
    EXPECT_EQ(pc.ActivePage(), a);
    EXPECT_EQ(a->BorderWidth(), 1); // the active-page update
    EXPECT_EQ(b->BorderWidth(), 0);

    // Bottom tabs keep their style.
    TQelPageControl bottom;
    bottom.SetTabPosition(tpBottom);
    bottom.SetIsQelParentPageControl(true);
    EXPECT_EQ(bottom.Style(), tsTabs);

    // A new colour reaches the active sheet; Loaded gives it to every sheet.
    pc.SetTabSheetColor(TColor::Rgb(1, 2, 3));
    EXPECT_EQ(a->Color(), QColor(1, 2, 3));
    EXPECT_NE(b->Color(), QColor(1, 2, 3));
    pc.NotifyLoaded();
    EXPECT_EQ(b->Color(), QColor(1, 2, 3));
    EXPECT_EQ(b->BorderWidth(), 1);
}

TEST_F(PageControlTest, ImageIndexCountsVisibleTabsAndClampsToLastSheet)
{
    TQelPageControl pc;
    TImageList images;
    pc.SetImages(&images);
    TTabSheet *a = pc.AddPage("a", "A");
    TTabSheet *h = pc.AddPage("h", "H");
    TTabSheet *c = pc.AddPage("c", "C");
    a->SetImageIndex(3);
    h->SetImageIndex(4);
    c->SetImageIndex(5);
    h->SetTabVisible(false);
    // The argument counts visible tabs, not sheets: with h hidden, tab 0 is a and tab 1 is c.
    // Index 9 lies past the end and falls back to the last sheet, c.
    EXPECT_EQ(pc.TabImageIndex(0), 3);
    EXPECT_EQ(pc.TabImageIndex(1), 5); // the hidden sheet is skipped
    EXPECT_EQ(pc.TabImageIndex(9), 5); // clamped
    // The handler receives the index by reference and has the last word: it turns the 3 of sheet a
    // into 1.
    pc.OnGetImageIndex = [](TPageControl *, int, int &index) { index = 1; };
    EXPECT_EQ(pc.TabImageIndex(0), 1);
}

TEST_F(PageControlTest, LoadedRightToLeftMirrorsTheImages)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TImageList images(nullptr, 4, 2);
    QImage pic(4, 2, QImage::Format_ARGB32);
    pic.fill(Qt::white);
    // One red pixel in the left corner makes the mirroring visible: in a picture 4 wide, column x
    // moves to 3 - x, so red goes from column 0 to column 3.
    pic.setPixelColor(0, 0, Qt::red);
    images.Add(pic);
    TQelPageControl pc;
    pc.SetImages(&images);
    pc.NotifyLoaded();
    // The control must switch to a list of its own, because the one passed in may serve other
    // controls that are not mirrored.
    ASSERT_NE(pc.Images(), &images);
    ASSERT_EQ(pc.Images()->Count(), 1);
    EXPECT_EQ(pc.Images()->Size(), QSize(4, 2));
    EXPECT_EQ(pc.Images()->Image(0).pixelColor(3, 0), QColor(Qt::red));
    EXPECT_EQ(pc.Images()->Image(0).pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(images.Image(0).pixelColor(0, 0), QColor(Qt::red)); // the original list is untouched
}

TEST_F(PageControlTest, RightToLeftTabChangeRealignsTheActiveSheet)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TQelPageControl pc;
    pc.resize(300, 200);
    pc.AddPage("a", "A");
    TTabSheet *b = pc.AddPage("b", "B");
    pc.show();
    pc.SelectTabByUser(1);
    const QRect client = b->parentWidget()->rect();
    // The sheet starts one pixel inside its parent and ends five short of the parent's last
    // column. In a parent 292 wide, whose last column is 291, it would span columns 1 to 286.
    EXPECT_EQ(b->x(), client.left() + 1);
    EXPECT_EQ(b->x() + b->width() - 1, client.right() - 1 - 4);
}

TEST_F(PageControlTest, PlugInModeFocusesFirstTabStopOfNewPage)
{
    QWidget form;
    AppFormX.MainForm = &form;
    auto restore = qScopeGuard([] { AppFormX.MainForm = nullptr; });
    TQelPageControl pc(&form);
    pc.AddPage("a", "A");
    TTabSheet *b = pc.AddPage("b", "B");
    // Created first, so it comes first in the tab order; being disabled, it must be passed over in
    // favour of the next edit.
    auto *disabled = new QLineEdit(b);
    disabled->setEnabled(false);
    auto *target = new QLineEdit(b);
    form.show();
    // hasFocus() is true only in the active window, so the form has to be activated before focus
    // can be checked.
    QApplication::setActiveWindow(&form);

    pc.SelectTabByUser(1);
    EXPECT_FALSE(target->hasFocus()); // the plug-in flag is clear
    // Returns to the first sheet so that the next selection is a real change, this time with the
    // flag set.
    pc.SelectTabByUser(0);
    AppFormX.PlugIn = true;
    pc.SelectTabByUser(1);
    // Runs the event loop for up to a second, since focus may arrive only after SelectTabByUser
    // has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, 1000));
}

TEST_F(PageControlTest, OwnerDrawnTabIsFilledWithTabSheetColor)
{
    TQelPageControl pc;
    pc.AddPage("a", "Alpha");
    pc.SetOwnerDraw(true);
    pc.SetTabSheetColor(TColor::Rgb(10, 200, 30));
    pc.resize(200, 100);
    pc.show();
    QImage shot(pc.tabBar()->size(), QImage::Format_ARGB32);
    pc.tabBar()->render(&shot);
    const QRect r = pc.tabBar()->tabRect(0);
    // Samples near the lower right corner, away from the caption, where only the fill should show.
    EXPECT_EQ(shot.pixelColor(r.right() - 1, r.bottom() - 1), QColor(10, 200, 30));

    // Starting values that the handler must change: if it were never called, -1 and false would
    // fail the checks below.
    int drawn = -1;
    bool wasActive = false;
    QRect got;
    pc.OnDrawTab = [&](TPageControl *, QPainter &, int index, const QRect &rect, bool active) {
        drawn = index;
        wasActive = active;
        got = rect;
    };
    pc.tabBar()->render(&shot);
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(wasActive);
    EXPECT_EQ(got, r.translated(1, 0)); // tsTabs moves the rectangle one pixel right
}

} // namespace
