/*
 * Keeps the criteria of a column filter and turns them into text and back. Writing goes from the
 * list through WriteCriteria, which packs the criteria into bytes, to WriteFilter, which wraps
 * those bytes as hexadecimal in a small object text. Reading runs the other way: ReadFilter checks
 * the wrapper and hands the bytes to ReadCriteria, which touches the list only once all of them
 * have parsed. The number of criteria is not part of the text, so the caller has to keep it and
 * pass it back in.
 */
#include "treelist/filter/QelTreeFilter.h"

#include "treelist/QelTreeList.h"

#include <QtEndian>

void TQelTreeFilter::SetActive(bool value)
{
    if (m_active == value)
        return;
    m_active = value;
    if (m_owner)
        m_owner->update();
}

void TQelTreeFilter::SetCaseInsensitive(bool value)
{
    // Unlike SetActive there is no early return, so setting the same value again still brings the
    // owner's FilterValues into line.
    m_caseInsensitive = value;
    if (m_owner)
        m_owner->FilterValues.CaseInsensitive = value;
}

// "Ab" and "AB" are two entries in Values but one in m_match, whose insert ignores the second.
void TPQelTreeFilterContent::AddValue(const QString &value)
{
    // A row's empty text is "(None)"; an empty value could not be told from the end of the values.
    if (value.isEmpty() || m_exact.contains(value))
        return;
    m_exact.insert(value);
    m_match.insert(value);
    Values.append(value);
}

// Texts that FoldedEqual calls equal must give the same hash here, or Matches would miss them;
// change the two together.
size_t TPQelTreeFilterContent::FoldedHash::operator()(const QString &text) const
{
    // FNV-1a over the case-folded code points.
    size_t h = 1469598103934665603ull;
    const qsizetype n = text.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = p[i];
        // A surrogate pair is folded as one code point and ++i steps over its low half; a lone
        // surrogate is hashed as it stands.
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
            ch = QChar::surrogateToUcs4(char16_t(ch), p[++i]);
        // ASCII folds to lower case; the table lookup only for the rest.
        const char32_t folded =
            ch < 0x80 ? (ch >= u'A' && ch <= u'Z' ? ch + 32 : ch) : QChar::toCaseFolded(ch);
        h = (h ^ folded) * 1099511628211ull;
    }
    return h;
}

// m_criteria keeps a reference to this very list, so the list has to stay at the address where it
// was built.
TQelTreeFilterValues::TQelTreeFilterValues() : m_criteria(*this) {}

// Key and column must both match, the key with its letter case, so one key under columns 1 and 2
// makes two criteria.
int TQelTreeFilterValues::IndexOf(const QString &key, int columnIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].Key == key && m_entries[size_t(i)].Content->ColumnIndex == columnIndex)
            return i;
    return -1;
}

bool TQelTreeFilterValues::Add(const QString &key, const QString &text, const QStringList &values,
                               int columnIndex, const QString &columnName)
{
    if (IndexOf(key, columnIndex) >= 0)
        return false;
    auto content = std::make_unique<TPQelTreeFilterContent>();
    content->ColumnIndex = columnIndex;
    content->Text = text;
    content->ColumnName = columnName;
    // AddValue drops empty and repeated values, so Values can be shorter than the list passed in,
    // while Text is stored as given.
    for (const QString &v : values)
        content->AddValue(v);
    m_entries.push_back({key, std::move(content)});
    return true;
}

bool TQelTreeFilterValues::Remove(const QString &key, int columnIndex)
{
    const int i = IndexOf(key, columnIndex);
    if (i < 0)
        return false;
    RemoveAt(i);
    return true;
}

// i must lie in 0 to Count() - 1, as nothing checks it. The entry's Content is destroyed and later
// entries move down by one, so a loop that removes several should run from the end.
void TQelTreeFilterValues::RemoveAt(int i)
{
    m_entries.erase(m_entries.begin() + i);
}

namespace
{

const QByteArray CrLf("\r\n");
// Stands for a CR LF inside a value, which would otherwise end it; UTF-8 text never holds this byte.
const QByteArray LineBreakByte("\xFF");

// The prefix counts UTF-8 bytes, not characters. Because the length is known, the text itself may
// hold CR LF.
void putItem(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    char len[4];
    qToLittleEndian<qint32>(qint32(bytes.size()), len);
    out.append(len, 4);
    out.append(bytes);
}

// One length-prefixed item at pos; false when the length is negative or runs past the data.
bool takeItem(const QByteArray &data, qsizetype &pos, QString &text)
{
    if (data.size() - pos < 4)
        return false;
    const qint32 len = qFromLittleEndian<qint32>(data.constData() + pos);
    pos += 4;
    // Comparing with the bytes left, instead of adding len to pos, keeps a huge length from
    // overflowing. A length of 0 is valid and gives an empty text.
    if (len < 0 || len > data.size() - pos)
        return false;
    text = QString::fromUtf8(data.constData() + pos, len);
    pos += len;
    return true;
}

} // namespace

QByteArray TQeldxCriteria::WriteCriteria() const
{
    QByteArray out;
    for (int i = 0; i < m_list.Count(); ++i) {
        const auto &e = m_list.At(i);
        putItem(out, e.Key);
        putItem(out, e.Content->Text);
        putItem(out, e.Content->ColumnName);
        putItem(out, QString::number(e.Content->ColumnIndex));
        for (const QString &v : e.Content->Values) {
            QByteArray bytes = v.toUtf8();
            // The replacement comes before the closing CR LF is added, so the only CR LF on the
            // line is the one that ends it.
            bytes.replace(CrLf, LineBreakByte);
            out.append(bytes).append(CrLf);
        }
        // With values A and B a criterion that has a successor ends as "A", CR LF, "B", CR LF, CR
        // LF. The last one goes without the extra CR LF, since the end of the data closes it.
        if (i + 1 < m_list.Count())
            out.append(CrLf);
    }
    return out;
}

