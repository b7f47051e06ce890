// CSV export of the tree list: the rows the user can see, numbered by their place in the tree,
// with their element types and the texts of the visible columns.
#include "treelist/csv/QelTreeListCsvExport.h"

#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelDecimalTexts.h"
#include "columns/typed/QelPercentColumns.h"
#include "core/Kx7DateUtils.h"
#include "core/QelElementUtils.h"
#include "platform/base/BlockWriter.h"
#include "platform/window/FileDialogs.h"
#include "platform/window/MessageBoxCodes.h"
#include "ui/controls/QelLinks.h"

#include <QDir>
#include <QFileDevice>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <condition_variable>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <thread>
#include <typeinfo>
#include <unordered_map>

namespace
{

constexpr quint16 kFolder = 64;  // pmeFOLDER
constexpr quint16 kCustom = 145; // pmeCUSTOM

QString tr_(const QString &text)
{
    return TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(text) : text;
}

QString quoted(QString text)
{
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

// What the export needs of each exported column, found once per export.
struct TQelTreeListCsvExport::TCsvExport {
    struct Column {
        TdxTreeListColumn *column;
        int index;
        enum Kind { Plain, HourSpin, Percent } kind;
        bool nameColumn;
        IQelColumnCustomDraw *customDraw;
        bool storedText = false;  // the display text is the stored text (a plain column of the base classes)
        bool hourCaption = false; // the caption names the hour unit
        // Whole-number cells written as digits straight into the line, in the column's digit form.
        bool digits = false;
        qint64 denominator = 1;
        int decimals = 0;
        char decimalSeparator = '.';
        char thousandSeparator = 0; // none
        bool hideZero = false;
        const char *suffix = "";
        bool wordsAsStored = false; // a cell beginning with an ASCII letter is its stored text
        TQelCsvFastForm fast = TQelCsvFastForm::None; // the column's fast form, when no event is set
        bool drawnAsStored = false;                   // the column's own cell drawing keeps the stored text
        bool firstLine = false;                       // ... up to its first carriage return
        // An amount written from its stored text: without the thousand separator the column drops
        // (0: none), a text equal to zeroText empty while hideZero.
        bool amount = false;
        char16_t amountDrop = 0;
        QString zeroText = {};
        // A timestamp column whose cells are written from the texts of their date and time parts.
        const QelTreeListDateTimeColumn *stamp = nullptr;
        // The cell is the stored text as it stands: no event, digit form, timestamp or amount.
        bool plain = false;
        int id = -1; // the column's slot among the node's texts
        // The cell's text is the stored text, as far as the column itself goes.
        bool writesStored() const { return storedText && (!customDraw || drawnAsStored); }
    };
    // The cell texts of a column with the fast form by stored text, as written between the quotes,
    // by the stored text; a few thousand at most, the others are worked out each time. A column
    // whose texts seldom repeat stops looking them up.
    // The slots hold a tag of the hash and the place of the entry in one arena, where each entry
    // is its key's length, its bytes' length, the key in UTF-16 and the bytes: a lookup reads a
    // small table and then one entry.
    struct Memo {
        static constexpr size_t kSlots = 4096, kProbes = 8;
        static constexpr qsizetype kLongest = 256; // longer stored texts are worked out each time
        struct Slot {
            quint32 tag = 0; // 0: free
            quint32 at = 0;
        };
        std::vector<Slot> table;
        std::vector<char> arena;
        qint64 lookups = 0, hits = 0;
        bool Useful() const { return lookups < qint64(2 * kSlots) || hits * 2 >= lookups; }
        // A quick hash of a short text, eight bytes a step (qHash without a seed is far slower).
        static size_t hash(QStringView key)
        {
            const char16_t *c = reinterpret_cast<const char16_t *>(key.data());
            qsizetype n = key.size();
            quint64 h = 0x9E3779B97F4A7C15ULL ^ quint64(n);
            const auto mix = [&h](quint64 v) {
                h = (h ^ v) * 0xBF58476D1CE4E5B9ULL;
                h ^= h >> 31;
            };
            for (; n >= 4; n -= 4, c += 4) {
                quint64 v;
                memcpy(&v, c, sizeof v);
                mix(v);
            }
            if (n > 0) {
                quint64 v = 0;
                for (qsizetype i = 0; i < n; ++i)
                    v |= quint64(c[i]) << (16 * i);
                mix(v);
            }
            return size_t(h ^ (h >> 29));
        }
        // The bytes kept for key; when there are none, free is a free slot for it (kSlots: none).
        bool find(QStringView key, quint32 &tag, size_t &free, QByteArrayView &bytes)
        {
            if (table.empty())
                table.resize(kSlots);
            ++lookups;
            free = kSlots;
            const size_t start = hash(key);
            tag = quint32(start) | 1;
            for (size_t k = 0; k < kProbes; ++k) {
                const Slot &s = table[(start + k) & (kSlots - 1)];
                if (s.tag == 0) {
                    free = (start + k) & (kSlots - 1);
                    return false;
                }
                if (s.tag != tag)
                    continue;
                const char *entry = arena.data() + s.at;
                quint32 keyLength, length;
                memcpy(&keyLength, entry, 4);
                memcpy(&length, entry + 4, 4);
                if (keyLength == quint32(key.size()) &&
                    memcmp(entry + 8, key.data(), size_t(keyLength) * 2) == 0) {
                    ++hits;
                    bytes = QByteArrayView(entry + 8 + size_t(keyLength) * 2, qsizetype(length));
                    return true;
                }
            }
            return false;
        }
    };
    std::vector<Column> columns;
    qsizetype plainCells = 0; // the columns whose cells are their stored texts as they stand
    std::vector<Memo> memos;  // by the place of the column in columns
    // The texts of a timestamp column's date parts by the day and time parts by the second, as
    // written between the quotes; none where the column shows the cell's text as it stands.
    struct StampParts {
        // The texts by key, each worked out once, and a small table of the ones last used in front.
        struct Texts {
            std::unordered_map<quint32, std::optional<QByteArray>> byKey;
            struct Recent {
                quint32 key = ~0u; // none
                const std::optional<QByteArray> *text = nullptr;
            };
            std::vector<Recent> recent;
            template <class Make> const std::optional<QByteArray> &find(quint32 key, const Make &make)
            {
                if (recent.empty())
                    recent.resize(4096);
                Recent &r = recent[(key * 2654435761u) >> 20];
                if (r.key == key)
                    return *r.text;
                auto at = byKey.find(key);
                if (at == byKey.end())
                    at = byKey.emplace(key, make()).first;
                r = {key, &at->second}; // an element of the map stays where it is
                return at->second;
            }
        };
        Texts dates, times;
    };
    std::vector<StampParts> stamps; // by the place of the column in columns
    // The cell-drawing step's own values of the fast forms (the export takes only the text).
    QColor fastColour, fastFontColour;
    QFont fastFont;
    Qt::Alignment fastAlignment;
    std::vector<std::pair<quint16, QByteArray>> typeCaptions; // guarded, in UTF-8; a few kinds
    const std::type_info *nodeDataType = nullptr; // a node data class that is exactly TQelNodeData
    QByteArray separator, cellStart;              // S, and S with the opening quote
    QImage image{1, 1, QImage::Format_ARGB32};
    QPainter painter{&image};
    bool failed = false;
    // Lines gathered in one UTF-8 buffer of a fixed size, written in blocks; every write is checked
    // for its full length, since a buffered file may take a short write for a full one.
    static constexpr qsizetype kBlock = 1 << 16;
    static constexpr qsizetype kBlockSize = kBlock + (kBlock >> 1); // with room for the line that ends it
    QIODevice *stream = nullptr;
    QByteArray buffer;
    qsizetype used = 0;
    // While a whole export goes to a file, full blocks are written on a thread of their own.
    std::unique_ptr<TBlockWriter> writer;
    // A part written on a helper thread keeps its blocks here for the writing thread.
    std::vector<std::pair<QByteArray, qsizetype>> *sink = nullptr;
    // Blocks the file is done with, handed back to the helper threads (none: each block is new).
    struct Spares {
        std::mutex mutex;
        std::vector<QByteArray> blocks;
        QByteArray take()
        {
            std::lock_guard lock(mutex);
            if (blocks.empty())
                return {};
            QByteArray block = std::move(blocks.back());
            blocks.pop_back();
            return block;
        }
        void give(QByteArray block)
        {
            if (block.isEmpty() || !block.isDetached())
                return;
            std::lock_guard lock(mutex);
            blocks.push_back(std::move(block));
        }
    };
    Spares *spares = nullptr;
    void flush()
    {
        if (sink && used > 0) {
            sink->emplace_back(std::move(buffer), used);
            buffer = spares ? spares->take() : QByteArray();
        } else if (stream && used > 0) {
            if (writer) {
                buffer = writer->Write(std::move(buffer), used);
                failed = failed || writer->Failed();
            } else if (stream->write(buffer.constData(), used) != used) {
                failed = true;
            }
        }
        used = 0;
    }
    // Everything handed over is written; the writer is gone, so the device is the caller's again.
    void drain()
    {
        flush();
        if (writer && !writer->Finish())
            failed = true;
        writer.reset();
    }
    // Room for n more bytes at the end of the buffer; advance(end) then keeps what was written.
    char *room(qsizetype n)
    {
        if (used + n > buffer.size())
            buffer.resize(std::max(used + n, kBlockSize));
        return buffer.data() + used;
    }
    void advance(const char *end) { used = end - buffer.constData(); }
    void append(const char *bytes, qsizetype n)
    {
        char *p = room(n);
        memcpy(p, bytes, size_t(n));
        advance(p + n);
    }
    void blockDone()
    {
        if (used >= kBlock)
            flush();
    }
};

namespace
{
struct CsvScope {
    // Sets up the export's columns unless an export is already running.
    CsvScope(TQelTreeListCsvExport::TCsvExport *&slot,
             const std::function<void(TQelTreeListCsvExport::TCsvExport &)> &fill)
        : m_slot(slot)
    {
        if (!m_slot) {
            m_owned = std::make_unique<TQelTreeListCsvExport::TCsvExport>();
            fill(*m_owned);
            m_slot = m_owned.get();
        }
    }
    ~CsvScope()
    {
        if (m_owned) {
            m_owned->drain();
            m_slot = nullptr;
        }
    }
    TQelTreeListCsvExport::TCsvExport *&m_slot;
    std::unique_ptr<TQelTreeListCsvExport::TCsvExport> m_owned;
};
} // namespace

QString TQelTreeList::CsvFormulaGuard(const QString &cell, const TFormatSettings &fs)
{
    if (cell.isEmpty())
        return cell;
    const QChar first = cell.at(0);
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' && first != u'\r')
        return cell;
    QString plain = cell;
    if (!fs.ThousandSeparator.isNull() && fs.ThousandSeparator != fs.DecimalSeparator)
        plain.remove(fs.ThousandSeparator);
    double value = 0;
    if (first != u'\t' && first != u'\r' && TryStrToFloat(plain, value, fs))
        return cell;
    return u'\'' + cell;
}

void TQelTreeListCsvExport::WriteCsvLine(const QString &text, QIODevice &stream)
{
    if (!m_csv) {
        const QByteArray bytes = text.toUtf8() + "\r\n";
        stream.write(bytes);
        return;
    }
    if (m_csv->stream != &stream) {
        m_csv->drain();
        m_csv->stream = &stream;
    }
    const QByteArray bytes = text.toUtf8();
    m_csv->append(bytes.constData(), bytes.size());
    m_csv->append("\r\n", 2);
    m_csv->blockDone();
}

namespace
{
void fillCsvColumns(TQelTreeList &tree, TQelTreeListCsvExport::TCsvExport &csv)
{
    for (int i : tree.VisibleColumnOrder()) {
        TdxTreeListColumn *c = tree.Columns(i);
        const QString cls = c->ClassName();
        if (cls == QLatin1String("TQelGanttColumn") || cls == QLatin1String("TQelHourGridColumn"))
            continue;
        TQelTreeListCsvExport::TCsvExport::Column column{
            c, i, TQelTreeListCsvExport::TCsvExport::Column::Plain,
            c->Name() == QLatin1String("colName") || c->Name() == QLatin1String("colDocName"),
            dynamic_cast<IQelColumnCustomDraw *>(c)};
        const auto *values = dynamic_cast<const IQelColumnValues *>(c);
        const TQelCsvTextKind kind = values                                    ? values->CsvTextKind()
                                     : typeid(*c) == typeid(TdxTreeListColumn) ? TQelCsvTextKind::Stored
                                                                               : TQelCsvTextKind::Shown;
        if (kind == TQelCsvTextKind::HourMinutes)
            column.kind = TQelTreeListCsvExport::TCsvExport::Column::HourSpin;
        else if (kind == TQelCsvTextKind::Percent)
            column.kind = TQelTreeListCsvExport::TCsvExport::Column::Percent;
        column.storedText = kind == TQelCsvTextKind::Stored;
        column.hourCaption = kind == TQelCsvTextKind::HourMinutes || kind == TQelCsvTextKind::HourShown;
        // The column's digit form, when its separators are plain ASCII that needs no quoting (one
        // byte each) and no event may rewrite the cell.
        auto ascii = [](QChar ch) { return ch.unicode() > 0x20 && ch.unicode() < 0x80 && ch != u'"'; };
        const bool hooks = tree.OnCustomDrawCell || c->OnCustomDrawCell;
        const std::optional<TQelCsvDigitForm> form =
            values && !hooks ? values->CsvDigitForm(tree.CsvFormatSettings) : std::nullopt;
        if (values && !hooks && kind != TQelCsvTextKind::HourMinutes && kind != TQelCsvTextKind::Percent)
            column.fast = values->CsvFastForm();
        if (column.fast == TQelCsvFastForm::Stored) {
            column.storedText = !column.customDraw;
            column.fast = column.customDraw ? TQelCsvFastForm::ByStoredText : TQelCsvFastForm::None;
        } else if (column.fast == TQelCsvFastForm::DrawnAsStored ||
                   column.fast == TQelCsvFastForm::DrawnFirstLine) {
            column.storedText = column.drawnAsStored = true;
            column.firstLine = column.fast == TQelCsvFastForm::DrawnFirstLine;
            column.fast = TQelCsvFastForm::None;
        }
        const char *suffix = form && form->Suffix ? form->Suffix : "";
        const bool plainSuffix = std::all_of(suffix, suffix + strlen(suffix), [](char ch) {
            return ch == ' ' || (ch > 0x20 && ch < 0x7F && ch != '"');
        });
        if (form && form->Denominator > 0 && plainSuffix && ascii(form->DecimalSeparator) &&
            (form->ThousandSeparator.isNull() || ascii(form->ThousandSeparator))) {
            column.digits = true;
            column.denominator = form->Denominator;
            column.decimals = std::clamp(form->Decimals, 0, 9);
            column.decimalSeparator = char(form->DecimalSeparator.unicode());
            column.thousandSeparator =
                form->ThousandSeparator.isNull() ? 0 : char(form->ThousandSeparator.unicode());
            column.hideZero = form->HideZero;
            column.suffix = suffix;
            column.wordsAsStored = form->WordsAsStored;
        }
        if (column.fast == TQelCsvFastForm::Stamp) {
            column.fast = TQelCsvFastForm::ByStoredText; // for the texts the timestamp writer leaves
            column.stamp = dynamic_cast<const QelTreeListDateTimeColumn *>(c);
        }
        if (column.fast == TQelCsvFastForm::Amount) {
            column.fast = TQelCsvFastForm::ByStoredText; // for the texts the amount writer leaves
            if (const auto *money = dynamic_cast<const QelTreeListCurrencyColumn *>(c)) {
                const QChar drop = money->FormatSettings().ThousandSeparator;
                column.amount = true;
                column.amountDrop = money->Thousands() || drop.isNull() ? 0 : drop.unicode();
                column.zeroText = money->ZeroText();
                column.hideZero = money->HideZero;
            }
        }
        if (column.digits || column.writesStored())
            column.fast = TQelCsvFastForm::None; // written straight from the stored text
        column.id = c->Id();
        column.plain = column.writesStored() && !column.firstLine && !column.digits && !column.stamp &&
                       !column.amount && !c->OnCustomDrawCell;
        csv.plainCells += column.plain ? 1 : 0;
        csv.columns.push_back(column);
    }
}
} // namespace

void TQelTreeListCsvExport::WriteCsvHeader(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, csv); });
    const TFormatSettings &fs = m_tree.CsvFormatSettings;
    const QString s(fs.ListSeparator);
    QString line = quoted(tr_(QStringLiteral("Level"))) + s + quoted(tr_(QStringLiteral("Type"))) + s;
    for (const TCsvExport::Column &c : m_csv->columns) {
        QString text = StripCaptionSeparator(m_tree.GetHeaderHintText(c.index));
        if (c.hourCaption)
            text += s + u' ' + HourUnitLetter(QStringLiteral("hour abbreviation"), QStringLiteral("h"));
        line += quoted(TQelTreeList::CsvFormulaGuard(text, fs)) + s;
    }
    line.chop(s.size());
    WriteCsvLine(line, stream);
    WriteCsvLine(QString(), stream);
}

