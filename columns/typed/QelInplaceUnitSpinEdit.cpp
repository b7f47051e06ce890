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

bool QelInplaceUnitSpinEdit::KeyPress(QKeyEvent *event)
{
    const bool refused = TdxInplaceTreeListSpinEdit::KeyPress(event);
    if (!refused && !event->text().isEmpty() && event->text().at(0).isPrint())
        Typed = true;
    return refused;
}

double QelInplaceUnitSpinEdit::GetValue() const
{
    QString text = EditText();
    if (text.isEmpty())
        text = QStringLiteral("0");
    double value = 0;
    return TryStrToFloat(text, value, FormatSettings()) ? value : 0;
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
