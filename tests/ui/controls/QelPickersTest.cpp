// The keyed pickers: Enter kept from the default button, select-all on the first click, the check
// list, and their enable, load and hook rows of the check-in controller.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/QelElementUtils.h"
#include "tests/support/CheckInRulesFixture.h"
#include "ui/controls/QelPickers.h"

using namespace checkinfixture;

namespace
{

// Edit has to offer OnKeyPress and TabOnEnter and take a parent. The same edit gets Return twice:
// first it must see the key and keep the focus, then, with TabOnEnter set, pass the focus on. The
// default button must stay unclicked both times.
template <class Edit> void expectEnterKept()
{
    QDialog dialog;
    auto *ok = new QPushButton("OK", &dialog);
    // QDialog clicks its default button for a Return that the focused widget lets through, so the
    // click count shows whether the edit kept the key.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    auto *edit = new Edit(&dialog);
    // Created after the edit and so behind it in the tab order, which gives the focus somewhere to
    // go when Enter acts as Tab.
    auto *next = new QPushButton("next", &dialog);
    QChar seen;
    edit->OnKeyPress = [&](QObject *, QChar &key) { seen = key; };
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window. The ASSERT leaves this helper alone, so the calling
    // test goes on with the next edit type.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(seen, QLatin1Char('\r'));
    EXPECT_EQ(clicks, 0) << "no default button";
    EXPECT_TRUE(edit->hasFocus());

    edit->TabOnEnter = true;
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(edit->hasFocus()) << "Enter as Tab";
    Q_UNUSED(next);
}

TEST(QelPickers, EnterReachesOnKeyPressAndNoDefaultButton)
{
    expectEnterKept<TQelMaskEdit>();
    expectEnterKept<TQelButtonEdit>();
}

TEST(QelButtonEdit, FirstClickAfterEnteringSelectsAll)
{
    QWidget form;
    auto *other = new QPushButton("other", &form);
    auto *edit = new TQelButtonEdit(&form);
    edit->setText("lookup text");
    edit->move(0, 40);
    edit->resize(200, 24);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The focus is put elsewhere first, so that the next line is a real entry into the edit.
    other->setFocus();
    // The mouse reason stands for the focus change that a click brings, and the click itself
    // follows as a separate event.
    edit->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(edit->selectedText(), "lookup text");
    // The edit has the focus by now, so this click places the caret as usual and drops the
    // selection.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_TRUE(edit->selectedText().isEmpty()) << "only the first click";
}

TEST(QelCheckList, ClicksTickItemsAndRaiseOnChange)
{
    TQelCheckList list;
    EXPECT_EQ(list.SecureReadByte2, soB2_NonSecureData);
    EXPECT_EQ(list.SecureWriteByte4, soB4_NonSecureData);
    EXPECT_EQ(list.SecureReadByte1, soB1_NONE);
    list.AddItem("one");
    list.AddItem("two", true);
    list.AddItem("three");
    QList<int> changed;
    // Set after the items were added, so that changed holds just the tick made by key, not the one
    // that item two starts with.
    list.OnChange = [&](QObject *, int index) { changed << index; };
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Home makes the first item current and Space ticks it, hence index 0 below.
    QTest::keyClick(&list, Qt::Key_Home);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.ItemChecked(0));
    // The items come in list order, not in the order of ticking: two was ticked before one.
    EXPECT_EQ(list.CheckedItems(), QStringList({"one", "two"}));
    EXPECT_EQ(changed, QList<int>{0});
}

// ---------------------------------------------------------------- check-in rows

using Pickers = CheckInForm;

// Makes a control bound to the column COL, the name that a recorded edit carries in the batch
// queue. The parent owns it.
template <class T> T *keyed(QWidget *parent)
{
    auto *w = new T(parent);
    w->QelKey = "COL";
    return w;
}