namespace
{
// Writes text in UTF-8 at p, doubling every double quote; p needs room for 3 bytes a character.
char *writeUtf8(char *p, QStringView text)
{
    const char16_t *c = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *const end = c + text.size();
    constexpr quint64 kLow = 0x0001000100010001ULL, kHigh = 0x8000800080008000ULL;
    for (; c < end; ++c) {
#if defined(__SSE2__)
        // Eight characters at a time up to the first that is no ASCII or a quote.
        while (end - c >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
            const __m128i ascii =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
            const __m128i quote = _mm_cmpeq_epi16(v, _mm_set1_epi16(0x22));
            const unsigned plain = unsigned(_mm_movemask_epi8(_mm_andnot_si128(quote, ascii)));
            // The bytes of all eight go out; only the plain ones before the first other count.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(v, v));
            const int n = plain == 0xFFFF ? 8 : __builtin_ctz(~plain) / 2;
            p += n;
            c += n;
            if (n < 8)
                break;
        }
#endif
        // Four characters at a time while they are ASCII and no quote.
        while (end - c >= 4) {
            quint64 v;
            memcpy(&v, c, sizeof v);
            const quint64 quote = v ^ (kLow * 0x22);
            if ((v & (kLow * 0xFF80)) != 0 || ((quote - kLow) & ~quote & kHigh) != 0)
                break;
            p[0] = char(c[0]);
            p[1] = char(c[1]);
            p[2] = char(c[2]);
            p[3] = char(c[3]);
            p += 4;
            c += 4;
        }
        if (c == end)
            break;
        const char16_t u = *c;
        if (u < 0x80) {
            if (u == u'"')
                *p++ = '"'; // a doubled quote takes two bytes of the three kept for it
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && end - c >= 2 && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
            // A surrogate pair: 4 bytes in the 6 kept for its two characters.
            const char32_t code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(c[1]) - 0xDC00);
            *p++ = char(0xF0 | (code >> 18));
            *p++ = char(0x80 | ((code >> 12) & 0x3F));
            *p++ = char(0x80 | ((code >> 6) & 0x3F));
            *p++ = char(0x80 | (code & 0x3F));
            ++c;
        } else {
            // A lone surrogate becomes U+FFFD, as Qt's conversion writes it.
            *p++ = char(0xEF);
            *p++ = char(0xBF);
            *p++ = char(0xBD);
        }
    }
    return p;
}

