/*
 * Converts numbers, currency amounts and dates to text and back by the rules held in a
 * TFormatSettings. Those settings start with English names, are filled from a locale by
 * fromLocale, and one shared copy for the system is built on first use. Number output goes through
 * significantDigits, which yields decimal digits and an exponent that the formatters then cut,
 * round and group as text. Date input runs through a Scanner whose position moves forward as
 * scanDate and scanTime take their parts. Dates travel as a count of days with the time of day as
 * the fraction.
 */
#include "platform/base/FormatSettings.h"

#include <charconv>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/NumberTextScan.h"
#include "platform/base/SysUtils.h"

namespace
{

constexpr qint64 kMsPerDay = 86400000;
// Day number 0 of a TDateTime; earlier dates have negative numbers.
const QDate kDayZero(1899, 12, 30);

const char *const kEnglishMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char *const kEnglishDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Positive and negative currency forms, "$" for the symbol and "1" for the amount.
const char *const kPositiveCurrencyForms[4] = {"$1", "1$", "$ 1", "1 $"};
// The position in this table is the value of NegCurrFormat, so the order must not change. The same
// holds for the positive forms and CurrencyFormat.
const char *const kNegativeCurrencyForms[16] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                "$ -1", "1- $", "($ 1)", "(1 $)"};

// Reduces a locale's currency text to the notation of the form tables: the marker becomes "$", a
// run of digits becomes one "1", any kind of space becomes a plain blank, and characters such as
// direction marks are dropped. The marker must not be empty, or the loop would not advance.
QString normalisedForm(QString text, const QString &marker, const QString &minus)
{
    if (!minus.isEmpty())
        text.replace(minus, QStringLiteral("-"));
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.mid(i, marker.size()) == marker) {
            out += u'$';
            i += int(marker.size()) - 1;
        } else if (text[i].isDigit()) {
            if (!out.endsWith(u'1'))
                out += u'1';
        } else if (text[i].isSpace()) {
            out += u' ';
        } else if (text[i] == u'(' || text[i] == u')' || text[i] == u'-') {
            out += text[i];
        }
    }
    return out;
}

int formIndex(const QString &form, const char *const *forms, int count, int fallback)
{
    for (int i = 0; i < count; ++i)
        if (form == QLatin1String(forms[i]))
            return i;
    return fallback;
}

// Returns the first character outside quotes that is neither a letter nor a direction mark, or a
// null QChar if the pattern has none. A blank counts as a separator here.
QChar firstSeparator(const QString &pattern)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        // a direction mark (ar_EG's "d\u200F/M\u200F/yyyy") stands beside the separator
        if (!quoted && !c.isLetter() && c.category() != QChar::Other_Format)
            return c;
    }
    return QChar();
}

QString groupDigits(const QString &digits, const TFormatSettings &fs)
{
    if (fs.ThousandSeparator.isNull() || digits.size() <= fs.GroupSize)
        return digits;
    QString out;
    out.reserve(digits.size() * 2);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The test uses the number of digits still to come, because groups are counted from the
        // right. The check on i keeps a separator from leading the text.
        if (i > 0 && GroupSeparatorBefore(digits.size() - i, fs))
            out += fs.ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// Digits of |value| rounded to precision significant digits and the decimal exponent, whatever the C
// library's locale.
void significantDigits(double value, int precision, QByteArray &digits, int &exponent)
{
    char buf[64];
    // Scientific form always has one digit before the point, so removing the point leaves exactly
    // precision digits. For 1234.5 and precision 6 the text is 1.23450e+03, giving digits 123450
    // and exponent 3. The sign is lost here, so callers add it themselves.
    const auto written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1);
    const QByteArray s(buf, written.ptr - buf);
    const qsizetype e = s.indexOf('e');
    digits = s.left(e);
    digits.replace(".", "");
    exponent = s.mid(e + 1).toInt();
}

