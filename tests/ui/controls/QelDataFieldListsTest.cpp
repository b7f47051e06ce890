/*
 * Checks how rows are turned into the cached data field lists and how the combo box shows and
 * filters them. Rows with level 1 open a list and rows with level 2 add entries to it, so their
 * order matters. The lists are shared by the whole process, and tests that fill them free them
 * again. The combo box test reads the same cache, which therefore has to be filled before
 * LoadItems.
 */
#include <gtest/gtest.h>

#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelDataFieldLists.h"

namespace
{

// Hands the rows over one at a time through the callback, which returns false when they run out.
// The counter is captured by reference, so each call continues where the last one stopped.
TQelDataFieldFillReport Fill(const QList<TQelDataFieldRow> &rows)
{
    int next = 0;
    return FillDataFieldLists([&](TQelDataFieldRow &row) {
        if (next >= rows.size())
            return false;
        row = rows[next++];
        return true;
    });
}

// Takes only the display texts, in list order, so a test can compare content and order at once.
QStringList Texts(const TQelDataFieldEntries &entries)
{
    QStringList texts;
    for (const auto &line : entries)
        texts << line.first;
    return texts;
}

// Two ordinary types, a per-element header between them, a description-keeping type and the
// rows the fill must drop or report.
const QList<TQelDataFieldRow> kRows = {
    {"1", "7", "700", "Status", "", "", ""},
    {"2", "7", "E2", "open-name", "Open", "6", "B1"},
    {"2", "7", "E1", "closed-name", "Closed", "8", ""},
    {"2", "7", "E3", "nameless", "", "", ""},                 // no description: dropped
    {"2", "7", "2147483645", "reserved", "Reserved", "", ""}, // reserved id: dropped
    {"2", "7", "E4", "bad", "Bad flag", "x1", ""},            // not an integer: skipped, reported
    {"1", "344", "A1", "Per element", "", "", ""},
    {"2", "344", "P1", "Alpha", "ignored", "", ""},
    {"3", "7", "Z", "other level", "Other", "", ""}, // ignored
    {"1", "261", "2610", "Kept", "", "", ""},
    {"2", "261", "K1", "kept-name", "", "", ""}, // empty description kept for a keeping type
    {"1", "283", "2830", "Also kept", "", "", ""},
    {"2", "283", "K2", "k2", "", "1", ""},
    {"1", "7", "701", "Status again", "", "", ""},
    {"2", "7", "E9", "n", "Second list", "", ""},
};

// Fills the shared cache before each test and frees it afterwards, so no test sees the lists of
// another.
class DataFieldCache : public ::testing::Test
{
protected:
    void SetUp() override { report = Fill(kRows); }
    void TearDown() override { FreeLookupLists(); }
    TQelDataFieldFillReport report;
};

TEST_F(DataFieldCache, FillRules)
{
    // Rows counts what was read, including the rows that were dropped or ignored. The row numbers
    // in Skipped start at 1: the bad flag is in the sixth row.
    EXPECT_EQ(report.Rows, kRows.size());
    ASSERT_EQ(report.Skipped.size(), 1);
    EXPECT_EQ(report.Skipped[0].first, 6);
    EXPECT_TRUE(report.Skipped[0].second.contains("x1"));

    // Ordinary type: display is the description; reserved, nameless and bad rows are gone.
    const TQelDataFieldEntries *status = GetDataFieldLookupList("7");
    ASSERT_NE(status, nullptr);
    // The order is that of the rows, not alphabetical: Open comes before Closed.
    EXPECT_EQ(Texts(*status), (QStringList{"Open", "Closed"}));
    const TQelDataFieldObject *open = (*status)[0].second;
    EXPECT_EQ(open->Key, "E2");
    EXPECT_EQ(open->Name, "open-name");
    EXPECT_EQ(open->ConfigFlag, 6);
    EXPECT_EQ(open->BlobId, "B1");
    EXPECT_EQ(open->TypeKey, "7");
    EXPECT_EQ(open->TypeName, "Status");
    // The description has become the display text of the line, so the object itself does not hold
    // it a second time.
    EXPECT_TRUE(open->Description.isEmpty());
    EXPECT_FALSE(open->Flag);

    // Per-element header: keyed by its element id, shows names.
    const TQelDataFieldEntries *perElement = GetDataFieldLookupList("A1");
    ASSERT_NE(perElement, nullptr);
    EXPECT_EQ(Texts(*perElement), QStringList{"Alpha"});
    // The type number of such a header finds nothing; only the element id A1 does.
    EXPECT_EQ(GetDataFieldLookupList("344"), nullptr);

    // Keeping types keep empty displays and their descriptions.
    ASSERT_NE(GetDataFieldLookupList("261"), nullptr);
    // K1 has an empty description and still stays, unlike E3 under type 7. The same holds for K2
    // below, although DataFieldTypeKeepsDescription is expected to be false for 283.
    EXPECT_EQ(GetDataFieldLookupList("261")->size(), 1);
    ASSERT_NE(GetDataFieldLookupList("283"), nullptr);
    EXPECT_EQ(GetDataFieldLookupList("283")->size(), 1);

    // Two headers with one key: the first one's list.
    EXPECT_EQ(status, &DataFieldLookupLists()[0].Entries);
    // Five headers give five lists. The second one with key 7 exists as well, but a lookup by key
    // does not reach it.
    EXPECT_EQ(DataFieldLookupLists().size(), 5);
    EXPECT_EQ(GetDataFieldLookupList("99"), nullptr);
}

TEST_F(DataFieldCache, TypesPutPerElementHeadersFirstAndEntriesByIdAreSortedAndShared)
{
    QStringList types;
    for (const auto &line : DataFieldTypes())
        types << line.first + "=" + line.second->Key;
    EXPECT_EQ(types,
              (QStringList{"Per element=A1", "Status=7", "Kept=261", "Also kept=283", "Status again=7"}));

    // Entries of all lists are merged here, so E9 appears although its list is hidden behind the
    // first one with key 7.
    QStringList ids;
    for (const auto &line : DataFieldEntriesById())
        ids << line.first;
    EXPECT_EQ(ids, (QStringList{"E1", "E2", "E9", "K1", "K2", "P1"}));
    // Compares pointers: E2 sorts to index 1 and must be the very object that stands first in the
    // list of type 7, not a copy.
    EXPECT_EQ(DataFieldEntriesById()[1].second, (*GetDataFieldLookupList("7"))[0].second);
}

TEST(DataFieldLists, KeepsDescriptionForTheTwentyTwoKeysOnly)
{
    int kept = 0;
    // The bool result adds 0 or 1, so the sum is the number of keeping types between 0 and 11000.
    for (int k = 0; k <= 11000; ++k)
        kept += DataFieldTypeKeepsDescription(QString::number(k));
    EXPECT_EQ(kept, 22);
    EXPECT_TRUE(DataFieldTypeKeepsDescription("10014"));
    EXPECT_FALSE(DataFieldTypeKeepsDescription("283"));
    EXPECT_FALSE(DataFieldTypeKeepsDescription("279"));
    EXPECT_FALSE(DataFieldTypeKeepsDescription(""));
}

TEST(DataFieldLists, EmptyBeforeTheFillAndAfterFreeing)
{
    // This test does not use the fixture, so it makes its own empty start and also shows that
    // freeing lists that are not filled is allowed.
    FreeLookupLists();
    EXPECT_EQ(GetDataFieldLookupList("7"), nullptr);
    Fill(kRows);
    EXPECT_NE(GetDataFieldLookupList("7"), nullptr);
    FreeLookupLists();
    EXPECT_EQ(GetDataFieldLookupList("7"), nullptr);
    EXPECT_TRUE(DataFieldTypes().isEmpty());
    EXPECT_TRUE(DataFieldEntriesById().isEmpty());
}

TEST_F(DataFieldCache, ComboLoadsByTypeFiltersByClearanceAndSelectsByExactKey)
{
    TQelDataFieldComboBox combo;
    EXPECT_EQ(combo.Style(), csDropDownList);
    EXPECT_EQ(combo.SecureReadByte2, soB2_NonSecureData);
    combo.LoadItems(); // pdfNONE: nothing
    EXPECT_EQ(combo.count(), 0);

    combo.QelDataFieldType = TQelDataFieldType(7);
    combo.LoadItems();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "Closed");

