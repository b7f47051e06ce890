/*
 * Loads a pivot grid from scripted rows and checks what the calculated column definitions in the
 * settings file turn into: columns, data fields and stored cell texts. The fixture answers the
 * grid's select from its `rows` member, so a test writes the definitions, assigns the rows, calls
 * LoadGrid and then reads cells back through text(). Later loads run on the same grid and data
 * set, which is how reuse, replacement and removal of columns show. The settings folder and the
 * number format are process-wide, so TearDown puts both back.
 */
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/calculated/CalculatedColumnsForm.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"
#include "core/QelApplicationForm.h"
#include "platform/base/IniFile.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/FormatFixtures.h"
#include "ui/buttons/QelButtons.h"

// After the grid headers: the fixture brings the store's kind names into scope.
#include "tests/columns/pivotgrid/PivotResultScript.h"
#include "tests/support/BrokerFixture.h"

#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/TestSupport.h"
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using pivotscript::Cached;
using pivotscript::Rows;

// A pivot grid over a scratch settings folder, with the keyed columns PRICE (formula name Price,
// currency) and QTY (numeric), a second band "CalcBand" for calculated columns, and the rows the
// next select answers.
class PivotCalc : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_savedDir = AppFormX.SettingsDir;
        AppFormX.SettingsDir = m_dir.path();
        // QFile::open creates no missing directories, so the settings subfolder is made here,
        // before a test writes definitions.
        QDir(m_dir.path()).mkpath(GetSettingsFolderName());
        source.SetDataSet(&data);
        grid.SetDataSource(&source);
        grid.QelBroker = 1;
        grid.LayoutFileName = QStringLiteral("pivot.ini");
        grid.AddBand()->SetName(QStringLiteral("Main"));
        // The second band added has index 1; the first test expects that index from the columns
        // the file defines.
        grid.AddBand()->SetName(QStringLiteral("CalcBand"));
        grid.QelCalcColumnsBandName = QStringLiteral("CalcBand");
        keyed<TQelGridCurrencyColumn>("TQelGridCurrencyColumn", "PRICE")->QelFormulaName =
            QStringLiteral("Price");
        // No formula name is given here, so formulas refer to this column by its key, and
        // FormulaFieldNames lists it as "QTY" beside "Price".
        keyed<TQelGridNumericColumn>("TQelGridNumericColumn", "QTY");
        // The lambda reads `rows` when the select runs, so assigning `rows` before LoadGrid is
        // enough to change the answer. `selects` counts the queries, which lets the dialog test
        // prove that a reload took place.
        grid.OverrideSelect = [this](QObject *, const Variant &, int, int, int, Variant &out) {
            ++selects;
            out = Cached(rows);
        };
        // Starts from the hooks in force and replaces just Trace, so the others keep working. The
        // scope object keeps the changed set in place until TearDown resets it.
        TQelDxDBGridHooks hooks = DxDBGridHooks();
        hooks.Trace = [this](const QString &line) { traces << line; };
        tracing.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        // The trace hook writes to a member of this fixture, so it is taken out before anything
        // else is torn down.
        tracing.reset();
        SetSystemFormatSettings(m_savedFormat);
        AppFormX.SettingsDir = m_savedDir;
        BrokerFixture::TearDown();
    }
    // Makes a column by class name and ties it to its data: key "PRICE" gives the component
    // colPRICE, the field name fldPRICE and a string field fldPRICE of 100 characters in the data
    // set. T has to be the class that `cls` names or an ancestor, because the cast result is used
    // without a test.
    template <class T> T *keyed(const char *cls, const char *key)
    {
        auto *c = dynamic_cast<T *>(CreateColumnOfClass(QString::fromLatin1(cls), &grid));
        const QString name = QString::fromLatin1(key);
        c->SetName(QStringLiteral("col") + name);
        c->QelKey = name;
        c->FieldName = QStringLiteral("fld") + name;
        data.AddField(QStringLiteral("fld") + name, ftString, 100);
        return c;
    }
    // WriteOnly truncates, so a call replaces the whole definitions file. The QFile closes at the
    // end of the function, which flushes the text before the next load reads the file.
    void writeFile(const char *text)
    {
        QFile f(grid.GetCalculatedColumnsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Takes the key or section name without its "fld" prefix. A missing field answers "<no
    // field>", so a check for an empty cell cannot pass merely because the field was never made.
    QString text(int record, const QString &section) const
    {
        const TField *field = data.FindField(QStringLiteral("fld") + section);
        return field ? data.RecordText(record, field->Index()) : QStringLiteral("<no field>");
    }
    // Null means either that no column has this name or that the column is not a T; the tests use
    // the second meaning to check the kind of a column.
    template <class T = TdxTreeListColumn> T *column(const char *name) const
    {
        return qobject_cast<T *>(grid.ColumnByName(QString::fromLatin1(name)));
    }

    // Declared before the source and the grid that use it, so it is destroyed after them.
    TMemoryDataSet data;
    TDataSource source;
    TQelDxDBGrid grid;
    Rows rows;
    int selects = 0;
    QStringList traces;
    std::optional<TQelDxDBGridHooksScope> tracing;

private:
    QTemporaryDir m_dir;
    QString m_savedDir;
    // Read while the fixture object is being built, hence before a test body can change the
    // format.
    TFormatSettings m_savedFormat = SystemFormatSettings();
};

// Three loads on one grid: the first makes the columns, the second has to take them over
// unchanged, and the third finds a different type in the file and has to replace one.
TEST_F(PivotCalc, EveryLoadMakesTheFileColumnsOnceAndEvaluatesEachRow)
{
    // Server numbers are "." texts whatever the desktop's locale.
    SetSystemFormatSettings(testsupport::commaLocale());
    // Type 0 gives a calculated column and type 1 an image column, while type 7 ends as a plain
    // TQelGridColumn. The CalculatedColumnMax section is no definition and must not become a
    // column. The formula writes "price" and "Qty" in another case than the names "Price" and
    // "QTY", so the lookup has to ignore case.
    writeFile("[CalculatedColumnMax]\nCalculatedColumnMax=2003\n"
              "[CalculatedColumn2000]\nType=0\nCaption=Total\nFormula=price * Qty\n"
              "[CalculatedColumn2001]\nType=1\nCaption=State\n"
              "Formula=if (QTY > 3) then Result := 2 else Result := 0\n"
              "[CalculatedColumn2002]\nType=7\nCaption=Plain\n");
    // Expected products are 12.5 * 4 = 50, 2 * 1 = 2 and 0 * 9 = 0. For the state formula, 4 > 3
    // gives 2 and 1 > 3 fails and gives 0.
    rows = {{{"PRICE", "12.5"}, {"QTY", "4"}}, {{"PRICE", "2"}, {"QTY", "1"}}, {{"PRICE", ""}, {"QTY", "9"}}};
    grid.LoadGrid(nullptr, false, true);

    auto *total = column<TQelGridCalculatedColumn>("CalculatedColumn2000");
    auto *state = column<TQelGridCalculatedImageColumn>("CalculatedColumn2001");
    TdxTreeListColumn *plain = column("CalculatedColumn2002");
    ASSERT_NE(total, nullptr);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(column("CalculatedColumnMax"), nullptr);
    // Comparing meta objects demands the exact class; a cast would accept a descendant as well.
    EXPECT_EQ(plain->metaObject(), &TQelGridColumn::staticMetaObject);
    for (TdxTreeListColumn *c :
         {static_cast<TdxTreeListColumn *>(total), static_cast<TdxTreeListColumn *>(state), plain}) {
        SCOPED_TRACE(c->Name().toStdString());
        EXPECT_EQ(c->Width(), 40);
        EXPECT_TRUE(c->ReadOnly);
        EXPECT_EQ(c->BandIndex(), 1);
        EXPECT_EQ(dynamic_cast<TdxDBGridColumnLink *>(c)->FieldName, QStringLiteral("fld") + c->Name());
        const TField *field = data.FindField(QStringLiteral("fld") + c->Name());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DataType(), ftString);
        EXPECT_EQ(field->Size(), 256);
        EXPECT_TRUE(grid.IsDefinitionColumn(c));
    }
    EXPECT_EQ(total->Caption, "Total");
    EXPECT_TRUE(total->IsQelCalculatedColumn);
    EXPECT_TRUE(state->IsQelCalculatedColumn());
    EXPECT_EQ(grid.FormulaFieldNames(), (QStringList{"Price", "QTY"}));

    // Stored by the column's kind: currency "0.00", image "0" as "-1"; an empty PRICE counts 0.
    EXPECT_EQ(text(0, "CalculatedColumn2000"), "50.00");
    EXPECT_EQ(text(1, "CalculatedColumn2000"), "2.00");
    EXPECT_EQ(text(2, "CalculatedColumn2000"), "0.00");
    EXPECT_EQ(text(0, "CalculatedColumn2001"), "2");
    EXPECT_EQ(text(1, "CalculatedColumn2001"), "-1");
    // This definition has no Formula entry, so its cell stays empty although the field exists.
    EXPECT_EQ(text(0, "CalculatedColumn2002"), "");

    // The next load takes over the same columns and fields and evaluates the new rows.
    const int fields = data.FieldCount();
    const int columns = grid.ColumnCount();
    // The file outranks the screen: the next load has to put the caption back to "Total" while
    // keeping the same column object, which the pointer comparison below shows.
    total->Caption = QStringLiteral("changed on screen");
    rows = {{{"PRICE", "3"}, {"QTY", "3"}}};
    grid.LoadGrid(nullptr, false, true);
    EXPECT_EQ(column<TQelGridCalculatedColumn>("CalculatedColumn2000"), total);
    EXPECT_EQ(total->Caption, "Total");
    EXPECT_EQ(data.FieldCount(), fields);
    EXPECT_EQ(grid.ColumnCount(), columns);
    EXPECT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(text(0, "CalculatedColumn2000"), "9.00");
    // Taking over columns that an earlier load made from the same definitions is not a name clash,
    // so nothing is counted as refused.
    EXPECT_EQ(grid.RefusedCalculatedColumns, 0);

    // A definition whose type changed in the file replaces its column by one of the new kind.
    writeFile("[CalculatedColumn2000]\nType=1\nCaption=Total\nFormula=Qty\n");
    // The column behind `total` is replaced by this load, so that pointer must not be used from
    // here on. The rows are unchanged, and QTY 3 is stored as the image text "3".
    grid.LoadGrid(nullptr, false, true);
    auto *image = column<TQelGridCalculatedImageColumn>("CalculatedColumn2000");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(text(0, "CalculatedColumn2000"), "3");
}

