// The tree list's attribute and custom-field pages: the group lists, the dynamic columns their items
// create, their rights, their freeing, and the customize form driving them with custom fields read
// from the store.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/QelCustomFields.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/LookupListFixtures.h"
#include "treelist/QelTreeList.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Builds the list row from which CreateGroupColumn makes a column. The key is the prefix plus the
// uid, so an empty uid leaves the bare "ELEMENT_ID_". The caller owns the row. The image number 7
// comes back in the checks as the header image of attribute columns.
std::unique_ptr<TCustomListBoxItemData> item(int type, int kind, const QString &uid = "U1",
                                             int dataFieldType = 0)
{
    auto data = std::make_unique<TCustomListBoxItemData>();
    data->Key = "ELEMENT_ID_" + uid;
    data->Caption = "Caption " + uid;
    data->ElementType = quint16(type);
    data->Kind = quint8(kind);
    data->DataFieldType = dataFieldType;
    data->HeaderImage = 7;
    return data;
}

// A tree list with two bands and one designed column in each.
struct Tree {
    TQelTreeList tree;
    // The designed columns take indexes 0 and 1, one in each band. The tests count on that: the
    // first dynamic column gets index 2, and a refused one leaves the column count at 2.
    Tree()
    {
        tree.AddBand()->Caption = "First";
        tree.AddBand()->Caption = "Second";
        for (int band = 0; band < 2; ++band) {
            TdxTreeListColumn *c = tree.CreateColumn();
            c->SetName("Designed" + QString::number(band));
            c->Caption = c->Name();
            c->SetBandIndex(band);
        }
    }
    // Runs the real creation and turns its index into a column, or into nullptr when the index is
    // negative. The row data is destroyed on return, so whatever the tests read later must already
    // have been taken over by the column.
    TdxTreeListColumn *create(int type, int kind, const QString &uid = "U1", int dataFieldType = 0)
    {
        auto data = item(type, kind, uid, dataFieldType);
        const int index = tree.CreateGroupColumn(data.get());
        return index >= 0 ? tree.Columns(index) : nullptr;
    }
};

// The rights are a separate class that the column classes also derive from, so a checked cast is
// needed to reach them. It gives nullptr for a null column or for a column without rights.
const TQelColumnKeyRights *rightsOf(const TdxTreeListColumn *c)
{
    return dynamic_cast<const TQelColumnKeyRights *>(c);
}

} // namespace

TEST(QelTreeListCustomize, GroupsFollowTheTwoSwitches)
{
    struct Case {
        bool attributes, customFields;
        QStringList names;
    };
    const Case cases[] = {{false, false, {}},
                          {true, false, {"Attributes"}},
                          {false, true, {"Custom Fields"}},
                          {true, true, {"Attributes", "Custom Fields"}}};
    for (const Case &c : cases) {
        Tree t;
        t.tree.ShowHeaderAttribute = c.attributes;
        t.tree.ShowHeaderCustomField = c.customFields;
        // The list starts with a stale "Old" entry. The call has to replace it rather than append
        // to it, and with both switches off it has to empty the optional itself, not just the
        // vector inside.
        std::optional<std::vector<TdxCustomizeGroup>> groups =
            std::vector<TdxCustomizeGroup>{{"Old", nullptr}};
        t.tree.GetCustomizeGroups(groups);
        const std::string row = std::to_string(c.attributes) + std::to_string(c.customFields);
        EXPECT_EQ(groups.has_value(), !c.names.isEmpty()) << row;
        QStringList names;
        for (const TdxCustomizeGroup &g : groups ? *groups : std::vector<TdxCustomizeGroup>{})
            names << g.Name;
        EXPECT_EQ(names, c.names) << row;
        EXPECT_EQ(t.tree.AttributeListBox() != nullptr, c.attributes) << row;
        EXPECT_EQ(t.tree.CustomFieldListBox() != nullptr, c.customFields) << row;
        if (c.attributes) {
            EXPECT_EQ(groups->front().ListBox, t.tree.AttributeListBox()) << row;
            // At this point no widget owns the list box. The customize form puts it on a page
            // later, and until then the tree list has to free it, which the CustomizeFormClosed
            // call below checks.
            EXPECT_EQ(t.tree.AttributeListBox()->parentWidget(), nullptr) << row;
            EXPECT_FALSE(t.tree.AttributeListBox()->isSortingEnabled()) << row;
        }
        // The same lists on the next call, freed when the form closes.
        QPointer<QListWidget> first = t.tree.CustomFieldListBox();
        // The second call must hand out the same boxes, not build new ones. With the custom-field
        // switch off, both sides of the comparison are null, so the check holds there as well.
        t.tree.GetCustomizeGroups(groups);
        EXPECT_EQ(t.tree.CustomFieldListBox(), first.data()) << row;
        t.tree.CustomizeFormClosed();
        EXPECT_EQ(t.tree.AttributeListBox(), nullptr) << row;
        EXPECT_TRUE(first.isNull()) << row;

        // Neither switch: the form keeps its two pages.
        t.tree.ColumnsCustomizing();
        // The form has two pages of its own and gains one for each group: 2 pages with no switch
        // on, 3 with one and 4 with both. The lists freed just above are created afresh for this.
        EXPECT_EQ(t.tree.CustomizeForm()->PageControl()->count(), 2 + c.names.size()) << row;
        t.tree.EndColumnsCustomizing();
    }
}

