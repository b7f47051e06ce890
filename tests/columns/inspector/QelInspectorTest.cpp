// The broker-bound inspector against an element of the embedded store: every row kind's value
// shown and written back in a "." and a "," locale, rights on rows, mandatory rows, failed
// submits, bad server values, and the check-in controller driving a real inspector.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/inspector/QelInspector.h"
#include "broker/BrokerComponent.h"
#include "core/QelSecurity.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/InspectorRows.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/TypingTable.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// Gives each test a logged-on session, a lookup list "7" with two states, and an inspector bound
// to one freshly stored folder. A test adds rows, puts values into the element with store(), shows
// them with load(), changes them with edit() and checks the result with stored().
class InspectorFixture : public BrokerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the log-on and the inserts below work on the store
        // it prepares.
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The list is known by the id "7". The first entry describes the list itself; the other
        // two become its items, with the keys E1 and E2 and the captions Open and Closed.
        const QList<TQelDataFieldRow> rows = {{"1", "7", "700", "Status", "", "", ""},
                                              {"2", "7", "E1", "open", "Open", "", ""},
                                              {"2", "7", "E2", "closed", "Closed", "", ""}};
        testsupport::FillLookupLists(rows);
        // The returned id is kept because both the inspector and the direct look into the store
        // address the element by it.
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
        inspector.QelBroker = storekinds::pebFINSYS_COMPLEXWBS;
        inspector.Uid = folder;
        // With this on, an edit is submitted at once, so tests can read the store right after
        // edit(). Tests that look at pending changes turn it off.
        inspector.AutoSubmit = true;
    }
    void TearDown() override
    {
        // The lookup lists are reached through a free function and not through the fixture, so
        // they are released here to keep them from carrying over into the next test.
        FreeLookupLists();
        BrokerFixture::TearDown();
    }

    // Writes through a broker of its own, not through the inspector, so a row under test does not
    // take part in preparing its own value. A failed assertion leaves this helper but does not end
    // the calling test.
    void store(const QString &key, const QString &value)
    {
        Variant b = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
        // The update leaves the change pending in the broker; the submit below is what moves it
        // into the store.
        b.call("update", {folder, key, value, storekinds::pebFINSYS_COMPLEXWBS});
        ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool()) << qPrintable(key);
    }
    // Reads the element straight from the embedded store. A change that was typed but not
    // submitted does not show up here, which is how tests tell a row's text from what was really
    // written.
    QString stored(const QString &key)
    {
        return BrokerTestHooks::WithStore(storePath(),
                                          [&](EmbeddedStore &s) { return s.element(folder)->value(key); });
    }
    // Without a rights object the rows are unrestricted. The second argument is the flag that asks
    // for values to be loaded; with false the rows are merely reset.
    void load(const TSecurityObject *rights = nullptr) { inspector.LoadElement(rights, true, Variant()); }
    // What a user's edit does: the row takes the text, then the inspector's edited event.
    void edit(TdxInspectorRow *row, const QString &text)
    {
        // The text has to be in the row first, because the event below takes the value to write
        // from the row.
        row->SetText(text);
        // The qualified name is needed: the plain OnEdited of the inspector is the handler that
        // tests assign. The base one leads to the write and then to that handler.
        inspector.TCustomdxInspector::OnEdited(&inspector, row->Node(), row);
    }

    TQelInspector inspector;
    QString folder;
};

// One row kind: its set-up, the stored text, what the row shows and what the user types in each
// locale, and what reaches the store.
struct RoundTrip {
    // Appears in the failure messages and singles out the currency case in the test below. The
    // table fills the fields by position, so a new field has to be added to every entry in the
    // same place.
    const char *name;
    // A function and not a finished row, since a row is created inside an inspector and each run
    // of the test has its own.
    std::function<TdxInspectorRow *(TQelInspector &)> make;
    QString stored;
    QString shownDot, shownComma;
    QString typedDot, typedComma;
    // There is one written form for both locales: what reaches the store must not depend on how
    // the user types numbers or dates.
    QString written;
};

