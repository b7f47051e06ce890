// A form of keyed controls bound to an element of the embedded store through the check-in
// controller: loaded by rights, edited, sent as a batch and read back, in a "." and a "," locale.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "tests/support/BrokerFixture.h"

#include <QFocusEvent>

#include "columns/pickers/QelCheckInColumnRules.h"
#include "columns/pickers/QelDatePickers.h"
#include "core/Kx7DateUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/window/DialogScript.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/LookupListFixtures.h"
#include "ui/controls/QelCheckInRules.h"
#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelNumericEdit.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/controls/QelSpinEdits.h"
#include "ui/controls/QelUnitSpinEdits.h"

namespace
{

// Sends the focus-out event straight to the widget, so an edit is finished without the widget
// having had the focus or a window being shown. sendEvent runs the handlers before it returns, so
// what the control does on losing the focus is done by the next line.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// The controls are children of widget, which deletes them, so the raw pointers need no delete.
// widget has to stay the first member: members are built in the order of their declaration, and
// each control takes it as parent. A Form must be built with the format settings the test expects
// texts in.
struct Form {
    QWidget widget;
    TQelEdit *edit = new TQelEdit(&widget);
    TQelMemo *memo = new TQelMemo(&widget);
    TQelRichEdit *rich = new TQelRichEdit(&widget);
    TQelCheckBox *check = new TQelCheckBox(&widget);
    TQelSpinEdit *spin = new TQelSpinEdit(&widget);
    TQelNumericEdit *numeric = new TQelNumericEdit(&widget);
    TQelDateTimePicker *date = new TQelDateTimePicker(&widget);
    TQelDataFieldComboBox *combo = new TQelDataFieldComboBox(&widget);
    TUnitSpinEdit *unit = new TUnitSpinEdit(&widget);

    explicit Form(const TFormatSettings &fs)
    {
        edit->QelKey = "HOST_NAME";
        memo->QelKey = "NOTES";
        rich->QelKey = "DESCRIPTION";
        check->QelKey = "ACTIVE";
        spin->QelKey = "HOURS";
        // HOURS carries fractions (7.25 is loaded, 9.5 is typed), so the control has to leave
        // integer mode and keep two decimals.
        spin->IntegersOnly = false;
        spin->Decimals = 2;
        spin->Max = 1000;
        spin->FormatSettings = fs;
        numeric->QelKey = "BUDGET";
        numeric->FormatSettings = fs;
        // The control shows the stored amount divided by 1000, and what is typed is multiplied
        // back before it is stored.
        numeric->SetConvertBy(1000);
        date->QelKey = "START_DATE";
        date->SetFormatSettings(fs);
        combo->QelKey = "STATUS";
        // The type has to match the "7" in the lookup rows that SetUp loads, or the combo would
        // not offer Open and Closed.
        combo->QelDataFieldType = TQelDataFieldType(7);
        unit->QelKey = "RATE";
        unit->FormatSettings = fs;
    }
};

// The parameter chooses the comma locale and is there for TEST_P only. The TEST_F cases on this
// fixture must not call GetParam and name their locale themselves.
class CheckInForm : public BrokerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // Builds the stored element the tests open: it is inserted first, since the updates need its
    // id, then filled column by column and submitted. If the submit fails, the ASSERT ends SetUp
    // and googletest skips the test body.
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        RegisterColumnCheckInRules();
        // The order of the "2" rows matters: Open (E1) comes before Closed (E2), and the first
        // test picks item 0 and expects E1 in the store.
        const QList<TQelDataFieldRow> rows = {{"1", "7", "700", "Status", "", "", ""},
                                              {"2", "7", "E1", "open", "Open", "", ""},
                                              {"2", "7", "E2", "closed", "Closed", "", ""}};
        testsupport::FillLookupLists(rows);
        id = insertAndSubmit(storekinds::pebFINSYS_REPOSITORIES, Variant::null(), "Q1", storekinds::pmeQUEUE);
        Variant b = brokerOf(storekinds::pebFINSYS_REPOSITORIES);
        const QList<QPair<QString, QString>> values = {{"HOST_NAME", "h1"},   {"NOTES", "n1"},
                                                       {"ACTIVE", "N"},       {"HOURS", "7.25"},
                                                       {"BUDGET", "1234567"}, {"START_DATE", "2024-03-05"},
                                                       {"STATUS", "E2"},      {"RATE", "6.5"}};
        for (const auto &[k, v] : values)
            b.call("update", {id, k, v, storekinds::pebFINSYS_REPOSITORIES});
        ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
        // The rich text does not go through "update" like the other values but is written by a
        // call of its own, after the submit.
        b.call("getBroker").call("UpdateClob", {id, 0, "{\\rtf1 rich one\\par }"});
        ctrl.QELBrokers()->AddKind(pebFINSYS_REPOSITORIES);
        // Codes and messages are collected side by side, so a test can assert that there were none
        // and print the texts when there were.
        ctrl.OnControllerError = [this](qint32 code, const QString &m) {
            errors << code;
            messages << m;
        };
    }
    void TearDown() override
    {
        FreeLookupLists();
        BrokerFixture::TearDown();
    }
    // Reads through the fixture's broker and not through the controller, so values still waiting
    // in a batch do not show here.
    QString stored(const QString &key)
    {
        return brokerOf(storekinds::pebFINSYS_REPOSITORIES)
            .call("Find", {id})
            .call("getColumn", {key})
            .toString();
    }

    QString id;
    TQelCheckInController ctrl;
    QList<qint32> errors;
    QStringList messages;
};

