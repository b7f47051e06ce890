/*
 * Drives a tree list whose calculated columns come from an INI file, and checks the columns made,
 * the cell texts computed and what the dialog writes back. The fixture points the global settings
 * folder at a scratch directory and answers the list's query from its own rows. A test therefore
 * prepares rows and file first, calls load(), and then reads cells by column name. Dialog steps
 * are queued on a script before the call that opens the dialog. Where number formats matter, the
 * same formulas are run under a "." and a "," locale.
 */
#include "columns/calculated/CalculatedColumnsForm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "platform/base/IniFile.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/window/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"
#include "ui/buttons/QelButtons.h"

#include "tests/support/FormatFixtures.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds one row the way the server would deliver it, with numbers as text and "." as decimal
// separator. The amount is fixed at 1234.5, so tests can count on it for any row.
ServerNodePtr serverNode(const QString &id, const QString &price, const QString &qty, const QString &note,
                         int children = 0, int type = pmeRESOURCE)
{
    auto row = std::make_shared<RowData>();
    row->set(QStringLiteral("ELEMENT_ID"), id);
    row->set(QStringLiteral("ELEMENT_NAME"), QStringLiteral("Element ") + id);
    row->set(QStringLiteral("TYPE_ID"), QString::number(type));
    row->set(QStringLiteral("CHILD_COUNT"), QString::number(children));
    row->set(QStringLiteral("PRICE"), price);
    row->set(QStringLiteral("QTY"), qty);
    row->set(QStringLiteral("AMOUNT"), QStringLiteral("1234.5"));
    row->set(QStringLiteral("NOTE"), note);
    return ServerNode::make(row);
}

