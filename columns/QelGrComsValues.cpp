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

namespace
{
// The "0.00" text of a server number; more decimal places are kept.
QString fixedText(const QString &value, int decimals)
{
    return value.isEmpty() ? value : QString::number(QelDotNumber(value), 'f', std::max(2, decimals));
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
    if (!value.isEmpty())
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
    return QDateTime(QDate::fromString(cellText.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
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