TEST(QelTreeListCustomize, ColumnClassAndSettingsByTypeAndKind)
{
    struct Case {
        int type;
        int kind;
        const char *className; // nullptr: no column
    };
    // Kind picks the class, but differently for the two families. For custom fields the top bit is
    // masked off, so 130 (128 + 2) is read as 2 and gives a date column. Attributes take the value
    // as it is, so 130 is unknown and gives none. Kind 4 is a data-field column for custom fields
    // and a spin column for attributes.
    const Case cases[] = {
        {pmeCUSTOM_FIELD, 0, "QelTreelistColumn"},
        {pmeCUSTOM_FIELD, 1, "QelTreeListCurrencyColumn"},
        {pmeCUSTOM_FIELD, 2, "QelTreeListDateColumn"},
        {pmeCUSTOM_FIELD, 130, "QelTreeListDateColumn"}, // only the lower 7 bits count
        {pmeCUSTOM_FIELD, 3, "QelTreeListCurrencyColumn"},
        {pmeCUSTOM_FIELD, 4, "QelTreeListDataFieldColumn"},
        {pmeCUSTOM_FIELD, 5, "QelTreeListCheckColumn"},
        {pmeCUSTOM_FIELD, 6, nullptr},
        {pmeSYSTEM_ATTRIBUTE, 0, "QelTreelistColumn"},
        {pmeCLASSIFICATION, 1, "QelTreelistColumn"},
        {pmeSINGLEATTRIBUTE, 2, "QelTreeListDateColumn"},
        {pmeSINGLECLASSIFICATION, 3, "QelTreeListCurrencyColumn"},
        {pmeSYSTEM_ATTRIBUTE, 4, "QelTreeListSpinColumn"},
        {pmeSYSTEM_ATTRIBUTE, 5, "QelTreeListSpinColumn"},
        {pmeSYSTEM_ATTRIBUTE, 6, nullptr},
        {pmeSYSTEM_ATTRIBUTE, 130, nullptr},
        {pmePROJECT, 0, nullptr},
    };
    for (const Case &c : cases) {
        Tree t;
        const std::string row = std::to_string(c.type) + "/" + std::to_string(c.kind);
        TdxTreeListColumn *column = t.create(c.type, c.kind);
        if (!c.className) {
            EXPECT_EQ(column, nullptr) << row;
            // A refused row must leave nothing behind, so the count is still that of the two
            // designed columns.
            EXPECT_EQ(t.tree.ColumnCount(), 2) << row;
            continue;
        }
        ASSERT_NE(column, nullptr) << row;
        EXPECT_EQ(column->ClassName(), c.className) << row;
        EXPECT_EQ(column->Index(), 2) << row;
        // The item's key serves both as the column name and as its rights key. Later lookups by
        // name, such as ColumnByName in the customize form test, depend on this.
        EXPECT_EQ(column->Name(), "ELEMENT_ID_U1") << row;
        EXPECT_EQ(rightsOf(column)->QelKey, "ELEMENT_ID_U1") << row;
        EXPECT_EQ(column->Caption, "Caption U1") << row;
        EXPECT_TRUE(column->ReadOnly) << row;
        EXPECT_EQ(column->Width(), 100) << row;
        EXPECT_EQ(column->QelBandIndex, 0) << row;
        EXPECT_EQ(column->RowIndex, 0) << row;
        // A new column starts hidden and in band 0. It appears when it is dropped on the header or
        // when SetVisible is called, so creating one does not change what the user sees.
        EXPECT_FALSE(column->Visible()) << row;
        EXPECT_TRUE(column->DynamicColumn) << row;
        const bool custom = c.type == pmeCUSTOM_FIELD;
        EXPECT_EQ(rightsOf(column)->QelCustomFieldColumn, custom) << row;
        EXPECT_EQ(rightsOf(column)->QelAttributeColumn, !custom) << row;
        // The two flags above decide the page: custom-field columns belong to "tsCustomFields" and
        // attribute columns to "tsAttributes". The form turns to that page when the column's
        // header is dragged.
        EXPECT_TRUE(t.tree.IsGroupColumn(column->Index())) << row;
        QString page;
        t.tree.GetColumnGroupPage(column->Index(), page);
        EXPECT_EQ(page, custom ? "tsCustomFields" : "tsAttributes") << row;
        // The item's image 7 is passed on for attributes alone; a custom-field column gets -1,
        // although its item carries the same 7.
        EXPECT_EQ(column->HeaderImageIndex(), custom ? -1 : 7) << row;
        // Without UseSecurity the rights bytes stay the class's.
        EXPECT_EQ(rightsOf(column)->SecureReadByte2, soB2_NonSecureData) << row;
    }

    // Further settings of the classes.
    Tree t;
    // One tree takes all the columns from here on, so every one needs its own uid. A repeated key
    // would return the earlier column, whatever kind was asked for.
    auto *text = qobject_cast<QelTreelistColumn *>(t.create(pmeCUSTOM_FIELD, 0, "T"));
    EXPECT_EQ(text->EditLimit, 240);
    EXPECT_EQ(text->Hint, "Caption T");
    EXPECT_TRUE(text->BoldBestFit);
    auto *money = qobject_cast<QelTreeListCurrencyColumn *>(t.create(pmeCUSTOM_FIELD, 1, "M"));
    EXPECT_EQ(money->MaxValue, 9999999999999.99);
    EXPECT_TRUE(money->Alignment & Qt::AlignRight);
    EXPECT_TRUE(money->HeaderAlignment & Qt::AlignRight);
    // The decimals of the money column are kept for comparison. They must differ from 0, or the 0
    // expected of the whole-number column would be no more than the class's default.
    const int places = money->DecimalPlaces;
    auto *whole = qobject_cast<QelTreeListCurrencyColumn *>(t.create(pmeCUSTOM_FIELD, 3, "W"));
    EXPECT_EQ(whole->DecimalPlaces, 0);
    EXPECT_NE(places, 0);
    auto *flag = qobject_cast<QelTreeListCheckColumn *>(t.create(pmeCUSTOM_FIELD, 5, "F"));
    EXPECT_EQ(flag->ValueChecked, "Y");
    EXPECT_EQ(flag->ValueUnchecked, "N");
    EXPECT_TRUE(flag->DisableFilter());
    auto *spin = qobject_cast<QelTreeListSpinColumn *>(t.create(pmeSINGLEATTRIBUTE, 4, "S"));
    EXPECT_EQ(spin->Increment, 0.01);
    EXPECT_EQ(spin->ValueType, svtFloat);
    EXPECT_TRUE(spin->Alignment & Qt::AlignRight);
    auto *attr = qobject_cast<QelTreelistColumn *>(t.create(pmeSYSTEM_ATTRIBUTE, 1, "A"));
    EXPECT_FALSE(attr->DisableCustomizing);
    EXPECT_EQ(attr->EditLimit, 240);

    // Data-field columns: the handler when assigned, else the cached list of the type.
    testsupport::FillLookupLists({{"1", "7", "700", "Status", "", "", ""},
                                  {"2", "7", "E1", "open", "Open", "1", ""},
                                  {"2", "7", "E2", "closed", "Closed", "2", ""}});
    // The data-field type 7 is the link to the lookup rows. Of the three rows filled in above, the
    // two that begin with "2" and carry type 7 become the items; the row that begins with "1"
    // describes the type itself.
    auto *cached = qobject_cast<QelTreeListDataFieldColumn *>(t.create(pmeCUSTOM_FIELD, 4, "D1", 7));
    EXPECT_EQ(cached->QelDataFieldType(), 7);
    EXPECT_EQ(cached->Items.size(), 2);
    int handled = 0;
    // The handler records the type and loads nothing. The new column's empty list therefore shows
    // that an assigned handler replaces the cached list, even though the cache still holds two
    // items for type 7.
    t.tree.OverrideDataFieldLoad = [&](QObject *, TdxTreeListColumn *, int type) { handled = type; };
    auto *overridden = qobject_cast<QelTreeListDataFieldColumn *>(t.create(pmeCUSTOM_FIELD, 4, "D2", 7));
    EXPECT_EQ(handled, 7);
    EXPECT_TRUE(overridden->Items.isEmpty());
    handled = 0;
    t.create(pmeCUSTOM_FIELD, 4, "D3", 0); // no type: nothing to load
    EXPECT_EQ(handled, 0);
    // The lookup lists were filled outside the tree, so they do not go away with it and have to be
    // freed here.
    FreeLookupLists();
}