// A tree list over a scratch settings folder with typed columns Name, Price (formula name), Qty,
// Amount (currency, shown with thousands), Note and the Cyrillic formula name of Qty's twin.
class CalcColumnsTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The settings folder is a global shared by the whole process. It is kept here and put
        // back in TearDown, so that later tests don't read from a directory that has been deleted.
        m_saved = AppFormX.SettingsDir;
        AppFormX.SettingsDir = m_dir.path();
        // The folder has to exist before writeFile runs, since opening a file for writing creates
        // the file but not its directory.
        QDir(m_dir.path()).mkpath(GetSettingsFolderName());
        list.LayoutFileName = QStringLiteral("view.ini");
        list.SetQelBroker(pebFINSYS_EMPLOYEE_FILTER);
        list.BestFitAfterLoad = false;
        // The order of creation fixes the column indexes other tests use: name 0, Price 1, Qty 2,
        // Amount 3, Note 4 and the Cyrillic name 5.
        typed("ELEMENT_NAME");
        typed("PRICE")->QelFormulaName = QStringLiteral("Price");
        typed("QTY");
        auto *amount = new QelTreeListCurrencyColumn(&list);
        amount->QelKey = QStringLiteral("AMOUNT");
        amount->SetThousands(true);
        typed("NOTE");
        // A second column over the PRICE key, reachable in formulas under the Cyrillic name alone,
        // so both names give the same loaded value.
        typed("PRICE")->QelFormulaName = QString::fromUtf16(u"\u0426\u0435\u043d\u0430");
        if (list.BandCount() == 0)
            list.AddBand();
        rows = {serverNode("1", "12.5", "4", "abc"), serverNode("2", "2", "1", "7"),
                serverNode("3", "0", "9", "")};
        // Stands in for the query. It reads the rows when the load runs, so rows a test adds after
        // SetUp are part of the answer.
        list.OverrideSelect = [this](QObject *, const Variant &, int, int, int, Variant &out) {
            root = serverNode("root", "0", "0", "", int(rows.size()), pmeCUSTOM);
            root->setChildren(rows);
            out = Variant(root);
        };
    }
    void TearDown() override { AppFormX.SettingsDir = m_saved; }

    QelTreelistColumn *typed(const char *key)
    {
        auto *column = new QelTreelistColumn(&list);
        column->QelKey = QString::fromLatin1(key);
        return column;
    }
    QString fileName() const { return list.GetCalculatedColumnsFile(); }
    void writeFile(const QString &text)
    {
        // Opening for writing truncates the file, so each call replaces the sections of the one
        // before.
        QFile f(fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QString readFile() const
    {
        QFile f(fileName());
        // A file that can't be opened gives an empty string, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    TdxTreeListNode *row(int index) const { return list.Items(index); }
    QString cell(int rowIndex, const QString &column) const
    {
        // The column is looked up by name on each call, since its index can shift when columns are
        // deleted or made anew. It must exist, as the result of the lookup is used unchecked.
        return row(rowIndex)->Strings(list.ColumnByName(column)->Index());
    }
    void load()
    {
        list.LoadTree(nullptr, true);
        // A failed assertion in a helper leaves only the helper. The test goes on after load(), so
        // a wrong row count can be followed by further failures.
        ASSERT_EQ(list.Count(), int(rows.size()));
    }

    TQelTreeList list;
    std::vector<ServerNodePtr> rows;
    ServerNodePtr root; // the answer's root, which its nodes need to find their siblings

private:
    QTemporaryDir m_dir;
    QString m_saved;
};

TEST_F(CalcColumnsTree, FirstLoadMakesTheFileColumnsAndEvaluatesEveryRow)
{
    // SetUp has made sure of a first band, so this one is expected at index 1, which the
    // calculated columns must then report.
    list.AddBand()->SetName(QStringLiteral("CalcBand"));
    list.QelCalcColumnsBandName = QStringLiteral("CalcBand");
    // Type 0 makes a number column, 1 an image column, and 7 ends as a plain column. The section
    // with the counter must not become a column at all. The formula writes "qty" in lower case on
    // purpose, as names are matched without regard to case.
    writeFile(
        "[CalculatedColumnMax]\nCalculatedColumnMax=2003\n"
        "[CalculatedColumn2000]\nType=0\nCaption=Total\nFormula=Price * qty\n"
        "[CalculatedColumn2001]\nType=1\nCaption=State\n"
        "Formula=if (QTY > 3) then Result := Red else if (Qty > 1) then Result := Blue else Result := Green\n"
        "[CalculatedColumn2002]\nType=7\nCaption=Plain\n");
    load();

    EXPECT_EQ(list.ColumnByName("CalculatedColumnMax"), nullptr);
    auto *total = qobject_cast<QelTreeListCalculatedColumn *>(list.ColumnByName("CalculatedColumn2000"));
    auto *state = qobject_cast<QelTreeListCalculatedImageColumn *>(list.ColumnByName("CalculatedColumn2001"));
    TdxTreeListColumn *plain = list.ColumnByName("CalculatedColumn2002");
    ASSERT_NE(total, nullptr);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(plain, nullptr);
    // Compares the exact class, because a cast would also accept a derived column type.
    EXPECT_EQ(plain->metaObject(), &TdxTreeListColumn::staticMetaObject);
    EXPECT_EQ(total->Caption, "Total");
    EXPECT_EQ(state->Caption, "State");
    EXPECT_EQ(total->BandIndex(), 1);
    EXPECT_EQ(state->BandIndex(), 1);
    EXPECT_TRUE(state->IsQelCalculatedColumn());
    EXPECT_EQ(state->Images.size(), 26);

    // Price times Qty per row: 12.5 * 4 = 50, 2 * 1 = 2 and 0 * 9 = 0. The last one is a real zero
    // and is shown, unlike a failed formula, which leaves the cell empty.
    EXPECT_EQ(cell(0, "CalculatedColumn2000"), "50.00");
    EXPECT_EQ(cell(1, "CalculatedColumn2000"), "2.00");
    EXPECT_EQ(cell(2, "CalculatedColumn2000"), "0.00");
    // Description names stand for their image index: Red 14, Blue 15, Green 24.
    EXPECT_EQ(cell(0, "CalculatedColumn2001"), "14");
    // Qty is 1 here, so neither "> 3" nor "> 1" holds and the last else gives Green. The rows with
    // 4 and 9 stop at the first condition and give Red.
    EXPECT_EQ(cell(1, "CalculatedColumn2001"), "24");
    EXPECT_EQ(cell(2, "CalculatedColumn2001"), "14");
    QString shown;
    state->GetDisplayText(row(0), cell(0, "CalculatedColumn2001"), shown);
    EXPECT_EQ(state->GetDisplayValue(row(0), "14"), "Red");

    // Formulas name the columns that existed before: the calculated ones are not among them.
    EXPECT_TRUE(list.FormulaFieldNames().contains("Price"));
    EXPECT_TRUE(list.FormulaFieldNames().contains("QTY"));
    EXPECT_FALSE(list.FormulaFieldNames().contains("CalculatedColumn2000"));
}

TEST_F(CalcColumnsTree, EachFormulaIsParsedOnceWhateverTheRowCount)
{
    // Adds 56 rows to the three of SetUp, 59 in all, so parsing per row would be plain to see in
    // the count.
    for (int i = 4; i < 60; ++i)
        rows.push_back(serverNode(QString::number(i), "1.5", QString::number(i), ""));
    writeFile("[CalculatedColumn1]\nType=0\nFormula=Price + Qty\n"
              "[CalculatedColumn2]\nType=0\nFormula=if (Qty > 10) then Result := 1 else if (Qty > 5) then "
              "Result := 2 else Result := 3\n"
              "[CalculatedColumn3]\nType=1\nFormula=if (Qty > 10) then Result := Red else Result := Green\n");
    load();
    ASSERT_EQ(list.Count(), 59);
    // The last row has Qty 59, and 1.5 + 59 = 60.5.
    EXPECT_EQ(cell(58, "CalculatedColumn1"), "60.50");
    // One parse per column, however many rows are evaluated and however many branches a formula
    // has: three in total, where a parse per row would give 177.
    EXPECT_EQ(list.FormulaExplorer().ParseCount(), 3);
}

TEST_F(CalcColumnsTree, NoFileOrAnUnsafeLayoutNameMakesNoColumns)
{
    const int columns = list.ColumnCount();
    load();
    EXPECT_EQ(list.ColumnCount(), columns);

    // A layout name with a path separator or a drive prefix could lead out of the settings folder,
    // so it yields no file name, just as an empty name does.
    for (const char *name : {"../view.ini", "sub/view.ini", "sub\\view.ini", "", "C:view.ini"}) {
        TQelTreeList other;
        other.LayoutFileName = QString::fromLatin1(name);
        EXPECT_TRUE(other.GetCalculatedColumnsFile().isEmpty()) << name;
    }
    TQelTreeList designed;
    designed.LayoutFileName = QStringLiteral("view.ini");
    EXPECT_FALSE(designed.GetCalculatedColumnsFile().isEmpty());
    // The same layout name gave a file a moment ago; design time alone switches the file off.
    designed.DesignTime = true;
    EXPECT_TRUE(designed.GetCalculatedColumnsFile().isEmpty());
}

TEST_F(CalcColumnsTree, ASectionWithoutKeysIsANumberColumnWithoutFormula)
{
    // Missing keys fall back to a number column with an empty formula. Its cells stay empty
    // instead of showing 0.00.
    writeFile("[CalculatedColumn5]\n");
    load();
    auto *column = qobject_cast<QelTreeListCalculatedColumn *>(list.ColumnByName("CalculatedColumn5"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(cell(0, "CalculatedColumn5"), "");
}

// A section named like a designed column leaves that column as it is, in the load and in the
// dialog, and says which file and section it refused; the other sections still apply.
TEST_F(CalcColumnsTree, ASectionNamingADesignedColumnIsRefusedAndNamed)
{
    // Index 4 follows from the order in SetUp. The assertion below catches a changed order before
    // the wrong column gets the name.
    TdxTreeListColumn *note = list.Columns(4);
    ASSERT_EQ(static_cast<QelTreelistColumn *>(note)->QelKey, "NOTE");
    note->SetName(QStringLiteral("colNote"));
    note->Caption = QStringLiteral("Note");
    TdxTreeListColumn *qty = list.Columns(2);
    qty->SetName(QStringLiteral("colQty"));
    // The two clashing sections surround a good one, so refusing the first must not stop the
    // reading. [COLQTY] differs from colQty in case only and still counts as a clash.
    writeFile("[CalculatedColumnMax]\nCalculatedColumnMax=2001\n"
              "[colNote]\nType=0\nCaption=Hijack\nFormula=1\n"
              "[CalculatedColumn2000]\nType=0\nCaption=Total\nFormula=Price * qty\n"
              "[COLQTY]\nType=7\nCaption=Plain\n");
    const int columns = list.ColumnCount();
    TDialogScript script;
    // Queued before load(), because the message appears during the load and has to be answered for
    // the load to return.
    script.Press("OK");
    load();
    ASSERT_EQ(script.Shown().size(), 1);
    const QString message = script.Shown().first().Message;
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(fileName()))) << message.toStdString();
    EXPECT_TRUE(message.contains("[colNote]")) << message.toStdString();
    EXPECT_TRUE(message.contains("[COLQTY]")) << message.toStdString();
    EXPECT_FALSE(message.contains("[CalculatedColumn2000]")) << message.toStdString();
    EXPECT_EQ(list.ColumnByName("colNote"), note);
    EXPECT_EQ(note->metaObject(), &QelTreelistColumn::staticMetaObject);
    EXPECT_EQ(note->Caption, "Note");
    EXPECT_EQ(cell(0, "colNote"), "abc");
    EXPECT_EQ(list.ColumnByName("colQty"), qty);
    EXPECT_EQ(cell(0, "CalculatedColumn2000"), "50.00");
    // Three sections could make columns but only one did, so the count grows by one.
    EXPECT_EQ(list.ColumnCount(), columns + 1);

    // The dialog lists the clashing section as a row: OK applies nothing to the designed column, and
    // removing that row frees no designed column either.
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        // The rows follow the sections: colNote, CalculatedColumn2000 and COLQTY. The counter
        // section is not among them.
        ASSERT_EQ(dialog.CalcColumnsGrid->Count(), 3);
        dialog.CalcColumnsGrid->SetFocusedNode(dialog.CalcColumnsGrid->Items(2)); // [COLQTY]
        dialog.btnRemove->click();
        dialog.btnOK->click();
    });
    // Answers the message that comes after the dialog is closed with OK, as the section [colNote]
    // is still in the file and is refused again.
    script.Press("OK");
    list.EditCalculatedColumns();
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
    // The message of the load, the dialog itself and the second message make three.
    ASSERT_EQ(script.Shown().size(), 3);
    EXPECT_TRUE(script.Shown().last().Message.contains("[colNote]"));
    EXPECT_EQ(list.ColumnByName("colNote"), note);
    EXPECT_EQ(note->metaObject(), &QelTreelistColumn::staticMetaObject);
    EXPECT_EQ(list.ColumnByName("colQty"), qty);
    EXPECT_EQ(list.ColumnCount(), columns + 1);
}