// Copies a few bytes (a separator, a path number) without a library call.
inline char *copySmall(char *p, QByteArrayView bytes)
{
    const char *b = bytes.constData();
    for (const char *const e = b + bytes.size(); b < e; ++b)
        *p++ = *b;
    return p;
}

// A stored whole number of at most 18 digits, no sign or blanks: the cells the digit writer takes.
bool plainWholeNumber(QStringView text, qint64 &value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 18)
        return false;
    const char16_t *p = text.utf16();
    qint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    value = v;
    return true;
}

// The rounded quotient's whole part and fraction digits for the usual columns, with constant divisors.
template <quint64 Denominator, quint64 Scale>
inline void divideBy(quint64 numerator, quint64 &whole, quint64 &fraction)
{
    const quint64 rounded = (numerator * Scale * 2 + Denominator) / (Denominator * 2);
    whole = rounded / Scale;
    fraction = rounded % Scale;
}

// numerator / denominator rounded half up to the column's decimals, as DivisionText writes it for a
// value that is not negative.
char *writeDivision(char *p, qint64 numerator, const TQelTreeListCsvExport::TCsvExport::Column &c)
{
    quint64 scale = 1;
    for (int k = 0; k < c.decimals; ++k)
        scale *= 10;
    quint64 fraction, whole;
    const bool small = quint64(numerator) < (quint64(1) << 40);
    if (small && c.denominator == 60 && c.decimals == 2) {
        divideBy<60, 100>(quint64(numerator), whole, fraction); // minutes as hours
    } else if (small && c.denominator == 100 && c.decimals == 1) {
        divideBy<100, 10>(quint64(numerator), whole, fraction); // hundredths as percent
    } else if (small && c.decimals <= 6) {
        // small enough for 64 bits: numerator * scale * 2 stays below 2^61
        const quint64 rounded =
            (quint64(numerator) * scale * 2 + quint64(c.denominator)) / (quint64(c.denominator) * 2);
        fraction = rounded % scale;
        whole = rounded / scale;
    } else {
        const __int128 rounded =
            (__int128(numerator) * scale * 2 + c.denominator) / (__int128(c.denominator) * 2);
        fraction = quint64(rounded % scale);
        whole = quint64(rounded / scale);
    }
    char buffer[64];
    int at = 64;
    for (int k = 0; k < c.decimals; ++k) {
        buffer[--at] = char('0' + int(fraction % 10));
        fraction /= 10;
    }
    if (c.decimals > 0)
        buffer[--at] = c.decimalSeparator;
    int digits = 0;
    do {
        if (c.thousandSeparator && digits > 0 && digits % 3 == 0)
            buffer[--at] = c.thousandSeparator;
        buffer[--at] = char('0' + int(whole % 10));
        whole /= 10;
        ++digits;
    } while (whole > 0);
    while (at < 64)
        *p++ = buffer[at++];
    return p;
}

