/*
 * Reads numbers written with a desktop's own separators and hands them on as ASCII text and a
 * double. ScanNumberText makes one pass from left to right over blanks, sign, grouped whole part,
 * decimals, exponent and unit, and only then converts and checks the range. The scan,
 * RemoveDigitGrouping and IsNumberSeparatorKey share the same small character tests, so they agree
 * on what a separator is. PlainWithoutExponent works on the plain text that a successful scan
 * gives out. No state is kept between calls.
 */
#include "platform/base/NumberTextScan.h"

#include <cmath>

namespace
{

// A decimal digit of any script, as its ASCII digit; a null QChar for anything else.
QChar asciiDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c;
    // The category is tested before the digit value because characters such as superscript two
    // stand for a digit but are not decimal digits.
    if (c.category() != QChar::Number_DecimalDigit)
        return {};
    const int value = c.digitValue();
    return value >= 0 && value <= 9 ? QChar(u'0' + value) : QChar();
}

bool isSpaceSeparator(QChar c)
{
    // Covers the plain space, U+00A0 and U+202F alike, but not a tab, which is a control
    // character.
    return c.category() == QChar::Separator_Space;
}

bool isGroupSeparator(const TNumberTextForm &form, QChar c)
{
    // The null test keeps a form without grouping from matching a NUL character in the text. With
    // U+202F as the separator, a typed plain space matches through the category test.
    return !form.ThousandSeparator.isNull() &&
           (c == form.ThousandSeparator ||
            (isSpaceSeparator(form.ThousandSeparator) && isSpaceSeparator(c)) ||
            (form.ThousandSeparator == QChar(0x2019) && c == u'\''));
}

bool isDecimalSeparator(const TNumberTextForm &form, QChar c)
{
    if (form.DecimalSeparator.isNull())
        return false;
    // The substitute "." gives way when it is already the thousand separator, as one character
    // cannot mean both. An ASCII separator gets no substitute: with "," for decimals, "1.5" does
    // not read as one and a half.
    return c == form.DecimalSeparator ||
           (c == u'.' && form.DecimalSeparator.unicode() >= 0x80 && form.ThousandSeparator != u'.');
}

} // namespace

TNumberTextForm TNumberTextForm::Of(const TFormatSettings &fs, bool thousands)
{
    TNumberTextForm form;
    form.DecimalSeparator = fs.DecimalSeparator;
    // With equal separators the decimal one wins and grouping is dropped, so with "," for both,
    // "1,234" reads as 1.234.
    if (thousands && fs.ThousandSeparator != fs.DecimalSeparator) {
        form.ThousandSeparator = fs.ThousandSeparator;
        form.GroupSize = fs.GroupSize;
        form.SecondaryGroupSize = fs.SecondaryGroupSize;
        form.JoinsLeadingDigit = fs.JoinsLeadingDigit;
    }
    return form;
}

