/*
 * Tests the caption bar of an inspector section: its state, icon geometry, painting, clicks,
 * hints, mirroring and focus handling. Most tests build a Section, a 300 pixel wide host whose
 * panel writes its events to a log, then call ClickAt or grab an image and compare log entries or
 * single pixels. Solid icons in distinct colours make a pixel identify the icon drawn there. Icons
 * are laid out from the right edge, so many coordinates follow from the width of 300, the icon
 * size and a margin of 5. The two free buttons get their rectangles only when the panel paints, so
 * a paint must come before a click on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include "core/QelElementUtils.h"
#include "ui/panels/QelCaptionPanel.h"

namespace
{

// Solid images, one colour per index, so a pixel tells which icon was drawn where.
const QList<QColor> kIconColors = {QColor(200, 0, 0),   QColor(0, 160, 0),   QColor(0, 0, 220),
                                   QColor(200, 200, 0), QColor(0, 200, 200), QColor(200, 0, 200),
                                   QColor(90, 40, 10)};

// The position in kIconColors becomes the image index: an icon with index 3 is painted in
// kIconColors[3]. The panel is given a raw pointer, while the caller holds the list.
std::unique_ptr<TImageList> solidImages(int size)
{
    auto list = std::make_unique<TImageList>(nullptr, size, size);
    for (const QColor &c : kIconColors) {
        QPixmap p(size, size);
        p.fill(c);
        list->Add(p);
    }
    return list;
}

// Stands in for the inspector and merely counts how often its customisation was asked for.
class Inspector : public QWidget, public IQelInspectorCustomizing
{
public:
    void ShowCustomizing() override { ++customizing; }
    int customizing = 0;
};

// A section of 300 pixels with a caption panel at its top and an event log.
struct Section {
    QWidget host;
    TQelCaptionPanel *panel;
    QStringList log;

    // The host is sized before the panel is made, so the panel starts at the full width of 300. No
    // caption asterisk, image list or optional button is set here; tests add what they need.
    Section()
    {
        host.resize(300, 120);
        panel = new TQelCaptionPanel(&host);
        panel->SetCaption("Resources");
        // The logged number is the state passed to the handler, which is the one asked for and not
        // the current one: 0 minimised, 1 maximised, 2 full screen. A click on the minimise icon
        // thus logs "MinMax0".
        panel->OnMinMaxIconClick = [this](QObject *, TQelCaptionPanelState s) {
            log << QString("MinMax%1").arg(s);
        };
        panel->OnFullScreenIconClick = [this](QObject *, TQelCaptionPanelState s) {
            log << QString("FullScreen%1").arg(s);
        };
        panel->OnBackIconClick = [this](QObject *) { log << "Back"; };
        panel->OnQelBtn1Click = [this](QObject *) { log << "Btn1"; };
        panel->OnQelBtn2Click = [this](QObject *) { log << "Btn2"; };
        panel->OnBeforeCustomizing = [this](QObject *) { log << "BeforeCustomizing"; };
        panel->OnClick = [this](QObject *) { log << "Click"; };
    }
    // Renders the panel even while the host is hidden. Some tests drop the image and call this
    // only because painting sets the rectangles of buttons 1 and 2.
    QImage paint() { return panel->grab().toImage(); }
};

// Switches the application-wide direction for one scope. The destructor puts it back even if a
// failed ASSERT leaves the test early, so later tests are not affected.
class RightToLeft
{
public:
    RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

TEST(CaptionPanelTest, NewPanelIsAMaximisedNineteenPixelTopBar)
{
    Section s;
    TQelCaptionPanel &p = *s.panel;
    EXPECT_EQ(p.QelState(), pcsMaximized);
    EXPECT_EQ(p.height(), 19);
    EXPECT_EQ(p.width(), 300); // aligned to the top of its section
    EXPECT_EQ(p.y(), 0);
    EXPECT_TRUE(p.CanPanelClick());
    EXPECT_TRUE(p.QelShowFullScreenBtn());
    EXPECT_FALSE(p.QelShowBackBtn() || p.QelShowFilterBtn() || p.QelShowCustomizeBtn() || p.QelShowBtn1() ||
                 p.QelShowBtn2() || p.QelShrinkExpandPanel() || p.DrawTopBorderOnly());
    EXPECT_EQ(p.QelBackgroundPanelColor(), clWindow);
    EXPECT_EQ(p.QelBorderPanelColor(), clActiveBorder);
    EXPECT_EQ(p.QelCaptionColor(), clWindowText);
    EXPECT_EQ(p.QelFocusedCaptionColor(), clWindow);
    EXPECT_EQ(p.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(p.SecureWriteByte18, soB18_NONE);
    EXPECT_EQ(p.cursor().shape(), Qt::PointingHandCursor);
    // A new panel still accepts focus although it is maximised; the policy is first adjusted when
    // SetQelState is called.
    EXPECT_NE(p.focusPolicy(), Qt::NoFocus);
    // Qt holds back resize events of a hidden widget until it is shown, so the host must be
    // visible for the panel to follow the new width at once.
    s.host.show();
    s.host.resize(400, 120);
    EXPECT_EQ(p.width(), 400);
}

TEST(CaptionPanelTest, StateFollowsTheTwoFlagsAndReportsOnlyChanges)
{
    Section s;
    QList<TQelCaptionPanelState> changes;
    s.panel->OnStateChanged = [&](QObject *, TQelCaptionPanelState st) { changes << st; };

    // Setting the state the panel already has raises no event, but it still brings the focus
    // policy into line.
    s.panel->SetQelState(pcsMaximized);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(s.panel->focusPolicy(), Qt::NoFocus); // tab stop only while minimised

    s.panel->SetQelState(pcsFullScreen);
    s.panel->SetQelState(pcsMinimized);
    EXPECT_NE(s.panel->focusPolicy(), Qt::NoFocus);
    s.panel->SetQelState(pcsMinimized);
    s.panel->SetQelState(pcsMaximized);
    // The second pcsMinimized in a row is missing from the list, because nothing changed.
    EXPECT_EQ(changes, (QList<TQelCaptionPanelState>{pcsFullScreen, pcsMinimized, pcsMaximized}));
    EXPECT_EQ(s.panel->QelState(), pcsMaximized);
}

TEST(CaptionPanelTest, IconSizeComesFromTheLargeThenTheSmallList)
{
    Section s;
    // 16 is the fallback when neither list is set. A large list takes precedence over the small
    // one, even if both are present.
    EXPECT_EQ(s.panel->IconSize(), 16);
    auto small = solidImages(12);
    s.panel->SetQelSmallImages(small.get());
    EXPECT_EQ(s.panel->IconSize(), 12);
    auto large = solidImages(18);
    s.panel->SetQelLargeImages(large.get());
    EXPECT_EQ(s.panel->IconSize(), 18);
    // R = 300, A = 18.
    EXPECT_EQ(s.panel->FullScreenIconRect(), QRect(277, 1, 18, 18));
    // Slots follow each other leftwards without gaps: 300 - 18 - 5 = 277 for full screen, then 259
    // for minimise and 241 for back.
    EXPECT_EQ(s.panel->MinimizeIconRect(), QRect(259, 1, 18, 18));
    EXPECT_EQ(s.panel->BackIconRect().left(), 241);
    // While the back button is hidden, customise uses its slot at 241. Showing back pushes
    // customise one icon further left, to 223.
    EXPECT_EQ(s.panel->CustomizeIconRect().left(), 300 - 18 * 3 - 5);
    s.panel->SetQelShowBackBtn(true);
    EXPECT_EQ(s.panel->CustomizeIconRect().left(), 300 - 18 * 4 - 5);
}

TEST(CaptionPanelTest, FullScreenPanelDrawsRestoreAndBackButNoMinimiseIcon)
{
    Section s;
    auto images = solidImages(16);
    s.panel->SetQelLargeImages(images.get());
    s.panel->SetQelShowBackBtn(true);
    // Four different indices give four different colours, so a mix-up of icons shows in the pixel
    // checks.
    s.panel->SetQelBackIconIndex(3);
    s.panel->SetQelMinimizeIconIndex(0);
    s.panel->SetQelFullScreenIconIndex(1);
    s.panel->SetQelRestoreIconIndex(2);

    QImage maxImage = s.paint();
    // Adding 8 to the left edge hits the middle of a 16 pixel icon: 279 + 8 = 287. Row 9 is inside
    // the icon too, which covers rows 1 to 16.
    EXPECT_EQ(maxImage.pixelColor(300 - 16 - 5 + 8, 9), kIconColors[1]);     // full screen
    EXPECT_EQ(maxImage.pixelColor(300 - 2 * 16 - 5 + 8, 9), kIconColors[0]); // minimise
    EXPECT_EQ(maxImage.pixelColor(300 - 3 * 16 - 5 + 8, 9), kIconColors[3]); // back

    s.panel->SetQelState(pcsFullScreen);
    // Full screen has no minimise icon, so back moves up from 247 to the freed slot at 263.
    EXPECT_EQ(s.panel->BackIconRect().left(), 300 - 2 * 16 - 5);
    QImage full = s.paint();
    EXPECT_EQ(full.pixelColor(300 - 16 - 5 + 8, 9), kIconColors[2]);     // restore
    EXPECT_EQ(full.pixelColor(300 - 2 * 16 - 5 + 8, 9), kIconColors[3]); // back where minimise was
    // Scans the whole row, so a minimise icon that was merely moved elsewhere would be caught as
    // well.
    for (int x = 0; x < full.width(); ++x)
        ASSERT_NE(full.pixelColor(x, 9), kIconColors[0]) << "minimise icon drawn at " << x;
}

TEST(CaptionPanelTest, WithoutImageListsNoIconIsDrawn)
{
    Section s;
    s.panel->SetQelShowFilterBtn(true);
    s.panel->SetQelShowBackBtn(true);
    // Caption text would colour some pixels of the scanned row. The scan also leaves out two
    // columns at either end, where the border is.
    s.panel->SetCaption("");
    const QImage img = s.paint();
    const QColor back = clWindow.ToQColor();
    for (int x = 2; x < img.width() - 2; ++x)
        ASSERT_EQ(img.pixelColor(x, 9), back) << x;
}

TEST(CaptionPanelTest, MinimiseIconComesFromMouseOverImagesWhileTheMouseIsInside)
{
    Section s;
    auto images = solidImages(16);
    auto hover = std::make_unique<TImageList>(nullptr, 16, 16);
    QPixmap p(16, 16);
    p.fill(Qt::black);
    // The hover list holds index 0 only. That is enough for the minimise icon, and the missing
    // index 4 is needed for the last check.
    hover->Add(p);
    s.panel->SetQelLargeImages(images.get());
    s.panel->SetMouseOverImages(hover.get());
    s.host.show();
    const QPoint at(300 - 2 * 16 - 5 + 8, 9);
    EXPECT_EQ(s.paint().pixelColor(at), kIconColors[0]);
    // The pointer goes to x = 50, far from the icon at 263: being anywhere inside the panel is
    // enough to switch the image.
    QTest::mouseMove(s.panel, QPoint(50, 9));
    // The enter event arrives through the event loop, so the flag has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.panel->MouseOver(); }, 1000));
    EXPECT_EQ(s.paint().pixelColor(at), QColor(Qt::black));
    // An index the hover list lacks comes from the large list.
    s.panel->SetQelState(pcsMinimized);
    // The minimised panel shows its maximise icon in the same slot, hence the same test point.
    s.panel->SetQelMaximizeIconIndex(4);
    EXPECT_EQ(s.paint().pixelColor(at), kIconColors[4]);
}

TEST(CaptionPanelTest, AsteriskFollowsTheCaptionInRed)
{
    Section s;
    // Counts clearly red pixels, with limits loose enough for smoothed glyph edges. Icon colour 0
    // would count as red too, so this test sets no image list.
    auto redPixels = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    EXPECT_EQ(redPixels(s.paint()), 0);
    s.panel->SetCaptionAsterisk(true);
    EXPECT_EQ(s.panel->PaintedCaption(), "Resources (*)");
    // The exact number depends on the font, so only a lower bound is checked.
    EXPECT_GT(redPixels(s.paint()), 5);
    s.panel->SetCaptionAsterisk(false);
    EXPECT_EQ(s.panel->PaintedCaption(), "Resources");
}

TEST(CaptionPanelTest, ShrunkPanelDrawsOnlyTheGripAndIgnoresClicks)
{
    Section s;
    auto images = solidImages(16);
    s.panel->SetQelLargeImages(images.get());
    s.panel->SetShrinkExpandImages(images.get());
    s.panel->SetQelShrinkExpandPanel(true);
    // Seven pixels instead of the usual 19 is low enough to count as shrunk once the shrink option
    // is on.
    s.panel->resize(300, 7);
    ASSERT_TRUE(s.panel->IsShrunk());
    const QImage img = s.paint();
    EXPECT_EQ(img.pixelColor(27, 3), kIconColors[0]);
    // x = 281 is in the full-screen slot, 279 to 295, which must stay free of its icon here.
    EXPECT_NE(img.pixelColor(300 - 16 - 5 + 2, 3), kIconColors[1]);
    // On a panel of normal height a click on the free caption area logs "MinMax0" and "Click";
    // here even the general click is dropped.
    s.panel->ClickAt(QPoint(100, 3));
    EXPECT_TRUE(s.log.isEmpty());
}

// One click on a fresh panel. setup runs before the click, at is in panel coordinates, and
// expected is the complete log in order, so an extra event fails the case as well.
struct ClickCase {
    const char *name;
    std::function<void(Section &, Inspector &)> setup;
    QPoint at;
    QStringList expected;
};

// At most one specific event is raised per click, followed by the general "Click". The point x =
// 250 appears in many cases because it lies in the back or customise slot, 247 to 263, and also in
// button 1, 242 to 258. The setup decides which of them answers, and with none of them shown the
// click counts as one on the caption.
TEST(CaptionPanelTest, ClicksRaiseTheFirstIconHit)
{
    // R = 300, A = 16: full screen 279..295, minimise 263..279, back 247..263.
    const std::vector<ClickCase> cases = {
        {"full-screen icon asks for full screen",
         [](Section &, Inspector &) {},
         {285, 8},
         {"FullScreen2", "Click"}},
        {"full-screen icon of a full-screen panel asks to minimise",
         [](Section &s, Inspector &) { s.panel->SetQelState(pcsFullScreen); },
         {285, 8},
         {"MinMax0", "Click"}},
        {"minimise icon",
         [](Section &s, Inspector &) { s.panel->SetCanPanelClick(false); },
         {268, 8},
         {"MinMax0", "Click"}},
        {"minimise icon of a minimised panel asks to maximise",
         [](Section &s, Inspector &) { s.panel->SetQelState(pcsMinimized); },
         {268, 8},
         {"MinMax1", "Click"}},
        {"caption with panel clicks", [](Section &, Inspector &) {}, {60, 8}, {"MinMax0", "Click"}},
        {"caption without panel clicks",
         [](Section &s, Inspector &) { s.panel->SetCanPanelClick(false); },
         {60, 8},
         {"Click"}},
        {"back icon",
         [](Section &s, Inspector &) { s.panel->SetQelShowBackBtn(true); },
         {250, 8},
         {"Back", "Click"}},
        {"back icon of an inactive panel",
         [](Section &s, Inspector &) {
             s.panel->SetQelShowBackBtn(true);
             // An inactive panel keeps its back icon but does not raise its event, and the click
             // does not turn into a minimise request either.
             s.panel->SetInactive(true);
         },
         {250, 8},
         {"Click"}},
        {"hidden back icon falls through to the panel click",
         [](Section &, Inspector &) {},
         {250, 8},
         {"MinMax0", "Click"}},
        {"customise icon opens the inspector's customisation",
         [](Section &s, Inspector &i) {
             s.panel->SetQelShowCustomizeBtn(true);
             s.panel->SetMainInspector(&i);
         },
         {250, 8},
         {"BeforeCustomizing", "Click"}},
        {"customise icon of a minimised panel does nothing",
         [](Section &s, Inspector &i) {
             s.panel->SetQelShowCustomizeBtn(true);
             s.panel->SetMainInspector(&i);
             // Unlike a hidden icon, this one uses up the click: no "MinMax1" follows, although
             // panel clicks are on.
             s.panel->SetQelState(pcsMinimized);
         },
         {250, 8},
         {"Click"}},
        {"button 1 beside the minimise icon",
         [](Section &s, Inspector &) {
             s.panel->SetQelShowBtn1(true);
             // Without this paint the rectangle of button 1 would still be empty and the click
             // would miss it.
             s.paint();
         },
         {250, 8},
         {"Btn1", "Click"}},
        {"button 2 left of button 1",
         [](Section &s, Inspector &) {
             s.panel->SetQelShowBtn1(true);
             s.panel->SetQelShowBtn2(true);
             // Painting places button 1 at 242 and button 2 five pixels before it, from 221 to
             // 237, so x = 229 hits button 2.
             s.paint();
         },
         {229, 8},
         {"Btn2", "Click"}},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.name);
        // State, flags and log must not carry over from one case to the next.
        Section s;
        Inspector inspector;
        c.setup(s, inspector);
        s.panel->ClickAt(c.at);
        EXPECT_EQ(s.log, c.expected);
        // Checked in every case, so it also proves that no other click opens the customisation.
        EXPECT_EQ(inspector.customizing, c.expected.contains("BeforeCustomizing") ? 1 : 0);
    }
}

TEST(CaptionPanelTest, FreeButtonsSitFivePixelsLeftOfTheIconsBeforeThem)
{
    Section s;
    s.panel->SetQelShowBtn1(true);
    s.panel->SetQelShowBtn2(true);
    EXPECT_TRUE(s.panel->Btn1Rect().isEmpty()); // not painted yet
    s.paint();
    // Two icons, the margin and the gap are taken off the width: 300 - 32 - 5 - 5 - 16 = 242.
    EXPECT_EQ(s.panel->Btn1Rect(), QRect(300 - 2 * 16 - 5 - 5 - 16, 1, 16, 16));
    // QRect::right() is the last column inside, so 1 is added to get the edge: 237 = 242 - 5.
    EXPECT_EQ(s.panel->Btn2Rect().right() + 1, s.panel->Btn1Rect().left() - 5);
    s.panel->SetQelShowBackBtn(true);
    // The new back icon starts at 247, and only this repaint moves button 1 left to end at 242.
    s.paint();
    EXPECT_EQ(s.panel->Btn1Rect().right() + 1, s.panel->BackIconRect().left() - 5);
}

TEST(CaptionPanelTest, RightToLeftMirrorsTheIcons)
{
    // Declared before the Section, so the panel is built under the right-to-left direction and is
    // gone before the direction is restored.
    RightToLeft rtl;
    Section s;
    s.panel->SetQelShowBtn1(true);
    s.paint();
    // The full-screen icon 279..295 mirrored is 5..21.
    s.panel->ClickAt({10, 8});
    EXPECT_EQ(s.log, (QStringList{"FullScreen2", "Click"}));
    s.log.clear();
    // With panel clicks off, a hit on the empty caption logs only "Click". If the icon still
    // answered at its unmirrored place, "FullScreen2" would appear.
    s.panel->SetCanPanelClick(false);
    s.panel->ClickAt({285, 8});
    EXPECT_EQ(s.log, (QStringList{"Click"}));
    s.log.clear();
    // Button 1 answers in both rectangles.
    const QRect b1 = s.panel->Btn1Rect();
    s.panel->ClickAt(b1.center());
    // Columns run from 0 to 299, so the mirror image of column x is 299 - x.
    s.panel->ClickAt(QPoint(300 - 1 - b1.center().x(), 8));
    EXPECT_EQ(s.log, (QStringList{"Btn1", "Click", "Btn1", "Click"}));
}

TEST(CaptionPanelTest, RealMouseClickAndSpaceBarReachThePanel)
{
    Section s;
    s.host.show();
    // Goes through Qt's event delivery instead of calling ClickAt, which proves that the panel's
    // mouse handling leads to the same result.
    QTest::mouseClick(s.panel, Qt::LeftButton, {}, QPoint(285, 8));
    EXPECT_EQ(s.log, (QStringList{"FullScreen2", "Click"}));
    s.log.clear();
    s.panel->SetQelState(pcsMinimized);
    // The space bar asks for the other state but, unlike the mouse, raises no "Click".
    QTest::keyClick(s.panel, Qt::Key_Space);
    EXPECT_EQ(s.log, (QStringList{"MinMax1"}));
}

TEST(CaptionPanelTest, HintsNameTheIconUnderTheMouse)
{
    Section s;
    // A stored hint must not leak into IconHintAt: at x = 120, where there is no icon, the answer
    // is an empty string.
    s.panel->SetHint("stored");
    s.panel->SetQelShowFilterBtn(true);
    s.panel->SetQelShowBackBtn(true);
    Inspector inspector;
    struct HintCase {
        QPoint at;
        TQelCaptionPanelState state;
        QString expected;
    };
    const std::vector<HintCase> cases = {
        {{5, 8}, pcsMaximized, "Resources"},     {{250, 8}, pcsMaximized, "Back"},
        {{285, 8}, pcsMaximized, "Full Screen"}, {{285, 8}, pcsFullScreen, "Restore"},
        {{268, 8}, pcsMaximized, "Minimize"},    {{268, 8}, pcsMinimized, "Restore"},
        {{268, 8}, pcsFullScreen, "Back"},       {{120, 8}, pcsMaximized, ""},
    };
    for (const HintCase &c : cases) {
        // The panel is shared by the cases, so each one has to set its state. At x = 268 a
        // maximised panel answers "Minimize", a minimised one "Restore" and a full-screen one
        // "Back", since back takes over that slot.
        s.panel->SetQelState(c.state);
        EXPECT_EQ(s.panel->IconHintAt(c.at), c.expected) << c.at.x() << " state " << c.state;
    }
    // Hiding back gives its slot to customise, so x = 250 now has a different hint.
    s.panel->SetQelShowBackBtn(false);
    s.panel->SetQelShowCustomizeBtn(true);
    s.panel->SetMainInspector(&inspector);
    s.panel->SetQelState(pcsMaximized);
    EXPECT_EQ(s.panel->IconHintAt({250, 8}), "Customize");
    // Without a window the stored hint answers.
    TQelCaptionPanel lonely;
    lonely.SetHint("stored");
    EXPECT_EQ(lonely.Hint(), "stored");
}

TEST(CaptionPanelTest, MirrorSwapsLeftAndRightAnchorsAndFlipsChildren)
{
    Section s;
    auto *a = new QWidget(s.panel);
    a->setGeometry(10, 2, 30, 10);
    auto *b = new QWidget(s.panel);
    b->setGeometry(200, 2, 20, 10);
    // The three children cover the possible swaps: a has its default anchors, b is tied to the
    // right only, and c is tied to both sides and must stay as it is.
    SetAnchors(b, akTop | akRight | akBottom);
    auto *c = new QWidget(s.panel);
    SetAnchors(c, akLeft | akRight);
    EXPECT_FALSE(s.panel->IsMirrored());
    s.panel->Mirror();
    EXPECT_TRUE(s.panel->IsMirrored());
    EXPECT_EQ(GetAnchors(a), akTop | akRight);
    EXPECT_EQ(GetAnchors(b), akLeft | akTop | akBottom);
    EXPECT_EQ(GetAnchors(c), akLeft | akRight);
    // The new position is width - x - child width, here 300 - 10 - 30 = 260, and 80 for b.
    EXPECT_EQ(a->x(), 300 - 10 - 30);
    EXPECT_EQ(b->x(), 300 - 200 - 20);
}

TEST(CaptionPanelTest, TabFromAMinimisedPanelMovesToTheNextSection)
{
    QWidget form;
    form.resize(300, 300);
    auto *first = new QWidget(&form);
    first->setGeometry(0, 0, 300, 100);
    auto *panel1 = new TQelCaptionPanel(first);
    auto *edit1 = new QLineEdit(first);
    edit1->move(5, 40);
    auto *second = new QWidget(&form);
    second->setGeometry(0, 150, 300, 100);
    auto *panel2 = new TQelCaptionPanel(second);
    auto *edit2 = new QLineEdit(second);
    edit2->move(5, 40);
    form.show();
    form.activateWindow();
    // Widgets report focus only in the active window, so without this wait the focus checks below
    // would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    panel1->SetQelState(pcsMinimized);
    panel2->SetQelState(pcsMinimized);
    panel1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel1->hasFocus(); }, 1000));
    QTest::keyClick(panel1, Qt::Key_Tab);
    // Tab passes over edit1, which belongs to the minimised section, and stops at the next panel
    // because that section is minimised too.
    EXPECT_TRUE(panel2->hasFocus());

    // The next section open: its first control takes the focus.
    panel2->SetQelState(pcsMaximized);
    panel1->setFocus();
    QTest::keyClick(panel1, Qt::Key_Tab);
    EXPECT_TRUE(edit2->hasFocus());

    // A maximised panel hands the focus on to its section's first control.
    panel1->SetQelState(pcsMaximized);
    // The focus was in edit2 of the other section, so maximising the panel moves it by itself,
    // without a setFocus call.
    EXPECT_TRUE(edit1->hasFocus());
    // Takes the focus away from edit1, as the last check would otherwise pass without the panel
    // doing anything.
    edit2->setFocus();
    panel1->setFocus();
    EXPECT_TRUE(edit1->hasFocus());
}

TEST(CaptionPanelTest, PopupEventMayHandleTheContextMenu)
{
    Section s;
    QPoint seen;
    s.panel->OnPopupMenu = [&](QObject *, const QPoint &pos, bool &handled) {
        seen = pos;
        handled = true;
    };
    // Carries both local and global positions; the handler must receive the local one. sendEvent
    // delivers at once, so the result can be checked on the next line.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(40, 5), s.panel->mapToGlobal(QPoint(40, 5)));
    QApplication::sendEvent(s.panel, &e);
    EXPECT_EQ(seen, QPoint(40, 5));
    EXPECT_TRUE(e.isAccepted());
}

} // namespace

namespace
{

TEST(CaptionPanelTest, BackgroundShowsWhetherTheSectionHoldsTheFocusOrIsInactive)
{
    Section s;
    // A child of the host, not of the panel: focus anywhere in the section has to change the bar's
    // background.
    auto *edit = new QLineEdit(&s.host);
    edit->move(5, 40);
    s.panel->SetQelBackgroundPanelColor(TColor::Rgb(10, 20, 30));
    s.panel->SetQelFocusedPanelBackgroundColor(TColor::Rgb(40, 50, 60));
    s.panel->SetQelBorderPanelColor(TColor::Rgb(1, 2, 3));
    // Keeps caption text away from the test pixel in the middle of the bar.
    s.panel->SetCaption("");
    s.host.show();
    s.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.host));

    const QPoint inside(150, 9);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 1000));
    EXPECT_EQ(s.paint().pixelColor(inside), QColor(40, 50, 60));
    edit->clearFocus();
    EXPECT_EQ(s.paint().pixelColor(inside), QColor(10, 20, 30));
    EXPECT_EQ(s.paint().pixelColor(0, 9), QColor(1, 2, 3)); // border around the whole bar
    s.panel->SetInactive(true);
    // The read-only colour replaces the background set above once the panel is inactive.
    EXPECT_EQ(s.paint().pixelColor(inside), GetReadOnlyBackColor());
    s.panel->SetDrawTopBorderOnly(true);
    // With only the top border drawn, column 0 shows the background, while row 0 keeps the border
    // colour.
    EXPECT_EQ(s.paint().pixelColor(0, 9), GetReadOnlyBackColor());
    EXPECT_EQ(s.paint().pixelColor(150, 0), QColor(1, 2, 3));
}

TEST(CaptionPanelTest, FilterIconPopsUpTheFilterMenuUnderThePanel)
{
    Section s;
    s.panel->SetQelShowFilterBtn(true);
    TPopupMenu menu;
    menu.AddItem("All");
    s.panel->SetQelFilterMenu(&menu);
    s.host.show();
    // No image list is set, so the filter area at the left end answers even though no icon is
    // painted there.
    s.panel->ClickAt({5, 8});
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 1000));
    // The panel is 19 pixels high, so (0, 19) is the point directly below its left edge.
    EXPECT_EQ(menu.pos(), s.panel->mapToGlobal(QPoint(0, 19)));
    // Opening the menu uses up the click: "MinMax0" is not logged although panel clicks are on.
    EXPECT_EQ(s.log, QStringList{"Click"});
    menu.close();
}

} // namespace