// Every bad input ends in no number (an empty cell, never a 0 nobody computed); good formulas give the same
// number in a "." and a "," locale, written in that locale.
struct TBadInput {
    const char *name;
    QString formula;
    // The expected text in the "." locale, with the "," form in the next field. An empty text
    // stands for no number.
    const char *dotText;
    const char *commaText;
};

class CalcColumnsBadInput : public CalcColumnsTree, public ::testing::WithParamInterface<TBadInput>
{
};

TEST_P(CalcColumnsBadInput, GivesTheCellText)
{
    const TBadInput &c = GetParam();
    load();
    // Made directly instead of through the file, and asked for its value through
    // CalculateColumnValue. The result is the bare number, "50", where the loaded cells of the
    // other tests show "50.00".
    auto *column = new QelTreeListCalculatedColumn(&list);
    column->SetQelFormula(c.formula);
    struct {
        TFormatSettings fs;
        const char *expected;
        QStringList cells; // Price, Qty, Amount (with thousands), Note, Price under its Cyrillic name
    } locales[] = {{testsupport::dotLocale(), c.dotText, {"12.5", "4", "1,234.50", "abc", "12.5"}},
                   {testsupport::commaLocale(), c.commaText, {"12,5", "4", "1.234,50", "abc", "12,5"}}};
    for (const auto &locale : locales) {
        list.SetFormulaFormatSettings(locale.fs);
        TdxTreeListNode *node = row(0);
        // The cells are rewritten on each pass in the form of the pass's locale. Otherwise the
        // second pass would still see the texts of the first.
        node->SetStrings(1, locale.cells[0]);
        node->SetStrings(2, locale.cells[1]);
        node->SetStrings(3, locale.cells[2]);
        node->SetStrings(4, locale.cells[3]);
        node->SetStrings(5, locale.cells[4]);
        QString text;
        list.CalculateColumnValue(column, node, text);
        EXPECT_EQ(text, QString::fromUtf8(locale.expected))
            << (locale.fs.DecimalSeparator == u',' ? "comma" : "dot");
    }
}

