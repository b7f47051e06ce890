#include "platform/treelistcolumns/TdxTreeListCalcColumn.h"

#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/window/MessageBeep.h"

#include <QKeyEvent>

TdxInplaceTreeListCalcEdit::TdxInplaceTreeListCalcEdit(QWidget *parent, const TFormatSettings &fs)
    : m_fs(fs), m_edit(std::make_unique<TdxInplaceLineEdit>(parent))
{
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->CheckText = [this](const QString &text) { return TextState(text); };
}

QValidator::State TdxInplaceTreeListCalcEdit::TextState(const QString &text) const
{
    TNumberTextForm form = TNumberTextForm::Of(m_fs, false);
    form.Plus = true;
    form.Exponent = true;
    form.OpenExponent = true;
    return ReadNumberText(text, form);
}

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
    if (Text().trimmed().isEmpty() || TextState(Text()) == QValidator::Acceptable)
        return true;
    MessageBeep(); // no number: the editor stays open with it
    return false;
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
