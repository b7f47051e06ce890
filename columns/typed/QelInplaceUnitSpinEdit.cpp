#include "columns/typed/QelInplaceUnitSpinEdit.h"

#include "columns/typed/QelKeyDownWatch.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/TdxInplaceLineEdit.h"

#include <QKeyEvent>
#include <QStyle>

QelInplaceUnitSpinEdit::QelInplaceUnitSpinEdit(QWidget *parent, const TFormatSettings &fs,
                                               const QString &widthSample)
    : TdxInplaceTreeListSpinEdit(parent, fs)
{
    m_escapeWatch = std::make_unique<TQelKeyDownWatch>([this](int key) { KeyDown(key); });
    LineEdit()->installEventFilter(m_escapeWatch.get());
    const QFontMetrics fm(LineEdit()->font());
    LineEdit()->setMinimumWidth(fm.horizontalAdvance(widthSample) +
                                LineEdit()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Every user's change, not only keys: a pasted "12.5" snaps by the typed step as a typed one.
    QObject::connect(LineEdit(), &QLineEdit::textEdited, LineEdit(), [this] { Typed = true; });
}

QelInplaceUnitSpinEdit::~QelInplaceUnitSpinEdit()
{
    LineEdit()->removeEventFilter(m_escapeWatch.get());
}

QString QelInplaceUnitSpinEdit::fixedText(double value, int decimals) const
{
    return FloatToStrF(value, ffFixed, 15, decimals, FormatSettings());
}

void QelInplaceUnitSpinEdit::KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        Cancelled = true;
}

double QelInplaceUnitSpinEdit::GetValue() const
{
    return EditText().trimmed().isEmpty() ? 0 : TdxInplaceTreeListSpinEdit::GetValue();
}

bool QelInplaceUnitSpinEdit::ValidateEdit()
{
    if (EditText().trimmed().isEmpty() || NothingTyped(EditText(), TextState(EditText())))
        SetEditText(
            InitialText); // emptied or a sign alone: the column holds no empty value, the stored one stays
    if (EditText() == InitialText)
        return true;
    QString count;
    if (TextState(EditText()) != QValidator::Acceptable || !WholeCount(EditText(), count)) {
        RefuseNumberText(EditText(), NumberForm()); // no number the store holds: the editor stays open
        return false;
    }
    const QString typed = EditText();
    TdxInplaceTreeListSpinEdit::ValidateEdit();
    if (!Cancelled && !WholeCount(EditText(), count)) {
        SetEditText(typed); // too large to be written back: refused as typed
        RefuseNumberText(typed, NumberForm());
        return false;
    }
    if (Cancelled)
        SetEditText(InitialText);
    return true;
}

double QelInplaceUnitSpinEdit::OpenStoredText(const QString &text, double (*toUnits)(const QString &))
{
    Cancelled = false;
    Typed = false;
    StoredValue = text;
    try {
        return toUnits(text);
    } catch (const EConvertError &) {
        return 0;
    }
}