TEST(QelTreeListCustomize, KeysThatWouldBreakALayoutSectionCreateNoColumn)
{
    // Line breaks and the other control characters, brackets, and a key without uid.
    const char *uids[] = {"a\nb", "a\rb", "[x", "x]", "a\x01", "tab\tname", ""};
    for (const char *uid : uids) {
        // A new tree for each uid keeps the rows apart: had one bad key been accepted, its column
        // would not spoil the count for the next.
        Tree t;
        EXPECT_EQ(t.create(pmeCUSTOM_FIELD, 0, QString::fromLatin1(uid)), nullptr) << uid;
        EXPECT_EQ(t.tree.ColumnCount(), 2) << uid;
    }
    // These two separators, U+2028 and U+2029, lie outside Latin-1 and cannot stand in the char
    // array above, so they are appended as QChar.
    for (QChar separator : {QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
        Tree t;
        EXPECT_EQ(t.create(pmeSYSTEM_ATTRIBUTE, 0, QString("a") + separator), nullptr);
    }
    Tree t;
    // No item at all is answered with -1, the same negative index that create turns into nullptr
    // for a bad key.
    EXPECT_EQ(t.tree.CreateGroupColumn(nullptr), -1);
    // The same key twice gives the one column; a designed column of that name is not taken.
    TdxTreeListColumn *first = t.create(pmeCUSTOM_FIELD, 0, "K");
    // The second request asks for a currency column, but the key decides: the existing text column
    // comes back unchanged and the count stays at 3, two designed columns and one dynamic.
    EXPECT_EQ(t.create(pmeCUSTOM_FIELD, 1, "K"), first);
    EXPECT_EQ(t.tree.ColumnCount(), 3);
    t.tree.Columns(0)->SetName("ELEMENT_ID_Designed");
    // The name is taken by a column that is not dynamic. Handing that one out would treat a
    // designed column as a group column, and a second column of the same name would be ambiguous,
    // so nothing is created.
    EXPECT_EQ(t.create(pmeCUSTOM_FIELD, 0, "Designed"), nullptr);
}

TEST(QelTreeListCustomize, RightsFromTheCustomFieldDefinitionAndForAttributes)
{
    // The definitions are held in folders, each a key with its fields. One folder is enough here,
    // because the lookup by field key does not name a folder.
    std::vector<std::pair<QString, TQelCustomFieldHolder>> folders(1);
    folders[0].first = "FOLDER";
    for (auto [key, level] :
         {std::pair{"L0", 0}, {"L1", 1}, {"L3", 3}, {"L10", 10}, {"L11", 11}, {"LN", -2}}) {
        auto field = std::make_unique<TQelCustomFieldData>();
        field->Key = key;
        field->SecurityLevel = level;
        folders[0].second.push_back(std::move(field));
    }
    SetCustomFieldDefinitions(std::move(folders));
    // The definitions outlive the trees, and a failing ASSERT leaves the test early, so a scope
    // guard frees them on every way out.
    const auto freeDefinitions = qScopeGuard([] { FreeCustomFieldDefinitions(); });

    struct Case {
        const char *uid;
        bool secured; // the two NONE bytes set
        int bit;
    };
    // Levels 1 to 10 map to bit level - 1: level 1 gives 0, 3 gives 2 and 10 gives 9. Levels 11
    // and -2 lie outside that range; they still close the two NONE bytes but keep the default bit
    // 20. Level 0 and an unknown field leave the column unsecured.
    const Case cases[] = {{"L0", false, 20}, {"L1", true, 0},  {"L3", true, 2},       {"L10", true, 9},
                          {"L11", true, 20}, {"LN", true, 20}, {"MISSING", false, 20}};
    for (const Case &c : cases) {
        Tree t;
        // The switch must be on before the column is created, because the rights are worked out at
        // creation.
        t.tree.UseSecurity = true;
        const TQelColumnKeyRights *r = rightsOf(t.create(pmeCUSTOM_FIELD, 1, c.uid));
        ASSERT_NE(r, nullptr) << c.uid;
        EXPECT_EQ(r->SecureReadByte2, c.secured ? soB2_NONE : soB2_NonSecureData) << c.uid;
        EXPECT_EQ(r->SecureWriteByte4, c.secured ? soB4_NONE : soB4_NonSecureData) << c.uid;
        EXPECT_EQ(r->ExtraSecureByte1, c.bit) << c.uid;
    }
    // "ELEMENT_ID_" anywhere in the key is removed before the lookup.
    Tree t;
    t.tree.UseSecurity = true;
    // The full key is "ELEMENT_ID_L3ELEMENT_ID_". With both occurrences removed "L3" remains,
    // whose level 3 gives bit 2. Cutting off just the prefix would find no field and leave the bit
    // at 20.
    EXPECT_EQ(rightsOf(t.create(pmeCUSTOM_FIELD, 0, "L3ELEMENT_ID_"))->ExtraSecureByte1, 2);
    // Without UseSecurity the definition is not consulted.
    t.tree.UseSecurity = false;
    EXPECT_EQ(rightsOf(t.create(pmeCUSTOM_FIELD, 0, "L1"))->ExtraSecureByte1, 20);

    t.tree.UseSecurity = true;
    // Attributes have no definition to look up. They all get the same attribute read right in byte
    // 5, while the bytes used for custom fields are closed with NONE.
    const TQelColumnKeyRights *attribute = rightsOf(t.create(pmeCLASSIFICATION, 0, "A"));
    EXPECT_EQ(attribute->SecureReadByte5, soB5_ATTRIBUTES_VEIW_SEC);
    EXPECT_EQ(attribute->SecureReadByte2, soB2_NONE);
    EXPECT_EQ(attribute->SecureWriteByte4, soB4_NONE);
}

TEST(QelTreeListCustomize, OnlyDynamicColumnsAreFreed)
{
    Tree t;
    t.create(pmeCUSTOM_FIELD, 0, "A");
    t.create(pmeCUSTOM_FIELD, 0, "B")->SetBandIndex(1);
    t.create(pmeSYSTEM_ATTRIBUTE, 0, "C")->SetBandIndex(1);
    // Two designed columns plus A in band 0 and B and C in band 1. The steps below take columns
    // away from this set one rule at a time.
    ASSERT_EQ(t.tree.ColumnCount(), 5);
    auto names = [&] {
        QStringList list;
        for (int i = 0; i < t.tree.ColumnCount(); ++i)
            list << t.tree.Columns(i)->Name();
        return list;
    };
    t.tree.RemoveGroupColumn(0); // a designed column stays
    t.tree.RemoveGroupColumn(99);
    EXPECT_EQ(t.tree.ColumnCount(), 5);
    EXPECT_FALSE(t.tree.IsGroupColumn(0));
    // The page name is an output that must also be written for a column without a page, so that a
    // caller who reuses the string does not read an old value.
    QString page = "stale";
    t.tree.GetColumnGroupPage(0, page);
    EXPECT_TRUE(page.isEmpty());

    // Band 1 holds Designed1, B and C. The last two go, Designed1 stays, and A is untouched
    // because it is in band 0. A moves up to index 2, which is the index the next removal uses.
    t.tree.BandHiddenByDrag(1); // the band's dynamic columns, not its designed one
    EXPECT_EQ(names(), QStringList({"Designed0", "Designed1", "ELEMENT_ID_A"}));
    t.tree.RemoveGroupColumn(2);
    EXPECT_EQ(names(), QStringList({"Designed0", "Designed1"}));
    t.create(pmeCUSTOM_FIELD, 0, "D");
    t.create(pmeCUSTOM_FIELD, 0, "E");
    // The index -1 stands for every dynamic column at once, so D and E both go. Compare 99 above,
    // which is out of range and removes nothing.
    t.tree.RemoveGroupColumn(-1);
    EXPECT_EQ(names(), QStringList({"Designed0", "Designed1"}));
}

// The customize form, the tree list and custom fields read from the store, joined.
class QelTreeListCustomizeForm : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        // The fields go into the store in one transaction and before the definitions are loaded,
        // as the load below reads them from there and must find three.
        BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
            store.begin();
            const QString folder = QStringLiteral("SC_RESOURCE_CUSTOM_FIELD_FOLDER_");
            store.addCustomField({folder, "RC_TEXT", "Remark", "", 0, 0, 0, 0, 1, false});
            // The 1 after the first 0 is the data type and the 3 behind it the security level.
            // They are why the test below expects a currency column guarded by bit 2.
            store.addCustomField({folder, "RC_MONEY", "Budget", "0", 0, 1, 3, 0, 1, false});
            store.addCustomField({folder, "RC_FLAG", "Flag", "N", 0, 5, 0, 0, 1, false});
            store.commitTransaction();
        });
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        ASSERT_EQ(LoadCustomFieldDefinitions(brokerOf(storekinds::pebCUSTOM_FIELDS)), 3);
    }
    void TearDown() override
    {
        // The loaded definitions are not part of the fixture's store or broker, so they are freed
        // separately, before the base class tears those down.
        FreeCustomFieldDefinitions();
        BrokerFixture::TearDown();
    }
};

