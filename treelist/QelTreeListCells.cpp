// One server value into one cell: the read rights of the column, the item lists of data-field
// cells, and the text each typed column class shows for a server value.
#include "QelTreeList.h"

#include "Kx7DateUtils.h"
#include "QelColumns.h"
#include "QelColumnsDate.h"
#include "QelColumnsHour.h"
#include "QelColumnsMultyType.h"
#include "QelColumnsNumber.h"
#include "QelColumnsPick.h"
#include "QelHourSpinColumns.h"
#include "QelNumberTexts.h"
#include "QelPercentColumns.h"
#include "SysUtils.h"
#include "Translation.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace
{
// The display text of the item whose key is value; empty when no item has it.
QString itemTextOfKey(const QStringList &items, const QStringList &keys, const QString &value)
{
    const qsizetype at = keys.indexOf(value);
    return at >= 0 && at < items.size() ? items[at] : QString();
}

// The year of a server date or timestamp text (1899 for "" and "0").
int serverYear(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    return date.year();
}

// A server number with the local decimal separator, shown with digits decimals.
QString localNumber(QString value, int digits, bool thousands)
{
    const TFormatSettings &fs = SystemFormatSettings();
    value.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return value.isEmpty() ? value : FormatNumberText(value, digits, thousands, fs);
}

QString dateCell(const QString &value, bool readable)
{
    return readable && serverYear(Kx7ToDate(value)) != 1899 ? value.left(16) : QString();
}
} // namespace

const TQelTreeList::TQelSecuredColumnInfo *TQelTreeList::columnInfo(const TdxTreeListColumn *column)
{
    auto it = m_columnInfo.find(column->Id());
    if (it == m_columnInfo.end()) {
        std::pair<bool, TQelSecuredColumnInfo> entry;
        entry.first = GetSecuredColumn && GetSecuredColumn(column, entry.second);
        it = m_columnInfo.emplace(column->Id(), std::move(entry)).first;
    }
    return it->second.first ? &it->second.second : nullptr;
}

void TQelTreeList::prepareColumnInfo()
{
    m_columnInfo.clear();
    for (int i = 0; i < ColumnCount(); ++i)
        columnInfo(Columns(i));
}

void TQelTreeList::LoadDataFieldItems(bool allowOverride)
{
    for (int i = 0; i < ColumnCount(); ++i) {
        auto *column = dynamic_cast<QelTreeListDataFieldColumn *>(Columns(i));
        if (!column || column->QelDataFieldType() <= 0)
            continue;
        if (allowOverride && OverrideDataFieldLoad)
            OverrideDataFieldLoad(this, column, column->QelDataFieldType());
        else
            FillDataFieldColumn(*column);
    }
}

