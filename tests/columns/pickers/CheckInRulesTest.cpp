// The check-in controller's per-class rules, row by row: which row of the enable, load and hook
// tables each keyed control meets, what each enable row does with the edit state and the rights,
// what each load row shows of the record and what each hook row records.
#include <QTest>
#include <gtest/gtest.h>

#include <QFocusEvent>

#include "columns/pickers/QelCheckInColumnRules.h"
#include "columns/pickers/QelDatePickers.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "core/Kx7DateUtils.h"
#include "core/QelElementUtils.h"
#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/base/AutomationObject.h"
#include "platform/window/Translation.h"
#include "tests/support/CheckInRulesFixture.h"
#include "tests/support/FormatFixtures.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/QelMenus.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelCheckInRules.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelNumericEdit.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/controls/QelSpinEdits.h"
#include "ui/controls/QelUnitSpinEdits.h"

namespace
{

using namespace checkinfixture;

// The new control becomes a child of the given parent, so the form owns it and the callers never
// delete it. A class built on TQelKeyedProperties gets the key "COL", the column that the load
// cases fill and the hook cases expect to be recorded.
template <class T> QWidget *make(QWidget *parent)
{
    auto *w = new T(parent);
    // The test has to be made at compile time: for a class without a QelKey member, such as
    // QWidget, an ordinary if would not compile.
    if constexpr (std::is_base_of_v<TQelKeyedProperties, T>)
        w->QelKey = "COL";
    return w;
}

// The item order matters here. With QelUseBoolean set, the cases expect "Y" to select index 1,
// other text to select index 0, and choosing index 1 to record "Y" instead of "1".
QWidget *makeBooleanCombo(QWidget *parent)
{
    auto *c = new TQelComboBox(parent);
    c->QelKey = "COL";
    c->QelUseBoolean = true;
    c->addItems({"No", "Yes"});
    return c;
}
QWidget *makeCombo(QWidget *parent)
{
    auto *c = new TQelComboBox(parent);
    c->QelKey = "COL";
    c->addItems({"zero", "one", "two"});
    // Starting on item 0 lets the load cases tell a kept selection (0, for an empty column) from a
    // cleared one (-1, without read rights).
    c->SetItemIndex(0);
    return c;
}
QWidget *makeRtfCombo(QWidget *parent)
{
    auto *c = new TQelRTFComboBox(parent);
    c->QelKey = "COL";
    c->addItems({"zero", "one", "two"});
    return c;
}
// Depends on the lookup lists that Rules::SetUp fills, so it is of use only in tests on that
// fixture. The two items then carry the keys E1 at index 0 and E2 at index 1.
QWidget *makeDataFieldCombo(QWidget *parent)
{
    auto *c = new TQelDataFieldComboBox(parent);
    c->QelKey = "COL";
    // The type has to be set before LoadItems, and 7 has to match the second field of the rows
    // given in SetUp.
    c->QelDataFieldType = TQelDataFieldType(7);
    c->LoadItems();
    return c;
}
QWidget *makeToolbar(QWidget *parent)
{
    auto *t = new TQelALGRToolbar(parent);
    // The enable cases rely on this flag: they expect the tool buttons to be off when the element
    // is not editable.
    t->DisabledOnCheckIn = true;
    return t;
}
QWidget *makeListBox(QWidget *parent)
{
    auto *b = new TQelListBox(parent);
    b->QelKey = "COL";
    b->addItems({"first", "second"});
    return b;
}
// Stays with whole numbers, in contrast to makeFractionSpin: loading "7.6" is expected to show
// "8".
QWidget *makeIntegerSpin(QWidget *parent)
{
    auto *s = new TQelSpinEdit(parent);
    s->QelKey = "COL";
    s->Max = 100;
    return s;
}
QWidget *makeFractionSpin(QWidget *parent)
{
    auto *s = new TQelSpinEdit(parent);
    s->QelKey = "COL";
    // Leaving integer mode is what keeps fractions, so that "7.25" survives a load instead of
    // being rounded.
    s->IntegersOnly = false;
    s->Decimals = 2;
    s->Max = 100;
    // The format is given explicitly because the expected texts are written in one fixed notation,
    // as in "7.25" here and "1,234.5" for the numeric edit.
    s->FormatSettings = testsupport::dotLocale();
    return s;
}
QWidget *makeUnitSpin(QWidget *parent)
{
    // A unit spin is also a TQelSpinEdit, so it could meet the spin row as well; the order of the
    // tables decides which row it gets.
    auto *s = new TUnitSpinEdit(parent);
    s->QelKey = "COL";
    s->FormatSettings = testsupport::dotLocale();
    return s;
}
QWidget *makeNumeric(QWidget *parent)
{
    auto *n = new TQelNumericEdit(parent);
    n->QelKey = "COL";
    n->FormatSettings = testsupport::dotLocale();
    return n;
}
QWidget *makePicker(QWidget *parent)
{
    auto *p = new TQelDateTimePicker(parent);
    p->QelKey = "COL";
    p->SetFormatSettings(testsupport::dotLocale());
    return p;
}

// Members are destroyed in reverse order, so the controller goes before the form and the controls
// the form owns.
struct Rules : ::testing::Test {
    QWidget form;
    TQelCheckInController ctrl;
    // One record object is shared by the broker and the tests. A load case writes its text into
    // the "COL" column of this row and then hands the same row to SetRecord.
    std::shared_ptr<Row> row = std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}});

    // The order counts: rules and lookup lists come first, then the broker kind and the broker,
    // and Open last, because it needs them in place. This runs anew for each test on the fixture.
    void SetUp() override
    {
        RegisterColumnCheckInRules();
        // The third field of the last two rows is the key that the data-field combo reports, so
        // picking the second item yields "E2".
        const QList<TQelDataFieldRow> rows = {{"1", "7", "700", "Status", "", "", ""},
                                              {"2", "7", "E1", "open", "Open", "", ""},
                                              {"2", "7", "E2", "closed", "Closed", "", ""}};
        int next = 0;
        // Acts as a row reader: each call fills r with the next row and returns true, and the
        // fourth call returns false to end the filling.
        FillDataFieldLists([&](TQelDataFieldRow &r) {
            if (next >= rows.size())
                return false;
            r = rows[next++];
            return true;
        });
        ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        ctrl.SetBroker(Variant(std::make_shared<FindBroker>(Variant(row))));
        // A fatal failure here makes googletest skip the test body, so no case runs on a
        // controller that did not open.
        ASSERT_TRUE(ctrl.Open(nullptr, "%1", false, true, true, nullptr, false, false));
    }
    // The lookup lists live outside the fixture, so they are released here and the next SetUp
    // fills them afresh.
    void TearDown() override { FreeLookupLists(); }
    // Reading and writing are granted by separate bits in two words. NoRights gives (0, 0),
    // ReadOnly sets only the first word and All sets both.
    void setRights(Rights r)
    {
        const quint32 w2 = 1u << soB2_NonSecureData, w4 = 1u << soB4_NonSecureData;
        Node node(r == NoRights ? 0 : w2, r == All ? w4 : 0);
        ctrl.SetNodeData(&node);
    }
};

