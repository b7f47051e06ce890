/*
 * Checks how row filters built from conditions and nested groups match texts, evaluate rows,
 * travel as text and drive the grid. The first tests work on bare criteria, with rows faked by a
 * lambda, so they need no grid. The text tests then turn criteria into the line form and the
 * one-line layout form and back, with broken and randomly changed texts among them. The later
 * tests put criteria on a grid over a four-record memory data set, where the rows, the status
 * text, the change event and a saved layout must agree with them. Item order matters, since the
 * first condition on a field decides whether the field counts as included.
 */
#include <gtest/gtest.h>

#include "platform/base/IniFile.h"
#include "tests/support/FormatFixtures.h"

#include "platform/dbgrid/TdxDBGrid.h"
#include "tests/support/TestSupport.h"
#include <QTemporaryDir>

namespace
{
using testsupport::commaLocale;
using testsupport::dotLocale;

// A default-constructed QVariant as the value stands for the empty cell; it is a different value
// from a valid variant that holds an empty text.
TdxDBGridFilterItem condition(const char *field, int op, const QVariant &value, const char *caption = "")
{
    TdxDBGridFilterItem item;
    item.Condition = {QString::fromLatin1(field), op, value, QString::fromLatin1(caption)};
    return item;
}

// With orGroup one matching item is enough, otherwise all of them must match. A field name marks
// the group as that field's value group; without one it is a plain group, tied to fields through
// its conditions.
TdxDBGridFilterItem group(bool orGroup, std::vector<TdxDBGridFilterItem> items, const char *field = "")
{
    TdxDBGridFilterItem item;
    item.IsGroup = true;
    item.Or = orGroup;
    item.GroupField = QString::fromLatin1(field);
    item.Items = std::move(items);
    return item;
}

TEST(FilterConditions, OperatorsMatchStoredTexts)
{
    // Numbers in a cell are read by the settings passed in, so both decimal signs are covered. The
    // cases hold pointers to these two objects, which therefore have to outlive the table.
    const TFormatSettings dot = dotLocale(), comma = commaLocale();
    // The condition holds value and the cell holds text, so a case reads as "text op value". For
    // foLess with value "10" and cell "9", 9 < 10 holds as numbers, while as texts "9" would sort
    // after "10". With the comma locale 1,25 >= 1,5 is false.
    const struct {
        const char *name;
        int op;
        QVariant value;
        const char *text;
        bool caseInsensitive;
        const TFormatSettings *settings;
        bool matches;
    } cases[] = {
        {"equal", foEqual, "North", "North", false, &dot, true},
        {"equal keeps case", foEqual, "North", "north", false, &dot, false},
        {"equal without case", foEqual, "North", "north", true, &dot, true},
        {"not equal (7)", foNotEqual, "North", "South", false, &dot, true},
        {"not equal (7) on its value", foNotEqual, "North", "North", false, &dot, false},
        {"not equal without case", foNotEqual, "North", "NORTH", true, &dot, false},
        {"less by number, not by text", foLess, "10", "9", false, &dot, true},
        {"less equal", foLessEqual, "10", "10.00", false, &dot, true},
        {"greater by number", foGreater, "9", "10", false, &dot, true},
        {"greater equal, comma locale", foGreaterEqual, "1,5", "1,25", false, &comma, false},
        {"greater than texts", foGreater, "b", "c", false, &dot, true},
        {"an empty cell is no number", foLess, "10", "", false, &dot, false},
        {"like with % and _", foLike, "N_r%", "North", false, &dot, true},
        {"like is anchored", foLike, "or", "North", false, &dot, false},
        {"like takes regex signs literally", foLike, "a.c", "abc", false, &dot, false},
        {"not like (8)", foNotLike, "S%", "North", false, &dot, true},
        {"not like (8) on a match", foNotLike, "N%", "North", false, &dot, false},
        {"begins with", foBeginsWith, "No", "North", false, &dot, true},
        {"null equal: the empty cell", foEqual, QVariant(), "", false, &dot, true},
        {"null equal: a filled cell", foEqual, QVariant(), "x", false, &dot, false},
        {"null not equal: a filled cell", foNotEqual, QVariant(), "x", false, &dot, true},
        {"null with another operator", foLess, QVariant(), "", false, &dot, false},
        {"an unknown operator keeps nothing", 42, "x", "x", false, &dot, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TdxDBGridFilterCondition cond{QStringLiteral("F"), c.op, c.value, {}};
        EXPECT_EQ(TdxDBGridFilterCriteria::Matches(cond, QString::fromLatin1(c.text),
                                                   {c.caseInsensitive, c.settings}),
                  c.matches);
    }
    // The plain numbers pin the operator values, because these numbers also stand in stored texts.
    // 7 and 8 are the excluding pair, and 6 is the neighbour just below them.
    EXPECT_FALSE(IsExcludeFilterOperator(foEqual));
    EXPECT_TRUE(IsExcludeFilterOperator(7));
    EXPECT_TRUE(IsExcludeFilterOperator(8));
    EXPECT_FALSE(IsExcludeFilterOperator(6));
}

TEST(FilterConditions, IncludeFollowsTheFirstConditionOnTheFieldAlsoInsideGroups)
{
    const struct {
        const char *name;
        // The field asked about is F. The answer comes from the first condition on it when groups
        // are walked in depth, so later conditions do not change it. In the last case the lower
        // case "f" with foEqual is met first and gives true, which shows that field names compare
        // without case.
        std::vector<TdxDBGridFilterItem> items;
        bool include;
    } cases[] = {
        {"no conditions", {}, true},
        {"only another field excludes", {condition("Other", foNotEqual, "x")}, true},
        {"first is equal", {condition("F", foEqual, "a"), condition("F", foNotEqual, "b")}, true},
        {"first is not equal", {condition("F", foNotEqual, "a"), condition("F", foEqual, "b")}, false},
        {"first is not like", {condition("F", foNotLike, "a%")}, false},
        {"first inside a group",
         {condition("Other", foEqual, "x"), group(false, {condition("F", foNotEqual, "a")}),
          condition("F", foEqual, "b")},
         false},
        {"nested groups in order",
         {group(true, {group(false, {condition("f", foEqual, "a")}), condition("F", foNotEqual, "b")})},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TdxDBGridFilterCriteria criteria;
        for (const auto &item : c.items)
            criteria.AddItem(item);
        EXPECT_EQ(criteria.IsIncludeField(QStringLiteral("F")), c.include);
    }
}

TEST(FilterConditions, GroupsEvaluateAndSetReplacesInPlace)
{
    TdxDBGridFilterCriteria criteria;
    criteria.AddItem(condition("A", foGreater, "1"));
    criteria.AddItem(group(true, {condition("B", foEqual, "x"), condition("C", foEqual, "y")}));
    criteria.AddItem(group(false, {condition("D", foNotEqual, "p"), condition("D", foNotEqual, "q")}));
    // Top-level items are joined with "and". This row passes: A is 2 > 1, C equals "y" although B
    // is "z", and D is "r", neither "p" nor "q".
    QHash<QString, QString> row{{"A", "2"}, {"B", "z"}, {"C", "y"}, {"D", "r"}};
    // The keys are upper case and the lookup raises the asked name, so the value group set under
    // "d" further down still finds D.
    const auto textOf = [&row](const QString &field) { return row.value(field.toUpper()); };
    EXPECT_TRUE(criteria.Evaluate(textOf));
    row["C"] = "n"; // the OR group fails
    EXPECT_FALSE(criteria.Evaluate(textOf));
    // With C ignored but B still at "z" the group would fail, so true shows that the whole group
    // is skipped and not just its C condition.
    EXPECT_TRUE(criteria.Evaluate(textOf, {}, QStringLiteral("c"))); // the group names C: left out
    row["C"] = "y";
    row["D"] = "q";
    EXPECT_FALSE(criteria.Evaluate(textOf));
    // D stands in two conditions yet is listed once, at the place where it first appears.
    EXPECT_EQ(criteria.FieldNames(), (QStringList{"A", "B", "C", "D"}));

    // A field's value group takes the place of its first item; mixed groups lose its conditions.
    criteria.Set(QStringLiteral("d"), {QStringLiteral("q")});
    ASSERT_EQ(criteria.Count(), 3);
    EXPECT_EQ(criteria.Items()[2].GroupField, QStringLiteral("d"));
    // D is still "q", which the earlier unequal group refused. It passes now because that group
    // was replaced and not joined by a second one.
    EXPECT_TRUE(criteria.Evaluate(textOf));
    criteria.Remove(QStringLiteral("C"));
    ASSERT_EQ(criteria.Count(), 3);
    // B = "x" remains in the mixed group, which is why the count stays 3 until B is removed too.
    EXPECT_EQ(criteria.Items()[1].Items.size(), 1u);
    criteria.Remove(QStringLiteral("B")); // the group it empties goes
    EXPECT_EQ(criteria.Count(), 2);
    criteria.Set(QStringLiteral("D"), {}); // an empty value group keeps no row
    EXPECT_TRUE(criteria.Has(QStringLiteral("D")));
    EXPECT_FALSE(criteria.Evaluate(textOf));
    // Accepts judges a text by the conditions on its own field: 5 > 1 passes although D's empty
    // group refuses the whole row, and 0 > 1 fails.
    EXPECT_TRUE(criteria.Accepts(QStringLiteral("A"), QStringLiteral("5")));
    EXPECT_FALSE(criteria.Accepts(QStringLiteral("A"), QStringLiteral("0")));
}

TEST(FilterConditions, TextFormReadsOlderLayoutsAndRoundTripsConditions)
{
    // The older form: a field's value group per line.
    const auto older = TdxDBGridFilterCriteria::FromText(QStringLiteral("Name\ta$sb\t\r\nSum\t1,5\r\nNone"));
    ASSERT_TRUE(older.has_value());
    TdxDBGridFilterCriteria expected;
    // In the text "$s" stands for a dollar sign, since a bare one starts a marker or a code. The
    // tab at the end of the line adds a second, empty value, and a line without a tab is a group
    // with no values.
    expected.Set(QStringLiteral("Name"), {QStringLiteral("a$b"), QString()});
    expected.Set(QStringLiteral("Sum"), {QStringLiteral("1,5")});
    expected.Set(QStringLiteral("None"), {});
    EXPECT_EQ(*older, expected);
    EXPECT_EQ(expected.ToText(), QStringLiteral("Name\ta$sb\t\r\nSum\t1,5\r\nNone")); // still written so

    TdxDBGridFilterCriteria full;
    full.Set(QStringLiteral("Name"), {QStringLiteral("x")});
    // The caption contains a tab, the sign that separates the parts of a line, so the writer has
    // to encode it for each operator's line.
    for (int op = 0; op < kFilterOperatorCount; ++op)
        full.AddCondition(QStringLiteral("Op"), op, QString::number(op), QStringLiteral("cap\t%1").arg(op));
    full.AddCondition(QStringLiteral("Empty"), foNotEqual, QVariant(), QStringLiteral("(None)"));
    // A plain AND group around a value group covers nesting, and the value "$%" needs its dollar
    // sign encoded.
    full.AddItem(group(
        false, {condition("A", foLike, "$%"), group(true, {condition("B", foEqual, "1", "One")}, "B")}, ""));
    full.AddItem(group(true, {condition("C", foEqual, "c", "Cee")}, "C")); // a caption: the new form
    const QString text = full.ToText();
    EXPECT_EQ(TdxDBGridFilterCriteria::FromText(text), full);
    const QString layout = full.ToLayoutText();
    // The layout form is stored as one ini value, so it must not contain a line break even though
    // these criteria take many lines in the other form.
    EXPECT_FALSE(layout.contains(u'\n'));
    EXPECT_EQ(TdxDBGridFilterCriteria::FromLayoutText(layout), full);
    ASSERT_TRUE(TdxDBGridFilterCriteria::FromText(text).has_value());
    // Index 10 is the condition on Empty: the Name group is item 0 and the nine operators, 0 to 8,
    // take items 1 to 9. Its null value must come back invalid and not as an empty text.
    EXPECT_FALSE(TdxDBGridFilterCriteria::FromText(text)->Items()[10].Condition.Value.isValid());

    // A condition line has five parts split by tabs: "$c", operator, field, value and caption. A
    // group runs from a "$g" line with its joint and field to a "$e" line. One bad line makes the
    // whole text fail, so a caller gets no half-read criteria.
    const char *bad[] = {
        "$c\t9\tName\tx\t",          // unknown operator
        "$c\t-1\tName\tx\t",         // unknown operator
        "$c\t01\tName\tx\t",         // not written so
        "$c\t1\tName\tx",            // a part missing
        "$c\t1\tName\tx\t\textra",   // a part too many
        "$c\t0\t\tx\t",              // no field
        "$c\t0\tName\t$x\t",         // an unknown code in the value
        "$g\tOR\t",                  // never closed
        "$e",                        // closes nothing
        "$g\tXOR\t\r\n$e",           // unknown joint
        "$g\tOR\t\r\nName\ta\r\n$e", // the older line inside a group
        "Name\ta\r\nname\tb",        // a field's value group twice
        "$q\tName",                  // unknown marker
        "$",
    };
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(TdxDBGridFilterCriteria::FromText(QString::fromLatin1(b)).has_value());
    }
}

// Mutated texts: whatever the reader accepts it writes back to the same criteria.
TEST(FilterConditions, AcceptedTextsRoundTrip)
{
    // The seed mixes a value group, a captioned condition, a null value and nested groups, so that
    // small changes hit different kinds of line.
    TdxDBGridFilterCriteria seed;
    seed.Set(QStringLiteral("Name"), {QStringLiteral("a$b"), QString()});
    seed.AddCondition(QStringLiteral("Sum"), foNotLike, QStringLiteral("1%"), QStringLiteral("c\tap"));
    seed.AddItem(
        group(false, {condition("A", foEqual, QVariant()), group(true, {condition("B", foLess, "2")}, "B")}));
    const QString base = seed.ToText();
    // Mostly signs that the format itself uses, so a changed text is more often nearly valid than
    // it would be with random letters.
    const QString alphabet = QStringLiteral("$\t\r\nceg0178ORAND sxN");
    quint32 state = 12345;
    const auto next = [&state] {
        // A linear congruential generator with a fixed start, so a failure comes up again with the
        // same text in the next run. The unsigned product wraps, which is well defined, and the
        // low bits are shifted out because they repeat in short cycles.
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        QString text = base;
        for (int k = 0, n = 1 + int(next() % 3); k < n; ++k) {
            // The + 1 lets an insertion go to the very end and keeps the divisor above zero once
            // the text is empty. At that end position remove does nothing and the overwrite is
            // guarded.
            const int at = int(next() % quint32(text.size() + 1));
            switch (next() % 3) {
            case 0:
                text.insert(at, alphabet[int(next() % quint32(alphabet.size()))]);
                break;
            case 1:
                text.remove(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = alphabet[int(next() % quint32(alphabet.size()))];
            }
        }
        const auto read = TdxDBGridFilterCriteria::FromText(text);
        // A refusal is a proper outcome for a changed text; the promise tested here concerns the
        // texts that get through.
        if (!read)
            continue;
        ++accepted;
        SCOPED_TRACE(text.toStdString());
        // Both sides are optionals, so a written text that cannot be read back fails here just
        // like one that reads back different.
        EXPECT_EQ(TdxDBGridFilterCriteria::FromText(read->ToText()), read);
        EXPECT_EQ(TdxDBGridFilterCriteria::FromLayoutText(read->ToLayoutText()), read);
    }
    // If the reader refused everything, the loop would have checked nothing and still passed.
    EXPECT_GT(accepted, 0);
}

// ---------------------------------------------------------------- on the grid

class RecordingGrid : public TdxDBGrid
{
public:
    using TdxDBGrid::TdxDBGrid;
    // One entry for a call of the step, with the row count at that moment; this tells whether the
    // rows had been filtered by then.
    QStringList steps;
    void FilterChangedStep() override
    {
        steps << QStringLiteral("step %1").arg(Count());
        TdxDBGrid::FilterChangedStep();
    }
};

struct ConditionGrid {
    // Members are destroyed in reverse order, so the grid goes before the source and the data set
    // it is attached to. Keep this order.
    TMemoryDataSet data;
    TDataSource source;
    RecordingGrid grid;
    TdxDBGridColumn *name = nullptr;
    ConditionGrid()
    {
        data.AddField(QStringLiteral("Name"), ftString, 20);
        data.SetFormatSettings(dotLocale());
        data.Open();
        source.SetDataSet(&data);
        name = static_cast<TdxDBGridColumn *>(grid.CreateColumn());
        name->FieldName = QStringLiteral("Name");
        name->Caption = QStringLiteral("Town");
        grid.SetDataSource(&source);
        data.DisableControls();
        // Two texts differ in case alone and one is empty, so both case handling and null
        // conditions show in the rows.
        for (const char *n : {"Bern", "bern", "Chur", ""}) {
            data.Append();
            data.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(n));
            data.Post();
        }
        data.EnableControls();
    }
    QStringList texts()
    {
        QStringList out;
        for (int i = 0; i < grid.Count(); ++i)
            out << grid.Items(i)->Strings(0);
        return out;
    }
};

TEST(FilterConditions, TheGridKeepsRowsByConditionsThroughItsFilterChangedStep)
{
    ConditionGrid f;
    int events = 0;
    f.grid.OnFilterChanged = [&events](TCustomdxDBGrid *) { ++events; };
    TdxDBGridFilterCriteria exclude;
    exclude.AddCondition(QStringLiteral("Name"), foNotEqual, QStringLiteral("Bern"));
    // The two conditions are joined with "and": the first drops "Bern" but not "bern", the second
    // drops the empty cell, so two of the four rows stay.
    exclude.AddCondition(QStringLiteral("Name"), foNotEqual, QVariant());
    f.grid.SetFilterCriteria(exclude);
    EXPECT_EQ(f.texts(), (QStringList{"bern", "Chur"}));
    EXPECT_EQ(f.grid.steps, (QStringList{"step 2"})); // after the rows were filtered
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(f.grid.IsFilterIncludeField(QStringLiteral("name")));
    QString status;
    f.grid.GetStatusBarText(status);
    // The status names the column by its caption, Town, and writes the null value as (None)
    // although the condition has no caption.
    EXPECT_EQ(status, QStringLiteral("Town <> Bern and Town <> (None)"));

    f.grid.Filter.CaseInsensitive = true;
    // The total of 3 events at the end shows that this refresh does not count as a filter change:
    // one comes from SetFilterCriteria and two from ApplyColumnFilterValues.
    f.grid.RefreshRows();
    EXPECT_EQ(f.texts(), (QStringList{"Chur"}));
    f.grid.Filter.CaseInsensitive = false;

    // The chosen values of a column become its value group; all of them drop it.
    f.grid.steps.clear();
    // The captions run parallel to the values, with the null value picking the empty cell. The
    // last argument says whether all values are chosen.
    f.grid.ApplyColumnFilterValues(0, {QVariant(), QStringLiteral("Chur")}, {"(None)", "Chur"}, false);
    EXPECT_EQ(f.texts(), (QStringList{"Chur", ""}));
    EXPECT_TRUE(f.grid.IsFilterIncludeField(QStringLiteral("Name")));
    const auto conditions = f.grid.FilterCriteria().ConditionsOn(QStringLiteral("Name"));
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[1]->Caption, QStringLiteral("Chur"));
    f.grid.GetStatusBarText(status);
    EXPECT_EQ(status, QStringLiteral("Town in ((None), Chur)"));
    EXPECT_EQ(f.grid.steps.size(), 1);
    f.grid.ApplyColumnFilterValues(0, {}, {}, true);
    EXPECT_TRUE(f.grid.FilterCriteria().IsEmpty());
    EXPECT_EQ(f.grid.Count(), 4);
    EXPECT_EQ(events, 3);
}

// The grid's pass over the records reads value groups as sets; it keeps what the conditions keep.
TEST(FilterConditions, TheGridsPassAgreesWithTheConditions)
{
    ConditionGrid f;
    // t("") gives a valid variant with an empty text, unlike QVariant(). The table holds both, as
    // a set must treat them the way the conditions do.
    const auto t = [](const char *s) { return QVariant(QString::fromLatin1(s)); };
    const struct {
        const char *name;
        std::vector<TdxDBGridFilterItem> items;
    } cases[] = {
        {"value group with the empty value",
         {group(true, {condition("Name", foEqual, t("Chur")), condition("Name", foEqual, QVariant())},
                "Name")}},
        {"value group with an empty text",
         {group(true, {condition("Name", foEqual, t("")), condition("name", foEqual, t("Bern"))})}},
        {"unequal group",
         {group(false,
                {condition("Name", foNotEqual, t("Bern")), condition("Name", foNotEqual, QVariant())})}},
        {"mixed operators stay conditions",
         {group(true, {condition("Name", foEqual, t("Chur")), condition("Name", foLike, t("b%"))})}},
        {"a group of another field's set", {group(true, {condition("Other", foEqual, t("x"))})}},
        {"nested",
         {group(false,
                {group(true, {condition("Name", foEqual, t("bern")), condition("Name", foEqual, t("Chur"))}),
                 condition("Name", foNotLike, t("C%"))})}},
        {"an empty OR group", {group(true, {})}},
    };
    // The nested case shows the difference: with case it keeps "bern" alone, without case "Bern"
    // and "bern" both match the inner group. "Chur" is dropped by "C%" either way.
    for (const bool caseInsensitive : {false, true}) {
        f.grid.Filter.CaseInsensitive = caseInsensitive;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (caseInsensitive ? " (no case)" : ""));
            TdxDBGridFilterCriteria criteria;
            for (const auto &item : c.items)
                criteria.AddItem(item);
            f.grid.SetFilterCriteria(criteria);
            const auto pass = f.grid.FilterPass();
            for (int r = 0; r < f.data.RecordCount(); ++r) {
                const QString text = f.data.RecordText(r, 1);
                // The reference is a direct evaluation with the grid's own match options. The
                // lambda returns the Name text whatever field is asked, and the case on Other
                // comes out false because no record holds "x".
                const bool expected =
                    criteria.Evaluate([&](const QString &) { return text; }, f.grid.FilterMatchOptions());
                EXPECT_EQ(pass(r), expected) << text.toStdString();
            }
        }
    }
}

