// The container controls: the gradient's bands, the XP-style bar, the splitter's width and context
// menu, the size panel's drag, and their rows in the check-in walk.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QPainter>
#include <QTest>

#include "core/QelElementUtils.h"
#include "tests/support/CheckInRulesFixture.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/panels/QelPanels.h"

using namespace checkinfixture;

namespace
{

QImage drawGradient(const TQelGradient &g, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta occurs in none of the gradients tested, so a pixel that was never painted stands
    // out.
    image.fill(Qt::magenta);
    QPainter p(&image);
    g.Draw(p, QRect(QPoint(0, 0), size));
    return image;
}

TEST(QelGradient, BandsRunFromColourToColour)
{
    TQelGradient fresh;
    EXPECT_EQ(fresh.StartColor.ToQColor(), QColor(0x59, 0x87, 0xD6));
    EXPECT_EQ(fresh.MidColor.ToQColor(), QColor(0x0E, 0x42, 0x9C));
    EXPECT_EQ(fresh.SplitPercent, 100);

    // The case names one pixel, at, and the colour expected there. With 10 steps over 20 pixels
    // the band is the position divided by 2: row 2 gives 1, column 7 gives 3, row 19 gives 9. The
    // last band thus stops one step short of its target, and with a split the mid colour itself
    // first appears where the second part begins. With a split of 100 the end colour plays no
    // part.
    struct Case {
        const char *name;
        QColor start, mid, end;
        int split;
        bool horizontal;
        QSize size;
        QPoint at;
        QColor expected;
    };
    const QColor black(0, 0, 0), red10(10, 0, 0), red20(20, 0, 0);
    const Case cases[] = {
        // 10 steps over 20 rows: bands of 2 rows, band k has red k.
        {"first row", black, red10, black, 100, false, {5, 20}, {2, 0}, QColor(0, 0, 0)},
        {"second band", black, red10, black, 100, false, {5, 20}, {2, 2}, QColor(1, 0, 0)},
        {"last row", black, red10, black, 100, false, {5, 20}, {2, 19}, QColor(9, 0, 0)},
        {"columns when horizontal", black, red10, black, 100, true, {20, 5}, {7, 2}, QColor(3, 0, 0)},
        // more steps than pixels: bands of one pixel, colour k/n in hundredths
        {"one-pixel bands", black, QColor(200, 0, 0), black, 100, false, {3, 4}, {0, 3}, QColor(150, 0, 0)},
        {"equal colours fill plainly", red10, red10, black, 100, false, {3, 4}, {1, 3}, red10},
        // split at 50 %: rows 0 to 9 go to the mid colour, 10 to 19 on to the end colour
        {"split, first part", black, red10, red20, 50, false, {3, 20}, {0, 9}, QColor(9, 0, 0)},
        {"split, second part starts at mid", black, red10, red20, 50, false, {3, 20}, {0, 10}, red10},
        {"split, second part", black, red10, red20, 50, false, {3, 20}, {0, 19}, QColor(19, 0, 0)},
    };
    for (const Case &c : cases) {
        // A fresh gradient for each case, so no setting carries over from the one before.
        TQelGradient g;
        g.StartColor = c.start;
        g.MidColor = c.mid;
        g.EndColor = c.end;
        g.SplitPercent = c.split;
        g.Horizontal = c.horizontal;
        EXPECT_EQ(drawGradient(g, c.size).pixelColor(c.at), c.expected) << c.name;
    }
}

TEST(QelGradient, NoExtentDrawsNothing)
{
    TQelGradient g;
    g.Horizontal = true;
    QImage image(QSize(4, 4), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    // The rectangle is 4 high but 0 wide, and a horizontal gradient divides its width into bands,
    // so there is nothing to divide. The call must return without painting.
    g.Draw(p, QRect(0, 0, 0, 4));
    // Ends painting before the image is read.
    p.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::magenta));
}

// The grip dot around middle pixel m, and the border.
void expectGrip(const QImage &bar, QPoint m, const char *name)
{
    const QColor shadow = clBtnShadow.ToQColor();
    // The middle pixel blends the shadow colour with white using whole-number division: a shadow
    // component of 160 gives (160 + 255) / 2 = 207. The pixel up and left of it is pure shadow,
    // the one down and right pure white.
    const QColor mean((shadow.red() + 255) / 2, (shadow.green() + 255) / 2, (shadow.blue() + 255) / 2);
    EXPECT_EQ(bar.pixelColor(m), mean) << name;
    EXPECT_EQ(bar.pixel(m + QPoint(-1, -1)), shadow.rgb()) << name;
    EXPECT_EQ(bar.pixel(m + QPoint(1, 1)), QColor(Qt::white).rgb()) << name;
    EXPECT_EQ(bar.pixel(0, 0), shadow.rgb()) << name;
}