// Wraps Qty in the given number of parentheses. The table uses it on both sides of the depth
// limit: 64 levels still give 4, 65 give no number.
QString nested(int levels)
{
    return QString(levels, u'(') + QStringLiteral("Qty") + QString(levels, u')');
}

// ThousandsRead needs the grouping removed: "1,234.50" + 0.5 is 1235. Overflow has a literal no
// double can hold, while in NonFinite the literal fits and only the product with Qty 4 leaves the
// range. LocaleDecimalInFormula shows that formula text takes "." alone, even where the cells use
// ",". UnknownCyrillicName differs from the column's name in its last letter only.
INSTANTIATE_TEST_SUITE_P(
    Formulas, CalcColumnsBadInput,
    testing::Values(
        TBadInput{"Product", "Price * Qty", "50", "50"}, TBadInput{"Fraction", "Price / 4", "3.125", "3,125"},
        TBadInput{"ThousandsRead", "Amount + 0.5", "1235", "1235"},
        TBadInput{"NamesIgnoreCase", "price * QTY", "50", "50"},
        TBadInput{"CyrillicName", QString::fromUtf16(u"\u0446\u0435\u043d\u0430 * 2"), "25", "25"},
        TBadInput{"UnknownCyrillicName", QString::fromUtf16(u"\u0446\u0435\u043d\u044b * 2"), "", ""},
        TBadInput{"ResultUpperCase", "RESULT := 1.5", "1.5", "1,5"},
        TBadInput{"TrailingSemicolon", "Result := Qty;", "4", "4"},
        TBadInput{"UnbalancedParenthesis", "(Price * Qty", "", ""},
        TBadInput{"ElseWithoutIf", "else Result := 1", "", ""}, TBadInput{"ResultAlone", "Result :=", "", ""},
        TBadInput{"BareTemplate", TFormulaEdit::FormulaTemplate(), "", ""},
        TBadInput{"TooLong", QString(4001, u'1'), "", ""}, TBadInput{"DeepestAllowed", nested(64), "4", "4"},
        TBadInput{"TooDeep", nested(65), "", ""}, TBadInput{"DivisionByZero", "1/0", "", ""},
        TBadInput{"Overflow", "1e999", "", ""}, TBadInput{"NonFinite", "1e308 * Qty", "", ""},
        TBadInput{"LocaleDecimalInFormula", "Price * 1,5", "", ""},
        TBadInput{"Nul", QString("Qty +") + QChar(0) + "1", "", ""},
        TBadInput{"LoneSurrogate", QString("Qty + ") + QChar(0xD83D), "", ""},
        TBadInput{"CellNoNumber", "Note + 1", "", ""}, TBadInput{"ValueNames", "Value 1 + 1", "", ""},
        TBadInput{"NameInNoList", "Missing * 2", "", ""}),
    [](const testing::TestParamInfo<TBadInput> &info) { return std::string(info.param.name); });