// Checks which row a control meets, without running the row. A derived class has to stand before
// its base, or the base's row would take the control: a TQelRichEdit must not end up in the
// "TRichEdit" row.
TEST_F(Rules, EveryControlMeetsTheFirstRowOfItsClassInEachTable)
{
    struct Case {
        const char *name;
        QWidget *(*make)(QWidget *);
        // The class names of the rows, as the lookups return them; "" means that the table has no
        // row for the control. A name can differ from the C++ class, as with TRzRichEdit and
        // "TRichEdit".
        const char *enable, *load, *hook;
    };
    const Case cases[] = {
        {"edit", make<TQelEdit>, "TQelEdit", "TQelEdit", "TQelEdit"},
        {"data-field combo before combo", makeDataFieldCombo, "TQelDataFieldComboBox",
         "TQelDataFieldComboBox", "TQelDataFieldComboBox"},
        {"combo", makeCombo, "TQelComboBox", "TQelComboBox", "TQelComboBox"},
        {"rich-text combo", makeRtfCombo, "TQelRTFComboBox", "TQelRTFComboBox", "TQelRTFComboBox"},
        {"check box", make<TQelCheckBox>, "TQelCheckBox", "TQelCheckBox", "TQelCheckBox"},
        {"radio button", make<TQelRadioButton>, "TQelRadioButton", "TQelRadioButton", "TQelRadioButton"},
        {"date picker", makePicker, "TQelDateTimePicker", "TQelDateTimePicker", "TQelDateTimePicker"},
        {"spin edit", makeIntegerSpin, "TQelSpinEdit", "TQelSpinEdit", "TQelSpinEdit"},
        {"unit spin before spin", makeUnitSpin, "TUnitSpinEdit", "TUnitSpinEdit", "TUnitSpinEdit"},
        {"numeric edit", makeNumeric, "TQelNumericEdit", "TQelNumericEdit", "TQelNumericEdit"},
        {"memo", make<TQelMemo>, "TQelMemo", "TQelMemo", "TQelMemo"},
        {"rich edit before plain rich edit", make<TQelRichEdit>, "TQelRichEdit", "TQelRichEdit",
         "TQelRichEdit"},
        {"plain rich edit", make<TRzRichEdit>, "TRichEdit", "", ""},
        {"toolbar", makeToolbar, "TQelALGRToolbar", "", ""},
        {"menu button", make<TQelMenuButton>, "TQelMenuButton", "", ""},
        {"list box", makeListBox, "TQelListBox", "TQelListBox", "TQelListBox"},
        {"bit button", make<TQelBitBtn>, "TQelBitBtn", "", ""},
        {"bitmap button", make<TQelBmpButton>, "TQelBmpButton", "", ""},
        {"popup button", make<TQelPopupButton>, "TQelPopupButton", "", ""},
        {"pivot grid", make<TQelDxDBGrid>, "TdxDBGrid", "", ""},
        {"a plain widget meets no row", make<QWidget>, "", "", ""},
    };
    for (const Case &c : cases) {
        // The control stays a child of the form until the fixture is destroyed, so controls of
        // earlier cases are still alive in later ones.
        QWidget *w = c.make(&form);
        EXPECT_EQ(CheckInEnableClassOf(w), c.enable) << c.name;
        EXPECT_EQ(CheckInLoadClassOf(w), c.load) << c.name;
        EXPECT_EQ(CheckInHookClassOf(w), c.hook) << c.name;
    }
    // Each table is in its test order.
    EXPECT_LT(CheckInEnableClasses().indexOf("TQelDataFieldComboBox"),
              CheckInEnableClasses().indexOf("TQelComboBox"));
    // Were the order reversed, a unit spin would be handled as an ordinary spin edit.
    EXPECT_LT(CheckInEnableClasses().indexOf("TUnitSpinEdit"),
              CheckInEnableClasses().indexOf("TQelSpinEdit"));
    EXPECT_LT(CheckInEnableClasses().indexOf("TQelSpinEdit"),
              CheckInEnableClasses().indexOf("TQelNumericEdit"));
    // The three tables are ordered independently, so a position in one says nothing about the
    // others.
    EXPECT_LT(CheckInLoadClasses().indexOf("TQelNumericEdit"),
              CheckInLoadClasses().indexOf("TQelDateTimePicker"));
    EXPECT_LT(CheckInHookClasses().indexOf("TQelDateTimePicker"),
              CheckInHookClasses().indexOf("TQelSpinEdit"));
}