    struct Case {
        const char *name;
        qint32 clearance;
        QStringList shown;
    };
    // The clearance is tested as a bit mask against ConfigFlag, which is 6 for Open and 8 for
    // Closed. 4 & 6 is 4, so Open shows; 4 & 8 is 0, so Closed does not. Zero switches the filter
    // off.
    const Case cases[] = {
        {"no filter", 0, {"Open", "Closed"}},
        {"4 shares a bit with 6 only", 4, {"Open"}},
        {"8 shares a bit with 8 only", 8, {"Closed"}},
        {"1 shares none", 1, {}},
    };
    for (const Case &c : cases) {
        combo.ClearanceID = c.clearance;
        // The same box is loaded again for each case, so a load has to replace the old items and
        // not append to them.
        combo.LoadItems();
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i)
            shown << combo.itemText(i);
        EXPECT_EQ(shown, c.shown) << c.name;
    }

    combo.ClearanceID = 0;
    combo.LoadItems();
    combo.SelectByKey("E1");
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.GetSelectedKey(), "E1");
    // A key that is not found keeps the present selection, so index 1 stays and is not reset to
    // -1.
    combo.SelectByKey("e2"); // other letter case: nothing new
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.SelectByKey("nope");
    EXPECT_EQ(combo.GetSelectedKey(), "E1");
    combo.SetItemIndex(-1);
    EXPECT_TRUE(combo.GetSelectedKey().isEmpty());

    // A type without list leaves the box empty.
    combo.QelDataFieldType = TQelDataFieldType(8);
    // Two items are still in the box from the load before. The count of 0 shows that a type
    // without a list also clears it.
    combo.LoadItems();
    EXPECT_EQ(combo.count(), 0);
}

} // namespace
