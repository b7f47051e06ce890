/*
 * Tests the custom columns dialog together with the ini file behind it. A test usually writes a
 * file, loads it into the grid, changes rows, saves, and then reads the file back through the
 * dialog or directly. LoadFromFile must come before SaveColumns, because it also sets the path
 * that saving uses. New rows have no section until they are saved; saving numbers them from a
 * counter that is kept in the same file, and numbers are not given twice. Errors in loading or
 * saving must leave the grid or the file as it was.
 */
#include "columns/calculated/CalculatedColumnsForm.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/FormatFixtures.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class CalculatedColumnsFile : public ::testing::Test
{
protected:
    // Only builds a name inside the temporary folder; the file need not exist.
    QString path(const QString &name = QStringLiteral("CalCol_view.ini")) const
    {
        return m_dir.filePath(name);
    }
    // Replaces the whole file. The text is on disk when the function returns, because the local
    // QFile closes itself.
    void write(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // A file that cannot be opened reads as empty text.
    QString read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared before the dialog, so the folder is removed only after the dialog has been
    // destroyed.
    QTemporaryDir m_dir;
    TCalculatedColumnsFrm dialog{nullptr, {"Price", "Qty"}};
};

TEST_F(CalculatedColumnsFile, LoadsTheSectionsInFileOrder)
{
    // Five sections give four rows, since the counter's section is no column. Type 1 reads as
    // Image, -1 as no type, and a missing Type as Number.
    write("[CalculatedColumn7]\nType=1\nCaption=State\nFormula=Red\n"
          "[CalculatedColumnMax]\nCalculatedColumnMax=2010\n"
          "[CalculatedColumn3]\nType=-1\nCaption=Untyped\n"
          "[CalculatedColumn5]\n"
          "[CalculatedColumn4]\nCaption=NoType\nFormula=Qty\n");
    dialog.LoadFromFile(path());
    EXPECT_EQ(dialog.Counter(), 2010);
    ASSERT_EQ(dialog.RowCount(), 4);
    const auto row = [&](int i) { return dialog.Row(i); };
    EXPECT_EQ(row(0).Section, "CalculatedColumn7");
    EXPECT_EQ(row(0).Type, "Image");
    EXPECT_EQ(row(0).Name, "State");
    EXPECT_EQ(row(0).Formula, "Red");
    EXPECT_EQ(row(1).Type, ""); // never given a type
    EXPECT_EQ(row(2).Section, "CalculatedColumn5");
    EXPECT_EQ(row(2).Type, "Number"); // a section without keys
    EXPECT_EQ(row(2).Name, "");
    EXPECT_EQ(row(3).Type, "Number");
}

// Two rows are added to a file that does not exist yet. They get the numbers 2000 and 2001, and
// 2002 is saved as the next one.
TEST_F(CalculatedColumnsFile, ANewFileStartsAt2000AndKeepsFormulasOnOneLine)
{
    dialog.LoadFromFile(path());
    EXPECT_EQ(dialog.RowCount(), 0);
    EXPECT_EQ(dialog.Counter(), 2000);
    dialog.btnAddClick();
    TdxTreeListNode *node = dialog.CalcColumnsGrid->FocusedNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dialog.Row(0).Name, "New Column");
    // Each carriage return and each line feed becomes one space. The "\r\n" and the two spaces of
    // indentation thus make four spaces after "then", and the single "\n" makes one before "else".
    node->SetStrings(dialog.colFormula->Index(), "if (Qty > 1) then\r\n  Result := 1\nelse Result := 2");
    dialog.btnAddClick(); // left without a type
    dialog.SaveColumns();

    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{"CalculatedColumn2000", "CalculatedColumn2001", "CalculatedColumnMax"}));
    EXPECT_EQ(ini.ReadSection("CalculatedColumn2000"), (QStringList{"Type", "Caption", "Formula"}));
    EXPECT_EQ(ini.ReadString("CalculatedColumn2000", "Formula", ""),
              "if (Qty > 1) then    Result := 1 else Result := 2");
    // A row left without a type is saved as -1 and not left out, because a missing Type would load
    // as Number.
    EXPECT_EQ(ini.ReadString("CalculatedColumn2001", "Type", ""), "-1");
    EXPECT_EQ(ini.ReadString("CalculatedColumnMax", "CalculatedColumnMax", ""), "2002");
    EXPECT_EQ(dialog.Row(0).Section, "CalculatedColumn2000");

    // Loaded again, the rows and the counter are as saved.
    TCalculatedColumnsFrm again(nullptr, {});
    again.LoadFromFile(path());
    ASSERT_EQ(again.RowCount(), 2);
    EXPECT_EQ(again.Row(1).Type, "");
    EXPECT_EQ(again.Counter(), 2002);
}

