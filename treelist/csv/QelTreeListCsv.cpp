// CSV export of the tree list: the rows the user can see, numbered by their place in the tree,
// with their element types and the texts of the visible columns. Each line is built as text, turned
// into UTF-8 by Qt and gathered into a block that is written, and checked, once it holds 64 KiB.
#include "treelist/csv/QelTreeListCsvExport.h"

#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelDecimalTexts.h"
#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "platform/base/SafeFileSave.h"
#include "platform/window/FileDialogs.h"
#include "platform/window/MessageBoxCodes.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelLinks.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringEncoder>
#include <cstring>
#include <typeinfo>

namespace
{

constexpr quint16 kFolder = 64;  // pmeFOLDER
constexpr quint16 kCustom = 145; // pmeCUSTOM

// The characters that make a spreadsheet read a cell starting with one as a formula.
constexpr QStringView kFormulaStarts = u"=+-@\t\r";

bool mayReadAsFormula(QStringView cell)
{
    return !cell.isEmpty() &&
           std::find(kFormulaStarts.begin(), kFormulaStarts.end(), cell.front()) != kFormulaStarts.end();
}

// Qt's UTF-8, a lone surrogate written as U+FFFD (QString::toUtf8 writes a question mark for it).
QByteArray utf8(QStringView text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

// Writes text between double quotes, each double quote in it doubled, to out, which has room for
// 2 * text.size() + 2 characters; returns the end of what it wrote.
QChar *writeQuoted(QChar *out, QStringView text)
{
    *out++ = u'"';
    for (const QChar c : text) {
        *out++ = c;
        if (c == u'"')
            *out++ = u'"';
    }
    *out++ = u'"';
    return out;
}

// Appends text quoted (see writeQuoted).
void appendQuoted(QString &line, QStringView text)
{
    const qsizetype at = line.size();
    line.resize(at + 2 * text.size() + 2);
    line.truncate(writeQuoted(line.data() + at, text) - line.constData());
}

} // namespace

// What the export needs of each exported column, found once per export, and the block being
// gathered for the device.
struct TQelTreeListCsvExport::TCsvExport {
    struct Column {
        TdxTreeListColumn *column;
        int index;
        int id; // the column's slot among the node's texts
        enum Kind { Shown, Stored, HourSpin, Percent } kind;
        bool nameColumn;
        bool hourCaption; // the caption names the hour unit
        IQelColumnCustomDraw *customDraw;
        bool byStoredText; // on a row that is no folder, the cell's text depends on its stored text alone
        bool drawHook;     // the column has an OnCustomDrawCell of its own
    };
    // The written cells (guarded, quoted, followed by the separator) of a column whose texts depend
    // on the stored text alone, by the stored text. A column whose stored texts seldom repeat in
    // its first rows stops looking them up and lets its cells go.
    struct Memo {
        // A stored text followed by its written cell, in one string, and the stored text's hash,
        // which is compared before the texts are.
        struct Entry {
            QString texts;
            qsizetype storedSize;
            size_t hash;
            QStringView Cell() const { return QStringView(texts).sliced(storedSize); }
            friend bool operator==(const Entry &a, const Entry &b) noexcept
            {
                return a.hash == b.hash && a.storedSize == b.storedSize &&
                       (a.storedSize == 0 || std::memcmp(a.texts.constData(), b.texts.constData(),
                                                         size_t(a.storedSize) * sizeof(QChar)) == 0);
            }
            friend size_t qHash(const Entry &entry, size_t seed) noexcept { return entry.hash ^ seed; }
            // Four UTF-16 units a step, each step multiplied and folded: cheap for the short texts
            // of cells.
            static size_t hashOf(QStringView text) noexcept
            {
                constexpr quint64 kMultiplier = 0xff51afd7ed558ccdULL;
                const QChar *p = text.data();
                qsizetype n = text.size();
                quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(n);
                for (; n >= 4; n -= 4, p += 4) {
                    quint64 word;
                    std::memcpy(&word, p, sizeof word);
                    h = (h ^ word) * kMultiplier;
                    h ^= h >> 32;
                }
                quint64 rest = 0;
                if (n > 0)
                    std::memcpy(&rest, p, size_t(n) * sizeof(QChar));
                h = (h ^ rest) * kMultiplier;
                h ^= h >> 33; // the table's buckets take the low bits
                h *= 0xc4ceb9fe1a85ec53ULL;
                return size_t(h ^ (h >> 33));
            }
        };
        static constexpr qsizetype kLongest = 256; // longer stored texts are worked out each time
        static constexpr qsizetype kMost = 1 << 14;
        // The first rows decide: a column that hits in fewer than 1 of 16 of its first 2,048
        // lookups, or in fewer than half of its first 4,096, stops.
        static constexpr qint64 kFirstLook = 2048, kLastLook = 4096;
        QSet<Entry> cells; // looked up through a raw view of the node's text, no copy
        qint64 lookups = 0, hits = 0;
        bool useful = true;
        bool Useful()
        {
            if (useful && ((lookups == kFirstLook && hits * 16 < lookups) ||
                           (lookups == kLastLook && hits * 2 < lookups))) {
                useful = false;
                cells = {};
            }
            return useful;
        }
    };
    std::vector<Column> columns;
    std::vector<Memo> memos;                               // by the place of the column in columns
    std::vector<std::pair<quint16, QString>> typeCaptions; // guarded; a few kinds
    const TFormatSettings *settings = nullptr;             // the export's
    QString separator;                                     // the list separator
    // The line being built: its first used characters, with room beyond.
    QString line;
    qsizetype used = 0;
    QString value; // the stored text of the cell
    QImage image{1, 1, QImage::Format_ARGB32};
    QPainter painter{&image};
    // Every write is checked for its full length: a device may take a short write for a full one.
    static constexpr qsizetype kBlock = 1 << 16;
    QIODevice *stream = nullptr;
    QByteArray block;
    bool failed = false;
    QStringEncoder encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};