// This reader and the three below cast without a check, so a case must name the one that fits its
// control. This one suits the controls built on QLineEdit: the plain edit, the spin edits and the
// numeric edit.
bool lineReadOnly(QWidget *w)
{
    return static_cast<QLineEdit *>(w)->isReadOnly();
}
bool memoReadOnly(QWidget *w)
{
    return static_cast<TQelMemo *>(w)->ReadOnly();
}
// Serves both rich edits, since TQelRichEdit is read through its base TRzRichEdit.
bool richReadOnly(QWidget *w)
{
    return static_cast<TRzRichEdit *>(w)->ReadOnly();
}
// For the toolbar the cases look at the state of its buttons, not at isEnabled() of the toolbar
// widget.
bool toolbarEnabled(QWidget *w)
{
    return static_cast<TQelALGRToolbar *>(w)->ToolButtonEnabled();
}

// Each case sets the rights, runs the enable row once and compares up to three outcomes. Being
// disabled and being read-only are separate: an edit with read rights only is disabled but not
// locked (0, 0), while a rich edit in the same state stays enabled and is locked (1, 1).
TEST_F(Rules, EnableRowsByEditStateAndRights)
{
    using RO = bool (*)(QWidget *);
    struct Case {
        const char *name;
        QWidget *(*make)(QWidget *);
        // Whether the element is editable, passed to the rule as its second argument.
        bool E;
        Rights rights;
        int enabled;  // -1: the row leaves it
        int readOnly; // -1: no read-only state
        // What RunEnableRule returns. The table expects false only where the read right is missing
        // and the row looks at rights; an element that is merely not editable still gives true.
        bool result;
        // The default works only for a QLineEdit. Cases for other controls give their own reader
        // or set readOnly to -1, so that it is not called.
        RO readOnlyOf = lineReadOnly;
        // Null means that the widget's own isEnabled() is used.
        RO enabledOf = nullptr;
    };
    const Case cases[] = {
        {"edit, editable, all rights", make<TQelEdit>, true, All, 1, 0, true},
        {"edit, editable, read only", make<TQelEdit>, true, ReadOnly, 0, 0, true},
        {"edit, editable, no rights", make<TQelEdit>, true, NoRights, 0, 1, false},
        {"edit, not editable", make<TQelEdit>, false, All, 0, 1, true},
        {"data-field combo, all", makeDataFieldCombo, true, All, 1, -1, true},
        {"data-field combo, read only", makeDataFieldCombo, true, ReadOnly, 0, -1, true},
        {"data-field combo, no rights", makeDataFieldCombo, true, NoRights, 0, -1, false},
        {"combo, all", makeCombo, true, All, 1, -1, true},
        {"combo, not editable", makeCombo, false, All, 0, -1, true},
        {"combo, no rights", makeCombo, true, NoRights, 0, -1, false},
        {"rich-text combo ignores rights", makeRtfCombo, true, NoRights, 1, -1, true},
        {"rich-text combo, not editable", makeRtfCombo, false, All, 0, -1, true},
        {"check box, writable", make<TQelCheckBox>, true, All, 1, -1, true},
        {"check box, read only", make<TQelCheckBox>, true, ReadOnly, 0, -1, true},
        {"radio ignores rights", make<TQelRadioButton>, true, NoRights, 1, -1, true},
        {"radio, not editable", make<TQelRadioButton>, false, All, 0, -1, true},
        {"date picker, all", makePicker, true, All, 1, -1, true},
        {"date picker, read only", makePicker, true, ReadOnly, 0, -1, true},
        {"date picker, no rights", makePicker, true, NoRights, 0, -1, false},
        {"spin, all", makeIntegerSpin, true, All, 1, 0, true},
        {"spin, read only", makeIntegerSpin, true, ReadOnly, 0, 0, true},
        {"spin, no rights", makeIntegerSpin, true, NoRights, 0, 1, false},
        {"unit spin, all", makeUnitSpin, true, All, 1, 0, true},
        {"unit spin, no rights", makeUnitSpin, true, NoRights, 0, 1, false},
        {"numeric, all", makeNumeric, true, All, 1, 0, true},
        {"numeric, no rights", makeNumeric, true, NoRights, 0, 1, false},
        {"numeric, not editable", makeNumeric, false, All, 0, 1, true},
        {"memo ignores rights", make<TQelMemo>, true, NoRights, -1, 0, true, memoReadOnly},
        {"memo, not editable", make<TQelMemo>, false, All, -1, 1, true, memoReadOnly},
        {"rich edit, all", make<TQelRichEdit>, true, All, 1, 0, true, richReadOnly},
        {"rich edit, read only: locked, never disabled", make<TQelRichEdit>, true, ReadOnly, 1, 1, true,
         richReadOnly},
        {"rich edit, no rights", make<TQelRichEdit>, true, NoRights, 1, 1, false, richReadOnly},
        {"plain rich edit ignores rights", make<TRzRichEdit>, true, NoRights, 1, 0, true, richReadOnly},
        {"plain rich edit, not editable", make<TRzRichEdit>, false, All, 1, 1, true, richReadOnly},
        {"toolbar buttons follow the edit state", makeToolbar, false, All, 0, -1, true, nullptr,
         toolbarEnabled},
        {"toolbar buttons, editable", makeToolbar, true, NoRights, 1, -1, true, nullptr, toolbarEnabled},
        {"menu button, writable", make<TQelMenuButton>, true, All, 1, -1, true},
        {"menu button, read only", make<TQelMenuButton>, true, ReadOnly, 0, -1, true},
        {"list box ignores rights", makeListBox, true, NoRights, 1, -1, true},
        {"list box, not editable", makeListBox, false, All, 0, -1, true},
        {"bit button, not editable", make<TQelBitBtn>, false, All, 0, -1, true},
        {"bit button ignores rights", make<TQelBitBtn>, true, NoRights, 1, -1, true},
        {"bitmap button, not editable", make<TQelBmpButton>, false, All, 0, -1, true},
        {"bitmap button ignores rights", make<TQelBmpButton>, true, NoRights, 1, -1, true},
        {"popup button, not editable", make<TQelPopupButton>, false, All, 0, -1, true},
        {"popup button ignores rights", make<TQelPopupButton>, true, NoRights, 1, -1, true},
    };
    for (const Case &c : cases) {
        // The rights have to be in place before the rule runs, because the rule takes them from
        // the controller and not from an argument.
        setRights(c.rights);
        QWidget *w = c.make(&form);
        EXPECT_EQ(ctrl.RunEnableRule(w, c.E), c.result) << c.name;
        if (c.enabled >= 0) {
            EXPECT_EQ(c.enabledOf ? c.enabledOf(w) : w->isEnabled(), bool(c.enabled)) << c.name;
        }
        // Besides skipping the check, this guard keeps an unsuitable or null reader from being
        // called: combos keep the QLineEdit default, and the toolbar cases pass nullptr.
        if (c.readOnly >= 0) {
            EXPECT_EQ(c.readOnlyOf(w), bool(c.readOnly)) << c.name;
        }
    }
}