QString generalFormat(double value, int precision, QChar decimal)
{
    if (value == 0)
        return QStringLiteral("0");
    QByteArray digits;
    int exponent = 0;
    significantDigits(value, precision, digits, exponent);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Scientific notation is used when the integer part needs more digits than precision allows,
    // or when the value is below 0.00001. With precision 15, 1e20 becomes 1E20.
    if (exponent >= precision || exponent < -5) {
        out += QChar(digits[0]);
        if (digits.size() > 1)
            out += decimal + QString::fromLatin1(digits.mid(1));
        out += u'E' + QString::number(exponent);
        return out;
    }
    if (exponent < 0) {
        // For 0.00012 the digits are 12 and the exponent is -4, so three zeros go between the
        // separator and the digits.
        out += u'0' + QString(decimal) + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        return out;
    }
    // Trailing zeros were cut above, so they are put back up to the units place: 1200 has digits
    // 12 and exponent 3, padded to 1200.
    const QByteArray intPart = digits.left(exponent + 1).leftJustified(exponent + 1, '0');
    out += QString::fromLatin1(intPart);
    if (digits.size() > exponent + 1)
        out += decimal + QString::fromLatin1(digits.mid(exponent + 1));
    return out;
}

QString currencyText(const QString &amount, bool negative, const TFormatSettings &fs)
{
    // The remainders keep the index inside the tables for whatever number the settings hold.
    const char *form = negative ? kNegativeCurrencyForms[fs.NegCurrFormat % 16]
                                : kPositiveCurrencyForms[fs.CurrencyFormat % 4];
    QString pattern = QLatin1String(form);
    if (fs.CurrencyString.isEmpty()) {
        // Without a symbol, the blank that set it apart goes too: "-1 $" becomes "-1" with nothing
        // trailing.
        pattern.remove(QStringLiteral("$ ")).remove(QStringLiteral(" $"));
        pattern.remove(u'$');
    }
    QString out;
    // Walking the pattern once means a "1" or "$" inside the inserted currency string or amount is
    // not replaced again.
    for (QChar c : pattern) {
        if (c == u'$')
            out += fs.CurrencyString;
        else if (c == u'1')
            out += amount;
        else
            out += c;
    }
    return out;
}

// A cursor over the text being parsed. It holds a reference, so the string must outlive it. A
// failed step may still have skipped blanks, and a failed scan leaves the position where it
// stopped.
struct Scanner {
    const QString &s;
    qsizetype pos = 0;

    void blanks()
    {
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
    }
    bool atEnd()
    {
        blanks();
        return pos >= s.size();
    }
    bool number(int &n, int &length)
    {
        blanks();
        n = 0;
        length = 0;
        // Four digits at most, which suits a year and rules out overflow. The length is reported
        // so that expandYear can tell "24" from "0024".
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9' && length < 4) {
            n = n * 10 + (s[pos].unicode() - u'0');
            ++pos;
            ++length;
        }
        return length > 0;
    }
    bool character(QChar c)
    {
        const qsizetype start = pos;
        blanks();
        // When the separator itself is a blank, blanks() has already consumed it, so having moved
        // at all counts as a match.
        if (c == u' ' && pos > start)
            return true; // a blank separator
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool word(const QString &w)
    {
        blanks();
        // An empty word must not match, or a locale without AM or PM text would accept every input
        // as having one.
        if (!w.isEmpty() && s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            pos += w.size();
            return true;
        }
        return false;
    }
};

enum class DateOrder { DMY, MDY, YMD };

// The first of d, M or y in the pattern decides the order, and a pattern with none of them counts
// as month first.
DateOrder dateOrder(const QString &pattern)
{
    for (QChar c : pattern) {
        if (c == u'd')
            return DateOrder::DMY;
        if (c == u'M')
            return DateOrder::MDY;
        if (c == u'y')
            return DateOrder::YMD;
    }
    return DateOrder::MDY;
}

