/*
 * Edits an amount in a line edit and brings it into range and format when the edit is validated.
 * NumberForm is the single description of what counts as an amount: key filtering, text checks and
 * ValidateEdit all use it. The column only holds the settings and hands them to each editor it
 * creates.
 */
#include "platform/treelistcolumns/TdxTreeListCurrencyColumn.h"

#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"

// The settings are copied, so later changes to the column do not reach an editor already open.
TdxInplaceCurrencyEdit::TdxInplaceCurrencyEdit(QWidget *parent, const TdxTreeListCurrencyColumn &column)
    : TdxInplaceCurrencyEdit(parent, column.DecimalPlaces, column.MinValue, column.MaxValue,
                             column.FormatSettings())
{
}

TdxInplaceCurrencyEdit::TdxInplaceCurrencyEdit(QWidget *parent, int decimalPlaces, double minValue,
                                               double maxValue, const TFormatSettings &fs)
    : DecimalPlaces(decimalPlaces), MinValue(minValue), MaxValue(maxValue), m_fs(fs),
      m_edit(std::make_unique<TdxInplaceLineEdit>(parent))
{
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both hooks call virtual methods, so a descendant's TextState and IsValidChar take effect
    // here as well.
    m_edit->CheckText = [this](const QString &text) { return TextState(text); };
    m_edit->TakesKey = [this](QChar key) { return IsValidChar(key); };
}

TdxInplaceCurrencyEdit::~TdxInplaceCurrencyEdit() = default;

QWidget *TdxInplaceCurrencyEdit::Widget()
{
    return m_edit.get();
}

QString TdxInplaceCurrencyEdit::Text() const
{
    return m_edit->text();
}

void TdxInplaceCurrencyEdit::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TdxInplaceCurrencyEdit::SetMaxLength(int) {}

void TdxInplaceCurrencyEdit::SelectAll()
{
    m_edit->selectAll();
}

bool TdxInplaceCurrencyEdit::ValidateEdit()
{
    const QString text = Text();
    double value = 0;
    // Blank text skips the check and counts as 0. Text that is only on its way to an amount is
    // refused like a wrong one.
    if (!text.trimmed().isEmpty() && ReadNumberText(text, NumberForm(), &value) != QValidator::Acceptable) {
        RefuseNumberText(text, NumberForm()); // no amount: the editor stays open with it
        return false;
    }
    // With bounds 10 and 100, 250 becomes 100 and blank text becomes 10. Equal or reversed bounds
    // skip the clamp, which needs its lower bound first.
    if (MinValue < MaxValue)
        value = std::clamp(value, MinValue, MaxValue);
    SetText(FloatToStrF(value, ffNumber, 15, DecimalPlaces, m_fs));
    return true;
}

bool TdxInplaceCurrencyEdit::IsValidChar(QChar key) const
{
    return IsNumberTextKey(key, NumberForm());
}

TNumberTextForm TdxInplaceCurrencyEdit::NumberForm() const
{
    // The form is built anew on each call, so a changed DecimalPlaces applies from the next check;
    // a negative one counts as 0.
    TNumberTextForm form = TNumberTextForm::Of(m_fs, true);
    form.Plus = true;
    form.Blanks = false;
    form.Exponent = true;
    form.MaxDecimals = std::max(DecimalPlaces, 0);
    return form;
}

QValidator::State TdxInplaceCurrencyEdit::TextState(const QString &text) const
{
    return ReadNumberText(text, NumberForm());
}

TdxTreeListCurrencyColumn::TdxTreeListCurrencyColumn(TCustomdxTreeList *owner)
    : TdxTreeListColumn(owner), m_fs(SystemFormatSettings())
{
}

void TdxTreeListCurrencyColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    // A source of another column type gives only the base settings; the format settings stay this
    // column's own.
    if (const auto *currency = dynamic_cast<const TdxTreeListCurrencyColumn *>(&source)) {
        DecimalPlaces = currency->DecimalPlaces;
        MinValue = currency->MinValue;
        MaxValue = currency->MaxValue;
    }
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListCurrencyColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceCurrencyEdit>(parent, *this);
}