    // Room for n more characters of the line.
    QChar *room(qsizetype n)
    {
        if (used + n > line.size())
            line.resize(std::max(2 * line.size(), used + n + 256));
        return line.data() + used;
    }
    void put(QStringView text)
    {
        std::copy(text.begin(), text.end(), room(text.size()));
        used += text.size();
    }
    // The text quoted and followed by after.
    void putQuoted(QStringView text, QStringView after)
    {
        QChar *out = writeQuoted(room(2 * text.size() + 2 + after.size()), text);
        out = std::copy(after.begin(), after.end(), out);
        used = out - line.constData();
    }

    void setStream(QIODevice *device)
    {
        if (stream != device) {
            flush();
            stream = device;
        }
    }
    void flush()
    {
        if (stream && !failed && !block.isEmpty() && stream->write(block) != block.size())
            failed = true;
        block.truncate(0);
    }
    void append(QByteArrayView bytes)
    {
        block.append(bytes);
        if (block.size() >= kBlock)
            flush();
    }
    // Appends text in Qt's UTF-8 (see utf8), encoded straight into the block.
    void appendText(QStringView text)
    {
        const qsizetype at = block.size();
        block.resize(at + encoder.requiredSpace(text.size()));
        char *end = encoder.appendToBuffer(block.data() + at, text);
        block.truncate(end - block.constData());
        if (block.size() >= kBlock)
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
            m_owned->flush();
            m_slot = nullptr;
        }
    }
    TQelTreeListCsvExport::TCsvExport *&m_slot;
    std::unique_ptr<TQelTreeListCsvExport::TCsvExport> m_owned;
};
} // namespace

QString TQelTreeListCsvExport::CsvFormulaGuard(const QString &cell, const TFormatSettings &fs)
{
    if (!mayReadAsFormula(cell))
        return cell;
    const QChar first = cell.at(0);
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
        stream.write(utf8(text) + "\r\n");
        return;
    }
    m_csv->setStream(&stream);
    m_csv->appendText(text);
    m_csv->append("\r\n");
}