TEST_F(QelTreeListCustomizeForm, ACustomFieldDraggedFromItsPageBecomesASecuredColumn)
{
    TQelTreeList tree;
    tree.AddBand()->Caption = "First";
    tree.AddBand()->Caption = "Second";
    TdxTreeListColumn *name = tree.CreateColumn();
    name->SetName("Name");
    name->Caption = "Name";
    tree.SetShowBands(true);
    tree.ShowHeaderCustomField = true;
    tree.UseSecurity = true;
    // The page fills the custom-field list from the definitions, marking fields that have a column.
    tree.OnOverrideCustomizeLoadItems = [&](QListWidget *&target) {
        // The handler gets the list box as its plain base class; the cast reaches AddItem, which
        // takes over the row data along with the text.
        auto *list = qobject_cast<TdxGroupCustomizingListBox *>(target);
        for (const char *key : {"RC_TEXT", "RC_MONEY", "RC_FLAG"}) {
            const TQelCustomFieldData *field = FindCustomFieldByKey(QString::fromLatin1(key));
            ASSERT_NE(field, nullptr) << key;
            auto data = std::make_unique<TCustomListBoxItemData>();
            data->Key = "ELEMENT_ID_" + field->Key;
            data->Caption = field->Caption;
            data->ElementType = pmeCUSTOM_FIELD;
            data->Kind = field->DataType;
            data->DataFieldType = field->DataFieldType;
            // The key is also the name a created column gets, so this lookup tells whether the
            // field is already in the tree. -1 and an upright font mean it is not.
            TdxTreeListColumn *existing = tree.ColumnByName(data->Key);
            data->ColumnIndex = existing ? existing->Index() : -1;
            data->Italic = existing != nullptr;
            list->AddItem(field->Caption, std::move(data));
        }
    };
    tree.move(0, 0);
    tree.resize(500, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.ColumnsCustomizing();
    TdxTreeListCustomizeForm *form = tree.CustomizeForm();
    // The tree covers x from 0 to 500, so the form at 600 does not hide the header that the drag
    // has to reach.
    form->move(600, 0);
    form->ShowPage("tsCustomFields");
    TdxHeadersCustomFieldListBox *list = tree.CustomFieldListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(form->PageControl()->currentWidget(), list->parentWidget());
    EXPECT_EQ(form->PageControl()->tabText(2), "  Custom Fields  ");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Budget");
    // Focus going from the tree list into its customize form does not close the form.
    tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    tree.View()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.View()->hasFocus(); }));
    // Closing the form deletes the list box, so both are watched through guarded pointers. The
    // wait below also ends when the list is gone, and the assertion after it then reports the
    // failure instead of using a dead widget.
    QPointer<TdxTreeListCustomizeForm> formAlive = form;
    QPointer<QListWidget> listAlive = list;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listAlive || listAlive->hasFocus(); }));
    ASSERT_TRUE(formAlive && listAlive && formAlive->isVisible());

    // "Budget" dragged onto the header through the drag manager: a currency column behind Name.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    // A drag begins once the mouse has moved farther than the system's drag distance, so the step
    // is that distance plus 4 pixels.
    QTest::mouseMove(list->viewport(), at + QPoint(QApplication::startDragDistance() + 4, 0));
    ASSERT_TRUE(TDragManager::Instance().Dragging());
    QWidget *vp = tree.Header()->viewport();
    // The point lies 20 pixels right of the middle of Name's header, so the drop counts as behind
    // Name. The order check below expects the new column at visible position 1.
    const QPoint drop = tree.mapToGlobal(tree.ColumnHeaderRect(0).center() + QPoint(20, 0));
    TDragManager::Instance().DragMoveOver(vp, drop);
    EXPECT_TRUE(TDragManager::Instance().Accepted());
    TDragManager::Instance().DropOn(vp, drop);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton);
    auto *budget = qobject_cast<QelTreeListCurrencyColumn *>(tree.ColumnByName("ELEMENT_ID_RC_MONEY"));
    ASSERT_NE(budget, nullptr);
    EXPECT_TRUE(budget->Visible());
    // The visible order holds column indexes, not columns, so position 1 is first turned into an
    // index and then into the column.
    EXPECT_EQ(tree.Columns(tree.VisibleColumnOrder().at(1)), budget);
    EXPECT_EQ(budget->Caption, "Budget");
    // Level 3 guards the column with custom-field bit 2 only.
    EXPECT_EQ(budget->SecureReadByte2, soB2_NONE);
    EXPECT_EQ(budget->SecureWriteByte4, soB4_NONE);
    EXPECT_EQ(budget->ExtraSecureByte1, 2);
    // The list was filled again: the row now knows its column.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->ItemData(1)->ColumnIndex, budget->Index());
    EXPECT_TRUE(list->RowFont(1).italic());

    // Dragging Budget's header while the form shows another page turns it to the custom fields;
    // dragged out of the header, the column is freed.
    form->ShowPage("tsBands");
    QWidget *header = tree.Header()->viewport();
    // The header rectangle is in the tree's coordinates, while the mouse events go to the header's
    // viewport, so the point is converted.
    const QPoint from = header->mapFrom(&tree, tree.ColumnHeaderRect(budget->Index()).center());
    const QPoint out = from + QPoint(0, 150);
    QTest::mousePress(header, Qt::LeftButton, {}, from);
    QTest::mouseMove(header, from + QPoint(10, 0));
    EXPECT_EQ(form->PageControl()->currentWidget()->objectName(), "tsCustomFields");
    QTest::mouseMove(header, out);
    QTest::mouseRelease(header, Qt::LeftButton, {}, out);
    EXPECT_EQ(tree.ColumnByName("ELEMENT_ID_RC_MONEY"), nullptr);
    // Only the designed Name column is left. The custom-field list was filled once more, which is
    // why its row has index -1 again.
    EXPECT_EQ(tree.ColumnCount(), 1);
    EXPECT_EQ(list->ItemData(1)->ColumnIndex, -1);
    EXPECT_EQ(form->HeadersList()->count(), 0); // a freed column is no hidden header

    // Closing the form frees the list boxes.
    QPointer<QListWidget> guard = list;
    form->close();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(tree.CustomFieldListBox(), nullptr);
}

