// Which pivot-grid column classes carry summary settings: the ones with a footer summary, a group
// summary type in layouts and a summary choice in the header menu.
#pragma once

class TdxTreeListColumn;
struct TQelGridSummarySettings;

// The settings of a currency, numeric or date column, isDate for the date column; nullptr and
// isDate false for every other class.
TQelGridSummarySettings *QelGridSummarySettingsOf(TdxTreeListColumn *column, bool &isDate);
