/*
 * Converts between rich text (RTF) bytes and a QTextDocument. ReadRtf has RtfReader turn the bytes
 * into paragraphs of formatted runs and then fills the document from them. The reader keeps a
 * stack of group states, and the destination in the top state decides whether characters become
 * text, a font name, a colour entry, a field instruction or nothing. WriteRtf passes over the
 * document twice, first to collect fonts and colours, then to write the text with format words
 * only where the format changes. Both directions agree on the form of bullets, links and the final
 * paragraph mark.
 */
#include "platform/rtf/RtfText.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cctype>
#include <utility>
#include <vector>

namespace
{

// Process-wide value behind SystemAnsiCodePage. The reader does not consult it: it assumes 1252
// until the text itself names a code page.
int g_ansiCodePage = 1252;

// Code page 1252 at 0x80..0x9F; the rest of the page equals Latin-1. 0 marks an unassigned byte.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The 32 bytes from 0x80 to 0x9F go through the table and the others keep their value: 0x80 gives
// U+20AC, while the unassigned 0x81 gives U+FFFD.
QString DecodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t u = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
        out.append(QChar(u ? u : char16_t(0xFFFD)));
    }
    return out;
}

// The byte of a character in code page 1252, or -1.
int EncodeCp1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == u)
            return 0x80 + i;
    return -1;
}

// The code page of a font character set.
int CharsetCodePage(int charset, int documentCodePage)
{
    // Character set 1 and unknown ones follow the document's own code page. The result 0 is a
    // marker for FlushBytes, not a code page.
    switch (charset) {
    case 0:
        return 1252;
    case 1:
        return documentCodePage;
    case 2:
        return 0; // symbol fonts: bytes are taken as they are
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return documentCodePage;
    }
}

// Where the characters of a group go. Skip drops them, FieldInst collects a field's instruction,
// and FieldResult is visible text like Text but may carry a link.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInst, FieldResult };

// The settings that end with a group. An opening brace copies the top state and a closing one
// drops the copy, which restores the format that was in force before.
struct GroupState {
    Dest dest = Dest::Text;
    bool bold = false, italic = false, underline = false;
    int colour = 0; // index into the colour table; 0 is the automatic colour
    // -1 stands for the document's default font, and a halfPoints of 0 below means that no size
    // was given.
    int font = -1;
    int halfPoints = 0;
    int ucSkip = 1;
    bool bulletPara = false;
    bool inField = false;
    QString href;
};

// A stretch of text in one format; Character extends the last run while the format stays the same.
struct Run {
    QString text;
    QTextCharFormat format;
};
struct Para {
    bool bullet = false;
    std::vector<Run> runs;
};

struct FontEntry {
    QString name;
    // 1 means the document's code page, which applies until \fcharset gives another.
    int charset = 1;
};

