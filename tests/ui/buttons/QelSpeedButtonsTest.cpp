// The flat keyed buttons: glyphs from image lists by each class's rebuild rule, the speed button's
// group, colour and controller slot, the rapid-fire buttons of the spin buttons, and the walk rows of
// the tool-bar menu button and the speed button.
#include "tests/support/ImageListFixtures.h"
#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/CheckInRulesFixture.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/controls/QelSpinEdits.h"

using namespace checkinfixture;

namespace
{

using Lists = testsupport::ImageLists;

// Runs one sequence for several button classes, so they are held to the same glyph rule. The name
// is added to the messages because the line number alone would not tell which class failed.
template <class Button> void expectGlyphFromList(const char *name)
{
    Lists lists;
    Button b;
    EXPECT_EQ(b.ImageIndex(), -1) << name;
    b.SetImages(&lists.images);
    b.SetImageIndex(1);
    EXPECT_FALSE(b.StoresGlyph()) << name;
    EXPECT_EQ(b.Glyph().pixelColor(8, 8), QColor(Qt::green)) << name;
    EXPECT_FALSE(b.icon().isNull()) << name;
    b.SetImageIndex(3);
    // The fixture's images end at index 2, so 3 yields no image and the button counts its glyph as
    // stored.
    EXPECT_TRUE(b.StoresGlyph()) << name;
    // The count is set while the index yields no image. Once index 0 brings the list back, the 4
    // must come out as 2, so the limit also has to hold when the glyph is rebuilt.
    b.SetNumGlyphs(4);
    b.SetImageIndex(0);
    EXPECT_EQ(b.NumGlyphs(), 2) << name;
    b.SetDisabledImages(&lists.disabled);
    ASSERT_EQ(b.Glyph().size(), QSize(32, 16)) << name;
    // Column 20 is column 4 of the second 16-pixel half, where the disabled image goes.
    EXPECT_EQ(b.Glyph().pixelColor(20, 4), QColor(Qt::darkGray)) << name;
}

TEST(QelFlatButtons, GlyphsComeFromTheImageLists)
{
    expectGlyphFromList<TQelToolbarButton>("tool-bar button");
    expectGlyphFromList<TQelMenuToolbarButton>("menu tool-bar button");
    expectGlyphFromList<TQelSpeedButton>("speed button");
}

TEST(QelSpeedButton, DefaultsGroupColourAndController)
{
    TQelSpeedButton b;
    EXPECT_TRUE(b.ParentColor());
    EXPECT_FALSE(b.DisabledOnCheckIn);
    EXPECT_FALSE(b.SameTree);
    EXPECT_EQ(b.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(b.SecureWriteByte8, soB8_NONE);
    EXPECT_FALSE(QelFrameController().HasControl(&b));
    b.SecurID = 42;
    // The interface has to report the same value as the field written directly.
    EXPECT_EQ(static_cast<IQelDataControl &>(b).GetSecurID(), 42);

    TQelCheckInController ctrl;
    IQelCheckinControllerHolder &holder = b;
    holder.SetQelCheckinController(&ctrl);
    EXPECT_EQ(holder.GetQelCheckinController(), &ctrl);

    b.SetColor(TColor::Rgb(10, 20, 30));
    // Setting a colour of its own ends the inheritance from the parent, and the colour reaches the
    // palette's Button role.
    EXPECT_FALSE(b.ParentColor());
    EXPECT_EQ(b.palette().color(QPalette::Button), QColor(10, 20, 30));

    // A group of three: a click puts one down and the others up; the down one stays down.
    QWidget bar;
    TQelSpeedButton *g[3];
    // The loop variable is a reference to the array slot, so the new pointers land in g. The
    // buttons are children of bar, which deletes them.
    for (auto *&x : g) {
        x = new TQelSpeedButton(&bar);
        x->SetGroupIndex(1);
    }
    bar.show();
    QTest::mouseClick(g[0], Qt::LeftButton);
    QTest::mouseClick(g[2], Qt::LeftButton);
    EXPECT_FALSE(g[0]->Down());
    EXPECT_TRUE(g[2]->Down());
    // AllowAllUp is still off, so clicking the button that is down does not release it. Once the
    // flag is set on that button, the same click leaves the whole group up.
    QTest::mouseClick(g[2], Qt::LeftButton);
    EXPECT_TRUE(g[2]->Down());
    g[2]->AllowAllUp = true;
    QTest::mouseClick(g[2], Qt::LeftButton);
    EXPECT_FALSE(g[2]->Down());
}

TEST(QelSpeedButton, AnActionWithListImagesGivesTheGlyph)
{
    Lists lists;
    TActionList actionList;
    actionList.SetImages(&lists.images);
    auto *action = new TCustomAction(&actionList);
    action->SetImageIndex(2);
    TQelSpeedButton b;
    // Glyph count and disabled list are set before the action so that the test can see them
    // replaced. Attaching the action takes over its list and index, clears the disabled list and
    // brings the count from 2 back to 1.
    b.SetNumGlyphs(2);
    b.SetDisabledImages(&lists.disabled);
    b.SetAction(action);
    EXPECT_EQ(b.Images(), &lists.images);
    EXPECT_EQ(b.DisabledImages(), nullptr);
    EXPECT_EQ(b.NumGlyphs(), 1);
    EXPECT_EQ(b.ImageIndex(), 2);
    EXPECT_EQ(b.Glyph().pixelColor(8, 8), QColor(Qt::blue));
    // SetAction is not called again: the button follows the attached action by itself, from image
    // 2, blue, to image 0, red.
    action->SetImageIndex(0); // a changed action changes the glyph
    EXPECT_EQ(b.Glyph().pixelColor(8, 8), QColor(Qt::red));

    // An action without a list, or a list without images, leaves the glyph alone.
    TQelSpeedButton plain;
    TCustomAction loose;
    loose.SetImageIndex(1);
    plain.SetAction(&loose);
    EXPECT_EQ(plain.Images(), nullptr);
    // The action's index 1 is not taken over, since without a list it would refer to nothing.
    EXPECT_EQ(plain.ImageIndex(), -1);
}

TEST(QelMenuToolbarButton, ClickOpensTheDropDownMenu)
{
    TQelMenuToolbarButton b;
    EXPECT_TRUE(QelFrameController().HasControl(&b));
    QMenu menu;
    menu.addAction("first");
    b.SetDropDownMenu(&menu);
    b.show();
    bool shown = false;
    // aboutToShow comes before the menu is visible, so closing it right there would be too early.
    // The queued call runs once the menu is processing events, which ends it and lets the mouse
    // click return.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        shown = true;
        QMetaObject::invokeMethod(&menu, &QMenu::close, Qt::QueuedConnection);
    });
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(shown);
}

