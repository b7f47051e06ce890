// Text limits of server fields count UTF-8 bytes: encoding, byte counts and truncation.
// A surrogate pair is one character of four bytes and is never split; a lone surrogate half
// counts three bytes.
#pragma once

#include <QByteArray>
#include <QString>

// Encodes source into dest (capacity maxDestBytes) and returns the bytes written plus one for the
// terminating zero; when the capacity is reached the zero replaces the last byte written. Without
// dest, returns the bytes needed plus one. 0 when there is no source.
unsigned UnicodeToUtf8(char *dest, unsigned maxDestBytes, const QChar *source, unsigned sourceChars);
// The UTF-8 form of a text.
QByteArray Utf8Encode(const QString &text);
// Bytes of the UTF-8 form of a text.
qsizetype Utf8Length(QStringView text);
// The longest beginning of the text whose UTF-8 form has at most limit bytes; a limit of 0 or less is no
// limit.
QString TruncateToUtf8Length(const QString &text, int limit);
// True when limit is 0 or less (no limit), or the UTF-8 length of text minus that of replaced is at most
// limit.
bool Utf8LengthFits(const QString &text, const QString &replaced, int limit);
