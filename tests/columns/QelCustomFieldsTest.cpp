// Custom-field definitions read from the store, their lookups, the custom rows they give an inspector
// inside a layout control, and custom-field values shown and written through the store.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/QelCustomFields.h"
#include "columns/inspector/QelInspector.h"
#include "core/QelSecurity.h"
#include "tests/columns/inspector/InspectorHost.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/LookupListFixtures.h"

#include <gtest/gtest.h>

namespace
{

const QString ResourceFolder = QStringLiteral("SC_RESOURCE_CUSTOM_FIELD_FOLDER_");
const QString WbsFolder = QStringLiteral("SC_WBS_CRI_CUSTOM_FIELD_FOLDER__");

// Prepares the store, the logon, the lookup lists and the loaded definitions in that order, since
// each later step needs the earlier ones. Definitions and lookup lists live outside the fixture
// and must be freed after each test.
class CustomFields : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
            store.begin();
            // After folder, key, caption and default value, the sixth entry is the data type that
            // selects the row class, the seventh the security level, the eighth the data-field
            // type, the ninth the group index, and the last marks a group heading. RC_MONEY thus
            // has type 1 and level 3, and RC_STATUS has type 4 and uses data-field type 7.
            const QList<EmbeddedStore::CustomFieldDefinition> fields = {
                {ResourceFolder, "RC_TEXT", "Remark", "none", 0, 0, 0, 0, 1, false},
                {ResourceFolder, "RC_MONEY", "Budget", "0", 0, 1, 3, 0, 1, false},
                {ResourceFolder, "RC_DATE", "Due", "", 0, 2, 0, 0, 1, false},
                {ResourceFolder, "RC_COUNT", "Count", "", 0, 3, 0, 0, 1, false},
                {ResourceFolder, "RC_STATUS", "Status", "", 0, 4, 0, 7, 1, false},
                {ResourceFolder, "RC_FLAG", "Flag", "N", 0, 5, 0, 0, -1, false},
                {ResourceFolder, "RC_GROUP", "Group", "", 64, 3, 0, 0, 2, true},
                {ResourceFolder, "RC_ODD", "Odd", "", 0, 9, 0, 0, -1, false},
                {WbsFolder, "SHARED", "In WBS", "", 0, 0, 0, 0, -1, false},
                {ResourceFolder, "SHARED", "In resources", "", 0, 0, 0, 0, -1, false},
            };
            for (const auto &f : fields)
                store.addCustomField(f);
            store.commitTransaction();
        });
        logOnAdmin();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // logged-on user.
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The first row introduces data-field type 7 and the other two are its entries, E1 and E2.
        // Their sixth values, 1 and 2, are the clearance bits that the filter test compares.
        const QList<TQelDataFieldRow> rows = {{"1", "7", "700", "Status", "", "", ""},
                                              {"2", "7", "E1", "open", "Open", "1", ""},
                                              {"2", "7", "E2", "closed", "Closed", "2", ""}};
        testsupport::FillLookupLists(rows);
        // Starts at -1 so that the 0 checked below must have been written by the load.
        int skipped = -1;
        // The ten are nine resource fields and one WBS field. RC_ODD counts as loaded although its
        // data type 9 has no row class; it is turned down only when a row is asked for.
        ASSERT_EQ(LoadCustomFieldDefinitions(brokerOf(storekinds::pebCUSTOM_FIELDS), &skipped), 10);
        EXPECT_EQ(skipped, 0);
    }
    void TearDown() override
    {
        // The definitions and lists are freed while the base fixture is still set up, before its
        // own TearDown runs.
        FreeCustomFieldDefinitions();
        FreeLookupLists();
        BrokerFixture::TearDown();
    }

    // Provides the two inspectors, A and B, and is the layout control in which custom rows are
    // found again by name.
    TQelInspectorHostForTests host;
};

QString keyOf(TdxInspectorRow *row)
{
    QString key;
    InspectorRowInterface(row)->GetQelKey(key);
    return key;
}

} // namespace

