// The value rules of the grid's typed columns: the cell text of a loaded server value, and the
// numbers and texts of group rows and footer summaries.
#include "columns/dbgrid/QelGrComs.h"

#include "columns/pivotgrid/QelDotNumber.h"
#include "core/Kx7DateUtils.h"
#include "core/QelTranslateHook.h"
#include "platform/rtf/RtfText.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelRichEdit.h"

#include <QDateTime>
#include <QTextDocument>
#include <cmath>
#include <optional>

namespace
{
// The shape of a plain "." number text: an optional "-", an integer part without a leading zero
// (or a lone "0"), then optionally "." and at least one digit; nothing else, no blanks.
struct TGridPlainNumber {
    qsizetype IntDigits = 0;
    qsizetype FracDigits = 0;
    bool Negative = false;
    bool AllZero = true;        // every digit is "0"
    bool IntZero = false;       // the integer part is "0"
    bool FracLeadZero = false;  // the first decimal is "0"
    bool FracTrailZero = false; // the last decimal is "0"
};

bool gridAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool gridPlainNumber(QStringView text, TGridPlainNumber &out)
{
    out = {};
    const qsizetype size = text.size();
    qsizetype i = 0;
    if (i < size && text[i] == u'-') {
        out.Negative = true;
        ++i;
    }
    const qsizetype intStart = i;
    for (; i < size && gridAsciiDigit(text[i]); ++i)
        out.AllZero = out.AllZero && text[i] == u'0';
    out.IntDigits = i - intStart;
    if (out.IntDigits == 0 || (out.IntDigits > 1 && text[intStart] == u'0'))
        return false;
    out.IntZero = out.AllZero;
    if (i == size)
        return true;
    if (text[i] != u'.')
        return false;
    const qsizetype fracStart = ++i;
    for (; i < size && gridAsciiDigit(text[i]); ++i)
        out.AllZero = out.AllZero && text[i] == u'0';
    out.FracDigits = i - fracStart;
    if (i != size || out.FracDigits == 0)
        return false;
    out.FracLeadZero = text[fracStart] == u'0';
    out.FracTrailZero = text[size - 1] == u'0';
    return true;
}

// The "0.00" text of a server number; more decimal places are kept. A plain text of no more decimals
// than the places, at most 15 digits once padded, is its double's 'f' text padded with zeros: the
// double lies within half a unit of the last place of it.
QString fixedText(const QString &value, int decimals)
{
    if (value.isEmpty())
        return value;
    const int places = std::max(2, decimals);
    TGridPlainNumber number;
    if (gridPlainNumber(value, number) && !(number.Negative && number.AllZero) &&
        number.FracDigits <= places && number.IntDigits + places <= 15) {
        QString text;
        const qsizetype size = value.size() + (number.FracDigits == 0 ? 1 : 0) + places - number.FracDigits;
        text.reserve(size);
        text.append(value);
        if (number.FracDigits == 0)
            text.append(u'.');
        text.resize(size, u'0');
        return text;
    }
    return QString::number(QelDotNumber(value), 'f', places);
}

// Whether the 'g' text of precision 15 of a server number is the text itself: a plain text of at
// most 15 digits (a double keeps 15), no trailing decimal zero, its first digit left of the point
// or right after it.
bool percentKeepsText(const QString &value)
{
    TGridPlainNumber number;
    return gridPlainNumber(value, number) && !(number.Negative && number.AllZero) && !number.FracTrailZero &&
           number.IntDigits + number.FracDigits <= 15 && !(number.IntZero && number.FracLeadZero);
}

// The day of a "yyyy-MM-dd" text of digits that names a real day; none for any other text.
std::optional<QDate> gridIsoDay(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int parts[3] = {};
    const int starts[3] = {0, 5, 8}, ends[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < ends[p]; ++i) {
            if (!gridAsciiDigit(text[i]))
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i].unicode() - u'0');
        }
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return std::nullopt;
    return QDate(parts[0], parts[1], parts[2]);
}