// DisabledOnCheckOut works against the edit state: the controls are locked although E is true and
// the rights are full. The background nevertheless has to be that of an editable field.
TEST_F(Rules, DisabledOnCheckOutLocksWhileEditableInTheEditableColour)
{
    setRights(All);
    auto *edit = new TQelEdit(&form);
    edit->DisabledOnCheckOut = true;
    // Starts from the opposite colour, so that finding the field colour afterwards proves that the
    // rule set it.
    ctrl.ControlColor = GetReadOnlyFieldColor();
    ctrl.RunEnableRule(edit, true);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(ControlBackColor(edit), GetFieldColor());
    auto *check = new TQelCheckBox(&form);
    check->DisabledOnCheckOut = true;
    ctrl.RunEnableRule(check, true);
    EXPECT_FALSE(check->isEnabled());
    auto *bmp = new TQelBmpButton(&form);
    bmp->DisabledOnCheckOut = true;
    // Set back once more, because the runs above may already have changed the colour, and the
    // check below has to see the bitmap button's own effect.
    ctrl.ControlColor = GetReadOnlyFieldColor();
    EXPECT_TRUE(ctrl.RunEnableRule(bmp, true));
    EXPECT_FALSE(bmp->isEnabled());
    EXPECT_EQ(ctrl.ControlColor, GetFieldColor());
    // A combo with EnabledOnCheckIn stays enabled whatever the state and rights.
    setRights(NoRights);
    auto *combo = static_cast<TQelComboBox *>(makeCombo(&form));
    combo->EnabledOnCheckIn = true;
    ctrl.RunEnableRule(combo, false);
    EXPECT_TRUE(combo->isEnabled());
}