// What a formula makes of a row, through the column's OverrideValueEx and its kind.
TEST_F(PivotCalc, FormulaResultsPassOverrideValueExThenTheColumnKind)
{
    auto *bare = new TdxDBGridColumn(&grid); // a listed name without a key interface
    bare->SetName(QStringLiteral("colBare"));
    // "Bare" becomes a known name without a value to read, so "Bare + 1" gives 1.00. The unknown
    // "Nobody + 1" leaves its cell empty instead.
    bare->setProperty("QelFormulaName", QStringLiteral("Bare"));
    keyed<TQelGridColumn>("TQelGridColumn", "NOTE")->QelFormulaName = QStringLiteral("Note");
    // `price` and `note` fill the single row, `override` decides whether a handler is attached,
    // and `stored` is the expected cell. For the first case 1.25 * 2 = 2.5, which the currency
    // kind writes as "2.50".
    struct Case {
        const char *name;
        const char *formula;
        const char *price;
        const char *note;
        bool override;
        const char *stored;
    } cases[] = {
        {"product", "Price * 2", "1.25", "", false, "2.50"},
        {"override sees the result before the kind", "Price * 2", "1.25", "", true, "7.00"},
        {"listed column without key is 0", "Bare + 1", "5", "", false, "1.00"},
        {"a text column's number", "Note + Price", "5", "0.5", false, "5.50"},
        {"division by zero leaves it empty", "Price / 0", "5", "", false, ""},
        {"unknown name leaves it empty", "Nobody + 1", "5", "", false, ""},
        {"a referenced value that is no number", "Note + 1", "5", "abc", false, ""},
    };
    QStringList file;
    int n = 3000;
    // Case i becomes section CalculatedColumn(3000 + i), the name the checking loop rebuilds.
    // Caption and formula share one arg() call, so text inserted for one cannot be taken as a
    // placeholder of the other.
    for (const Case &c : cases)
        file << QStringLiteral("[CalculatedColumn%1]\nType=0\nCaption=%2\nFormula=%3\n")
                    .arg(n++)
                    .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.formula));
    writeFile(file.join(QString()).toUtf8().constData());
    grid.LoadGrid(nullptr, false, true); // makes the columns; rows follow per case
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString section = QStringLiteral("CalculatedColumn%1").arg(3000 + i);
        auto *calculated = column<TQelGridCalculatedColumn>(section.toLatin1().constData());
        ASSERT_NE(calculated, nullptr);
        QString seen;
        if (c.override)
            calculated->OverrideValueEx = [&](QObject *sender, TdxTreeListNode *node, QString &value) {
                EXPECT_EQ(sender, &grid);
                // The load evaluates records and passes no tree node, so a handler has to cope
                // with null.
                EXPECT_EQ(node, nullptr);
                seen = value;
                value = QStringLiteral("7");
            };
        rows = {{{"PRICE", QString::fromLatin1(c.price)}, {"NOTE", QString::fromLatin1(c.note)}}};
        // Each load evaluates the formulas of the whole file; just the cell of the current case is
        // checked.
        grid.LoadGrid(nullptr, false, true);
        EXPECT_EQ(text(0, section), QString::fromLatin1(c.stored));
        if (c.override) {
            // The handler receives the bare number "2.5". Its answer "7" then goes through the
            // currency kind and is stored as "7.00".
            EXPECT_EQ(seen, "2.5");
        }
        // The handler refers to `seen`, which ends with this pass, while the column lives on into
        // the next loads; it has to be detached here.
        calculated->OverrideValueEx = nullptr;
    }
}

