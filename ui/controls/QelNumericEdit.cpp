/*
 * Shows a number divided by a factor and turns the shown text back into the value. SetValue
 * remembers the value together with the text it produced; Value returns that number while the text
 * is unchanged and otherwise parses the text. Leaving the edit after a change sends the text
 * through SetValue again, which applies range and format.
 */
#include "ui/controls/QelNumericEdit.h"

#include "platform/base/NumberTextScan.h"

#include <QFocusEvent>
#include <cmath>

TQelNumericEdit::TQelNumericEdit(QWidget *parent) : TRzEdit(parent)
{
    RegisterWithFrameController(this);
    setAlignment(Qt::AlignRight);
    SetValue(0);
}

QString TQelNumericEdit::formatted(double y) const
{
    if (IntegersOnly)
        return QString::number(qint64(std::llround(y)));
    const bool thousands = DisplayFormat.startsWith(u',');
    const int dot = DisplayFormat.indexOf(u'.');
    // ",0.00" has 5 characters and its point at index 2, so 5 - 2 - 1 = 2 decimals.
    const int decimals = dot < 0 ? 0 : int(DisplayFormat.size() - dot - 1);
    return FloatToStrF(y, thousands ? ffNumber : ffFixed, 18, decimals, FormatSettings);
}

bool TQelNumericEdit::TextValue(double &value) const
{
    QString t = text().trimmed();
    t = RemoveDigitGrouping(t, FormatSettings);
    value = 0;
    return TryStrToFloat(t, value, FormatSettings);
}

double TQelNumericEdit::Value() const
{
    // Tested before the remembered text, which SetConvertBy may have cleared and an empty edit
    // would then match.
    if (text().isEmpty())
        return 0;
    // Writing 1234567 with factor 1000 shows 1,234.57, which would parse to 1234570; this returns
    // 1234567.
    if (text() == m_exactText)
        return m_exact;
    double v = 0;
    if (!TextValue(v))
        return 0;
    return v * m_convertBy;
}

void TQelNumericEdit::SetValue(double X)
{
    double y = X / m_convertBy;
    bool clamped = false;
    if (Min != Max || CheckRange) {
        const double c = qBound(Min, y, Max);
        clamped = c != y;
        y = c;
    }
    setText(formatted(y));
    // The kept value must agree with a bounded or rounded text: 2600 with factor 1000 and
    // IntegersOnly shows 3 and is kept as 3000.
    m_exact = clamped ? y * m_convertBy : (IntegersOnly ? std::round(y) * m_convertBy : X);
    m_exactText = text();
}

void TQelNumericEdit::SetConvertBy(double Y)
{
    const double kept = Value();
    if (std::fabs(Y) < 0.001)
        Y = 0.001;
    if (Y == m_convertBy)
        return;
    m_convertBy = Y;
    // Going from factor 1 to 1000 with 5000 shown, Reading shows 5.00 and the value stays 5000;
    // otherwise the text stays and means 5000000.
    if (Reading)
        SetValue(kept);
    else
        m_exactText.clear(); // the text stays; the value now follows the new factor
}

void TQelNumericEdit::KeyPress(QChar &key)
{
    if (key == u'\r' && !TabOnEnter) {
        if (OnKeyPress)
            OnKeyPress(this, key);
        key = QChar();
        return;
    }
    if (key.isPrint() && !key.isDigit() && key != FormatSettings.DecimalSeparator &&
        key != FormatSettings.ThousandSeparator && key != u'-') {
        key = QChar();
        return;
    }
    TRzEdit::KeyPress(key);
}

void TQelNumericEdit::focusInEvent(QFocusEvent *event)
{
    TRzEdit::focusInEvent(event);
    m_selectOnClick = true;
}

void TQelNumericEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnClick = false;
    if (text() != m_exactText) {
        double x = 0;
        // Blank text counts as 0 and other unreadable text as Min, both in shown units; SetValue
        // then applies the range.
        if (!TextValue(x))
            x = text().trimmed().isEmpty() ? 0 : Min;
        SetValue(x * m_convertBy);
    }
    TRzEdit::focusOutEvent(event);
}

void TQelNumericEdit::mouseReleaseEvent(QMouseEvent *event)
{
    TRzEdit::mouseReleaseEvent(event);
    if (m_selectOnClick) {
        m_selectOnClick = false;
        if (!hasSelectedText())
            selectAll();
    }
}