// The counter says 2000, but 2000 is in use and 2001 was in use when the file was loaded. The new
// row therefore gets 2002, and 2003 is saved.
TEST_F(CalculatedColumnsFile, ACounterBelowASectionInUseSkipsIt)
{
    write("[CalculatedColumnMax]\nCalculatedColumnMax=2000\n[CalculatedColumn2000]\nType=0\n"
          "[CalculatedColumn2001]\nType=0\n");
    dialog.LoadFromFile(path());
    // Items(1) is the row of section 2001, the one to be removed.
    dialog.CalcColumnsGrid->SetFocusedNode(dialog.CalcColumnsGrid->Items(1));
    dialog.btnRemoveClick(); // a removed number is not given again either
    dialog.btnAddClick();
    dialog.SaveColumns();
    EXPECT_EQ(dialog.Row(1).Section, "CalculatedColumn2002");
    const TIniFile ini(path());
    // A section written again keeps its place in the file.
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{"CalculatedColumnMax", "CalculatedColumn2000", "CalculatedColumn2002"}));
    EXPECT_EQ(ini.ReadString("CalculatedColumnMax", "CalculatedColumnMax", ""), "2003");
}

// The counter has to be checked before the grid is touched: the row of the earlier load must
// survive the exception, and the bad file must stay as it is.
TEST_F(CalculatedColumnsFile, ACounterThatIsNoIntegerRaisesAndChangesNothing)
{
    write("[CalculatedColumn1]\nCaption=One\n");
    dialog.LoadFromFile(path());
    const QString text =
        "[CalculatedColumnMax]\nCalculatedColumnMax=12.5\n[CalculatedColumn9]\nCaption=Nine\n";
    write(text);
    EXPECT_THROW(dialog.LoadFromFile(path()), EConvertError);
    ASSERT_EQ(dialog.RowCount(), 1);
    EXPECT_EQ(dialog.Row(0).Name, "One");
    EXPECT_EQ(read(), text);
}

// 2147483646 is the highest counter that loads. The largest 32-bit integer itself is refused, as
// are numbers beyond it.
TEST_F(CalculatedColumnsFile, ACounterAtTheEndOfTheIntegersIsRefusedAndChangesNothing)
{
    const struct {
        const char *counter;
        bool refused;
    } cases[] = {
        {"2147483646", false},
        {"2147483647", true},
        {"2147483648", true},
        {"99999999999", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.counter);
        write("[CalculatedColumn1]\nCaption=One\n");
        TCalculatedColumnsFrm loaded(nullptr, {});
        loaded.LoadFromFile(path());
        const QString text = QStringLiteral("[CalculatedColumnMax]\nCalculatedColumnMax=%1\n"
                                            "[CalculatedColumn9]\nCaption=Nine\n")
                                 .arg(c.counter);
        write(text);
        if (c.refused) {
            EXPECT_THROW(loaded.LoadFromFile(path()), EConvertError);
            ASSERT_EQ(loaded.RowCount(), 1);
            EXPECT_EQ(loaded.Row(0).Name, "One");
        } else {
            loaded.LoadFromFile(path());
            // Compared as text, so the table can also hold counters that do not fit an int.
            EXPECT_EQ(QString::number(loaded.Counter()), c.counter);
            EXPECT_EQ(loaded.Row(0).Name, "Nine");
        }
        EXPECT_EQ(read(), text);
    }
}