// Each case has its own key, so all rows can sit in one inspector and load from one element
// without overwriting each other. The lookup list "7" must be filled before the data field row is
// made.
QList<RoundTrip> roundTrips()
{
    return {
        {"text",
         [](TQelInspector &i) { return testsupport::AddInspectorRow<TQelInspectorTextRow>(i, "NOTES"); },
         "Hello", "Hello", "Hello", "World", "World", "World"},
        {"mask",
         [](TQelInspector &i) { return testsupport::AddInspectorRow<TQelInspectorTextMaskRow>(i, "CODE"); },
         "A-1", "A-1", "A-1", "B-2", "B-2", "B-2"},
        {"memo",
         [](TQelInspector &i) { return testsupport::AddInspectorRow<TQelInspectorTextMemoRow>(i, "MEMO"); },
         "m1", "m1", "m1", "m2", "m2", "m2"},
        {"hyperlink",
         [](TQelInspector &i) {
             return testsupport::AddInspectorRow<TQelInspectorTextHyperLinkRow>(i, "LINK");
         },
         "http://a", "http://a", "http://a", "http://b", "http://b", "http://b"},
        {"button",
         [](TQelInspector &i) {
             return testsupport::AddInspectorRow<TQelInspectorTextButtonRow>(i, "FULL_NAME");
         },
         "Ann", "Ann", "Ann", "Bob", "Bob", "Bob"},
        {"date",
         [](TQelInspector &i) {
             return testsupport::AddInspectorRow<TQelInspectorTextDateRow>(i, "START_DT");
         },
         "2005-03-01 00:00:00.000000", "03/01/2005", "01.03.2005", "04/02/2006", "02.04.2006",
         "2006-04-02 00:00:00.000000"}, // the stored form
        {"date and time",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextDateRow>(i, "FINISH_DT");
             // Set before the load, as it makes the row show and accept the time along with the
             // date. In the comma locale the time parts are separated by dots too, as in 13.45.10.
             row->EditDateTime = true;
             return row;
         },
         "2005-03-01 13:45:10.000000", "03/01/2005 13:45:10", "01.03.2005 13.45.10", "03/02/2005 08:05:00",
         "02.03.2005 08.05.00", "2005-03-02 08:05:00.000000"},
        {"hour spin",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextSpinRow>(i, "WORK");
             // The store holds minutes while the row shows hours: 90 is shown as 1.5, and a typed
             // 2 is written as 120.
             row->UseAsHourRow = row->ShowHours = true;
             return row;
         },
         "90", "1.5", "1,5", "2", "2", "120"},
        {"spin",
         [](TQelInspector &i) { return testsupport::AddInspectorRow<TQelInspectorTextSpinRow>(i, "COUNT"); },
         "7", "7", "7", "8", "8", "8"},
        {"currency",
         [](TQelInspector &i) {
             // Thousands separators are accepted when typed but not shown: "1,234.75" is written
             // as 1234.75, and the stored 1234.5 appears without a separator.
             return testsupport::AddInspectorRow<TQelInspectorTextCurrencyRow>(i, "BUDGET");
         },
         "1234.5", "1234.5", "1234,5", "1,234.75", "1.234,75", "1234.75"},
        {"percent",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextCurrencyRow>(i, "SHARE");
             // The stored number is a hundred times the shown one: 1250 shows as 12.5, and a typed
             // 12.75 is written as 1275.
             row->UsePercent = true;
             return row;
         },
         "1250", "12.5", "12,5", "12.75", "12,75", "1275"},
        {"check",
         [](TQelInspector &i) {
             return testsupport::AddInspectorRow<TQelInspectorTextCheckRow>(i, "ACTIVE");
         },
         "Y", "Y", "Y", "N", "N", "N"},
        {"boolean pick",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(i, "FLAG");
             // The position of the item decides the flag: the first item stands for N and the
             // second for Y, whatever their captions say.
             row->QelUseBoolean = true;
             row->Items = {"No", "Yes"};
             return row;
         },
         "Y", "Yes", "Yes", "No", "No", "N"},
        {"pick",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(i, "LEVEL");
             // Without the boolean option the store holds the zero-based index of the item: "2"
             // shows C, and choosing B writes "1".
             row->Items = {"A", "B", "C"};
             return row;
         },
         "2", "C", "C", "B", "B", "1"},
        {"data field",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorDataFieldRow>(i, "STATUS");
             row->QelDataFieldType = 7;
             // The items connect captions with keys, so the row can show Closed for the stored E2
             // and write E1 when Open is chosen. They must be there before the load translates the
             // value.
             row->SetItems(*GetDataFieldLookupList("7"));
             return row;
         },
         "E2", "Closed", "Closed", "Open", "Open", "E1"},
        {"time",
         [](TQelInspector &i) {
             auto *row = testsupport::AddInspectorRow<TQelInspectorTextTimeRow>(i, "AT");
             // The row starts out with "-", so the check for 10:00 passes only if the load
             // replaced it.
             row->SetText("-");
             return row;
         },
         "10:00", "10:00", "10:00", "11:30", "11:30", "11:30"},
    };
}

// The parameter selects the locale: true for the decimal comma, false for the decimal dot.
class InspectorRoundTrip : public InspectorFixture, public ::testing::WithParamInterface<bool>
{
};

} // namespace