// A definition never takes a name that another origin holds, nor a name unfit for a component.
TEST_F(PivotCalc, NamesOfOtherOriginsAndUnfitNamesAreRefused)
{
    auto *designed = new TQelGridColumn(&grid);
    designed->SetName(QStringLiteral("CalculatedColumn1"));
    designed->Caption = QStringLiteral("Designed");
    // Just the field exists for this name, without a column. Either half being held is enough to
    // refuse the definition.
    data.AddField(QStringLiteral("fldCalculatedColumn2"), ftString, 10);
    writeFile("[CalculatedColumn1]\nType=0\nCaption=Taken\nFormula=1\n"
              "[CalculatedColumn2]\nType=0\nCaption=Field taken\nFormula=2\n"
              "[Bad Name]\nType=0\nCaption=Blank\nFormula=3\n"
              "[A]\nType=0\nCaption=Fine\nFormula=4\n");
    rows = {{{"PRICE", "1"}}};
    grid.LoadGrid(nullptr, false, true);
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("CalculatedColumn1")), designed);
    EXPECT_EQ(designed->metaObject(), &TQelGridColumn::staticMetaObject);
    EXPECT_EQ(designed->Caption, "Designed");
    EXPECT_EQ(column("CalculatedColumn2"), nullptr);
    EXPECT_EQ(column("Bad Name"), nullptr);
    EXPECT_EQ(text(0, "A"), "4.00");
    // One refusal each for the held column name, the held field name and the blank in "Bad Name".
    // Section "A" passes, so a definition needs no CalculatedColumn prefix.
    EXPECT_EQ(grid.RefusedCalculatedColumns, 3);
    EXPECT_EQ(traces.filter(QStringLiteral("Calculated column refused")).size(), 3);
}

