// Timestamp and date texts exchanged with the server ("yyyy-mm-dd hh:nn:ss.000000", "yyyy-mm-dd")
// and the local date texts the user types.
#pragma once

#include <QString>

#include "platform/base/FormatSettings.h"

// Replaces the first " 24:" by " 00:" (the server writes midnight as hour 24).
void FixMidnightHour(QString &text);

// The server's timestamp or date text; 0 for the empty text or "0". Only the first 19 characters
// are read. Raises EConvertError "'%s' is not a valid date and time".
TDateTime Kx7ToDateTime(const QString &text);
// Kx7ToDateTime that answers false where that raises EConvertError.
bool TryKx7ToDateTime(const QString &text, TDateTime &value);
// The whole days of Kx7ToDateTime.
TDateTime Kx7ToDate(const QString &text);
// "yyyy-mm-dd hh:nn:ss.000000" with colons whatever the locale; the empty text for 0.
QString DateTimeToKx7(TDateTime value);
// "yyyy-mm-dd"; the empty text for 0.
QString DateToKx7(TDateTime value);

// A date-time typed in the local format; 0 for the empty text.
TDateTime LocalTextToDateTime(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// Whether the text has the server form. A ten-character text split in 4, 2 and 2 characters whose
// parts are not integers raises EConvertError "'%s' is not a valid integer value".
bool IsKx7DateText(const QString &text);
// The date part of a text that begins with a server date ("yyyy-mm-dd", then anything): its first 10
// characters. Any other text, a local display text among them, as it stands.
QString ServerDatePart(const QString &text);
// The local short month names (exact case) replaced by month numbers.
QString MonthNamesToNumbers(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The server form, or the local form with month names allowed.
TDateTime AnyTextToDateTime(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// AnyTextToDateTime that answers false where that raises EConvertError.
bool TryAnyTextToDateTime(const QString &text, TDateTime &value,
                          const TFormatSettings &fs = SystemFormatSettings());