// Each case puts one text into the record, loads a new control from it and compares what the
// control then shows. Missing read rights have a different result per class: a message in an edit,
// -1 in a combo, item 0 in a data-field combo and 0 in a spin edit, while the rich-text combo and
// the memo still show their value.
TEST_F(Rules, LoadRowsShowTheRecord)
{
    struct Case {
        const char *name;
        QWidget *(*make)(QWidget *);
        const char *column;
        Rights rights;
        // Reduces the visible state to a string, so that one comparison serves texts, indexes,
        // check marks and dates alike.
        std::function<QString(QWidget *)> shown;
        const char *expected;
    };
    auto text = [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); };
    auto index = [](QWidget *w) { return QString::number(static_cast<QComboBox *>(w)->currentIndex()); };
    // Goes through QAbstractButton so that it fits both the check box and the radio button. Only
    // "Y" counts as checked; the lower-case "y" is expected to give "unchecked".
    auto checked = [](QWidget *w) {
        return static_cast<QAbstractButton *>(w)->isChecked() ? QString("checked") : QString("unchecked");
    };
    const Case cases[] = {
        {"edit", make<TQelEdit>, "h1", All, text, "h1"},
        {"edit without read rights", make<TQelEdit>, "h1", NoRights, text, "Insufficient security"},
        {"check box Y", make<TQelCheckBox>, "Y", All, checked, "checked"},
        {"check box other text", make<TQelCheckBox>, "y", All, checked, "unchecked"},
        {"radio Y", make<TQelRadioButton>, "Y", All, checked, "checked"},
        {"data-field combo selects by key", makeDataFieldCombo, "E2", All,
         [](QWidget *w) { return static_cast<TQelDataFieldComboBox *>(w)->GetSelectedKey(); }, "E2"},
        {"data-field combo without read rights shows its first item", makeDataFieldCombo, "E2", NoRights,
         index, "0"},
        {"combo by index", makeCombo, "2", All, index, "2"},
        {"combo with an empty column keeps its selection", makeCombo, "", All, index, "0"},
        {"combo without read rights shows nothing", makeCombo, "2", NoRights, index, "-1"},
        {"boolean combo Y", makeBooleanCombo, "Y", All, index, "1"},
        {"boolean combo other text", makeBooleanCombo, "X", All, index, "0"},
        {"rich-text combo", makeRtfCombo, "1", NoRights, index, "1"},
        {"numeric from the server's form", makeNumeric, "1234.5", All,
         [](QWidget *w) { return QString::number(static_cast<TQelNumericEdit *>(w)->Value()); }, "1234.5"},
        {"date picker", makePicker, "2024-03-05", All,
         [](QWidget *w) { return static_cast<TQelDateTimePicker *>(w)->GetKx7DateText(); }, "2024-03-05"},
        {"spin with fractions", makeFractionSpin, "7.25", All, text, "7.25"},
        {"integer spin rounds", makeIntegerSpin, "7.6", All, text, "8"},
        {"spin without read rights shows 0", makeIntegerSpin, "7", NoRights, text, "0"},
        {"unit spin", makeUnitSpin, "6.5", All, text, "6.50"},
        {"memo", make<TQelMemo>, "n1", NoRights,
         [](QWidget *w) { return static_cast<TQelMemo *>(w)->Text(); }, "n1"},
        {"list box loads nothing", makeListBox, "second", All,
         [](QWidget *w) { return QString::number(static_cast<TQelListBox *>(w)->currentRow()); }, "-1"},
    };
    for (const Case &c : cases) {
        setRights(c.rights);
        // The shared row is changed first and then handed over again, so each load works on the
        // text of its own case.
        row->m_cols["COL"] = c.column;
        ctrl.SetRecord(Variant(row));
        ctrl.SetEditable(true);
        // A new control per case keeps a selection or text loaded earlier from passing for the
        // result.
        QWidget *w = c.make(&form);
        ctrl.LoadControl(w);
        // The expected text is translated too, because the edit shows "Insufficient security" in
        // the current language.
        EXPECT_EQ(c.shown(w), TranslateText(c.expected)) << c.name;
    }
}