namespace
{
void fillCsvColumns(TQelTreeList &tree, const TFormatSettings &fs, TQelTreeListCsvExport::TCsvExport &csv)
{
    using Column = TQelTreeListCsvExport::TCsvExport::Column;
    for (int i : tree.VisibleColumnOrder()) {
        TdxTreeListColumn *c = tree.Columns(i);
        const QString cls = c->ClassName();
        if (cls == QLatin1String("TQelGanttColumn") || cls == QLatin1String("TQelHourGridColumn"))
            continue;
        const auto *values = dynamic_cast<const IQelColumnValues *>(c);
        const TQelCsvTextKind kind = values                                    ? values->CsvTextKind()
                                     : typeid(*c) == typeid(TdxTreeListColumn) ? TQelCsvTextKind::Stored
                                                                               : TQelCsvTextKind::Shown;
        Column column{c,
                      i,
                      c->Id(),
                      kind == TQelCsvTextKind::Stored        ? Column::Stored
                      : kind == TQelCsvTextKind::HourMinutes ? Column::HourSpin
                      : kind == TQelCsvTextKind::Percent     ? Column::Percent
                                                             : Column::Shown,
                      c->Name() == QLatin1String("colName") || c->Name() == QLatin1String("colDocName"),
                      kind == TQelCsvTextKind::HourMinutes || kind == TQelCsvTextKind::HourShown,
                      dynamic_cast<IQelColumnCustomDraw *>(c),
                      values && values->CsvTextsByStoredText(),
                      bool(c->OnCustomDrawCell)};
        csv.columns.push_back(column);
    }
    csv.memos.resize(csv.columns.size());
    csv.settings = &fs;
    csv.separator = QString(fs.ListSeparator);
}

// The node's stored text for the column copied into value, whose buffer serves cell after cell
// once the texts made from it are gone.
const QString &storedText(QString &value, TdxTreeListNode *node, int id)
{
    const QStringView stored = node->TextView(id);
    value.resize(stored.size());
    std::copy(stored.begin(), stored.end(), value.data());
    return value;
}

// The cell's text before the cell drawing: the tree's display text of the cell, or the CSV's own
// form of the column's kind; value is room for the stored text.
QString csvDisplayText(TdxTreeListNode *node, const TQelTreeListCsvExport::TCsvExport::Column &c, bool folder,
                       const TFormatSettings &fs, QString &value)
{
    using Column = TQelTreeListCsvExport::TCsvExport::Column;
    QString text;
    if (folder && !c.nameColumn) {
        // folder and custom rows export only their name columns
    } else if (!folder && c.kind == Column::HourSpin) {
        const QStringView stored = node->TextView(c.id);
        if (!stored.isEmpty()) {
            bool whole = false;
            const qint64 minutes = stored.toLongLong(&whole);
            if (whole)
                text = DivisionText(minutes, 60, 2, fs, true);
        }
    } else if (!folder && c.kind == Column::Percent) {
        storedText(value, node, c.id);
        if (!value.isEmpty()) {
            c.column->GetDisplayText(node, value, text);
            if (text == QLatin1String(" %"))
                text.clear();
        }
    } else {
        // As the tree's CellDisplayText, without a fresh copy of the stored text.
        c.column->GetDisplayText(node, storedText(value, node, c.id), text);
    }
    return text;
}

// The display text after the column's own cell drawing and the painting hooks, which rewrite the
// exported text as they rewrite the shown one.
QString csvCellText(TQelTreeList &tree, TQelTreeListCsvExport::TCsvExport &csv, TdxTreeListNode *node,
                    const TQelTreeListCsvExport::TCsvExport::Column &c, bool folder)
{
    QPainter &painter = csv.painter;
    QString text = csvDisplayText(node, c, folder, *csv.settings, csv.value);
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

void TQelTreeListCsvExport::WriteCsvHeader(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, FormatSettings, csv); });
    const TFormatSettings &fs = FormatSettings;
    const QString s(fs.ListSeparator);
    QString line;
    appendQuoted(line, TranslateText(QStringLiteral("Level")));
    line += s;
    appendQuoted(line, TranslateText(QStringLiteral("Type")));
    for (const TCsvExport::Column &c : m_csv->columns) {
        QString text = StripCaptionSeparator(m_tree.GetHeaderHintText(c.index));
        if (c.hourCaption)
            text += s + u' ' + HourUnitLetter(QStringLiteral("hour abbreviation"), QStringLiteral("h"));
        line += s;
        appendQuoted(line, CsvFormulaGuard(text, fs));
    }
    WriteCsvLine(line, stream);
    WriteCsvLine(QString(), stream);
}

