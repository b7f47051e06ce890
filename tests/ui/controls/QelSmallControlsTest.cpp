/*
 * Drives a set of form widgets directly and checks what they do to their own state and to the
 * widgets around them. A check box passes a user name and date on to companion widgets, a label
 * and a toolbar change sides when mirrored, a toolbar lays out and recolours its contents, menus
 * open and report closing, and a list box keeps a collection of data objects. Tests that compare
 * positions show the widget and give it a size before reading coordinates. Qt widgets need a
 * QApplication, so one must exist before these tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/buttons/QelMenus.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelDataListBoxes.h"
#include "ui/controls/QelSmallControls.h"

namespace
{

// Stands in for a date control by implementing the companion interface, which is what SetQelDate
// accepts. The date starts at -1, so a written 45000 and a cleared 0 can both be told from a call
// that never came.
struct FakeDatePicker : QWidget, IQelCompanionDate {
    void SetCompanionDate(TDateTime d) override { date = d; }
    TDateTime date = -1;
};

TEST(QelCheckBox, CompanionsTakeUserAndDateAndAreClearedTogether)
{
    TQelCheckBox box;
    EXPECT_EQ(box.SecureWriteByte4, soB4_NonSecureData);
    EXPECT_TRUE(QelFrameController().HasControl(&box));
    TRzEdit label;
    FakeDatePicker picker;
    box.SetQelLabel(&label);
    EXPECT_TRUE(box.SetQelDate(&picker));
    box.UpdateCompanions(true, "jdoe", 45000);
    EXPECT_EQ(label.text(), "jdoe");
    EXPECT_EQ(picker.date, 45000);
    // With false the user and date arguments are ignored: both companions are emptied, the date to
    // 0.
    box.UpdateCompanions(false, "jdoe", 45000);
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(picker.date, 0);

    // A plain widget lacks the date interface, so it is refused and the companion set earlier
    // stays in place.
    QWidget notAPicker;
    EXPECT_FALSE(box.SetQelDate(&notAPicker));
    EXPECT_EQ(box.QelDate(), &picker);
    // Companions freed before the box are forgotten.
    {
        // This edit dies at the end of the block while still assigned, so the update that follows
        // must not write to it.
        TRzEdit gone;
        box.SetQelLabel(&gone);
    }
    box.UpdateCompanions(true, "x", 1);
    EXPECT_EQ(box.QelLabel(), nullptr);
}

TEST(QelRadioButtonAndLabel, KeyedPartsAndMirroring)
{
    TQelRadioButton radio;
    radio.QelKey = "STATE";
    radio.QelCheckedValue = "Y";
    radio.QelUnCheckedValue = "N";
    radio.SecurID = 12;
    // Reading through the interface shows that the public SecurID member is the value other code
    // gets from GetSecurID.
    EXPECT_EQ(static_cast<IQelDataControl &>(radio).GetSecurID(), 12);
    EXPECT_TRUE(QelFrameController().HasControl(&radio));

    struct Row {
        TAlignment alignment;
        bool autoSize;
        bool mirrored;
        TAlignment afterMirror;
    };
    // Only a left-aligned label of fixed size flips, to the right. With auto size it already
    // counts as mirrored and stays left; a centred label does not count as mirrored, yet Mirror
    // leaves it alone.
    const Row rows[] = {
        {taLeftJustify, false, false, taRightJustify},
        {taLeftJustify, true, true, taLeftJustify},
        {taRightJustify, false, true, taRightJustify},
        {taCenter, false, false, taCenter},
    };
    for (const Row &r : rows) {
        TQelLabel label;
        label.SetAlignment(r.alignment);
        label.SetAutoSize(r.autoSize);
        EXPECT_EQ(label.IsMirrored(), r.mirrored) << int(r.alignment) << r.autoSize;
        label.Mirror();
        EXPECT_EQ(label.Alignment(), r.afterMirror) << int(r.alignment) << r.autoSize;
    }
}

TEST(QelALGRToolbar, ToolButtonEnabledSparesReservedButtonsAndRecolours)
{
    QWidget form;
    // The edit is never handed to the bar. It only shares the parent form and has this object
    // name, yet its base colour is expected to follow the bar's.
    auto *fontName = new QLineEdit(&form);
    fontName->setObjectName("FontNameCb");
    TQelALGRToolbar bar(&form);
    EXPECT_TRUE(bar.AlignTButtonRight());
    EXPECT_TRUE(bar.AutoSize());
    EXPECT_FALSE(bar.ToolButtonEnabled());
    EXPECT_FALSE(bar.DisabledOnCheckIn);
    TToolButton *plain = bar.AddButton("Bold");
    TToolButton *reserved = bar.AddButton("Help");
    // The tag is set after the button was added, so it has to be honoured when the enabled state
    // changes, not when the button is created.
    reserved->Tag = QelReservedButtonTag;
    // Switched on first so that the check below can see disabling turn it off.
    bar.SetTransparent(true);

    bar.SetToolButtonEnabled(false);
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(reserved->isEnabled());
    EXPECT_FALSE(bar.Transparent());
    EXPECT_EQ(bar.Color(), clWindow.ToQColor());
    EXPECT_EQ(fontName->palette().color(QPalette::Base), clWindow.ToQColor());
    bar.SetToolButtonEnabled(true);
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(bar.ToolButtonEnabled());

    // With UseParentColor the bar keeps the colour it was given instead of taking clWindow, and
    // the edit on the form gets that same colour.
    bar.UseParentColor = true;
    bar.SetColor(QColor(1, 2, 3));
    bar.SetToolButtonEnabled(false);
    EXPECT_EQ(bar.Color(), QColor(1, 2, 3));
    EXPECT_EQ(fontName->palette().color(QPalette::Base), QColor(1, 2, 3));
}

TEST(QelALGRToolbar, ButtonsSitAtTheRightEdgeUntilSwitchedOff)
{
    TQelALGRToolbar bar;
    TToolButton *a = bar.AddButton("A");
    TToolButton *b = bar.AddButton("B");
    bar.show();
    bar.resize(300, 30);
    // x plus width is the first column past a button, so b ends exactly at the bar's edge and a
    // ends where b begins.
    EXPECT_EQ(b->x() + b->width(), 300);
    EXPECT_EQ(a->x() + a->width(), b->x());
    bar.SetAlignTButtonRight(false);
    EXPECT_EQ(bar.Indent(), 0);
    EXPECT_EQ(a->x(), 0);
    // Once alignment is off, a wider bar must not push the buttons right again; switching it back
    // on moves them at once, without another resize.
    bar.resize(400, 30);
    EXPECT_EQ(a->x(), 0);
    bar.SetAlignTButtonRight(true);
    EXPECT_EQ(b->x() + b->width(), 400);
}

TEST(QelALGRToolbar, MirrorReversesTheControls)
{
    TQelALGRToolbar bar;
    TToolButton *a = bar.AddButton("A");
    TToolButton *b = bar.AddButton("Bee");
    TToolButton *c = bar.AddButton("Cee");
    bar.show();
    bar.resize(300, 30);
    // A new bar starts out right-aligned and counts as mirrored, so the first Mirror call takes it
    // to the unmirrored state: the order is reversed and the row starts at the left edge.
    EXPECT_TRUE(bar.IsMirrored());
    bar.Mirror();
    EXPECT_FALSE(bar.IsMirrored());
    EXPECT_EQ(bar.Controls(), (QList<QWidget *>{c, b, a}));
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(b->x(), c->width());
    EXPECT_EQ(a->x(), c->width() + b->width());
}

TEST(QelALGRToolbar, LastPanelTakesTheFreeWidth)
{
    TQelALGRToolbar bar;
    bar.SetAlignTButtonRight(false);
    bar.SetBorderWidth(1);
    auto *label = new QLabel("caption");
    auto *panel = new QFrame;
    bar.AddControl(label);
    TToolButton *button = bar.AddButton("B");
    bar.AddControl(panel);
    bar.show();
    bar.resize(300, 30);
    // The panel gets what the button and this border of 5 leave over: with a button 40 wide, 300 -
    // 40 - 5 = 255.
    const int border = 1 + 2 + 2;
    EXPECT_EQ(panel->width(), 300 - button->width() - border);
    EXPECT_EQ(bar.minimumWidth(), border);
}

// A button that grows after it was added (an icon set later) is fitted by the first layout as by
// any later one: the last button ends inside the bar from the start.
TEST(QelALGRToolbar, TheFirstLayoutFitsTheLastPanelToButtonsThatGrewAfterAdding)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new TQelALGRToolbar(&page);
    bar->SetAlignTButtonRight(false);
    bar->AddButton("Add");
    bar->AddButton("Remove");
    auto *spacer = new QLabel;
    bar->AddControl(spacer);
    TToolButton *refresh = bar->AddButton();
    QPixmap icon(24, 24);
    icon.fill(Qt::darkGreen);
    // The icon arrives after AddButton, so a width remembered from adding would be too small; the
    // layout has to ask for the size hint again.
    refresh->setIcon(QIcon(icon));
    layout->addWidget(bar);
    layout->addStretch(1);
    page.resize(500, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QRect first = refresh->geometry();
    // QRect::right() is x + width - 1, so in a bar 500 wide the last column inside is 499.
    EXPECT_LE(first.right(), bar->width() - 1) << first.right() << " in " << bar->width();
    EXPECT_EQ(refresh->width(), refresh->sizeHint().width());
    // A resize to the same width fits it no differently.
    page.resize(501, 200);
    // Qt ignores a resize to the current size, so the page goes by way of 501 to make the return
    // to 500 a real one.
    page.resize(500, 200);
    QApplication::processEvents();
    EXPECT_EQ(refresh->geometry(), first);
}

TEST(QELTreePopupMenu, PopDownAfterTheMenuClosed)
{
    TQELTreePopupMenu menu;
    EXPECT_EQ(menu.AutoHotkeys, maManual);
    menu.AddItem("Open");
    // Starts as true so that the final check fails if the handler never runs.
    bool shownWhilePopping = true;
    int popDowns = 0;
    menu.OnPopDown = [&](QObject *s) {
        EXPECT_EQ(s, &menu);
        shownWhilePopping = menu.isVisible();
        ++popDowns;
    };
    // Popup returns only once the menu has closed, so the closing must be queued beforehand; it
    // then runs from the event loop while the menu is open.
    QTimer::singleShot(0, &menu, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 1000));
        menu.close();
    });
    menu.Popup(10, 10);
    EXPECT_EQ(popDowns, 1);
    EXPECT_FALSE(shownWhilePopping);
}

TEST(QelMenuItemAndPopupButton, MenuOpensAboveTheButton)
{
    TQelMenuItem item("Add");
    EXPECT_EQ(item.ElementType, pmeNONE);
    EXPECT_FALSE(item.DisabledOnCheckOut);

    QWidget form;
    // Placed well down the screen so that the menu has room to open above the button.
    form.setGeometry(100, 300, 200, 200);
    auto *button = new TQelPopupButton(&form);
    button->setGeometry(10, 150, 80, 24);
    TPopupMenu menu;
    menu.AddItem("One");
    menu.AddItem("Two");
    button->SetQelPopupMenu(&menu);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The menu's top left corner lies its own height above the button: with the button's corner at
    // y 450 and a menu 50 high, the point is at y 400.
    EXPECT_EQ(button->PopupPoint(), QPoint(corner.x(), corner.y() - menu.sizeHint().height()));
    int clicks = 0;
    button->OnClick = [&](QObject *) { ++clicks; };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The click handler and the menu both have to respond to one click. The wait allows for a menu
    // that becomes visible only after mouseClick returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 1000));
    EXPECT_LE(menu.geometry().bottom(), corner.y());
    menu.close();
}

TEST(QelDataListBox, DataObjectsAreNamedByCountAndCopiedOnAssign)
{
    TQelDataListBox box;
    EXPECT_EQ(box.QelBroker, pebNONE);
    EXPECT_EQ(box.SecureReadByte2, soB2_NonSecureData);
    TQelDataObjects *objects = box.QelDataObjects();
    EXPECT_EQ(objects->GetOwner(), box.CollectionOwner());
    EXPECT_EQ(box.CollectionOwner()->ListBox(), &box);
    TQelDataObject *first = objects->Add();
    EXPECT_EQ(first->DisplayName(), "QelDataObject1");
    EXPECT_EQ(objects->Add()->DisplayName(), "QelDataObject2");
    // One object is left after this, so the next one added is number 2 again. Display names can
    // therefore repeat and are no unique key.
    objects->Delete(0);
    EXPECT_EQ(objects->Add()->DisplayName(), "QelDataObject2"); // the count, not a running number
    objects->GetItem(0)->QelKey = "NAME";
    objects->GetItem(0)->SetDisplayName("Name");
    objects->GetItem(0)->DisabledOnCheckOut = true;

    TQelDataListBox other;
    // Assigning fills the list box's own collection with copies; the source collection is not
    // shared or taken over.
    other.SetQelDataObjects(objects);
    ASSERT_EQ(other.QelDataObjects()->Count(), 2);
    EXPECT_NE(other.QelDataObjects(), objects);
    TQelDataObject *copy = other.QelDataObjects()->GetItem(0);
    EXPECT_EQ(copy->QelKey, "NAME");
    EXPECT_EQ(copy->DisplayName(), "Name");
    EXPECT_TRUE(copy->DisabledOnCheckOut);
    EXPECT_EQ(copy->property("DisplayName").toString(), "Name");
    // Changing the source afterwards shows that the copy holds its own key.
    objects->GetItem(0)->QelKey = "CHANGED";
    EXPECT_EQ(copy->QelKey, "NAME");
}

} // namespace