// A spin edit without key is cleared by a load unless the frame's own controller keeps its value.
TEST_F(Rules, ASpinEditWithoutKeyKeepsItsValueOnlyWithTheFrameController)
{
    const struct {
        const char *name;
        QWidget *(*make)(QWidget *);
        bool useFrameController;
        const char *typed;
        // The text after the load. A cleared unit spin shows "0.00", but a kept one still shows
        // "6.5" as typed, which tells that the load did not write the value anew.
        const char *expected;
    } cases[] = {
        {"spin, own value cleared", makeIntegerSpin, false, "42", "0"},
        {"spin, frame controller keeps it", makeIntegerSpin, true, "42", "42"},
        {"fraction spin, frame controller keeps it", makeFractionSpin, true, "7.25", "7.25"},
        {"unit spin, own value cleared", makeUnitSpin, false, "6.5", "0.00"},
        {"unit spin, frame controller keeps it", makeUnitSpin, true, "6.5", "6.5"},
    };
    setRights(All);
    // The value 9 matches none of the expected texts, so a load that wrongly took it from the
    // record would be noticed.
    row->m_cols["COL"] = "9";
    ctrl.SetRecord(Variant(row));
    ctrl.SetEditable(true);
    // The form has to be visible, since a control in a hidden window cannot take the keyboard
    // focus that the typing below depends on.
    form.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Here the control is deleted at the end of each round, unlike in the other tests.
        // Deleting a child also takes it off the form's list, so the form does not delete it a
        // second time.
        const std::unique_ptr<QWidget> made(c.make(&form));
        auto *spin = static_cast<TQelSpinEdit *>(made.get());
        // The factories assign "COL", so the key has to be removed to reach the case under test.
        spin->QelKey.clear();
        spin->UseFrameController = c.useFrameController;
        spin->show();
        spin->setFocus();
        // With the old text selected, the typed characters replace it instead of being added to
        // it.
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromLatin1(c.typed));
        QTest::keyClick(spin, Qt::Key_Tab); // leaving re-formats the text
        ctrl.LoadControl(spin);
        EXPECT_EQ(spin->text(), c.expected);
    }
}

