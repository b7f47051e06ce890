/*
 * Edits a number as text in a one-line edit. The format settings and the value type make up a
 * number form, which governs the keys let in, the check of the text and its reading as a number.
 * Up and Down read the number, step it, clamp it and write it back through SetValue, while
 * ValidateEdit brings the final text into range. The column copies its limits, step and type into
 * an editor as it creates it.
 */
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"

#include "platform/edits/NumberTextCheck.h"
#include "platform/edits/TdxInplaceLineEdit.h"

#include <QKeyEvent>
#include <cmath>

TdxInplaceTreeListSpinEdit::TdxInplaceTreeListSpinEdit(QWidget *parent, const TFormatSettings &fs)
    : m_fs(fs), m_edit(std::make_unique<TdxInplaceLineEdit>(parent))
{
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These callbacks call virtual methods when a key or text arrives, not now, so a descendant's
    // number form and key handling apply although they are set in this constructor.
    m_edit->OnKey = [this](QKeyEvent *event) { return KeyPress(event); };
    m_edit->CheckText = [this](const QString &text) { return TextState(text); };
    m_edit->TakesKey = [this](QChar key) { return IsNumberTextKey(key, NumberForm()); };
}

TdxInplaceTreeListSpinEdit::~TdxInplaceTreeListSpinEdit() = default;

QWidget *TdxInplaceTreeListSpinEdit::Widget()
{
    return m_edit.get();
}

void TdxInplaceTreeListSpinEdit::SetText(const QString &text)
{
    // Asked at each load, so a changed answer of IsReadOnly takes effect with the next SetText.
    m_edit->setReadOnly(IsReadOnly());
    m_edit->setText(text);
    EditValueLoaded();
}

QString TdxInplaceTreeListSpinEdit::Text() const
{
    return GetEditValueText();
}

void TdxInplaceTreeListSpinEdit::SetMaxLength(int) {}

void TdxInplaceTreeListSpinEdit::SelectAll()
{
    m_edit->selectAll();
}

QString TdxInplaceTreeListSpinEdit::EditText() const
{
    return m_edit->text();
}

void TdxInplaceTreeListSpinEdit::SetEditText(const QString &text)
{
    m_edit->setText(text);
}

double TdxInplaceTreeListSpinEdit::GetValue() const
{
    double value = 0;
    // An unfinished number counts as 0, so with no range Up and an increment of 1 turn it into 1.
    return ReadNumberText(EditText(), NumberForm(), &value) == QValidator::Acceptable ? value : 0;
}

TNumberTextForm TdxInplaceTreeListSpinEdit::NumberForm() const
{
    TNumberTextForm form = TNumberTextForm::Of(m_fs, true);
    form.Plus = true;
    form.Blanks = false;
    if (GetValueType() == svtInteger) {
        form.DecimalSeparator = QChar();
        form.Whole64 = true;
    } else {
        form.Exponent = true;
        form.OpenExponent = true;
        // Below 1e15 the whole part has at most 15 digits, the precision SetValue writes with, so
        // 999999999999999 keeps all its digits.
        form.Limit = kSpinLimit;
    }
    return form;
}

QValidator::State TdxInplaceTreeListSpinEdit::TextState(const QString &text) const
{
    return ReadNumberText(text, NumberForm());
}

void TdxInplaceTreeListSpinEdit::SetValue(double value)
{
    // Cuts toward zero instead of rounding: 2.7 becomes 2 and -2.7 becomes -2.
    if (GetValueType() == svtInteger)
        SetEditText(QString::number(qint64(std::trunc(value))));
    else
        SetEditText(FloatToStrF(value, ffGeneral, 15, 0, m_fs));
}

bool TdxInplaceTreeListSpinEdit::ValidateEdit()
{
    double value = GetValue();
    const double lo = GetMinValue(), hi = GetMaxValue();
    QString plain;
    // An integer within range keeps its typed digits, because a double cannot hold every 64-bit
    // number: 9007199254740993 would come back as 9007199254740992. Bounds limit the value only
    // when lo < hi.
    if (GetValueType() == svtInteger && !(lo < hi && (value < lo || value > hi)) &&
        ReadNumberText(EditText(), NumberForm(), nullptr, nullptr, &plain) == QValidator::Acceptable) {
        // the typed digits, not their nearest double
        SetEditText(plain == QLatin1String("-0") ? QStringLiteral("0") : plain);
        return true;
    }
    // Text that is not a number arrives here as 0 and is clamped too: a range of 5 to 10 makes it
    // 5. The test also keeps std::clamp within its rule that the low bound is not above the high
    // one.
    if (lo < hi)
        value = std::clamp(value, lo, hi);
    SetValue(value);
    return true;
}

bool TdxInplaceTreeListSpinEdit::KeyPress(QKeyEvent *event)
{
    if (IsReadOnly() || !GetEditorEnabled())
        return false;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        double step = GetIncrement();
        if (GetUseCtrlIncrement() && event->modifiers().testFlag(Qt::ControlModifier))
            step *= 10;
        // Steps stop at the bounds and do not wrap: with an increment of 5 and a range of 0 to
        // 100, Up from 97 gives 102, cut to 100, and Ctrl+Up from 20 gives 70 when
        // UseCtrlIncrement is set.
        double value = GetValue() + (event->key() == Qt::Key_Up ? step : -step);
        const double lo = GetMinValue(), hi = GetMaxValue();
        if (lo < hi)
            value = std::clamp(value, lo, hi);
        SetValue(value);
        return true;
    }
    return false;
}

TdxTreeListSpinColumn::TdxTreeListSpinColumn(TCustomdxTreeList *owner)
    : TdxTreeListColumn(owner), m_fs(SystemFormatSettings())
{
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TdxTreeListSpinColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    if (const auto *spin = dynamic_cast<const TdxTreeListSpinColumn *>(&source)) {
        MinValue = spin->MinValue;
        MaxValue = spin->MaxValue;
        Increment = spin->Increment;
        ValueType = spin->ValueType;
        UseCtrlIncrement = spin->UseCtrlIncrement;
    }
}

void TdxTreeListSpinColumn::SetupEditor(TdxInplaceTreeListSpinEdit &editor) const
{
    editor.MinValue = MinValue;
    editor.MaxValue = MaxValue;
    editor.Increment = Increment;
    editor.ValueType = ValueType;
    editor.UseCtrlIncrement = UseCtrlIncrement;
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListSpinColumn::CreateInplaceEdit(QWidget *parent)
{
    // The editor keeps its own copy of the settings, so a later change to the column does not
    // reach an editor already open.
    auto editor = std::make_unique<TdxInplaceTreeListSpinEdit>(parent, m_fs);
    SetupEditor(*editor);
    return editor;
}