TEST_P(InspectorRoundTrip, EveryRowKindShowsTheStoredValueAndWritesTheTypedOneBack)
{
    const bool comma = GetParam();
    // Set before the load, because values are turned into text with these settings while loading.
    inspector.FormatSettings = comma ? testsupport::commaLocale() : testsupport::dotLocale();
    const QList<RoundTrip> cases = roundTrips();
    QList<TdxInspectorRow *> rows;
    for (const RoundTrip &c : cases) {
        // Appended in the order of the cases, so that rows[i] and cases[i] belong together in the
        // loops below.
        rows << c.make(inspector);
        QString key;
        // The key is asked from the row itself, so the table does not have to name it a second
        // time.
        InspectorRowInterface(rows.last())->GetQelKey(key);
        store(key, c.stored);
    }
    load();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows[i]->Text(), comma ? cases[i].shownComma : cases[i].shownDot) << cases[i].name;

    for (int i = 0; i < cases.size(); ++i) {
        // Each edit is submitted on its own, so an error code or a wrong value can be pinned to
        // one row kind.
        edit(rows[i], comma ? cases[i].typedComma : cases[i].typedDot);
        QString key;
        InspectorRowInterface(rows[i])->GetQelKey(key);
        EXPECT_EQ(stored(key), cases[i].written) << cases[i].name;
        EXPECT_EQ(inspector.LastSubmitError(), 0) << cases[i].name;
    }

    // Loaded again, the written values show as they were typed (the date as the locale writes it).
    for (TdxInspectorRow *row : rows)
        if (!dynamic_cast<TQelInspectorTextTimeRow *>(row))
            row->SetText(QString());
    // The rows were cleared beforehand, so the texts checked next come from the store and are not
    // leftovers of the edits. The time row is left out of the clearing.
    load();
    for (int i = 0; i < cases.size(); ++i) {
        const QString typed = comma ? cases[i].typedComma : cases[i].typedDot;
        // Currency is typed with a thousands separator but shown without one, so here the typed
        // text cannot serve as the expected one.
        if (QString(cases[i].name) == "currency")
            EXPECT_EQ(rows[i]->Text(), comma ? "1234,75" : "1234.75");
        else
            EXPECT_EQ(rows[i]->Text(), typed) << cases[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, InspectorRoundTrip, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Comma" : "Dot"; });

// The hour row's text reads back to the very minutes it was made from, in both forms: no minute is
// rounded to a whole hour.
TEST(InspectorHourRow, ShownHoursReadBackToTheSameMinutes)
{
    TDialogScript refusals; // a refused text says why in a message
    typingtable::closeUnscriptedDialogs(refusals);
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale()}) {
        // Covers 25 hours in both directions, so zero, negative values and every minute within an
        // hour are tried.
        for (qint64 minutes = -1500; minutes <= 1500; ++minutes) {
            const QString shown = TQelInspectorTextSpinRow::MinutesToHoursText(QString::number(minutes), fs);
            // Two decimals are enough for this: rounding is off by at most 0.005 hours, or 0.3
            // minutes, so rounding to the nearest minute finds the original. 61 minutes shows as
            // 1.02, which is 61.2 minutes and reads back as 61.
            ASSERT_EQ(TQelInspectorTextSpinRow::HoursTextToMinutes(shown, fs), QString::number(minutes))
                << qPrintable(shown);
        }
        const QChar sep = fs.DecimalSeparator;
        EXPECT_EQ(TQelInspectorTextSpinRow::MinutesToHoursText("90", fs), QString("1") + sep + "5");
        EXPECT_EQ(TQelInspectorTextSpinRow::MinutesToHoursText("61", fs), QString("1") + sep + "02");
        EXPECT_EQ(TQelInspectorTextSpinRow::MinutesToHoursText("120", fs), "2");
        // The two directions treat empty text differently: no minutes show as "0", while empty
        // hours stay empty.
        EXPECT_EQ(TQelInspectorTextSpinRow::MinutesToHoursText("", fs), "0");
        EXPECT_EQ(TQelInspectorTextSpinRow::MinutesToHoursText("1.5", fs), ""); // no whole minutes
        EXPECT_EQ(TQelInspectorTextSpinRow::HoursTextToMinutes("", fs), "");
        // 0.01 hours is 0.6 minutes and rounds up to 1; cutting off the fraction would give 0.
        EXPECT_EQ(TQelInspectorTextSpinRow::HoursTextToMinutes(QString("0") + sep + "01", fs), "1");
        // 0.008 hours is 0.48 minutes and rounds down. Rounding the hours to two decimals first
        // would make it 0.01 and give 1.
        EXPECT_EQ(TQelInspectorTextSpinRow::HoursTextToMinutes(QString("0") + sep + "008", fs), "0");
        EXPECT_THROW(TQelInspectorTextSpinRow::HoursTextToMinutes("1h", fs), EConvertError);
    }
    // In this locale the dot is the thousands separator, so "1.5" must be refused and not be read
    // as 15.
    EXPECT_THROW(TQelInspectorTextSpinRow::HoursTextToMinutes("1.5", testsupport::commaLocale()),
                 EConvertError);
}

