/*
 * Checks the parts that keyed controls share: property defaults, the drag-over adapter, the frame
 * controller, hover tracking, the layout keyboard hook, glyph building and separator removal.
 * Small widget classes take these parts in or serve as their targets, and they count or store what
 * arrives, which the tests then compare. Mouse and key events go through QApplication::sendEvent,
 * which returns only after delivery, so an expectation can follow directly. The frame settings,
 * AppFormX.PlugIn, the tracked control and the number of keyboard hook installs outlive a single
 * test. Whoever changes one of them therefore has to put it back, in TearDown or at the end of the
 * test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/QelApplicationForm.h"
#include "ui/controls/QelControlsUnit.h"

namespace
{

// A keyed edit as the control classes compose one from the shared parts.
class KeyedEdit : public QLineEdit,
                  public TQelKeyedDataControl,
                  public TQelHelpProperties,
                  public TQelDisabledOnCheckOut,
                  public TQelChangeNotify,
                  public TQelSecureBytes8,
                  public TQelDragOverAdapter,
                  public IFrameControl
{
public:
    using QLineEdit::QLineEdit;
    // Keeps a copy of the settings and counts the calls, so a test can tell a registration that
    // pushed settings from one that was ignored.
    void SetFrameSettings(const TFrameSettings &settings) override
    {
        frame = settings;
        ++frameUpdates;
    }
    TFrameSettings frame;
    int frameUpdates = 0;
};

// Carries only the larger byte set. The defaults test also reads SecureReadByte2 through it, so
// TQelSecureBytes18 has to bring that lower byte along.
class RichKeyed : public QWidget, public TQelSecureBytes18
{
};

TEST(KeyedPropertiesTest, NewControlsStartFromTheDocumentedDefaults)
{
    KeyedEdit edit;
    EXPECT_EQ(edit.QelKey, "");
    EXPECT_EQ(edit.QelBroker, pebNONE);
    EXPECT_EQ(edit.SecurID, 0);
    EXPECT_EQ(edit.QelHelpHint, "");
    EXPECT_EQ(edit.QelHelpLink, "");
    EXPECT_FALSE(edit.DisabledOnCheckOut);
    EXPECT_FALSE(edit.OnQelChange);
    EXPECT_EQ(edit.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(edit.SecureWriteByte4, soB4_NonSecureData);

    // Gathered into one vector so that a failure prints the whole row of bytes and not just the
    // first wrong one.
    const std::vector<int> eight = {edit.SecureReadByte1,  edit.SecureReadByte2, edit.SecureWriteByte3,
                                    edit.SecureWriteByte4, edit.SecureReadByte5, edit.SecureWriteByte6,
                                    edit.SecureWriteByte7, edit.SecureWriteByte8};
    // Bytes 2 and 4 are the exceptions: their defaults 7 and 0 are the NonSecureData values
    // checked above, while the other six start at 31.
    EXPECT_EQ(eight, (std::vector<int>{31, 7, 31, 0, 31, 31, 31, 31}));
    // The NONE bits are the last names of their words.
    EXPECT_EQ(edit.SecureReadByte1, soB1_NONE);
    EXPECT_EQ(edit.SecureWriteByte3, soB3_NONE);
    EXPECT_EQ(edit.SecureReadByte5, soB5_NONE);
    EXPECT_EQ(edit.SecureWriteByte8, soB8_NONE);

    RichKeyed rich;
    const std::vector<int> upper = {rich.SecureReadByte9,   rich.SecureReadByte10,  rich.SecureReadByte11,
                                    rich.SecureReadByte12,  rich.SecureReadByte13,  rich.SecureWriteByte14,
                                    rich.SecureWriteByte15, rich.SecureWriteByte16, rich.SecureWriteByte17,
                                    rich.SecureWriteByte18};
    // Bytes 13 and 18, the fifth and the tenth in this row, start at 20 and the rest at 30. A
    // single shared default for the upper bytes would break this.
    EXPECT_EQ(upper, (std::vector<int>{30, 30, 30, 30, 20, 30, 30, 30, 30, 20}));
    EXPECT_EQ(rich.SecureReadByte13, soB13_NONE);
    EXPECT_EQ(rich.SecureWriteByte18, soB18_NONE);
    EXPECT_EQ(rich.SecureReadByte2, soB2_NonSecureData);
}

TEST(KeyedPropertiesTest, SecurityIdIsFoundThroughTheInterface)
{
    KeyedEdit edit;
    QLabel plain;
    edit.SecurID = 4711;
    // Going through a plain QObject pointer forces a runtime cross-cast to the interface, as code
    // that knows only the object would need. A QLabel has no such base, so the same cast gives
    // null.
    QObject *asObject = &edit;
    auto *dataControl = dynamic_cast<IQelDataControl *>(asObject);
    ASSERT_NE(dataControl, nullptr);
    EXPECT_EQ(dataControl->GetSecurID(), 4711);
    EXPECT_EQ(dynamic_cast<IQelDataControl *>(static_cast<QObject *>(&plain)), nullptr);
}

// ---- drag-over adapter ----

TEST(DragOverTest, EveryDragIsAcceptedAndReachesTheControlInfoHandler)
{
    KeyedEdit edit;
    TDragObject drag;
    bool accept = false;
    // accept goes in as false, so the true afterwards can only come from the adapter.
    edit.DragOver(&drag, 1, 2, dsDragMove, accept);
    EXPECT_TRUE(accept) << "accepted without a handler";

    QObject *seenSender = nullptr;
    TDragObject *seenSource = nullptr;
    bool acceptOnEntry = false;
    int calls = 0;
    // The handler captures the locals above by reference. This object is declared after them, so
    // it is destroyed before they are.
    const TControlInfoHooksScope handler(
        {[&](QObject *sender, TDragObject *source, int x, int y, TDragState state, bool &acc) {
            ++calls;
            seenSender = sender;
            seenSource = source;
            acceptOnEntry = acc;
            EXPECT_EQ(x, 5);
            EXPECT_EQ(y, 6);
            EXPECT_EQ(state, dsDragEnter);
        }});
    // Reset because the first drag left it true. The handler then finds true on entry, which shows
    // that the adapter accepts first and calls the handler afterwards.
    accept = false;
    edit.DragOver(&drag, 5, 6, dsDragEnter, accept);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenSender, &edit);
    EXPECT_EQ(seenSource, &drag);
    EXPECT_TRUE(acceptOnEntry);
    EXPECT_TRUE(accept);

    // A control installed before the handler still reaches it; a form may replace the event.
    edit.OnDragOver = [](QObject *, TDragObject *, int, int, TDragState, bool &acc) { acc = false; };
    // accept is still true from the drag before, so false proves that the new event ran. The call
    // count staying at 1 shows that it took the place of the shared handler and was not added to
    // it.
    edit.DragOver(&drag, 5, 6, dsDragEnter, accept);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(accept);
}

// The inner widget is a plain QWidget and no target itself, so the search has to climb to its
// parent to find the keyed edit.
TEST(DragOverTest, TheDragManagerFindsKeyedControlsAsTargets)
{
    QWidget form;
    auto *edit = new KeyedEdit(&form);
    auto *inner = new QWidget(edit);
    EXPECT_EQ(TDragManager::FindDragTarget(inner), edit);
}

// ---- shared frame controller ----

TEST(FrameControllerTest, SharedControllerCarriesTheLibraryLookAndFollowsChanges)
{
    const TFrameSettings &s = QelFrameController().Settings();
    EXPECT_EQ(s.FrameFlatStyle, fsGroove);
    EXPECT_TRUE(s.FrameFlat);
    EXPECT_EQ(s.FrameStyle, fsStatus);
    EXPECT_EQ(s.FrameFocusStyle, fsLowered);
    EXPECT_TRUE(s.FrameVisible);
    EXPECT_TRUE(s.FlatButtons);
    EXPECT_EQ(s.FrameColor, FrameColorBtnShadow);
    EXPECT_EQ(s.FrameSides, sdAllSides);

    // Counted relative to the present number, because other controls in the process may already be
    // registered.
    const int before = QelFrameController().ControlCount();
    // Held by a unique_ptr so that the test can destroy the control at a chosen moment and look at
    // the controller afterwards.
    auto edit = std::make_unique<KeyedEdit>();
    RegisterWithFrameController(edit.get());
    RegisterWithFrameController(edit.get());
    QLabel noFrame;
    RegisterWithFrameController(&noFrame);
    // Two registrations give one update: the first passes the current settings on at once, and the
    // duplicate neither pushes them again nor adds a second entry.
    EXPECT_EQ(edit->frameUpdates, 1) << "a second registration changes nothing";
    EXPECT_EQ(edit->frame, s);
    EXPECT_EQ(QelFrameController().ControlCount(), before + 1) << "a control without frames is not kept";

    // A real copy, since s may refer to the controller's own settings and would then change with
    // SetSettings.
    const TFrameSettings saved = s;
    TFrameSettings changed = saved;
    changed.FrameColor = TFrameColor::FromColor(Qt::red);
    QelFrameController().SetSettings(changed);
    EXPECT_EQ(edit->frame.FrameColor, TFrameColor::FromColor(Qt::red));

    edit.reset();
    EXPECT_EQ(QelFrameController().ControlCount(), before) << "a destroyed control drops out";
    // The controller is shared by the whole process, so the red frame colour must not stay for the
    // tests that follow.
    QelFrameController().SetSettings(saved);
}

// ---- hover tracking ----

class HoverEdit : public QWidget
{
public:
    // Qt delivers moves without a pressed button only to widgets with mouse tracking. Without it
    // mouseMoveEvent would not run and no hover tracking would start.
    explicit HoverEdit(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
    // Ends the tracking before the widget is gone, so that the hook keeps no pointer to a deleted
    // control. The test that deletes a tracked edit depends on this call.
    ~HoverEdit() override { StopHoverTracking(this); }
    int enters = 0;
    int leaves = 0;

protected:
    // The enter and leave notices arrive as events with types of their own, so they are counted
    // here, before the base class gets them.
    bool event(QEvent *e) override
    {
        if (e->type() == CM_MOUSEENTER)
            ++enters;
        if (e->type() == CM_MOUSELEAVE)
            ++leaves;
        return QWidget::event(e);
    }
    // Asks for tracking on each move, not just the first. Repeated calls for a control that is
    // already tracked must therefore have no further effect.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        StartHoverTracking(this);
        QWidget::mouseMoveEvent(e);
    }
};

// Provides a 200 by 200 form with one edit that covers x 10 to 59 and y 10 to 29. Points such as
// (20, 15) hit the edit, and (100, 100) hits the bare form.
class HoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPlugIn = AppFormX.PlugIn;
        form.resize(200, 200);
        form.setMouseTracking(true);
        edit = new HoverEdit(&form);
        edit->setGeometry(10, 10, 50, 20);
    }
    void TearDown() override
    {
        // Tracking may still be on when a test ends. It is stopped here because the form and its
        // edit are destroyed only after TearDown. The argument is null when nothing is tracked.
        StopHoverTracking(HoverTrackedControl());
        AppFormX.PlugIn = savedPlugIn;
    }
    // A mouse move at a point of the form, delivered to the widget under it.
    void moveTo(QPoint formPos)
    {
        // childAt gives null where no child lies, and then the form itself receives the move. This
        // is how a test leaves the edit.
        QWidget *target = form.childAt(formPos);
        if (!target)
            target = &form;
        const QPoint global = form.mapToGlobal(formPos);
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }

    bool savedPlugIn = false;
    QWidget form;
    HoverEdit *edit = nullptr;
};

TEST_F(HoverTest, PlugInFlagClearTracksNothing)
{
    AppFormX.PlugIn = false;
    moveTo({20, 15});
    moveTo({100, 100});
    EXPECT_EQ(edit->enters, 0);
    EXPECT_EQ(edit->leaves, 0);
    EXPECT_FALSE(HoverHookInstalled());
    EXPECT_EQ(HoverTrackedControl(), nullptr);
    // The result is true even though nothing was tracked, so it says nothing about whether the
    // hook is installed.
    EXPECT_TRUE(StartHoverTracking(edit)) << "the caller always goes on";
}

TEST_F(HoverTest, LeavingSendsOneMouseLeaveAndComingBackANewEnter)
{
    AppFormX.PlugIn = true;
    moveTo({20, 15});
    moveTo({30, 18});
    EXPECT_EQ(edit->enters, 1) << "moves inside a tracked control send no second enter";
    EXPECT_TRUE(HoverHookInstalled());
    EXPECT_EQ(HoverTrackedControl(), edit);

    // The edit starts at x 10 and is 50 wide, so its last column is 59 and 60 is already outside.
    // This move sends the leave, and the next one must not send another.
    moveTo({60, 15}); // the right edge lies outside
    moveTo({100, 100});
    EXPECT_EQ(edit->leaves, 1);
    EXPECT_FALSE(HoverHookInstalled());
    EXPECT_EQ(HoverTrackedControl(), nullptr);

    // The top left corner counts as inside. Tracking had ended completely, so this is a new enter
    // and not a continuation.
    moveTo({10, 10});
    EXPECT_EQ(edit->enters, 2);
    EXPECT_EQ(edit->leaves, 1);
}

TEST_F(HoverTest, DestroyedOrUntrackedControlRemovesTheHook)
{
    AppFormX.PlugIn = true;
    moveTo({20, 15});
    ASSERT_TRUE(HoverHookInstalled());
    // The destructor of HoverEdit stops the tracking. The move sent afterwards would otherwise let
    // the hook touch a deleted widget.
    delete edit;
    edit = nullptr;
    EXPECT_FALSE(HoverHookInstalled());
    moveTo({100, 100}); // no control to tell

    auto *other = new HoverEdit(&form);
    other->setGeometry(10, 10, 50, 20);
    moveTo({20, 15});
    ASSERT_EQ(HoverTrackedControl(), other);
    // Clearing the flag also takes the hook down, without a leave to the tracked control. Coming
    // back later gives no enter either, so the counts stay at 0 and 1.
    ClearPlugInFlag();
    EXPECT_FALSE(AppFormX.PlugIn);
    EXPECT_FALSE(HoverHookInstalled());
    moveTo({100, 100});
    moveTo({20, 15});
    EXPECT_EQ(other->leaves, 0);
    EXPECT_EQ(other->enters, 1);
}

// ---- layout keyboard hook ----

class FakeLayout : public QWidget, public IQelLayoutControl
{
public:
    explicit FakeLayout(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int VertScrollPos() const override { return pos; }
    void SetVertScrollPos(int p) override { pos = p; }
    // Starts at 100 so that a step in either direction shows. The setter does not clamp, so the
    // position is exactly what the hook asked for.
    int pos = 100;
};

// Counts the key events that reach a widget after the hooks.
class KeyCounter : public QObject
{
public:
    int keys = 0;

protected:
    // Qt runs filters on the application before those on the receiver, so a key that is swallowed
    // there is not counted. Returning false lets the counted key go on to the widget.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            ++keys;
        return false;
    }
};

// Builds a form with three edits inside a layout control and a memo beside it, so each key can be
// sent from inside or outside. SetUp installs the hook once and TearDown removes it once, which
// keeps the install count balanced.
class LayoutKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallLayoutKeyboardHook();
        auto *column = new QVBoxLayout(&form);
        layout = new FakeLayout(&form);
        auto *inner = new QVBoxLayout(layout);
        for (QLineEdit *&e : edits) {
            e = new QLineEdit(layout);
            inner->addWidget(e);
        }
        memo = new QPlainTextEdit(&form);
        column->addWidget(layout);
        column->addWidget(memo);
        for (QLineEdit *e : edits)
            e->installEventFilter(&counter);
        memo->installEventFilter(&counter);
    }
    void TearDown() override
    {
        key(edits[0], QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier); // leaves no Alt-scroll state behind
        RemoveLayoutKeyboardHook();
    }
    static void key(QWidget *to, QEvent::Type type, int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(type, k, mods);
        QApplication::sendEvent(to, &e);
    }

    QWidget form;
    FakeLayout *layout = nullptr;
    std::array<QLineEdit *, 3> edits{};
    QPlainTextEdit *memo = nullptr;
    KeyCounter counter;
};

TEST_F(LayoutKeysTest, AltDownScrollsOnPressAndReleaseAndTheAltReleaseIsSwallowedOnce)
{
    key(edits[1], QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(layout->pos, 110);
    // focusWidget gives the child that would have the focus in this form. It works although the
    // form is never shown or active.
    EXPECT_EQ(form.focusWidget(), layout);
    // Press and release each scroll by 10, so one full key stroke moves the position from 100 to
    // 120. Both events are swallowed.
    key(edits[1], QEvent::KeyRelease, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(layout->pos, 120);
    EXPECT_EQ(counter.keys, 0);

    key(edits[1], QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(counter.keys, 0) << "the Alt release after a scroll is swallowed";
    // The first Alt release used up the memory of the scroll, so this one is an ordinary key again
    // and reaches the edit.
    key(edits[1], QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(counter.keys, 1) << "only once";

    key(edits[1], QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(layout->pos, 110);
}

TEST_F(LayoutKeysTest, AltArrowsOutsideALayoutControlPassOn)
{
    key(memo, QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    key(memo, QEvent::KeyRelease, Qt::Key_Down, Qt::AltModifier);
    // No scroll came before it, so this Alt release is not swallowed and makes the third counted
    // key.
    key(memo, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(counter.keys, 3);
    EXPECT_EQ(layout->pos, 100);
}

TEST_F(LayoutKeysTest, CtrlUpInAMemoOutsideTheLayoutIsSwallowedAndMovesNothing)
{
    memo->setPlainText("one\ntwo\nthree");
    // textCursor returns a copy, so the moved cursor has to be set back. The caret then stands at
    // 13, on the last line, where a Ctrl+Up that got through could move it.
    QTextCursor end = memo->textCursor();
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    memo->setFocus();
    const int caret = memo->textCursor().position();

    key(memo, QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    key(memo, QEvent::KeyRelease, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(counter.keys, 0);
    EXPECT_EQ(memo->textCursor().position(), caret);
    EXPECT_EQ(form.focusWidget(), memo);
    EXPECT_EQ(layout->pos, 100);
}

TEST_F(LayoutKeysTest, CtrlArrowsMoveBetweenTheLayoutsTabStopsOnRelease)
{
    edits[0]->setFocus();
    key(edits[0], QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form.focusWidget(), edits[0]) << "the press moves nothing";
    key(edits[0], QEvent::KeyRelease, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form.focusWidget(), edits[1]);

    // With edits[2] disabled, Down from edits[1] has to pass it and wrap to edits[0]. Up from
    // edits[0] then wraps the other way and ends at edits[1].
    edits[2]->setEnabled(false);
    key(edits[1], QEvent::KeyRelease, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form.focusWidget(), edits[0])
        << "a disabled edit and the memo outside are skipped, round the end";

    key(edits[0], QEvent::KeyRelease, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form.focusWidget(), edits[1]);
    EXPECT_EQ(counter.keys, 0);
}

TEST(LayoutKeyboardHookTest, InstallsAreCountedAndOtherKeysPass)
{
    // Holds only if earlier tests removed the hook as often as they installed it.
    EXPECT_FALSE(LayoutKeyboardHookInstalled());
    InstallLayoutKeyboardHook();
    InstallLayoutKeyboardHook();
    RemoveLayoutKeyboardHook();
    EXPECT_TRUE(LayoutKeyboardHookInstalled()) << "the second layout control still needs it";

    QWidget form;
    auto *layout = new FakeLayout(&form);
    auto *edit = new QLineEdit(layout);
    KeyCounter counter;
    edit->installEventFilter(&counter);
    // The hook needs a modifier and an arrow together: a bare Down and Alt with a letter both
    // reach the edit.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    QApplication::sendEvent(edit, &down);
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(counter.keys, 2);
    EXPECT_EQ(layout->pos, 100);

    // One install is left but two removals follow. The surplus one must do no harm, and the hook
    // simply stays off.
    RemoveLayoutKeyboardHook();
    RemoveLayoutKeyboardHook();
    EXPECT_FALSE(LayoutKeyboardHookInstalled());
    QKeyEvent ctrlUp(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    QApplication::sendEvent(edit, &ctrlUp);
    EXPECT_EQ(counter.keys, 3) << "without the hook nothing is swallowed";
}

// The search begins at the widget itself and stops at the first layout control on the way up, so
// the edit finds inner and not outer. Null is allowed and gives null.
TEST(FindEnclosingLayoutControlTest, FindsTheControlItselfOrTheNearestLayoutParent)
{
    QWidget form;
    auto *outer = new FakeLayout(&form);
    auto *inner = new FakeLayout(outer);
    auto *edit = new QLineEdit(inner);
    auto *loose = new QLineEdit(&form);
    EXPECT_EQ(FindEnclosingLayoutControl(edit), inner);
    EXPECT_EQ(FindEnclosingLayoutControl(outer), outer);
    EXPECT_EQ(FindEnclosingLayoutControl(loose), nullptr);
    EXPECT_EQ(FindEnclosingLayoutControl(nullptr), nullptr);
}

// ---- glyphs ----

QImage solid(QColor c)
{
    // 4 by 3 is also the image size of the lists below, so the images fit them without scaling.
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

TEST(BuildGlyphTest, GlyphHoldsTheImageAndTheDisabledImageBesideIt)
{
    TImageList images(nullptr, 4, 3), disabled(nullptr, 4, 3);
    images.Add(solid(Qt::red));
    images.Add(solid(Qt::green));
    disabled.Add(solid(Qt::gray));

    QImage glyph;
    // The last argument is the number of images side by side: two of width 4 give a glyph 8 wide.
    // Columns 0 to 3 hold the normal image and 4 to 7 the disabled one.
    BuildGlyphFromImageList(&images, &disabled, glyph, 0, 2);
    ASSERT_EQ(glyph.size(), QSize(8, 3));
    EXPECT_EQ(glyph.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(glyph.pixelColor(7, 2), QColor(Qt::gray));

    BuildGlyphFromImageList(&images, &disabled, glyph, 1, 2);
    EXPECT_EQ(glyph.pixelColor(3, 1), QColor(Qt::green));
    EXPECT_EQ(glyph.pixelColor(4, 1), QelGlyphTransparentColor) << "no disabled image 1: transparent";

    BuildGlyphFromImageList(&images, nullptr, glyph, 1, 1);
    EXPECT_EQ(glyph.size(), QSize(4, 3));
}

TEST(BuildGlyphTest, IndexOutsideTheListOrNoListLeavesTheGlyphUntouched)
{
    TImageList images(nullptr, 4, 3);
    images.Add(solid(Qt::red));
    QImage glyph = solid(Qt::blue);
    // Compared by content at the end. The blue start differs from the red list image, so any
    // drawing into the glyph would show.
    const QImage before = glyph;
    // Count() is one past the last valid index, so this tests the upper bound exactly. The calls
    // after it test a negative index and a missing list.
    BuildGlyphFromImageList(&images, nullptr, glyph, images.Count(), 1);
    BuildGlyphFromImageList(&images, nullptr, glyph, -1, 1);
    BuildGlyphFromImageList(nullptr, &images, glyph, 0, 1);
    EXPECT_EQ(glyph, before);
}

// ---- separators ----

TEST(RemoveSeparatorCharsTest, RemovesEveryThousandsSeparatorOfTheSettings)
{
    // Each case names its own separator, so the result does not depend on the locale of the
    // machine. A null separator must remove nothing, and the decimal sign is left alone.
    struct Case {
        const char *name;
        QChar separator;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"comma", u',', "1,234,567.89", "1234567.89"},
        {"dot", u'.', "-1.234.567,5", "-1234567,5"},
        {"blank", QChar(0x00A0), QString("12") + QChar(0x00A0) + "345", "12345"},
        {"adjacent", u',', ",,1,,", "1"},
        {"none in the locale", QChar(), "1,234", "1,234"},
        {"empty", u',', "", ""},
    };
    for (const Case &c : cases) {
        TFormatSettings fs;
        fs.ThousandSeparator = c.separator;
        EXPECT_EQ(RemoveSeparatorChars(c.text, fs), c.expected) << c.name;
    }
}

} // namespace
