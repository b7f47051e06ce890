/*
 * Converts between TDateTime values and the date texts exchanged with the server, and reads local
 * date texts as well. Server texts are read through tryServerText, which the raising and the Try
 * functions share, and written through serverForm. AnyTextToDateTime and its Try form first use
 * serverShape to see whether a text is laid out as server text; otherwise they swap month names
 * for numbers and parse with the local settings. Zero stands for no date both ways: it is written
 * as an empty text, and an empty text reads as 0.
 */
#include "core/Kx7DateUtils.h"

#include <cmath>

#include "platform/base/SysUtils.h"

namespace
{

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString serverForm(TDateTime value, bool withTime)
{
    if (value == 0)
        return {};
    QDate date;
    QTime time;
    if (!DecodeDateTime(value, date, time))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
    QString out = QStringLiteral("%1-%2-%3")
                      .arg(date.year(), 4, 10, QLatin1Char('0'))
                      .arg(twoDigits(date.month()), twoDigits(date.day()));
    // Whole seconds are the finest unit written: the fraction is a fixed text, so milliseconds in
    // the value are dropped.
    if (withTime)
        out += u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' +
               twoDigits(time.second()) + QStringLiteral(".000000");
    return out;
}

enum class Shape { Other, Server, NotIntegers };

// Splits at the separator with blanks ignored around the parts: Server when each part has the given
// length and is an integer, NotIntegers when the lengths fit but a part is no integer (bad names it).
Shape partsOfLengths(const QString &text, QChar separator, std::initializer_list<int> lengths,
                     QString *bad = nullptr)
{
    const QStringList parts = text.split(separator);
    if (parts.size() != qsizetype(lengths.size()))
        return Shape::Other;
    auto length = lengths.begin();
    for (const QString &part : parts)
        if (part.trimmed().size() != *length++)
            return Shape::Other;
    // Integers are checked only once all lengths fit, so "1-Mar-2024" ends as Other and can still
    // be read as local text, while "20x4-01-02" gives NotIntegers with "20x4" in bad.
    for (const QString &part : parts) {
        int number = 0;
        if (!TryStrToInt(part.trimmed(), number)) {
            if (bad)
                *bad = part.trimmed();
            return Shape::NotIntegers;
        }
    }
    return Shape::Server;
}

// The shape of a text beside the server form (see IsKx7DateText).
Shape serverShape(const QString &text, QString *bad = nullptr)
{
    QString t = text;
    // A bare dot after the seconds is tolerated: "2024-03-05 10:20:30." is cut to 19 characters.
    // Beyond this case only lengths 10 and 19 can be server form.
    if (t.size() == 20 && t.indexOf(u'.') == 19)
        t.chop(1);
    if (t.size() == 10)
        return partsOfLengths(t, u'-', {4, 2, 2}, bad);
    if (t.size() == 19) {
        const Shape date = partsOfLengths(t.left(10), u'-', {4, 2, 2}, bad);
        // The character at index 10, between date and time, is skipped without a check. A bad date
        // part is reported before the time is looked at.
        return date == Shape::Server ? partsOfLengths(t.mid(11, 8), u':', {2, 2, 2}, bad) : date;
    }
    return Shape::Other;
}

// Year-month-day with "-" and ":", in place of the local settings.
const TFormatSettings &serverSettings()
{
    static const TFormatSettings fs = [] {
        TFormatSettings s;
        s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
        s.DateSeparator = u'-';
        s.TimeSeparator = u':';
        return s;
    }();
    return fs;
}

// Kx7ToDateTime without the exception.
bool tryServerText(const QString &text, TDateTime &value)
{
    QString t = text;
    FixMidnightHour(t);
    if (t.isEmpty() || t == QStringLiteral("0")) {
        value = 0;
        return true;
    }
    // Date, blank and time fill 10 + 1 + 8 = 19 characters, so the cut removes a fraction such as
    // ".000000" before parsing.
    return TryStrToDateTime(t.left(19), value, serverSettings());
}

} // namespace

void FixMidnightHour(QString &text)
{
    // Only the hour changes: "2024-03-05 24:00:00" becomes "2024-03-05 00:00:00", with the same
    // day.
    const qsizetype at = text.indexOf(QStringLiteral(" 24:"));
    if (at >= 0)
        text.replace(at, 4, QStringLiteral(" 00:"));
}

TDateTime Kx7ToDateTime(const QString &text)
{
    TDateTime value = 0;
    if (!tryServerText(text, value)) {
        // tryServerText corrected its own copy, so the correction is repeated here to quote the
        // text as it was parsed.
        QString t = text;
        FixMidnightHour(t);
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(t.left(19)));
    }
    return value;
}

bool TryKx7ToDateTime(const QString &text, TDateTime &value)
{
    return tryServerText(text, value);
}

TDateTime Kx7ToDate(const QString &text)
{
    return std::trunc(Kx7ToDateTime(text));
}

QString DateTimeToKx7(TDateTime value)
{
    return serverForm(value, true);
}

QString DateToKx7(TDateTime value)
{
    return serverForm(value, false);
}

TDateTime LocalTextToDateTime(const QString &text, const TFormatSettings &fs)
{
    if (text.isEmpty())
        return 0;
    return StrToDateTime(text, fs);
}

bool IsKx7DateText(const QString &text)
{
    QString bad;
    const Shape shape = serverShape(text, &bad);
    if (shape == Shape::NotIntegers)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(bad));
    return shape == Shape::Server;
}

QString ServerDatePart(const QString &text)
{
    if (text.size() <= 10)
        return text;
    // Tests the layout, not the calendar: dashes at index 4 and 7, ASCII digits elsewhere.
    // "2024-03-05 10:20" yields "2024-03-05".
    for (int i = 0; i < 10; ++i) {
        const QChar c = text.at(i);
        if ((i == 4 || i == 7) ? c != u'-' : !(c >= u'0' && c <= u'9'))
            return text;
    }
    return text.left(10);
}

QString MonthNamesToNumbers(const QString &text, const TFormatSettings &fs)
{
    QString out = text;
    for (int month = 1; month <= 12; ++month) {
        const QString &name = fs.ShortMonthNames[month - 1];
        // An empty name would be found at index 0 and put the month number in front of the text.
        if (name.isEmpty())
            continue;
        const qsizetype at = out.indexOf(name, 0, Qt::CaseSensitive);
        if (at >= 0)
            out.replace(at, name.size(), QString::number(month));
    }
    return out;
}

TDateTime AnyTextToDateTime(const QString &text, const TFormatSettings &fs)
{
    if (IsKx7DateText(text))
        return Kx7ToDateTime(text);
    return StrToDateTime(MonthNamesToNumbers(text, fs), fs);
}

bool TryAnyTextToDateTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    switch (serverShape(text)) {
    case Shape::Server:
        return tryServerText(text, value);
    case Shape::NotIntegers:
        // Here the text that makes AnyTextToDateTime raise through IsKx7DateText is answered with
        // false; local parsing is not tried.
        return false;
    case Shape::Other:
        break;
    }
    return TryStrToDateTime(MonthNamesToNumbers(text, fs), value, fs);
}