TEST_F(InspectorFixture, BitRowsShowTheirBitAndWriteItIntoTheStoredValueOnlyWhenToggled)
{
    auto *bit = testsupport::AddInspectorRow<TQelInspectorTextBitRow>(inspector, "FLAGS");
    // The id serves as a bit mask: 4 is contained in 5 (binary 101), so the row shows Y.
    bit->ClearanceID = 4;
    store("FLAGS", "5");
    load();
    EXPECT_EQ(bit->Text(), "Y");
    int edited = 0;
    inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { ++edited; };
    edit(bit, "N"); // not toggled: neither written nor notified
    EXPECT_EQ(stored("FLAGS"), "5");
    EXPECT_EQ(edited, 0);
    // The edit above left N in the row although nothing was written, so the text is put back to
    // match the store before the toggle.
    bit->SetText("Y");
    // Takes 4 out of the stored 5 and keeps the other bit, leaving 1.
    bit->ToggleClick(bit, "N", cbsUnchecked);
    EXPECT_EQ(stored("FLAGS"), "1");
    load();
    // Puts 4 back into the stored 1, giving 5. Together with the first toggle that makes two
    // notifications.
    bit->ToggleClick(bit, "Y", cbsChecked);
    EXPECT_EQ(stored("FLAGS"), "5");
    EXPECT_EQ(edited, 2);
}

TEST_F(InspectorFixture, CheckingAParentChecksItsBitRowsAndAMixedSetGraysIt)
{
    // The parent has no key, hence no stored value; its state comes from its children.
    auto *parent = testsupport::AddInspectorRow<TQelInspectorTextCheckRow>(inspector, "");
    parent->ValueGrayed = "G";
    QList<TQelInspectorTextBitRow *> bits;
    for (int i = 0; i < 3; ++i) {
        auto *bit = inspector.CreateRow<TQelInspectorTextBitRow>(parent->Node());
        bit->QelKey = "FLAGS";
        // The masks are 1, 2 and 4 over the same stored value, so all three set add up to 7.
        bit->ClearanceID = 1 << i;
        bits << bit;
    }
    store("FLAGS", "0");
    load();
    EXPECT_EQ(parent->Text(), "N");
    edit(parent, "Y");
    // Each bit row writes its bit into the value the one before it wrote.
    EXPECT_EQ(stored("FLAGS"), "7");
    for (auto *bit : bits)
        EXPECT_EQ(bit->Text(), "Y");
    EXPECT_EQ(parent->Text(), "Y");
    bits[1]->ToggleClick(bits[1], "N", cbsUnchecked);
    // The children now stand at Y, N, Y, and the parent shows its grayed value for such a mix.
    EXPECT_EQ(parent->Text(), "G");
}