TEST(QelSplitter, XPBarIsSevenWideWithTenGripDots)
{
    struct Case {
        bool xp;
        int width, shown;
    };
    // In XP style a width of 3 is shown as 7, but 0 stays 0, so a bar can still be collapsed.
    // Without the style the width is kept as given.
    for (const Case c : {Case{true, 3, 7}, Case{true, 0, 0}, Case{false, 3, 3}}) {
        TQelSplitter s;
        s.SetXPStyle(c.xp);
        s.SetSplitterWidth(c.width);
        EXPECT_EQ(s.SplitterWidth(), c.shown) << c.xp << " " << c.width;
    }

    TQelSplitter s;
    EXPECT_TRUE(s.XPStyle());
    EXPECT_TRUE(s.DisableParentContextMenu);
    s.resize(300, 100);
    s.show();
    // Qt numbers splitter handles from 0, and handle 0 is always hidden; the bar between the first
    // two panes is handle 1.
    QImage bar = s.handle(1)->grab().toImage();
    ASSERT_EQ(bar.width(), 7);
    // a vertical bar: dots run downwards, the first 19 pixels before the centre, 4 apart
    const int first = bar.height() / 2 - 19;
    expectGrip(bar, QPoint(3, first), "first dot");
    expectGrip(bar, QPoint(3, first + 36), "tenth dot");
    const QColor shadow = clBtnShadow.ToQColor();
    // An eleventh dot would have its middle at first + 40, and so its shadow pixel one up and one
    // left of that.
    EXPECT_NE(bar.pixel(3 - 1, first + 40 - 1), shadow.rgb()) << "no eleventh dot";

    // Starts as a null image, so PaintXPStyleBar has to give it its size. The first dot lies 18
    // before the centre here, not 19 as on the vertical bar: 50 - 18 = 32.
    QImage horizontal;
    PaintXPStyleBar(horizontal, QRect(0, 0, 100, 7), true);
    expectGrip(horizontal, QPoint(50 - 18, 3), "horizontal bar");
}

// Counts the context-menu requests that reach it.
class MenuParent : public QWidget
{
public:
    int requests = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        ++requests;
        // Accepting the event ends its journey here, so it is counted once and goes no further up.
        e->accept();
    }
};

TEST(QelSplitter, UnansweredContextMenuReachesTheParentOnlyWhenAllowed)
{
    for (const bool disable : {true, false}) {
        MenuParent parent;
        auto *s = new TQelSplitter(&parent);
        s->DisableParentContextMenu = disable;
        s->resize(200, 100);
        parent.show();
        // Sent to a pane, not to the splitter: an unaccepted context-menu event climbs from widget
        // to parent, so it has to get past the splitter to reach the counter.
        // DisableParentContextMenu decides whether it does.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            s->UpperLeft()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(s->UpperLeft(), &e);
        EXPECT_EQ(parent.requests, disable ? 0 : 1) << disable;
    }
}

