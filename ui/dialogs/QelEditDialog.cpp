/*
 * Builds a fixed-size formula editor and returns the typed text to its opener. The constructor
 * lays out the controls, connects the buttons and loads the formula and field names from the
 * owner; ShowModal then runs the dialog. Only OK writes Formula, so an opener has to check the
 * modal result before reading it. The editor works with LF line ends, while the template and the
 * returned text use CR LF.
 */
#include "ui/dialogs/QelEditDialog.h"

#include <QLineEdit>

#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPanels.h"

namespace
{

QFont dialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // A pixel size, not a point size, keeps the text in step with the fixed pixel geometry of the
    // controls at other screen resolutions.
    font.setPixelSize(11);
    return font;
}

} // namespace

QString TFormulaEdit::FormulaTemplate()
{
    return QStringList{QStringLiteral("if ( ) then"),      QStringLiteral("  Result := "),
                       QStringLiteral("else if ( ) then"), QStringLiteral("  Result := "),
                       QStringLiteral("else then"),        QStringLiteral("  Result :=  ")}
        .join(QStringLiteral("\r\n"));
}

void TFormulaEdit::CheckFormat(QString &text)
{
    // Characters are replaced one for one, so the length and the other positions stay the same:
    // "a", CR, LF, "b" becomes "a", two blanks, "b".
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
}

TFormulaEdit::TFormulaEdit(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormulaEdit"));
    setWindowTitle(TranslateText(QStringLiteral("Formula Editor")));
    setFont(dialogFont());
    setFixedSize(368, 254);

    QelPanel1 = new TQelPanel(this);
    QelPanel1->setObjectName(QStringLiteral("QelPanel1"));
    QelPanel1->setGeometry(0, 0, 369, 38);
    ComboBoxValue = new TQelComboBox(QelPanel1);
    ComboBoxValue->setObjectName(QStringLiteral("ComboBoxValue"));
    ComboBoxValue->setGeometry(0, 8, 273, 22);
    btnPaste = new TQelButton(QelPanel1);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnPaste->setText(TranslateText(QStringLiteral("Paste")));
    btnPaste->setGeometry(285, 8, 75, 25);
    Editor = new TQelRichEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setGeometry(0, 40, 369, 177);
    Editor->setFont(dialogFont());
    Editor->setAcceptRichText(false);
    btnOK = new TQelButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(TranslateText(QStringLiteral("OK")));
    btnOK->setGeometry(203, 224, 75, 25);
    btnCancel = new TQelButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(TranslateText(QStringLiteral("Cancel")));
    btnCancel->setGeometry(288, 224, 75, 25);
    TempEdit = new QLineEdit(this);
    TempEdit->setObjectName(QStringLiteral("TempEdit"));
    TempEdit->move(16, 224);
    TempEdit->hide();

    connect(btnPaste, &QPushButton::clicked, this, &TFormulaEdit::btnPasteClick);
    connect(btnOK, &QPushButton::clicked, this, &TFormulaEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormulaEdit::btnCancelClick);

    // The cast gives null for a missing owner or one without the interface; the dialog then opens
    // with the template and an empty field list.
    const auto *source = dynamic_cast<const IFormulaEditOwner *>(owner);
    const QString formula = source ? source->FormulaUnderEdit() : QString();
    // Trimming serves the blank test only; a formula that is shown keeps its outer blanks.
    const QString shown = formula.trimmed().isEmpty() ? FormulaTemplate() : formula;
    Editor->setPlainText(QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ComboBoxValue->clear();
    if (source)
        ComboBoxValue->addItems(source->FormulaFieldNames());
    ComboBoxValue->setCurrentIndex(ComboBoxValue->count() > 0 ? 0 : -1);
}

TFormulaEdit::~TFormulaEdit() = default;

QString TFormulaEdit::EditorText() const
{
    // The editor separates lines with a single LF, so each line end becomes exactly one CR LF.
    return Editor->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

int TFormulaEdit::ShowModal()
{
    TDialogRequest request;
    request.Title = windowTitle();
    request.Buttons = {btnPaste->objectName(), btnOK->objectName(), btnCancel->objectName()};
    request.DefaultButton = btnOK->objectName();
    request.CancelButton = btnCancel->objectName();
    return RunScriptableDialog(*this, request);
}

void TFormulaEdit::btnPasteClick()
{
    const QString name = ComboBoxValue->currentText();
    if (name.isEmpty())
        return;
    // The hidden TempEdit serves to reach the clipboard. copy() takes only selected text, so
    // selectAll() has to come before it; paste() then replaces whatever is selected in the editor.
    TempEdit->setText(name);
    TempEdit->selectAll();
    TempEdit->copy();
    Editor->paste();
    Editor->setFocus();
}

void TFormulaEdit::btnOKClick()
{
    Formula = EditorText();
    done(QVNDialogs::mrOk);
}

void TFormulaEdit::btnCancelClick()
{
    done(QVNDialogs::mrCancel);
}
