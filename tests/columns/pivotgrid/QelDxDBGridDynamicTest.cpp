/*
 * Feeds scripted server results to a pivot grid and checks what the load builds from them: columns
 * and bands from the result's names, attribute columns from packed attribute texts, and a column
 * for each distinct value of a multi-value column. A Script holds names and rows; resultOf wraps
 * it as a cached tree or as a cursor, and DynamicFixture::load hands that to the grid's select
 * before calling LoadGrid. The assertions then read the grid, the data set and the trace lines.
 * Several tests load twice, because a load must first clear what the one before it made. The name
 * rules and the layout writer are checked beside this.
 */
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"
#include "columns/pivotgrid/QelDxDBGridNames.h"
#include "columns/pivotgrid/QelDxDBGridRunTimeColumns.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

// After the grid headers: the fixture brings the store's kind names into scope.
#include "tests/support/BrokerFixture.h"

#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using Row = QHash<QString, QString>;
// `names` keeps the server's order and may hold empty or repeated entries, which a row cannot. A
// name missing from a row reads as an empty text, so rows list just what matters to a test.
struct Script {
    QStringList names;
    std::vector<Row> rows;
};
using ScriptPtr = std::shared_ptr<const Script>;

Variant columnNames(const Script &s)
{
    VariantArray names;
    for (const QString &n : s.names)
        names.append(n);
    return Variant(names);
}

// Member names are compared without regard to case, so "getColumn" and "GetColumn" reach the same
// branch.
bool is(const QString &member, const char *name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// What rows and cursors answer alike: the result's column names and their count; any other
// member is unknown.
Variant resultMember(const Script &s, const QString &member)
{
    if (is(member, "getColumnNames"))
        return columnNames(s);
    if (is(member, "getColumnCount"))
        return int(s.names.size());
    // An unscripted call throws instead of answering empty, so a load that starts to ask for
    // something new fails visibly.
    throw EOleException(QStringLiteral("unknown ") + member, 0);
}

// A row of a cached result: getColumn, next and the result's column names.
class ScriptRow : public DispatchObject
{
public:
    // Rows share the script through the pointer, so it stays alive as long as any row object does.
    ScriptRow(ScriptPtr s, int index) : m_s(std::move(s)), m_index(index) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &args) override
    {
        if (is(member, "getColumn"))
            return m_s->rows[size_t(m_index)].value(args.value(0).toString());
        // Answers a new object for the following row and leaves this one where it is. With three
        // rows, the row at index 2 answers null, which ends the walk.
        if (is(member, "next"))
            return m_index + 1 < int(m_s->rows.size())
                       ? Variant(std::make_shared<ScriptRow>(m_s, m_index + 1))
                       : Variant::null();
        return resultMember(*m_s, member);
    }

private:
    ScriptPtr m_s;
    int m_index;
};

// The tree node of a cached result; it knows no column names, so they come from its first row.
class ScriptNode : public DispatchObject
{
public:
    explicit ScriptNode(ScriptPtr s) : m_s(std::move(s)) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &) override
    {
        // A result without rows has no first child and answers an empty Variant; otherwise the
        // walk starts at row 0 and goes on through `next`.
        if (is(member, "getChild"))
            return m_s->rows.empty() ? Variant() : Variant(std::make_shared<ScriptRow>(m_s, 0));
        throw EOleException(QStringLiteral("unknown ") + member, 0);
    }

private:
    ScriptPtr m_s;
};

// A row cursor that, like the store's, stands on row 0 after SetRow(0).
class DynamicScriptCursor : public DispatchObject
{
public:
    explicit DynamicScriptCursor(ScriptPtr s) : m_s(std::move(s)) {}
    Variant invoke(const QString &member, DispatchKind, VariantArray &args) override
    {
        // Stores the position even when it lies past the end, and answers whether a row is there.
        // For an empty result SetRow(0) is therefore false.
        if (is(member, "SetRow")) {
            m_pos = args.value(0).toInt();
            return m_pos < int(m_s->rows.size());
        }
        // Moves first and tests afterwards. After SetRow(0) on two rows, the first call lands on
        // row 1 and is true, the second lands behind the end and is false.
        if (is(member, "next"))
            return ++m_pos < int(m_s->rows.size());
        if (is(member, "getColumn"))
            return m_pos >= 0 && m_pos < int(m_s->rows.size())
                       ? Variant(m_s->rows[size_t(m_pos)].value(args.value(0).toString()))
                       : Variant::null();
        return resultMember(*m_s, member);
    }

private:
    ScriptPtr m_s;
    // Stands before the first row until SetRow or next is called, and getColumn answers null
    // there.
    int m_pos = -1;
};

// Copies the script into shared storage, so a test can pass a temporary. The cursor goes out as it
// is, whereas the cached form is an array whose first element is the tree node.
Variant resultOf(const Script &s, bool cache)
{
    auto shared = std::make_shared<const Script>(s);
    if (!cache)
        return Variant(std::make_shared<DynamicScriptCursor>(shared));
    VariantArray a;
    a.append(Variant(std::make_shared<ScriptNode>(shared)));
    return Variant(a);
}

// A 32-character identifier.
QString id(char c)
{
    return QString(32, QLatin1Char(c));
}

// An attribute line of the given kind and value type with three identifiers and a name.
QString line(const char *kind, const char *type, const QString &group, const QString &label,
             const QString &ids, const QString &name, const QString &value)
{
    // Six fields joined by line feeds: kind, value type, group, label, identifiers with name, and
    // value. An empty kind drops the first two together and leaves a line of four fields.
    QStringList fields;
    if (*kind)
        fields << QString::fromLatin1(kind) << QString::fromLatin1(type);
    // Identifiers and name share a field without a separator. Three identifiers of 32 characters
    // fill positions 0 to 95, so the name starts at position 96.
    fields << group << label << ids + name << value;
    return fields.join(u'\n');
}

// Not a test fixture itself, so that a test can build a fresh grid for each case or for each of
// the two result modes within one body.
struct DynamicFixture {
    // Declared ahead of the source and the grid that read it, so it outlives them when the fixture
    // goes.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    QStringList traces;
    std::optional<TQelDxDBGridHooksScope> tracing;
    DynamicFixture()
    {
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
        grid.QelBroker = 1;
        TQelDxDBGridHooks hooks = DxDBGridHooks();
        hooks.Trace = [this](const QString &text) { traces << text; };
        tracing.emplace(std::move(hooks));
    }
    ~DynamicFixture() { tracing.reset(); }
    // Runs one full load in the chosen mode. WithCache has to match the form of the result, which
    // is why both come from the same argument.
    void load(const Script &s, bool cache = true)
    {
        grid.WithCache = cache;
        // Built here and captured by value below, so the select still has its answer when the
        // caller's script was a temporary.
        const Variant result = resultOf(s, cache);
        grid.OverrideSelect = [result](QObject *, const Variant &, int, int, int, Variant &out) {
            out = result;
        };
        // Cleared before each load, so refusals() reports the latest load alone.
        traces.clear();
        grid.LoadGrid(nullptr, false, true);
    }
    TdxTreeListColumn *column(const QString &name) const { return grid.ColumnByName(name); }
    QString text(int record, const QString &field) const
    {
        TField *f = data.FindField(field);
        return f ? data.RecordText(record, f->Index()) : QStringLiteral("<no field>");
    }
    // A column without a band, or with an index outside the band list, answers an empty string
    // instead of reaching past the list.
    QString bandOf(const TdxTreeListColumn *c) const
    {
        const int b = c->BandIndex();
        return b >= 0 && b < grid.BandCount() ? grid.Bands(b)->Name() : QString();
    }
    QStringList refusals() const { return traces.filter(QStringLiteral("Refused")); }
};