TEST(FilterConditions, ALayoutKeepsConditionsAndRefusesABrokenText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.ini"));
    TdxDBGridFilterCriteria criteria;
    criteria.AddCondition(QStringLiteral("Name"), foNotEqual, QStringLiteral("Bern"), QStringLiteral("Bern"));
    criteria.AddItem(group(true, {condition("Name", foLike, "C%"), condition("Name", foEqual, QVariant())}));
    {
        // The inner scope destroys the first grid, so the criteria can reach the second one
        // through the file alone.
        ConditionGrid f;
        f.grid.SetFilterCriteria(criteria);
        f.grid.SaveToIniFile(file);
    }
    ConditionGrid f;
    f.grid.LoadFromIniFile(file);
    f.grid.ApplyPendingRefresh();
    EXPECT_EQ(f.grid.FilterCriteria(), criteria);
    // "Bern" fails the first condition. "bern" passes it but neither begins with "C" nor is empty,
    // which leaves "Chur" and the empty row.
    EXPECT_EQ(f.texts(), (QStringList{"Chur", ""}));
    TIniFile ini(file);
    // The grid picked the section name when it saved, so the test takes it from the file.
    const QString section = ini.ReadSections().front();
    // The text begins with a complete condition before the open group. The comparison below shows
    // that this good part is not applied on its own.
    ini.WriteString(section, QStringLiteral("Filter"), QStringLiteral("$c\t7\tName\tBern\t$$$g\tOR\t"));
    f.grid.LoadGridFromIni(ini, section);
    EXPECT_EQ(f.grid.FilterCriteria(), criteria); // a group left open: the filter stays
}

TEST(FilterConditions, TheValueListTakesTheFiltersCaseInsensitivity)
{
    ConditionGrid f;
    // Four records give four values, the empty one among them.
    EXPECT_EQ(f.grid.FilterValues(0).Count(), 4);
    f.grid.Filter.CaseInsensitive = true;
    EXPECT_EQ(f.grid.FilterValues(0).Count(), 3); // "Bern" and "bern" are one value
}
} // namespace