// Number 2147483645 can still be given, as it leaves 2147483646, which loads. Giving 2147483646
// would leave 2147483647, which loading refuses, so saving raises instead.
TEST_F(CalculatedColumnsFile, NewColumnsNeverTakeTheCounterPastTheIntegers)
{
    // The last number a new column gets leaves a counter that loads again.
    write("[CalculatedColumnMax]\nCalculatedColumnMax=2147483645\n");
    dialog.LoadFromFile(path());
    dialog.btnAddClick();
    dialog.SaveColumns();
    EXPECT_EQ(dialog.Row(0).Section, "CalculatedColumn2147483645");
    const QString saved = read();
    EXPECT_EQ(TIniFile(path()).ReadString("CalculatedColumnMax", "CalculatedColumnMax", ""), "2147483646");

    TCalculatedColumnsFrm again(nullptr, {});
    again.LoadFromFile(path());
    EXPECT_EQ(again.Counter(), 2147483646);
    again.btnAddClick();
    EXPECT_THROW(again.SaveColumns(), EConvertError);
    // The exception comes before anything is written, so the file still holds the earlier save.
    EXPECT_EQ(read(), saved);

    // Skipping a number in use runs into the end as well.
    write("[CalculatedColumnMax]\nCalculatedColumnMax=2147483645\n[CalculatedColumn2147483645]\nType=0\n");
    // 2147483645 is taken by a section, so the search moves on to 2147483646 and meets the same
    // limit.
    TCalculatedColumnsFrm skipping(nullptr, {});
    skipping.LoadFromFile(path());
    skipping.btnAddClick();
    EXPECT_THROW(skipping.SaveColumns(), EConvertError);
}

// Outer spaces and quotes are what an ini value loses most easily, so the cases place them at the
// start, at the end and around the whole text.
TEST_F(CalculatedColumnsFile, CaptionsAndFormulasComeBackAsTyped)
{
    const struct {
        QString caption;
        QString formula;
    } cases[] = {
        {"  padded  ", "Qty * 1,5 "}, {"\"Q\"", " Price * 1.5"},
        {"'single'", "'x'"},          {"it's", "if (Qty > 1) then Result := 1 else Result := 'none'"},
        {" ", "\"quoted\""},          {"plain", "Qty"},
    };
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale()}) {
        // The format settings are global. The guard puts them back at the end of each pass, also
        // when an ASSERT leaves the test early.
        const auto restore =
            qScopeGuard([saved = SetSystemFormatSettings(fs)] { SetSystemFormatSettings(saved); });
        SCOPED_TRACE(QString(fs.DecimalSeparator).toStdString());
        // Both passes use the same path; without this the second would load the first one's rows
        // and end up with twice as many.
        QFile::remove(path());
        TCalculatedColumnsFrm written(nullptr, {"Price", "Qty"});
        written.LoadFromFile(path());
        for (const auto &c : cases)
            written.AddRow({c.caption, {}, c.formula, "Number"});
        written.SaveColumns();

        TCalculatedColumnsFrm read(nullptr, {});
        read.LoadFromFile(path());
        ASSERT_EQ(read.RowCount(), int(std::size(cases)));
        // Reads the same file with the function that returns plain definitions, which must agree
        // with the dialog on each caption and formula.
        const std::vector<TCalculatedColumnDef> defs = ReadCalculatedColumnDefs(TIniFile(path()));
        ASSERT_EQ(defs.size(), std::size(cases));
        for (int i = 0; i < read.RowCount(); ++i) {
            EXPECT_EQ(read.Row(i).Name, cases[i].caption);
            EXPECT_EQ(read.Row(i).Formula, cases[i].formula);
            EXPECT_EQ(defs[size_t(i)].Caption, cases[i].caption);
            EXPECT_EQ(defs[size_t(i)].Formula, cases[i].formula);
        }
    }
}