// Adds nothing to BrokerFixture; the grid lives in DynamicFixture, so a test is free to make
// several.
class PivotDynamic : public BrokerFixture
{
};

// ---------------------------------------------------------------- dynamic columns

TEST_F(PivotDynamic, ColumnsFollowTheTypeSuffixOfEachName)
{
    // The end of the name picks the class, its start the band, and the part between becomes the
    // caption in lower case with blanks: "COSTS_PLANNED_COST__D" gives band COSTS and "planned
    // cost". "_P3" carries its own number of decimals, while "_PX" has no digit and falls back to
    // 2. "_12_DF" carries data field type 12. An unknown ending such as "_ZZ" makes neither column
    // nor field.
    struct Case {
        const char *name;
        const char *cls; // empty: no column
        const char *caption;
        int decimals; // -1: not a numbered column
        bool visible;
    } cases[] = {
        {"COSTS_PLANNED_COST__D", "TQelGridNumericColumn", "planned cost", 4, true},
        {"COSTS_UNITS__I", "TQelGridNumericColumn", "units", 0, true},
        {"COSTS_NAME__T", "TQelGridColumn", "name", -1, true},
        {"COSTS_SHARE__P", "TQelGridPercentColumn", "share", 2, true},
        {"COSTS_RATE_P3", "TQelGridPercentColumn", "rate", 3, true},
        {"COSTS_ODD_PX", "TQelGridPercentColumn", "odd", 2, true},
        {"COSTS_PRICE__M", "TQelGridCurrencyColumn", "price", -1, true},
        {"COSTS_DUE_DA", "TQelGridDateColumn", "due", -1, true},
        {"COSTS_DAY_DT", "TQelGridColumn", "day", -1, true},
        {"COSTS_YEAR_YY", "TQelGridColumn", "year", -1, true},
        {"COSTS_PIC_IM", "TQelGridColumn", "pic", -1, true},
        {"COSTS_KEY_ID", "TQelGridColumn", "key", -1, true},
        {"COSTS_SECRET__H", "TQelGridColumn", "secret", -1, false},
        {"COSTS_PRIORITY_12_DF", "TQelGridDataFieldColumn", "priority", -1, true},
        {"COSTS_OTHER_ZZ", "", "", -1, true},
        {"COSTS_LIST_AT", "", "", -1, true},
        {"COSTS_MORE_AT", "", "", -1, true},
    };
    Script s;
    // These two come first and still add no band. ELEMENT_ID makes no column either, although
    // COSTS_KEY_ID with the same ending does.
    s.names << QStringLiteral("ELEMENT_ID") << QStringLiteral("TYPE_ID");
    Row row;
    for (const Case &c : cases) {
        s.names << QString::fromLatin1(c.name);
        // An "_AT" column is read as attribute lines, for which "7" would be no proper text, so
        // the row leaves those names out.
        if (!QByteArray(c.name).endsWith("_AT"))
            row.insert(QString::fromLatin1(c.name), QStringLiteral("7"));
    }
    s.rows = {row};
    DynamicFixture f;
    f.grid.DynamicColumns = true;
    f.load(s);
    EXPECT_EQ(f.column(QStringLiteral("colELEMENT_ID")), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        TdxTreeListColumn *column = f.column(QStringLiteral("col") + name);
        if (!*c.cls) {
            EXPECT_EQ(column, nullptr);
            EXPECT_EQ(f.data.FindField(QStringLiteral("fld") + name), nullptr);
            continue;
        }
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->ClassName(), QString::fromLatin1(c.cls));
        EXPECT_EQ(column->Caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(column->Visible(), c.visible);
        EXPECT_EQ(column->Width(), 60);
        EXPECT_TRUE(column->ReadOnly);
        EXPECT_EQ(f.bandOf(column), QStringLiteral("COSTS"));
        // The key is the full server name with band and ending, because the row's value is fetched
        // under that name.
        EXPECT_EQ(dynamic_cast<IQelSecuredColumn *>(column)->GetQelKey(), name);
        EXPECT_EQ(dynamic_cast<TdxDBGridColumnLink *>(column)->FieldName, QStringLiteral("fld") + name);
        TField *field = f.data.FindField(QStringLiteral("fld") + name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Size(), 256);
        EXPECT_EQ(f.grid.ColumnOrigin(column), TQelNameOrigin::Dynamic);
        if (c.decimals >= 0) {
            EXPECT_TRUE(column->NumericSort);
            // Numeric and percent columns are reached through separate casts; the cast that does
            // not fit gives null and its checks are skipped.
            if (auto *numeric = dynamic_cast<TQelGridNumericColumn *>(column)) {
                EXPECT_EQ(numeric->DecimalPlaces, c.decimals);
            }
            if (auto *percent = dynamic_cast<TQelGridPercentColumn *>(column)) {
                EXPECT_EQ(percent->DecimalPlaces, c.decimals);
                // Percent and price columns made by the load have to show a zero rather than a
                // blank cell.
                EXPECT_FALSE(percent->HideZeroPercent);
            }
        }
    }
    EXPECT_FALSE(
        dynamic_cast<TQelGridCurrencyColumn *>(f.column(QStringLiteral("colCOSTS_PRICE__M")))->HideZero);
    EXPECT_EQ(dynamic_cast<TQelGridDataFieldColumn *>(f.column(QStringLiteral("colCOSTS_PRIORITY_12_DF")))
                  ->QelDataFieldType(),
              12);
    // Only the first "_AT" column carries the attributes.
    EXPECT_EQ(f.grid.AttributesField, QStringLiteral("COSTS_LIST_AT"));
    ASSERT_EQ(f.grid.BandCount(), 1);
    EXPECT_EQ(f.grid.Bands(0)->Caption, QStringLiteral("costs"));
    EXPECT_TRUE(f.traces.contains(QStringLiteral("Column: COSTS_NAME__T Band: COSTS")));
    // The row went into the dynamic fields, converted by kind.
    ASSERT_EQ(f.data.RecordCount(), 1);
    // The same "7" is stored by kind: four decimals for "__D", two for the currency column, and
    // untouched for text.
    EXPECT_EQ(f.text(0, QStringLiteral("fldCOSTS_PLANNED_COST__D")), QStringLiteral("7.0000"));
    EXPECT_EQ(f.text(0, QStringLiteral("fldCOSTS_PRICE__M")), QStringLiteral("7.00"));
    EXPECT_EQ(f.text(0, QStringLiteral("fldCOSTS_NAME__T")), QStringLiteral("7"));
    EXPECT_EQ(f.grid.RefusedNameCount, 0) << f.refusals().join(u',').toStdString();
}