TEST_F(CalcColumnsTree, ImageFormulasGiveTheSameIndexInBothLocales)
{
    load();
    auto *image = new QelTreeListCalculatedImageColumn(&list);
    // The literals keep their "." in both locales; only the cell text changes. 12.5 is above 12.25
    // and gives Red, 2.5 gives Blue and 1 gives Green. Were "2,5" read as 25, it would give Red,
    // so the Blue case guards the decimal comma.
    image->SetQelFormula("if (Price > 12.25) then Result := red else if (Price > 2) then Result := Blue else "
                         "Result := GREEN");
    for (const auto &[fs, price, expected] : {std::tuple{testsupport::dotLocale(), "12.5", "14"},
                                              std::tuple{testsupport::commaLocale(), "12,5", "14"},
                                              std::tuple{testsupport::dotLocale(), "2.5", "15"},
                                              std::tuple{testsupport::commaLocale(), "2,5", "15"},
                                              std::tuple{testsupport::commaLocale(), "1", "24"}}) {
        list.SetFormulaFormatSettings(fs);
        row(0)->SetStrings(1, QString::fromLatin1(price));
        QString text;
        list.CalculateImageColumnValue(image, row(0), text);
        EXPECT_EQ(text, expected) << price;
    }
    // Outside an image formula the descriptions are no names.
    auto *number = new QelTreeListCalculatedColumn(&list);
    number->SetQelFormula("Red");
    // The text must be overwritten even when the formula fails, or a cell would keep the value of
    // an earlier formula.
    QString text = QStringLiteral("stale");
    list.CalculateColumnValue(number, row(0), text);
    EXPECT_EQ(text, "");
}