// Ticking a parent through its check editor sets only the child rows the user may write and sees:
// the others keep their state, the parent shows mixed, and a new load shows what was stored.
TEST_F(InspectorFixture, ACheckedParentLeavesReadOnlyAndHiddenChildrenAsTheyAre)
{
    auto *parent = testsupport::AddInspectorRow<TQelInspectorTextCheckRow>(inspector, "P_FLAG");
    parent->ValueGrayed = "G";
    // Gives a child its key and a name. Two children share the key FLAGS, so the row count is
    // added to keep their names apart.
    const auto child = [&](auto *row, const QString &key) {
        row->QelKey = key;
        row->SetName("Row" + key + QString::number(inspector.GetRowCount()));
        return row;
    };
    auto *writable = child(inspector.CreateRow<TQelInspectorTextCheckRow>(parent->Node()), "C_OPEN");
    auto *readOnly = child(inspector.CreateRow<TQelInspectorTextCheckRow>(parent->Node()), "C_LOCKED");
    readOnly->SecureWriteByte4 = 31; // visible through word 2, not writable
    auto *bit = child(inspector.CreateRow<TQelInspectorTextBitRow>(parent->Node()), "FLAGS");
    bit->ClearanceID = 1;
    auto *hiddenBit = child(inspector.CreateRow<TQelInspectorTextBitRow>(parent->Node()), "FLAGS");
    hiddenBit->ClearanceID = 2;
    // Neither this read bit nor the write bit below is granted by the default rights, so the row
    // ends up hidden.
    hiddenBit->SecureReadByte2 = 29;
    hiddenBit->SecureWriteByte4 = 31;
    for (const char *key : {"P_FLAG", "C_OPEN", "C_LOCKED"})
        store(key, "N");
    store("FLAGS", "0");
    TSecurityObject rights; // word 2 bit 7, word 4 bit 0
    inspector.resize(300, 300);
    // The inspector has to be on screen, since the test works with a real key press and a real
    // editor.
    inspector.show();
    load(&rights);
    // Check rows are not hidden by the load alone; the rights take effect on their visibility
    // here.
    inspector.ApplyRowSecurity();
    // These three checks secure the starting point: one child locked but visible, one hidden.
    // Otherwise the later results would prove nothing.
    ASSERT_TRUE(readOnly->Visible());
    ASSERT_TRUE(readOnly->ReadOnly());
    ASSERT_FALSE(hiddenBit->Visible());
    EXPECT_EQ(parent->Text(), "N");

    ASSERT_TRUE(testsupport::keyToRow(inspector, parent->Node()));
    // F2 opens the editor on the focused row, so the focus must be on the parent first.
    QTest::keyClick(inspector.View(), Qt::Key_F2);
    ASSERT_TRUE(inspector.Editing());
    auto *box = qobject_cast<QCheckBox *>(inspector.InplaceEditor()->Widget());
    ASSERT_NE(box, nullptr);
    box->click();
    // The click changes just the editor; posting hands its value to the row and starts the write
    // to the parent and its children.
    ASSERT_TRUE(inspector.PostEditor());

    // Run once after the edit and again after a new load. The parent shows G both times although Y
    // is stored for it, so the load has to work out the mix from the children.
    const auto shownAndStored = [&] {
        EXPECT_EQ(writable->Text(), "Y");
        EXPECT_EQ(readOnly->Text(), "N");
        EXPECT_EQ(bit->Text(), "Y");
        EXPECT_EQ(hiddenBit->Text(), "N");
        EXPECT_EQ(parent->Text(), "G");
        EXPECT_EQ(stored("C_OPEN"), "Y");
        EXPECT_EQ(stored("C_LOCKED"), "N");
        // Bit 1 was set by the writable row, while bit 2 of the hidden one stayed clear.
        EXPECT_EQ(stored("FLAGS"), "1");
        EXPECT_EQ(stored("P_FLAG"), "Y"); // the mixed state is no value of its own
    };
    shownAndStored();
    load(&rights);
    shownAndStored();
}

TEST_F(InspectorFixture, OneBadServerValueInABitOrPickRowShowsEmptyAndTheLoadGoesOn)
{
    auto *bit = testsupport::AddInspectorRow<TQelInspectorTextBitRow>(inspector, "FLAGS");
    bit->ClearanceID = 1;
    auto *pick = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(inspector, "LEVEL");
    pick->Items = {"A", "B"};
    auto *beyond = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(inspector, "OTHER");
    beyond->Items = {"A", "B"};
    // This row comes after the bad ones, so its value shows whether the load carried on past them.
    auto *text = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "NOTES");
    store("FLAGS", "x1");
    store("LEVEL", "one");
    // A number, but past the end: two items allow the indexes 0 and 1.
    store("OTHER", "7");
    store("NOTES", "after");
    ASSERT_NO_THROW(load());
    EXPECT_EQ(bit->Text(), "");
    EXPECT_EQ(pick->Text(), "");
    EXPECT_EQ(beyond->Text(), "");
    EXPECT_EQ(text->Text(), "after");
    // A toggle over a stored value that is no number leaves it alone.
    ASSERT_NO_THROW(bit->ToggleClick(bit, "Y", cbsChecked));
    EXPECT_EQ(stored("FLAGS"), "x1");
}