TEST_F(PivotDynamic, TheFirstNameDecidesTheBandsAndEveryLoadRebuildsThem)
{
    DynamicFixture f;
    f.grid.DynamicColumns = true;
    // A designed column and field go with the first dynamic load.
    f.data.AddField(QStringLiteral("fldDesigned"), ftString, 10);
    auto *designed = new TQelGridColumn(&f.grid);
    designed->SetName(QStringLiteral("colDesigned"));
    // A name left over from other settings; a dynamic load empties it.
    f.grid.AttributesFieldEx = QStringLiteral("OLD_AT");

    // "NAME__T" comes first and has no band prefix, so the whole result goes into a single DEFAULT
    // band, including COSTS_PLANNED_COST__D and ITEM0_Q__T.
    Script flat{
        {QStringLiteral("NAME__T"), QStringLiteral("COSTS_PLANNED_COST__D"), QStringLiteral("ITEM0_Q__T")},
        {{{"NAME__T", "a"}, {"COSTS_PLANNED_COST__D", "1.5"}}}};
    f.load(flat);
    EXPECT_EQ(f.column(QStringLiteral("colDesigned")), nullptr);
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldDesigned")), nullptr);
    EXPECT_TRUE(f.grid.AttributesFieldEx.isEmpty());
    ASSERT_EQ(f.grid.BandCount(), 1);
    EXPECT_EQ(f.grid.Bands(0)->Name(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(f.grid.Bands(0)->Caption, QStringLiteral("Default"));
    EXPECT_EQ(f.grid.Bands(0)->Fixed(), bfLeft);
    // Later names keep no band of their own but still lose their prefix.
    TdxTreeListColumn *cost = f.column(QStringLiteral("colCOSTS_PLANNED_COST__D"));
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->BandIndex(), 0);
    EXPECT_EQ(cost->Caption, QStringLiteral("planned cost"));
    EXPECT_EQ(f.text(0, QStringLiteral("fldCOSTS_PLANNED_COST__D")), QStringLiteral("1.5000"));

    // The next result makes its own columns and bands; a band with a "0" loses its last letter.
    Script banded{{QStringLiteral("ITEM0_Q__T"), QStringLiteral("COSTS_X__T")}, {{{"ITEM0_Q__T", "q"}}}};
    // Now the first name has a prefix, so bands follow the prefixes: ITEM0 and COSTS. The caption
    // of ITEM0 is "item", its lower-case name without the last letter, and unlike DEFAULT the band
    // is not fixed to the left.
    f.load(banded);
    EXPECT_EQ(f.column(QStringLiteral("colNAME__T")), nullptr);
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldNAME__T")), nullptr);
    EXPECT_EQ(f.data.FieldCount(), 3); // RecId and the two new fields
    ASSERT_EQ(f.grid.BandCount(), 2);
    EXPECT_EQ(f.grid.Bands(0)->Name(), QStringLiteral("ITEM0"));
    EXPECT_EQ(f.grid.Bands(0)->Caption, QStringLiteral("item"));
    EXPECT_EQ(f.grid.Bands(0)->Fixed(), bfNone);
    EXPECT_EQ(f.text(0, QStringLiteral("fldITEM0_Q__T")), QStringLiteral("q"));

    // In cursor mode the names come from the cursor.
    f.load(flat, false);
    EXPECT_NE(f.column(QStringLiteral("colNAME__T")), nullptr);
    EXPECT_EQ(f.text(0, QStringLiteral("fldNAME__T")), QStringLiteral("a"));
}

// ---------------------------------------------------------------- server names

TEST_F(PivotDynamic, ServerNamesOutsideTheRulesMakeNothingAndTheLoadGoesOn)
{
    // `column` is false both for names that break the rules and for a repeat of a valid one. The
    // length limit includes the ending: 125 + 3 = 128 characters pass, 9997 + 3 = 10,000 do not.
    struct Case {
        const char *label;
        QString name;
        bool column; // a column "col" + name is made
    } cases[] = {
        {"empty", QString(), false},
        {"suffix only", QStringLiteral("__T"), true},
        {"section path", QStringLiteral("A\\Columns\\B__T"), false},
        {"bracket", QStringLiteral("X]__T"), false},
        {"CR LF inside", QStringLiteral("A\r\nB__T"), false},
        {"10,000 characters", QString(9997, u'A') + QStringLiteral("__T"), false},
        {"128 characters", QString(125, u'B') + QStringLiteral("__T"), true},
        {"Cyrillic", QStringLiteral("ИМЯ__T"), true},
        {"per-value look-alike", QStringLiteral("fldNewX__T"), true},
        {"NAME__T first", QStringLiteral("NAME__T"), true},
        {"NAME__T again", QStringLiteral("NAME__T"), false},
    };
    Script s;
    Row row;
    for (const Case &c : cases) {
        s.names << c.name;
        // The repeated NAME__T simply overwrites its own entry in the row, while `names` keeps
        // both mentions.
        row.insert(c.name, QStringLiteral("v"));
    }
    // Two rows, so that checking record 1 shows the refused names did not stop the transfer after
    // the first.
    s.rows = {row, row};
    DynamicFixture f;
    f.grid.DynamicColumns = true;
    f.load(s);
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.column) {
            ++made;
            ASSERT_NE(f.column(QStringLiteral("col") + c.name), nullptr);
            EXPECT_EQ(f.text(1, QStringLiteral("fld") + c.name), QStringLiteral("v"));
        } else if (!c.name.isEmpty() && c.name != u"NAME__T") {
            // The empty name and the repeated NAME__T are kept out of this branch: the first has
            // no column name to look for, and colNAME__T rightly exists from its first mention.
            EXPECT_EQ(f.column(QStringLiteral("col") + c.name), nullptr);
            EXPECT_EQ(f.data.FindField(QStringLiteral("fld") + c.name), nullptr);
        }
    }
    EXPECT_EQ(f.grid.ColumnCount(), made);
    // One field more than columns, because the data set also has its RecId field.
    EXPECT_EQ(f.data.FieldCount(), made + 1);
    EXPECT_EQ(f.grid.BandCount(), 1); // only DEFAULT: a refused name makes no band
    EXPECT_EQ(f.data.RecordCount(), 2);
    // Six refusals: the empty name, the path, the bracket, the line break, the overlong name and
    // the second NAME__T.
    EXPECT_EQ(f.grid.RefusedNameCount, 6);
    const QStringList refused = f.refusals();
    ASSERT_EQ(refused.size(), 6);
    for (const QString &t : refused) {
        // A trace entry has to stay a single short line even when the name held a line break or
        // 10,000 characters.
        EXPECT_FALSE(t.contains(u'\r') || t.contains(u'\n'));
        EXPECT_LE(t.size(), 160);
    }
    EXPECT_TRUE(f.traces.contains(QStringLiteral("2"))) << "the load completed";
}