TEST(QelSpinButtons, AreRapidFireButtonsThatRepeatWhileHeld)
{
    TQelSpinEdit spin;
    ASSERT_NE(spin.Buttons(), nullptr);
    auto *up = dynamic_cast<TQelRapidFireButton *>(spin.Buttons()->UpButton());
    ASSERT_NE(up, nullptr);
    // Repeating is checked through Qt's auto-repeat flag; the click below makes a single step.
    EXPECT_TRUE(up->autoRepeat());
    spin.Max = 100;
    spin.show();
    const double before = spin.Value();
    QTest::mouseClick(up, Qt::LeftButton);
    // Compared with the value read before the click, so the test does not depend on the start
    // value or the step size.
    EXPECT_GT(spin.Value(), before);
}

// ---------------------------------------------------------------- walk rows

using FlatButtonWalk = CheckInForm;

TEST_F(FlatButtonWalk, DisabledOnCheckInButtonsFollowTheEditStateAndWriteRights)
{
    // With DisabledOnCheckIn set, a button is enabled only if the form is editable, the load flag
    // is true and the rights include writing. The middle rows each take away one of the three.
    struct Case {
        const char *name;
        bool disabledOnCheckIn, editable, loadFlag;
        Rights rights;
        bool enabled; // the button starts disabled
    };
    const Case cases[] = {
        {"editable, writable", true, true, true, All, true},
        {"not editable", true, false, true, All, false},
        {"locked part", true, true, false, All, false},
        {"no write bit", true, true, true, ReadOnly, false},
        {"without the flag the walk leaves it", false, true, true, All, false},
    };
    for (const Case &c : cases) {
        setRights(c.rights);
        ctrl.SetEditable(c.editable);
        // Each row gets new buttons, so no state is left over from the row before. The form is
        // their parent and deletes them.
        auto *speed = new TQelSpeedButton(&form);
        auto *menu = new TQelMenuToolbarButton(&form);
        speed->DisabledOnCheckIn = c.disabledOnCheckIn;
        menu->DisabledOnCheckIn = c.disabledOnCheckIn;
        for (QWidget *w : {static_cast<QWidget *>(speed), static_cast<QWidget *>(menu)}) {
            // Starting disabled, a button that ends up enabled must have been switched by the
            // walk, and one without the flag shows that the walk passed it by.
            w->setEnabled(false);
            ctrl.LoadContainerControl(w, false, c.loadFlag);
            EXPECT_EQ(w->isEnabled(), c.enabled) << c.name << " " << CheckInWalkClassOf(w).toStdString();
        }
    }
    EXPECT_EQ(CheckInWalkClassOf(new TQelSpeedButton(&form)), "TQelSpeedButton");
    EXPECT_EQ(CheckInWalkClassOf(new TQelMenuToolbarButton(&form)), "TQelMenuToolbarButton");
    const QStringList walk = CheckInWalkClasses();
    // Only the relative order of the three names is fixed, so other classes may stand between
    // them.
    EXPECT_LT(walk.indexOf("TQelMenuButton"), walk.indexOf("TQelMenuToolbarButton"));
    EXPECT_LT(walk.indexOf("TQelMenuToolbarButton"), walk.indexOf("TQelSpeedButton"));
}

} // namespace