TEST_F(InspectorFixture, RightsHideAndLockRowsAndALockedRowWritesNothing)
{
    auto *read31 = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "A");
    read31->SecureReadByte2 = 29; // only word 1 bit 31 can show it
    auto *plain = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "B");
    // A word has the bits 0 to 31, so 32 cannot match and the first read word is ruled out for
    // this row.
    plain->SecureReadByte1 = 32;
    auto *writer = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "C");
    writer->SecureWriteByte3 = 5;
    auto *check = testsupport::AddInspectorRow<TQelInspectorTextCheckRow>(inspector, "D");
    check->SecureReadByte1 = 32; // never granted
    check->SecureReadByte2 = 29;
    store("A", "a");
    store("B", "b");
    store("C", "c");
    store("D", "Y");

    TSecurityObject rights; // word 2 bit 7, word 4 bit 0
    // The default grants are cleared first, so that nothing but the two bits set below can open a
    // row.
    rights.SetWord(2, 0);
    rights.SetWord(4, 0);
    // Bit 31 is the topmost bit of the word, hence the unsigned literal. It is the edge case where
    // a signed test would go wrong.
    rights.SetWord(1, 0x80000000u);
    rights.SetWord(3, 1u << 5);
    load(&rights);
    EXPECT_TRUE(read31->Visible());
    // Being readable does not make a row writable: no write bit that applies to it was granted.
    EXPECT_TRUE(read31->ReadOnly());
    EXPECT_FALSE(plain->Visible()); // word 2 bit 7 is off
    EXPECT_FALSE(plain->AllowBySecurity());
    EXPECT_TRUE(writer->Visible());
    EXPECT_FALSE(writer->ReadOnly());
    EXPECT_EQ(writer->Text(), "c");
    EXPECT_EQ(plain->Text(), ""); // a hidden text row is not filled
    // A check row keeps its own visibility until the rights are applied, and is filled all the same.
    EXPECT_FALSE(check->AllowBySecurity());
    EXPECT_EQ(check->Text(), "Y");
    inspector.ApplyRowSecurity();
    EXPECT_FALSE(check->Visible());

    // Every bit except 31, so the row that depends on that one bit has to disappear now.
    rights.SetWord(1, 0x7FFFFFFFu);
    // Undoes the hiding from the earlier rights, so the next load decides on the rows afresh.
    inspector.ShowRowsHiddenBySecurity();
    load(&rights);
    EXPECT_FALSE(read31->Visible());

    int edited = 0;
    inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { ++edited; };
    // A locked row stops the edited event altogether: the typed text is not written and the
    // handler is not called.
    plain->SetReadOnly(true);
    edit(plain, "changed");
    EXPECT_EQ(stored("B"), "b");
    EXPECT_EQ(edited, 0);

    // Without rights object every row is visible and editable.
    inspector.ShowRowsHiddenBySecurity();
    load(nullptr);
    for (auto *row : {static_cast<TdxInspectorRow *>(read31), static_cast<TdxInspectorRow *>(plain)}) {
        EXPECT_TRUE(row->Visible());
        EXPECT_FALSE(row->ReadOnly());
    }
}

TEST_F(InspectorFixture, AnEmptyMandatoryRowKeepsOkOff)
{
    auto *pm = testsupport::AddInspectorRow<TQelInspectorTextButtonRow>(inspector, "FULL_NAME");
    pm->IsMandatory = true;
    auto *repository =
        testsupport::AddInspectorRow<TQelInspectorTextButtonRow>(inspector, "TARGET_REPOSITORY");
    repository->IsMandatory = true;
    // Just one of the two mandatory rows gets a value; a single empty one is enough to keep OK
    // off.
    store("FULL_NAME", "Ann");
    load();
    QPushButton ok;
    const auto setOk = [&] { ok.setEnabled(!inspector.MandatoryRowsEmpty()); };
    // The handler runs once the row holds its new text, so the mandatory check already sees the
    // edit.
    inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { setOk(); };
    setOk();
    EXPECT_FALSE(ok.isEnabled());
    edit(repository, "Q1");
    EXPECT_TRUE(ok.isEnabled());
    EXPECT_EQ(stored("TARGET_REPOSITORY"), "Q1");
}

TEST_F(InspectorFixture, AFailedSubmitShowsItsServerMessageAndTheRowKeepsTheTypedValue)
{
    auto *name = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "ELEMENT_NAME");
    load();
    EXPECT_EQ(name->Text(), "Folder");
    TDialogScript script;
    // The answer is arranged before the edit, because the message appears while the edit is still
    // running.
    script.Press("OK");
    // The control character is what makes the submit fail. A hex escape runs on over further hex
    // digits, so the letter after \x01 must not be one of A to F.
    edit(name, QStringLiteral("Bad\x01Name"));
    EXPECT_EQ(inspector.LastSubmitError(), storecodes::InvalidEntry);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(script.Shown().first().Message.contains(GetServerErrorText(storecodes::InvalidEntry)))
        << qPrintable(script.Shown().first().Message);
    EXPECT_EQ(name->Text(), QStringLiteral("Bad\x01Name"));
    // The refused value stays in the row for the user to correct, while the store keeps the old
    // name.
    EXPECT_EQ(stored("ELEMENT_NAME"), "Folder");
    // A blank name is refused by the row itself.
    name->SetText("   ");
    // The blank text did not replace anything: the row still holds what it had before.
    EXPECT_EQ(name->Text(), QStringLiteral("Bad\x01Name"));
}

TEST_F(InspectorFixture, WithoutBrokerKindOrLoadFlagOnlyTheLookIsReset)
{
    auto *text = testsupport::AddInspectorRow<TQelInspectorTextRow>(inspector, "NOTES");
    store("NOTES", "n");
    // A kind of 0 names no broker, so the load has nothing to read from and the row stays empty
    // despite the stored value.
    inspector.QelBroker = 0;
    load();
    EXPECT_EQ(text->Text(), "");
    inspector.QelBroker = storekinds::pebFINSYS_COMPLEXWBS;
    inspector.LoadElement(nullptr, false, Variant());
    EXPECT_EQ(text->Text(), "");
    int loaded = 0;
    // Counts completed loads: an unknown id must not raise the event, a found element raises it
    // once.
    inspector.OnLoadInspector = [&] { ++loaded; };
    inspector.Uid = "0123456789abcdef0123456789abcdef"; // no such element
    load();
    EXPECT_EQ(loaded, 0);
    inspector.Uid = folder;
    load();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(text->Text(), "n");
}