// SHARED exists in both folders with different captions, so the caption shows which definition a
// lookup chose.
TEST_F(CustomFields, LookupsFindDefinitionsByFolderAndKey)
{
    ASSERT_NE(GetElementTypeCustomFields(storekinds::pmeRESOURCE), nullptr);
    EXPECT_EQ(GetElementTypeCustomFields(storekinds::pmeRESOURCE)->size(), 9u);
    // A kind without custom fields gives a null pointer, not an empty list, so callers must check
    // before they use the result.
    EXPECT_EQ(GetElementTypeCustomFields(storekinds::pmeQUEUE), nullptr);
    // The resource folder comes first: its definitions came first.
    EXPECT_EQ(FindCustomField("SHARED", QString())->Caption, "In resources");
    EXPECT_EQ(FindCustomField("SHARED", WbsFolder)->Caption, "In WBS");
    // An unknown folder does not fail: the lookup falls back to the first definition with that
    // key, just as it does for an empty folder.
    EXPECT_EQ(FindCustomField("SHARED", "SC_UNKNOWN")->Caption, "In resources");
    EXPECT_EQ(FindCustomField("shared", QString()), nullptr); // keys compare exactly
    EXPECT_EQ(FindCustomFieldByKey("RC_MONEY")->SecurityLevel, 3);
    EXPECT_TRUE(FindCustomFieldByKey("RC_GROUP")->GroupHeading);
    EXPECT_EQ(GetCustomFieldRowName(FindCustomFieldByKey("RC_TEXT")), "RowCustRC_TEXT");

    // Once the definitions are freed, a lookup gives null, and a row request gives null as well
    // and leaves the inspector without a row.
    FreeCustomFieldDefinitions();
    EXPECT_EQ(FindCustomFieldByKey("RC_MONEY"), nullptr);
    EXPECT_EQ(CreateCustomFieldRow(host.A, &host, 0, "RC_TEXT"), nullptr);
    EXPECT_EQ(host.A->GetRowCount(), 0);
}

