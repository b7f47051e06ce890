/*
 * Keeps an INI text as a list of lines with an index of sections and keys laid over it, so that a
 * change touches just the lines it concerns and the others go back with the bytes they came in
 * with. The constructor loads the file, read() cuts it into lines and parse() builds the index,
 * whose sections and entries hold iterators into the list. Reads go through the index alone;
 * writes and erasures must alter line and index together, or the two drift apart. Nothing reaches
 * the disk before UpdateFile(), which UpdateLocked() wraps in a lock and a fresh read for files
 * that several sessions share.
 */
#include "platform/base/IniFile.h"

#include "platform/base/SysUtils.h"

#include "platform/base/SafeFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <cerrno>

namespace
{

// Section and key names are looked up in this form, so "Port" and "PORT" are one key. The spelling
// found in the file is kept beside it for listing.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

QString unquote(QString value)
{
    value = value.trimmed();
    // Two characters at least, or a value that is a lone quote would count as both ends of a pair.
    // One pair comes off and no more: ""a"" gives "a" with its quotes still on.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A value the reader would trim or unquote goes inside a pair of quotes, which the reader takes off
// again; every other value is written as it is, as before.
QString storedValue(const QString &value)
{
    // An empty value reads back as empty without quotes, and front() and back() below need at
    // least one character.
    if (value.isEmpty())
        return value;
    const auto altered = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\''; };
    return altered(value.front()) || altered(value.back()) ? u'"' + value + u'"' : value;
}

// The line as the reader sees it: a CR left by a last line without LF is not part of it.
QString lineText(const QString &text)
{
    return text.endsWith(u'\r') ? text.chopped(1) : text;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The section a header line names.
QString headerName(const QString &trimmed)
{
    const qsizetype close = trimmed.indexOf(u']');
    // For "[Net] x" the bracket is at 4, so mid(1, 3) gives "Net" and the rest is ignored. Without
    // a closing bracket the length is -1, which takes the whole rest of the line.
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

} // namespace

// A file that does not exist is no error: the object starts without lines, and UpdateFile() can
// create the file later.
TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)), m_lines(std::make_unique<LineList>())
{
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(m_fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // readAll() returns what it got even when reading breaks off. Without this check a partial
    // file would be parsed, and a later save would write the shortened content back.
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_fileName, file.errorString()));
    read(data);
}

// Moving hands over the pointer to the line list, so the list stays where it is and the iterators
// in the sections remain valid. The object moved from has no list any more and must not be read or
// written until it is assigned again.
TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile &&) noexcept = default;
TIniFile &TIniFile::operator=(TIniFile &&) noexcept = default;

void TIniFile::read(const QByteArray &input)
{
    QByteArrayView data(input);
    m_bom.clear();
    // The mark is taken off before the lines are cut, or it would stand before the "[" of a header
    // on the first line and hide that section. bytes() puts it back.
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = QByteArray("\xEF\xBB\xBF");
        data = data.sliced(3);
    }
    // The whole input is decoded once just to learn whether it is valid UTF-8. Stateless makes a
    // sequence cut off at the end count as an error too, instead of being held over for a next
    // call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = decoder.decode(data);
    m_notText = decoder.hasError();
    m_lines->clear();
    // Stands for input without a single line end; otherwise the first line end found decides what
    // added lines get. Lines read from the file keep their own, so mixed ends survive.
    m_lineEnd = QByteArray("\r\n");
    bool endSeen = false;
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype lf = data.indexOf('\n', from);
        Line line;
        QByteArrayView content = data.sliced(from, (lf < 0 ? data.size() : lf) - from);
        if (lf >= 0) {
            const bool crlf = content.endsWith('\r');
            if (crlf)
                content.chop(1);
            line.end = crlf ? QByteArray("\r\n") : QByteArray("\n");
            if (!endSeen)
                m_lineEnd = line.end;
            endSeen = true;
        }
        line.raw = content.toByteArray();
        // Latin-1 maps each byte to one character and back, so text that is not UTF-8 still parses
        // and its edited lines can be encoded without loss. One encoding holds for the whole file,
        // not line by line.
        line.text = m_notText ? QString::fromLatin1(line.raw) : QString::fromUtf8(line.raw);
        m_lines->push_back(std::move(line));
        from = lf < 0 ? data.size() : lf + 1;
    }
    parse();
}