TEST(PivotNames, TheNameRuleAndCaptions)
{
    // Letters of any script, digits and underscores pass, from 1 to 128 characters. The last case
    // needs two UTF-16 units for one letter, so the rule cannot judge units one by one.
    struct Case {
        QString name;
        bool valid;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("A"), true},
        {QStringLiteral("_0_"), true},
        {QString(128, u'x'), true},
        {QString(129, u'x'), false},
        {QStringLiteral("Имя_1"), true},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a-b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a]"), false},
        {QStringLiteral("a\tb"), false},
        {QString::fromUcs4(U"\U00010400x"), true}, // a letter outside the basic plane
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        EXPECT_EQ(IsQelServerName(c.name), c.valid);
    }
    // Control characters are dropped without a blank in their place, so "(Sum)", a line break, a
    // tab and "x" close up to "(Sum)x". Printable characters outside ASCII stay, as the next check
    // shows.
    EXPECT_EQ(QelCleanCaption(QStringLiteral("Cost\x1d (Sum)\r\n\tx")), QStringLiteral("Cost (Sum)x"));
    EXPECT_EQ(QelCleanCaption(QStringLiteral("Café €")), QStringLiteral("Café €"));
    // A trace name shows a "?" where a caption would lose the character, and it is cut after 64
    // characters with dots added.
    EXPECT_EQ(QelTraceName(QStringLiteral("a\rb")), QStringLiteral("a?b"));
    EXPECT_EQ(QelTraceName(QString(100, u'z')), QString(64, u'z') + QStringLiteral("..."));
    // A section path may hold backslashes, unlike a server name. Line breaks and square brackets
    // are what an INI section name cannot carry.
    EXPECT_TRUE(IsIniWritableName(QStringLiteral("S\\Columns\\colA")));
    for (const char *bad : {"a\rb", "a\nb", "a[b", "a]b"})
        EXPECT_FALSE(IsIniWritableName(QString::fromLatin1(bad))) << bad;
}

TEST_F(PivotDynamic, TheFirstOriginKeepsANameAndOnlyADefinitionReplacesADefinition)
{
    DynamicFixture f;
    // A designed column and field named like what the attribute builder would make.
    auto *designed = new TQelGridColumn(&f.grid);
    // This column stands in the way of key K1, and the field below in the way of the value column
    // of K2, so both kinds of clash occur in one load.
    designed->SetName(QStringLiteral("colAtt_NameK1"));
    f.data.AddField(QStringLiteral("fldAtt_ValK2_text"), ftString, 10);
    f.grid.AttributesField = QStringLiteral("ATTS");
    const QString k1 = line("s", "1", QStringLiteral("G"), QStringLiteral("L"), QString(),
                            QStringLiteral("N"), QStringLiteral("v"));
    // The host keys the two lines K1 and K2, in every pass.
    f.grid.OnGetColInfo = [n = 0](QObject *, const QString &, QString &key) mutable {
        // Calls alternate: K1, K2, K1, K2. Two lines per pass keep the keys in step when a later
        // pass asks again.
        key = QStringLiteral("K%1").arg(1 + n++ % 2);
    };
    f.load({{QStringLiteral("ATTS")}, {{{"ATTS", k1 + u'\r' + k1}}}});
    // K1: the designed column wins, the attribute makes nothing; K2: the designed field keeps its
    // name, so only the name column is made.
    EXPECT_EQ(f.grid.ColumnOrigin(designed), TQelNameOrigin::Designed);
    EXPECT_EQ(f.column(QStringLiteral("colAtt_ValK1_text")), nullptr);
    EXPECT_NE(f.column(QStringLiteral("colAtt_NameK2")), nullptr);
    EXPECT_EQ(f.column(QStringLiteral("colAtt_ValK2_text")), nullptr);
    EXPECT_EQ(f.grid.FieldOrigin(QStringLiteral("fldAtt_ValK2_text")), TQelNameOrigin::Designed);
    EXPECT_EQ(f.grid.RefusedNameCount, 2);
    EXPECT_EQ(f.refusals().size(), 2);
    // The one column left is colAtt_NameK2.
    EXPECT_EQ(f.grid.AttributeColumns.size(), 1u);

    // A calculated definition takes over only a calculated column.
    auto *calculated = new TQelGridCalculatedColumn(&f.grid);
    calculated->SetName(QStringLiteral("CALC1"));
    f.grid.SetNameOrigin(calculated, QStringLiteral("fldCALC1"), TQelNameOrigin::Calculated);
    // The arguments are the origin that asks, the server name, the column name and the field name.
    // A definition may take over what an earlier definition made.
    EXPECT_TRUE(f.grid.ClaimNames(TQelNameOrigin::Calculated, QStringLiteral("CALC1"),
                                  QStringLiteral("CALC1"), QStringLiteral("fldCALC1")));
    // The column belongs to the attribute builder, so a definition is turned away.
    EXPECT_FALSE(f.grid.ClaimNames(TQelNameOrigin::Calculated, QStringLiteral("colAtt_NameK2"),
                                   QStringLiteral("colAtt_NameK2"), QStringLiteral("fldX")));
    // The rule is not symmetric: a dynamic name may not replace a calculated column either.
    EXPECT_FALSE(f.grid.ClaimNames(TQelNameOrigin::Dynamic, QStringLiteral("CALC1"), QStringLiteral("CALC1"),
                                   QString()));
    // Nobody holds "A]", but a name that breaks the rules is refused before ownership matters.
    EXPECT_FALSE(
        f.grid.ClaimNames(TQelNameOrigin::Calculated, QStringLiteral("A]"), QStringLiteral("A]"), QString()));
}

TEST_F(PivotDynamic, TheLayoutWriterSkipsSectionsAFileCannotHold)
{
    QTemporaryDir dir;
    DynamicFixture f;
    f.grid.setObjectName(QStringLiteral("Grid"));
    // SetName takes these texts as they are. Written out, the second name would end its section
    // line early and open a section "X" of its own.
    for (const char *name : {"colGood", "colBad\r\n[X]", "colBad]"}) {
        auto *c = new TQelGridColumn(&f.grid);
        c->SetName(QString::fromLatin1(name));
    }
    TdxTreeListBand *band = f.grid.AddBand();
    band->SetName(QStringLiteral("B\nC"));
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    f.grid.IniSectionName = QStringLiteral("Section");
    f.grid.SaveToIniFile(file);
    TIniFile ini(file);
    const QStringList sections = ini.ReadSections();
    EXPECT_TRUE(sections.contains(QStringLiteral("Section\\Columns\\colGood")))
        << sections.join(',').toStdString();
    // Sections are read back from the file and tested by the writer's own rule, so a damaged
    // header would show up here.
    for (const QString &s : sections)
        EXPECT_TRUE(IsIniWritableName(s)) << s.toStdString();
    for (const QString &s : sections)
        EXPECT_FALSE(ini.ReadString(s, QStringLiteral("Name"), QString()).contains(u'\n'));
    // A section path the file cannot hold writes nothing.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    // The bracket sits in the root of the path, so every section below it would be unusable, and
    // the file has to stay without sections.
    f.grid.IniSectionName = QStringLiteral("Bad]Section");
    f.grid.SaveToIniFile(other);
    EXPECT_TRUE(TIniFile(other).ReadSections().isEmpty());
}