TEST(QelTreeListCustomize, ABandDraggedOutOfTheHeaderTakesItsDynamicColumnsAlong)
{
    // The using declaration makes BandHeaderRect callable from the test, which needs the band's
    // position to aim the mouse.
    struct BandTree : TQelTreeList {
        using TQelTreeList::BandHeaderRect;
    } tree;
    tree.AddBand()->Caption = "First";
    tree.AddBand()->Caption = "Second";
    TdxTreeListColumn *kept = tree.CreateColumn();
    kept->SetName("Kept");
    kept->SetBandIndex(1);
    // This column stays in band 0. Together with Kept it makes up the two columns expected at the
    // end.
    tree.CreateColumn()->SetName("Other");
    auto data = item(pmeCUSTOM_FIELD, 0, "X");
    TdxTreeListColumn *dynamic = tree.Columns(tree.CreateGroupColumn(data.get()));
    dynamic->SetBandIndex(1);
    // A dynamic column is created hidden. It is shown here so that the band is dragged with a
    // visible dynamic column in it.
    dynamic->SetVisible(true);
    tree.SetShowBands(true);
    tree.resize(500, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QWidget *bandHeader = tree.findChild<TdxTreeListBandHeader *>();
    ASSERT_NE(bandHeader, nullptr);
    const QPoint from = tree.BandHeaderRect(1).center();
    const QPoint out = from + QPoint(0, 200);
    QTest::mousePress(bandHeader, Qt::LeftButton, {}, from);
    // Two moves are needed: the first starts the drag within the header, the second takes it 200
    // pixels below, where letting go hides the band.
    QTest::mouseMove(bandHeader, from + QPoint(12, 0));
    QTest::mouseMove(bandHeader, out);
    QTest::mouseRelease(bandHeader, Qt::LeftButton, {}, out);
    // The band is hidden, not removed, and its designed column stays in the tree. The dynamic
    // column is freed, unlike a designed one.
    EXPECT_FALSE(tree.Bands(1)->Visible());
    EXPECT_EQ(tree.ColumnByName("ELEMENT_ID_X"), nullptr);
    EXPECT_EQ(tree.ColumnByName("Kept"), kept);
    EXPECT_EQ(tree.ColumnCount(), 2);
}
