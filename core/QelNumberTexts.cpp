#include "core/QelNumberTexts.h"

namespace
{

void replaceFirst(QString &text, QChar from, QChar to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
}

void removeAll(QString &text, QChar c)
{
    if (!c.isNull())
        text.remove(c);
}

double localDotTextToFloat(QString text, const TFormatSettings &fs)
{
    if (fs.DecimalSeparator != u'.')
        replaceFirst(text, u'.', fs.DecimalSeparator);
    return StrToFloat(text, fs);
}

} // namespace

QString NormalizeDecimalText(const QString &text, const TFormatSettings &fs)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    QString out = text;
    if (fs.DecimalSeparator != u'.')
        replaceFirst(out, u'.', fs.DecimalSeparator);
    return out;
}

double DotTextToFloat(const QString &text, const TFormatSettings &fs)
{
    if (text.isEmpty())
        return 0;
    return localDotTextToFloat(text, fs);
}

double ServerTextToFloat(const QString &text, const TFormatSettings &fs)
{
    if (text.isEmpty())
        return 0;
    QString t = text;
    removeAll(t, fs.ThousandSeparator);
    return localDotTextToFloat(t, fs);
}

QString NumberTextToDotDecimal(const QString &text, const TFormatSettings &fs)
{
    QString out = text;
    if (out.size() > 4)
        removeAll(out, fs.ThousandSeparator);
    replaceFirst(out, fs.DecimalSeparator, u'.');
    return out;
}

QString LocalNumberToServerText(const QString &text, const TFormatSettings &fs)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.size() > 1 && t.startsWith(u'(') && t.endsWith(u')')) {
        t = t.mid(1, t.size() - 2).trimmed();
        negative = true;
    } else if (t.size() > 1 && t.endsWith(u'-') && !t.startsWith(u'-')) {
        t.chop(1);
        t = t.trimmed();
        negative = true;
    }
    if (t.size() > 4)
        removeAll(t, fs.ThousandSeparator);
    replaceFirst(t, fs.DecimalSeparator, u'.');
    bool number = false;
    t.toDouble(&number);
    if (!number)
        return text.trimmed();
    return negative ? u'-' + t : t;
}

QString FormatNumberText(const QString &text, int digits, bool thousands, const TFormatSettings &fs)
{
    QString t = text;
    if (t.size() > 4)
        removeAll(t, fs.ThousandSeparator);
    const double value = StrToFloat(t, fs);
    return FloatToStrF(value, thousands ? ffNumber : ffFixed, 15, digits, fs);
}

double CurrencyTextToFloat(const QString &text, const TFormatSettings &fs)
{
    QString t = text;
    if (!fs.CurrencyString.isEmpty())
        t.remove(fs.CurrencyString);
    removeAll(t, fs.ThousandSeparator);
    replaceFirst(t, u'.', fs.DecimalSeparator);
    bool negative = false;
    switch (fs.NegCurrFormat) {
    case 0:
    case 4:
    case 14:
    case 15: {
        negative = t.contains(u'(') && t.contains(u')');
        const qsizetype open = t.indexOf(u'(');
        if (open >= 0)
            t.remove(open, 1);
        const qsizetype close = t.indexOf(u')');
        if (close >= 0)
            t.remove(close, 1);
        break;
    }
    default: {
        const qsizetype minus = t.indexOf(u'-');
        negative = minus >= 0;
        if (minus >= 0)
            t.remove(minus, 1);
        break;
    }
    }
    double value = 0;
    if (!TryStrToFloat(t, value, fs))
        return 0;
    return negative ? -value : value;
}

QString FloatToNumberText(int digits, double value, const TFormatSettings &fs)
{
    TFormatSettings plain = fs;
    plain.CurrencyString.clear();
    return FloatToStrF(value, ffCurrency, 15, digits, plain);
}