void TQelTreeList::SetCellValue(TdxTreeListNode *node, QString value, const Variant &row,
                                TdxTreeListColumn *column)
{
    if (!node || !column)
        return;
    const TQelSecuredColumnInfo *info = columnInfo(column);
    if (!info)
        return; // only typed columns take server values
    const int index = column->Index();

    const auto *data = dynamic_cast<const TQelNodeData *>(node->Data());
    bool readable = UseSecurityOverride || !data || !data->Security;
    if (!readable) {
        static const int words[11] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22};
        for (int i = 0; i < 11 && !readable; ++i)
            readable = data->Security->HasBit(words[i], info->ReadBits[size_t(i)]);
    }
    auto set = [&](const QString &text) { node->SetStrings(index, text); };
    auto setWhenShown = [&] { set(readable && !value.isEmpty() ? value : QString()); };

    auto *multy = dynamic_cast<QelTreeListMultyTypeColumn *>(column);
    const TQelMultyTypeColumnType multyType = multy ? multy->KindOf(node) : pmtText;

    try {
        // Data-field cells show the name of the item whose key the server sent.
        auto *dataField = dynamic_cast<QelTreeListDataFieldColumn *>(column);
        if (readable && dataField) {
            if (dataField->QelDataFieldType() != 0)
                value = itemTextOfKey(dataField->Items, dataField->ItemKeys, value);
            else if (dataField->NeedTranslate)
                value = TranslateDataValue(value);
        } else if (readable && multy && multyType == pmtDatafield) {
            const QStringList *nodeItems =
                multy->OnGetQelTreeListMultyItems ? multy->OnGetQelTreeListMultyItems(multy, node) : nullptr;
            value = itemTextOfKey(nodeItems ? *nodeItems : multy->Items(), multy->ItemKeys, value);
        }

        const QString minutesPerDay =
            data && !data->MinutesPerDay.isEmpty() ? data->MinutesPerDay : QStringLiteral("480");
        auto setDuration = [&](const TOverrideValue &overrideHour) {
            if (value.isEmpty())
                value = QStringLiteral("0");
            if (overrideHour)
                overrideHour(column, row, value);
            set(readable ? value + QLatin1Char('#') + minutesPerDay : QString());
        };
        if (auto *hour = dynamic_cast<QelHourColumn *>(column)) {
            setDuration(hour->OverrideHourValue);
        } else if (multy) {
            switch (multyType) {
            case pmtNumeric:
            case pmtCurrency:
                if (!readable)
                    set(QString());
                else if (!value.isEmpty())
                    set(multyType == pmtCurrency ? localNumber(value, multy->DecimalPlaces, true)
                                                 : NormalizeDecimalText(value, multy->FormatSettings()));
                break;
            case pmtHours:
                setDuration(multy->OverrideHourValue);
                break;
            case pmtDate:
                set(dateCell(value, readable));
                break;
            case pmtPopup:
                break;
            default:
                setWhenShown();
            }
        } else if (dynamic_cast<QelTreeListDateColumn *>(column)) {
            set(dateCell(value, readable));
        } else if (dynamic_cast<QelTreeListDateTimeColumn *>(column)) {
            const TDateTime stamp = Kx7ToDateTime(value);
            set(readable && serverYear(stamp) != 1899 ? DateTimeToKx7(stamp).left(19) : QString());
        } else if (dynamic_cast<QelTreeListTimeColumn *>(column)) {
            set(readable ? QelTreeListTimeColumn::CellTimeText(value) : QString());
        } else if (auto *currency = dynamic_cast<QelTreeListCurrencyColumn *>(column)) {
            if (!readable) {
                set(QString());
            } else {
                auto *calculated = dynamic_cast<QelTreeListCalculatedColumn *>(column);
                value.replace(QLatin1Char('.'), SystemFormatSettings().DecimalSeparator);
                if (currency->OverrideCurrencyValue)
                    currency->OverrideCurrencyValue(column, row, value);
                if (calculated && calculated->ValueHandler())
                    calculated->ValueHandler()(column, node, value);
                set(value.isEmpty() ? value
                                    : FormatNumberText(value, currency->DecimalPlaces,
                                                       calculated || currency->Thousands()));
            }
        } else if (auto *pick = dynamic_cast<QelTreeListPickColumn *>(column)) {
            if (!readable || value.isEmpty())
                value = QStringLiteral("0");
            if (pick->OverrideValue)
                pick->OverrideValue(column, row, value);
            if (pick->OverrideValueEx)
                pick->OverrideValueEx(column, node, value);
            if (!pick->Items.isEmpty()) {
                bool whole = false;
                const int at = value.toInt(&whole);
                set(whole && at >= 0 && at < pick->Items.size() ? pick->Items[at] : value);
            }
        } else if (auto *calculatedImage = dynamic_cast<QelTreeListCalculatedImageColumn *>(column)) {
            if (calculatedImage->OverrideValue)
                calculatedImage->OverrideValue(column, row, value);
            if (calculatedImage->OverrideValueEx)
                calculatedImage->OverrideValueEx(column, node, value);
            set(readable ? value : QStringLiteral("-1")); // a hidden status shows no image
        } else if (auto *image = dynamic_cast<QelTreeListImageColumn *>(column)) {
            if (value.isEmpty() || value == QLatin1String("0") || !readable)
                value = QStringLiteral("-1");
            if (image->OverrideValue)
                image->OverrideValue(column, row, value);
            set(value);
        } else if (dynamic_cast<QelTreeListTranslatedColumn *>(column)) {
            set(readable ? TranslateText(value) : QString());
        } else if (auto *hourSpin = qobject_cast<QelTreeListHourSpinColumn *>(column)) {
            if (hourSpin->OverrideValue)
                hourSpin->OverrideValue(column, row, value);
            double minutes = 0;
            if (value.isEmpty())
                value = QStringLiteral("0");
            else if (TryStrToFloat(value, minutes, TFormatSettings()))
                value = QString::number(qint64(std::nearbyint(minutes)));
            set(readable ? value : QString()); // a value the user may not read stays hidden
        } else if (auto *percent = qobject_cast<QelTreelistPercentColumn *>(column)) {
            if (percent->OverridePercentValue)
                percent->OverridePercentValue(column, row, value);
            setWhenShown();
        } else if (auto *spin = dynamic_cast<QelTreeListSpinColumn *>(column)) {
            if (spin->OverrideValue)
                spin->OverrideValue(column, row, value);
            if (!value.isEmpty())
                value = NormalizeDecimalText(value, spin->FormatSettings());
            setWhenShown();
        } else if (auto *memo = dynamic_cast<QelTreeListMemoColumn *>(column)) {
            if (memo->NeedTranslate)
                value = TranslateDataValue(value);
            if (memo->OverrideMemoValue)
                memo->OverrideMemoValue(column, row, value);
            setWhenShown();
        } else if (auto *bit = dynamic_cast<QelTreeListBitColumn *>(column)) {
            bit->ValueChecked = QStringLiteral("Y");
            bit->ValueUnchecked = QStringLiteral("N");
            const bool ticked = !info->Key.isEmpty() && (value.toLongLong() & bit->ClearanceID) != 0;
            set(!readable ? QString() : ticked ? bit->ValueChecked : bit->ValueUnchecked);
        } else {
            auto *plain = dynamic_cast<QelTreelistColumn *>(column);
            auto *button = dynamic_cast<QelTreeListButtonColumn *>(column);
            if (plain || button) {
                QObject *lookup = plain ? plain->LookupTranslations : button->LookupTranslations;
                const QString lookupKey = plain ? plain->LookupQelKey : button->LookupQelKey;
                const auto *translations = qobject_cast<const TTranslationStrings *>(lookup);
                bool changed = false;
                if (translations && !lookupKey.isEmpty() && !row.isNull()) {
                    if (const auto serverRow = row.as<IQelServerRow>()) {
                        const QString translated =
                            translations->Translate(serverRow->rowString(lookupKey), value);
                        changed = translated != value;
                        if (changed) {
                            value = translated;
                            serverRow->setRowString(info->Key, value);
                        }
                    }
                }
                if (!changed && (plain ? plain->GetNeedTranslate() : button->NeedTranslate))
                    value = TranslateDataValue(value);
                if (plain) {
                    if (plain->OverrideValue)
                        plain->OverrideValue(column, row, value);
                    else if (plain->OverrideValueEx)
                        plain->OverrideValueEx(column, node, value);
                }
            }
            setWhenShown();
        }
    } catch (const std::exception &) {
        // A number or date that does not convert is shown as the server sent it, when it may be read.
        if (!readable)
            set(QString());
        else if (!value.isEmpty())
            set(value);
    }
}
