/*
 * Supplies the plain conversions between server values, cell texts and numbers, which mostly pass
 * text through unchanged, and helpers for item lists and dates. Keys and items are paired by their
 * position in two lists.
 */
#include "QelColumnValues.h"

#include "Kx7DateUtils.h"
#include "QelNumberTexts.h"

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
    // An empty cell goes to the server as null, not as an empty text.
    return cellText.isEmpty() ? Variant::null() : Variant(cellText);
}

double IQelColumnValues::CellNumber(TdxTreeListNode *, const QString &cellText,
                                    const TFormatSettings &fs) const
{
    // A cell can hold a local or a dotted number. With ',' as separator, "3,5" is read by the
    // local rules and "3.5" as dotted text.
    if (fs.DecimalSeparator == u'.' || cellText.contains(fs.DecimalSeparator))
        return ServerTextToFloat(cellText, fs);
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
    // The lists may differ in length, so a key without an item gives an empty text, as an unknown
    // key does.
    return at >= 0 && at < items.size() ? items[at] : QString();
}

bool QelKeyOfItem(const QStringList &items, const QStringList &keys, const QString &text, QString &key)
{
    const qsizetype index = items.indexOf(text);
    if (index < 0)
        return false;
    // An item without a key still counts as found, with an empty key; an unknown text leaves key
    // untouched.
    key = index < keys.size() ? keys[index] : QString();
    return true;
}

bool QelHasServerYear(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    // Day zero of TDateTime is 30 December 1899, so a bare time such as 0.5 decodes into that year
    // and counts as having none.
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