// ---------------------------------------------------------------- attribute columns

TEST_F(PivotDynamic, AttributeTextsOfEveryShape)
{
    const QString ids = id('a') + id('b') + id('c');
    // In the patterns "$ab" stands for the first two identifiers and "$abc" for all three. A
    // single attribute is known by two identifiers and its value type, a multi attribute by three.
    // A name of zero length makes a line unusable, which is the difference between the cases of 96
    // and 97 characters. The bad identifier still has 32 characters, so its bracket is what gets
    // it refused.
    struct Case {
        const char *label;
        QString text;
        const char *nameColumn;  // empty: none
        const char *valueColumn; // empty: none
        QString name;            // the name column's value
        QString value;           // the value column's value
        int refused;
    } cases[] = {
        {"single text", line("s", "1", "Group", "Label", ids, "Name", "v1"), "colAtt_Name$ab",
         "colAtt_Val$ab_text", "Name", "v1", 0},
        {"no kind field", line("", "", "Group", "Label", ids, "Name", "v2"), "colAtt_Name$ab", "", "Name", "",
         0},
        {"ids and name of 96 characters", line("s", "1", "G", "L", ids, "", "v"), "", "", "", "", 1},
        {"ids and name of 97 characters", line("s", "3", "G", "L", ids, "Z", "2.5"), "colAtt_Name$ab",
         "colAtt_Val$ab_numeric", "Z", "2.50", 0},
        {"value holding a line feed", line("s", "1", "G", "L", ids, "N", "one\ntwo"), "colAtt_Name$ab",
         "colAtt_Val$ab_text", "N", "one\ntwo", 0},
        {"multi", line("m", "2", "Group", "Label", ids, "Multi", "2024-01-02"), "colAtt_Name$abc",
         "colAtt_Val$abc", "Multi", "2024-01-02", 0},
        {"local single", line("ls", "0", "G", "L", ids, "Loc", "x"), "colAtt_Name$ab", "colAtt_Val$ab_none",
         "Loc", "x", 0},
        {"unknown value type", line("s", "9", "G", "L", ids, "N", "x"), "colAtt_Name$ab", "", "N", "", 0},
        {"a bad identifier", line("s", "1", "G", "L", QString(31, u'a') + u']' + id('b') + id('c'), "N", "x"),
         "", "", "", "", 1},
    };
    // "$abc" has to be replaced first: "$ab" is its beginning, and the other order would leave a
    // stray "c" behind the two identifiers.
    const auto expand = [&](const char *pattern) {
        return QString::fromLatin1(pattern)
            .replace(QStringLiteral("$abc"), ids)
            .replace(QStringLiteral("$ab"), id('a') + id('b'));
    };
    // Both result modes have to give the same columns and values for each text.
    for (bool cache : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (cache ? " cached" : " cursor"));
            DynamicFixture f;
            f.grid.AttributesField = QStringLiteral("ATTS");
            // The second row has an empty attribute text, so record 1 shows that nothing is
            // carried over from the first row.
            f.load({{QStringLiteral("ATTS")}, {{{"ATTS", c.text}}, {{"ATTS", QString()}}}}, cache);
            const size_t made = (*c.nameColumn ? 1u : 0u) + (*c.valueColumn ? 1u : 0u);
            EXPECT_EQ(f.grid.AttributeColumns.size(), made);
            EXPECT_EQ(f.grid.RefusedNameCount, c.refused);
            ASSERT_EQ(f.data.RecordCount(), 2);
            if (*c.nameColumn) {
                TdxTreeListColumn *name = f.column(expand(c.nameColumn));
                ASSERT_NE(name, nullptr);
                EXPECT_FALSE(name->Visible());
                // Column and field names differ just in their first three letters, so mid(3) turns
                // "colAtt_..." into "fldAtt_...".
                EXPECT_EQ(f.text(0, QStringLiteral("fld") + name->Name().mid(3)), c.name);
                EXPECT_EQ(f.text(1, QStringLiteral("fld") + name->Name().mid(3)), QString());
            }
            if (*c.valueColumn) {
                TdxTreeListColumn *value = f.column(expand(c.valueColumn));
                ASSERT_NE(value, nullptr);
                EXPECT_EQ(f.text(0, QStringLiteral("fld") + value->Name().mid(3)), c.value);
            }
        }
}