TEST_F(CalculatedColumnsFile, AFailedSaveIsShownAndTheDialogStaysOpen)
{
    // An ordinary file takes the place of the folder, so nothing can be created beneath it,
    // whatever rights the user has.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog.LoadFromFile(path("blocker/CalCol_view.ini")); // a file where a folder should be
    dialog.btnAddClick();
    EXPECT_THROW(dialog.SaveColumns(), EInOutError);

    bool stayedOpen = false;
    // The answers are queued before ShowModal blocks. The first one operates the dialog itself;
    // the second closes the error message that the click on OK brings up inside it.
    TDialogScript script;
    script.Interact([&](QDialog &) {
        dialog.btnOK->click(); // the error message takes the next answer
        stayedOpen = dialog.isVisible();
        // Cancel ends ShowModal; the failed save has left the dialog open, and the call would
        // otherwise not return.
        dialog.btnCancel->click();
    });
    script.Press("OK");
    EXPECT_EQ(dialog.ShowModal(), QVNDialogs::mrCancel);
    EXPECT_TRUE(stayedOpen);
    // Entry 0 is the dialog and entry 1 the error message.
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_FALSE(script.Shown()[1].Message.isEmpty());
}

TEST_F(CalculatedColumnsFile, RemoveWithoutAFocusedRowShowsItsMessage)
{
    TDialogScript script;
    script.Press("OK");
    dialog.btnRemoveClick();
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown().first().Message, "Invalid request. No item selected");
    // The button follows the focused row: disabled while there is none, enabled once a row has
    // been added. The click handler is called directly here, so its own check is reached despite
    // the disabled button.
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
    dialog.btnAddClick();
    EXPECT_TRUE(dialog.btnRemove->isEnabled());
}

// With no column names given, the formula editor offers "Value 1" to "Value 5" instead.
TEST_F(CalculatedColumnsFile, TheFormulaButtonEditsTheFocusedRowsFormula)
{
    TCalculatedColumnsFrm bare(nullptr, {});
    bare.btnAddClick();
    QStringList offered;
    TDialogScript script;
    script.Interact([&](QDialog &d) {
        // The cast relies on the formula button opening a TFormulaEdit as the next dialog.
        auto &edit = static_cast<TFormulaEdit &>(d);
        for (int i = 0; i < edit.ComboBoxValue->count(); ++i)
            offered << edit.ComboBoxValue->itemText(i);
        // Eleven characters are exactly the length of "if ( ) then", the start of the text shown
        // for an empty formula.
        offered << edit.EditorText().left(11);
        edit.Editor->setPlainText("Value 1 + 1");
        edit.btnOK->click();
    });
    bare.FormulaButtonClick();
    EXPECT_EQ(offered, (QStringList{"Value 1", "Value 2", "Value 3", "Value 4", "Value 5", "if ( ) then"}));
    EXPECT_EQ(bare.Row(0).Formula, "Value 1 + 1");
}

TEST_F(CalculatedColumnsFile, TheGridHasTheColumnsOfTheDialog)
{
    EXPECT_EQ(dialog.windowTitle(), "Custom Columns");
    EXPECT_FALSE(dialog.colCalcColumnName->Visible());
    EXPECT_EQ(dialog.colFormula->EditLimit, 500);
    EXPECT_TRUE(dialog.colFormula->DisableFilter());
    // The order matters: the position in this list is the Type number in the file, 0 for Number
    // and 1 for Image.
    EXPECT_EQ(dialog.colType->Items, (QStringList{"Number", "Image"}));
    EXPECT_TRUE(dialog.colType->DropDownListStyle);
}

} // namespace
