/*
 * Prints a rich edit by laying out a private copy of its document at page width and stacking one
 * row per layout line. The building pass only records character ranges and document heights;
 * painting happens later, when each item finds its line again in the copy. The items share
 * ownership of that copy, so its layout lives as long as any row still needs it.
 */
#include "ui/printing/QelPSRELnk.h"

#include "core/QelNumberTexts.h"
#include "platform/rtf/RzRichEdit.h"
#include "ui/controls/QelRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

// A device of report resolution for text layout.
static QPaintDevice *reportDevice()
{
    // Static because a document layout keeps only the pointer to its paint device, so the device
    // has to outlive every clone.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(dxReportDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(dxReportDpi / 0.0254)));
        return i;
    }();
    return &image;
}

TdxReportCellRTF::TdxReportCellRTF()
{
    Alignment = Qt::AlignLeft | Qt::AlignTop;
    Multiline = true;
}

QString TdxReportCellRTF::Text() const
{
    if (!Creator)
        return {};
    const QString all = Creator->toPlainText();
    // EndChar is exclusive: 112 and 142 give the 30 characters from 112 on.
    return all.mid(StartChar, EndChar - StartChar);
}

void TdxReportCellRTF::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    if (!Creator)
        return;
    QPainter &painter = *context.Painter;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Moves document height DocTop onto the top of rect: with DocTop 120 and a top of 40 the shift
    // is -80.
    painter.translate(rect.left(), rect.top() - DocTop);
    painter.setPen(Qt::black);
    // only this line of its paragraph (with its inline pictures)
    const QTextBlock block = Creator->findBlock(StartChar);
    if (QTextLayout *layout = block.isValid() ? block.layout() : nullptr) {
        // The layout counts characters from the start of its paragraph, StartChar from the start
        // of the document.
        const QTextLine line = layout->lineForTextPosition(StartChar - block.position());
        if (line.isValid())
            line.draw(&painter, layout->position());
    }
    painter.restore();
}

std::shared_ptr<QTextDocument> CloneRichEdit(TRzRichEdit *richEdit, int width)
{
    std::shared_ptr<QTextDocument> clone(richEdit->document()->clone());
    {
        // a hidden rich edit over the copy for the bullet fix
        TRzRichEdit hidden;
        hidden.setDocument(clone.get());
        FixRichEditBullets(&hidden);
        // Detaches the copy before the hidden edit is destroyed, since the copy is returned to the
        // caller.
        hidden.setDocument(nullptr);
    }
    clone->documentLayout()->setPaintDevice(reportDevice());
    clone->setDocumentMargin(0);
    // The lower bound matters on a very narrow page: a negative text width would turn line
    // wrapping off in Qt.
    clone->setTextWidth(qBound(1, width, 98300));
    return clone;
}

TRichEditReportLink::TRichEditReportLink(QObject *owner) : TBasedxReportLink(owner) {}

TRzRichEdit *TRichEditReportLink::RichEdit() const
{
    return qobject_cast<TRzRichEdit *>(Component());
}

void TRichEditReportLink::ConstructReport(TdxReportCells &cells)
{
    TRzRichEdit *richEdit = RichEdit();
    if (!richEdit || richEdit->document()->isEmpty())
        return;
    const int w = PrinterPage().PrintableWidth();
    // The 20 units are the 10 left free on each side of the item in AddLineCell; both must change
    // together, or lines break at another width than they are drawn in.
    auto clone = CloneRichEdit(richEdit, w - 20);
    TdxReportCell *root = cells.Body()->AddCell();
    root->BoundsRect = QRect(0, 0, w, 0);
    root->AddItem<TdxReportCellBox>()->BoundsRect = QRect(0, 0, w, 5);
    AddLineCells(root, clone, w);
    // QRect::bottom() is top + height - 1, hence the + 1: a last row at 30 with height 40 gives
    // 70. Without rows the height is 0, and the body then gets width 0 too.
    const int bottom =
        root->CellCount() > 0 ? root->Cells(root->CellCount() - 1)->BoundsRect.bottom() + 1 : 0;
    root->BoundsRect.setHeight(bottom);
    cells.Body()->BoundsRect = QRect(0, 0, bottom > 0 ? w : 0, bottom);
}

void TRichEditReportLink::AddLineCells(TdxReportCell *root, const std::shared_ptr<QTextDocument> &clone,
                                       int width)
{
    QAbstractTextDocumentLayout *layout = clone->documentLayout();
    int y = 0;
    const int blocks = qMax(1, clone->blockCount());
    int n = 0;
    for (QTextBlock block = clone->begin(); block.isValid(); block = block.next(), ++n) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Turns paragraph positions into document positions: a paragraph at 100 with a line
            // starting at 12, 30 long, gives 112 to 142.
            const int start = block.position() + line.textStart();
            AddLineCell(root, clone, width, y, start, start + line.textLength(), blockRect.top() + line.y(),
                        line.height());
        }
        if (n % 512 == 0)
            DoProgress(n * 100 / blocks);
    }
}

void TRichEditReportLink::AddLineCell(TdxReportCell *root, const std::shared_ptr<QTextDocument> &clone,
                                      int width, int &y, int startChar, int endChar, qreal docTop,
                                      qreal height)
{
    // A skipped line leaves y unchanged, so it takes no room in the report.
    if (endChar <= startChar || height <= 0)
        return;
    // Rounded up so that the clip does not cut the line: 17.2 becomes 18. Row positions therefore
    // drift from document heights, which is why DocTop is stored separately.
    const int h = qMax(1, int(std::ceil(height)));
    TdxReportCell *row = root->AddCell();
    row->BoundsRect = QRect(0, y, width, h);
    auto *item = static_cast<TdxReportCellRTF *>(row->AddItem(std::make_unique<TdxReportCellRTF>()));
    item->BoundsRect = QRect(10, 0, width - 20, h);
    item->Creator = clone;
    item->StartChar = startChar;
    item->EndChar = endChar;
    item->DocTop = docTop;
    y += h;
}

void TRichEditReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                        std::vector<int> &vert) const
{
    // Only vertical delimiters are collected; horz is left as it came. Header and footer edges
    // count only when they are not repeated on every page.
    if (!UseVertDelimiters)
        return;
    std::vector<int> ignored;
    addChildEdges(cells.Body(), false, true, ignored, vert);
    if (!cells.HeaderOnEveryPage)
        addChildEdges(cells.Header(), false, true, ignored, vert);
    if (!cells.FooterOnEveryPage)
        addChildEdges(cells.Footer(), false, true, ignored, vert);
    Q_UNUSED(horz);
}

TQelRichEditReportLink::TQelRichEditReportLink(QObject *owner) : TRichEditReportLink(owner)
{
    SetFont(QFont(TGUISettings::FontName, TGUISettings::FontSize));
}
