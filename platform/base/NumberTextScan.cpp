#include "platform/base/NumberTextScan.h"

#include <cmath>

TNumberTextForm TNumberTextForm::Of(const TFormatSettings &fs, bool thousands)
{
    TNumberTextForm form;
    form.DecimalSeparator = fs.DecimalSeparator;
    if (thousands && fs.ThousandSeparator != fs.DecimalSeparator)
        form.ThousandSeparator = fs.ThousandSeparator;
    return form;
}

TNumberTextScan ScanNumberText(const QString &text, const TNumberTextForm &form, double *value, QString *unit)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    QString plain; // sign, digits, "." and exponent, for the C locale's conversion
    plain.reserve(n + 2);
    if (i < n && text[i] == u'-') {
        if (!form.Negative)
            return TNumberTextScan::NotANumber;
        plain += text[i++];
    } else if (i < n && text[i] == u'+') {
        if (!form.Plus)
            return TNumberTextScan::NotANumber;
        plain += text[i++];
    }
    const bool signed_ = !plain.isEmpty();
    int digits = 0;
    bool decimal = false;
    while (i < n) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            plain += c;
            ++digits;
        } else if (!form.ThousandSeparator.isNull() && c == form.ThousandSeparator && !decimal) {
            // grouping only before the decimals
        } else if (!decimal && !form.DecimalSeparator.isNull() && c == form.DecimalSeparator) {
            if (form.MaxDecimals == 0)
                return TNumberTextScan::NotANumber;
            decimal = true;
            if (digits == 0)
                plain += u'0';
            plain += u'.';
            int decimals = 0;
            while (i + 1 < n && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
                plain += text[++i];
                ++decimals;
                ++digits;
            }
            if (form.MaxDecimals >= 0 && decimals > form.MaxDecimals)
                return TNumberTextScan::NotANumber;
            if (decimals == 0)
                plain += u'0';
        } else {
            break;
        }
        ++i;
    }
    if (digits == 0) {
        // "", "-", "." and "-.": a number is on its way; a lone "+" is not taken
        if (i == n && (!signed_ || plain.startsWith(u'-')))
            return TNumberTextScan::OnItsWay;
        return TNumberTextScan::NotANumber;
    }
    if (i < n && form.Exponent && (text[i] == u'e' || text[i] == u'E')) {
        plain += u'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            plain += text[i++];
        int exponentDigits = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            plain += text[i++], ++exponentDigits;
        if (exponentDigits == 0)
            return i == n && form.OpenExponent ? TNumberTextScan::OnItsWay : TNumberTextScan::NotANumber;
    }
    qsizetype end = n;
    while (end > i && text[end - 1] == u' ')
        --end;
    QString unitText;
    if (end > i) {
        qsizetype from = i;
        while (from < end && text[from] == u' ')
            ++from;
        unitText = text.mid(from, end - from);
        bool known = false;
        for (const QString &candidate : form.Units)
            known = known || (!candidate.isEmpty() && unitText.compare(candidate, Qt::CaseInsensitive) == 0);
        if (!known)
            return TNumberTextScan::NotANumber;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(number))
        return TNumberTextScan::NotANumber;
    if (value)
        *value = number;
    if (unit)
        *unit = unitText;
    return TNumberTextScan::Number;
}