TEST_F(PivotDynamic, AttributeBandsCaptionsEventsAndLabels)
{
    const QString ab = id('a') + id('b');
    DynamicFixture f;
    f.grid.AttributesField = QStringLiteral("ATTS");
    f.grid.AttributesFieldEx = QStringLiteral("MORE");
    QStringList events;
    f.grid.OnGetBandInfo = [&](QObject *sender, const QString &key, QString &name, QString &caption) {
        EXPECT_EQ(sender, &f.grid);
        // "ATTRIBUTES" has ten letters, so cutting the name at eleven keeps one letter of the
        // identifier: "ATTRIBUTESa" for a multi attribute and plain "ATTRIBUTES" for the single
        // ones.
        events << QStringLiteral("band %1 %2 %3").arg(key, name.left(11), caption);
        caption += u'\x1d'; // a control character from the host goes as well
    };
    f.grid.OnGetColInfo = [&](QObject *, const QString &key, QString &) {
        events << QStringLiteral("col ") + key;
    };
    // One single attribute with two value types, and a multi attribute given twice.
    const QString text = line("s", "1", "Group", "Label", ab + id('c'), "N1", "t") + u'\r' +
                         line("s", "3", "Group", "Label", ab + id('c'), "N1", "4") + u'\r' +
                         line("m", "1", "Colours", "Paint", ab + id('d'), "Red", "r");
    // The same multi attribute as in the first column, with another value. It must make no second
    // column, and its value "again" has to win over "r".
    const QString more = line("m", "1", "Colours", "Paint", ab + id('d'), "Red", "again");
    f.load({{QStringLiteral("ATTS"), QStringLiteral("MORE")}, {{{"ATTS", text}, {"MORE", more}}}});
    // Four lines, each asking for its band and its column, give at least eight events;
    // transferring the row adds more.
    ASSERT_GE(events.size(), 8);
    EXPECT_EQ(events.mid(0, 2),
              (QStringList{"band ATTS ATTRIBUTES Single Attribute(s)", QStringLiteral("col ATTS")}));
    EXPECT_TRUE(events.contains(QStringLiteral("band ATTS ATTRIBUTESa Multi Attribute(s): Colours")));
    EXPECT_TRUE(events.contains(QStringLiteral("col MORE")));

    // One name column and two value columns for the single attribute; the multi attribute once.
    QStringList names;
    // Sixteen characters are enough to tell name from value columns without spelling out the
    // identifiers: "colAtt_Name" leaves room for five letters, "colAtt_Val" for six.
    for (const auto &c : f.grid.AttributeColumns)
        names << c->Name().left(16);
    EXPECT_EQ(names, (QStringList{"colAtt_Nameaaaaa", "colAtt_Valaaaaaa", "colAtt_Valaaaaaa",
                                  "colAtt_Nameaaaaa", "colAtt_Valaaaaaa"}));
    TdxTreeListColumn *single = f.column(QStringLiteral("colAtt_Name") + ab);
    TdxTreeListColumn *text1 = f.column(QStringLiteral("colAtt_Val") + ab + QStringLiteral("_text"));
    TdxTreeListColumn *number = f.column(QStringLiteral("colAtt_Val") + ab + QStringLiteral("_numeric"));
    TdxTreeListColumn *multi = f.column(QStringLiteral("colAtt_Name") + ab + id('d'));
    ASSERT_TRUE(single && text1 && number && multi);
    // A single attribute is captioned by group and label and its value columns add the value type,
    // whereas a multi attribute uses label and name, its group being in the band's caption.
    EXPECT_EQ(single->Caption, QStringLiteral("Group, Label"));
    EXPECT_EQ(text1->Caption, QStringLiteral("Group, Label Text Value"));
    EXPECT_EQ(number->ClassName(), QStringLiteral("TQelGridCurrencyColumn"));
    EXPECT_EQ(multi->Caption, QStringLiteral("Paint, Red"));
    EXPECT_TRUE(dynamic_cast<TQelGridColumn *>(single)->MultiLine);
    // The key is empty because no column of the result carries this name; the value comes out of
    // the attribute text.
    EXPECT_TRUE(dynamic_cast<IQelSecuredColumn *>(single)->GetQelKey().isEmpty());
    // The field's label puts the band's caption in front, so a field can be told apart even
    // without its band.
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldAtt_Name") + ab)->DisplayLabel,
              QStringLiteral("Single Attribute(s) - Group, Label"));
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_numeric"))->DisplayLabel,
              QStringLiteral("Single Attribute(s) - Group, Label Numeric Value"));
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldAtt_Name") + ab + id('d'))->DisplayLabel,
              QStringLiteral("Multi Attribute(s): Colours - Red"));
    ASSERT_EQ(f.grid.AttributeBands.size(), 2u);
    EXPECT_EQ(f.bandOf(single), QStringLiteral("ATTRIBUTES"));
    EXPECT_EQ(f.bandOf(multi), QStringLiteral("ATTRIBUTES") + id('a'));
    EXPECT_EQ(f.grid.Bands(multi->BandIndex())->Caption, QStringLiteral("Multi Attribute(s): Colours"));
    // The row's values; the second attributes column writes after the first.
    EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_numeric")),
              QStringLiteral("4.00"));
    EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Val") + ab + id('d')), QStringLiteral("again"));
}