// Places a one- or two-digit year in the hundred years that start window years before the current
// one. In 2024 with a window of 50 that span starts at 1974: 80 gives 1980, while 30 first gives
// 1930 and is then moved to 2030. With a window of 0 the year stays in the current century. Three
// or more typed digits are taken as they stand.
int expandYear(int year, int length, int window)
{
    if (year > 99 || length > 2)
        return year;
    const int current = Today().year();
    const int century = current - window;
    year += century / 100 * 100;
    if (window > 0 && year < century)
        year += 100;
    return year;
}

bool scanDate(Scanner &sc, QDate &date, const TFormatSettings &fs)
{
    int n1, n2, n3, l1, l2, l3;
    if (!sc.number(n1, l1) || !sc.character(fs.DateSeparator) || !sc.number(n2, l2))
        return false;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int y = 0, m = 0, d = 0;
    if (sc.character(fs.DateSeparator)) {
        if (!sc.number(n3, l3))
            return false;
        switch (order) {
        case DateOrder::YMD:
            y = expandYear(n1, l1, fs.TwoDigitYearCenturyWindow), m = n2, d = n3;
            break;
        case DateOrder::MDY:
            m = n1, d = n2, y = expandYear(n3, l3, fs.TwoDigitYearCenturyWindow);
            break;
        case DateOrder::DMY:
            d = n1, m = n2, y = expandYear(n3, l3, fs.TwoDigitYearCenturyWindow);
            break;
        }
    } else {
        // With only two numbers the year is the current one, from Today, so a fixed clock applies
        // here as well. Year-first patterns read the pair as month and day.
        y = Today().year();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // Rejects impossible days such as 30 February; date is written only after this check.
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    date = QDate(y, m, d);
    return true;
}

bool scanTime(Scanner &sc, QTime &time, const TFormatSettings &fs)
{
    int h, m = 0, s = 0, ms = 0, len;
    if (!sc.number(h, len))
        return false;
    bool separated = false;
    if (sc.character(fs.TimeSeparator)) {
        separated = true;
        if (!sc.number(m, len))
            return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(s, len))
                return false;
            if (sc.character(fs.DecimalSeparator) && !sc.number(ms, len))
                return false;
        }
    }
    int half = 0; // 1 AM, 2 PM
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM")))
        half = 1;
    else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM")))
        half = 2;
    // A lone number is not a time: "10" is refused, while "10:00" and "10 PM" are accepted.
    if (!separated && half == 0)
        return false;
    if (half != 0) {
        if (h > 12)
            return false;
        // On the twelve-hour clock 12 AM is hour 0 and 12 PM stays 12, so only 1 to 11 PM gain
        // twelve hours.
        if (half == 1 && h == 12)
            h = 0;
        else if (half == 2 && h < 12)
            h += 12;
    }
    if (h > 23 || m > 59 || s > 59 || ms > 999)
        return false;
    time = QTime(h, m, s, ms);
    return true;
}

} // namespace

TFormatSettings::TFormatSettings()
{
    for (int i = 0; i < 12; ++i) {
        LongMonthNames[i] = QLatin1String(kEnglishMonths[i]);
        ShortMonthNames[i] = LongMonthNames[i].left(3);
    }
    for (int i = 0; i < 7; ++i) {
        LongDayNames[i] = QLatin1String(kEnglishDays[i]);
        ShortDayNames[i] = LongDayNames[i].left(3);
    }
}

