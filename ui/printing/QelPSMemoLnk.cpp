/*
 * Prints a plain-text memo as a column of equally high rows. ConstructReport collects the text
 * blocks, CloneMemo wraps them with Qt's text layout, and each wrapped line becomes a row cell
 * holding one text item. Wrapping and row height both measure with the font from reportFont, so
 * they agree with each other.
 */
#include "ui/printing/QelPSMemoLnk.h"

#include "core/QelNumberTexts.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

// Turns a point size into pixels at the report's resolution, so that measurements come out in
// report units: 72 points become dxReportDpi pixels. A font set in pixels reports a point size of
// -1 and is left alone.
static QFont reportFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * dxReportDpi / 72.0)));
    return font;
}

int MemoLineHeight(const QFont &memoFont)
{
    // Rounded up so that a row is never lower than the line spacing: 14.2 gives 15.
    return qMax(1, int(std::ceil(QFontMetricsF(reportFont(memoFont)).lineSpacing())));
}

QStringList CloneMemo(const QStringList &lines, const QFont &memoFont, int width)
{
    QStringList wrapped;
    const QFont font = reportFont(memoFont);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &text : lines) {
        if (text.isEmpty()) {
            // A blank line is added by hand so that it keeps its row in the output.
            wrapped << QString();
            continue;
        }
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, as it decides
            // how much text the line takes.
            line.setLineWidth(qMax(1, width));
            wrapped << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return wrapped;
}

TMemoReportLink::TMemoReportLink(QObject *owner) : TBasedxReportLink(owner) {}

QPlainTextEdit *TMemoReportLink::Memo() const
{
    return qobject_cast<QPlainTextEdit *>(Component());
}

void TMemoReportLink::ConstructReport(TdxReportCells &cells)
{
    QPlainTextEdit *memo = Memo();
    if (!memo || memo->document()->isEmpty())
        return;
    const int w = PrinterPage().PrintableWidth();
    QStringList source;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        source << block.text();
    // the printed item's text area is 2 units narrower on either side than the cell
    const QStringList lines = CloneMemo(source, memo->font(), w - 24);
    const int h = MemoLineHeight(memo->font());
    const int font = AddFont(memo->font());
    TdxReportCell *root = cells.Body()->AddCell();
    for (int i = 0; i < lines.size(); ++i) {
        TdxReportCell *row = root->AddCell();
        row->BoundsRect = QRect(0, i * h, w, h);
        auto *item = row->AddItem<TdxReportCellString>();
        // The item sits 10 units in from each side, and its text area is 2 narrower again on
        // either side, which gives the w - 24 used for wrapping: a width of 700 makes an item of
        // 680 and lines of 676. Change these numbers together, or lines will be cut with an
        // ellipsis.
        item->BoundsRect = QRect(10, 0, w - 20, h);
        item->Text = lines[i];
        item->FontIndex = font;
        item->EndEllipsis = true;
        item->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        item->Transparent = true;
        // Reports progress once per 1024 rows; the 64-bit product keeps i * 100 from overflowing
        // in a huge memo.
        if (i % 1024 == 0)
            DoProgress(int(qint64(i) * 100 / lines.size()));
    }
    root->BoundsRect = QRect(0, 0, w, int(lines.size()) * h);
    cells.Body()->BoundsRect = root->BoundsRect;
}

// Appends to the two lists and does not clear them; the report's outer edges go in first.
void TMemoReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                    std::vector<int> &vert) const
{
    const QRect r = cells.BoundsRect();
    if (UseHorzDelimiters)
        horz.insert(horz.end(), {0, r.width()});
    if (UseVertDelimiters) {
        vert.insert(vert.end(), {0, r.height()});
        // every line top, so that no printed line is cut by a page end
        TBasedxReportLink::GetDelimiters(cells, horz, vert);
    }
}

TQelMemoReportLink::TQelMemoReportLink(QObject *owner) : TMemoReportLink(owner)
{
    SetFont(QFont(TGUISettings::FontName, TGUISettings::FontSize));
}
