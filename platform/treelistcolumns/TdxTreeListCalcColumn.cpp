/*
 * Edits a number as text in a one-line edit and checks it against one number form built from the
 * format settings. The same form filters typed keys, judges whole texts and decides in
 * ValidateEdit whether the editor may close. The column passes its settings to each editor it
 * creates, which keeps a copy, so a later change does not reach an open editor.
 */
#include "platform/treelistcolumns/TdxTreeListCalcColumn.h"

#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"

#include <QKeyEvent>

TdxInplaceTreeListCalcEdit::TdxInplaceTreeListCalcEdit(QWidget *parent, const TFormatSettings &fs)
    : m_fs(fs), m_edit(std::make_unique<TdxInplaceLineEdit>(parent))
{
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both callbacks hold this, so the editor object must outlive the edit it owns.
    m_edit->CheckText = [this](const QString &text) { return TextState(text); };
    m_edit->TakesKey = [this](QChar key) { return IsNumberTextKey(key, NumberForm()); };
}

TNumberTextForm TdxInplaceTreeListCalcEdit::NumberForm() const
{
    TNumberTextForm form = TNumberTextForm::Of(m_fs, true);
    form.Plus = true;
    // Blanks are refused inside the number; those around it are trimmed by ValidateEdit first.
    form.Blanks = false;
    form.Exponent = true;
    form.OpenExponent = true;
    return form;
}

QValidator::State TdxInplaceTreeListCalcEdit::TextState(const QString &text) const
{
    return ReadNumberText(text, NumberForm());
}

// Defined here because the header only declares TdxInplaceLineEdit, and the unique_ptr needs the
// full type to delete it.
TdxInplaceTreeListCalcEdit::~TdxInplaceTreeListCalcEdit() = default;

QWidget *TdxInplaceTreeListCalcEdit::Widget()
{
    return m_edit.get();
}

QString TdxInplaceTreeListCalcEdit::Text() const
{
    return m_edit->text();
}

void TdxInplaceTreeListCalcEdit::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TdxInplaceTreeListCalcEdit::SetMaxLength(int) {}

void TdxInplaceTreeListCalcEdit::SelectAll()
{
    m_edit->selectAll();
}

bool TdxInplaceTreeListCalcEdit::ValidateEdit()
{
    const QString text = Text().trimmed();
    // An empty text passes as no value, without the number check.
    if (text.isEmpty())
        return true;
    if (TextState(text) != QValidator::Acceptable) {
        RefuseNumberText(text, NumberForm()); // the editor stays open with it
        return false;
    }
    // A leading decimal separator reads as "0.": written so.
    const qsizetype sign = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    // With "." as separator, "-.5" has its sign at 0 and becomes "-0.5"; ".5" becomes "0.5".
    if (text.size() > sign && text.at(sign) == m_fs.DecimalSeparator)
        SetText(text.left(sign) + u'0' + text.mid(sign));
    return true;
}

TdxTreeListCalcColumn::TdxTreeListCalcColumn(TCustomdxTreeList *owner)
    : TdxTreeListColumn(owner), m_fs(SystemFormatSettings())
{
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListCalcColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceTreeListCalcEdit>(parent, m_fs);
}