// Sections that appear more than once are merged. With [A] x=1, [B] y=2, [a] x=3 z=4, section A
// reads x=1 and z=4; the line x=3 is remembered as a shadow of x. insertAfter stays at x=1,
// because it follows the first appearance only, and new keys of A go there.
void TIniFile::parse()
{
    m_sections.clear();
    m_sectionIndex.clear();
    int current = -1;
    bool firstAppearance = false;
    for (LineAt it = m_lines->begin(); it != m_lines->end(); ++it) {
        const QString line = lineText(it->text);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            it->header = true;
            const QString name = headerName(trimmed);
            const QString key = folded(name);
            current = m_sectionIndex.value(key, -1);
            firstAppearance = current < 0;
            if (firstAppearance) {
                current = int(m_sections.size());
                m_sectionIndex.insert(key, current);
                Section s;
                s.name = name;
                s.insertAfter = it;
                m_sections.push_back(std::move(s));
            }
            m_sections[current].headers.push_back(it);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header and lines without "=" get no entry, but they stay in the
        // list and are written back.
        if (current < 0 || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        Section &s = m_sections[current];
        const QString foldedKey = folded(key);
        if (const auto at = s.index.constFind(foldedKey); at != s.index.cend()) {
            s.entries[*at].shadows.push_back(it); // the first line of a key wins, as the host reads it
        } else {
            s.index.insert(foldedKey, int(s.entries.size()));
            // The split is at the first "=", so "a=b=c" is key "a" with value "b=c". A ";" after
            // the value is part of the value.
            s.entries.push_back({key, unquote(line.mid(eq + 1)), it, {}, true});
        }
        if (firstAppearance)
            s.insertAfter = it;
    }
}

// Goes through read(), so the line list and the index are rebuilt and pointers or iterators taken
// before are no longer valid. toUtf8() yields valid UTF-8, so a file that was not text becomes
// UTF-8 from here on and UpdateFile() accepts it.
void TIniFile::SetText(const QString &text)
{
    QByteArray data = text.toUtf8();
    read(data);
    m_notText = false;
    m_changed = true;
}

QString TIniFile::Text() const
{
    QString out;
    for (const Line &line : *m_lines)
        if (!line.hidden)
            out += line.text + QLatin1StringView(line.end);
    return out;
}

QByteArray TIniFile::encoded(const QString &text) const
{
    // Must mirror the choice read() made for the line texts, or edited lines would end up in
    // another encoding than the untouched ones beside them.
    return m_notText ? text.toLatin1() : text.toUtf8();
}

QByteArray TIniFile::bytes() const
{
    QByteArray out = m_bom;
    for (const Line &line : *m_lines)
        if (!line.hidden)
            out += (line.kept ? line.raw : encoded(line.text)) + line.end;
    return out;
}

void TIniFile::UpdateFile() const
{
    // Checked before anything is written, so a refused file stays as it was on the disk.
    if (m_notText && !m_rewriteAllowed)
        throw EInOutError(NotTextMessage(m_fileName));
    if (const QString error = SaveFileSafely(m_fileName, bytes()); !error.isEmpty())
        throw EInOutError(error);
}

QString TIniFile::NotTextMessage(const QString &fileName)
{
    return QStringLiteral("The file \"%1\" could not be read as text (it is not UTF-8). It is left as it is.")
        .arg(fileName);
}

// The change can run twice: on a trial copy without the lock, then on the file as read under the
// lock, which may differ by then. It must therefore work from the TIniFile it is given and have no
// other effects that may not be repeated. Returns false when nothing was written.
bool TIniFile::UpdateLocked(const QString &fileName, const std::function<void(TIniFile &)> &change)
{
    if (QFileInfo::exists(fileName)) {
        // A change that leaves the file as it is takes no lock: a folder this user may not write still
        // reads.
        TIniFile before(fileName);
        change(before);
        if (!before.Changed())
            return false;
    }
    // The lock is a file beside the target, so it holds off only writers that take the same lock.
    // The destructor releases it on return and on an exception, after UpdateFile() has finished.
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            throw EInOutError(QStringLiteral("The file \"%1\" is being written by another session (its lock "
                                             "file \"%1.lock\" is held). Nothing was written.")
                                  .arg(fileName));
        case QLockFile::PermissionError:
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". Its lock file cannot be created: the "
                                             "folder may not be written (%2).")
                                  .arg(fileName, qt_error_string(EACCES)));
        default:
            throw EInOutError(
                QStringLiteral("Cannot write file \"%1\". Its lock file cannot be created.").arg(fileName));
        }
    }
    TIniFile ini(fileName); // as it is now, with what other sessions wrote since
    change(ini);
    if (!ini.Changed())
        return false;
    ini.UpdateFile();
    return true;
}

const TIniFile::Section *TIniFile::findSection(const QString &section) const
{
    const int at = m_sectionIndex.value(folded(section), -1);
    // An erased section stays in the index to keep its place in the file, so finding it there is
    // not enough: it must also be live.
    return at >= 0 && m_sections[at].live ? &m_sections[at] : nullptr;
}

TIniFile::Section *TIniFile::findSection(const QString &section)
{
    return const_cast<Section *>(std::as_const(*this).findSection(section));
}