TEST_F(InspectorFixture, APickRowReselectingItsValueWritesNothingButStillNotifies)
{
    auto *pick = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(inspector, "LEVEL");
    pick->Items = {"A", "B"};
    // Index 1 is item B, the one chosen again below.
    store("LEVEL", "1");
    load();
    Variant b = inspector.Broker;
    int edited = 0;
    inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { ++edited; };
    // Changes stay pending in this mode, so the number of queued updates can be checked; a submit
    // would empty the queue.
    inspector.AutoSubmit = false;
    edit(pick, "B");
    EXPECT_EQ(edited, 1);
    // Choosing B again gives the index already loaded, so no update is queued, yet the handler
    // above was called.
    EXPECT_TRUE(BrokerComponent::instance().pending(storekinds::pebFINSYS_COMPLEXWBS).isEmpty());
    // A is index 0 and differs from the loaded 1, so this choice does queue an update.
    edit(pick, "A");
    EXPECT_EQ(BrokerComponent::instance().pending(storekinds::pebFINSYS_COMPLEXWBS).size(), 1);
}

TEST_F(InspectorFixture, ButtonRowsRefuseTextsOverTheirUtf8Length)
{
    auto *button = testsupport::AddInspectorRow<TQelInspectorTextButtonRow>(inspector, "FULL_NAME");
    button->MaxLength = 10;
    TDialogScript script;
    script.Press("OK");
    button->SetText(QStringLiteral("abcdefghi\u00E9")); // ten characters, eleven bytes
    // A text that is too long is refused as a whole, with a message, and is not cut to fit.
    EXPECT_EQ(button->Text(), "");
    ASSERT_EQ(script.Shown().size(), 1);
    // Ten characters of one byte each: a text of exactly the maximum length is accepted.
    button->SetText("abcdefghij");
    EXPECT_EQ(button->Text(), "abcdefghij");
}