TEST_F(Pickers, EachPickerMeetsItsRows)
{
    struct Case {
        QWidget *w;
        // The class names whose enable, load and hook rows apply to the control. An empty name
        // means that no row matches, as for the check list.
        const char *enable, *load, *hook;
    };
    const Case cases[] = {
        {keyed<TQelButtonEdit>(&form), "TQelButtonEdit", "TQelButtonEdit", "TQelButtonEdit"},
        {keyed<TQelMaskEdit>(&form), "TQelMaskEdit", "TQelMaskEdit", "TQelMaskEdit"},
        {keyed<TQelFontComboBox>(&form), "TQelFontComboBox", "TQelFontComboBox", "TQelFontComboBox"},
        {keyed<TQelColorComboBox>(&form), "TQelColorComboBox", "TQelColorComboBox", "TQelColorComboBox"},
        {keyed<TQelCheckList>(&form), "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CheckInEnableClassOf(c.w), c.enable);
        EXPECT_EQ(CheckInLoadClassOf(c.w), c.load);
        EXPECT_EQ(CheckInHookClassOf(c.w), c.hook);
    }
}

TEST_F(Pickers, EnableRowsFollowTheEditStateAndIgnoreRights)
{
    // Without any rights the controls must still follow SetEditable alone.
    setRights(NoRights);
    ctrl.SetEnableActive(true);
    for (const bool editable : {true, false}) {
        ctrl.SetEditable(editable);
        const QColor expected = editable ? GetFieldColor() : GetReadOnlyFieldColor();

        // New controls are made in each round, so nothing set in the editable round carries over
        // into the read-only one.
        auto *be = keyed<TQelButtonEdit>(&form);
        ctrl.EnableControl(be);
        EXPECT_EQ(be->isReadOnly(), !editable);
        EXPECT_EQ(be->isEnabled(), editable);
        EXPECT_EQ(ControlBackColor(be), expected);

        auto *me = keyed<TQelMaskEdit>(&form);
        ctrl.EnableControl(me);
        EXPECT_EQ(me->isReadOnly(), !editable);
        EXPECT_EQ(ControlBackColor(me), expected);

        auto *fc = keyed<TQelFontComboBox>(&form);
        ctrl.EnableControl(fc);
        EXPECT_EQ(fc->isEnabled(), editable);

        auto *cc = keyed<TQelColorComboBox>(&form);
        ctrl.EnableControl(cc);
        EXPECT_EQ(cc->isEnabled(), editable);
        // The colour combo shows the field colour through its custom colour, not through its
        // background.
        EXPECT_EQ(cc->CustomColor(), expected);
    }
    // locked while checked out, in the editable colour
    ctrl.SetEditable(true);
    auto *me = keyed<TQelMaskEdit>(&form);
    // This flag outweighs the editable state for the lock but not for the colour.
    me->DisabledOnCheckOut = true;
    ctrl.EnableControl(me);
    EXPECT_TRUE(me->isReadOnly());
    EXPECT_EQ(ControlBackColor(me), GetFieldColor());
}

TEST_F(Pickers, LoadShowsTheColumnAndHooksRecordTheEdit)
{
    setRights(All);
    ctrl.SetEditable(true);
    auto *be = keyed<TQelButtonEdit>(&form);
    auto *me = keyed<TQelMaskEdit>(&form);
    auto *fc = keyed<TQelFontComboBox>(&form);
    auto *cc = keyed<TQelColorComboBox>(&form);
    // Recorded edits collect in the batch queue, where the test reads what each hook wrote.
    ctrl.BeginBatch();
    for (QWidget *w : {static_cast<QWidget *>(be), static_cast<QWidget *>(me), static_cast<QWidget *>(fc),
                       static_cast<QWidget *>(cc)}) {
        // Hooked before loading, so that a load mistaken for an edit would leave an entry in the
        // queue.
        ctrl.HookControl(w);
        ctrl.LoadControl(w);
    }
    EXPECT_EQ(be->text(), "stored");
    EXPECT_EQ(me->text(), "stored");
    EXPECT_TRUE(ctrl.BatchQueue().isEmpty()) << "loading records nothing";

    // Gives the newest recorded value, or an empty string while the queue is empty, since last()
    // must not be called on an empty list.
    auto last = [this] { return ctrl.BatchQueue().isEmpty() ? QString() : ctrl.BatchQueue().last().Value; };
    QObject *changedBy = nullptr;
    be->OnQelChange = [&](QObject *s) { changedBy = s; };
    be->setText("typed");
    EXPECT_EQ(last(), "typed");
    // The handler is given the controller as its sender, not the edit.
    EXPECT_EQ(changedBy, &ctrl);

    me->setText("masked");
    leave(me);
    EXPECT_EQ(last(), "masked");
    // A read-only edit records nothing when it is left, so the newest entry stays the earlier one.
    me->setReadOnly(true);
    me->setText("not recorded");
    leave(me);
    EXPECT_EQ(last(), "masked");

    // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it. Index 0 serves where just one font is installed.
    fc->setCurrentIndex(fc->count() > 1 ? 1 : 0);
    emit fc->activated(fc->currentIndex());
    EXPECT_EQ(last(), fc->FontName());

    cc->setCurrentIndex(3);
    emit cc->activated(3);
    EXPECT_EQ(last(), cc->ColorNames().Custom);
    EXPECT_EQ(ctrl.BatchQueue().last().Column, "COL");

    be->AllowKeyEdit = false;
    // The queue's length is compared, which would show a new entry whatever its value.
    const qsizetype before = ctrl.BatchQueue().size();
    be->setText("locked");
    EXPECT_EQ(ctrl.BatchQueue().size(), before);
    ctrl.EndBatch(false);
}

} // namespace