// Takes the target out of a field instruction, or returns an empty string if the field is not a
// hyperlink. The instruction HYPERLINK "abc" \o "tip" gives abc; without quotes the target ends at
// the first space, and with the closing quote absent it runs to the end.
QString HyperlinkTarget(const QString &instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString rest = trimmed.mid(9).trimmed();
    if (rest.startsWith(u'"')) {
        const qsizetype end = rest.indexOf(u'"', 1);
        return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    return rest.section(u' ', 0, 0);
}

// Single-use parser over a byte array it only refers to, so the array must outlive it. Parse moves
// the paragraphs out; DefaultFontName is meaningful after that call.
class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf) : m_in(rtf) {}

    std::vector<Para> Parse()
    {
        if (!m_in.startsWith("{\\rtf"))
            throw ERtfError(QStringLiteral("The text is not rich text (RTF)"));
        // There is a current paragraph from the start, so Character and Paragraph can use back()
        // without a check.
        m_paras.emplace_back();
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{') {
                // Pending bytes belong to the state before the brace and have to be decoded with
                // its font, so they go out before the stack changes. The same holds at a closing
                // brace.
                FlushBytes();
                m_stack.push_back(m_stack.empty() ? GroupState{} : m_stack.back());
                if (m_stack.back().dest == Dest::FieldInst || m_stack.back().dest == Dest::FieldResult) {
                    // nested groups inside a field part keep it
                }
                ++m_pos;
                m_skipNext = 0;
            } else if (c == '}') {
                FlushBytes();
                if (m_stack.empty())
                    throw ERtfError(QStringLiteral("Unbalanced groups in rich text"));
                CloseGroup();
                ++m_pos;
                if (m_stack.empty()) {
                    m_closed = true;
                    break;
                }
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are only layout; paragraphs come from \par or an
                // escaped line break.
                ++m_pos;
            } else {
                if (m_stack.empty())
                    throw ERtfError(QStringLiteral("Text outside the rich-text group"));
                ++m_pos;
                if (m_skipNext > 0) {
                    --m_skipNext;
                    continue;
                }
                FlushBytes();
                Character(QString(QChar(char16_t(static_cast<unsigned char>(c)))));
            }
        }
        if (!m_closed)
            throw ERtfError(QStringLiteral("Unbalanced groups in rich text"));
        // \par ends a paragraph and opens the next, so a text ending in \par leaves an empty one
        // behind. With a\par b\par three paragraphs exist here and the last is removed; a lone
        // empty paragraph stays.
        if (m_paras.back().runs.empty() && m_paras.size() > 1 && m_endsWithPar)
            m_paras.pop_back();
        return std::move(m_paras);
    }

    QString DefaultFontName() const { return m_fonts.value(m_defaultFont).name; }