const TIniFile::Entry *TIniFile::findEntry(const Section &s, const QString &key)
{
    const auto at = s.index.constFind(folded(key));
    // The index holds positions in entries, and DeleteKey() takes a key out of it, so a dead entry
    // is not found here.
    return at == s.index.cend() ? nullptr : &s.entries[*at];
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    // The default stands for a missing key only; a key with nothing after the "=" gives an empty
    // string.
    return e ? e->value : def;
}

// An empty value, one that is not a number and one that does not fit an int all give the default.
// "0x1F" reads as 31.
int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    bool ok = false;
    const int value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok);
    return ok ? value : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any number other than 0 is true. A word such as "true" is not a number and gives the
    // default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Looks at these four characters only. A name with blanks at its ends, or an empty one, passes
// here, yet WriteString() may still turn it down.
bool IsIniWritableName(const QString &name)
{
    for (const QChar c : name)
        if (c == u'\r' || c == u'\n' || c == u'[' || c == u']')
            return false;
    return true;
}

namespace
{
bool holdsAny(const QString &text, QStringView characters)
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return characters.contains(c); });
}
} // namespace

bool IsIniWritableSection(const QString &section)
{
    // The reader ends a section name at the first "]" and trims it, so a name with either would
    // come back as a different section.
    return !holdsAny(section, u"\r\n]") && section.trimmed().size() == section.size();
}

bool IsIniWritableKey(const QString &key)
{
    // Each condition matches a step of parse(): it skips empty keys, splits at the first "=",
    // trims the key, and takes a line starting with "[" for a header and one starting with ";" for
    // a comment.
    return !key.isEmpty() && !holdsAny(key, u"\r\n=") && key.trimmed().size() == key.size() &&
           !key.startsWith(u'[') && !key.startsWith(u';');
}

bool IsIniWritableValue(const QString &value)
{
    // A break would end the line early, and the rest would be parsed as a line of its own: "1"
    // followed by a break and "[X]" would open a section.
    return !value.contains(u'\r') && !value.contains(u'\n');
}

void TIniFile::checkEncodable(const QString &what, const QString &text) const
{
    if (!m_notText)
        return;
    // Latin-1 ends at U+00FF, and toLatin1() would replace what lies beyond without a sign. U+0141
    // is refused and named as "U+0141", the padding filling up the three hex digits.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw EInOutError(
                QStringLiteral("%1 holds the character U+%2, which the file \"%3\" cannot hold: it "
                               "is not UTF-8 and keeps its own 8-bit encoding (Latin-1).")
                    .arg(what, QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'),
                         m_fileName));
}

TIniFile::LineAt TIniFile::insertLine(LineAt after, const QString &text)
{
    if (after->end.isEmpty())
        after->end = m_lineEnd; // a last line without a line end gets one before the new line
    Line line;
    line.text = text;
    line.end = m_lineEnd;
    // The new line has no raw bytes, so bytes() has to encode its text.
    line.kept = false;
    m_changed = true;
    return m_lines->insert(std::next(after), std::move(line));
}

void TIniFile::eraseLine(Section &s, LineAt line)
{
    // insertAfter must not point at an erased line. The line before exists, as a key line has at
    // least the header of its section above it.
    if (s.insertAfter == line)
        s.insertAfter = std::prev(line);
    m_lines->erase(line);
    m_changed = true;
}

// Returns the section ready to take keys: the live one as it is, an erased one brought back, or a
// new one at the end. For "[A] x=1" without a final line end, adding B gives that line an end,
// then a blank line, "[B]" and another blank line.
TIniFile::Section &TIniFile::sectionToWrite(const QString &section)
{
    const QString key = folded(section);
    int at = m_sectionIndex.value(key, -1);
    if (at >= 0 && m_sections[at].live)
        return m_sections[at];
    m_changed = true;
    if (at >= 0) {
        // Written again after an erase: in the place the section had.
        Section &s = m_sections[at];
        Line &header = *s.headers.front();
        header.hidden = false;
        // A header that already names the section in this spelling keeps its bytes, so "[ Net ]"
        // stays for "Net". Another spelling is written anew.
        if (!header.kept || headerName(lineText(header.text).trimmed()) != section) {
            header.text = u'[' + section + u']';
            header.kept = false;
        }
        s.name = section;
        s.live = true;
        s.insertAfter = s.headers.front();
        return s;
    }
    // A new section at the end, after a blank line, with a blank line after it.
    auto last = m_lines->end();
    // Whether a blank line is needed depends on the last line that will be written, so hidden ones
    // are passed over. A reverse iterator's base() is one past its element, hence the prev().
    for (auto it = m_lines->rbegin(); it != m_lines->rend(); ++it)
        if (!it->hidden) {
            last = std::prev(it.base());
            break;
        }
    if (last == m_lines->end()) {
        m_lines->push_back(Line{QString(), QByteArray(), m_lineEnd, false});
        last = std::prev(m_lines->end());
        last->hidden = true; // the place to start from in an empty file
    } else if (!isBlank(last->text)) {
        last = insertLine(last, QString());
    }
    const LineAt header = insertLine(last, u'[' + section + u']');
    // EraseSection() stops at this flag. Without it, erasing the section above would run on and
    // take the keys of this one too.
    header->header = true;
    insertLine(header, QString());
    at = int(m_sections.size());
    m_sectionIndex.insert(key, at);
    Section s;
    s.name = section;
    s.headers.push_back(header);
    // New keys go right after the header, ahead of the blank line just added.
    s.insertAfter = header;
    m_sections.push_back(std::move(s));
    return m_sections.back();
}