// The UTF-8 of text as written between the quotes.
QByteArray quotedUtf8(QStringView text)
{
    QByteArray bytes(3 * text.size() + 1, Qt::Uninitialized);
    bytes.truncate(writeUtf8(bytes.data(), text) - bytes.constData());
    return bytes;
}

// The bytes of a cell "yyyy-mm-dd hh:mm:ss" from the year 1900 on, as its date part's bytes followed
// by its time part's: the column's texts of them, each worked out once. False for any other text and
// for a text whose start a spreadsheet may read as a formula: the column's display step writes those.
bool stampBytes(TQelTreeListCsvExport::TCsvExport::StampParts &parts, const QelTreeListDateTimeColumn &column,
                QStringView text, const QByteArray *&datePart, const QByteArray *&timePart)
{
    if (text.size() != 19)
        return false;
    const char16_t *t = text.utf16();
    auto number = [t](int from, int n) {
        int v = 0;
        for (int k = from; k < from + n; ++k) {
            if (t[k] < u'0' || t[k] > u'9')
                return -1;
            v = v * 10 + (t[k] - u'0');
        }
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (t[4] != u'-' || t[7] != u'-' || t[10] != u' ' || t[13] != u':' || t[16] != u':' || year < 1900 ||
        month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return false;
    const std::optional<QByteArray> &date = parts.dates.find(quint32(year * 10000 + month * 100 + day), [&] {
        TDateTime when = 0;
        QString shown;
        std::optional<QByteArray> bytes;
        if (TryKx7ToDateTime(text.left(10).toString() + QStringLiteral(" 00:00:00"), when) &&
            column.DisplayDate(when, shown))
            bytes = quotedUtf8(shown);
        return bytes;
    });
    const std::optional<QByteArray> &time =
        parts.times.find(quint32(hour * 3600 + minute * 60 + second), [&] {
            TDateTime when = 0;
            std::optional<QByteArray> bytes;
            if (TryKx7ToDateTime(QStringLiteral("2000-01-01 ") + text.mid(11).toString(), when))
                bytes = quotedUtf8(column.DisplayTime(when));
            return bytes;
        });
    if (!date || !time)
        return false;
    const QByteArray &first = date->isEmpty() ? *time : *date;
    if (!first.isEmpty() && std::memchr("=+-@\t\r", first.front(), 6))
        return false;
    datePart = &*date;
    timePart = &*time;
    return true;
}

bool mayReadAsFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.at(0);
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}
} // namespace