// The header menu's item opens the dialog; OK makes, changes and frees columns and reloads the
// cells, Cancel changes nothing.
TEST_F(PivotCalc, TheDialogFromTheHeaderMenuAppliesItsRows)
{
    rows = {{{"PRICE", "12.5"}, {"QTY", "4"}}};
    grid.LoadGrid(nullptr, false, true);
    const int loads = selects;
    grid.QelCalculatedColumns = true;
    TdxTreeListHitInfo hit;
    hit.hitType = htColumn;
    hit.column = 0;
    QMenu *menu = grid.BuildHeaderMenu(hit, {}, false);
    QAction *item = menu->findChild<QAction *>(QStringLiteral("QelContmenu"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible());

    TDialogScript script;
    QStringList offered;
    // The lambda runs while trigger() has the dialog open, so `offered` is filled by the time
    // trigger() returns.
    script.Interact([&](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        offered = dialog.FormulaFieldNames();
        dialog.btnAdd->click();
        TdxTreeListNode *node = dialog.CalcColumnsGrid->FocusedNode();
        // A line break inside the formula must not disturb its evaluation: 12.5 * 4 still gives
        // "50.00" after the reload.
        node->SetStrings(dialog.colFormula->Index(), QStringLiteral("Price *\r\nQty"));
        node->SetStrings(dialog.colType->Index(), QStringLiteral("Number"));
        dialog.btnOK->click();
    });
    item->trigger();
    EXPECT_EQ(offered, (QStringList{"Price", "QTY"}));
    // With no definitions in the file yet, the dialog's first new column is numbered 2000.
    auto *added = column<TQelGridCalculatedColumn>("CalculatedColumn2000");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Caption, "New Column");
    EXPECT_EQ(selects, loads + 1);
    EXPECT_EQ(text(0, "CalculatedColumn2000"), "50.00");

    // Number to Image replaces the column under the same name.
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        dialog.CalcColumnsGrid->Items(0)->SetStrings(dialog.colType->Index(), QStringLiteral("Image"));
        dialog.btnOK->click();
    });
    grid.EditCalculatedColumns();
    EXPECT_NE(column<TQelGridCalculatedImageColumn>("CalculatedColumn2000"), nullptr);

    // Cancel after a removal leaves the column; OK after it frees the column.
    for (const bool ok : {false, true}) {
        script.Interact([ok](QDialog &d) {
            auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
            dialog.CalcColumnsGrid->SetFocusedNode(dialog.CalcColumnsGrid->Items(0));
            dialog.btnRemove->click();
            (ok ? dialog.btnOK : dialog.btnCancel)->click();
        });
        grid.EditCalculatedColumns();
        EXPECT_EQ(column("CalculatedColumn2000") == nullptr, ok);
    }
    // The section has to leave the file too, or the next load would make the column again.
    EXPECT_FALSE(TIniFile(grid.GetCalculatedColumnsFile()).SectionExists("CalculatedColumn2000"));
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
}
} // namespace