TEST(QelSizePanel, DraggingTheBarResizesAndTheBarIsXPStyle)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *panel = new TQelSizePanel(&parent);
    panel->SetAlign(alLeft);
    // Fixes the minimum and maximum width at 100. Qt would hold the panel to that, so reaching 140
    // below shows that the drag moves these limits as well.
    panel->setFixedWidth(100);
    parent.show();
    AlignControls(&parent);
    EXPECT_TRUE(panel->XPStyle());
    EXPECT_EQ(panel->SizeBarWidth(), 7);
    EXPECT_EQ(panel->QelColorUpdateOneControl.ToQColor(), QColor(Qt::white));
    const QRect bar = panel->SizeBarRect();
    // The bar takes the last 7 columns of a left-aligned panel 100 wide: 100 - 7 = 93, so columns
    // 93 to 99.
    EXPECT_EQ(bar, QRect(93, 0, 7, panel->height()));

    // Column 96 lies inside the bar, so the press starts a drag. Moving to 136 is 40 pixels to the
    // right and makes the width 100 + 40 = 140.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(96, 50));
    // Built by hand so that it reports the left button as held while no button changes, which is
    // how a move during a drag looks.
    QMouseEvent move(QEvent::MouseMove, QPointF(136, 50), panel->mapToGlobal(QPointF(136, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(136, 50));
    EXPECT_EQ(panel->width(), 140);

    // a horizontal bar on a top panel: grip dots run left to right
    panel->SetAlign(alTop);
    // Lifts the width limits left from the left alignment, which would keep the panel from filling
    // the parent's width at the top.
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    panel->setFixedHeight(60);
    AlignControls(&parent);
    const QImage shot = panel->grab().toImage();
    const QRect top = panel->SizeBarRect();
    ASSERT_EQ(top.height(), 7);
    expectGrip(shot.copy(top), QPoint(top.width() / 2 - 18, 3), "top panel");
}

// ---------------------------------------------------------------- walk rows

struct PanelWalk : CheckInForm {
    // A speed button that the walk enables only while the element is editable.
    TQelSpeedButton *probe(QWidget *parent)
    {
        auto *b = new TQelSpeedButton(parent);
        b->DisabledOnCheckIn = true;
        // Starts disabled, so finding it enabled later proves that the walk got as far as this
        // button.
        b->setEnabled(false);
        return b;
    }
};

TEST_F(PanelWalk, ContainersWalkTheirChildren)
{
    ctrl.SetEditable(true);
    setRights(All);
    struct Case {
        const char *name;
        // Creates the container on the form and reports through inner where the probe belongs: the
        // container itself, except for the splitter, whose children live in a pane.
        std::function<QWidget *(QWidget *form, QWidget *&inner)> make;
        const char *walkClass;
    };
    const Case cases[] = {
        {"group box",
         [](QWidget *f, QWidget *&inner) {
             auto *g = new TQelGroupBox(f);
             inner = g;
             return g;
         },
         "TQelGroupBox"},
        {"panel",
         [](QWidget *f, QWidget *&inner) {
             auto *p = new TQelPanel(f);
             inner = p;
             return p;
         },
         "TQelPanel"},
        {"size panel",
         [](QWidget *f, QWidget *&inner) {
             auto *p = new TQelSizePanel(f);
             inner = p;
             return p;
         },
         "TQelSizePanel"},
        {"splitter and its pane",
         [](QWidget *f, QWidget *&inner) {
             auto *s = new TQelSplitter(f);
             inner = s->LowerRight();
             return s;
         },
         "TQelSplitter"},
    };
    for (const Case &c : cases) {
        QWidget *inner = nullptr;
        QWidget *container = c.make(&form, inner);
        EXPECT_EQ(CheckInWalkClassOf(container), c.walkClass) << c.name;
        TQelSpeedButton *b = probe(inner);
        ctrl.LoadContainerControl(container, false, true);
        EXPECT_TRUE(b->isEnabled()) << c.name;
    }
    // The panes have a walk class of their own, separate from that of the splitter around them.
    EXPECT_EQ(CheckInWalkClassOf((new TQelSplitter(&form))->UpperLeft()), "TRzSplitterPane");
}

TEST_F(PanelWalk, PanelSwitchesEnablingForWhatFollows)
{
    struct Case {
        bool notOnEnabler, ignoreInitialing, before, after;
    };
    // With ignoreInitialing clear, the panel sets the enabling state to the opposite of
    // notOnEnabler; with it set, the state stays as it was. The first two rows start from the
    // opposite of the expected value, so a panel that did nothing would fail them.
    const Case cases[] = {
        {false, false, false, true},
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, false},
    };
    for (const Case &c : cases) {
        auto *panel = new TQelPanel(&form);
        panel->NotOnEnabler = c.notOnEnabler;
        panel->IgnoreInitialing = c.ignoreInitialing;
        ctrl.SetEnableActive(c.before);
        ctrl.LoadContainerControl(panel, false, true);
        EXPECT_EQ(ctrl.EnableActive(), c.after) << c.notOnEnabler << c.ignoreInitialing << c.before;
    }
    auto *locked = new TQelPanel(&form);
    // With false as the last argument, the walk gives the panel the read-only back colour.
    ctrl.LoadContainerControl(locked, false, false);
    EXPECT_EQ(locked->palette().color(QPalette::Window), GetReadOnlyBackColor());
}

TEST_F(PanelWalk, HiddenSizePanelIsSkippedWithItsChildren)
{
    ctrl.SetEditable(true);
    setRights(All);
    auto *panel = new TQelSizePanel(&form);
    // An unusual colour, so finding it in the palette can only mean that the walk applied it.
    panel->QelColorUpdateOneControl = TColor::Rgb(1, 2, 3);
    TQelSpeedButton *b = probe(panel);
    panel->hide();
    ctrl.LoadContainerControl(panel, false, true);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_NE(panel->palette().color(QPalette::Window), QColor(1, 2, 3));
    // The same panel and button, now shown: both effects appear, so only the hiding had held them
    // back.
    panel->show();
    ctrl.LoadContainerControl(panel, false, true);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(1, 2, 3));
}

TEST(QelPanel, RightToLeftApplicationMirrorsThePanelAfterLoading)
{
    TQelPanel panel;
    // First run with the default direction: the alignment must stay centred, which ties the later
    // change to the right-to-left setting.
    panel.Loaded();
    EXPECT_EQ(panel.Alignment(), Qt::AlignHCenter);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    panel.Loaded();
    // The direction belongs to the whole application, so it is put back at once. The panel keeps
    // what Loaded gave it, and the checks below still see the mirrored state.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(panel.Alignment(), Qt::AlignRight);
    EXPECT_EQ(panel.layoutDirection(), Qt::RightToLeft);
}

TEST(QelProgressBars, ShowTheirValue)
{
    TQelProgressBar bar;
    bar.SetPercent(40);
    EXPECT_EQ(bar.Percent(), 40);
    EXPECT_FALSE(bar.DisabledOnCheckOut);
    TQelMeter meter;
    meter.setRange(0, 10);
    meter.setValue(7);
    // The meter answers the raw value within its range of 0 to 10, so 7 and not 70 percent.
    EXPECT_EQ(meter.value(), 7);
    EXPECT_FALSE(meter.isTextVisible());
}

} // namespace
