// The row cursor's late-bound reads: a column by number and by name answer the same value, member names
// match in any case, and rows read from the store keep their own values where texts repeat.
#include "tests/support/BrokerFixture.h"

namespace
{

class RowCursorRead : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
    }
};

// Equal texts in consecutive rows, an empty text between equal ones, and a text that differs only in
// its last character.
const QStringList Messages[] = {
    {"MSG1", "4", "Name", "ACC-1", "N", "PM", "555", "QELR01", "N", "0", "Proj", "2024-03-01 10:00:00"},
    {"MSG2", "4", "", "ACC-1", "N", "PM", "555", "QELR01", "N", "0", "Proj", "2024-03-01 10:00:00"},
    {"MSG3", "5", "Name", "ACC-2", "N", "PM", "555", "QELR02", "M", "1", "Proj", "2024-03-01 10:00:01"},
    {"MSG4", "5", "Name", "ACC-2", "", "", "", "", "", "", "", ""},
    {"MSG5", "5", "Names", "ACC-2", "N", "PM", "555", "QELR02", "M", "1", "Proj", "2024-03-01 10:00:01"},
};

TEST_F(RowCursorRead, XmlMessagesByNumberAndByNameAnswerTheStoredValues)
{
    // The messages are written to the store directly, so the expected texts do not depend on any
    // broker call that writes.
    BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
        for (const QStringList &m : Messages)
            store.addXmlMessage(m);
    });
    Variant rows = brokerOf(pebFINSYS_XML_MESSAGING).call("getBroker").call("selectNoCache", {"", 0});
    const Variant names = rows.call("getColumnNames");
    // Must match the 12 texts of each message, since the loop below uses one index for both the
    // column and the expected text.
    ASSERT_EQ(names.count(), 12);
    for (const QStringList &m : Messages) {
        // The cursor starts before the first row, so next is needed ahead of each read. The rows
        // must also come back in the order in which they were added.
        ASSERT_TRUE(rows.call("next").toBool()) << m[0].toStdString();
        for (int c = 0; c < 12; ++c) {
            const QString name = names.at(c).toString();
            const Variant byNumber = rows.call("getString", {c});
            const Variant byName = rows.call("getString", {name});
            EXPECT_EQ(byNumber.toString(), m[c]) << m[0].toStdString() << " " << name.toStdString();
            EXPECT_EQ(byName.toString(), m[c]) << m[0].toStdString() << " " << name.toStdString();
            // A stored empty text has to stay a text. In MSG4 the last eight columns are empty,
            // yet none of them may answer Null, which is kept for columns that do not exist.
            EXPECT_FALSE(byNumber.isNull()) << name.toStdString();
            EXPECT_EQ(rows.call("getColumn", {c}).toString(), m[c]);
            EXPECT_EQ(rows.call("findColumn", {name}).toInt(), c);
        }
        // Columns run from 0 to 11, so 12 is the first number past the end. Like -1 and an unknown
        // name, it gives Null and does not raise.
        EXPECT_TRUE(rows.call("getString", {12}).isNull());
        EXPECT_TRUE(rows.call("getString", {-1}).isNull());
        EXPECT_TRUE(rows.call("getString", {"NO_SUCH"}).isNull());
    }
    EXPECT_FALSE(rows.call("next").toBool());
}

// Rows whose columns are not in the cursor's order, or lack one, still answer by the column's name.
TEST(RowCursor, ColumnByNumberFollowsTheName)
{
    auto inOrder = std::make_shared<RowData>();
    inOrder->cols = {{"A", "a1"}, {"B", "b1"}, {"C", "c1"}};
    // This row holds C first. Number 0 means column A of the cursor, so it must give "a2" and not
    // "c2", the value that stands first in the row.
    auto swapped = std::make_shared<RowData>();
    swapped->cols = {{"C", "c2"}, {"A", "a2"}, {"B", "b2"}};
    // Holds B alone, at its own position 0. Number 1 must find "b3" by the name, and numbers 0 and
    // 2 must give Null instead of a neighbour's value.
    auto partial = std::make_shared<RowData>();
    partial->cols = {{"B", "b3"}};
    // The list given to the cursor sets the numbering: 0 is A, 1 is B and 2 is C, whatever the
    // order inside a row.
    Variant rows(
        std::make_shared<RowCursor>(QStringList{"A", "B", "C"}, QList<RowPtr>{inOrder, swapped, partial}));
    struct Case {
        const char *a, *b, *c; // nullptr: Null
    };
    const Case cases[] = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {nullptr, "b3", nullptr}};
    int row = 0;
    for (const Case &expected : cases) {
        ASSERT_TRUE(rows.call("next").toBool());
        const char *const values[] = {expected.a, expected.b, expected.c};
        const char *const names[] = {"A", "B", "C"};
        for (int c = 0; c < 3; ++c) {
            const Variant byNumber = rows.call("getString", {c});
            const Variant byName = rows.call("getString", {names[c]});
            // Null is tested by itself, as toString would not tell it from an empty text.
            if (!values[c]) {
                EXPECT_TRUE(byNumber.isNull()) << row << names[c];
                EXPECT_TRUE(byName.isNull()) << row << names[c];
            } else {
                EXPECT_EQ(byNumber.toString(), values[c]) << row << names[c];
                EXPECT_EQ(byName.toString(), values[c]) << row << names[c];
            }
        }
        ++row;
    }
    EXPECT_FALSE(rows.call("next").toBool());
}

TEST(RowCursor, MemberNamesMatchInAnyCaseAndOnlyWhole)
{
    auto row = std::make_shared<RowData>();
    row->cols = {{"A", "a1"}};
    Variant rows(std::make_shared<RowCursor>(QStringList{"A"}, QList<RowPtr>{row}));
    EXPECT_TRUE(rows.call("NEXT").toBool());
    for (const char *member : {"getString", "GETSTRING", "getstring", "GetString"})
        EXPECT_EQ(rows.call(QString::fromLatin1(member), {0}).toString(), "a1") << member;
    EXPECT_EQ(rows.call("GetColumnCount").toInt(), 1);
    // One letter short, one letter too many, nothing at all, a space inside, and a letter outside
    // ASCII that must not pass for a plain "i".
    for (const char *member : {"getStrin", "getStringX", "", "get String", "getstrïng"}) {
        try {
            // Read as UTF-8 so that the two bytes of the accented letter become one character;
            // Latin-1 would make two of them and the name would differ in length as well.
            rows.call(QString::fromUtf8(member), {0});
            // Reached only if the call did not raise. It records the failure and lets the loop go
            // on to the next name.
            ADD_FAILURE() << member << " was answered";
        } catch (const EOleException &e) {
            // Caught by hand rather than with EXPECT_THROW, because the error code matters too: it
            // must say that the name is unknown, not that the call failed in some other way.
            EXPECT_EQ(e.errorCode(), DISP_E_UNKNOWNNAME) << member;
        }
    }
    // Nodes follow the same rule as the cursor: any case matches, but "getStrings" is one letter
    // too long and raises.
    Variant node(ServerNode::make(row));
    EXPECT_EQ(node.call("GETSTRING", {"A"}).toString(), "a1");
    EXPECT_THROW(node.call("getStrings", {"A"}), EOleException);
}

} // namespace