// Takes each value the whole way round: store to control, edit, batch queue, submit, store, and
// into a second form. The locale changes only the texts in the controls; the stored values are the
// same in both runs.
TEST_P(CheckInForm, LoadsEditsSendsTheBatchAndReadsEveryValueBack)
{
    const bool comma = GetParam();
    const TFormatSettings fs = comma ? testsupport::commaLocale() : testsupport::dotLocale();
    Form form(fs);
    ASSERT_TRUE(ctrl.Open(&form.widget, id, false, false, true, nullptr, false, false))
        << qPrintable(messages.join("|"));
    EXPECT_TRUE(ctrl.Editable()); // opened editable, as a page does for an element it may change
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(messages.join("|"));

    EXPECT_EQ(form.edit->text(), "h1");
    EXPECT_EQ(form.memo->Text(), "n1");
    EXPECT_TRUE(form.rich->Text().contains("rich one"));
    EXPECT_FALSE(form.check->Checked());
    EXPECT_DOUBLE_EQ(form.spin->Value(), 7.25);
    EXPECT_EQ(form.spin->text(), comma ? "7,25" : "7.25");
    EXPECT_EQ(form.numeric->Value(), 1234567); // exact while the text is not edited
    // 1234567 / 1000 is 1234.567, shown as 1,234.57. Reading the value back from that text would
    // give 1234570, which is why an unedited control must answer from what it loaded.
    EXPECT_EQ(form.numeric->text(), comma ? "1.234,57" : "1,234.57");
    EXPECT_EQ(form.date->GetKx7DateText(), "2024-03-05");
    EXPECT_EQ(form.combo->count(), 2);
    EXPECT_EQ(form.combo->GetSelectedKey(), "E2");
    EXPECT_EQ(form.unit->text(), comma ? "6,50" : "6.50"); // h/d with two decimals

    // Edit every control while the controller batches.
    ctrl.BeginBatch();
    form.edit->setText("h2");
    leave(form.edit);
    form.memo->SetText("n2");
    leave(form.memo);
    form.check->click();
    form.spin->setText(comma ? "9,5" : "9.5");
    leave(form.spin);
    form.numeric->setText(comma ? "2.345,5" : "2,345.5");
    leave(form.numeric);
    // Setting a date or an item in code stands in for the user's choice, so the change handler
    // here and the combo's activated signal below are fired by hand.
    form.date->SetDate(Kx7ToDate("2025-01-31"));
    form.date->OnDateChange(form.date);
    form.combo->SetItemIndex(0);
    emit form.combo->activated(0);
    // The unit is set before the number, because 40.25 hours do not fit in a day.
    form.unit->SetDenominatorUnit("w"); // h/w allows 168
    form.unit->setText(comma ? "40,25" : "40.25");
    leave(form.unit->NumeratorEdit()); // the focus left the whole control from its unit letter
    // One entry for each of the eight controls edited so far; the rich text is not among them.
    EXPECT_EQ(ctrl.BatchQueue().size(), 8);
    EXPECT_EQ(stored("HOST_NAME"), "h1"); // nothing sent yet

    // The rich text is sent at once.
    form.rich->setPlainText("rich two");
    form.rich->SetModified(true);
    form.rich->OnControllerSave(form.rich);
    EXPECT_FALSE(form.rich->Modified());

    Variant main = ctrl.GetBroker(ctrl.GetMainBrokerType());
    ctrl.SetBroker(main);
    // The queue has to be sent before the submit below, and through the same broker, so that the
    // submit covers the eight updates.
    ctrl.EndBatch(true);
    ASSERT_TRUE(main.call("submit", {ByRef(main)}).toBool());
    EXPECT_TRUE(errors.isEmpty());

    EXPECT_EQ(stored("HOST_NAME"), "h2");
    EXPECT_EQ(stored("NOTES"), "n2");
    EXPECT_EQ(stored("ACTIVE"), "Y");
    EXPECT_EQ(stored("HOURS"), "9.5");
    EXPECT_EQ(stored("BUDGET"), "2345500");
    EXPECT_EQ(stored("START_DATE"), "2025-01-31");
    EXPECT_EQ(stored("STATUS"), "E1");
    EXPECT_EQ(stored("RATE"), "40.25");
    EXPECT_TRUE(brokerOf(storekinds::pebFINSYS_REPOSITORIES)
                    .call("selectRTF", {id, "DESCRIPTION"})
                    .toString()
                    .contains("rich two"));

    // Loaded again, the form shows what was stored.
    Form again(fs);
    // A new form starts with h/d, so the unit is changed before Open loads 40.25.
    again.unit->SetDenominatorUnit("w");
    ASSERT_TRUE(ctrl.Open(&again.widget, id, false, false, true, nullptr, false, false));
    EXPECT_EQ(again.edit->text(), "h2");
    EXPECT_TRUE(again.check->Checked());
    EXPECT_DOUBLE_EQ(again.spin->Value(), 9.5);
    EXPECT_EQ(again.numeric->Value(), 2345500);
    EXPECT_EQ(again.combo->GetSelectedKey(), "E1");
    EXPECT_DOUBLE_EQ(again.unit->Value(), 40.25);
    EXPECT_TRUE(again.rich->Text().contains("rich two"));
}