TFormatSettings TFormatSettings::fromLocale(const QLocale &locale)
{
    // Starts from the English defaults, so whatever the locale does not supply, such as a date
    // separator, keeps its default.
    TFormatSettings fs;
    const QString decimal = locale.decimalPoint();
    fs.DecimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal[0];
    const QString group = locale.groupSeparator();
    fs.ThousandSeparator = group.isEmpty() ? QChar() : group[0];
    if (!fs.ThousandSeparator.isNull()) {
        // The group sizes as the locale writes a long whole number ("1,23,45,67,890" in hi_IN).
        const QStringList groups = locale.toString(qlonglong(1234567890)).split(group);
        if (groups.size() >= 2 && groups.last().size() > 0)
            fs.GroupSize = quint8(groups.last().size());
        // The group before the last shows the size that repeats. "1,23,45,67,890" gives a
        // GroupSize of 3 and a SecondaryGroupSize of 2; with fewer than three groups both sizes
        // are the same.
        fs.SecondaryGroupSize = groups.size() >= 3 && groups[groups.size() - 2].size() > 0
                                    ? quint8(groups[groups.size() - 2].size())
                                    : fs.GroupSize;
        const QStringList million = locale.toString(qlonglong(1234567)).split(group);
        // True for a locale that writes 1234567 as "1234.567": its first group has 4 digits, more
        // than the group size of 3. "1,234,567" starts with 1 digit and gives false.
        fs.JoinsLeadingDigit = million.size() >= 2 && million.first().size() > fs.SecondaryGroupSize;
    }
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    // The marker stands in for the real symbol, so normalisedForm can find it whatever letters,
    // points or blanks that symbol contains.
    const QString marker = QStringLiteral("\u00A4\u00A4");
    fs.CurrencyFormat = quint8(formIndex(normalisedForm(locale.toCurrencyString(1.0, marker, 0), marker, {}),
                                         kPositiveCurrencyForms, 4, 0));
    // A negative form that is not in the table falls back to 1, "-$1"; the positive one falls back
    // to 0, "$1".
    fs.NegCurrFormat = quint8(
        formIndex(normalisedForm(locale.toCurrencyString(-1.0, marker, 0), marker, locale.negativeSign()),
                  kNegativeCurrencyForms, 16, 1));
    fs.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    fs.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
    fs.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    fs.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
    const QChar dateSep = firstSeparator(fs.ShortDateFormat);
    if (!dateSep.isNull())
        fs.DateSeparator = dateSep;
    const QChar timeSep = firstSeparator(fs.ShortTimeFormat);
    // A blank is not taken as the time separator, so a pattern like "HH 'h' mm" leaves the default
    // in place.
    if (!timeSep.isNull() && !timeSep.isSpace())
        fs.TimeSeparator = timeSep;
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        // Qt counts Monday as 1 and Sunday as 7, while these arrays begin with Sunday at 0.
        const int qtDay = i == 0 ? 7 : i;
        fs.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    // The list separator must differ from the decimal separator, or "1,5" could be one number or
    // two.
    fs.ListSeparator = fs.DecimalSeparator == u',' ? QChar(u';') : QChar(u',');
    return fs;
}

namespace
{
TFormatSettings &systemSettings()
{
    static TFormatSettings settings = TFormatSettings::fromLocale(QLocale::system());
    return settings;
}
} // namespace

const TFormatSettings &SystemFormatSettings()
{
    return systemSettings();
}

// Works on its own copy, so the caller's settings stay as they are. The year-first pattern also
// makes scanDate read dates as year, month, day.
TFormatSettings SessionFormatSettings(TFormatSettings settings)
{
    settings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    settings.DateSeparator = u'-';
    settings.TimeSeparator = u':';
    return settings;
}

TFormatSettings SetSystemFormatSettings(const TFormatSettings &settings)
{
    TFormatSettings old = systemSettings();
    // The shared object is overwritten in place, so references from SystemFormatSettings show the
    // new values. The returned copy lets a caller put the old ones back.
    systemSettings() = settings;
    return old;
}

