/*
 * Multiplies decimal numbers by a whole factor, and divides whole counts into fixed-notation text,
 * in integer arithmetic. For scaling, a text or a double is first reduced to a sign, a run of
 * digits and a count of decimals, and these are then multiplied in 128 bits and cut toward zero.
 * The unit conversions at the end build on this: they turn a stored count into units and units
 * back into a count. No state is kept between calls.
 */
#include "columns/typed/QelDecimalTexts.h"

#include "platform/base/NumberTextScan.h"
#include "platform/base/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Sign, digits and the count of decimals of a plain decimal text with "." or the given separator.
bool plainDecimal(const QString &text, QChar decimal, bool &negative, QString &digits, int &decimals)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    digits.clear();
    // -1 means no separator seen yet, which is how a second one, as in "1.2.3", is refused. "5."
    // passes with 0 decimals; a separator without digits fails.
    decimals = -1;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9') {
            digits += t[i];
            if (decimals >= 0)
                ++decimals;
        } else if (t[i] == decimal && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (decimals < 0)
        decimals = 0;
    return !digits.isEmpty();
}

bool scaled(bool negative, const QString &digits, int decimals, qint64 factor, qint64 &result)
{
    // value = digits / 10^decimals; result = trunc(value * factor), in 128-bit integers.
    __int128 mantissa = 0;
    for (QChar d : digits) {
        mantissa = mantissa * 10 + (d.unicode() - u'0');
        // Checked after each digit, so the accumulation stays far below the 128-bit limit however
        // long the text is.
        if (mantissa > (__int128(1) << 100))
            return false;
    }
    __int128 value = mantissa * factor;
    // The division follows the multiplication so that no fraction is lost early: "2.345" times 60
    // is 2345 * 60 = 140700, then 14070, 1407, 140.
    for (int k = 0; k < decimals; ++k)
        value /= 10;
    // The sign is still apart here, so the limit is the same on both sides and the lowest qint64
    // is refused too. result stays untouched on failure.
    if (value > std::numeric_limits<qint64>::max())
        return false;
    result = negative ? -qint64(value) : qint64(value);
    return true;
}

} // namespace

bool TruncDecimalTextTimes(const QString &text, qint64 factor, qint64 &result, const TFormatSettings &fs)
{
    bool negative = false;
    QString digits;
    int decimals = 0;
    // The digits as ScanNumberText reads them (grouped, of any script, with an exponent), never
    // through a double.
    TNumberTextForm form = TNumberTextForm::Of(fs, true);
    form.Plus = true;
    form.Exponent = true;
    QString plain;
    if (ScanNumberText(text, form, nullptr, nullptr, &plain) != TNumberTextScan::Number)
        return false;
    return plainDecimal(PlainWithoutExponent(plain), u'.', negative, digits, decimals) &&
           scaled(negative, digits, decimals, factor, result);
}

bool TruncDecimalTimes(double value, qint64 factor, qint64 &result)
{
    if (!std::isfinite(value))
        return false;
    QString text = QString::number(value, 'g', 15);
    // plainDecimal knows no exponent, so very large or small values are written out in fixed
    // notation instead.
    if (text.contains(u'e'))
        text = QString::number(value, 'f', 15);
    bool negative = false;
    QString digits;
    int decimals = 0;
    return plainDecimal(text, u'.', negative, digits, decimals) &&
           scaled(negative, digits, decimals, factor, result);
}

// The half is added in doubled integers: 1 / 8 with two decimals is (1 * 100 * 2 + 8) / 16 = 13,
// giving "0.13".
QString DivisionText(qint64 numerator, qint64 denominator, int decimals, const TFormatSettings &fs,
                     bool thousands)
{
    // The bound also keeps the text within the buffer: 19 whole digits, 18 separators at most, 9
    // decimals, a decimal separator and a sign make 48 characters.
    decimals = std::clamp(decimals, 0, 9);
    __int128 scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const bool negative = numerator < 0;
    // Widened before the negation, because the lowest qint64 has no positive counterpart in 64
    // bits.
    const __int128 magnitude = negative ? -__int128(numerator) : __int128(numerator);
    // round(magnitude * scale / denominator), a half away from zero
    const __int128 rounded = (magnitude * scale * 2 + denominator) / (__int128(denominator) * 2);
    // 64-bit digits from here: the whole part and the fraction each fit.
    quint64 fraction = quint64(rounded % scale);
    quint64 scaled = quint64(rounded / scale);
    const bool group = thousands && !fs.ThousandSeparator.isNull();
    // Digits from the right: decimals, the separator, then the whole part with its groups.
    char16_t buffer[64];
    int at = 64;
    for (int k = 0; k < decimals; ++k) {
        buffer[--at] = char16_t(u'0' + int(fraction % 10));
        fraction /= 10;
    }
    if (decimals > 0)
        buffer[--at] = fs.DecimalSeparator.unicode();
    int digits = 0;
    do {
        if (group && digits > 0 && GroupSeparatorBefore(digits, fs))
            buffer[--at] = fs.ThousandSeparator.unicode();
        buffer[--at] = char16_t(u'0' + int(scaled % 10));
        scaled /= 10;
        ++digits;
    } while (scaled > 0);
    // The sign depends on the rounded digits: -1 / 60 with one decimal gives "0.0", with two
    // "-0.02".
    bool nonZero = false;
    for (int i = at; i < 64 && !nonZero; ++i)
        nonZero = buffer[i] >= u'1' && buffer[i] <= u'9';
    if (negative && nonZero)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(buffer + at), 64 - at);
}

double UnitsFromWholeText(const QString &text, qint64 perUnit)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return double(whole) / double(perUnit);
}

QString WholeTextFromUnits(double value, qint64 perUnit)
{
    qint64 whole = 0;
    // Values the decimal route refuses, such as those with too many digits, fall back to the
    // floating-point product.
    if (!TruncDecimalTimes(value, perUnit, whole))
        whole = qint64(std::trunc(value * double(perUnit)));
    return QString::number(whole);
}

bool WholeTextFromUnitsText(const QString &text, qint64 perUnit, QString &whole, const TFormatSettings &fs)
{
    qint64 value = 0;
    if (!TruncDecimalTextTimes(text, perUnit, value, fs))
        return false;
    whole = QString::number(value);
    return true;
}