// All checks come before sectionToWrite(), so a refused name or value leaves the lines and the
// index unchanged, without an empty section left behind.
void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const auto shown = [](QString text) { return text.replace(u'\r', u' ').replace(u'\n', u' '); };
    if (!IsIniWritableSection(section))
        throw EInOutError(QStringLiteral("The section name \"%1\" cannot be stored in \"%2\".")
                              .arg(shown(section), m_fileName));
    if (!IsIniWritableKey(key))
        throw EInOutError(QStringLiteral("The key \"%1\" of section \"%2\" cannot be stored in \"%3\".")
                              .arg(shown(key), section, m_fileName));
    if (!IsIniWritableValue(value))
        throw EInOutError(
            QStringLiteral("The value of key \"%1\" in section \"%2\" holds a line break and cannot be "
                           "stored in \"%3\".")
                .arg(key, section, m_fileName));
    checkEncodable(QStringLiteral("The section name \"%1\"").arg(section), section);
    checkEncodable(QStringLiteral("The key \"%1\"").arg(key), key);
    checkEncodable(QStringLiteral("The value of key \"%1\" in section \"%2\"").arg(key, section), value);
    Section &s = sectionToWrite(section);
    if (const auto at = s.index.constFind(folded(key)); at != s.index.cend()) {
        Entry &e = s.entries[*at];
        if (e.value == value)
            return; // its line stays as it is
        const QString line = lineText(e.line->text);
        // Keeps the indentation and the spelling of the key, up to the "=": "  Port = 80" set to
        // 90 becomes "  Port =90". Shadow lines stay as they are, since the first line is the one
        // read.
        e.line->text = line.left(line.indexOf(u'=') + 1) + storedValue(value);
        e.line->kept = false;
        e.value = value;
        m_changed = true;
        return;
    }
    // insertAfter moves on to the new line, so keys written one after the other appear in that
    // order.
    s.insertAfter = insertLine(s.insertAfter, key + u'=' + storedValue(value));
    s.index.insert(folded(key), int(s.entries.size()));
    s.entries.push_back({key, value, s.insertAfter, {}, true});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        if (s.live)
            names << s.name;
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.live)
                keys << e.key;
    return keys;
}

// Removes the keys of every appearance of the section. With [A], x=1, ;n, y=2, a blank line and
// ;about B, the lines x=1 to y=2 go, the comment between them included, and the last two stay.
void TIniFile::EraseSection(const QString &section)
{
    Section *s = findSection(section);
    if (!s)
        return;
    m_changed = true;
    for (size_t h = 0; h < s->headers.size(); ++h) {
        const LineAt header = s->headers[h];
        // The lines through the last key of this appearance; what follows it (blank lines, a comment
        // about the next section) stays.
        LineAt lastKey = header;
        for (LineAt it = std::next(header); it != m_lines->end() && !it->header; ++it) {
            const QString trimmed = lineText(it->text).trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && trimmed.contains(u'='))
                lastKey = it;
        }
        if (lastKey != header)
            m_lines->erase(std::next(header), std::next(lastKey));
        if (h == 0)
            header->hidden = true; // the place a section written again under this name takes
        else
            m_lines->erase(header);
    }
    // The other headers and the key lines are gone from the list, so the iterators to them have to
    // go as well. The section itself keeps its position and its hidden first header, from which
    // sectionToWrite() revives it.
    s->headers.resize(1);
    s->entries.clear();
    s->index.clear();
    s->insertAfter = s->headers.front();
    s->live = false;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const auto at = s->index.constFind(folded(key));
    if (at == s->index.cend())
        return;
    Entry &e = s->entries[*at];
    // The shadows must go too: with x=1 and a later x=3, removing only the first line would make x
    // read as 3 the next time the file is loaded.
    for (const LineAt shadow : e.shadows)
        eraseLine(*s, shadow);
    eraseLine(*s, e.line);
    e.shadows.clear();
    // The entry is marked and not removed, because the index holds positions and removing it would
    // shift those of the keys after it. Writing the key again appends a new entry.
    e.live = false;
    s->index.erase(at);
}
