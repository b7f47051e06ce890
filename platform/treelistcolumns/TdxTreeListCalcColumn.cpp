#include "platform/treelistcolumns/TdxTreeListCalcColumn.h"

#include "platform/edits/TdxInplaceLineEdit.h"

#include <QKeyEvent>

TdxInplaceTreeListCalcEdit::TdxInplaceTreeListCalcEdit(QWidget *parent, const TFormatSettings &fs)
    : m_fs(fs), m_edit(std::make_unique<TdxInplaceLineEdit>(parent))
{
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->OnKey = [this](QKeyEvent *event) {
        const QString typed = event->text();
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        const QChar ch = typed.at(0);
        return !(ch.isDigit() || ch == u'-' || ch == u'+' || ch == m_fs.DecimalSeparator || ch == u'e' ||
                 ch == u'E');
    };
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
    double value = 0;
    if (!TryStrToFloat(Text(), value, m_fs))
        SetText(QStringLiteral("0"));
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
