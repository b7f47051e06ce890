/*
 * Converts number texts between the "." form and the local format, in both directions. Texts bound
 * for a double get the local decimal separator and go to the parser; texts bound for the server
 * lose their grouping first. LocalNumberToServerText and PlainNumberToLocalText work on the digits
 * alone, so long numbers keep digits that a double would lose.
 */
#include "core/QelNumberTexts.h"

#include "platform/base/NumberTextScan.h"

namespace
{

// Later matches stay: with a decimal comma "1.2.3" becomes "1,2.3", and the parser has to judge
// the rest.
void replaceFirst(QString &text, QChar from, QChar to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
}

// The thousand separators go only where the grouping puts them: a text with one anywhere else keeps
// it and so reads as no number.
void removeGrouping(QString &text, const TFormatSettings &fs)
{
    text = RemoveDigitGrouping(text, fs);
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
    // A server text holds no thousand separator: "2.125" is two and an eighth on every desktop.
    return DotTextToFloat(text, fs);
}

QString NumberTextToDotDecimal(const QString &text, const TFormatSettings &fs)
{
    QString out = text;
    // Grouping goes first because "." may be the thousand separator: "1.234,5" becomes "1234,5"
    // and then "1234.5". In the other order the two marks could no longer be told apart.
    removeGrouping(out, fs);
    replaceFirst(out, fs.DecimalSeparator, u'.');
    return out;
}

QString LocalNumberToServerText(const QString &text, const TFormatSettings &fs)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign marks are taken off before the scan and remembered: "(12)" and "12-" both leave
    // "12" with negative set.
    if (t.size() > 1 && t.startsWith(u'(') && t.endsWith(u')')) {
        t = t.mid(1, t.size() - 2).trimmed();
        negative = true;
    } else if (t.size() > 1 && t.endsWith(u'-') && !t.startsWith(u'-')) {
        t.chop(1);
        t = t.trimmed();
        negative = true;
    }
    TNumberTextForm form = TNumberTextForm::Of(fs, true);
    form.Plus = true;
    form.Exponent = true;
    QString plain;
    // Returns the original text, so "(abc)" keeps its parentheses. "()" ends here too, as nothing
    // is left inside.
    if (t.isEmpty() || ScanNumberText(t, form, nullptr, nullptr, &plain) != TNumberTextScan::Number)
        return text.trimmed();
    plain = PlainWithoutExponent(plain);
    // The outer mark reverses a sign already present instead of adding a second minus.
    if (negative)
        plain = plain.startsWith(u'-') ? plain.mid(1) : u'-' + plain;
    return plain;
}

QString FormatNumberText(const QString &text, int digits, bool thousands, const TFormatSettings &fs)
{
    QString t = text;
    removeGrouping(t, fs);
    const double value = StrToFloat(t, fs);
    return FloatToStrF(value, thousands ? ffNumber : ffFixed, 15, digits, fs);
}

double CurrencyTextToFloat(const QString &text, const TFormatSettings &fs)
{
    QString t = text;
    // The symbol goes before the first "." is replaced, since a symbol containing a dot would take
    // that replacement.
    if (!fs.CurrencyString.isEmpty())
        t.remove(fs.CurrencyString);
    removeGrouping(t, fs);
    replaceFirst(t, u'.', fs.DecimalSeparator);
    bool negative = false;
    switch (fs.NegCurrFormat) {
    case 0:
    case 4:
    case 14:
    case 15: {
        // Both parentheses are needed for a negative value, but a single one is still removed:
        // "(5" reads as 5.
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
    // Clearing the symbol in a copy leaves the caller's settings untouched.
    TFormatSettings plain = fs;
    plain.CurrencyString.clear();
    return FloatToStrF(value, ffCurrency, 15, digits, plain);
}

QString PlainNumberToLocalText(const QString &plain, int digits, const TFormatSettings &fs)
{
    const QString text = PlainWithoutExponent(plain);
    const bool negative = text.startsWith(u'-');
    const QString body = negative ? text.mid(1) : text;
    const qsizetype dot = body.indexOf(u'.');
    QString whole = dot < 0 ? body : body.left(dot);
    QString fraction = dot < 0 ? QString() : body.mid(dot + 1);
    // A negative count would index before the start of the fraction.
    digits = std::max(digits, 0);
    if (fraction.size() > digits) {
        // Only the first dropped digit decides. "9.995" with 2 digits gives "999", the carry turns
        // it into "000" and prepends 1, and "1000" splits into "10" and "00".
        const bool up = fraction[digits] >= u'5';
        fraction.truncate(digits);
        if (up) {
            QString all = whole + fraction;
            qsizetype i = all.size() - 1;
            while (i >= 0 && all[i] == u'9')
                all[i--] = u'0';
            if (i >= 0)
                all[i] = QChar(all[i].unicode() + 1);
            else
                all.prepend(u'1');
            whole = all.left(all.size() - digits);
            fraction = all.right(digits);
        }
    }
    fraction = fraction.leftJustified(digits, u'0');
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // whole.size() - i counts the digits still to come, so groups are measured from the right.
        if (i > 0 && !fs.ThousandSeparator.isNull() && GroupSeparatorBefore(whole.size() - i, fs))
            grouped += fs.ThousandSeparator;
        grouped += whole[i];
    }
    if (!fraction.isEmpty())
        grouped += fs.DecimalSeparator + fraction;
    // Tested after rounding, so "-0.004" with 2 digits shows no minus.
    const bool zero = std::all_of(whole.begin(), whole.end(), [](QChar c) { return c == u'0'; }) &&
                      std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    return negative && !zero ? u'-' + grouped : grouped;
}