TNumberTextScan ScanNumberText(const QString &text, const TNumberTextForm &form, double *value, QString *unit,
                               QString *plainOut)
{
    const qsizetype n = text.size();
    const int firstGroup = std::max<int>(form.GroupSize, 1);
    const int nextGroup = std::max<int>(form.SecondaryGroupSize, 1);
    // With sizes 3 and 2, "12,34,567" passes: at most 2 digits lead, exactly 2 follow and 3 close
    // the whole part.
    const int leadingGroup = nextGroup + (form.JoinsLeadingDigit ? 1 : 0);
    qsizetype i = 0;
    while (form.Blanks && i < n && text[i] == u' ')
        ++i;
    QString sign;
    if (i < n && text[i] == u'-') {
        if (!form.Negative)
            return TNumberTextScan::NotANumber;
        sign = text[i++];
    } else if (i < n && text[i] == u'+') {
        if (!form.Plus)
            return TNumberTextScan::NotANumber;
        sign = text[i++];
    }
    // The whole part, group by group: the first holds up to a group of the second size, each after
    // it that size, the last before the decimals the first size.
    QString whole;
    int groups = 0;  // thousand separators read
    int current = 0; // digits of the group being read
    while (i < n) {
        const QChar c = text[i];
        if (const QChar digit = asciiDigit(c); !digit.isNull()) {
            whole += digit;
            ++current;
        } else if (isGroupSeparator(form, c)) {
            // A blank is a separator only between two digits: after the number it ends the number.
            if (isSpaceSeparator(c) && !form.Blanks && current > 0 && i + 1 == n &&
                (groups == 0 ? current <= nextGroup : current == nextGroup))
                return TNumberTextScan::OnItsWay; // a group may follow
            if (isSpaceSeparator(c) && (current == 0 || i + 1 >= n || asciiDigit(text[i + 1]).isNull()))
                break;
            // Judges the group that this separator closes. With sizes of 3, "1234,567" fails on
            // its 4 leading digits and ",567" on having none. A text without separators does not
            // get here, so "1234567" passes.
            if (current == 0 || (groups == 0 ? current > leadingGroup : current != nextGroup))
                return TNumberTextScan::NotANumber;
            ++groups;
            current = 0;
        } else {
            break;
        }
        ++i;
    }
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1); // "010" is ten
    // The closing group has no separator after it, so its size is checked once the loop is done.
    // "1," has 0 of 3 digits and is still on its way.
    if (groups > 0 && current != firstGroup) {
        // "1,23" may still become "1,234"; "1,2345" or "1,23" followed by more never will
        if (current < firstGroup && i == n)
            return TNumberTextScan::OnItsWay;
        return TNumberTextScan::NotANumber;
    }
    QString decimals;
    if (i < n && isDecimalSeparator(form, text[i])) {
        // With no decimals allowed, the separator itself is refused, even with no digit after it.
        // Otherwise "5." is taken and gives the plain text "5".
        if (form.MaxDecimals == 0)
            return TNumberTextScan::NotANumber;
        ++i;
        while (i < n) {
            const QChar digit = asciiDigit(text[i]);
            if (digit.isNull())
                break;
            decimals += digit;
            ++i;
        }
        if (form.MaxDecimals >= 0 && decimals.size() > form.MaxDecimals)
            return TNumberTextScan::NotANumber;
    }
    if (whole.isEmpty() && decimals.isEmpty()) {
        // "", "-", "." and "-.": a number is on its way; a lone "+" is not taken
        if (i == n && sign != u'+')
            return TNumberTextScan::OnItsWay;
        return TNumberTextScan::NotANumber;
    }
    // A "+" is dropped here and a missing whole part becomes "0", so "+.5" goes on as "0.5" when
    // the form takes a plus.
    const QString wholeText =
        (sign == u'-' ? sign : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    QString plain = wholeText;
    if (!decimals.isEmpty())
        plain += u'.' + decimals;
    // This runs before the unit step, so where the form takes exponents, an "e" right after the
    // digits is never the start of a unit.
    if (i < n && form.Exponent && (text[i] == u'e' || text[i] == u'E')) {
        QString exponent = QStringLiteral("e");
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            exponent += text[i++];
        int exponentDigits = 0;
        while (i < n && !asciiDigit(text[i]).isNull())
            exponent += asciiDigit(text[i++]), ++exponentDigits;
        if (exponentDigits == 0)
            return i == n && form.OpenExponent ? TNumberTextScan::OnItsWay : TNumberTextScan::NotANumber;
        plain += exponent;
    }
    qsizetype end = n;
    while (form.Blanks && end > i && text[end - 1] == u' ')
        --end;
    QString unitText;
    if (end > i) {
        qsizetype from = i;
        while (from < end && isSpaceSeparator(text[from]))
            ++from;
        unitText = text.mid(from, end - from);
        // An empty rest, or one ending in a space of any kind, is no unit. The unit handed out
        // keeps the letter case of the text, not that of the matching entry in Units.
        bool known = !unitText.isEmpty() && !isSpaceSeparator(unitText.back());
        bool listed = false;
        for (const QString &candidate : form.Units)
            listed =
                listed || (!candidate.isEmpty() && unitText.compare(candidate, Qt::CaseInsensitive) == 0);
        if (!known || !listed)
            return TNumberTextScan::NotANumber;
    }
    bool ok = false;
    // A text such as "1e999" has no finite double and counts as no number, not as out of range.
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(number))
        return TNumberTextScan::NotANumber;
    if (form.Whole64) {
        // the whole part exactly, not its nearest double; an exponent may carry it past
        bool fits = false;
        // Doubles near 2^63 are too coarse to decide this: 9223372036854775807 rounds up to 2^63,
        // so the digits are parsed as a whole number. In "1e19" the whole part is only 1, which is
        // why the double's size is checked as well when there is an exponent.
        wholeText.toLongLong(&fits);
        if (!fits || (plain.contains(u'e') && std::fabs(number) >= 9223372036854775808.0))
            return TNumberTextScan::OutOfRange;
    }
    if (form.Limit > 0 && std::fabs(number) >= form.Limit)
        return TNumberTextScan::OutOfRange;
    // The outputs are written only on success; for any other result the caller's variables keep
    // what they held.
    if (value)
        *value = number;
    if (unit)
        *unit = unitText;
    if (plainOut)
        *plainOut = plain;
    return TNumberTextScan::Number;
}