bool GroupSeparatorBefore(qsizetype digitsAfter, const TFormatSettings &fs)
{
    // Sizes of 0 are raised to 1, which keeps the remainder below from dividing by zero. With
    // sizes 3 and 2 a separator stands before the last 3, 5 and 7 digits, so 12345678 becomes
    // 1,23,45,678.
    const int first = std::max<int>(fs.GroupSize, 1), next = std::max<int>(fs.SecondaryGroupSize, 1);
    return digitsAfter == first || (digitsAfter > first && (digitsAfter - first) % next == 0);
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &fs)
{
    TNumberTextForm form;
    form.DecimalSeparator = fs.DecimalSeparator;
    form.Plus = true;
    form.Exponent = true;
    double v = 0;
    // The result goes through a local, so value is untouched when the text is not a number.
    if (ScanNumberText(text, form, &v) != TNumberTextScan::Number)
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text, const TFormatSettings &fs)
{
    double v = 0;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Precision must be at least 1 for significantDigits, and the upper limit keeps its output
    // within the buffer.
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    if (format == ffGeneral)
        return generalFormat(value, precision, fs.DecimalSeparator);

    QByteArray sig;
    int exponent = 0;
    significantDigits(value, precision, sig, exponent);
    // More integer digits than precision cannot be written out faithfully, so every format falls
    // back to the general one, without grouping or currency symbol.
    if (exponent >= precision)
        return generalFormat(value, precision, fs.DecimalSeparator);
    // Round the significant digits (not the binary value) at the asked decimals, as the host does.
    int intDigits = exponent + 1;
    // The number of significant digits that survive; it is zero or negative for values smaller
    // than the last decimal asked for. If it is negative, even rounding cannot reach the last
    // decimal and the result is zero.
    const int keep = intDigits + digits;
    if (keep < 0) {
        sig.clear();
    } else if (keep < sig.size()) {
        const bool up = sig[keep] >= '5';
        sig.truncate(keep);
        if (up) {
            // The carry runs left through the nines. 999.996 with 2 decimals keeps 99999, which
            // turns into 00000; a 1 is put in front and the integer part grows to 4 digits, giving
            // 1000.00.
            qsizetype i = keep - 1;
            while (i >= 0 && sig[i] == '9')
                sig[i--] = '0';
            if (i >= 0)
                ++sig[i];
            else {
                sig.prepend('1');
                ++intDigits;
            }
        }
    }
    const int total = intDigits + digits;
    QByteArray intPart = "0";
    QByteArray fracPart(digits, '0');
    if (total > 0) {
        sig = sig.leftJustified(total, '0', true);
        if (intDigits > 0) {
            intPart = sig.left(intDigits);
            fracPart = sig.mid(intDigits);
        } else {
            // A negative intDigits counts the zeros after the separator. 0.006 with 2 decimals
            // keeps no digit but rounds up to a single 1 with intDigits -1, so the fraction is 01.
            fracPart = QByteArray(-intDigits, '0') + sig;
        }
    }
    const QByteArray fixed = intPart + fracPart;
    // The sign is dropped when rounding leaves only zeros: -0.001 with 2 decimals gives 0.00.
    const bool negative =
        value < 0 && std::any_of(fixed.begin(), fixed.end(), [](char c) { return c >= '1' && c <= '9'; });
    QString amount = QString::fromLatin1(intPart);
    if (format != ffFixed)
        amount = groupDigits(amount, fs);
    if (!fracPart.isEmpty())
        amount += fs.DecimalSeparator + QString::fromLatin1(fracPart);
    if (format == ffCurrency)
        return currencyText(amount, negative, fs);
    return negative ? u'-' + amount : amount;
}