void TQelTreeListCsvExport::WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number)
{
    if (!node)
        return;
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, csv); });
    if (m_csv->stream != &stream) {
        m_csv->drain();
        m_csv->stream = &stream;
    }
    QByteArray path = number.toUtf8();
    writeCsvNode(*m_csv, node, path);
}

namespace
{
// The cell's text before the cell drawing.
QString csvDisplayText(TQelTreeList &tree, TdxTreeListNode *node,
                       const TQelTreeListCsvExport::TCsvExport::Column &c, bool folder)
{
    using TCsvExport = TQelTreeListCsvExport::TCsvExport;
    const TFormatSettings &fs = tree.CsvFormatSettings;
    QString text;
    if (folder && !c.nameColumn) {
        // folder and custom rows export only their name columns
    } else if (!folder && c.kind == TCsvExport::Column::HourSpin) {
        text = node->ValueById(c.column->Id());
        if (!text.isEmpty()) {
            bool whole = false;
            const qint64 minutes = text.toLongLong(&whole);
            text = whole ? DivisionText(minutes, 60, 2, fs, true) : QString();
        }
    } else if (!folder && c.kind == TCsvExport::Column::Percent) {
        text = node->ValueById(c.column->Id());
        if (!text.isEmpty()) {
            QString shown;
            c.column->GetDisplayText(node, text, shown);
            text = shown == QLatin1String(" %") ? QString() : shown;
        }
    } else {
        text = tree.CellDisplayText(node, c.index);
    }
    return text;
}

// The text of a cell of a column with a fast form: the display text and the column's own drawing
// step, whose colours and font go to the export's scratch values.
QString csvFastText(TQelTreeList &tree, TQelTreeListCsvExport::TCsvExport &csv, TdxTreeListNode *node,
                    const TQelTreeListCsvExport::TCsvExport::Column &c, bool folder)
{
    QString text = csvDisplayText(tree, node, c, folder);
    if (c.customDraw) {
        bool done = false;
        c.customDraw->CustomDrawCell(&csv.painter, QRect(), node, c.column, text, csv.fastColour,
                                     csv.fastFont, csv.fastFontColour, csv.fastAlignment, done);
    }
    return text;
}

QString csvCellText(TQelTreeList &tree, QPainter &painter, TdxTreeListNode *node,
                    const TQelTreeListCsvExport::TCsvExport::Column &c, bool folder)
{
    QString text = csvDisplayText(tree, node, c, folder);
    // The painting hooks rewrite the exported text as they rewrite the shown one.
    if (c.customDraw || tree.OnCustomDrawCell || c.column->OnCustomDrawCell) {
        QColor colour = c.column->Color;
        QFont font = c.column->Font;
        QColor fontColour;
        Qt::Alignment alignment = c.column->Alignment;
        bool done = false;
        const QRect none;
        if (c.customDraw)
            c.customDraw->CustomDrawCell(&painter, none, node, c.column, text, colour, font, fontColour,
                                         alignment, done);
        if (!done && tree.OnCustomDrawCell)
            tree.OnCustomDrawCell(&tree, painter, none, node, c.index, false, false, text, colour, font,
                                  alignment, done);
        if (!done && c.column->OnCustomDrawCell)
            c.column->OnCustomDrawCell(c.column, painter, none, node, false, false, text, colour, font,
                                       fontColour, alignment, done);
    }
    return text;
}
} // namespace