// Plays the user's edit on each hooked control and reads what the controller puts into its batch
// queue. The recorded form can differ from the shown one: "1,234.5" in the numeric edit is
// recorded as "1234.5", and a combo records its index or key instead of the item's text.
TEST_F(Rules, HookRowsRecordTheUsersEdit)
{
    struct Case {
        const char *name;
        QWidget *(*make)(QWidget *);
        // Acts as the user, either by changing the text and leaving the control or by choosing an
        // item.
        std::function<void(QWidget *)> edit;
        QString recorded; // "" for nothing
    };
    const Case cases[] = {
        {"edit on exit", make<TQelEdit>,
         [](QWidget *w) {
             static_cast<TQelEdit *>(w)->setText("typed");
             leave(w);
         },
         "typed"},
        {"read-only edit records nothing", make<TQelEdit>,
         [](QWidget *w) {
             // Done inside the edit step because the enable row runs before it and would set the
             // edit back to writable.
             static_cast<TQelEdit *>(w)->setReadOnly(true);
             leave(w);
         },
         ""},
        {"data-field combo records the key", makeDataFieldCombo,
         [](QWidget *w) {
             auto *b = static_cast<TQelDataFieldComboBox *>(w);
             b->SetItemIndex(1);
             // QComboBox emits activated only for a choice made by the user, so after a change
             // from code the signal has to be sent by hand. The other combo cases do the same.
             emit b->activated(1);
         },
         "E2"},
        {"combo records the index", makeCombo,
         [](QWidget *w) {
             auto *b = static_cast<TQelComboBox *>(w);
             b->SetItemIndex(2);
             emit b->activated(2);
         },
         "2"},
        {"boolean combo records Y", makeBooleanCombo,
         [](QWidget *w) {
             auto *b = static_cast<TQelComboBox *>(w);
             b->SetItemIndex(1);
             emit b->activated(1);
         },
         "Y"},
        {"rich-text combo records the index", makeRtfCombo,
         [](QWidget *w) {
             auto *b = static_cast<TQelRTFComboBox *>(w);
             b->SetItemIndex(1);
             emit b->activated(1);
         },
         "1"},
        {"check box records Y", make<TQelCheckBox>,
         [](QWidget *w) { static_cast<TQelCheckBox *>(w)->click(); }, "Y"},
        {"radio records Y", make<TQelRadioButton>,
         [](QWidget *w) { static_cast<TQelRadioButton *>(w)->click(); }, "Y"},
        {"memo cut to MaxLength", make<TQelMemo>,
         [](QWidget *w) {
             auto *m = static_cast<TQelMemo *>(w);
             // With the limit at 3, "abcdef" has to arrive in the queue as "abc".
             m->SetMaxLength(3);
             m->SetText("abcdef");
             leave(w);
         },
         "abc"},
        {"date picker", makePicker,
         [](QWidget *w) {
             auto *p = static_cast<TQelDateTimePicker *>(w);
             p->SetDate(Kx7ToDate("2025-01-31"));
             // The handler is called directly with the picker as its sender, in place of a choice
             // made in the calendar.
             p->OnDateChange(p);
         },
         "2025-01-31"},
        {"spin in the server's form", makeFractionSpin,
         [](QWidget *w) {
             // Recorded as "9.5" although the control has two decimals, so the value is not padded
             // as it would be for display.
             static_cast<TQelSpinEdit *>(w)->setText("9.5");
             leave(w);
         },
         "9.5"},
        {"unit spin", makeUnitSpin,
         [](QWidget *w) {
             static_cast<TUnitSpinEdit *>(w)->setText("12.25");
             leave(w);
         },
         "12.25"},
        {"numeric records its value", makeNumeric,
         [](QWidget *w) {
             static_cast<TQelNumericEdit *>(w)->setText("1,234.5");
             leave(w);
         },
         "1234.5"},
        {"list box records the clicked item", makeListBox,
         [](QWidget *w) {
             auto *b = static_cast<TQelListBox *>(w);
             b->setCurrentRow(1);
             // Selecting a row from code does not emit itemClicked, so the click is signalled
             // separately with the item at index 1.
             emit b->itemClicked(b->item(1));
         },
         "second"},
    };
    setRights(All);
    ctrl.SetEditable(true);
    // With a batch open, the recorded edits gather in BatchQueue, where the loop can inspect them.
    ctrl.BeginBatch();
    for (const Case &c : cases) {
        QWidget *w = c.make(&form);
        ctrl.RunEnableRule(w, true);
        ctrl.HookControl(w);
        // Taken after the enable and hook steps, so that only entries added by the edit itself are
        // counted.
        const qsizetype before = ctrl.BatchQueue().size();
        c.edit(w);
        if (c.recorded.isEmpty()) {
            EXPECT_EQ(ctrl.BatchQueue().size(), before) << c.name;
            // Without a new entry, last() would belong to an earlier case, so the checks below
            // have to be skipped.
            continue;
        }
        // Fatal on purpose: if nothing was added, last() would return an older entry or be called
        // on an empty queue.
        ASSERT_GT(ctrl.BatchQueue().size(), before) << c.name;
        EXPECT_EQ(ctrl.BatchQueue().last().Column, "COL") << c.name;
        EXPECT_EQ(ctrl.BatchQueue().last().Value, c.recorded) << c.name;
    }
    ctrl.EndBatch(false);
}

} // namespace

