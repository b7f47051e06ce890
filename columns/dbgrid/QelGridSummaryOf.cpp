/*
 * Tells whether a column offers a footer summary by casting it at run time to its value rules and
 * settings; a null column fails both casts.
 */
#include "columns/dbgrid/QelGridSummaryOf.h"

#include "columns/dbgrid/QelGrComs.h"

TQelGridSummarySettings *QelGridSummarySettingsOf(TdxTreeListColumn *column, bool &isDate)
{
    isDate = false;
    const auto *rules = dynamic_cast<const IQelColumnValues *>(column);
    auto *settings = dynamic_cast<TQelGridSummarySettings *>(column);
    if (!rules || !settings || !rules->GridHasFooterSummary())
        return nullptr;
    isDate = rules->GridValueKind() == IQelColumnValues::TGridValueKind::Date;
    return settings;
}