void TQelTreeListCsvExport::writeCsvNode(TCsvExport &csv, TdxTreeListNode *node, QByteArray &number,
                                         bool children)
{
    const TFormatSettings &fs = m_tree.CsvFormatSettings;
    // The element type, with the cast done once for the node data class every node has.
    quint16 type = 0;
    if (const TdxNodeData *data = node->Data()) {
        const std::type_info &info = typeid(*data);
        if (&info == csv.nodeDataType) {
            type = static_cast<const TQelNodeData *>(data)->ElementType;
        } else {
            type = GetNodeType(node);
            if (info == typeid(TQelNodeData))
                csv.nodeDataType = &info;
        }
    }
    const bool folder = type == kFolder || type == kCustom;
    auto &captions = csv.typeCaptions;
    auto known =
        std::find_if(captions.begin(), captions.end(), [type](const auto &c) { return c.first == type; });
    if (known == captions.end()) {
        captions.emplace_back(type,
                              TQelTreeList::CsvFormulaGuard(GetElementTypeCaption(type, 0), fs).toUtf8());
        known = captions.end() - 1;
    }
    const QByteArray &typeCaption = known->second;
    if (m_tree.OnOverrideCSVCaption) {
        // The event sees and may change the line written so far.
        const QString s(fs.ListSeparator);
        QString line = u'[' + QString::fromUtf8(number) + u']' + s + QString::fromUtf8(typeCaption) + s;
        for (const TCsvExport::Column &c : csv.columns) {
            QString text = csvCellText(m_tree, csv.painter, node, c, folder);
            m_tree.OnOverrideCSVCaption(&m_tree, node, c.column, text, line);
            text = TQelTreeList::CsvFormulaGuard(text, fs);
            text.replace(u'"', QStringLiteral("\"\""));
            line += u'"' + text + u'"' + s;
        }
        line.chop(s.size());
        WriteCsvLine(line, *csv.stream);
    } else {
        if (csv.separator.isEmpty())
            csv.separator = QString(fs.ListSeparator).toUtf8();
        if (csv.cellStart.isEmpty())
            csv.cellStart = csv.separator + '"';
        // The cell start and the columns are kept at hand: the line's bytes go through char pointers,
        // after which the export's members would be read again for every cell.
        const QByteArrayView cellStart(csv.cellStart);
        const bool treeHook = bool(m_tree.OnCustomDrawCell);
        auto stored = [node](const TCsvExport::Column &c) { return node->TextView(c.id); };
        char *p = csv.room(number.size() + 2 + csv.separator.size() + typeCaption.size());
        *p++ = '[';
        p = copySmall(p, number);
        *p++ = ']';
        p = copySmall(p, csv.separator);
        csv.advance(copySmall(p, typeCaption));
        if (csv.memos.size() < csv.columns.size())
            csv.memos.resize(csv.columns.size());
        // Room for every plain cell of the line at once: at most three bytes a character of the
        // node's texts, with the separators and quotes; taken again after any other cell.
        const qsizetype plainRoom = csv.plainCells * (cellStart.size() + 1) + 3 * node->TextLength();
        char *plain = nullptr;
        const TCsvExport::Column *const columns = csv.columns.data();
        const size_t columnCount = csv.columns.size();
        for (size_t at = 0; at < columnCount; ++at) {
            const TCsvExport::Column &c = columns[at];
            if (c.plain && !treeHook && (!folder || c.nameColumn)) {
                const QStringView cell = stored(c);
                if (!mayReadAsFormula(cell)) {
                    if (!plain)
                        plain = csv.room(plainRoom);
                    plain = writeUtf8(copySmall(plain, cellStart), cell);
                    *plain++ = '"';
                    continue;
                }
            }
            if (plain) {
                csv.advance(plain);
                plain = nullptr;
            }
            TCsvExport::Memo &memo = csv.memos[at];
            QByteArrayView bytes;
            bool known = false;
            if (c.stamp && !treeHook && (!folder || c.nameColumn)) {
                if (csv.stamps.size() <= at)
                    csv.stamps.resize(csv.columns.size());
                const QByteArray *datePart = nullptr, *timePart = nullptr;
                if (stampBytes(csv.stamps[at], *c.stamp, stored(c), datePart, timePart)) {
                    p = copySmall(csv.room(cellStart.size() + datePart->size() + timePart->size() + 1),
                                  cellStart);
                    memcpy(p, datePart->constData(), size_t(datePart->size()));
                    p += datePart->size();
                    memcpy(p, timePart->constData(), size_t(timePart->size()));
                    p += timePart->size();
                    *p++ = '"';
                    csv.advance(p);
                    continue;
                }
            }
            if (c.amount && !treeHook && (!folder || c.nameColumn)) {
                // The column's cell drawing on the stored text: the separator dropped, a zero hidden.
                const QStringView text = stored(c);
                char16_t kept[64];
                if (text.size() <= 64) {
                    qsizetype n = 0;
                    for (const QChar ch : text)
                        if (ch.unicode() != c.amountDrop || c.amountDrop == 0)
                            kept[n++] = ch.unicode();
                    QStringView cell(kept, n);
                    if (c.hideZero && cell == c.zeroText)
                        cell = {};
                    QString guarded;
                    if (mayReadAsFormula(cell)) {
                        guarded = TQelTreeList::CsvFormulaGuard(cell.toString(), fs);
                        cell = guarded;
                    }
                    p = writeUtf8(copySmall(csv.room(cellStart.size() + 3 * cell.size() + 1), cellStart),
                                  cell);
                    *p++ = '"';
                    csv.advance(p);
                    continue;
                }
            }
            if (c.fast == TQelCsvFastForm::ByStoredText && !treeHook && (!folder || c.nameColumn) &&
                memo.Useful()) {
                const QStringView key = stored(c);
                quint32 tag = 0;
                size_t free = TCsvExport::Memo::kSlots;
                known = memo.find(key, tag, free, bytes);
                if (!known && free < TCsvExport::Memo::kSlots && key.size() <= TCsvExport::Memo::kLongest) {
                    QString cell = csvFastText(m_tree, csv, node, c, folder);
                    if (mayReadAsFormula(cell))
                        cell = TQelTreeList::CsvFormulaGuard(cell, fs);
                    std::vector<char> &arena = memo.arena;
                    const size_t start = arena.size();
                    arena.resize(start + 8 + size_t(key.size()) * 2 + size_t(cell.size()) * 3);
                    char *entry = arena.data() + start;
                    const quint32 keyLength = quint32(key.size());
                    memcpy(entry + 8, key.data(), size_t(keyLength) * 2);
                    char *text = entry + 8 + size_t(keyLength) * 2;
                    const quint32 length = quint32(writeUtf8(text, cell) - text);
                    memcpy(entry, &keyLength, 4);
                    memcpy(entry + 4, &length, 4);
                    arena.resize(size_t(text + length - arena.data()));
                    memo.table[free] = {tag, quint32(start)};
                    bytes =
                        QByteArrayView(arena.data() + start + 8 + size_t(keyLength) * 2, qsizetype(length));
                    known = true;
                }
            }
            if (known) {
                p = copySmall(csv.room(cellStart.size() + bytes.size() + 1), cellStart);
                memcpy(p, bytes.data(), size_t(bytes.size()));
                p += bytes.size();
                *p++ = '"';
                csv.advance(p);
                continue;
            }
            if (c.digits && !folder) {
                const QStringView text = stored(c);
                qint64 value = 0;
                if (text.isEmpty() || plainWholeNumber(text, value)) {
                    p = copySmall(csv.room(cellStart.size() + 64 + 3), cellStart);
                    if (!text.isEmpty() && !(value == 0 && c.hideZero)) {
                        p = writeDivision(p, value, c);
                        for (const char *x = c.suffix; *x; ++x)
                            *p++ = *x;
                    }
                    *p++ = '"';
                    csv.advance(p);
                    continue;
                }
                // No number converts from a text that begins with a letter, nor reads as a formula.
                if (const char16_t first = text.front().unicode();
                    c.wordsAsStored &&
                    ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z'))) {
                    p = writeUtf8(copySmall(csv.room(cellStart.size() + 3 * text.size() + 1), cellStart),
                                  text);
                    *p++ = '"';
                    csv.advance(p);
                    continue;
                }
            }
            QString shown;
            QStringView cell;
            if (c.writesStored() && !treeHook && !c.column->OnCustomDrawCell && (!folder || c.nameColumn)) {
                cell = stored(c);
                if (c.firstLine)
                    if (const qsizetype cr = cell.indexOf(u'\r'); cr >= 0)
                        cell = cell.left(cr);
            } else if (c.fast != TQelCsvFastForm::None && !treeHook) {
                shown = csvFastText(m_tree, csv, node, c, folder);
                cell = shown;
            } else {
                shown = csvCellText(m_tree, csv.painter, node, c, folder);
                cell = shown;
            }
            if (mayReadAsFormula(cell)) {
                shown = TQelTreeList::CsvFormulaGuard(cell.toString(), fs);
                cell = shown;
            }
            p = writeUtf8(copySmall(csv.room(cellStart.size() + 3 * cell.size() + 1), cellStart), cell);
            *p++ = '"';
            csv.advance(p);
        }
        if (plain)
            csv.advance(plain);
        p = csv.room(2);
        *p++ = '\r';
        *p++ = '\n';
        csv.advance(p);
        csv.blockDone();
    }
    if (!children || !node->Expanded())
        return;
    const qsizetype length = number.size();
    const int count = node->Count();
    const std::vector<TCsvExport::Column> &columns = csv.columns;
    for (int k = 0; k < count && !csv.failed; ++k) {
        // The nodes and their texts lie apart in memory: fetch the ones a few siblings ahead while
        // this one is written (the node, then its node data and text block).
        if (k + 6 < count) {
            const char *ahead = reinterpret_cast<const char *>(node->Items(k + 6));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(TdxTreeListNode) - 1);
        }
        if (k + 4 < count && !columns.empty()) {
            const TdxTreeListNode *ahead = node->Items(k + 4);
            __builtin_prefetch(ahead->Data());
            if (const char *texts = static_cast<const char *>(ahead->TextStorage())) {
                __builtin_prefetch(texts);
                __builtin_prefetch(texts + 64);
            }
        }
        char digits[12];
        int at = 12;
        for (int v = k + 1; v > 0; v /= 10)
            digits[--at] = char('0' + v % 10);
        digits[--at] = '.';
        number.append(digits + at, 12 - at);
        writeCsvNode(csv, node->Items(k), number);
        number.truncate(length);
    }
}