bool TQeldxCriteria::ReadCriteria(const QByteArray &data, int count, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (count < 0)
        return fail(QStringLiteral("The filter names a negative number of criteria."));
    struct Record {
        QString key, text, name;
        bool indexOk = false;
        int index = 0;
        QStringList values;
    };
    // Records gather here first, so that a failure in a later one leaves the list as it was.
    std::vector<Record> records;
    qsizetype pos = 0;
    for (int r = 0; r < count; ++r) {
        if (pos >= data.size())
            return fail(QStringLiteral("The filter holds fewer criteria than it names."));
        Record rec;
        QString indexText;
        if (!takeItem(data, pos, rec.key) || !takeItem(data, pos, rec.text) ||
            !takeItem(data, pos, rec.name) || !takeItem(data, pos, indexText))
            return fail(QStringLiteral("A length in the filter data is negative or runs past its end."));
        // A bad index does not stop the reading: the record's values must still be consumed to
        // reach the next record, and the record is dropped at the end.
        rec.index = indexText.toInt(&rec.indexOk);
        // Decides how the values may end: the last record needs the end of the data, the others an
        // empty line.
        const bool last = r + 1 == count;
        for (;;) {
            if (pos >= data.size()) {
                if (!last)
                    return fail(QStringLiteral("The filter holds fewer criteria than it names."));
                break;
            }
            const qsizetype end = data.indexOf(CrLf, pos);
            if (end < 0)
                return fail(QStringLiteral("A filter value does not end its line."));
            if (end == pos) {
                if (last)
                    return fail(QStringLiteral("The filter holds an empty value."));
                pos += 2;
                break;
            }
            QByteArray bytes(data.constData() + pos, end - pos);
            // Must follow the split into lines; restoring the CR LF earlier would cut the value in
            // two.
            bytes.replace(LineBreakByte, CrLf);
            rec.values.append(QString::fromUtf8(bytes));
            pos = end + 2;
        }
        records.push_back(std::move(rec));
    }
    // Bites only for a count of 0 with data present, because the last record's loop leaves only at
    // the end of the data.
    if (pos != data.size())
        return fail(QStringLiteral("The filter holds more data than its criteria."));
    // Add's result is ignored: a criterion already listed, or repeated in the data, keeps its
    // first version and the read still succeeds.
    for (const Record &rec : records)
        if (rec.indexOk)
            m_list.Add(rec.key, rec.text, rec.values, rec.index, rec.name);
    return true;
}

namespace
{

const QString ObjectLine = QStringLiteral("object TQelFilterWrapper");
const QString PropertyStart = QStringLiteral("  QelFilter.QelFilterCriteria = {");
const QString EndLine = QStringLiteral("end");

// Below 32 bytes the digits stay on the line of the brace. From 32 on, each group of 64 digits
// gets a line of its own: 40 bytes give 80 digits, a line of 64 and one of 16.
QString hexLayout(const QByteArray &data)
{
    const QString hex = QString::fromLatin1(data.toHex().toUpper());
    if (data.size() < 32)
        return hex;
    QString out;
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += QStringLiteral("\r\n    ") + hex.mid(i, 64);
    return out;
}

} // namespace

QString TQelFilterWrapper::WriteFilter(TQelTreeFilterValues &list)
{
    const QByteArray data = list.Criteria().WriteCriteria();
    return ObjectLine + QStringLiteral("\r\n") + PropertyStart + hexLayout(data) + QStringLiteral("}\r\n") +
           EndLine + QStringLiteral("\r\n");
}

bool TQelFilterWrapper::ReadFilter(const QString &text, int count, TQelTreeFilterValues &list, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString head = ObjectLine + QStringLiteral("\r\n");
    if (!text.startsWith(head))
        return fail(QStringLiteral("The filter is not a filter object."));
    qsizetype pos = head.size();
    if (text.mid(pos, PropertyStart.size()) != PropertyStart)
        return fail(QStringLiteral("The filter object holds another property."));
    pos += PropertyStart.size();
    const qsizetype close = text.indexOf(QLatin1Char('}'), pos);
    if (close < 0)
        return fail(QStringLiteral("The filter data are not closed."));
    // Comparing the whole rest of the text also rejects a second property or anything after the
    // end line.
    if (text.mid(close) != QStringLiteral("}\r\n") + EndLine + QStringLiteral("\r\n"))
        return fail(QStringLiteral("The filter object holds more than its data."));
    QString hex = text.mid(pos, close - pos);
    hex.remove(QStringLiteral("\r\n    "));
    // QByteArray::fromHex skips invalid characters silently, so they have to be refused before it
    // runs.
    for (QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return fail(QStringLiteral("The filter data hold a character that is no hexadecimal digit."));
    if (hex.size() % 2 != 0)
        return fail(QStringLiteral("The filter data hold an odd number of digits."));
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    // Laying the bytes out again and comparing catches line breaks in the wrong place, such as 10
    // bytes spread over two lines, which the removal above would hide.
    if (text.mid(pos, close - pos) != hexLayout(data))
        return fail(QStringLiteral("The filter data are not laid out in lines of 32 bytes."));
    return list.Criteria().ReadCriteria(data, count, error);
}