void TQelTreeListCsvExport::WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number)
{
    if (!node)
        return;
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, FormatSettings, csv); });
    m_csv->setStream(&stream);
    QString path = number;
    writeCsvNode(*m_csv, node, path);
}

void TQelTreeListCsvExport::writeCsvNode(TCsvExport &csv, TdxTreeListNode *node, QString &number)
{
    const TFormatSettings &fs = FormatSettings;
    const quint16 type = GetNodeType(node);
    const bool folder = type == kFolder || type == kCustom;
    auto known = std::find_if(csv.typeCaptions.begin(), csv.typeCaptions.end(),
                              [type](const auto &c) { return c.first == type; });
    if (known == csv.typeCaptions.end()) {
        csv.typeCaptions.emplace_back(type, CsvFormulaGuard(GetElementTypeCaption(type, 0), fs));
        known = csv.typeCaptions.end() - 1;
    }
    const QString &s = csv.separator;
    // Every cell and the type are followed by the separator, which the line's end drops: the CSV
    // caption event sees the line written so far so.
    csv.used = 0;
    csv.put(u"[");
    csv.put(number);
    csv.put(u"]");
    csv.put(s);
    csv.put(known->second);
    csv.put(s);
    const bool captionEvent = bool(OnOverrideCSVCaption);
    const bool treeHooks = captionEvent || m_tree.OnCustomDrawCell;
    // The cell's text, guarded, quoted and followed by the separator.
    const auto putCell = [&](const QString &text) {
        if (mayReadAsFormula(text))
            csv.putQuoted(CsvFormulaGuard(text, fs), s);
        else
            csv.putQuoted(text, s);
    };
    for (size_t at = 0; at < csv.columns.size(); ++at) {
        const TCsvExport::Column &c = csv.columns[at];
        if (!treeHooks && !c.drawHook) {
            if (folder && !c.nameColumn && !c.customDraw) {
                csv.putQuoted({}, s);
                continue;
            }
            // A column that shows its stored text as it stands.
            if (c.kind == TCsvExport::Column::Stored && !c.customDraw) {
                const QStringView cell = node->TextView(c.id);
                if (!mayReadAsFormula(cell)) {
                    csv.putQuoted(cell, s);
                    continue;
                }
            }
            TCsvExport::Memo &memo = csv.memos[at];
            if (c.byStoredText && !folder && memo.Useful()) {
                const QStringView stored = node->TextView(c.id);
                const TCsvExport::Memo::Entry key{QString::fromRawData(stored.data(), stored.size()),
                                                  stored.size(), TCsvExport::Memo::Entry::hashOf(stored)};
                ++memo.lookups;
                if (const auto hit = memo.cells.constFind(key); hit != memo.cells.cend()) {
                    ++memo.hits;
                    csv.put(hit->Cell());
                    continue;
                }
                if (stored.size() <= TCsvExport::Memo::kLongest &&
                    memo.cells.size() < TCsvExport::Memo::kMost) {
                    const qsizetype start = csv.used;
                    putCell(csvCellText(m_tree, csv, node, c, folder));
                    const QStringView cell(csv.line.constData() + start, csv.used - start);
                    QString texts(stored.size() + cell.size(), Qt::Uninitialized);
                    std::copy(cell.begin(), cell.end(),
                              std::copy(stored.begin(), stored.end(), texts.data()));
                    memo.cells.insert({std::move(texts), stored.size(), key.hash});
                    continue;
                }
            }
        }
        QString text = csvCellText(m_tree, csv, node, c, folder);
        if (captionEvent) {
            // The event sees, and may change, the line written so far.
            csv.line.truncate(csv.used);
            OnOverrideCSVCaption(&m_tree, node, c.column, text, csv.line);
            csv.used = csv.line.size();
        }
        putCell(text);
    }
    csv.used -= s.size();
    csv.put(u"\r\n");
    csv.appendText(QStringView(csv.line.constData(), csv.used));
    if (!node->Expanded())
        return;
    const qsizetype length = number.size();
    const int count = node->Count();
    for (int k = 0; k < count && !csv.failed; ++k) {
        number += u'.';
        number += QString::number(k + 1);
        writeCsvNode(csv, node->Items(k), number);
        number.truncate(length);
    }
}