private:
    GroupState &State() { return m_stack.back(); }

    void CloseGroup()
    {
        // Copied because pop_back destroys the original, and the tests below compare the closed
        // group with its parent.
        const GroupState closing = m_stack.back();
        m_stack.pop_back();
        if (closing.dest == Dest::FontTable && !m_stack.empty() && m_stack.back().dest != Dest::FontTable)
            m_fontName.clear();
        // True only on leaving the outermost group of the instruction, since nested groups inherit
        // FieldInst. The target is then complete and waits in m_fieldHref for \fldrslt.
        if (closing.dest == Dest::FieldInst && !m_stack.empty() && m_stack.back().dest != Dest::FieldInst) {
            m_fieldHref = HyperlinkTarget(m_fieldInstruction);
            m_fieldInstruction.clear();
        }
        // The field as a whole is over, so its target must not reach a later field that has no
        // hyperlink.
        if (closing.inField && !m_stack.empty() && !m_stack.back().inField)
            m_fieldHref.clear();
    }

    // Code page for \' bytes: that of the current font's character set, or of the default font if
    // none is selected. A font absent from the table gives the document's code page.
    int CodePage()
    {
        const int f = m_stack.empty() ? -1 : State().font;
        const auto it = m_fonts.constFind(f < 0 ? m_defaultFont : f);
        return it == m_fonts.cend() ? m_codePage : CharsetCodePage(it->charset, m_codePage);
    }

    // Decodes the collected \' bytes in one go, because a character may take several: under code
    // page 932, \'83\'41 is a single letter. It must run before anything that changes the font or
    // the group, or that adds other text, or the bytes would be decoded wrongly or come out in the
    // wrong place.
    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_bytes, {});
        const int cp = CodePage();
        Character(cp == 0 ? QString::fromLatin1(bytes) : DecodeAnsi(bytes, cp));
    }

    // Reads a backslash sequence: letters with an optional signed number, or a single symbol. One
    // space after a word is its delimiter and is swallowed, so \b0 text yields the word b with
    // parameter 0 and then the text without a leading space.
    void ControlWord()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_in.size())
            throw ERtfError(QStringLiteral("Rich text ends inside a control word"));
        const char c = m_in[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        int param = 0;
        if (m_pos < m_in.size() &&
            (m_in[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_in[m_pos])))) {
            const qsizetype ps = m_pos;
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos])))
                ++m_pos;
            // toInt gives 0 for a number outside the range of int or for a lone minus sign;
            // hasParam is still set in both cases.
            param = m_in.mid(ps, m_pos - ps).toInt();
            hasParam = true;
        }
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        if (m_stack.empty())
            throw ERtfError(QStringLiteral("Control word outside the rich-text group"));
        if (word != "u")
            FlushBytes();
        Word(word, hasParam, param);
    }

    void ControlSymbol(char c)
    {
        if (m_stack.empty())
            throw ERtfError(QStringLiteral("Control symbol outside the rich-text group"));
        switch (c) {
        case '\'': {
            if (m_pos + 2 > m_in.size())
                throw ERtfError(QStringLiteral("Rich text ends inside a byte escape"));
            bool ok = false;
            const int b = m_in.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (!ok)
                throw ERtfError(QStringLiteral("Invalid byte escape in rich text"));
            // A byte escape counts as one fallback character, just like a plain byte.
            if (m_skipNext > 0) {
                --m_skipNext;
                return;
            }
            // Only collected here, as the byte may be the first part of a longer character;
            // FlushBytes decodes it.
            m_bytes.append(char(b));
            return;
        }
        case '*':
            FlushBytes();
            // Remembered for the next control word, which takes the mark back in Word.
            m_starred = true;
            return;
        case '\\':
        case '{':
        case '}':
            FlushBytes();
            Character(QString(QChar(char16_t(c))));
            return;
        case '~':
            FlushBytes();
            Character(QString(QChar(0x00A0)));
            return;
        case '_':
            FlushBytes();
            Character(QString(QChar(0x2011)));
            return;
        case '\r':
        case '\n':
            // A backslash before a line break has the same effect as \par.
            FlushBytes();
            Paragraph();
            return;
        default:
            FlushBytes();
            return; // \- optional hyphen and other symbols: nothing to show
        }
    }

    // Handles the words that change the destination first, then reads the others according to the
    // current destination. The order matters: known destinations such as \fldinst are recognised
    // even behind \*, and only what is left over falls to the rule for starred words.
    void Word(const QByteArray &w, bool hasParam, int param)
    {
        GroupState &s = State();
        const bool starred = std::exchange(m_starred, false);
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            // A new table starts with an invalid pending colour, so an empty first entry is stored
            // as invalid and means the automatic colour.
            m_colours.clear();
            m_pendingColour = QColor();
        } else if (w == "field") {
            s.inField = true;
        } else if (w == "fldinst") {
            s.dest = Dest::FieldInst;
        } else if (w == "fldrslt") {
            s.dest = Dest::FieldResult;
            // The target was found when the instruction group closed, so the instruction has to
            // precede the result. Nested groups get the link by copying the state.
            s.href = m_fieldHref;
        } else if (w == "pntext" || w == "stylesheet" || w == "info" || w == "pict" || w == "object" ||
                   w == "listtable" || w == "listoverridetable" || w == "header" || w == "footer" ||
                   w == "xmlnstbl" || w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
                   w == "generator" || w == "rsidtbl" || w == "datastore" || w == "pn") {
            if (w == "pn")
                m_inPn = true;
            s.dest = Dest::Skip;
        } else if (starred && s.dest != Dest::FieldInst) {
            // \* marks a destination that a reader may ignore if it does not know it, so the whole
            // group is dropped. Inside a field instruction the text is kept.
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::FontTable) {
            if (w == "f") {
                // Starts a table entry; the \fcharset and the name that follow belong to this
                // index until the next \f.
                m_fontIndex = param;
                m_fontName.clear();
                m_fonts[param] = FontEntry{};
            } else if (w == "fcharset") {
                m_fonts[m_fontIndex].charset = param;
            }
        } else if (s.dest == Dest::ColorTable) {
            // The first colour word turns the pending entry into valid black, so components not
            // given count as 0. In {\colortbl ;\red255;} entry 0 stays invalid and entry 1 is pure
            // red.
            if (!m_pendingColour.isValid())
                m_pendingColour = QColor(0, 0, 0);
            if (w == "red")
                m_pendingColour.setRed(qBound(0, param, 255));
            else if (w == "green")
                m_pendingColour.setGreen(qBound(0, param, 255));
            else if (w == "blue")
                m_pendingColour.setBlue(qBound(0, param, 255));
        } else if (s.dest == Dest::Skip) {
            // The bullet setting sits inside the \pn group, whose text is dropped, so the word has
            // to be picked up here.
            if (m_inPn && w == "pnlvlblt")
                m_bulletPending = true;
        } else {
            TextWord(s, w, hasParam, param);
        }
    }

    void TextWord(GroupState &s, const QByteArray &w, bool hasParam, int param)
    {
        // A switch such as \b is on without a number or with a nonzero one; \b0 turns it off.
        const bool on = !hasParam || param != 0;
        if (w == "ansicpg") {
            m_codePage = param;
        } else if (w == "deff") {
            m_defaultFont = param;
        } else if (w == "par") {
            Paragraph();
        } else if (w == "line") {
            Character(QString(QChar::LineSeparator));
        } else if (w == "tab") {
            Character(QStringLiteral("\t"));
        } else if (w == "bullet") {
            Character(QString(QChar(0x2022)));
        } else if (w == "emdash") {
            Character(QString(QChar(0x2014)));
        } else if (w == "endash") {
            Character(QString(QChar(0x2013)));
        } else if (w == "lquote") {
            Character(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            Character(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            Character(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            Character(QString(QChar(0x201D)));
        } else if (w == "u") {
            FlushBytes();
            // The number is a signed 16-bit value: -3913 stands for 65536 - 3913 = 61623, which is
            // U+F0B7. A character beyond U+FFFF arrives as two escapes, one for each surrogate.
            Character(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            m_skipNext = s.ucSkip;
        } else if (w == "uc") {
            s.ucSkip = qMax(0, param);
        } else if (w == "b") {
            s.bold = on;
        } else if (w == "i") {
            s.italic = on;
        } else if (w == "ul") {
            s.underline = on;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "cf") {
            s.colour = param;
        } else if (w == "f") {
            s.font = param;
        } else if (w == "fs") {
            s.halfPoints = param;
        } else if (w == "plain") {
            s.bold = s.italic = s.underline = false;
            s.colour = 0;
            s.font = -1;
            s.halfPoints = 0;
        } else if (w == "pard") {
            s.bulletPara = false;
            // The bullet setting is not part of the group state. One \pnlvlblt therefore covers
            // the following paragraphs too, until a \pard ends it.
            m_bulletPending = false;
        } else if (w == "pnlvlblt") {
            m_bulletPending = true;
        }
    }

    void Paragraph()
    {
        // A paragraph mark inside a table, an instruction or a skipped group must not split the
        // visible text.
        if (m_stack.back().dest != Dest::Text && m_stack.back().dest != Dest::FieldResult)
            return;
        // Marks the paragraph being ended, so that an empty list item, for which Character was not
        // called, keeps its bullet too.
        m_paras.back().bullet = m_paras.back().bullet || m_bulletPending;
        m_paras.emplace_back();
        m_endsWithPar = true;
    }

    void Character(const QString &text)
    {
        if (text.isEmpty())
            return;
        GroupState &s = State();
        switch (s.dest) {
        case Dest::Skip:
        case Dest::ColorTable:
            // A semicolon closes a colour entry. Entries are stored in order, which makes their
            // position the number that \cf refers to.
            if (s.dest == Dest::ColorTable && text.contains(u';')) {
                m_colours.push_back(m_pendingColour);
                m_pendingColour = QColor();
            }
            return;
        case Dest::FontTable: {
            for (QChar ch : text) {
                if (ch == u';') {
                    // The semicolon ends the font's name; the characters before it may have
                    // arrived in several calls.
                    m_fonts[m_fontIndex].name = m_fontName.trimmed();
                    m_fontName.clear();
                } else {
                    m_fontName.append(ch);
                }
            }
            return;
        }
        case Dest::FieldInst:
            m_fieldInstruction += text;
            return;
        case Dest::Text:
        case Dest::FieldResult:
            break;
        }
        m_endsWithPar = false;
        if (m_bulletPending)
            m_paras.back().bullet = true;
        // The format is built from nothing for each piece of text, and properties not set in the
        // state stay absent, so the document's defaults apply to them.
        QTextCharFormat f;
        if (s.bold)
            f.setFontWeight(QFont::Bold);
        if (s.italic)
            f.setFontItalic(true);
        if (s.underline)
            f.setFontUnderline(true);
        // Index 0, an index past the table and an invalid entry leave the text in the automatic
        // colour.
        if (s.colour > 0 && s.colour < int(m_colours.size()) && m_colours[s.colour].isValid())
            f.setForeground(m_colours[s.colour]);
        const int font = s.font < 0 ? m_defaultFont : s.font;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.cend() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        // Sizes count half points: 17 is 8.5 points.
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        if (s.dest == Dest::FieldResult && !s.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.href);
        }
        auto &runs = m_paras.back().runs;
        // Text arrives mostly one character at a time, so equal formats are joined here to keep
        // runs long.
        if (!runs.empty() && runs.back().format == f)
            runs.back().text += text;
        else
            runs.push_back({text, f});
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_stack;
    std::vector<Para> m_paras;
    QByteArray m_bytes;
    QHash<int, FontEntry> m_fonts;
    int m_fontIndex = 0;
    QString m_fontName;
    std::vector<QColor> m_colours;
    QColor m_pendingColour;
    QString m_fieldInstruction;
    QString m_fieldHref;
    int m_codePage = 1252;
    int m_defaultFont = 0;
    int m_skipNext = 0;
    bool m_starred = false;
    bool m_inPn = false;
    bool m_bulletPending = false;
    bool m_closed = false;
    // True while no text has followed the last paragraph mark; Parse uses it to recognise the
    // empty paragraph left by a final \par.
    bool m_endsWithPar = false;
};

// Writes text characters with RTF escapes.
void AppendEscaped(QByteArray &out, QStringView text)
{
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (const int b = EncodeCp1252(u); b >= 0x80) {
            out += "\\'";
            out += QByteArray::number(b, 16).rightJustified(2, '0');
        } else if (u < 0x20) {
            // other control characters are not part of the text
        } else {
            out += "\\u";
            out += QByteArray::number(int(qint16(u)));
            out += '?';
        }
    }
}

// The first family of the list, or an empty string, which WriteRtf takes as the document's default
// font.
QString FontFamily(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

int SystemAnsiCodePage()
{
    return g_ansiCodePage;
}
// Sets the code page for the lifetime of the object and remembers the one before. Nested scopes
// have to end in reverse order, or an outer value would be restored too early.
TSystemAnsiCodePageScope::TSystemAnsiCodePageScope(int codePage)
    : m_previous(std::exchange(g_ansiCodePage, codePage))
{
}

TSystemAnsiCodePageScope::~TSystemAnsiCodePageScope()
{
    g_ansiCodePage = m_previous;
}

// Converts bytes in one call with no state carried over, so a multi-byte character must be
// complete in the array. Code page 0 is treated as 1252, and so is a page for which Qt offers no
// decoder.
QString DecodeAnsi(const QByteArray &bytes, int codePage)
{
    if (codePage == 1252 || codePage == 0)
        return DecodeCp1252(bytes);
    if (codePage == 28591)
        return QString::fromLatin1(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    // Converters go by different names: 1251 is asked for as windows-1251 and then as CP1251.
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QByteArray("CP" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid())
        return DecodeCp1252(bytes);
    return decoder.decode(bytes);
}

void ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    RtfReader reader(rtf);
    // Parsing is finished before the document is cleared, so text that cannot be read throws and
    // leaves the old content in place.
    std::vector<Para> paras = reader.Parse();
    document.clear();
    if (const QString family = reader.DefaultFontName(); !family.isEmpty()) {
        // Only the family is replaced; the size and other settings of the default font remain.
        QFont font = document.defaultFont();
        font.setFamily(family);
        document.setDefaultFont(font);
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextList *list = nullptr;
    for (std::size_t i = 0; i < paras.size(); ++i) {
        // A cleared document already has one block, which takes the first paragraph. The empty
        // formats keep a new block from inheriting those of the block before it.
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // Consecutive bullet paragraphs share one list. A plain paragraph resets the pointer, so
        // bullets after it start a new list.
        if (paras[i].bullet) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const Run &run : paras[i].runs)
            cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
}

QByteArray WriteRtf(const QTextDocument &document)
{
    // Tables first: every font family and colour the text uses.
    QStringList fonts{document.defaultFont().family()};
    QList<QColor> colours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FontFamily(f);
            if (!family.isEmpty() && !fonts.contains(family))
                fonts.append(family);
            // Links are left out of the colour table under the same condition as in the second
            // pass, so each colour looked up there is found.
            if (!f.isAnchor() && f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colours.contains(c))
                    colours.append(c);
            }
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}\r\n";
    if (!colours.isEmpty()) {
        // The leading semicolon is the automatic colour at index 0, so the collected colours count
        // from 1.
        out += "{\\colortbl ;";
        for (const QColor &c : colours)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                   "\\blue" + QByteArray::number(c.blue()) + ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1\\pard";

    // These variables hold the format last written. They live outside the block loop because \par
    // and \pard do not reset character formatting.
    bool bold = false, italic = false, underline = false, bullet = false;
    int colour = 0, font = 0;
    // Half points, rounded: a default size of 8.25 points gives 16.5 and is written as \fs17.
    int halfPoints = qRound(document.defaultFont().pointSizeF() * 2);
    out += "\\f0\\fs" + QByteArray::number(halfPoints) + ' ';
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool isBullet = block.textList() != nullptr;
        if (isBullet != bullet) {
            // Written only where a list starts or ends. The reader lets the bullet setting run on
            // until \pard, so the items in between need no setting of their own.
            out +=
                isBullet ? "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 " : "\\pard ";
            bullet = isBullet;
        }
        // Spelled-out bullet for programs that do not know \pn. RtfReader skips this group, so the
        // bullet does not turn into text.
        if (isBullet)
            out += "{\\pntext\\'b7\\tab}";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QByteArray words;
            const bool b = f.fontWeight() >= QFont::Bold;
            if (b != bold)
                words += b ? "\\b" : "\\b0";
            if (f.fontItalic() != italic)
                words += f.fontItalic() ? "\\i" : "\\i0";
            const bool ul = f.fontUnderline() && !f.isAnchor();
            if (ul != underline)
                words += ul ? "\\ul" : "\\ulnone";
            // links are drawn blue and underlined by the control; the field carries them
            const int c = !f.isAnchor() && f.hasProperty(QTextFormat::ForegroundBrush)
                              ? int(colours.indexOf(f.foreground().color())) + 1
                              : 0;
            if (c != colour)
                words += "\\cf" + QByteArray::number(c);
            const QString family = FontFamily(f);
            const int fi = family.isEmpty() ? 0 : int(fonts.indexOf(family));
            if (fi != font)
                words += "\\f" + QByteArray::number(fi);
            // Text without a size of its own counts as having the default size, so \fs is also
            // written on the way back from a differently sized run.
            const int hp = f.hasProperty(QTextFormat::FontPointSize)
                               ? qRound(f.fontPointSize() * 2)
                               : qRound(document.defaultFont().pointSizeF() * 2);
            if (hp != halfPoints)
                words += "\\fs" + QByteArray::number(hp);
            bold = b;
            italic = f.fontItalic();
            underline = ul;
            colour = c;
            font = fi;
            halfPoints = hp;
            // The space ends the last control word; without it, letters or digits of the text
            // could be read as part of that word.
            if (!words.isEmpty())
                out += words + ' ';
            // The instruction group comes before the result because the reader needs the target
            // when it reaches \fldrslt. An anchor without a target is written as plain text.
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                AppendEscaped(out, f.anchorHref());
                out += "\"}}{\\fldrslt{";
                AppendEscaped(out, fragment.text());
                out += "}}}";
            } else {
                AppendEscaped(out, fragment.text());
            }
        }
        if (block.next().isValid())
            out += "\\par\r\n";
    }
    // Together with the marks between blocks this gives each block one \par. The reader drops the
    // empty paragraph that follows the last one, so the number of paragraphs survives a round
    // trip.
    out += "\\par\r\n}\r\n";
    return out;
}