TEST_F(PivotDynamic, LaterRowsMakeTheAttributeColumnsTheirNewLinesNeed)
{
    const QString ab = id('a') + id('b');
    const QString text = line("s", "1", "Group", "Label", ab + id('c'), "N", "t");
    const QString number = line("s", "3", "Group", "Label", ab + id('c'), "N", "4");
    const QString multi = line("m", "1", "Colours", "Paint", ab + id('d'), "Red", "r");
    // The names of the attribute columns made, in their order, with the identifiers as $abd and $ab.
    const auto madeNames = [&](const TQelDxDBGrid &grid) {
        QStringList names;
        // The longer identifier text is replaced first, since "$ab" would otherwise match its
        // beginning. Name() is copied because replace() changes the string in place.
        for (const auto &c : grid.AttributeColumns)
            names << QString(c->Name())
                         .replace(ab + id('d'), QStringLiteral("$abd"))
                         .replace(ab, QStringLiteral("$ab"));
        return names;
    };
    // The same text again, in the other attributes column, beside a new value type of a known name,
    // then a multi attribute no earlier row had, then the first text once more.
    const Script script{{QStringLiteral("ATTS"), QStringLiteral("MORE")},
                        {{{"ATTS", text}},
                         {{"ATTS", text}, {"MORE", text}},
                         {{"ATTS", text + u'\r' + number}},
                         {{"ATTS", multi}},
                         {{"ATTS", text}}}};
    for (bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "cached" : "cursor");
        DynamicFixture f;
        f.grid.AttributesField = QStringLiteral("ATTS");
        f.grid.AttributesFieldEx = QStringLiteral("MORE");
        // Row 0 makes the name and text columns, row 1 repeats known text and makes nothing, row 2
        // adds the numeric column, row 3 the multi pair, and row 4 nothing. The list below follows
        // that order.
        f.load(script, cache);
        EXPECT_EQ(madeNames(f.grid),
                  (QStringList{"colAtt_Name$ab", "colAtt_Val$ab_text", "colAtt_Val$ab_numeric",
                               "colAtt_Name$abd", "colAtt_Val$abd"}));
        // Meeting a known attribute again is no clash, so repeats are not counted as refused.
        EXPECT_EQ(f.grid.RefusedNameCount, 0);
        const QString numberField = QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_numeric");
        ASSERT_NE(f.data.FindField(numberField), nullptr);
        EXPECT_EQ(f.data.FindField(numberField)->DisplayLabel,
                  QStringLiteral("Single Attribute(s) - Group, Label Numeric Value"));
        TdxTreeListColumn *paint = f.column(QStringLiteral("colAtt_Name") + ab + id('d'));
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->Caption, QStringLiteral("Paint, Red"));
        EXPECT_EQ(f.bandOf(paint), QStringLiteral("ATTRIBUTES") + id('a'));
        EXPECT_EQ(f.grid.Bands(paint->BandIndex())->Caption, QStringLiteral("Multi Attribute(s): Colours"));
        EXPECT_EQ(f.data.FindField(QStringLiteral("fldAtt_Name") + ab + id('d'))->DisplayLabel,
                  QStringLiteral("Multi Attribute(s): Colours - Red"));
        ASSERT_EQ(f.data.RecordCount(), 5);
        EXPECT_EQ(f.text(2, numberField), QStringLiteral("4.00"));
        // The last row has just the text line, so the number of row 2 must not linger in it.
        EXPECT_EQ(f.text(4, numberField), QString());
        EXPECT_EQ(f.text(3, QStringLiteral("fldAtt_Val") + ab + id('d')), QStringLiteral("r"));
        EXPECT_EQ(f.text(4, QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_text")),
                  QStringLiteral("t"));
    }

    // With a host event the same text is built again in every row: the host may key it anew.
    struct Case {
        // `band` and `col` say which host events are attached, `events` is the beginning of the
        // expected call list, and `names` lists the columns made.
        const char *label;
        bool band, col;
        QStringList events;
        QStringList names;
    } cases[] = {
        {"band event",
         true,
         false,
         {"band ATTS", "band ATTS", "band MORE"},
         {"colAtt_Name$ab", "colAtt_Val$ab_text"}},
        {"column event",
         false,
         true,
         {"col ATTS", "col ATTS", "col MORE"},
         {"colAtt_NameK1", "colAtt_ValK1_text", "colAtt_NameK2", "colAtt_ValK2_text", "colAtt_NameK3",
          "colAtt_ValK3_text"}},
        {"both events",
         true,
         true,
         {"band ATTS", "col ATTS", "band ATTS", "col ATTS", "band MORE", "col MORE"},
         {"colAtt_NameK1", "colAtt_ValK1_text", "colAtt_NameK2", "colAtt_ValK2_text", "colAtt_NameK3",
          "colAtt_ValK3_text"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        DynamicFixture f;
        f.grid.AttributesField = QStringLiteral("ATTS");
        f.grid.AttributesFieldEx = QStringLiteral("MORE");
        QStringList events;
        if (c.band)
            f.grid.OnGetBandInfo = [&](QObject *, const QString &key, QString &, QString &) {
                events << QStringLiteral("band ") + key;
            };
        if (c.col)
            f.grid.OnGetColInfo = [&, n = 0](QObject *, const QString &key, QString &colKey) mutable {
                // A new key at each call turns the same attribute into another pair of columns:
                // the text met three times gives K1, K2 and K3.
                events << QStringLiteral("col ") + key;
                colKey = QStringLiteral("K%1").arg(++n);
            };
        // The first two rows hold the text three times: in ATTS, again in ATTS, and in MORE.
        f.load({script.names, {script.rows[0], script.rows[1]}});
        // The attribute pass comes first; the row transfer asks for each key again.
        EXPECT_EQ(events.mid(0, c.events.size()), c.events);
        // The keys handed out later, during the row transfer, make no further columns, so the list
        // ends at K3.
        EXPECT_EQ(madeNames(f.grid), c.names);
    }
}

TEST_F(PivotDynamic, LineBreakPairsAndAMegabyteOfAttributes)
{
    const QString ab = id('a') + id('b');
    // A pair inside the value joins its halves; a line break alone ends the line.
    const QString text = line("s", "1", "G", "L", ab + id('c'), "N", "one\r\ntwo") + u'\r' +
                         line("s", "1", "G", "L", id('e') + id('f') + id('g'), "M", "x");
    for (bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "cached" : "cursor");
        DynamicFixture f;
        f.grid.AttributesField = QStringLiteral("ATTS");
        f.grid.AttributesFieldEx = QStringLiteral("MORE");
        // Both columns hold the same text, which brings the reading of each of them into play.
        f.load({{QStringLiteral("ATTS"), QStringLiteral("MORE")}, {{{"ATTS", text}, {"MORE", text}}}}, cache);
        EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_text")),
                  QStringLiteral("onetwo"));
        EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Name") + id('e') + id('f')), QStringLiteral("M"));
        // Two single attributes with a name and a value column each.
        EXPECT_EQ(f.grid.AttributeColumns.size(), 4u);
        // The attribute pass takes one of the two columns as read, where the pair splits a line
        // and leaves a line with no key.
        EXPECT_EQ(f.grid.RefusedNameCount, 1);
    }

    // A megabyte: one value of a million characters and a thousand short lines.
    QString big = line("s", "1", "G", "L", ab + id('c'), "N", QString(1'000'000, u'v'));
    // The counter is padded with zeros to 32 digits and serves as the third identifier, so the
    // thousand lines are a thousand different multi attributes.
    for (int i = 0; i < 1000; ++i)
        big += u'\r' +
               line("m", "1", "G", "L", ab + QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')), "N", "x");
    DynamicFixture f;
    f.grid.AttributesField = QStringLiteral("ATTS");
    f.load({{QStringLiteral("ATTS")}, {{{"ATTS", big}}, {{"ATTS", big}}}});
    // Two columns for the single attribute and two for each of the thousand multi attributes, 2002
    // in all. The second row repeats the text and must add none.
    EXPECT_EQ(f.grid.AttributeColumns.size(), 2u + 2u * 1000u);
    // A million characters go in, and the field keeps the first 256.
    EXPECT_EQ(f.text(1, QStringLiteral("fldAtt_Val") + ab + QStringLiteral("_text")), QString(256, u'v'));
    EXPECT_EQ(f.data.RecordCount(), 2);
}

TEST_F(PivotDynamic, ANumericAttributeValueThatIsNoNumberEndsTheLoad)
{
    DynamicFixture f;
    f.grid.AttributesField = QStringLiteral("ATTS");
    bool after = false;
    f.grid.OnAfterLoadGrid = [&](QObject *) { after = true; };
    // Value type 3 makes a numeric column, and "many" cannot be converted for it.
    const QString text = line("s", "3", "G", "L", id('a') + id('b') + id('c'), "N", "many");
    EXPECT_THROW(f.load({{QStringLiteral("ATTS")}, {{{"ATTS", text}}}}), EConvertError);
    // OnAfterLoadGrid marks a completed load, so it has to stay silent when the transfer throws.
    EXPECT_FALSE(after);
    // The load locks the grid and the data set's controls while it works; both have to be released
    // on the way out of the exception, or the grid would stay frozen.
    EXPECT_FALSE(f.grid.IsUpdating());
    EXPECT_FALSE(f.data.ControlsDisabled());
    // The next load makes the same columns again and fills them.
    QString good = text;
    good.replace(QStringLiteral("many"), QStringLiteral("3"));
    f.load({{QStringLiteral("ATTS")}, {{{"ATTS", good}}}});
    EXPECT_TRUE(after);
    // Two and not four: the columns left by the failed load are cleared before the new ones are
    // made.
    EXPECT_EQ(f.grid.AttributeColumns.size(), 2u);
    EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Val") + id('a') + id('b') + QStringLiteral("_numeric")),
              QStringLiteral("3.00"));
}

TEST_F(PivotDynamic, TheHostNamesBandsAndARefusedBandMakesNothing)
{
    DynamicFixture f;
    f.grid.AttributesField = QStringLiteral("ATTS");
    f.grid.OnGetBandInfo = [](QObject *, const QString &, QString &name, QString &caption) {
        // The caption of a multi attribute's band contains its group, which tells the two bands
        // apart. The host gives that one a name with a bracket, which breaks the name rule.
        if (caption.contains(QStringLiteral("Colours")))
            name = QStringLiteral("BAD]BAND");
        else {
            name = QStringLiteral("MY_BAND");
            caption = QStringLiteral("Mine");
        }
    };
    const QString ids = id('a') + id('b') + id('c');
    const QString text = line("s", "1", "G", "L", ids, "N", "v") + u'\r' +
                         line("m", "1", "Colours", "Paint", id('d') + id('e') + id('f'), "Red", "r");
    f.load({{QStringLiteral("ATTS")}, {{{"ATTS", text}}}});
    ASSERT_EQ(f.grid.AttributeBands.size(), 1u);
    EXPECT_EQ(f.grid.AttributeBands[0]->Name(), QStringLiteral("MY_BAND"));
    EXPECT_EQ(f.grid.AttributeBands[0]->Caption, QStringLiteral("Mine"));
    // Both columns belong to the single attribute. Without its band the multi attribute gets no
    // columns at all.
    EXPECT_EQ(f.grid.AttributeColumns.size(), 2u);
    EXPECT_EQ(f.column(QStringLiteral("colAtt_Name") + id('d') + id('e') + id('f')), nullptr);
    EXPECT_EQ(f.grid.FindBandByName(QStringLiteral("BAD]BAND")), nullptr);
    // The refused band counts once; the columns that would have gone into it are not counted on
    // top.
    EXPECT_EQ(f.grid.RefusedNameCount, 1);
    EXPECT_EQ(f.text(0, QStringLiteral("fldAtt_Name") + id('a') + id('b')), QStringLiteral("N"));
}