bool TQelTreeListCsvExport::WriteCsv(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(m_tree, FormatSettings, csv); });
    m_csv->setStream(&stream);
    m_csv->append("\xEF\xBB\xBF");
    WriteCsvHeader(stream);
    for (int i = 0; i < m_tree.Count() && !m_csv->failed; ++i) {
        QString number = QString::number(i + 1);
        writeCsvNode(*m_csv, m_tree.Items(i), number);
    }
    m_csv->flush();
    return !m_csv->failed;
}

TQelTreeListCsvExport::TQelTreeListCsvExport(TQelTreeList &tree) : m_tree(tree) {}

TQelTreeListCsvExport::~TQelTreeListCsvExport() = default;

void TQelTreeListCsvExport::ExportToCsv()
{
    TSaveDialog dialog(&m_tree);
    dialog.Filter = QStringLiteral("*.csv|*.csv");
    dialog.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    // ".csv" is added to a name that does not end with it before the overwrite question, so that the
    // question is about the file written.
    dialog.RequiredExt = QStringLiteral(".csv");
    if (!dialog.Execute())
        return;
    const QString fileName = dialog.FileName;
    const QString unable =
        TranslateText(QStringLiteral("Unable to create file. File might be open by another application"));
    // Written beside the target and put in its place only when complete: a failure keeps an earlier file.
    TSafeFileSave file(fileName);
    if (!file.Open()) {
        QVNDialogs::MessageDlg(unable + QStringLiteral("\n") + file.Error(), QVNDialogs::mtError,
                               {QVNDialogs::mbOK}, 0);
        return;
    }
    bool written = false;
    QString reason;
    {
        const TBusyCursorScope busy;
        written = WriteCsv(file.Device()) && file.Commit();
        if (!written) {
            reason = file.Error();
            file.Cancel();
        }
    }
    if (!written) {
        QVNDialogs::MessageDlg(reason.isEmpty() ? unable : unable + QStringLiteral("\n") + reason,
                               QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return;
    }
    OfferToLaunch(fileName);
}

void TQelTreeListCsvExport::OfferToLaunch(const QString &fileName)
{
    if (QVNDialogs::AppMessageBox(TranslateText(QStringLiteral("Would you like to Launch your file?")),
                                  TranslateText(QStringLiteral("Launch Exported File")), MB_OKCANCEL) != IDOK)
        return;
    // The launcher opens the document with the desktop's opener, never through a shell. A missing
    // opener, or one that ends without opening the file, is told with the place of the file.
    auto *launcher = new TQelLauncher(&m_tree);
    launcher->FileName = fileName;
    launcher->OnError = [fileName](QObject *) {
        QVNDialogs::MessageDlg(
            TranslateText(QStringLiteral("The exported file could not be opened. It is saved as")) +
                QStringLiteral("\n") + QDir::toNativeSeparators(fileName),
            QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
    };
    launcher->Launch();
    launcher->Release();
}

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
    m_csvExport->ExportToCsv();
}

void TQelTreeList::OfferToLaunch(const QString &fileName)
{
    m_csvExport->OfferToLaunch(fileName);
}