// Cuts the text into runs of digits with separators between them, has ScanNumberText judge each
// run and copies its digits. One bad run gives back the whole text, not a partly changed one. With
// "," and "." as separators, "1,234.5 kg" becomes "1234.5 kg".
QString RemoveDigitGrouping(const QString &text, const TFormatSettings &fs)
{
    if (fs.ThousandSeparator.isNull() || fs.ThousandSeparator == fs.DecimalSeparator)
        return text;
    TNumberTextForm form = TNumberTextForm::Of(fs, true);
    form.DecimalSeparator = QChar(); // the whole part alone
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    bool decimals = false; // inside the digits after a decimal separator
    while (i < text.size()) {
        const QChar c = text[i];
        if (!decimals && !asciiDigit(c).isNull()) {
            // One whole part: its digits and the separators between them.
            qsizetype end = i;
            // A separator joins the run only with a digit right after it. In "1,234, 5" the second
            // comma stays outside and makes the check further down return the text unchanged.
            while (end < text.size() && (!asciiDigit(text[end]).isNull() ||
                                         (isGroupSeparator(form, text[end]) && end + 1 < text.size() &&
                                          !asciiDigit(text[end + 1]).isNull())))
                ++end;
            const QString part = text.mid(i, end - i);
            if (ScanNumberText(part, form) != TNumberTextScan::Number)
                return text;
            for (const QChar p : part)
                if (!isGroupSeparator(form, p))
                    out += p;
            i = end;
            continue;
        }
        // Digits after a decimal separator are copied one at a time and keep the flag set; any
        // other character clears it, so that a new whole part can start.
        if (c == fs.DecimalSeparator)
            decimals = true;
        else if (asciiDigit(c).isNull())
            decimals = false;
        if (isGroupSeparator(form, c) && (c != u' ' || decimals))
            return text; // a separator where no grouping puts one
        out += c;
        ++i;
    }
    return out;
}

// Moves the decimal point through the digits as text, so nothing is rounded. For "-1.25e3" the
// digits are "125" with the point at 1; adding 3 puts it at 4, one past the end, so one zero is
// appended and "-1250" comes out.
QString PlainWithoutExponent(const QString &plain)
{
    const qsizetype e = plain.indexOf(u'e');
    if (e < 0)
        return plain;
    const bool negative = plain.startsWith(u'-');
    const QString mantissa = plain.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = plain.mid(e + 1).toInt();
    const qsizetype dot = mantissa.indexOf(u'.');
    QString digits = mantissa;
    qsizetype point = dot < 0 ? mantissa.size() : dot;
    if (dot >= 0)
        digits.remove(dot, 1);
    point += exponent;
    // For "5e-3" the point lands at -2: two zeros go in front, giving "005" with the point at 0,
    // and the result is "0.005".
    if (point <= 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), u'0'));
    }
    QString whole = digits.left(point), fraction = digits.mid(point);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    return negative ? u'-' + text : text;
}

bool IsNumberSeparatorKey(QChar key, const TFormatSettings &fs)
{
    // When both separators of fs are the same, Of leaves the thousand separator null and only the
    // decimal test can match.
    const TNumberTextForm form = TNumberTextForm::Of(fs, true);
    return isDecimalSeparator(form, key) || isGroupSeparator(form, key);
}

bool IsNumberTextKey(QChar key, const TNumberTextForm &form)
{
    if (!asciiDigit(key).isNull() || key.category() == QChar::Separator_Space)
        return true;
    // These keys pass whatever the form says. ScanNumberText itself does not read parentheses or
    // U+2212 as signs, so passing here does not mean that the text will scan.
    switch (key.unicode()) {
    case u'+':
    case u'-':
    case 0x2212: // minus sign
    case u'(':
    case u')':
    case u'.':
    case u',':
    case u'\'':
    case 0x2019: // right single quotation mark, a Swiss group
    case 0x066B: // Arabic decimal separator
    case 0x066C: // Arabic thousands separator
    case 0x200E: // the direction marks beside a sign
    case 0x200F:
    case 0x061C:
        return true;
    default:
        break;
    }
    if (key == form.DecimalSeparator || key == form.ThousandSeparator)
        return true;
    if (form.Exponent && (key == u'e' || key == u'E'))
        return true;
    // A key passes when it occurs anywhere in a unit, in either case: for "mm" an "M" is taken
    // too.
    for (const QString &unit : form.Units)
        if (unit.contains(key, Qt::CaseInsensitive))
            return true;
    return false;
}