// ---------------------------------------------------------------- per-value columns and clean-ups

TEST_F(PivotDynamic, PerValueColumnsAndTheCleanUpByList)
{
    DynamicFixture f;
    // Designed columns whose names look like per-value ones.
    f.data.AddField(QStringLiteral("fldNewCost"), ftString, 20);
    f.data.AddField(QStringLiteral("fldTags"), ftString, 20);
    auto *cost = new TQelGridCurrencyColumn(&f.grid);
    cost->SetName(QStringLiteral("colNewCost"));
    cost->QelKey = QStringLiteral("COST");
    cost->FieldName = QStringLiteral("fldNewCost");
    auto *designedNew1 = new TQelGridColumn(&f.grid);
    // Occupies the name that the second value found would get.
    designedNew1->SetName(QStringLiteral("colNew1"));
    auto *tags = new TQelGridMultyColumn(&f.grid);
    tags->SetName(QStringLiteral("colTags"));
    tags->QelKey = QStringLiteral("TAGS");
    tags->FieldName = QStringLiteral("fldTags");
    tags->Separator = QStringLiteral(";");
    // The first entry marks a row that contains the value and the second a row that does not. For
    // "red" the three rows therefore read X, N, N.
    tags->Values = {QStringLiteral("X"), QStringLiteral("N")};
    tags->SetWidth(33);
    tags->ReadOnly = true;
    int added = 0;
    // Raised once for each per-value column made, with the source column, the new column and its
    // field; column and field share the part of the name after the prefix.
    f.grid.OnAddNewColumn = [&](QObject *, TQelGridMultyColumn *column, TQelGridNewColumn *newColumn,
                                TField *field) {
        EXPECT_EQ(column, tags);
        EXPECT_EQ(field->FieldName(), QStringLiteral("fld") + newColumn->Name().mid(3));
        ++added;
    };
    f.grid.AttributesField = QStringLiteral("ATTS");
    const QString attribute = line("s", "1", "G", "L", id('a') + id('b') + id('c'), "N", "v");
    // Values are numbered as they are met: red 0, blue 1, green 2. The repeated "blue" gets no new
    // number, and neither the trailing separator in "blue;green;" nor the empty third row adds a
    // value.
    Script s{{QStringLiteral("TAGS"), QStringLiteral("COST"), QStringLiteral("ATTS")},
             {{{"TAGS", "red;blue"}, {"COST", "1"}, {"ATTS", attribute}},
              {{"TAGS", "blue;green;"}, {"COST", "2"}},
              {{"TAGS", ""}, {"COST", "3"}}}};
    f.load(s);
    // Numbers follow the values as met; "colNew1" is taken by a designed column, so "blue" keeps its
    // number without a column.
    const auto &values = f.grid.PerValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].Value, QStringLiteral("red"));
    EXPECT_EQ(values[0].Column->Name(), QStringLiteral("colNew0"));
    EXPECT_EQ(values[1].Value, QStringLiteral("blue"));
    EXPECT_EQ(values[1].Column, nullptr);
    EXPECT_EQ(values[2].Column->Name(), QStringLiteral("colNew2"));
    // Three values but two columns, since "blue" lost its name to the designed column and raises
    // no event.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(f.grid.RefusedNameCount, 1);
    auto *green = dynamic_cast<TQelGridNewColumn *>(values[2].Column.data());
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->Caption, QStringLiteral("green"));
    // Width and the pair of marks are taken from the source column.
    EXPECT_EQ(green->Width(), 33);
    EXPECT_EQ(green->Values, tags->Values);
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldNew2"))->Size(), 20); // the data set's default
    const QStringList red{f.text(0, "fldNew0"), f.text(1, "fldNew0"), f.text(2, "fldNew0")};
    const QStringList greens{f.text(0, "fldNew2"), f.text(1, "fldNew2"), f.text(2, "fldNew2")};
    EXPECT_EQ(red, (QStringList{"X", "N", "N"}));
    EXPECT_EQ(greens, (QStringList{"N", "X", "N"}));
    // The source column's own field stays empty, because its text is spread over the per-value
    // columns.
    EXPECT_EQ(f.text(0, "fldTags"), QString());
    EXPECT_EQ(f.text(2, "fldNewCost"), QStringLiteral("3.00"));
    EXPECT_EQ(f.grid.AttributeColumns.size(), 2u);
    const int bands = f.grid.BandCount();

    // The next load frees only what the lists hold and numbers the values from 0 again.
    Script next{{QStringLiteral("TAGS"), QStringLiteral("COST")}, {{{"TAGS", "green"}, {"COST", "4"}}}};
    // Without this name the second load makes no attribute columns, so the later checks see the
    // clean-up alone.
    f.grid.AttributesField.clear();
    // Frees the per-value columns of the first load, so `green` must not be used after this line.
    f.load(next);
    ASSERT_EQ(f.grid.PerValues().size(), 1u);
    // "green" had number 2 before and is now the first value met, so it gets number 0.
    EXPECT_EQ(f.grid.PerValues()[0].Column->Name(), QStringLiteral("colNew0"));
    EXPECT_EQ(f.column(QStringLiteral("colNew2")), nullptr);
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldNew2")), nullptr);
    // Comparing pointers shows that the designed columns themselves survived. A clean-up by the
    // prefix "colNew" would have taken both.
    EXPECT_EQ(f.column(QStringLiteral("colNewCost")), cost);
    EXPECT_EQ(f.column(QStringLiteral("colNew1")), designedNew1);
    EXPECT_NE(f.data.FindField(QStringLiteral("fldNewCost")), nullptr);
    EXPECT_EQ(f.text(0, "fldNewCost"), QStringLiteral("4.00"));
    EXPECT_TRUE(f.grid.AttributeColumns.empty());
    EXPECT_EQ(f.data.FindField(QStringLiteral("fldAtt_Name") + id('a') + id('b')), nullptr);
    // The one band fewer is the attribute band of the first load.
    EXPECT_EQ(f.grid.BandCount(), bands - 1);
    EXPECT_EQ(f.text(0, "fldNew0"), QStringLiteral("X"));
}
} // namespace