// The popup half runs the rule twice on one button, first with the flag and then without, and
// shows that the rule also enables again what it had disabled. The grid half shows that this row
// passes on the colour and nothing else.
TEST_F(Rules, APopupButtonIsLockedWhileTheElementIsOpenAndAGridTakesTheControlColour)
{
    auto *popup = new TQelPopupButton(&form);
    popup->DisabledOnCheckOut = true;
    EXPECT_TRUE(ctrl.RunEnableRule(popup, true));
    EXPECT_FALSE(popup->isEnabled()) << "DOCO";
    popup->DisabledOnCheckOut = false;
    ctrl.RunEnableRule(popup, true);
    EXPECT_TRUE(popup->isEnabled());

    auto *grid = new TQelDxDBGrid(&form);
    grid->Editable = true;
    // Trying two different colours rules out that the grid merely had the expected one from the
    // start.
    for (const QColor &colour : {GetFieldColor(), GetReadOnlyFieldColor()}) {
        ctrl.ControlColor = colour;
        EXPECT_TRUE(ctrl.RunEnableRule(grid, false));
        EXPECT_EQ(ControlBackColor(grid), colour);
        EXPECT_TRUE(grid->Editable) << "the rule leaves the grid's editing alone";
    }
}

// Goes through Open with a real form instead of calling a single rule. Opening a read-only element
// has to give the grid its load key, run its select, end its editing and colour it, whereas the
// enable row alone leaves Editable as it is.
TEST(CheckInPivotGrid, ABoundFramesPivotGridLoadsTheElementReadOnly)
{
    RegisterColumnCheckInRules();
    struct Case {
        const char *name;
        // The broker kind given to the grid. With 0 no select may run, yet the grid still has to
        // become read-only and take the read-only colour.
        int broker;
        bool dialogMode;      // else a read-only element, loaded
        QStringList selected; // the load key each select saw
        QColor colour;
    };
    const Case cases[] = {
        {"read-only element", pebFINSYS_REPOSITORIES, false, {"%7"}, GetReadOnlyFieldColor()},
        {"without a broker kind", 0, false, {}, GetReadOnlyFieldColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        TMemoryDataSet data;
        TDataSource source;
        source.SetDataSet(&data);
        auto *grid = new TQelDxDBGrid(&form);
        grid->SetDataSource(&source);
        grid->QelBroker = c.broker;
        // Starts as true, so that false at the end can only come from opening the element.
        grid->Editable = true;
        QStringList selected;
        // Takes the place of the real select and notes the load key at the moment of the call,
        // which proves that the key was set before the select ran.
        grid->OverrideSelect = [&](QObject *, const Variant &, int, int, int, Variant &) {
            selected << grid->LoadKey.toString();
        };
        TQelCheckInController ctrl;
        // The controller has to know the broker kind that the grid of the first case asks for, and
        // this has to happen before Open.
        ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        auto row = std::make_shared<Row>(QMap<QString, QString>{{"TYPE_ID", "219"}});
        ctrl.SetBroker(Variant(std::make_shared<FindBroker>(Variant(row))));
        ASSERT_TRUE(ctrl.Open(&form, "%7", true, c.dialogMode, true, nullptr, !c.dialogMode, false));
        // Comparing whole lists also checks the number of calls: exactly one select for the bound
        // grid and none for the other.
        EXPECT_EQ(selected, c.selected);
        if (c.broker != 0) {
            EXPECT_EQ(grid->LoadKey.toString(), "%7");
        }
        EXPECT_FALSE(grid->Editable);
        EXPECT_EQ(grid->palette().color(QPalette::Base), c.colour);
    }
}
