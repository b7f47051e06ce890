/*
 * Checks a record grid from its lowest helpers up to the shown widget: number formatting, the
 * in-memory data set, sort keys, filter values and filter texts, the row tree, and then the grid
 * itself. The grid tests put records into a data set, reach the grid through a data source, and
 * read the result back as node texts and record indexes. Two fixtures carry that wiring, the
 * grid's built on the data set's. Changes made between DisableControls and EnableControls reach
 * the grid as one refresh, and several tests call ApplyPendingRefresh before they read rows that
 * grouping has moved.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/base/IniFile.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "platform/dbgrid/TdxPopupCheckList.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"

namespace
{
using testsupport::commaLocale;
using testsupport::dotLocale;

// In a pattern the comma asks for thousands grouping and the dot marks the decimals, whatever the
// locale. The settings only choose the characters written, so "#,##0.0" turns 1234.56 into
// "1,234.6" or "1.234,6".
TEST(FormatFloat, ThePatternsInBothLocales)
{
    // The value 2.675 is held in binary as slightly less than 2.675, so rounding the raw double
    // would give 2.67. Cut to 15 significant digits first it reads 2.67500000000000, which rounds
    // to the expected 2.68.
    struct Case {
        const char *pattern;
        double value;
        const char *dot;
        const char *comma;
    } cases[] = {
        {"0.00", 1234.567, "1234.57", "1234,57"},
        {"0.00", -0.5, "-0.50", "-0,50"},
        {"#,##0", 1234567.4, "1,234,567", "1.234.567"},
        {"#,##0", 0, "0", "0"},
        {"#,##0.0", 1234.56, "1,234.6", "1.234,6"},
        {"#,##0.00", 9.5, "9.50", "9,50"},
        {"#,##0.00", -1234.5, "-1,234.50", "-1.234,50"},
        {",0.00", 16666.666, "16,666.67", "16.666,67"},
        {"0.00", 2.675, "2.68", "2,68"}, // rounded on its 15 significant digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value, dotLocale()),
                  QString::fromUtf8(c.dot));
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value, commaLocale()),
                  QString::fromUtf8(c.comma));
    }
}

// ---------------------------------------------------------------- memory data set

struct DataFixture {
    // Declared before the source so that it is destroyed after it: members go in reverse order,
    // and the source holds a pointer to this data set.
    TMemoryDataSet data;
    TDataSource source;
    // Fields must be added before Open, because AddField throws on an open data set. The data set
    // puts its own RecId at index 0, so Name is field 1, Amount 2 and Count 3 wherever a test
    // reads by number.
    DataFixture()
    {
        data.AddField(QStringLiteral("Name"), ftString, 5);
        data.AddField(QStringLiteral("Amount"), ftFloat);
        data.AddField(QStringLiteral("Count"), ftInteger);
        data.SetFormatSettings(dotLocale());
        data.Open();
        source.SetDataSet(&data);
    }
    // Appends one record and posts it, so the data set must be open and not read-only. Amount is a
    // QVariant so that a test can pass a null and get a blank cell; a name longer than five
    // characters is cut.
    void add(const QString &name, const QVariant &amount, int count = 0)
    {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(name);
        data.FieldByName(QStringLiteral("Amount"))->SetValue(amount);
        data.FieldByName(QStringLiteral("Count"))->SetValue(count);
        data.Post();
    }
};

TEST(MemoryDataSet, FieldsRecordsAndStates)
{
    DataFixture f;
    EXPECT_EQ(f.data.Fields(0)->FieldName(), QStringLiteral("RecId"));
    f.add(QStringLiteral("Longer than five"), 1.5, 3);
    f.add(QStringLiteral("b"), QVariant(), 4);
    ASSERT_EQ(f.data.RecordCount(), 2);
    EXPECT_EQ(f.data.RecordText(0, 1), QStringLiteral("Longe")); // cut to the field size
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("1.5"));
    // A null amount reads as empty text, not as "0".
    EXPECT_EQ(f.data.RecordText(1, 2), QString());
    EXPECT_NE(f.data.RecIdOf(0), f.data.RecIdOf(1));
    EXPECT_EQ(f.data.IndexOfRecId(f.data.RecIdOf(1)), 1);
    EXPECT_THROW(f.data.AddField(QStringLiteral("Late"), ftString), EDatabaseError); // open
    // Closing lets the fields change but keeps the records: after Count is gone and Late has come,
    // record 1 still reads "b" once the set is open again.
    f.data.Close();
    f.data.AddField(QStringLiteral("Late"), ftDateTime);
    f.data.RemoveField(QStringLiteral("Count"));
    EXPECT_EQ(f.data.FindField(QStringLiteral("count")), nullptr);
    // The id field stays even while the data set is closed, since records are found by it.
    EXPECT_THROW(f.data.RemoveField(QStringLiteral("RecId")), EDatabaseError);
    f.data.Open();
    EXPECT_EQ(f.data.RecordText(1, 1), QStringLiteral("b"));
    // ReadOnly stops both ways into an editing state, Append and Edit. It is taken off again
    // because the next step has to edit.
    f.data.ReadOnly = true;
    EXPECT_THROW(f.data.Append(), EDatabaseError);
    EXPECT_THROW(f.data.Edit(), EDatabaseError);
    f.data.ReadOnly = false;
    f.data.MoveTo(0);
    // The bad text is refused when it is set, not at Post, so the record is still being edited
    // afterwards. Cancel ends that state, and the stored 1.5 is unchanged.
    f.data.Edit();
    EXPECT_THROW(f.data.FieldByName(QStringLiteral("Amount"))->SetAsString(QStringLiteral("x")),
                 EConvertError);
    f.data.Cancel();
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("1.5"));
}

// A date and time put into a text field is kept as the text QVariant gives it, whatever its zone and
// year; a number text in a number field reads in the data set's form first, then in the server's.
TEST(MemoryDataSet, FieldsKeepTheValuesTheyAreGiven)
{
    // This set has only two fields of its own, so Stamp is field 1 and Amount field 2. Forty
    // characters leave room for the longest stamp, 29 characters with milliseconds and an offset
    // such as +01:30.
    TMemoryDataSet data;
    data.AddField(QStringLiteral("Stamp"), ftString, 40);
    data.AddField(QStringLiteral("Amount"), ftFloat);
    const QDate day(2024, 2, 29);
    // The stamps cover midnight, the last millisecond of a day, years of one, three, four and five
    // digits, a year before our era, UTC, the offsets +01:30 (5400 seconds) and -01:00, and an
    // invalid value. Qt's ISO form covers the years 0 to 9999, so the years 10000 and -44 give an
    // empty text, as the invalid stamp does.
    const QDateTime stamps[] = {
        QDateTime(day, QTime(0, 0)),
        QDateTime(day, QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(7, 5, 3, 9)),
        QDateTime(QDate(999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(-44, 3, 15), QTime(0, 0)),
        QDateTime(day, QTime(8, 30), Qt::UTC),
        QDateTime(day, QTime(8, 30), Qt::OffsetFromUTC, 5400),
        QDateTime(day, QTime(8, 30), Qt::OffsetFromUTC, -3600),
        QDateTime(),
    };
    // Records survive the Close between the two passes, so the second pass adds to those of the
    // first. For that reason each check reads the last record, RecordCount() - 1, rather than a
    // fixed index.
    for (const TFormatSettings &fs : {dotLocale(), commaLocale()}) {
        SCOPED_TRACE(fs.DecimalSeparator.toLatin1());
        data.Close();
        data.SetFormatSettings(fs);
        data.Open();
        for (const QDateTime &stamp : stamps) {
            data.Append();
            data.Fields(1)->SetValue(stamp);
            data.Post();
            EXPECT_EQ(data.RecordText(data.RecordCount() - 1, 1), stamp.toString(Qt::ISODateWithMs))
                << stamp.toString(Qt::ISODateWithMs).toStdString();
        }
        const QString local =
            fs.DecimalSeparator == u',' ? QStringLiteral("-1234,5") : QStringLiteral("-1234.5");
        // In the comma pass " -1234.5 " does not fit the local form and has to be read by the
        // server's, with the spaces around it ignored. Both texts must give the same number.
        for (const QString &text : {local, QStringLiteral(" -1234.5 ")}) {
            data.Append();
            data.Fields(2)->SetAsString(text);
            data.Post();
            EXPECT_EQ(data.RecordValue(data.RecordCount() - 1, 2).toDouble(), -1234.5) << text.toStdString();
        }
        // The refused text leaves the appended record unposted. Cancel drops it, so the next pass
        // starts with the data set out of its editing state.
        data.Append();
        EXPECT_THROW(data.Fields(2)->SetAsString(QStringLiteral("12x")), EConvertError);
        data.Cancel();
    }
}

TEST(MemoryDataSet, BeforeDeleteRunsFirstAndMayTakeTheRecordItself)
{
    DataFixture f;
    f.add(QStringLiteral("a"), 1);
    f.add(QStringLiteral("b"), 2);
    QStringList seen;
    // The handler runs while the doomed record is still current, so it can read that record's
    // fields: after MoveTo(1) it sees "b".
    f.data.BeforeDelete = [&](TMemoryDataSet *d) {
        seen << d->FieldByName(QStringLiteral("Name"))->AsString();
    };
    f.data.MoveTo(1);
    f.data.Delete();
    EXPECT_EQ(seen, QStringList{QStringLiteral("b")});
    EXPECT_EQ(f.data.RecordCount(), 1);
    // A handler that reloads the data set: the reloaded records stay.
    f.data.BeforeDelete = [](TMemoryDataSet *d) {
        d->LoadFromStrings({QStringLiteral("Name\t"), QStringLiteral("x\t"), QStringLiteral("y\t")});
    };
    // One record is left when this starts, and the handler replaces it with x and y. Delete must
    // notice that its record is already gone; if it went on and removed the current one, the count
    // would be 1 instead of 2.
    f.data.Delete();
    EXPECT_EQ(f.data.RecordCount(), 2);
}

// Every record is found by its id, and no other id, after appends, a cancelled append, deletions at
// the front, in the middle and at the end, loads that add or replace, and emptying.
TEST(MemoryDataSet, EveryRecordIsFoundByItsIdWhateverWentBefore)
{
    DataFixture f;
    // Reads field 1, the Name, of each record in data set order, so a test can tell which records
    // are left and not just how many.
    const auto names = [&f] {
        QStringList out;
        for (int i = 0; i < f.data.RecordCount(); ++i)
            out << f.data.RecordText(i, 1);
        return out;
    };
    // Each record found at its index, and the ids around them and between them not at all.
    const auto expectFound = [&f](const char *step) {
        SCOPED_TRACE(step);
        std::vector<int> ids;
        for (int i = 0; i < f.data.RecordCount(); ++i) {
            ids.push_back(f.data.RecIdOf(i));
            EXPECT_EQ(f.data.IndexOfRecId(ids.back()), i);
            // Ids must rise strictly from record to record. This holds after deletions too, which
            // leave gaps between ids but do not reorder them.
            if (i > 0) {
                EXPECT_LT(ids[size_t(i) - 1], ids.back());
            }
        }
        // The probe runs from -1 to two past the last id, or to 3 when there are no records. With
        // ids 2, 4 and 5 it would go from -1 to 7 and expect -1, 0, 1, 3, 6 and 7 to be missing.
        const int last = ids.empty() ? 3 : ids.back() + 2;
        for (int id = -1; id <= last; ++id)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                EXPECT_EQ(f.data.IndexOfRecId(id), -1) << id;
            }
        // The extreme ids catch a lookup whose arithmetic wraps round and lands on a valid index.
        EXPECT_EQ(f.data.IndexOfRecId(std::numeric_limits<int>::max()), -1);
        EXPECT_EQ(f.data.IndexOfRecId(std::numeric_limits<int>::min()), -1);
    };
    expectFound("empty");
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        f.add(QString::fromLatin1(name), 1);
    expectFound("appended");
    // Whether a cancelled append uses up an id is left open. The check only asks that ids still
    // rise and that an unused one is not found.
    f.data.Append();
    f.data.Cancel();
    f.add(QStringLiteral("g"), 1);
    expectFound("after a cancelled append");
    // Each index counts in the list as already shortened. From a b c d e f g, index 0 takes a,
    // index 2 of b c d e f g takes d, and index 4 of b c e f g takes g, which leaves b c e f.
    for (const int at : {0, 2, 4}) { // the first, then from the middle, then the last
        f.data.MoveTo(at);
        f.data.Delete();
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"),
                                    QStringLiteral("f")}));
    expectFound("deleted");
    // The last argument false keeps the records already there, so four and two make six. Left out,
    // as in the next load, the new records replace the old ones.
    f.data.LoadFromStrings({QStringLiteral("Name\t"), QStringLiteral("h\t"), QStringLiteral("i\t")}, u'\t',
                           false);
    EXPECT_EQ(names().size(), 6);
    expectFound("loaded beside");
    f.data.LoadFromStrings({QStringLiteral("Name\t"), QStringLiteral("j\t")});
    EXPECT_EQ(names(), QStringList{QStringLiteral("j")});
    expectFound("loaded in place");
    f.data.EmptyTable();
    expectFound("emptied");
    // Appending after the table was emptied shows that no trace of the old ids is left in the
    // lookup: the new record is found at index 0 and the ids around it are not.
    f.add(QStringLiteral("k"), 1);
    expectFound("appended after emptying");
}

TEST(MemoryDataSet, TabTextLoadsWholeOrNotAtAll)
{
    DataFixture f;
    // The first line names the fields and a tab closes each value, the last one included. An empty
    // value between two tabs leaves the field blank, as in the second record's amount.
    f.data.LoadFromStrings(
        {QStringLiteral("Name\tAmount\t"), QStringLiteral("a\t1.25\t"), QStringLiteral("b\t\t")});
    ASSERT_EQ(f.data.RecordCount(), 2);
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("1.25"));
    EXPECT_EQ(f.data.RecordText(1, 2), QString());
    // In the "no number" case the line with c is good and only the next one fails, so a loader
    // that appended line by line would leave c behind. "too many values" has two values under a
    // header of one field.
    const struct {
        const char *name;
        QStringList lines;
    } bad[] = {
        {"unknown field", {QStringLiteral("Name\tNope\t"), QStringLiteral("a\tb\t")}},
        {"no number",
         {QStringLiteral("Name\tAmount\t"), QStringLiteral("c\t1.0\t"), QStringLiteral("d\tabc\t")}},
        {"too many values", {QStringLiteral("Name\t"), QStringLiteral("a\tb\t")}},
        {"no header", {}},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        // A number that cannot be read is reported here as an EDatabaseError too, while setting a
        // field directly raises EConvertError. After each failure the two records loaded above
        // must still be there.
        EXPECT_THROW(f.data.LoadFromStrings(b.lines), EDatabaseError);
        EXPECT_EQ(f.data.RecordCount(), 2);
        EXPECT_EQ(f.data.RecordText(0, 1), QStringLiteral("a"));
    }
}

// ---------------------------------------------------------------- sort keys and value lists

TEST(GridSortKeys, EveryPairComparesAndTheOrderIsTotal)
{
    // The keys mix kinds on purpose: an untyped and a typed null, a double and an int, NaN, texts
    // that differ only in case, an empty text, a date, a date with time, and a bool.
    const QVariant keys[] = {QVariant(),
                             QVariant(QMetaType::fromType<QString>()),
                             QVariant(3.5),
                             QVariant(-2),
                             QVariant(std::nan("")),
                             QVariant(QStringLiteral("abc")),
                             QVariant(QStringLiteral("ABC")),
                             QVariant(QStringLiteral("")),
                             QVariant(QDate(2020, 1, 2)),
                             QVariant(QDateTime(QDate(2019, 5, 5), QTime(1, 0))),
                             QVariant(true)};
    for (const QVariant &a : keys) {
        // This includes NaN, which must equal itself here although == on doubles says otherwise.
        // Without that, a sort over a column holding NaN would have no defined order.
        EXPECT_EQ(CompareGridSortKeys(a, a), 0);
        for (const QVariant &b : keys) {
            // The result must be exactly negated when the arguments change places, not just have
            // the other sign, so the comparison has to return matching magnitudes both ways.
            EXPECT_EQ(CompareGridSortKeys(a, b), -CompareGridSortKeys(b, a));
            // Checks transitivity over all 1331 triples of the eleven keys. The standard sort
            // algorithms require it; a comparison that breaks it may give an order that depends on
            // the input, or undefined behaviour.
            for (const QVariant &c : keys)
                if (CompareGridSortKeys(a, b) <= 0 && CompareGridSortKeys(b, c) <= 0) {
                    EXPECT_LE(CompareGridSortKeys(a, c), 0);
                }
        }
    }
    // By kind: null, number, text, date.
    EXPECT_LT(CompareGridSortKeys(QVariant(), QVariant(-1e300)), 0);
    // The kind decides before the value does: the largest number still comes before an empty text,
    // and "zzz" before a date in the year 1.
    EXPECT_LT(CompareGridSortKeys(QVariant(1e300), QVariant(QStringLiteral(""))), 0);
    EXPECT_LT(CompareGridSortKeys(QVariant(QStringLiteral("zzz")), QVariant(QDate(1, 1, 1))), 0);
    // A double and an int are compared by value. As texts "10" would come before "9.5".
    EXPECT_LT(CompareGridSortKeys(QVariant(9.5), QVariant(10)), 0);
}

TEST(FilterValueList, ModesOrderWithNullsAndIncomparablesFirst)
{
    const TFormatSettings comma = commaLocale();
    struct Case {
        const char *name;
        // Mode 0 orders by text, 1 by number and 2 takes ISO date texts, which come in date order
        // when compared as texts.
        int mode;
        // Settings may be null, in which case numbers are read with a dot. With the comma settings
        // "1.234,5" is 1234.5 and so comes after "99,9"; these settings must outlive the list,
        // which is given only a pointer.
        const TFormatSettings *fs;
        std::vector<QVariant> values;
        QStringList expected; // texts in order
    } cases[] = {
        {"numbers",
         1,
         nullptr,
         {QStringLiteral("10"), QStringLiteral("9.5"), QVariant(), QStringLiteral("abc"),
          QStringLiteral("-1"), QStringLiteral("x")},
         {"null", "abc", "x", "-1", "9.5", "10"}},
        {"numbers with thousands",
         1,
         &comma,
         {QStringLiteral("1.234,5"), QStringLiteral("99,9")},
         {"99,9", "1.234,5"}},
        {"texts",
         0,
         nullptr,
         {QStringLiteral("b"), QStringLiteral("A"), QVariant(), QStringLiteral("a2")},
         {"null", "A", "a2", "b"}},
        {"dates as texts",
         2,
         nullptr,
         {QStringLiteral("2020-03-01"), QStringLiteral("2019-12-31")},
         {"2019-12-31", "2020-03-01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TdxFilterValueList list;
        list.Mode = c.mode;
        list.Settings = c.fs;
        // A null has no text of its own, so "null" is passed in its place to make it visible in
        // the expected order.
        for (const QVariant &v : c.values)
            EXPECT_TRUE(list.Add(v, v.isNull() ? QStringLiteral("null") : v.toString()));
        // Adding a value a second time returns false and leaves the first entry's text in place,
        // which is why "again" does not turn up in the sorted texts.
        EXPECT_FALSE(list.Add(c.values.front(), QStringLiteral("again")));
        QStringList texts;
        for (const auto &e : list.Sorted())
            texts << e.Text;
        EXPECT_EQ(texts, c.expected);
        // Nulls and incomparable values are equal among themselves.
        if (c.mode == 1 && c.fs == nullptr) {
            // In number mode a null and a text that is no number count as equal. Among themselves
            // they keep the order they were added in: null, abc, x.
            EXPECT_EQ(list.Compare(QVariant(), QStringLiteral("abc")), 0);
        }
    }
}

// ---------------------------------------------------------------- filter texts

TEST(FilterCriteria, EscapesAndStrictReading)
{
    // Each "$" in a raw value becomes "$s", so an escaped value cannot contain "$$". That leaves
    // "$$" free to stand for a line break in the layout text.
    const struct {
        const char *raw;
        const char *escaped;
    } escapes[] = {{"$", "$s"}, {"$$", "$s$s"}, {"a\tb", "a$tb"}, {"x\r\ny", "x$r$ny"}, {"plain", "plain"}};
    for (const auto &e : escapes) {
        EXPECT_EQ(TdxDBGridFilterCriteria::Escape(QString::fromLatin1(e.raw)),
                  QString::fromLatin1(e.escaped));
        EXPECT_EQ(TdxDBGridFilterCriteria::Unescape(QString::fromLatin1(e.escaped)),
                  QString::fromLatin1(e.raw));
    }
    // Reading accepts the escape letters in upper case as well, although Escape writes them in
    // lower case.
    EXPECT_EQ(TdxDBGridFilterCriteria::Unescape(QStringLiteral("$S$T")), QStringLiteral("$\t"));

    TdxDBGridFilterCriteria c;
    // The values are chosen to clash with the format: "$$" looks like a line break, "$" like a
    // cut-off escape, the empty text could get lost, and the last one holds a real line break.
    c.Set(QStringLiteral("Name"),
          {QStringLiteral("a$$b"), QStringLiteral("$"), QString(), QStringLiteral("l1\r\nl2")});
    c.Set(QStringLiteral("Sum"), {QStringLiteral("1,5")});
    c.Set(QStringLiteral("None"), {});
    const QString layout = c.ToLayoutText();
    // The layout text has to stay on one line because it is stored as a single value in an ini
    // file.
    EXPECT_FALSE(layout.contains(u'\n'));
    EXPECT_EQ(layout.count(QStringLiteral("$$")), 2); // only the two line breaks
    EXPECT_EQ(TdxDBGridFilterCriteria::FromLayoutText(layout), c);
    EXPECT_EQ(TdxDBGridFilterCriteria::FromText(c.ToText()), c);

    // The refused texts are an unknown escape, a "$" with nothing after it, an empty field name,
    // the same field given twice, and a raw line feed. One fault rejects the whole text; nothing
    // is read in part.
    const char *bad[] = {"Name\ta$xb", "Name\ta$", "\tvalue", "Name\ta$$Name\tb", "Na\nme\ta"};
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(TdxDBGridFilterCriteria::FromLayoutText(QString::fromLatin1(b)).has_value());
    }
}

// ---------------------------------------------------------------- the row tree

TEST(GridRows, GroupsSortsFiltersAndOrdersBySummary)
{
    // region, amount
    const std::vector<std::pair<QString, double>> records = {{"north", 5},  {"south", 1}, {"north", 7},
                                                             {"east", 100}, {"south", 2}, {"east", -1}};
    // Rows are grouped by region and sorted by falling amount within a group. The groups
    // themselves are put in rising order of their amount sum, which overrides the order by region
    // name.
    TdxGridRowsSpec spec;
    spec.RecordCount = int(records.size());
    spec.ColumnCount = 2;
    spec.GroupColumns = {0};
    spec.GroupDescending = {false};
    spec.SortColumns = {{1, true}};
    spec.GroupSummaries = {cstNone, cstSum};
    spec.SortBySummary = {true};
    spec.SummarySortColumn = 1;
    // Leaves out the last record, the -1 in east. If it were counted, east would sum to 99 and
    // there would be six data rows instead of five.
    spec.Accept = [&](int r) { return records[size_t(r)].second != -1; };
    // The callbacks hand out keys by record and column, so the tree itself keeps no copy of the
    // source table's layout. They capture the records by reference, which must outlive each Build.
    spec.SortKey = [&](int r, int c) {
        return c == 0 ? QVariant(records[size_t(r)].first) : QVariant(records[size_t(r)].second);
    };
    spec.GroupCaption = [&](int r, int) { return records[size_t(r)].first; };
    spec.Number = [&](int r, int) -> std::optional<double> { return records[size_t(r)].second; };
    TdxDBGridRows rows;
    rows.Build(spec);
    QStringList order;
    // TopRows and Children hold indexes into Rows(), not rows. By region name the order would be
    // east, north, south; by sum it is 3, 12, 100.
    for (int g : rows.TopRows())
        order << rows.Rows()[size_t(g)].Caption + u'=' + rows.Rows()[size_t(g)].Summaries[1].toString();
    EXPECT_EQ(order, (QStringList{"south=3", "north=12", "east=100"}));
    const TdxGridRow &north = rows.Rows()[size_t(rows.TopRows()[1])];
    ASSERT_EQ(north.Children.size(), 2u);
    EXPECT_EQ(rows.Rows()[size_t(north.Children[0])].Record, 2); // 7 before 5, descending
    EXPECT_EQ(rows.DataRowCount(), 5);

    TdxDBGridRowsModel model;
    // The tester is attached before the model has any rows, so it also watches the resets that
    // SetRows makes. In Fatal mode a breach of the model rules ends the run at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetRows(&rows, {QStringLiteral("Region"), QStringLiteral("Amount")}, [&](int r, int c) {
        return c == 0 ? records[size_t(r)].first : QString::number(records[size_t(r)].second);
    });
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex south = model.index(0, 0);
    EXPECT_EQ(model.data(south).toString(), QStringLiteral("south"));
    EXPECT_EQ(model.rowCount(south), 2);
    // South's amounts are 1 and 2 and the sort is descending, so its first child shows 2.
    EXPECT_EQ(model.data(model.index(0, 1, south)).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.parent(model.index(1, 0, south)), south);
    // Only the group columns are cleared; the direction and summary flags for the former group
    // stay in the spec and must do no harm. The five accepted records then become top rows.
    spec.GroupColumns.clear();
    rows.Build(spec);
    // The model was given a pointer to these rows, and Build has just replaced their content.
    // SetRows must follow before the model is used again, or its indexes would refer to the old
    // tree.
    model.SetRows(&rows, {QStringLiteral("Region"), QStringLiteral("Amount")},
                  [](int, int) { return QString(); });
    EXPECT_EQ(model.rowCount(), 5);
}

// Group and sort keys of every kind, equal ones among them (-0 and 0, two NaNs, one instant in two
// zones, nulls and invalid values): the rows come in the order of a stable sort by the keys.
TEST(GridRows, OrderIsAStableSortByTheKeys)
{
    const QDateTime instant(QDate(2024, 5, 9), QTime(12, 0), Qt::UTC);
    const std::vector<QVariant> values = {QVariant(),
                                          QVariant(QString()),
                                          QVariant(0.0),
                                          QVariant(-0.0),
                                          QVariant(std::nan("")),
                                          QVariant(-std::nan("")),
                                          QVariant(3),
                                          QVariant(3.0),
                                          QVariant(-7.5),
                                          QVariant(true),
                                          QVariant(QStringLiteral("b")),
                                          QVariant(QStringLiteral("B")),
                                          QVariant(QStringLiteral("a")),
                                          QVariant(QByteArray("a")),
                                          QVariant(instant),
                                          QVariant(instant.toOffsetFromUtc(3600)),
                                          QVariant(QDate(2024, 5, 9)),
                                          QVariant(QTime(8, 0)),
                                          QVariant(QDateTime())};
    // With 400 records and 19 values each value turns up about 21 times per column, so ties are
    // common and an unstable sort would show.
    constexpr int kRecords = 400, kColumns = 3;
    std::vector<QVariant> cells(size_t(kRecords * kColumns));
    // A small generator with a fixed seed gives the same cells on each run. The shift drops the
    // low bits, which repeat quickly in such a generator. The first step gives 1025555898, shifted
    // 4006077, and modulo 19 that is 3, the value -0.0.
    quint32 seed = 7;
    for (QVariant &cell : cells)
        cell = values[((seed = seed * 1664525u + 1013904223u) >> 8) % values.size()];
    // Cells lie record by record: record 2, column 1 is cell 2 * 3 + 1 = 7.
    const auto key = [&](int r, int c) { return cells[size_t(r * kColumns + c)]; };
    const struct {
        std::vector<int> groups;
        std::vector<bool> descending;
        std::vector<std::pair<int, bool>> sorts;
    } cases[] = {
        {{}, {}, {{1, false}}},
        {{}, {}, {{2, true}}},
        {{0}, {false}, {}},
        {{0}, {true}, {{2, false}}},
        {{0, 1}, {false, true}, {{2, true}}},
        {{2, 0}, {true, false}, {{1, false}, {0, true}}},
    };
    for (const auto &c : cases) {
        TdxGridRowsSpec spec;
        spec.RecordCount = kRecords;
        spec.ColumnCount = kColumns;
        spec.GroupColumns = c.groups;
        spec.GroupDescending = c.descending;
        spec.SortColumns = c.sorts;
        // Only the sort key is supplied. With no Accept callback set, all 400 records have to
        // appear in the tree.
        spec.SortKey = key;
        TdxDBGridRows rows;
        rows.Build(spec);
        std::vector<std::pair<int, bool>> keySlots;
        for (size_t g = 0; g < c.groups.size(); ++g)
            keySlots.emplace_back(c.groups[g], c.descending[g]);
        // Group columns lead, and a sort on a column that is already grouped is dropped. In the
        // last case groups 2 and 0 with sorts 1 and 0 give the slots 2 descending, 0 ascending, 1
        // ascending; the descending sort on 0 has no effect.
        for (const auto &sort : c.sorts)
            if (std::find(c.groups.begin(), c.groups.end(), sort.first) == c.groups.end())
                keySlots.push_back(sort);
        std::vector<int> expected(kRecords);
        // Starting from 0 to 399 makes the stable sort leave equal records in record order, which
        // is the tie rule the tree has to match.
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (const auto &[column, down] : keySlots)
                if (const int order = CompareGridSortKeys(key(a, column), key(b, column)); order != 0)
                    return down ? order > 0 : order < 0;
            // Records equal in all slots are not less than each other, as the sort algorithm
            // requires.
            return false;
        });
        std::vector<int> got;
        // Walks the tree depth first without recursion and collects the data rows in display
        // order. The stack is filled in reverse so that the first top row is at its back and is
        // taken first.
        std::vector<int> stack(rows.TopRows().rbegin(), rows.TopRows().rend());
        while (!stack.empty()) {
            const TdxGridRow &row = rows.Rows()[size_t(stack.back())];
            stack.pop_back();
            if (!row.IsGroup())
                got.push_back(row.Record);
            // Children go on in reverse too, so they come off in their own order and ahead of
            // their parent's next sibling. The row reference stays valid because it points into
            // the tree, not into the stack.
            stack.insert(stack.end(), row.Children.rbegin(), row.Children.rend());
        }
        EXPECT_EQ(got, expected) << c.groups.size() << " groups, " << c.sorts.size() << " sorts";
    }
}

// ---------------------------------------------------------------- the grid

struct GridFixture : DataFixture {
    // The grid lies in the derived part, so it is destroyed before the data set and the source it
    // is bound to.
    TdxDBGrid grid;
    TdxDBGridColumn *name = nullptr;
    TdxDBGridColumn *amount = nullptr;
    // Name becomes grid column 0 and Amount column 1, each one less than its data set field
    // because the grid has no column for RecId. That is why a test edits grid column 1 and then
    // reads record field 2.
    GridFixture()
    {
        name = static_cast<TdxDBGridColumn *>(grid.CreateColumn());
        name->FieldName = QStringLiteral("Name");
        name->Caption = QStringLiteral("Name");
        name->SetName(QStringLiteral("colName"));
        amount = static_cast<TdxDBGridColumn *>(grid.CreateColumn());
        amount->FieldName = QStringLiteral("Amount");
        amount->SetName(QStringLiteral("colAmount"));
        // This sum is the one shown in group rows. The footer has its own setting,
        // SummaryFooterType, and stays empty of sums unless a test sets that.
        amount->SummaryType = cstSum;
        grid.SetDataSource(&source);
    }
    // Returns the texts of the top level only: one per record in a flat grid, one per group in a
    // grouped one.
    QStringList topTexts(int column = 0)
    {
        QStringList out;
        for (int i = 0; i < grid.Count(); ++i)
            out << grid.Items(i)->Strings(column);
        return out;
    }
};

TEST(DBGrid, ANodePerRecordAndOneResetPerControlsBracket)
{
    GridFixture f;
    QAbstractItemModelTester tester(f.grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.add(QStringLiteral("a"), 1);
    f.add(QStringLiteral("b"), 2);
    EXPECT_EQ(f.topTexts(), (QStringList{"a", "b"}));
    EXPECT_EQ(f.grid.ClassName(), QStringLiteral("TdxDBGrid"));
    // The spy is made after the first two appends, so their resets are not counted. The 50 records
    // added inside the bracket must then cause exactly one, at EnableControls.
    QSignalSpy resets(f.grid.Model(), &QAbstractItemModel::modelReset);
    f.data.DisableControls();
    for (int i = 0; i < 50; ++i)
        f.add(QString::number(i), i);
    f.data.EnableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(f.grid.Count(), 52);
    // A record edited through the grid reaches the data set; a text that is no number does not.
    ASSERT_TRUE(f.grid.SetEditedText(f.grid.Items(0), 1, QStringLiteral("4.25")));
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("4.25"));
    EXPECT_EQ(f.grid.Items(0)->Strings(1), QStringLiteral("4.25"));
    // A refused edit returns false instead of letting the conversion error out, and the 4.25
    // stored before stays.
    EXPECT_FALSE(f.grid.SetEditedText(f.grid.Items(0), 1, QStringLiteral("abc")));
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("4.25"));
    // Focusing a node moves the data set to its record. RecNo counts from zero, so the third node
    // gives 2.
    f.grid.SetFocusedNode(f.grid.Items(2));
    EXPECT_EQ(f.data.RecNo(), 2);
}

// The grid's egoTabThrough: Tab along a record's cells and on to the next record, an open editor
// posted to the data set on the way, and out of the grid past the last record's last cell.
TEST(DBGrid, TabThroughWalksTheRecordsCellsAndPostsTheEditor)
{
    GridFixture f;
    f.add(QStringLiteral("a"), 1);
    f.add(QStringLiteral("b"), 2);
    // The grid's own option has to reach the base tree list as aoTabThrough, since that is the
    // flag checked on the next line.
    f.grid.SetGridOptions(TdxDBGridOptions(TdxDBGridOption::egoEditing) | TdxDBGridOption::egoTabThrough);
    ASSERT_TRUE(f.grid.Options().testFlag(aoTabThrough));
    f.grid.resize(300, 200);
    f.grid.show();
    // The key events below need a window that is really on screen, so the test stops here if it
    // does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.ChangeFocus(f.grid.Items(0), f.name->Index(), true, false);
    QTest::keyClick(f.grid.View(), Qt::Key_Tab);
    EXPECT_EQ(f.grid.FocusedNode(), f.grid.Items(0));
    EXPECT_EQ(f.grid.FocusedColumn(), f.amount->Index());
    QTest::keyClick(f.grid.View(), Qt::Key_F2);
    ASSERT_TRUE(f.grid.Editing());
    f.grid.InplaceEditor()->SetText(QStringLiteral("7.5"));
    // The key goes to the editor's widget because an open editor has the focus in place of the
    // view. From the last column of record 0 the Tab must post 7.5 and move to the first column of
    // record 1.
    QTest::keyClick(f.grid.InplaceEditor()->Widget(), Qt::Key_Tab);
    // Runs the event loop until the editor has closed, instead of assuming that this has happened
    // when keyClick returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.grid.Editing(); }));
    EXPECT_EQ(f.data.RecordText(0, 2), QStringLiteral("7.5"));
    EXPECT_EQ(f.grid.FocusedNode(), f.grid.Items(1)) << "on to the next record";
    EXPECT_EQ(f.grid.FocusedColumn(), f.name->Index());
    EXPECT_EQ(f.data.RecNo(), 1);
    // Back from the first cell of record 1 leads to the last cell of record 0, the reverse of the
    // step before.
    QTest::keyClick(f.grid.View(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.grid.FocusedNode(), f.grid.Items(0));
    EXPECT_EQ(f.grid.FocusedColumn(), f.amount->Index());
    f.grid.ChangeFocus(f.grid.Items(1), f.amount->Index(), true, false);
    // TabCell reports the next cell through node and column and returns whether there is one.
    // Called with false it steps forward, and from the last cell of the last record there is
    // nowhere to go.
    TdxTreeListNode *node = nullptr;
    int column = -1;
    EXPECT_FALSE(f.grid.TabCell(false, node, column)) << "past the last cell Tab leaves the grid";
}

// Every record's node is found by the record's id, and no other id has one, as records are appended
// to a flat grid, deleted at the front and in the middle, grouped, appended while grouped, loaded in
// place and emptied.
TEST(DBGrid, EveryRecordsNodeIsFoundByItsId)
{
    GridFixture f;
    const auto expectNodes = [&f](const char *step) {
        SCOPED_TRACE(step);
        // A change to the records or the grouping may still be waiting to be applied to the nodes.
        // Looking up nodes before this call could show the tree as it was.
        f.grid.ApplyPendingRefresh();
        std::vector<int> ids;
        for (int r = 0; r < f.data.RecordCount(); ++r) {
            ids.push_back(f.data.RecIdOf(r));
            TdxTreeListNode *node = f.grid.NodeOfRecId(ids.back());
            // The node is used just below, so a null must stop here. The ASSERT leaves only this
            // lambda, and the later steps of the test still run.
            ASSERT_NE(node, nullptr) << r;
            EXPECT_EQ(f.grid.RecordIndexOf(node), r);
            EXPECT_EQ(node->Strings(0), f.data.RecordText(r, 1));
        }
        const int last = ids.empty() ? 3 : ids.back() + 2;
        for (int id = -1; id <= last; ++id)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                EXPECT_EQ(f.grid.NodeOfRecId(id), nullptr) << id;
            }
        EXPECT_EQ(f.grid.NodeOfRecId(std::numeric_limits<int>::max()), nullptr);
        EXPECT_EQ(f.grid.NodeOfRecId(std::numeric_limits<int>::min()), nullptr);
    };
    expectNodes("empty");
    // The name "a" comes twice so that a lookup by text could not tell the records apart, and so
    // that grouping puts more than one record under a group.
    for (const char *n : {"b", "a", "c", "a", "d"})
        f.add(QString::fromLatin1(n), 1);
    expectNodes("appended to the flat grid");
    // Index 0 takes b from b a c a d, then index 1 takes c from a c a d. That leaves a a d, which
    // makes two groups in the next step.
    for (const int at : {0, 1}) {
        f.data.MoveTo(at);
        f.data.Delete();
    }
    expectNodes("deleted");
    // Once grouped, the record nodes sit one level down under group rows. The lookup by id must
    // still find them, and must give the record's node and not the group's.
    f.name->SetGroupIndex(0);
    expectNodes("grouped");
    f.add(QStringLiteral("a"), 2);
    expectNodes("appended while grouped");
    f.name->SetGroupIndex(-1);
    f.data.LoadFromStrings({QStringLiteral("Name\t"), QStringLiteral("e\t"), QStringLiteral("f\t")});
    expectNodes("loaded in place");
    f.data.EmptyTable();
    expectNodes("emptied");
}

TEST(DBGrid, GroupIndexMakesGroupRowsWithSummaries)
{
    GridFixture f;
    // The three records are added in one bracket, with the two x records apart, so the group has
    // to gather records 0 and 2 from either side of y.
    f.data.DisableControls();
    f.add(QStringLiteral("x"), 1);
    f.add(QStringLiteral("y"), 10);
    f.add(QStringLiteral("x"), 2);
    f.data.EnableControls();
    f.name->SetGroupIndex(0);
    f.grid.ApplyPendingRefresh();
    ASSERT_EQ(f.grid.Count(), 2);
    TdxTreeListNode *x = f.grid.Items(0);
    EXPECT_EQ(x->RowKind(), rkGroup);
    EXPECT_EQ(x->Strings(0), QStringLiteral("x"));
    EXPECT_EQ(x->Count(), 2);
    EXPECT_EQ(x->Strings(1), QStringLiteral("3"));
    // A group row stands for no single record and reports -1. Its second child is record 2, not 1,
    // because record indexes refer to the data set and not to the position in the tree.
    EXPECT_EQ(f.grid.RecordIndexOf(x), -1);
    EXPECT_EQ(f.grid.RecordIndexOf(x->Items(1)), 2);
    // With SortBySummary set, the column's sort direction applies to the group's sum instead of
    // its caption. Descending puts y with 10 before x with 3, and by caption y would come first as
    // well, so the sort value is checked too.
    f.name->SortBySummary = true;
    f.name->SetSorted(csDown);
    // The rows are rebuilt here, so the nodes are fetched again through Items; the pointer x from
    // before is not used any more.
    f.grid.RefreshRows();
    EXPECT_EQ(f.topTexts(), (QStringList{"y", "x"})); // 10 before 3
    EXPECT_EQ(f.grid.GetSortValue(f.grid.Items(0), 0), QVariant(10.0));
    f.grid.SetShowGroupPanel(true);
    // The grid itself is not shown in this test, so isVisible would be false. isVisibleTo asks
    // whether the panel would be visible if the grid were.
    EXPECT_TRUE(f.grid.GroupPanel()->isVisibleTo(&f.grid));
    // One grouped column gives one box. Asking for a second returns an invalid rectangle rather
    // than failing.
    EXPECT_TRUE(f.grid.GroupPanel()->BoxRect(0).isValid());
    EXPECT_FALSE(f.grid.GroupPanel()->BoxRect(1).isValid());
}

TEST(DBGrid, FilterDropDownIsACheckListThatFilters)
{
    GridFixture f;
    f.data.DisableControls();
    for (const char *n : {"b", "a", "c", "a"})
        f.add(QString::fromLatin1(n), 1);
    f.data.EnableControls();
    f.name->SetDisableFilter(false);
    f.grid.resize(400, 300);
    f.grid.show();
    EXPECT_FALSE(f.grid.IsStatusPanelVisible());
    f.grid.FilterButtonClick(0);
    TdxPopupCheckList *popup = f.grid.FilterPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    // Four records hold three different names, and "a" is offered once. With the entry for all at
    // the top that makes four items, so value entries start at index 1.
    ASSERT_EQ(popup->count(), 4); // (All), a, b, c
    EXPECT_EQ(popup->item(1)->text(), QStringLiteral("a"));
    EXPECT_TRUE(popup->item(0)->flags().testFlag(Qt::ItemIsUserCheckable));
    // Everything is ticked at first, so toggling the top entry unticks all. An empty selection
    // means that no record passes; it is not the same as having no filter.
    popup->Toggle(0); // nothing checked: no row
    EXPECT_EQ(f.grid.Count(), 0);
    popup->Toggle(1); // a
    EXPECT_EQ(f.topTexts(), (QStringList{"a", "a"}));
    // The state is 2 while only some values are let through and goes back to 1 once the filter is
    // cleared.
    EXPECT_EQ(f.name->FilterState, 2);
    EXPECT_TRUE(f.grid.IsStatusPanelVisible());
    // Reopened, the column's own criterion keeps the other values on offer.
    f.grid.FilterButtonClick(0);
    // The list is not narrowed by the filter it sets itself. If it were, only "a" would be left on
    // offer and b and c could not be ticked again.
    EXPECT_EQ(popup->count(), 4);
    EXPECT_EQ(popup->item(2)->checkState(), Qt::Unchecked);
    // Clicked with true, the status button takes the filter away and all four records return.
    f.grid.StatusButtonClick(true, {});
    EXPECT_EQ(f.grid.Count(), 4);
    EXPECT_EQ(f.name->FilterState, 1);
}

// Grouping and the filter drop-down follow one case rule (the grid's aoCaseInsensitive): "b" and "B"
// are one group and one entry, or two of each; a null and an empty text are one blank entry, and an
// entry's tick filters every value shown with it.
TEST(DBGrid, FilterEntriesAndGroupsFollowOneCaseRule)
{
    for (const bool caseInsensitive : {true, false}) {
        SCOPED_TRACE(caseInsensitive ? "case-insensitive" : "case-sensitive");
        GridFixture f;
        // This is a copy of the options, so the changed flag has no effect on the grid until
        // SetOptions hands it back.
        TdxTreeListOptions options = f.grid.Options();
        options.setFlag(aoCaseInsensitive, caseInsensitive);
        f.grid.SetOptions(options);
        f.data.DisableControls();
        for (const char *n : {"b", "B", ""})
            f.add(QString::fromLatin1(n), 1);
        f.data.Append(); // a null name
        f.data.Post();
        f.data.EnableControls();
        f.name->SetDisableFilter(false);
        f.grid.resize(400, 300);
        f.grid.show();
        f.grid.FilterButtonClick(0);
        TdxPopupCheckList *popup = f.grid.FilterPopup();
        ASSERT_NE(popup, nullptr);
        // Collects the entries from index 1 on, leaving out the one for all. A position in this
        // list is therefore one less than the item's index in the popup, hence the + 1 at the
        // toggle below.
        QStringList entries;
        for (int i = 1; i < popup->count(); ++i)
            entries << popup->item(i)->text();
        // The blank entry comes first, ahead of the texts. When case is ignored, b and B share one
        // entry, which shows the spelling that was added first.
        EXPECT_EQ(entries, caseInsensitive ? QStringList({"", "b"}) : QStringList({"", "b", "B"}));
        popup->Toggle(int(entries.indexOf("b")) + 1); // unticked: its rows go
        // Rows appear in record order and entries in sorted order. Unticking "b" takes both b and
        // B when case is ignored, leaving the two blanks, and only b otherwise, leaving B and the
        // two blanks.
        EXPECT_EQ(f.topTexts(), caseInsensitive ? QStringList({"", ""}) : QStringList({"B", "", ""}));
        popup->Toggle(1); // the blank entry: the null and the empty name go together
        EXPECT_EQ(f.topTexts(), caseInsensitive ? QStringList() : QStringList({"B"}));
        f.grid.StatusButtonClick(true, {});
        ASSERT_EQ(f.grid.Count(), 4);

        f.name->SetGroupIndex(0);
        f.grid.ApplyPendingRefresh();
        // Ignoring case gives two groups, the blank one and b. With case there are three, so the
        // count matches the drop-down in both runs.
        EXPECT_EQ(f.grid.Count(), entries.size()) << "one group per drop-down entry";
    }
}

// Group and footer sums over a value that is not finite show so, instead of leaving it out.
TEST(DBGrid, SumsOverValuesThatAreNotFiniteShowSo)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Adding 1 to an infinity keeps it infinite, while two infinities of opposite sign add up to
    // NaN. The last case therefore expects "NAN" although neither value is one.
    const struct {
        const char *name;
        double a, b;
        const char *sum;
    } cases[] = {
        {"finite", 1, 2.5, "3.5"},
        {"infinite", 1, inf, "INF"},
        {"minus infinite", 1, -inf, "-INF"},
        {"not a number", 1, nan, "NAN"},
        {"both infinities", inf, -inf, "NAN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        // The footer sum is set separately from the group sum, and both have to give the same text
        // for the same two values.
        f.amount->SummaryFooterType = cstSum;
        f.data.DisableControls();
        f.add(QStringLiteral("x"), c.a);
        f.add(QStringLiteral("x"), c.b);
        f.data.EnableControls();
        EXPECT_EQ(f.grid.FooterSummaryText(1), QString::fromLatin1(c.sum));
        f.name->SetGroupIndex(0);
        f.grid.ApplyPendingRefresh();
        // Both records are named x, so there is a single group and its sum covers the same values
        // as the footer's.
        ASSERT_EQ(f.grid.Count(), 1);
        EXPECT_EQ(f.grid.Items(0)->Strings(1), QString::fromLatin1(c.sum));
    }
}

// Under a "," form a cell edit takes the local text and the server's "." text alike.
TEST(DBGrid, CellEditsTakeTheServerFormUnderACommaForm)
{
    GridFixture f;
    f.data.SetFormatSettings(commaLocale());
    f.add(QStringLiteral("a"), 1);
    // The cases run in order on one record, so a refused text shows the value the last accepted
    // one left, which is "7". A thousands separator is refused in a cell, so "1.234,5" does not
    // count as 1234.5, and "4.25" is taken but shown as "4,25".
    const struct {
        const char *typed;
        bool taken;
        const char *stored;
    } cases[] = {
        {"4.25", true, "4,25"},  {"4,5", true, "4,5"},  {"-0.75", true, "-0,75"}, {"7", true, "7"},
        {"1.234,5", false, "7"}, {"4.2.5", false, "7"}, {"abc", false, "7"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(f.grid.SetEditedText(f.grid.Items(0), 1, QString::fromLatin1(c.typed)), c.taken) << c.typed;
        EXPECT_EQ(f.data.RecordText(0, 2), QString::fromLatin1(c.stored)) << c.typed;
    }
}

// The panel shows when the row count is asked for, whatever the filter setting. Otherwise fsAlways
// shows it, fsNone hides it even with a filter active, and fsAuto shows it only while there is a
// criterion.
TEST(DBGrid, StatusPanelRule)
{
    const struct {
        bool rowCount;
        TdxDBGridFilterStatus status;
        bool criteria;
        bool visible;
    } cases[] = {
        {true, TdxDBGridFilterStatus::fsNone, false, true},
        {false, TdxDBGridFilterStatus::fsNone, true, false},
        {false, TdxDBGridFilterStatus::fsAlways, false, true},
        {false, TdxDBGridFilterStatus::fsAuto, false, false},
        {false, TdxDBGridFilterStatus::fsAuto, true, true},
    };
    // A new grid for each case keeps the filter of one case from showing the panel in the next.
    for (const auto &c : cases) {
        GridFixture f;
        f.add(QStringLiteral("a"), 1);
        f.grid.ShowQelRowCount = c.rowCount;
        f.grid.Filter.FilterStatus = c.status;
        if (c.criteria)
            f.grid.SetColumnFilter(0, {QStringLiteral("a")});
        EXPECT_EQ(f.grid.IsStatusPanelVisible(), c.visible);
    }
}

// Loaded replaces font family, size and row height that were set beforehand, but keeps the style:
// bold stays while Arial 10 becomes Tahoma 8, and the row height goes from 25 to 18.
TEST(DBGrid, LoadedPutsTheSystemFontsAndRowHeight)
{
    GridFixture f;
    QFont arial(QStringLiteral("Arial"), 10);
    arial.setBold(true);
    f.grid.setFont(arial);
    f.grid.HeaderFont = arial;
    f.grid.DefaultRowHeight = 25;
    f.grid.Loaded();
    // The band and preview fonts are checked as well, although the test has not set them, because
    // Loaded has to put all four.
    for (const QFont &font : {f.grid.font(), f.grid.HeaderFont, f.grid.BandFont, f.grid.PreviewFont}) {
        EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(font.pointSize(), 8);
    }
    EXPECT_TRUE(f.grid.font().bold());
    EXPECT_EQ(f.grid.DefaultRowHeight, 18);
    // The panel is the font's height plus 5, but at least 17: a font 13 high gives 18, one 10 high
    // gives 17.
    EXPECT_EQ(f.grid.StatusPanelHeight(), std::max(QFontMetrics(f.grid.font()).height() + 5, 17));
    f.grid.ShowQelRowCount = true;
    f.grid.RefreshRows();
    f.grid.resize(300, 200);
    f.grid.show();
    // The bar is looked up as a child widget to check that the height the grid reports is the one
    // really laid out.
    auto *bar = f.grid.findChild<TdxTreeListStatusBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), f.grid.StatusPanelHeight());
}

TEST(DBGrid, LayoutKeysAndTheFilterRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.ini"));
    {
        GridFixture f;
        f.add(QStringLiteral("a$$b"), 1);
        f.add(QStringLiteral("c"), 2);
        f.name->SetGroupIndex(0);
        f.grid.SetShowGroupPanel(true);
        // Both values look like escapes once they are stored. Unescaped, "a$$b" would read back as
        // a line break and "$S" as a single "$"; written as "a$s$sb" and "$sS" they come back
        // unchanged.
        f.grid.SetColumnFilter(0, {QStringLiteral("a$$b"), QStringLiteral("$S")});
        f.grid.SaveToIniFile(file);
    }
    TIniFile ini(file);
    const QString section = ini.ReadSections().front();
    // The defaults passed here differ from the values expected, so a key that was not written
    // fails the check instead of passing through its default.
    EXPECT_TRUE(ini.ReadBool(section, QStringLiteral("GroupExpandMode"), false));
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("GroupExpandColumn"), 5), -1);
    {
        // Loading goes into a new grid with the same columns and records, so what is checked below
        // can only have come from the file.
        GridFixture f;
        f.add(QStringLiteral("a$$b"), 1);
        f.add(QStringLiteral("c"), 2);
        f.grid.LoadFromIniFile(file);
        f.grid.ApplyPendingRefresh();
        EXPECT_TRUE(f.grid.ShowGroupPanel());
        EXPECT_EQ(f.name->GroupIndex(), 0);
        EXPECT_EQ(f.grid.FilterCriteria().Values(QStringLiteral("Name")),
                  (QStringList{QStringLiteral("a$$b"), QStringLiteral("$S")}));
        // The filter lets "a$$b" through and drops "c", so one group is left. The second filter
        // value matches no record but has to survive the round trip.
        ASSERT_EQ(f.grid.Count(), 1);
        EXPECT_EQ(f.grid.Items(0)->Strings(0), QStringLiteral("a$$b"));
        // A foreign or broken filter text leaves the filter as it is.
        for (const char *bad : {"Name=a", "Name\ta$q", "$"}) {
            ini.WriteString(section, QStringLiteral("Filter"), QString::fromLatin1(bad));
            f.grid.LoadGridFromIni(ini, section);
            // Both values loaded before must still be there, since a text that cannot be read is
            // dropped as a whole and does not clear the filter.
            EXPECT_EQ(f.grid.FilterCriteria().Values(QStringLiteral("Name")).size(), 2) << bad;
        }
        // Missing keys are treated in two ways: without a Filter key the present filter stays,
        // while a missing GroupExpandMode sets the mode to false.
        ini.DeleteKey(section, QStringLiteral("Filter"));
        ini.DeleteKey(section, QStringLiteral("GroupExpandMode"));
        f.grid.LoadGridFromIni(ini, section);
        EXPECT_FALSE(f.grid.FilterCriteria().IsEmpty());
        EXPECT_FALSE(f.grid.GroupExpandMode);
        f.grid.ClearFilter();
        f.grid.SaveGridToIni(ini, section);
        // An empty filter is stored as no key at all, not as an empty value. Loading such a layout
        // into a grid that has a filter therefore leaves that filter in place.
        EXPECT_FALSE(ini.ValueExists(section, QStringLiteral("Filter")));
    }
}

} // namespace
