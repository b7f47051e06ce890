/*
 * Checks the RTF reader and writer through QTextDocument: ReadRtf runs on a stored file and on
 * inline snippets, WriteRtf on a document built in code. Results are compared as text, character
 * formats and list membership, and the writer's bytes with a golden file. Those bytes are then
 * read into a second document and written again, so that reader and writer are also held to each
 * other. The malformed inputs that must raise ERtfError must also leave the earlier content of the
 * document in place.
 */
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "platform/rtf/RtfText.h"

namespace
{

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller has to
// check the result before relying on it.
QByteArray ReadData(const QString &name)
{
    QFile f(QStringLiteral(SORVATH_TEST_DATA "/rtf/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The format of the character at pos.
QTextCharFormat FormatAt(const QTextDocument &doc, int pos)
{
    // QTextCursor takes only a non-const document; the cursor is moved and read here, and nothing
    // is edited through it.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one past pos. pos
    // has to be a real index: the -1 of a Find without a match would become position 0 and read
    // the format at the start of the document.
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Raw text has one character for each document position, paragraph separators included, so the
// index found can be passed straight to FormatAt. The first match counts, and case matters.
int Find(const QTextDocument &doc, const QString &text)
{
    return int(doc.toRawText().indexOf(text));
}

TEST(RtfText, ReadsParagraphsAttributesBulletsCodePageAndLinks)
{
    const QByteArray rtf = ReadData(QStringLiteral("host-style.rtf"));
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    ReadRtf(rtf, doc);

    ASSERT_EQ(doc.blockCount(), 5);
    EXPECT_EQ(doc.findBlockByNumber(0).text(), QStringLiteral("Plain bold italic under red big"));
    // A line break inside a paragraph is U+2028 in the same block, so it does not add to the five
    // blocks counted above.
    EXPECT_EQ(doc.findBlockByNumber(1).text(),
              QStringLiteral("{grey}\tx") + QChar(QChar::LineSeparator) + u'y');
    EXPECT_EQ(doc.findBlockByNumber(2).text(), QStringLiteral("first"));
    EXPECT_EQ(doc.findBlockByNumber(3).text(), QStringLiteral("second"));
    EXPECT_EQ(doc.findBlockByNumber(4).text(), QStringLiteral("caf\u00e9 \u20ac \u20ac PROJECT://7"));

    EXPECT_FALSE(FormatAt(doc, Find(doc, "Plain")).fontWeight() >= QFont::Bold);
    EXPECT_GE(FormatAt(doc, Find(doc, "bold")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, Find(doc, "italic")).fontItalic());
    EXPECT_FALSE(FormatAt(doc, Find(doc, "italic")).fontUnderline());
    EXPECT_TRUE(FormatAt(doc, Find(doc, "under")).fontUnderline());
    EXPECT_EQ(FormatAt(doc, Find(doc, "red")).foreground().color(), QColor(255, 0, 0));
    // The property has to be absent, not merely black: text without a foreground brush follows the
    // palette.
    EXPECT_FALSE(FormatAt(doc, Find(doc, "big")).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(FormatAt(doc, Find(doc, "big")).fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(FormatAt(doc, Find(doc, "big")).fontPointSize(), 14.0);
    EXPECT_EQ(FormatAt(doc, Find(doc, "Plain")).fontPointSize(), 10.0);
    EXPECT_EQ(FormatAt(doc, Find(doc, "grey")).foreground().color(), QColor(128, 128, 128));
    EXPECT_TRUE(FormatAt(doc, Find(doc, "grey")).fontItalic());

    // the bullet text of the paragraphs is not part of the text; the paragraphs form one list
    ASSERT_NE(doc.findBlockByNumber(2).textList(), nullptr);
    // Blocks of one list return the same QTextList object, so comparing pointers is enough. The
    // assertion before it keeps two null pointers from passing as one list.
    EXPECT_EQ(doc.findBlockByNumber(2).textList(), doc.findBlockByNumber(3).textList());
    EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);

    const QTextCharFormat link = FormatAt(doc, Find(doc, "PROJECT"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), QStringLiteral("PROJECT://7"));
}

QTextDocument *BuildSample(QTextDocument &doc)
{
    doc.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    QTextCursor c(&doc);
    QTextCharFormat plain;
    // Braces and the backslash are RTF syntax, so the writer has to escape them for the text to
    // come back.
    c.insertText(QStringLiteral("Plain {braces} \\ "), plain);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);
    QTextCharFormat italicRed;
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral(" red"), italicRed);
    c.insertBlock(QTextBlockFormat(), plain);
    QTextCharFormat under;
    under.setFontUnderline(true);
    under.setFontFamilies({QStringLiteral("Arial")});
    under.setFontPointSize(14);
    c.insertText(QStringLiteral("under\tcaf\u00e9 \u20ac \u0416"), under);
    c.insertBlock(QTextBlockFormat(), plain);
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("item one"), plain);
    // insertBlock() without arguments repeats the current block format, which makes the second
    // item join the list begun above.
    c.insertBlock();
    c.insertText(QStringLiteral("item two"), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("TASK://3"));
    link.setForeground(QColor(Qt::blue));
    link.setFontUnderline(true);
    c.insertText(QStringLiteral("see "), plain);
    c.insertText(QStringLiteral("TASK://3"), link);
    return &doc;
}

TEST(RtfText, WritesTheGoldenFileAndReadsItBackUnchanged)
{
    QTextDocument doc;
    BuildSample(doc);
    // the end of the list: the last paragraph is plain
    QTextBlock last = doc.lastBlock();
    if (last.textList())
        last.textList()->remove(last);
    const QByteArray written = WriteRtf(doc);
    const QByteArray golden = ReadData(QStringLiteral("written.rtf"));
    EXPECT_EQ(written, golden) << written.constData();

    QTextDocument again;
    // The second document starts with another default family, so equal bytes from the second
    // writing cannot come from a shared default font.
    again.setDefaultFont(QFont(QStringLiteral("Courier"), 10));
    ReadRtf(written, again);
    EXPECT_EQ(again.toRawText(), doc.toRawText());
    // Equal text alone would miss lost formats; equal bytes also cover the formats that the writer
    // puts out.
    EXPECT_EQ(WriteRtf(again), written) << WriteRtf(again).constData();
}

TEST(RtfText, CorruptInputRaisesAndLeavesTheDocument)
{
    const struct {
        const char *name;
        QByteArray rtf;
    } cases[] = {
        {"not rtf", "plain words"},
        {"empty", ""},
        {"group never closed", "{\\rtf1 {\\b text}"},
        {"too many closings", "{\\rtf1 a}}"},
        {"cut inside a byte escape", "{\\rtf1 \\'4"},
        {"bad byte escape", "{\\rtf1 \\'zz}"},
        {"cut inside a control word", "{\\rtf1 \\"},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        // The document has content beforehand, so a reader that cleared it or inserted part of the
        // text before raising would be noticed.
        doc.setPlainText(QStringLiteral("kept"));
        // The conversion makes == compare the characters; two const char pointers would be
        // compared by address.
        if (QByteArray(c.name) == "too many closings") {
            // text after the closing of the outer group is ignored, as RTF readers do
            ReadRtf(c.rtf, doc);
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("a")) << c.name;
            continue;
        }
        EXPECT_THROW(ReadRtf(c.rtf, doc), ERtfError) << c.name;
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept")) << c.name;
    }
}

TEST(RtfText, UnicodeEscapesSkipTheirFallbackAndCodePagesDecode)
{
    const struct {
        const char *name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"\\u with one fallback", "{\\rtf1\\uc1 a\\u1046?b}", QStringLiteral("a\u0416b")},
        {"\\u with a byte fallback", "{\\rtf1\\uc1 \\u-4064\\'3f!}", QString(QChar(char16_t(61472))) + u'!'},
        {"\\uc2 skips two", "{\\rtf1\\uc2 \\u1046??x}", QStringLiteral("\u0416x")},
        {"cp1252 high bytes", "{\\rtf1\\ansi\\ansicpg1252 \\'80\\'93\\'e9\\'b7}",
         QStringLiteral("\u20ac\u201c\u00e9\u00b7")},
        {"escaped symbols", "{\\rtf1 \\{\\}\\\\\\~}", QStringLiteral("{}\\\u00a0")},
        {"skipped destinations", "{\\rtf1{\\*\\unknown zzz}{\\info{\\title t}}x}", QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        // toRawText() is needed for the escaped symbols: toPlainText() would turn the no-break
        // space U+00A0 into an ordinary space.
        EXPECT_EQ(doc.toRawText(), c.text) << c.name;
    }
    EXPECT_EQ(DecodeAnsi("\x80\xe9", 1252), QStringLiteral("\u20ac\u00e9"));
}

} // namespace