// Runs a column's override event of a loaded value, with the host as sender.
void overrideValue(const TOverrideValue &event, const TQelCellValueContext &context, QString &value)
{
    if (event)
        event(context.Sender, context.Row, value);
}
} // namespace

// ---------------------------------------------------------------- loaded values

bool TQelGridColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (NeedTranslate)
        value = TranslateDataValue(value);
    overrideValue(OverrideValue, context, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridCurrencyColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    value = fixedText(value, 2);
    overrideValue(OverrideCurrencyValue, context, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridNumericColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    value = fixedText(value, DecimalPlaces);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridPercentColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    overrideValue(OverridePercentValue, context, value);
    if (percentKeepsText(value))
        value.replace(QLatin1Char('.'), SystemFormatSettings().DecimalSeparator);
    else if (!value.isEmpty())
        value = QString::number(QelDotNumber(value), 'g', 15)
                    .replace(QLatin1Char('.'), SystemFormatSettings().DecimalSeparator);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridDataFieldColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (m_type == 0)
        value = NeedTranslate ? TranslateDataValue(value) : value;
    else
        value = value == u"0" ? QString() : QelItemTextOfKey(Items, ItemKeys, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridDateColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    TDateTime day = 0;
    if (TryKx7ToDateTime(value, day)) {
        QDate date;
        QTime time;
        DecodeDateTime(std::trunc(day), date, time);
        value = date.isValid() && date.year() != 1899 ? value.left(10) : QString();
    } else {
        value.clear();
    }
    return IQelColumnValues::ServerToCell(context, value);
}

QVariant TQelGridDateColumn::GridFieldValue(const QString &cellText) const
{
    if (cellText.isEmpty())
        return cellText;
    // The loaded "yyyy-MM-dd" text is read by hand; any other text goes through Qt's parser.
    const std::optional<QDate> day = gridIsoDay(QStringView(cellText).left(10));
    return QDateTime(day ? *day : QDate::fromString(cellText.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime(0, 0));
}

bool TQelGridPickColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (value.isEmpty())
        value = QStringLiteral("0");
    if (!Items.isEmpty()) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        if (index >= 0 && index < Items.size())
            value = QelTranslate(Items[index]);
    }
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridImageColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (value.isEmpty() || value == u"0")
        value = QStringLiteral("-1");
    overrideValue(OverrideValue, context, value);
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridMultyColumn::ServerToCell(const TQelCellValueContext &, QString &value)
{
    value.clear();
    return true;
}

bool TQelGridNewColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    return IQelColumnValues::ServerToCell(context, value);
}

bool TQelGridRTFColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (!value.isEmpty() && !context.KeepRichText) {
        try {
            QTextDocument document;
            ReadRtf(RemoveObjSubControlWord(value).toUtf8(), document);
            value = document.toPlainText();
        } catch (const Exception &) {
            // plain text in a rich-text column stays as it is
        }
    }
    return IQelColumnValues::ServerToCell(context, value);
}

// ---------------------------------------------------------------- group rows and footers

std::optional<QString> TQelGridPercentColumn::GridSumText(double value) const
{
    // A percent cell stores hundredths: its sum is shown as the column shows a cell.
    return GetDisplayValue(nullptr, FloatToStrF(value, ffGeneral, 15, 0, GridSettings));
}

std::optional<QString> TQelGridNumericColumn::GridSumText(double value) const
{
    return FloatToStrF(value, ffFixed, 15, DecimalPlaces, GridSettings);
}

std::optional<QString> TQelGridCurrencyColumn::GridSumText(double value) const
{
    return FloatToStrF(value, ffFixed, 15, DecimalPlaces, GridSettings);
}

QString TQelGridNumericColumn::GridFooterText(const QString &result) const
{
    return result.isEmpty() ? result : GetDisplayValue(nullptr, result);
}

QString TQelGridCurrencyColumn::GridFooterText(const QString &result) const
{
    return GetDisplayValue(nullptr, result);
}
