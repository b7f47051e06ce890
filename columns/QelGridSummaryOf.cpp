/*
 * Finds the summary settings of a currency, numeric or date column and flags the date case;
 * another column, or null, gives null.
 */
#include "QelGridSummaryOf.h"

#include "QelGrComs.h"

TQelGridSummarySettings *QelGridSummarySettingsOf(TdxTreeListColumn *column, bool &isDate)
{
    isDate = false;
    if (auto *currency = dynamic_cast<TQelGridCurrencyColumn *>(column))
        return currency;
    if (auto *numeric = dynamic_cast<TQelGridNumericColumn *>(column))
        return numeric;
    if (auto *date = dynamic_cast<TQelGridDateColumn *>(column)) {
        isDate = true;
        return date;
    }
    return nullptr;
}