// The dialog's rows become the tree list's columns: new ones, a changed kind, removed ones.
TEST_F(CalcColumnsTree, TheDialogsOkAppliesItsRowsAndCancelChangesNothing)
{
    // There is no file yet, so the list starts without calculated columns and the dialog without
    // rows.
    load();
    TDialogScript script;
    // The steps are only stored here and run when EditCalculatedColumns opens the dialog.
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        dialog.btnAdd->click();
        // Add leaves the focus on the new row, which is how the script finds the row to fill in.
        TdxTreeListNode *node = dialog.CalcColumnsGrid->FocusedNode();
        node->SetStrings(dialog.colFormula->Index(), "Price *\r\nQty");
        node->SetStrings(dialog.colType->Index(), "Number");
        dialog.btnOK->click();
    });
    list.EditCalculatedColumns();
    // Without a stored counter, numbering begins at 2000. The file then holds 2001, the number for
    // the next new column.
    auto *added = qobject_cast<QelTreeListCalculatedColumn *>(list.ColumnByName("CalculatedColumn2000"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Caption, "New Column");
    EXPECT_EQ(cell(0, "CalculatedColumn2000"), "50.00"); // rows already shown take the value
    {
        const TIniFile ini(fileName());
        // An INI value has to fit on one line, so carriage return and line feed each become a
        // space. Together with none typed after the "*", that makes two spaces before Qty.
        EXPECT_EQ(ini.ReadString("CalculatedColumn2000", "Formula", ""), "Price *  Qty");
        EXPECT_EQ(ini.ReadString("CalculatedColumnMax", "CalculatedColumnMax", ""), "2001");
    }

    // Number to Image replaces the column under the same name.
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        TdxTreeListNode *node = dialog.CalcColumnsGrid->Items(0);
        // Another type needs another column class, so the object can't be kept. The name stays,
        // and so does the section in the file.
        node->SetStrings(dialog.colType->Index(), "Image");
        node->SetStrings(dialog.colFormula->Index(), "Red");
        dialog.btnOK->click();
    });
    list.EditCalculatedColumns();
    auto *image = qobject_cast<QelTreeListCalculatedImageColumn *>(list.ColumnByName("CalculatedColumn2000"));
    ASSERT_NE(image, nullptr);
    // The formula "Red" has no condition, so it gives index 14 whatever the row holds.
    EXPECT_EQ(cell(1, "CalculatedColumn2000"), "14");

    // Cancel after a removal: file and columns stay.
    const QString before = readFile();
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        dialog.CalcColumnsGrid->SetFocusedNode(dialog.CalcColumnsGrid->Items(0));
        dialog.btnRemove->click();
        dialog.btnCancel->click();
    });
    list.EditCalculatedColumns();
    EXPECT_EQ(readFile(), before);
    EXPECT_NE(list.ColumnByName("CalculatedColumn2000"), nullptr);

    // OK after the removal: the section and the column go.
    script.Interact([](QDialog &d) {
        auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
        dialog.CalcColumnsGrid->SetFocusedNode(dialog.CalcColumnsGrid->Items(0));
        dialog.btnRemove->click();
        dialog.btnOK->click();
    });
    list.EditCalculatedColumns();
    EXPECT_EQ(list.ColumnByName("CalculatedColumn2000"), nullptr);
    EXPECT_FALSE(TIniFile(fileName()).SectionExists("CalculatedColumn2000"));
    EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
}