INSTANTIATE_TEST_SUITE_P(Locales, CheckInForm, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Comma" : "Dot"; });

// The user is changed after the form is loaded and the text typed, so only the update sent on
// leaving the control meets the missing right. No batch is open, so that update goes out at once.
TEST_F(CheckInForm, ARefusedUpdateShowsTheServerMessageAndKeepsTheTypedValue)
{
    Form form(testsupport::dotLocale());
    ASSERT_TRUE(ctrl.Open(&form.widget, id, false, false, true, nullptr, false, false));
    ctrl.SetBroker(ctrl.GetBroker(ctrl.GetMainBrokerType()));
    form.edit->setText("typed");
    logOn("plain", PlainPassword); // a user without the administration right: the server refuses
    leave(form.edit);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_GT(errors[0], 0);
    EXPECT_EQ(form.edit->text(), "typed");

    // An element the store does not know binds nothing: the controls keep their values.
    logOnAdmin();
    form.memo->SetText("kept");
    EXPECT_TRUE(ctrl.Open(&form.widget, "%404", false, false, true, nullptr, false, false));
    // Open answers true for the unknown id as well; the null record is what tells that nothing was
    // bound.
    EXPECT_TRUE(ctrl.Record().isNull());
    EXPECT_EQ(form.memo->Text(), "kept");
}

} // namespace

TEST_F(CheckInForm, AJournalTooLongEvenAfterTruncationIsNotSentAndStaysModified)
{
    QString old;
    // Each pass adds 39 characters, so the loop ends after 1026 passes with 40014.
    while (old.size() < 40000)
        old += QStringLiteral("old words that stay in the journal\\par ");
    brokerOf(storekinds::pebFINSYS_REPOSITORIES)
        .call("getBroker")
        .call("UpdateClob", {id, 0, QStringLiteral("{\\rtf1 ") + old + u'}'});
    Form form(testsupport::dotLocale());
    form.rich->JournalMode = 1;
    form.rich->JournalUserName = QStringLiteral("admin");
    ASSERT_TRUE(ctrl.Open(&form.widget, id, false, false, true, nullptr, false, false));
    ctrl.SetBroker(ctrl.GetBroker(ctrl.GetMainBrokerType()));
    const QString before =
        brokerOf(storekinds::pebFINSYS_REPOSITORIES).call("selectRTF", {id, "DESCRIPTION"}).toString();

    TDialogScript script;
    // The answers are used in the order the dialogs appear: Yes agrees to the truncation, OK
    // closes the message that the text is still too long.
    script.Press("Yes").Press("OK");
    form.rich->SetModified(true);
    form.rich->OnControllerSave(form.rich);
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_TRUE(script.Shown()[0].Message.contains("Do you want to truncate the text"));
    EXPECT_TRUE(script.Shown()[1].Message.startsWith("RTF portlets support only a limited amount of text."));
    EXPECT_EQ(script.Shown()[1].Buttons, QStringList{"OK"});
    EXPECT_TRUE(form.rich->Modified());
    EXPECT_EQ(brokerOf(storekinds::pebFINSYS_REPOSITORIES).call("selectRTF", {id, "DESCRIPTION"}).toString(),
              before);
}
