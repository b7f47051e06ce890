/*
 * Checks the UTF-8 helpers at the places where counting characters and counting bytes differ:
 * accented letters, surrogate pairs and lone surrogates. Lengths, buffer capacities and limits are
 * all in bytes, while the texts themselves are UTF-16.
 */
#include <gtest/gtest.h>

#include "platform/base/UTF8Utils.h"

namespace
{

const QString kGrin = QString::fromUcs4(U"\U0001F600");  // one character, a surrogate pair
const QString kE = QString::fromUtf8("\xC3\xA9");        // e with acute accent, two bytes
const QString kEuro = QString::fromUtf8("\xE2\x82\xAC"); // three bytes

TEST(UTF8Utils, ByteLengthsAndEncoding)
{
    // A surrogate pair is one character of four bytes, so "a" and the pair make 5. A lone
    // surrogate still counts three bytes, and the encoder must write as many as the length
    // function promised.
    const struct {
        const char *name;
        QString text;
        qsizetype bytes;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"two-byte", "ab" + kE, 4},
        {"three-byte", kEuro, 3},
        {"surrogate pair", "a" + kGrin, 5},
        {"lone high surrogate", QString(QChar(0xD83D)), 3},
        {"lone low surrogate before text", QString(QChar(0xDE00)) + "a", 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Utf8Length(c.text), c.bytes) << c.name;
        EXPECT_EQ(Utf8Encode(c.text).size(), c.bytes) << c.name;
    }
    const QString valid = "x" + kE + kEuro + kGrin;
    EXPECT_EQ(Utf8Encode(valid), valid.toUtf8());
}

TEST(UTF8Utils, EncodingIntoABufferStopsAtItsCapacity)
{
    const QString abc = QStringLiteral("abc");
    const QString aE = "a" + kE;
    char buf[8];
    // The result counts the closing zero: "abc" in 4 bytes gives 4. When the text fills the
    // buffer, the zero takes the last byte, so with capacity 3 the accented letter keeps only its
    // first byte.
    const struct {
        const char *name;
        QString text;
        unsigned capacity;
        unsigned result;
        QByteArray written;
    } cases[] = {
        {"room for all and the zero", abc, 4, 4, "abc"},
        {"zero replaces the last byte", abc, 3, 3, "ab"},
        {"two-byte character that does not fit", aE, 2, 2, "a"},
        {"two-byte character that fills the buffer", aE, 3, 3, QByteArray("a\xC3")},
        {"capacity of one", abc, 1, 1, ""},
    };
    for (const auto &c : cases) {
        // Clears out the zero of the case before, so the text read back ends at the zero this call
        // wrote.
        std::fill(std::begin(buf), std::end(buf), 'Z');
        EXPECT_EQ(UnicodeToUtf8(buf, c.capacity, c.text.constData(), unsigned(c.text.size())), c.result)
            << c.name;
        EXPECT_EQ(QByteArray(buf), c.written) << c.name;
    }
    // Without a buffer the call only measures: 1 + 2 bytes and the zero make 4. A null source
    // gives 0 whatever its count says.
    EXPECT_EQ(UnicodeToUtf8(nullptr, 0, aE.constData(), unsigned(aE.size())), 4u);
    EXPECT_EQ(UnicodeToUtf8(buf, 8, nullptr, 3), 0u);
}

TEST(UTF8Utils, TruncationKeepsWholeCharacters)
{
    // The pair needs 1 + 4 = 5 bytes after "a", so a limit of 4 drops it whole rather than leaving
    // half a pair.
    const struct {
        const char *name;
        QString text;
        int limit;
        QString expected;
    } cases[] = {
        {"accented letter does not fit", "ab" + kE, 3, "ab"},
        {"everything fits", "ab" + kE, 4, "ab" + kE},
        {"limit above length", "abc", 100, "abc"},
        {"limit 0 is no limit", "abc", 0, "abc"},
        {"empty text", "", 5, ""},
        {"pair is not split", "a" + kGrin + "b", 4, "a"},
        {"pair fits", "a" + kGrin + "b", 5, "a" + kGrin},
        {"three-byte character", kEuro + kEuro, 5, kEuro},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TruncateToUtf8Length(c.text, c.limit), c.expected) << c.name;
}

TEST(UTF8Utils, LengthFitsCountsTheReplacedText)
{
    // A limit of 0 lets any length through. Otherwise the replaced bytes are taken off first: 4 -
    // 1 = 3 fits a limit of 3 but not 2.
    EXPECT_TRUE(Utf8LengthFits(QStringLiteral("a very long text"), QString(), 0));
    EXPECT_TRUE(Utf8LengthFits("ab" + kE, QStringLiteral("a"), 3));
    EXPECT_FALSE(Utf8LengthFits("ab" + kE, QStringLiteral("a"), 2));
    EXPECT_TRUE(Utf8LengthFits(kGrin, QString(), 4));
    EXPECT_FALSE(Utf8LengthFits(kGrin, QString(), 3));
}

} // namespace
