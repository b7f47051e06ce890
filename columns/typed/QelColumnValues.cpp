#include "columns/typed/QelColumnValues.h"

#include "core/Kx7DateUtils.h"
#include "core/QelNumberTexts.h"
#include "platform/dbgrid/TdxDBGridRows.h"

#include <charconv>

namespace
{
// The double of a text of the server's number form, as QStringView::toDouble reads it: up to 40
// characters, where neither overflows or underflows, through a correctly rounded conversion of the
// text's bytes; longer texts through toDouble.
double serverNumber(QStringView text)
{
    constexpr qsizetype longest = 40;
    if (text.size() > longest)
        return text.toDouble();
    char chars[longest];
    for (qsizetype i = 0; i < text.size(); ++i)
        chars[i] = char(text[i].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(chars, chars + text.size(), value);
    return error == std::errc() && end == chars + text.size() ? value : text.toDouble();
}

// Whether a text has the server's number form: digits with an optional sign and decimal part.
bool isServerNumber(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype start = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == start)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != u'.' || ++i == text.size())
        return false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    return i == text.size();
}
} // namespace

bool IQelColumnValues::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (!context.Readable)
        value.clear();
    return true;
}

QString IQelColumnValues::EditedTextToCell(const TQelCellValueContext &, const QString &text) const
{
    return text;
}

std::optional<Variant> IQelColumnValues::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                      const TQelStoredRowReader &) const
{
    return cellText.isEmpty() ? Variant::null() : Variant(cellText);
}

std::optional<double> IQelColumnValues::GridCellNumber(const QString &stored) const
{
    return GridCellNumber(QStringView(stored));
}

std::optional<double> IQelColumnValues::GridCellNumber(QStringView stored) const
{
    // The server's "." form first, then the local form the editors write.
    const QStringView text = stored.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (isServerNumber(text))
        return serverNumber(text);
    QString local = text.toString();
    local.remove(u' ');
    return GridSummaryNumber(local, ValueSettings());
}

double IQelColumnValues::CellNumber(TdxTreeListNode *, const QString &cellText,
                                    const TFormatSettings &fs) const
{
    // A local text with its thousand separators, else the server's "." form ("2.125" on a "," desktop).
    if (fs.DecimalSeparator == u'.' || cellText.contains(fs.DecimalSeparator))
        return QelLocalNumberOfCell(cellText, fs);
    return DotTextToFloat(cellText, fs);
}

void IQelColumnValues::FilterTexts(TdxTreeListNode *, const QString &, QString &, QString &) const {}

void IQelColumnValues::SearchText(TdxTreeListNode *, QString &) const {}

std::optional<QString> IQelColumnValues::HintText(TdxTreeListNode *, const QString &) const
{
    return std::nullopt;
}

QString QelItemTextOfKey(const QStringList &items, const QStringList &keys, const QString &value)
{
    const qsizetype at = keys.indexOf(value);
    return at >= 0 && at < items.size() ? items[at] : QString();
}

bool QelKeyOfItem(const QStringList &items, const QStringList &keys, const QString &text, QString &key)
{
    const qsizetype index = items.indexOf(text);
    if (index < 0)
        return false;
    key = index < keys.size() ? keys[index] : QString();
    return true;
}

bool QelHasServerYear(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    return date.year() != 1899;
}

double QelLocalNumberOfCell(const QString &text, const TFormatSettings &fs)
{
    return DotTextToFloat(LocalNumberToServerText(text, fs), fs);
}

QString QelServerDateOfCell(const QString &text)
{
    return text.isEmpty() ? text : DateToKx7(Kx7ToDateTime(text));
}