TEST_F(InspectorFixture, TheCheckInControllerDrivesARealInspectorAndItsEditsReachTheStore)
{
    QWidget form;
    // A child of the form, which is what the controller is given; the form also deletes it.
    auto *own = new TQelInspector(&form);
    // Starts without an element, so the id checked after opening must have come from the
    // controller.
    own->Uid.clear();
    auto *name = testsupport::AddInspectorRow<TQelInspectorTextRow>(*own, "ELEMENT_NAME");
    auto *currency = testsupport::AddInspectorRow<TQelInspectorTextCurrencyRow>(*own, "BUDGET");
    auto *status = testsupport::AddInspectorRow<TQelInspectorDataFieldRow>(*own, "STATUS");
    status->QelDataFieldType = 7;
    store("BUDGET", "99.5");
    store("STATUS", "E1");
    // Set before Open, as opening already fills the rows and formats the amount as "99,5".
    own->FormatSettings = testsupport::commaLocale();

    TQelCheckInController controller;
    // The controller has to know the broker kind before it opens the element with it.
    controller.QELBrokers()->AddKind(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
    ASSERT_TRUE(controller.Open(&form, folder, true, true, true, nullptr, false, false));
    EXPECT_EQ(own->QelBroker, storekinds::pebFINSYS_COMPLEXWBS);
    EXPECT_TRUE(own->BrokerFromController());
    EXPECT_EQ(own->Uid, folder);
    EXPECT_EQ(name->Text(), "Folder");
    EXPECT_EQ(currency->Text(), "99,5");
    EXPECT_EQ(currency->MaxValue, 9999999999999.0);
    EXPECT_EQ(status->Items.size(), 2); // the controller gave the row its lookup list
    EXPECT_EQ(status->Text(), "Open");
    EXPECT_TRUE(own->Options().testFlag(ioEditing));

    // The inspector writes through the controller's broker; the controller's submit stores it.
    currency->SetText("1.250,25");
    own->TCustomdxInspector::OnEdited(own, currency->Node(), currency);
    Variant b = controller.GetBroker(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
    // Both sides must hold the same broker; otherwise the submit below would not contain the
    // inspector's edit.
    EXPECT_TRUE(own->Broker == b);
    ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    EXPECT_EQ(stored("BUDGET"), "1250.25");
}

TEST_F(InspectorFixture, ADataFieldRowWithoutValueShowsTheFirstItemEvenWhenHidden)
{
    auto *status = testsupport::AddInspectorRow<TQelInspectorDataFieldRow>(inspector, "STATUS");
    status->SetItems(*GetDataFieldLookupList("7"));
    // Together with the write bit below this takes away all access, so the row is hidden and still
    // gets its text.
    status->SecureReadByte2 = 29;
    status->SecureWriteByte4 = 31;
    TSecurityObject rights;
    load(&rights);
    EXPECT_FALSE(status->AllowBySecurity());
    EXPECT_FALSE(status->Visible());
    // Nothing is stored under STATUS yet, and in that case the row falls back on its first item.
    EXPECT_EQ(status->Text(), status->ItemObjects.first().first);
    store("STATUS", "0"); // an id no item has
    load(&rights);
    // An unknown id is not the same as no value: the row shows empty instead of the first item, so
    // a wrong state is not suggested.
    EXPECT_EQ(status->Text(), "");
}

TEST_F(InspectorFixture, AStateFieldOffersOnlyTheStatesTheCurrentOneMayMoveTo)
{
    const TQelDataFieldEntries *list = GetDataFieldLookupList("7");
    // The entries follow the order in which the fixture filled the list, E1 before E2. The
    // pointers lead to the list's own objects, so changes to them affect the row as well.
    TQelDataFieldObject *open = (*list)[0].second;
    TQelDataFieldObject *closed = (*list)[1].second;
    auto *state = testsupport::AddInspectorRow<TQelInspectorStateFieldRow>(inspector, "STATUS");
    state->QelDataFieldType = 7;
    state->SetItems(*list);
    store("STATUS", "E1");
    load();
    int clicks = 0;
    state->OnEditButtonClick = [&](QObject *) { ++clicks; };
    state->EditButtonClick(); // no transitions known: every state stays
    EXPECT_EQ(state->Items.size(), 2);
    // The restriction is on while the set of next states is empty, so pressing the button leaves
    // just the current state to choose.
    open->NextStatesRestricted = true; // open may move to no other state
    state->EditButtonClick();
    EXPECT_EQ(state->Items, QStringList{(*list)[0].first});
    // Closing the list brings all states back, so the narrowing lasts no longer than the list is
    // open.
    state->CloseUp();
    EXPECT_EQ(state->Items.size(), 2);
    open->NextStates = {closed->Key};
    state->EditButtonClick();
    // The current state stays on offer next to the permitted one: Open plus Closed makes two.
    EXPECT_EQ(state->Items.size(), 2);
    // The handler ran for each of the three presses, whether or not the items were narrowed.
    EXPECT_EQ(clicks, 3);
    // The objects belong to the shared list, so they are returned to their unrestricted state.
    open->NextStatesRestricted = false;
    open->NextStates.clear();
}

TEST_F(InspectorFixture, TheControllersFirstLoadReadsTheInspectorsLayoutAndKeepsItsRowOrder)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("layout.ini");
    // The rows are created as A, B, C, while the positions ask for B, C, A. A section name is made
    // of the inspector's section, Rows and the row's name, joined by single backslashes.
    dir.write("layout.ini",
              "[insp\\Rows\\RowA]\nNodePosition=2\n[insp\\Rows\\RowB]\nNodePosition=0\nRowIsMandatory=1\n"
              "[insp\\Rows\\RowC]\nNodePosition=1\nVisible=0\n");
    QWidget form;
    auto *own = new TQelInspector(&form);
    for (const char *key : {"A", "B", "C"})
        testsupport::AddInspectorRow<TQelInspectorTextRow>(*own, key);
    // The layout file is read only with this option on, and the option must still be on after the
    // load.
    own->SetOptions(own->Options() | ioStoreToIniFile);
    own->IniFileName = file;
    own->TCustomdxInspector::IniSectionName = "insp";
    store("A", "a");
    store("B", "b");

    TQelCheckInController controller;
    controller.QELBrokers()->AddKind(TQelEnumBroker(storekinds::pebFINSYS_COMPLEXWBS));
    ASSERT_TRUE(controller.Open(&form, folder, true, true, true, nullptr, false, false));
    QStringList order;
    for (int i = 0; i < own->Count(); ++i)
        order << own->Items(i)->Row()->Name();
    // RowC is hidden by the file but keeps its place among the items, so it is listed in the
    // middle.
    EXPECT_EQ(order, (QStringList{"RowB", "RowC", "RowA"}));
    EXPECT_TRUE(own->RowByName("RowB")->IsMandatory);
    EXPECT_FALSE(own->RowByName("RowC")->Visible());
    EXPECT_EQ(own->RowByName("RowA")->Text(), "a");
    EXPECT_TRUE(own->Options().testFlag(ioStoreToIniFile));
    // A second load keeps the order.
    ASSERT_TRUE(controller.Open(&form, folder, false, true, true, nullptr, false, false));
    // The third argument of Open is false this time, which makes it a repeated load; it must not
    // bring back the order of creation.
    EXPECT_EQ(own->Items(0)->Row()->Name(), "RowB");
}