namespace
{
// A node whose line, and perhaps subtree, a helper thread writes.
struct CsvUnit {
    TdxTreeListNode *node;
    QByteArray number;
    bool children;
};

// Roots, or for a tree of few roots the roots' lines and their children's subtrees.
std::vector<CsvUnit> csvUnits(TQelTreeList &tree)
{
    constexpr int kEnough = 64;
    std::vector<CsvUnit> units;
    const bool fewRoots = tree.Count() < kEnough;
    for (int i = 0; i < tree.Count(); ++i) {
        TdxTreeListNode *root = tree.Items(i);
        QByteArray number = QByteArray::number(i + 1);
        if (!fewRoots || !root->Expanded()) {
            units.push_back({root, number, true});
            continue;
        }
        units.push_back({root, number, false});
        for (int k = 0; k < root->Count(); ++k)
            units.push_back({root->Items(k), number + '.' + QByteArray::number(k + 1), true});
    }
    return units;
}
} // namespace

// A large export whose cells are all stored texts or whole numbers (no hook can see or change them)
// is written by several threads, each building whole subtrees, while this one hands the parts to the
// file in order. False when the export does not qualify; nothing is written then.
bool TQelTreeListCsvExport::writeCsvParallel()
{
    TCsvExport &csv = *m_csv;
    if (m_tree.OnOverrideCSVCaption || m_tree.OnCustomDrawCell || m_tree.Count() == 0)
        return false;
    // A column with a digit form says its own cell drawing leaves a number's text alone.
    for (const TCsvExport::Column &c : csv.columns)
        if (c.column->OnCustomDrawCell ||
            !((c.digits && !c.nameColumn) || c.writesStored() || c.fast != TQelCsvFastForm::None))
            return false;
    // Helpers for the processors this process may run on; this thread only writes.
    const int helpers = std::min(6, QThread::idealThreadCount() - 1);
    if (helpers < 1)
        return false;
    std::vector<CsvUnit> units = csvUnits(m_tree);
    if (units.size() < 64)
        return false;

    // Parts of a few units each, written in order; a helper stays at most a window ahead of the
    // part being written. Small parts keep the blocks in flight few, so that they are used again.
    const size_t partCount = std::min(units.size(), size_t(helpers + 1) * 64);
    const size_t window = size_t(helpers + 1) * 4;
    struct Part {
        std::vector<std::pair<QByteArray, qsizetype>> blocks;
        bool done = false;
    };
    std::vector<Part> parts(partCount);
    std::mutex mutex;
    // The writing thread waits for a part to be done, the helpers for room in the window: each wakes
    // only the side that can go on. A helper that finds the window full sleeps until half of it is
    // free: each wake costs the writing thread a system call, too much to pay for every part.
    std::condition_variable partDone, roomAhead;
    auto stopAll = [&] {
        partDone.notify_all();
        roomAhead.notify_all();
    };
    size_t nextPart = 0, nextToWrite = 0, waiting = 0; // waiting: helpers asleep for room
    bool stop = false;
    std::exception_ptr error;

    // The BOM and the header go first. The parts then go to the file from this thread: handing each
    // block on to the writer's thread costs more than it saves once the helpers build them.
    csv.drain();
    TCsvExport::Spares spares;
    // The blocks come from this thread's heap, about two a part for the parts of a window and those
    // being built: a helper's own blocks would be faulted in afresh by every export, which slows
    // this thread's writes.
    for (size_t k = 0; k < 2 * (window + size_t(helpers) + 1); ++k)
        spares.give(QByteArray(TCsvExport::kBlockSize, Qt::Uninitialized));
    // Each helper, and this thread when it has no part to write, builds into its own copy of the
    // export's set-up (made here: it holds a painter).
    std::vector<std::unique_ptr<TCsvExport>> builders;
    for (int t = 0; t <= helpers; ++t) {
        auto b = std::make_unique<TCsvExport>();
        b->columns = csv.columns;
        b->plainCells = csv.plainCells;
        b->typeCaptions = csv.typeCaptions;
        b->nodeDataType = csv.nodeDataType;
        b->spares = &spares;
        builders.push_back(std::move(b));
    }
    auto build = [&](TCsvExport &b, size_t part) {
        b.sink = &parts[part].blocks;
        const size_t from = part * units.size() / partCount, to = (part + 1) * units.size() / partCount;
        for (size_t u = from; u < to && !b.failed; ++u) {
            QByteArray number = units[u].number;
            writeCsvNode(b, units[u].node, number, units[u].children);
        }
        b.flush();
    };
    // Builds a part and marks it done; false when the export stops.
    auto buildPart = [&](TCsvExport &b, size_t part) {
        try {
            build(b, part);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error)
                error = std::current_exception();
            stop = true;
        }
        std::lock_guard lock(mutex);
        parts[part].done = true;
        return !stop;
    };
    auto work = [&](TCsvExport &b) {
        for (;;) {
            size_t part;
            {
                std::unique_lock lock(mutex);
                auto mayTake = [&] {
                    return stop || nextPart >= partCount || nextPart < nextToWrite + window;
                };
                if (!mayTake()) {
                    ++waiting;
                    roomAhead.wait(lock, mayTake);
                    --waiting;
                }
                if (stop || nextPart >= partCount)
                    return;
                part = nextPart++;
            }
            if (buildPart(b, part))
                partDone.notify_one();
            else
                stopAll();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(work, std::ref(*builders[size_t(t)]));

    // This thread writes the finished parts in order.
    for (;;) {
        std::unique_lock lock(mutex);
        if (stop || nextToWrite >= partCount)
            break;
        if (parts[nextToWrite].done) {
            auto blocks = std::move(parts[nextToWrite].blocks);
            ++nextToWrite;
            const bool wake = waiting > 0 && nextPart + window / 2 <= nextToWrite + window;
            lock.unlock();
            if (wake)
                roomAhead.notify_all();
            for (auto &[block, n] : blocks) {
                csv.buffer = std::move(block);
                csv.used = n;
                csv.flush();
                spares.give(std::move(csv.buffer));
            }
            if (csv.failed) {
                lock.lock();
                stop = true;
                lock.unlock();
                stopAll();
            }
            continue;
        }
        // Rather than wait for the next part, this thread builds the one furthest ahead.
        if (nextPart < partCount && nextPart < nextToWrite + window) {
            const size_t part = nextPart++;
            lock.unlock();
            if (!buildPart(*builders.back(), part))
                stopAll();
            continue;
        }
        partDone.wait(lock);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    stopAll();
    for (std::thread &t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
    return true;
}

bool TQelTreeListCsvExport::WriteCsv(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, csv); });
    m_csv->drain();
    m_csv->stream = &stream;
    m_csv->used = 0;
    // A file takes the blocks on the writer's thread; other devices (buffers, sockets) may signal
    // their owners and stay on this one.
    if (qobject_cast<QFileDevice *>(&stream))
        m_csv->writer = std::make_unique<TBlockWriter>(&stream);
    m_csv->append("\xEF\xBB\xBF", 3);
    WriteCsvHeader(stream);
    if (!writeCsvParallel())
        for (int i = 0; i < m_tree.Count() && !m_csv->failed; ++i) {
            QByteArray number = QByteArray::number(i + 1);
            writeCsvNode(*m_csv, m_tree.Items(i), number);
        }
    m_csv->drain();
    return !m_csv->failed;
}

