// The rules the pivot grid applies to names and captions that come from the server (result-set
// column names, attribute ids and keys, calculated section names) before it makes columns, fields,
// bands or layout sections of them.
#pragma once

#include <QString>

// Where a column or field of the pivot grid comes from. A name belongs to the first origin that
// takes it.
enum class TQelNameOrigin { Designed, Dynamic, Attribute, PerValue, Calculated };

// The longest server name the grid accepts.
constexpr int QelServerNameMaxLength = 128;

// 1 to 128 characters, each a letter, a digit (of any script) or "_".
bool IsQelServerName(const QString &name);

// A caption without control characters (the caption-suffix separator, character 29, among them).
QString QelCleanCaption(const QString &caption);

// A name as a trace line shows it: control characters as "?", cut to 64 characters with "...".
QString QelTraceName(const QString &name);

// What the grid named a refused name in its trace, by origin.
const char *QelNameOriginText(TQelNameOrigin origin);