TEST_F(CalcColumnsTree, ACounterThatIsNoUsableNumberIsShownAndNothingIsWritten)
{
    // The first counter is no number at all. The second is the largest signed 32-bit value, so no
    // next number could be stored after it.
    for (const char *counter : {"20x0", "2147483647"}) {
        SCOPED_TRACE(counter);
        const QString text =
            QStringLiteral("[CalculatedColumnMax]\nCalculatedColumnMax=%1\n[CalculatedColumn1]\nType=0\n")
                .arg(counter);
        writeFile(text);
        // Drops the rows of the previous pass, so that the row count checked in load() holds for
        // this pass as well.
        list.ClearNodes();
        load();
        TDialogScript script;
        script.Press("OK"); // the conversion error's message
        list.EditCalculatedColumns();
        // Exactly one window, the error message: the dialog itself must not open, since OK there
        // would write a file with a made-up counter.
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_TRUE(script.Shown().first().Message.contains(counter));
        EXPECT_EQ(readFile(), text);
    }
}

// Formulas read each cell as its column holds it: plain cells in the server's "." form, amounts
// in the local form with thousands; a cell that is no number leaves the result cell empty.
TEST_F(CalcColumnsTree, FormulasReadNumberCellsInTheFormTheirColumnHolds)
{
    struct Case {
        const char *formula;
        int row;
        const char *dot;
        const char *comma;
    };
    // Results are shown with two decimals, so 1234.5 / 4 = 308.625 appears as 308.63. For the last
    // two cases, "2.125" and "1.500" look like grouped thousands in a "," locale; read that way
    // they would give 4250 and 1500 instead of 4.25 and 1.50.
    const Case cases[] = {
        {"Amount + Price", 0, "1,247.00", "1.247,00"}, // 1234.5 shown "1.234,50" + 12.5
        {"Amount / Qty", 0, "308.63", "308,63"},
        {"Amount * -1", 2, "-1,234.50", "-1.234,50"},
        {"Price * Qty", 0, "50.00", "50,00"},
        {"-Qty - 1", 0, "-5.00", "-5,00"}, // a leading minus negates Qty alone
        {"-1 + Price", 0, "11.50", "11,50"},
        {"Note + 1", 1, "8.00", "8,00"},
        {"Note + 1", 0, "", ""}, // "abc"
        // server texts with three decimals: never read as grouped thousands
        {"Price * 2", 3, "4.25", "4,25"},
        {"Qty + 0", 3, "1.50", "1,50"},
    };
    // The cases with row 3 need this fourth row. It is added before the first load so that the
    // query returns it.
    rows.push_back(serverNode("4", "2.125", "1.500", ""));
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale()}) {
        // The settings are switched when the guard's capture is built, and the guard puts the old
        // ones back at the end of the pass, even if an assertion returns early.
        const auto restore =
            qScopeGuard([saved = SetSystemFormatSettings(fs)] { SetSystemFormatSettings(saved); });
        list.SetFormulaFormatSettings(fs);
        // Columns take the settings of their time: this form makes its own amount and total columns.
        delete list.ColumnByName(QStringLiteral("CalculatedColumn2000"));
        // Counts down because deleting a column moves those behind it one index lower; counting up
        // would skip one.
        for (int i = list.ColumnCount() - 1; i >= 0; --i)
            if (qobject_cast<QelTreeListCurrencyColumn *>(list.Columns(i)))
                delete list.Columns(i);
        // The new Amount column goes to the end of the list. The tests' fixed indexes no longer
        // hold after this, so the cells below are read by name.
        auto *amount = new QelTreeListCurrencyColumn(&list);
        amount->QelKey = QStringLiteral("AMOUNT");
        amount->SetThousands(true);
        for (const Case &c : cases) {
            SCOPED_TRACE(QString(fs.DecimalSeparator).toStdString() + " " + c.formula);
            writeFile(QStringLiteral("[CalculatedColumnMax]\nCalculatedColumnMax=2001\n"
                                     "[CalculatedColumn2000]\nType=0\nCaption=Total\nFormula=%1\n")
                          .arg(QLatin1String(c.formula)));
            // The definitions are read again before the rows, so that the reload evaluates the
            // formula of this case and not that of the case before.
            list.LoadCalculatedColumns();
            list.ClearNodes();
            load();
            EXPECT_EQ(cell(c.row, "CalculatedColumn2000"), fs.DecimalSeparator == u',' ? c.comma : c.dot);
        }
    }
}

