/*
 * Encodes UTF-16 text as UTF-8 and measures or cuts it by encoded size. Encoding, counting and
 * truncation all advance with the same step function, so a length computed here matches the bytes
 * the encoder produces, and the two halves of a surrogate pair are taken together.
 */
#include "platform/base/UTF8Utils.h"

namespace
{

// Code units taken and bytes needed by the character at i.
struct Step {
    int units;
    int bytes;
};

Step stepAt(const QChar *s, qsizetype i, qsizetype n)
{
    const char16_t c = s[i].unicode();
    if (c < 0x80)
        return {1, 1};
    if (c < 0x800)
        return {1, 2};
    // Both halves must be present and in order; a half on its own falls through to the three-byte
    // case.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
        return {2, 4};
    return {1, 3};
}

char *put(char *out, const QChar *s, qsizetype i, Step step)
{
    char32_t c = s[i].unicode();
    if (step.units == 2)
        c = QChar::surrogateToUcs4(s[i], s[i + 1]);
    switch (step.bytes) {
    case 1:
        *out++ = char(c);
        break;
    case 2:
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
        break;
    case 3:
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
        break;
    default:
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
        break;
    }
    return out;
}

} // namespace

unsigned UnicodeToUtf8(char *dest, unsigned maxDestBytes, const QChar *source, unsigned sourceChars)
{
    if (!source)
        return 0;
    const qsizetype n = sourceChars;
    if (!dest)
        return unsigned(Utf8Length(QStringView(source, n))) + 1;
    if (maxDestBytes == 0)
        return 0;
    unsigned count = 0;
    qsizetype i = 0;
    while (i < n && count < maxDestBytes) {
        const Step step = stepAt(source, i, n);
        // A multi-byte character that does not fit is left out whole; a single byte needs no test
        // because the loop condition already guarantees room for it.
        if (step.bytes > 1 && count + unsigned(step.bytes) > maxDestBytes)
            break;
        put(dest + count, source, i, step);
        count += unsigned(step.bytes);
        i += step.units;
    }
    if (count >= maxDestBytes)
        count = maxDestBytes - 1;
    dest[count] = '\0';
    return count + 1;
}

QByteArray Utf8Encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    // One UTF-16 unit needs at most three bytes and a pair only four, so with the extra byte the
    // encoder never reaches the capacity and never gives up a text byte for the zero.
    QByteArray out(text.size() * 3 + 1, Qt::Uninitialized);
    const unsigned written =
        UnicodeToUtf8(out.data(), unsigned(out.size()), text.constData(), unsigned(text.size()));
    // The returned count includes the terminating zero, which is not part of the text.
    out.truncate(written > 0 ? written - 1 : 0);
    return out;
}

qsizetype Utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const Step step = stepAt(text.data(), i, n);
        bytes += step.bytes;
        i += step.units;
    }
    return bytes;
}

QString TruncateToUtf8Length(const QString &text, int limit)
{
    if (limit <= 0)
        return text;
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const Step step = stepAt(text.constData(), i, n);
        // With limit 4 and characters of 1, 2 and 3 bytes, the first two make 3 and the third
        // would make 6, so two are kept.
        if (bytes + step.bytes > limit)
            break;
        bytes += step.bytes;
        i += step.units;
    }
    return text.left(i);
}

bool Utf8LengthFits(const QString &text, const QString &replaced, int limit)
{
    // A text of 12 bytes replacing one of 5 adds 7, which fits a limit of 7 but not 6.
    return limit <= 0 || Utf8Length(text) - Utf8Length(replaced) <= limit;
}