TQelTreeListCsvExport::TQelTreeListCsvExport(TQelTreeList &tree) : m_tree(tree) {}

TQelTreeListCsvExport::~TQelTreeListCsvExport() = default;

void TQelTreeList::WriteCsvHeader(QIODevice &stream)
{
    m_csvExport->WriteCsvHeader(stream);
}

void TQelTreeList::WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number)
{
    m_csvExport->WriteCsvNode(stream, node, number);
}

void TQelTreeList::WriteCsvLine(const QString &text, QIODevice &stream)
{
    m_csvExport->WriteCsvLine(text, stream);
}

bool TQelTreeList::WriteCsv(QIODevice &stream)
{
    return m_csvExport->WriteCsv(stream);
}

void TQelTreeList::ExportToCsv()
{
    TSaveDialog dialog(this);
    dialog.Filter = QStringLiteral("*.csv|*.csv");
    dialog.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    if (!dialog.Execute())
        return;
    QString fileName = dialog.FileName;
    if (fileName.right(4).toUpper() != QLatin1String(".CSV"))
        fileName += QStringLiteral(".csv");
    const QString unable =
        tr_(QStringLiteral("Unable to create file. File might be open by another application"));
    // Written beside the target and put in its place only when complete: a failure keeps an earlier file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        QVNDialogs::MessageDlg(unable, QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return;
    }
    if (!WriteCsv(file) || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        QVNDialogs::MessageDlg(reason.isEmpty() ? unable : unable + QStringLiteral("\n") + reason,
                               QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return;
    }
    OfferToLaunch(fileName);
}

void TQelTreeList::OfferToLaunch(const QString &fileName)
{
    if (QVNDialogs::AppMessageBox(tr_(QStringLiteral("Would you like to Launch your file?")),
                                  tr_(QStringLiteral("Launch Exported File")), MB_OKCANCEL) != IDOK)
        return;
    // The launcher opens the document with the desktop's program for it, never through a shell.
    auto *launcher = new TQelLauncher(this);
    launcher->FileName = fileName;
    const bool started = launcher->Launch();
    launcher->deleteLater();
    if (!started)
        QVNDialogs::MessageDlg(tr_(QStringLiteral("The exported file could not be opened. It is saved as")) +
                                   QStringLiteral("\n") + QDir::toNativeSeparators(fileName),
                               QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
}