TEST_F(CalcColumnsTree, CaptionsTypedInTheDialogReachTheColumnsAsTyped)
{
    // Padding, enclosing quotes and a lone space are what a plain INI round trip tends to trim or
    // strip, so they show whether captions are protected in the file.
    const QStringList captions{"  padded  ", "\"Q\"", "'single'", " "};
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale()}) {
        const auto restore =
            qScopeGuard([saved = SetSystemFormatSettings(fs)] { SetSystemFormatSettings(saved); });
        SCOPED_TRACE(QString(fs.DecimalSeparator).toStdString());
        // Without the file the numbering starts at 2000 again, so both passes can expect the same
        // column names.
        QFile::remove(fileName());
        // Columns take the settings of their time: the "," pass makes its own.
        for (int i = 0; i < captions.size(); ++i)
            delete list.ColumnByName(QStringLiteral("CalculatedColumn%1").arg(2000 + i));
        list.SetFormulaFormatSettings(fs);
        list.ClearNodes();
        load();
        TDialogScript script;
        script.Interact([&](QDialog &d) {
            auto &dialog = static_cast<TCalculatedColumnsFrm &>(d);
            for (const QString &caption : captions) {
                // One Add per caption, so the caption at position i ends up in the column numbered
                // 2000 + i, which the checks below rely on.
                dialog.btnAdd->click();
                TdxTreeListNode *node = dialog.CalcColumnsGrid->FocusedNode();
                node->SetStrings(dialog.colName->Index(), caption);
                node->SetStrings(dialog.colFormula->Index(), " Price * Qty ");
                node->SetStrings(dialog.colType->Index(), "Number");
            }
            dialog.btnOK->click();
        });
        list.EditCalculatedColumns();
        // Reports dialog steps that did not go as scripted, which would otherwise surface only as
        // puzzling column failures further down.
        EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
        for (int i = 0; i < captions.size(); ++i) {
            TdxTreeListColumn *column = list.ColumnByName(QStringLiteral("CalculatedColumn%1").arg(2000 + i));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->Caption, captions[i]);
        }
        // The file holds them as typed.
        const std::vector<TCalculatedColumnDef> defs = ReadCalculatedColumnDefs(TIniFile(fileName()));
        ASSERT_EQ(int(defs.size()), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(defs[size_t(i)].Caption, captions[i]);
            EXPECT_EQ(defs[size_t(i)].Formula, " Price * Qty ");
        }
        // The spaces around the formula are stored but don't disturb it: 12.5 * 4 still gives 50,
        // written with the separator of the pass.
        EXPECT_EQ(cell(0, "CalculatedColumn2000"), fs.DecimalSeparator == u',' ? "50,00" : "50.00");
    }
}

} // namespace