TDateTime EncodeDateTime(const QDate &date, const QTime &time)
{
    const qint64 days = kDayZero.daysTo(date);
    const double frac = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(kMsPerDay) : 0.0;
    // The fraction always counts forward within the day, so before day 0 it is subtracted: 29
    // December 1899 at 06:00 is -1.25. An invalid time counts as midnight.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

bool DecodeDateTime(TDateTime value, QDate &date, QTime &time)
{
    // Refuses NaN and infinities, and bounds the value before it is cast to an integer; the limit
    // lies beyond the year 9999.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return false;
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    // Rounding to milliseconds can fill the whole day: 1.9999999999 becomes day 2 at midnight.
    // Adding 1 is right for negative values too, because their fraction also runs forward in time.
    if (ms >= kMsPerDay) {
        ms = 0;
        whole += 1;
    }
    const QDate d = kDayZero.addDays(qint64(whole));
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    date = d;
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    {
        Scanner sc{text};
        QDate date;
        QTime time(0, 0);
        // A date may stand alone or be followed by a time, but nothing may be left over after
        // either.
        if (scanDate(sc, date, fs) && (sc.atEnd() || (scanTime(sc, time, fs) && sc.atEnd()))) {
            value = EncodeDateTime(date, time);
            return true;
        }
    }
    // A new scanner starts again at the beginning, since the failed attempt may have moved the
    // first one. A time alone gives just the fraction: "06:00" is 0.25.
    Scanner sc{text};
    QTime time;
    if (scanTime(sc, time, fs) && sc.atEnd()) {
        value = double(time.msecsSinceStartOfDay()) / double(kMsPerDay);
        return true;
    }
    return false;
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return v;
}

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    Scanner sc{text};
    QDate date;
    if (!scanDate(sc, date, fs) || !sc.atEnd())
        return false;
    value = EncodeDateTime(date);
    return true;
}

TDateTime StrToDate(const QString &text, const TFormatSettings &fs)
{
    TDateTime v = 0;
    if (!TryStrToDate(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return v;
}

QString DateToStr(TDateTime value, const TFormatSettings &fs)
{
    QDate date;
    QTime time;
    if (!DecodeDateTime(value, date, time))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
    const QString &pattern = fs.ShortDateFormat;
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            // Two quotes in a row stand for one literal quote. Otherwise the quoted text is copied
            // as it is, up to the end of the pattern if the closing quote is absent.
            if (end == i + 1) {
                out += u'\'';
                i += 2;
                continue;
            }
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // The length of a run of equal letters selects the form: for 5 March, d gives 5, dd gives
        // 05, and ddd and dddd give the short and long day names.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += fs.ShortDayNames[date.dayOfWeek() % 7];
            else
                out += fs.LongDayNames[date.dayOfWeek() % 7];
        } else if (c == u'M') {
            if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += fs.ShortMonthNames[date.month() - 1];
            else
                out += fs.LongMonthNames[date.month() - 1];
        } else if (c == u'y') {
            if (run <= 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else if (c == u'/') {
            // Only a slash stands for the configured separator: dd/MM/yyyy with a separator of "."
            // gives 05.03.2024. Other characters are copied unchanged.
            out += QString(run, fs.DateSeparator);
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    QString prefix, suffix;
    bool inNumber = false, afterNumber = false, decimalSeen = false, thousands = false;
    int decimals = 0, minIntDigits = 0;
    for (QChar c : format) {
        const bool placeholder = c == u'0' || c == u'#';
        // The first run of placeholders, commas and one point forms the number; text before it is
        // the prefix and everything after it the suffix. A comma counts as a request for grouping
        // only before the point, so "#,##0.00" asks for grouping and 2 decimals.
        if (!afterNumber && (placeholder || c == u',' || (c == u'.' && !decimalSeen))) {
            inNumber = true;
            if (c == u'.')
                decimalSeen = true;
            else if (c == u',')
                thousands = thousands || !decimalSeen;
            else if (decimalSeen)
                ++decimals;
            else if (c == u'0')
                ++minIntDigits;
            continue;
        }
        if (inNumber)
            afterNumber = true;
        (afterNumber ? suffix : prefix) += c;
    }
    // A format without any placeholder is returned as plain text and the value is not used.
    if (!inNumber)
        return format;
    QString number = FloatToStrF(value, thousands ? ffNumber : ffFixed, 15, decimals, fs);
    if (minIntDigits == 0) {
        // "#" alone before the decimals drops a lone leading zero
        const qsizetype start = number.startsWith(u'-') ? 1 : 0;
        if (number.mid(start, 1) == QLatin1String("0") && number.size() > start + 1 &&
            number.at(start + 1) == fs.DecimalSeparator)
            number.remove(start, 1);
        else if (number.mid(start) == QLatin1String("0"))
            number = number.left(start);
    }
    return prefix + number + suffix;
}
