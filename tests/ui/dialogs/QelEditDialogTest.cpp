/*
 * Exercises the formula edit dialog through a stub owner that supplies the formula text and the
 * field names. Most tests set up the owner first, build the dialog on it, then work its controls
 * or handlers and compare the resulting text. Where the dialog runs modally, the user's actions
 * are queued in a TDialogScript before ShowModal, because that call returns only after the dialog
 * has closed.
 */
#include "ui/dialogs/QelEditDialog.h"
#include "platform/window/DialogScript.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace
{

// Serves as parent widget and as formula source through one pointer. Fill formula and names before
// building a TFormulaEdit, whose editor and combo box are expected to be filled straight after
// construction.
class TOwner : public QWidget, public IFormulaEditOwner
{
public:
    QString formula;
    QStringList names;
    QString FormulaUnderEdit() const override { return formula; }
    QStringList FormulaFieldNames() const override { return names; }
};

TEST(TFormulaEdit, ABlankFormulaShowsTheTemplateAnyOtherIsShownAsItIs)
{
    struct {
        QString formula;
        QString shown;
    } cases[] = {{"", TFormulaEdit::FormulaTemplate()},
                 {"   ", TFormulaEdit::FormulaTemplate()},
                 {"  Price * 2 ", "  Price * 2 "},
                 {"if (A) then\r\n  Result := 1", "if (A) then\r\n  Result := 1"}};
    // Three blanks count as an empty formula, but blanks around real text are kept.
    for (const auto &c : cases) {
        TOwner owner;
        owner.formula = c.formula;
        owner.names = {"Price", "Qty"};
        TFormulaEdit edit(&owner);
        EXPECT_EQ(edit.EditorText(), c.shown) << c.formula.toStdString();
        EXPECT_EQ(edit.ComboBoxValue->count(), 2);
        EXPECT_EQ(edit.ComboBoxValue->currentIndex(), 0);
    }
    EXPECT_EQ(TFormulaEdit::FormulaTemplate().split("\r\n"),
              (QStringList{"if ( ) then", "  Result := ", "else if ( ) then", "  Result := ", "else then",
                           "  Result :=  "}));
}

TEST(TFormulaEdit, PasteInsertsTheNameAtTheCaretAndLeavesItOnTheClipboard)
{
    TOwner owner;
    owner.formula = "Result :=  * 2";
    owner.names = {"Price", "Qty"};
    TFormulaEdit edit(&owner);
    edit.ComboBoxValue->setCurrentIndex(1);
    QTextCursor cursor = edit.Editor->textCursor();
    // "Result := " is 10 characters long, so the caret stands between the two blanks and the
    // pasted name gets one on either side.
    cursor.setPosition(10);
    edit.Editor->setTextCursor(cursor);
    edit.btnPasteClick();
    EXPECT_EQ(edit.EditorText(), "Result := Qty * 2");
    EXPECT_EQ(QApplication::clipboard()->text(), "Qty");
    EXPECT_TRUE(edit.TempEdit->isHidden());
}

TEST(TFormulaEdit, PasteWithoutAFieldNameDoesNothing)
{
    TOwner owner;
    owner.formula = "1";
    TFormulaEdit edit(&owner);
    // The marker text would be lost if an empty name were still copied.
    QApplication::clipboard()->setText("kept");
    edit.btnPasteClick();
    EXPECT_EQ(edit.EditorText(), "1");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST(TFormulaEdit, OkGivesTheEditorsTextCancelGivesNothing)
{
    TOwner owner;
    owner.formula = "1";
    {
        TFormulaEdit edit(&owner);
        TDialogScript script;
        script.Interact([&edit](QDialog &) {
            // The editor takes a bare line feed, yet Formula must come back with CR LF.
            edit.Editor->setPlainText("Qty\n+ 1");
            edit.btnOK->click();
        });
        EXPECT_EQ(edit.ShowModal(), QVNDialogs::mrOk);
        EXPECT_EQ(edit.Formula, "Qty\r\n+ 1");
    }
    // A second dialog is needed because Formula of the first already holds the accepted text.
    TFormulaEdit edit(&owner);
    TDialogScript script;
    script.Press("btnCancel");
    EXPECT_EQ(edit.ShowModal(), QVNDialogs::mrCancel);
    EXPECT_TRUE(edit.Formula.isEmpty());
}

TEST(TFormulaEdit, CheckFormatPutsBlanksForLineBreaks)
{
    QString text = "if (A) then\r\n  Result := 1\nelse\rResult := 2";
    TFormulaEdit::CheckFormat(text);
    // CR and LF are replaced one by one: CR LF gives two blanks, which with the indent of two
    // makes four, while a lone LF or CR gives one.
    EXPECT_EQ(text, "if (A) then    Result := 1 else Result := 2");
}

} // namespace
