// TFormulaEdit: the "Formula Editor" dialog in which the formula of a calculated column is written,
// from a six-line template or the column's formula, with the field names pasted from a list.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class TQelButton;
class TQelComboBox;
class TQelPanel;
class TQelRichEdit;

// What the formula editor reads of its owner, the calculated-columns dialog.
class IFormulaEditOwner
{
public:
    virtual ~IFormulaEditOwner() = default;
    virtual QString FormulaUnderEdit() const = 0;
    virtual QStringList FormulaFieldNames() const = 0;
};

class TFormulaEdit : public QDialog
{
    Q_OBJECT
public:
    // The owner must be an IFormulaEditOwner: its formula, when not blank, is shown as it is,
    // otherwise the template; its field names fill ComboBoxValue with the first one selected.
    explicit TFormulaEdit(QWidget *owner);
    ~TFormulaEdit() override;

    // The six template lines joined by CR LF.
    static QString FormulaTemplate();
    // Every CR and every LF of text becomes a blank.
    static void CheckFormat(QString &text);

    int ShowModal();
    // The editor's text, lines joined by CR LF.
    QString EditorText() const;

    TQelPanel *QelPanel1;
    TQelComboBox *ComboBoxValue;
    TQelButton *btnPaste;
    TQelRichEdit *Editor;
    TQelButton *btnOK;
    TQelButton *btnCancel;
    QLineEdit *TempEdit;
    QString Formula; // the result, read by the opener after OK

    // The chosen field name goes through the clipboard (where it stays) into the editor at its caret.
    void btnPasteClick();
    void btnOKClick();
    void btnCancelClick();
};
