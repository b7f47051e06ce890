// CSV export of the tree list: the rows the user can see, numbered by their place in the tree,
// with their element types and the texts of the visible columns.
#include "QelTreeList.h"

#include "FileDialogs.h"
#include "MessageBoxCodes.h"
#include "QelColumns.h"
#include "QelColumnsHour.h"
#include "QelDecimalTexts.h"
#include "QelElementUtils.h"
#include "QelHourSpinColumns.h"
#include "QelLinks.h"
#include "QelPercentColumns.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cstring>
#include <typeinfo>

namespace
{

// Writes the tree as CSV in UTF-8, going down only into expanded nodes. ExportToCsv picks the file
// and calls WriteCsv, which writes the header and then walks the nodes through writeCsvNode. The
// calls share one TCsvExport in m_csv, set up by the outermost CsvScope; it holds the column list,
// cached captions and the text waiting to be written. Cell texts pass through the painting hooks,
// then the formula guard, then quote doubling. A failed write sets a flag that stops the walk, and
// the target file is left as it was.
constexpr quint16 kFolder = 64;  // pmeFOLDER
constexpr quint16 kCustom = 145; // pmeCUSTOM

QString tr_(const QString &text)
{
    // Without a Translate hook the text is used as it stands.
    return TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(text) : text;
}

int nodeElementType(const TdxTreeListNode *node)
{
    return GetNodeType(node);
}

// The percent column reads a node's element type through the tree list's node data.
const bool g_percentHookInstalled = (QelTreelistPercentColumn::NodeElementType = &nodeElementType, true);

QString quoted(QString text)
{
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

// What the export needs of each exported column, found once per export.
struct TQelTreeList::TCsvExport {
    struct Column {
        TdxTreeListColumn *column;
        int index;
        enum Kind { Plain, HourSpin, Percent } kind;
        bool nameColumn;
        IQelColumnCustomDraw *customDraw;
        bool storedText = false; // the display text is the stored text (a plain column of the base classes)
    };
    std::vector<Column> columns;
    std::unordered_map<quint16, QByteArray> typeCaptions; // guarded, in UTF-8
    QByteArray separator, cellStart;                      // S, and S with the opening quote
    QImage image{1, 1, QImage::Format_ARGB32};
    // The painter is declared after its image so that it is destroyed first; a paint device must
    // outlive its painter. The one-pixel image only gives the painting hooks a valid painter to
    // work with.
    QPainter painter{&image};
    bool failed = false;
    // Lines gathered for one large write; every write is checked for its full length, since a
    // buffered file may take a short write for a full one.
    QIODevice *stream = nullptr;
    QByteArray pending;
    // The pending text is dropped even when the write fails or no stream is set, so the failed
    // flag is the only trace of a loss.
    void flush()
    {
        if (stream && !pending.isEmpty() && stream->write(pending) != pending.size())
            failed = true;
        pending.truncate(0);
    }
};

namespace
{
// Makes nested calls share one export. WriteCsv fills the slot, so the scope inside WriteCsvHeader
// finds it taken and owns nothing; when WriteCsvHeader is called alone, its own scope fills the
// slot. Only the owning scope flushes and clears it, also when an exception leaves the block.
struct CsvScope {
    // Sets up the export's columns unless an export is already running.
    CsvScope(TQelTreeList::TCsvExport *&slot, const std::function<void(TQelTreeList::TCsvExport &)> &fill)
        : m_slot(slot)
    {
        if (!m_slot) {
            m_owned = std::make_unique<TQelTreeList::TCsvExport>();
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
    TQelTreeList::TCsvExport *&m_slot;
    std::unique_ptr<TQelTreeList::TCsvExport> m_owned;
};
} // namespace

// Puts an apostrophe before a cell that a spreadsheet could read as a formula, but leaves signed
// numbers alone. With a comma as thousand separator and a point as decimal separator, -1,234.5 is
// tested as -1234.5 and returned unchanged, while =A1 becomes '=A1. A leading tab or carriage
// return is guarded even before a number.
QString TQelTreeList::CsvFormulaGuard(const QString &cell, const TFormatSettings &fs)
{
    if (cell.isEmpty())
        return cell;
    const QChar first = cell.at(0);
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' && first != u'\r')
        return cell;
    QString plain = cell;
    // If both separators were the same character, removing it would also take out the decimal
    // separator.
    if (!fs.ThousandSeparator.isNull() && fs.ThousandSeparator != fs.DecimalSeparator)
        plain.remove(fs.ThousandSeparator);
    double value = 0;
    if (first != u'\t' && first != u'\r' && TryStrToFloat(plain, value, fs))
        return cell;
    return u'\'' + cell;
}

void TQelTreeList::WriteCsvLine(const QString &text, QIODevice &stream)
{
    // Outside an export there is nothing to gather into, so the line goes straight to the stream.
    if (!m_csv) {
        const QByteArray bytes = text.toUtf8() + "\r\n";
        stream.write(bytes);
        return;
    }
    // Text gathered for the previous stream must go out before the switch, or it would land in the
    // new one.
    if (m_csv->stream != &stream) {
        m_csv->flush();
        m_csv->stream = &stream;
    }
    m_csv->pending += text.toUtf8();
    m_csv->pending.append("\r\n", 2);
    if (m_csv->pending.size() >= (1 << 16))
        m_csv->flush();
}

namespace
{
void fillCsvColumns(TQelTreeList &tree, TQelTreeList::TCsvExport &csv)
{
    // Columns are taken in their visible order, which fixes the order of cells in the header and
    // in every row.
    for (int i : tree.VisibleColumnOrder()) {
        TdxTreeListColumn *c = tree.Columns(i);
        const QString cls = c->ClassName();
        if (cls == QLatin1String("TQelGanttColumn") || cls == QLatin1String("TQelHourGridColumn"))
            continue;
        TQelTreeList::TCsvExport::Column column{c, i, TQelTreeList::TCsvExport::Column::Plain,
                                                c->Name() == QLatin1String("colName") ||
                                                    c->Name() == QLatin1String("colDocName"),
                                                dynamic_cast<IQelColumnCustomDraw *>(c)};
        if (qobject_cast<QelTreeListHourSpinColumn *>(c))
            column.kind = TQelTreeList::TCsvExport::Column::HourSpin;
        else if (qobject_cast<QelTreelistPercentColumn *>(c))
            column.kind = TQelTreeList::TCsvExport::Column::Percent;
        // The exact type is compared because a derived column may show something other than its
        // stored text. Only these columns may take the short path in writeCsvNode.
        column.storedText =
            column.kind == TQelTreeList::TCsvExport::Column::Plain &&
            (typeid(*c) == typeid(QelTreelistColumn) || typeid(*c) == typeid(TdxTreeListColumn));
        csv.columns.push_back(column);
    }
}
} // namespace

void TQelTreeList::WriteCsvHeader(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(*this, csv); });
    const TFormatSettings &fs = CsvFormatSettings;
    const QString s(fs.ListSeparator);
    QString line = quoted(tr_(QStringLiteral("Level"))) + s + quoted(tr_(QStringLiteral("Type"))) + s;
    for (const TCsvExport::Column &c : m_csv->columns) {
        QString text = StripCaptionSeparator(GetHeaderHintText(c.index));
        // The unit goes inside the quoted cell, after a list separator and a space, so with a
        // semicolon the caption Work becomes "Work; h".
        if (c.kind == TCsvExport::Column::HourSpin || qobject_cast<QelHourColumn *>(c.column))
            text += s + u' ' + HourUnitLetter(QStringLiteral("hour abbreviation"), QStringLiteral("h"));
        line += quoted(CsvFormulaGuard(text, fs)) + s;
    }
    line.chop(s.size());
    WriteCsvLine(line, stream);
    WriteCsvLine(QString(), stream);
}

namespace
{
// Appends text in UTF-8, doubling every double quote when asked, and the closing character.
void appendUtf8(QByteArray &out, QStringView text, bool doubleQuotes, char close = 0)
{
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair four for its two
    // units. The ASCII path can therefore write through p without checking for room.
    out.resize(start + 3 * n + 1); // room for every character at its longest and the closing one
    char *p = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (doubleQuotes && c == u'"') {
                // a doubled quote takes two bytes of the three kept for it
                *p++ = '"';
            }
            *p++ = char(c);
            continue;
        }
        qsizetype j = i;
        // The whole run of non-ASCII characters is converted at once, so a surrogate pair is not
        // split.
        while (j < n && text[j].unicode() >= 0x80)
            ++j;
        const QByteArray bytes = text.mid(i, j - i).toUtf8();
        const qsizetype at = p - out.data();
        // The resize may move the buffer, so the position is kept as an offset and p is taken
        // anew. The new size again leaves three bytes for each remaining unit.
        out.resize(at + bytes.size() + 3 * (n - j) + 1);
        p = out.data() + at;
        memcpy(p, bytes.constData(), size_t(bytes.size()));
        p += bytes.size();
        i = j - 1;
    }
    if (close)
        *p++ = close;
    out.resize(p - out.data());
}

// A cheap test that spares most cells the call to CsvFormulaGuard. Its characters must match those
// in the guard, since a character listed only there would go out unguarded.
bool mayReadAsFormula(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.at(0);
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}
} // namespace