TEST_F(CustomFields, EachDataTypeGivesItsRowClassHiddenWithItsRights)
{
    struct Case {
        const char *key;
        const char *className;
        // The expected rights: the bit numbers for custom reading and writing, then the secure
        // read and write bytes. Level 0 gives 20, 20, 7 and 0; level 3 of RC_MONEY gives 2, 12, 29
        // and 31.
        int readBit, writeBit, read2, write4;
    };
    const Case cases[] = {
        {"RC_TEXT", "TQelInspectorTextRow", 20, 20, 7, 0},
        {"RC_MONEY", "TQelInspectorTextCurrencyRow", 2, 12, 29, 31},
        {"RC_DATE", "TQelInspectorTextDateRow", 20, 20, 7, 0},
        {"RC_COUNT", "TQelInspectorTextSpinRow", 20, 20, 7, 0},
        {"RC_STATUS", "TQelInspectorDataFieldRow", 20, 20, 7, 0},
        {"RC_FLAG", "TQelInspectorTextCheckRow", 20, 20, 7, 0},
        {"RC_GROUP", "TQelInspectorTextRow", 20, 20, 7, 0},
    };
    for (const Case &c : cases) {
        TdxInspectorRow *row = CreateCustomFieldRow(host.A, &host, storekinds::pmeRESOURCE, c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_STREQ(row->metaObject()->className(), c.className) << c.key;
        EXPECT_EQ(row->Name(), QString("RowCust") + c.key);
        // A row made this way starts hidden. CreateCustomFieldRowFor with true as its last
        // argument gives a visible one.
        EXPECT_FALSE(row->Visible()) << c.key;
        EXPECT_TRUE(row->IsCustom());
        EXPECT_EQ(keyOf(row), c.key);
        IQelInspectorRow *intf = InspectorRowInterface(row);
        EXPECT_EQ(intf->GetCustomReadBit(), c.readBit) << c.key;
        EXPECT_EQ(intf->GetCustomWriteBit(), c.writeBit) << c.key;
        EXPECT_EQ(intf->GetSecureReadByte2(), c.read2) << c.key;
        EXPECT_EQ(intf->GetSecureWriteByte4(), c.write4) << c.key;
        // The row must also be reachable through the host by its name, "RowCust" followed by the
        // key.
        EXPECT_EQ(host.FindCustomInspRow(row->Name()), row);
    }
    EXPECT_TRUE(host.A->RowByName("RowCustRC_GROUP")->IsGroup);
    EXPECT_EQ(host.A->RowByName("RowCustRC_GROUP")->GroupIndex, 2);
    EXPECT_EQ(host.A->RowByName("RowCustRC_TEXT")->MaxLength, 399);
    EXPECT_EQ(host.A->RowByName("RowCustRC_TEXT")->Text(), "none");
    // The spin row's upper limit is the largest 32-bit signed integer, held as a double.
    EXPECT_EQ(static_cast<TQelInspectorTextSpinRow *>(host.A->RowByName("RowCustRC_COUNT"))->MaxValue,
              2147483647.0);
    // RC_STATUS uses data-field type 7, so its items are E1 and E2; the row that introduces the
    // type is not an item.
    EXPECT_EQ(static_cast<TQelInspectorDataFieldRow *>(host.A->RowByName("RowCustRC_STATUS"))->Items.size(),
              2);
    // Three requests that give null: a data type without a row class, an element kind without
    // definitions, and no host.
    EXPECT_EQ(CreateCustomFieldRow(host.A, &host, storekinds::pmeRESOURCE, "RC_ODD"), nullptr);
    EXPECT_EQ(CreateCustomFieldRow(host.A, &host, storekinds::pmeQUEUE, "RC_TEXT"), nullptr);
    EXPECT_EQ(CreateCustomFieldRow(host.A, nullptr, 0, "RC_TEXT"), nullptr);
}

// A row is unique for its field within the host, not within one inspector. Asking for it again
// returns the same pointer, and asking for another inspector moves the row there.
TEST_F(CustomFields, TheSameFieldGivesTheSameRowAndASecondInspectorTakesItOver)
{
    TdxInspectorRow *first = CreateCustomFieldRow(host.A, &host, 0, "RC_TEXT");
    EXPECT_EQ(CreateCustomFieldRow(host.A, &host, 0, "RC_TEXT"), first);
    EXPECT_EQ(host.A->GetRowCount(), 1);
    EXPECT_EQ(CreateCustomFieldRowFor(host.B, &host, FindCustomFieldByKey("RC_TEXT"), true), first);
    EXPECT_EQ(first->Inspector(), host.B);
    // The row was moved, not copied, so inspector A is left with none.
    EXPECT_EQ(host.A->GetRowCount(), 0);
    TdxInspectorRow *money = CreateCustomFieldRowFor(host.B, &host, FindCustomFieldByKey("RC_MONEY"), true);
    EXPECT_TRUE(money->Visible());
    EXPECT_EQ(static_cast<TQelInspectorTextCurrencyRow *>(money)->DisplayFormat, ",0.00;-,0.00");
}

TEST_F(CustomFields, DataFieldRowsTakeTheEntriesThatShareABitWithTheirClearance)
{
    TQelInspectorDataFieldRow row;
    row.QelDataFieldType = 7;
    LoadCustomFieldDataFieldItems(&row);
    // With no clearance set nothing is filtered, and both entries are offered.
    EXPECT_EQ(row.Items.size(), 2);
    row.SetClearanceID(2);
    EXPECT_TRUE(row.Items.isEmpty()); // a changed clearance empties the items
    LoadCustomFieldDataFieldItems(&row);
    // Clearance 2 is compared bit by bit: 2 & 1 is 0 and drops E1, 2 & 2 is 2 and keeps E2.
    ASSERT_EQ(row.ItemObjects.size(), 1);
    EXPECT_EQ(row.ItemObjects.first().second->Key, "E2");
    row.QelDataFieldType = 0;
    // The items are emptied by hand so that the check sees only what loading adds for type 0,
    // which is nothing.
    row.ClearItems();
    LoadCustomFieldDataFieldItems(&row);
    EXPECT_TRUE(row.Items.isEmpty());
}

// Follows a value from its default through an edit and the store back into the row, once with a
// decimal point and once with a decimal comma.
TEST_F(CustomFields, CustomValuesShowTheirDefaultThenRoundTripThroughTheStoreInBothLocales)
{
    for (const bool comma : {false, true}) {
        TQelInspectorHostForTests local;
        TQelInspector *inspector = local.A;
        inspector->QelBroker = storekinds::pebRESOURCE;
        // Each pass writes to another element. The second pass therefore starts without stored
        // values and sees the defaults again.
        inspector->Uid = comma ? plainId : adminId;
        inspector->AutoSubmit = true;
        inspector->FormatSettings = comma ? testsupport::commaLocale() : testsupport::dotLocale();
        auto *text = CreateCustomFieldRowFor(inspector, &local, FindCustomFieldByKey("RC_TEXT"), true);
        auto *money = CreateCustomFieldRowFor(inspector, &local, FindCustomFieldByKey("RC_MONEY"), true);
        auto *flag = CreateCustomFieldRowFor(inspector, &local, FindCustomFieldByKey("RC_FLAG"), true);
        inspector->LoadElement(nullptr, true, Variant());
        EXPECT_EQ(text->Text(), "none"); // no value stored: the default
        EXPECT_EQ(money->Text(), "0");

        // Stands in for a user finishing an edit: SetText changes only what the row shows, and the
        // OnEdited call is what leads to the submit. The submit error is checked after each edit
        // so that a failure names its value.
        const auto edit = [&](TdxInspectorRow *row, const QString &value) {
            row->SetText(value);
            inspector->TCustomdxInspector::OnEdited(inspector, row->Node(), row);
            EXPECT_EQ(inspector->LastSubmitError(), 0) << qPrintable(value);
        };
        edit(text, "first");
        edit(text, "second"); // the same value again, no second insert
        // Both spellings mean the same number and must be stored as 1234.5, without grouping and
        // with a point, whatever the locale.
        edit(money, comma ? "1.234,5" : "1,234.5");
        edit(flag, "Y");

        // Reads the store directly, past the inspector, as "key=value" texts. RC_TEXT was written
        // twice and must appear once, with the later value.
        const QStringList stored = BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &store) {
            QStringList values;
            for (const RowPtr &r : store.customFieldValues(inspector->Uid))
                values << r->value("FIELD_ID") + "=" + r->value("FIELD_VALUE");
            return values;
        });
        EXPECT_EQ(stored, (QStringList{"RC_TEXT=second", "RC_MONEY=1234.5", "RC_FLAG=Y"})) << comma;

        // The rows are blanked first, so the texts seen after the load can only have come from the
        // load.
        text->SetText(QString());
        money->SetText(QString());
        inspector->LoadElement(nullptr, true, Variant());
        EXPECT_EQ(text->Text(), "second");
        // A stored number comes back with the locale's decimal separator but without the grouping
        // that was typed.
        EXPECT_EQ(money->Text(), comma ? "1234,5" : "1234.5");
        EXPECT_EQ(flag->Text(), "Y");
    }
}

// RC_MONEY has level 3, so its own bits in word 22 decide what the user sees: hidden without them,
// read-only with bit 2, editable with bit 12. The element is loaded again after each change
// because the rights are applied on loading.
TEST_F(CustomFields, ALevelledFieldNeedsItsCustomFieldBits)
{
    TQelInspector *inspector = host.A;
    inspector->QelBroker = storekinds::pebRESOURCE;
    inspector->Uid = adminId;
    auto *money = CreateCustomFieldRowFor(inspector, &host, FindCustomFieldByKey("RC_MONEY"), true);
    TSecurityObject rights; // the default words grant the default bytes, not the NONE ones
    inspector->LoadElement(&rights, true, Variant());
    EXPECT_FALSE(money->Visible());
    rights.SetWord(22, 1u << 2);
    inspector->LoadElement(&rights, true, Variant());
    EXPECT_TRUE(money->Visible());
    EXPECT_TRUE(money->ReadOnly());
    rights.SetWord(22, 1u << 12);
    inspector->LoadElement(&rights, true, Variant());
    EXPECT_TRUE(money->Visible());
    EXPECT_FALSE(money->ReadOnly());
}