void TQelTreeList::WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number)
{
    if (!node)
        return;
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(*this, csv); });
    if (m_csv->stream != &stream) {
        m_csv->flush();
        m_csv->stream = &stream;
    }
    // The walk appends to the path and cuts it back, so it works on its own copy.
    QByteArray path = number.toUtf8();
    writeCsvNode(node, path);
}

namespace
{
QString csvCellText(TQelTreeList &tree, QPainter &painter, TdxTreeListNode *node,
                    const TQelTreeList::TCsvExport::Column &c, bool folder)
{
    using TCsvExport = TQelTreeList::TCsvExport;
    const TFormatSettings &fs = tree.CsvFormatSettings;
    QString text;
    if (folder && !c.nameColumn) {
        // folder and custom rows export only their name columns
    } else if (!folder && c.kind == TCsvExport::Column::HourSpin) {
        text = node->ValueById(c.column->Id());
        if (!text.isEmpty()) {
            bool whole = false;
            const qint64 minutes = text.toLongLong(&whole);
            // The stored value is in minutes: 90 is divided by 60. Text that is not a whole number
            // gives an empty cell.
            text = whole ? DivisionText(minutes, 60, 2, fs, true) : QString();
        }
    } else if (!folder && c.kind == TCsvExport::Column::Percent) {
        text = node->ValueById(c.column->Id());
        if (!text.isEmpty()) {
            QString shown;
            c.column->GetDisplayText(node, text, shown);
            // A display text with only the percent sign counts as no value.
            text = shown == QLatin1String(" %") ? QString() : shown;
        }
    } else {
        text = tree.CellDisplayText(node, c.index);
    }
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

void TQelTreeList::writeCsvNode(TdxTreeListNode *node, QByteArray &number)
{
    const TFormatSettings &fs = CsvFormatSettings;
    const quint16 type = GetNodeType(node);
    const bool folder = type == kFolder || type == kCustom;
    QByteArray &typeCaption = m_csv->typeCaptions[type];
    if (typeCaption.isEmpty())
        typeCaption = CsvFormulaGuard(GetElementTypeCaption(type, 0), fs).toUtf8();
    if (OnOverrideCSVCaption) {
        // The event sees and may change the line written so far.
        const QString s(fs.ListSeparator);
        QString line = u'[' + QString::fromUtf8(number) + u']' + s + QString::fromUtf8(typeCaption) + s;
        for (const TCsvExport::Column &c : m_csv->columns) {
            QString text = csvCellText(*this, m_csv->painter, node, c, folder);
            OnOverrideCSVCaption(this, node, c.column, text, line);
            // Guarding and quote doubling follow the event, so a text it has replaced is escaped
            // as well.
            text = CsvFormulaGuard(text, fs);
            text.replace(u'"', QStringLiteral("\"\""));
            line += u'"' + text + u'"' + s;
        }
        line.chop(s.size());
        WriteCsvLine(line, *m_csv->stream);
    } else {
        QByteArray &out = m_csv->pending;
        if (m_csv->separator.isEmpty())
            appendUtf8(m_csv->separator, QStringView(&fs.ListSeparator, 1), false);
        if (m_csv->cellStart.isEmpty())
            m_csv->cellStart = m_csv->separator + '"';
        // A row looks like [1.2];caption;"cell";"cell". The separator stands before each cell, so
        // nothing has to be cut from the end.
        out.append('[').append(number).append(']').append(m_csv->separator).append(typeCaption);
        for (const TCsvExport::Column &c : m_csv->columns) {
            out.append(m_csv->cellStart);
            // The short path copies the stored text without building a display text. It is open
            // only when no hook could change the cell, and not for the cells a folder row leaves
            // blank.
            if (c.storedText && !c.customDraw && !OnCustomDrawCell && !c.column->OnCustomDrawCell &&
                (!folder || c.nameColumn)) {
                const QString &cell = node->ValueById(c.column->Id());
                if (mayReadAsFormula(cell))
                    appendUtf8(out, CsvFormulaGuard(cell, fs), true, '"');
                else
                    appendUtf8(out, cell, true, '"');
                continue;
            }
            const QString cell = csvCellText(*this, m_csv->painter, node, c, folder);
            appendUtf8(out, mayReadAsFormula(cell) ? CsvFormulaGuard(cell, fs) : cell, true, '"');
        }
        out.append("\r\n", 2);
        if (out.size() >= (1 << 16))
            m_csv->flush();
    }
    if (!node->Expanded())
        return;
    // The children share one buffer: under path 3, child index 11 appends .12 to give 3.12, and
    // after its subtree the path is cut back to 3.
    const qsizetype length = number.size();
    const int count = node->Count();
    for (int k = 0; k < count && !m_csv->failed; ++k) {
        // Ten digits of the largest int and the point take 11 characters, so 12 are enough. The
        // digits are filled in from the end.
        char digits[12];
        int at = 12;
        for (int v = k + 1; v > 0; v /= 10)
            digits[--at] = char('0' + v % 10);
        digits[--at] = '.';
        number.append(digits + at, 12 - at);
        writeCsvNode(node->Items(k), number);
        number.truncate(length);
    }
}

bool TQelTreeList::WriteCsv(QIODevice &stream)
{
    CsvScope scope(m_csv, [this](TCsvExport &csv) { fillCsvColumns(*this, csv); });
    m_csv->flush();
    m_csv->stream = &stream;
    m_csv->pending.truncate(0);
    m_csv->pending.reserve(1 << 17);
    // The UTF-8 byte order mark must come before the header, so it is put into the emptied buffer.
    m_csv->pending.append("\xEF\xBB\xBF", 3);
    WriteCsvHeader(stream);
    for (int i = 0; i < Count() && !m_csv->failed; ++i) {
        QByteArray number = QByteArray::number(i + 1);
        writeCsvNode(Items(i), number);
    }
    // The last block is written here and not left to the scope, whose flush would come after the
    // result has been read.
    m_csv->flush();
    return !m_csv->failed;
}

void TQelTreeList::ExportToCsv()
{
    TSaveDialog dialog(this);
    dialog.Filter = QStringLiteral("*.csv|*.csv");
    dialog.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    if (!dialog.Execute())
        return;
    QString fileName = dialog.FileName;
    // The test ignores case: report.CSV stays as it is, while report.txt becomes report.txt.csv.
    if (fileName.right(4).toUpper() != QLatin1String(".CSV"))
        fileName += QStringLiteral(".csv");
    const QString unable =
        tr_(QStringLiteral("Unable to create file. File might be open by another application"));
    // Written beside the target and put in its place only when complete: a failure keeps an earlier file.
    QSaveFile file(fileName);
    // The export gathers its own large blocks, so the file is opened unbuffered and a failed write
    // shows up in the write call itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        QVNDialogs::MessageDlg(unable, QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return;
    }
    // commit is reached only after a complete export; a failed WriteCsv goes straight to the error
    // path.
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
    launcher->Launch();
    // The launcher is destroyed only once control is back in the event loop, not during this call.
    launcher->deleteLater();
}
