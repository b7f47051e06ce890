/*
 * Gathers the reports of a controller's controls into one report, and supplies the scaling and
 * font helpers that the layout link uses too. ConstructReport takes the controls in turn:
 * AddControlReport builds each one's own report, AddBlock places a title and a block, and
 * CopyWhole or CopyAsStrips clones the cells into that block. m_y holds the bottom reached and
 * m_right the furthest right edge; the root cell gets its size from them at the end. Cells name
 * their fonts by index, so fonts are merged before cells are copied.
 */
#include "ui/printing/QelPSPCLnk.h"

#include "core/QelNumberTexts.h"
#include "platform/printing/dxPSTLLnk.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPrintingController.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <cmath>

// Returns the offset to add to the source's font indexes. With 3 fonts in the target and 2 in the
// source it returns 3, and source font 1 is then font 4. This relies on AddFont giving each font
// the next index, duplicates included.
int MergeReportFonts(TBasedxReportLink &target, const TBasedxReportLink &source)
{
    const int base = target.FontCount();
    for (int i = 0; i < source.FontCount(); ++i)
        target.AddFont(source.Fonts(i));
    return base;
}

// Covers the cell's items and those of its sub-cells. Run it once per copy, since a second run
// would shift the indexes again.
void ShiftFontIndexes(TdxReportCell *cell, int base)
{
    for (int i = 0; i < cell->DataItemCount(); ++i)
        cell->DataItems(i)->FontIndex += base;
    for (int i = 0; i < cell->CellCount(); ++i)
        ShiftFontIndexes(cell->Cells(i), base);
}

static int scaled(int value, int newWidth, int oldWidth)
{
    // The product is formed in double, so large coordinates cannot overflow an int; halves round
    // away from zero.
    return int(std::lround(double(value) * newWidth / oldWidth));
}

// Scales the edges and takes the width from them, so that neighbours still meet after rounding.
// Going from 100 to 50, the spans 0-5 and 5-10 become 0-3 and 3-5; scaling each width instead
// would give 3 twice and an overlap.
static void scaleRect(QRect &rect, int newWidth, int oldWidth, bool squeeze)
{
    const int left = scaled(rect.left(), newWidth, oldWidth);
    const int right = scaled(rect.left() + rect.width(), newWidth, oldWidth);
    int top = rect.top(), bottom = rect.top() + rect.height();
    // A squeezed report gets rows five thirds as high, making room for text that now wraps. Again
    // the edges are scaled: rows at 0-20 and 20-40 become 0-33 and 33-66.
    if (squeeze) {
        top = top * 5 / 3;
        bottom = bottom * 5 / 3;
    }
    rect = QRect(left, top, right - left, bottom - top);
}

// Rectangles are relative to the parent cell, so the same factor is applied at each level. Nothing
// happens for a null cell or a width of zero or less.
void ScaleReportCell(TdxReportCell *cell, int newWidth, int oldWidth)
{
    if (!cell || oldWidth <= 0 || newWidth <= 0)
        return;
    const bool squeeze = newWidth < oldWidth;
    scaleRect(cell->BoundsRect, newWidth, oldWidth, squeeze);
    for (int i = 0; i < cell->DataItemCount(); ++i) {
        TdxReportItem *item = cell->DataItems(i);
        scaleRect(item->BoundsRect, newWidth, oldWidth, squeeze);
        if (squeeze) {
            item->Multiline = true;
            // Replaces the vertical alignment with centring and keeps the horizontal one.
            item->Alignment = (item->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        }
    }
    for (int i = 0; i < cell->CellCount(); ++i)
        ScaleReportCell(cell->Cells(i), newWidth, oldWidth);
}

// One factor serves all three parts, so header and footer columns stay in line with the body; the
// callers pass the body's width as oldWidth.
void ScaleReportCells(TdxReportCells &cells, int newWidth, int oldWidth)
{
    for (TdxReportCell *cell : {cells.Header(), cells.Body(), cells.Footer()})
        if (cell)
            ScaleReportCell(cell, newWidth, oldWidth);
}

// Makes the width even by rounding down, with a minimum of 1: 3 gives 2, and 1 gives 1. A raster
// printer's width is then converted with its resolution in integer steps: 2 at 600 dpi is 1200 /
// 72 = 16, halved to 8.
int DeviceLineWidth(int logicalPerPixel, bool rasterPrinter, int pixelsPerInchX)
{
    int width = logicalPerPixel;
    if (width % 2 != 0)
        width -= 1;
    width = qMax(1, width);
    if (rasterPrinter)
        return qMax(1, width * pixelsPerInchX / 72 / 2);
    return width;
}

int DeviceLineWidth(QPainter &canvas)
{
    // The inverse of the horizontal scale is the number of logical units per pixel: 0.25 gives 4.
    // A scale of 4 rounds to 0, which the other overload raises to 1, and a scale of zero or less
    // counts as 1.
    const double scale = canvas.worldTransform().m11();
    const int logicalPerPixel = scale > 0 ? int(std::lround(1.0 / scale)) : 1;
    QPaintDevice *device = canvas.device();
    const bool printer = device && device->devType() == QInternal::Printer;
    return DeviceLineWidth(logicalPerPixel, printer, device ? device->logicalDpiX() : dxReportDpi);
}

// ---- the link

TQelPrintingControllerReportLink::TQelPrintingControllerReportLink(QObject *owner) : TBasedxReportLink(owner)
{
    QFont font(TGUISettings::FontName, TGUISettings::FontSize);
    SetFont(font);
}

TQelPrintingController *TQelPrintingControllerReportLink::Controller() const
{
    return qobject_cast<TQelPrintingController *>(Component());
}

// Asks for a rebuild only on a real change, so the design window can write back all its settings
// each time.
void TQelPrintingControllerReportLink::setFlag(bool &flag, bool value)
{
    if (flag != value) {
        flag = value;
        flagRebuild();
    }
}

void TQelPrintingControllerReportLink::SetDontWrapCells(bool value)
{
    setFlag(m_dontWrapCells, value);
}
void TQelPrintingControllerReportLink::SetDontScaleBands(bool value)
{
    setFlag(m_dontScaleBands, value);
}
void TQelPrintingControllerReportLink::SetScaleLastBand(bool value)
{
    setFlag(m_scaleLastBand, value);
}
void TQelPrintingControllerReportLink::SetDrawBorder(bool value)
{
    setFlag(m_drawBorder, value);
}

void TQelPrintingControllerReportLink::SetBorderColor(const QColor &value)
{
    if (value != m_borderColor) {
        m_borderColor = value;
        flagRebuild();
    }
}

void TQelPrintingControllerReportLink::ConstructReport(TdxReportCells &cells)
{
    // Cleared before the early returns, so that no position from an earlier build is left behind.
    m_root = nullptr;
    m_right = m_y = 0;
    TQelPrintingController *controller = Controller();
    if (!controller)
        return;
    QFont title(TGUISettings::FontName, TGUISettings::FontSize);
    title.setUnderline(true);
    m_titleFont = AddFont(title);
    // Called before the count is read, so that changes it makes to the control list are included.
    controller->DoCreateReport(this);
    const int count = controller->ControlsToPrint()->Count();
    if (count == 0)
        return;
    m_width = PrinterPage().PrintableWidth();
    m_root = cells.Body()->AddCell();
    // The border belongs to the root cell alone; the top cells of the copied reports have their
    // sides switched off in copyCell.
    m_root->CellSides = m_drawBorder ? csAll : 0;
    m_root->BorderColor = m_borderColor;
    cells.BorderColor = m_borderColor;
    for (int i = 0; i < count; ++i) {
        AddControlReport(*controller->ControlsToPrint()->GetItem(i));
        DoProgress(i * 100 / count);
    }
    // The size is known only after the last control has been added.
    m_root->BoundsRect = QRect(0, 0, m_right, m_y);
    cells.Body()->BoundsRect = m_root->BoundsRect;
    // With no root cell, AddBlock does nothing outside a build.
    m_root = nullptr;
}

void TQelPrintingControllerReportLink::AddControlReport(const TControlToPrint &entry)
{
    QWidget *control = entry.Control();
    if (!control)
        return;
    TQelComponentPrinter printer;
    std::unique_ptr<TBasedxReportLink> link = printer.CreateLink(control);
    if (!link)
        return;
    link->SetColor(Color());
    link->ShrinkToPageWidth = false;
    link->PrinterPage().Assign(PrinterPage());
    link->SetScaleFactor(100);
    auto *treeLink = qobject_cast<TdxTreeListReportLink *>(link.get());
    // Tree lists are built at 80 percent instead of 100, with bands and headers not repeated on
    // each page. The result of this cast also decides whether strips end at column edges.
    if (treeLink) {
        treeLink->BandsOnEveryPage = false;
        treeLink->HeadersOnEveryPage = false;
        treeLink->SetScaleFactor(80);
    }
    TdxReportCells report;
    link->BuildReport(report);
    if (report.BoundsRect().isEmpty())
        return;
    // Merged after BuildReport, because building can add fonts to the link, and after the empty
    // check, so that a report with no content adds none.
    const int base = MergeReportFonts(*this, *link);
    AddBlock(report, base, entry.Title(), treeLink != nullptr);
}

// Adds one control's report below the earlier ones, with gaps of 5. With m_y at 100 and a title,
// the title starts at 105 and the block at 130; without a title the block starts at 105.
void TQelPrintingControllerReportLink::AddBlock(TdxReportCells &report, int base, const QString &title,
                                                bool treeListReport)
{
    if (report.BoundsRect().isEmpty() || !m_root)
        return;
    TdxReportCell *titleCell = nullptr;
    TdxReportCellString *titleItem = nullptr;
    if (!title.isEmpty()) {
        titleCell = m_root->AddCell();
        titleItem = titleCell->AddItem<TdxReportCellString>();
        titleItem->BoundsRect = QRect(0, 0, 0, 20);
        titleItem->Text = title;
        titleItem->Transparent = true;
        titleItem->FontIndex = m_titleFont;
        if (m_y > 0)
            m_y += 5;
        // The width stays 0 for now; it is taken from the block once the copy below has settled
        // it.
        titleCell->BoundsRect = QRect(0, m_y, 0, 20);
        m_y = qMax(m_y, titleCell->BoundsRect.top() + 20);
    }
    auto *block = static_cast<TPCReportCell *>(m_root->AddCell(std::make_unique<TPCReportCell>()));
    if (m_y > 0)
        m_y += 5;
    block->BoundsRect = QRect(0, m_y, 0, 0);
    if (m_dontWrapCells)
        CopyWhole(report, base, block);
    else
        CopyAsStrips(report, base, block, treeListReport);
    if (titleCell) {
        titleCell->BoundsRect.setWidth(block->BoundsRect.width());
        titleItem->BoundsRect.setWidth(block->BoundsRect.width());
    }
}

// Gives the clone to the new parent, removes its outer border and moves its font indexes to the
// merged fonts.
static TdxReportCell *copyCell(const TdxReportCell *source, TdxReportCell *under, int base)
{
    TdxReportCell *copy = under->AddCell(source->Clone());
    copy->CellSides = 0;
    ShiftFontIndexes(copy, base);
    return copy;
}

// Places the report in one piece, however wide it is. A body of 500 on a page of 800 is stretched
// by 1.6 unless scaling is off; one wider than the page is not squeezed but pushes m_right beyond
// the page width.
void TQelPrintingControllerReportLink::CopyWhole(TdxReportCells &report, int base, TPCReportCell *block)
{
    const int bodyWidth = report.Body()->BoundsRect.width();
    if (bodyWidth > 0 && bodyWidth < m_width && !m_dontScaleBands)
        ScaleReportCells(report, m_width, bodyWidth);
    TdxReportCell *header = copyCell(report.Header(), block, base);
    TdxReportCell *body = copyCell(report.Body(), block, base);
    TdxReportCell *footer = copyCell(report.Footer(), block, base);
    // Header, body and footer are stacked without gaps, each starting where the one above ends, so
    // an empty part takes no height.
    header->BoundsRect.moveTopLeft(QPoint(0, 0));
    body->BoundsRect.moveTopLeft(QPoint(0, header->BoundsRect.top() + header->BoundsRect.height()));
    footer->BoundsRect.moveTopLeft(QPoint(0, body->BoundsRect.top() + body->BoundsRect.height()));
    const int width =
        qMax(header->BoundsRect.width(), qMax(body->BoundsRect.width(), footer->BoundsRect.width()));
    block->BoundsRect.setWidth(width);
    block->BoundsRect.setHeight(footer->BoundsRect.top() + footer->BoundsRect.height());
    m_right = qMax(m_right, block->BoundsRect.left() + width);
    m_y = qMax(m_y, block->BoundsRect.top() + block->BoundsRect.height());
}

// Finds the right end of the strip that starts at s, so that it falls on a column edge of the
// first body row. With right edges at 300, 600, 900 and 1200 and a page width of 700, the strip
// from 0 ends at 600, the last edge that fits, and the strip from 600 ends at 1200, the end of the
// row.
int TQelPrintingControllerReportLink::StripEnd(const TdxReportCells &report, int s) const
{
    const QRect bounds = report.BoundsRect();
    const int rw = bounds.left() + bounds.width();
    const int w = qMax(1, m_width);
    int end = qMin(rw, s + w);
    const TdxReportCell *body = report.Body();
    if (body->CellCount() > 0) {
        const TdxReportCell *row = body->Cells(0);
        const int n = row->DataItemCount();
        auto rightOf = [row](int i) {
            const QRect r = row->DataItems(i)->BoundsRect;
            return r.left() + r.width();
        };
        int i = 0;
        while (i < n && rightOf(i) < s)
            ++i;
        while (i < n && rightOf(i) < s + w)
            ++i;
        const int rowRight = row->BoundsRect.left() + row->BoundsRect.width();
        end = (i > 0 && i < n) ? rightOf(i - 1) + row->BoundsRect.left() : qMin(s + w, rowRight);
    }
    // Reached when the next column alone is wider than the page. With edges at 300, 1500 and 1800,
    // s at 300 and a width of 700, the search gives 300 again, so the column is cut at 1000. This
    // keeps the end beyond s, without which the loop in CopyAsStrips would not finish.
    if (end <= s)
        end = qMin(s + w, rw);
    return end;
}

// Cuts a wide report into page-wide strips placed one below the other. Each strip holds a full
// clone of the report moved left by s, of which only the part from s to e shows. For a report that
// is not a tree list, a width of 1500 on a page of 700 gives strips 0-700, 700-1400 and 1400-1500.
void TQelPrintingControllerReportLink::CopyAsStrips(TdxReportCells &report, int base, TPCReportCell *block,
                                                    bool treeListReport)
{
    const QRect bounds = report.BoundsRect();
    const int rw = bounds.left() + bounds.width();
    const int blockTop = block->BoundsRect.top();
    const int blockLeft = block->BoundsRect.left();
    const int w = qMax(1, m_width);
    for (int s = 0; s < rw;) {
        const int e = treeListReport ? StripEnd(report, s) : qMin(rw, s + w);
        TdxReportCell *strip = block->AddCell();
        // Clipping hides the parts of the clone that belong to other strips.
        strip->ClipChildren = true;
        if (m_y > 0)
            m_y += 5;
        // The top is relative to the block while m_y counts from the root; the height follows once
        // the three parts are stacked.
        strip->BoundsRect = QRect(0, m_y - blockTop, e - s, 0);
        TdxReportCell *header = copyCell(report.Header(), strip, base);
        TdxReportCell *body = copyCell(report.Body(), strip, base);
        TdxReportCell *footer = copyCell(report.Footer(), strip, base);
        header->BoundsRect.moveTopLeft(QPoint(-s, 0));
        body->BoundsRect.moveTopLeft(QPoint(-s, header->BoundsRect.top() + header->BoundsRect.height()));
        footer->BoundsRect.moveTopLeft(QPoint(-s, body->BoundsRect.top() + body->BoundsRect.height()));
        strip->BoundsRect.setHeight(footer->BoundsRect.top() + footer->BoundsRect.height());
        // Stretches a strip to the page width, except a last one that is not also the first, which
        // needs m_scaleLastBand. So a report that fits in one strip is stretched, but the 100-wide
        // remainder of a longer one is not by default. Scaling the strip also scales the -s
        // offsets inside it, so the visible part stays in place.
        if (!m_dontScaleBands && (s == 0 || e < rw || m_scaleLastBand))
            ScaleReportCell(strip, w, e - s);
        // Read after the scaling, which may have changed the strip's size.
        m_right = qMax(m_right, blockLeft + strip->BoundsRect.left() + strip->BoundsRect.width());
        m_y = qMax(m_y, blockTop + strip->BoundsRect.top() + strip->BoundsRect.height());
        s = e;
    }
    block->BoundsRect.setWidth(m_right - blockLeft);
    block->BoundsRect.setHeight(m_y - blockTop);
}

// Collects the left and top edges of the items in absolute coordinates, as places where a page may
// break. Strips contain clones shifted to the left, with items lying outside the visible area;
// unless anyLeft is set, a left edge outside the bounds is dropped so that hidden items add no
// breaks across the page.
static void addItemEdges(const TdxReportCell *cell, bool horz, bool vert, bool anyLeft, const QRect &bounds,
                         std::vector<int> &h, std::vector<int> &v)
{
    for (int i = 0; i < cell->DataItemCount(); ++i) {
        const QRect abs = cell->DataItems(i)->AbsoluteRect();
        if (horz &&
            (anyLeft || (abs.left() >= bounds.left() && abs.left() <= bounds.left() + bounds.width())))
            h.push_back(abs.left());
        if (vert)
            v.push_back(abs.top());
    }
    for (int i = 0; i < cell->CellCount(); ++i)
        addItemEdges(cell->Cells(i), horz, vert, anyLeft, bounds, h, v);
}

void TQelPrintingControllerReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                                     std::vector<int> &vert) const
{
    TBasedxReportLink::GetDelimiters(cells, horz, vert);
    // An uncut report may run past the page width and has no hidden clones, so with
    // m_dontWrapCells all left edges are accepted.
    addItemEdges(cells.Body(), UseHorzDelimiters, UseVertDelimiters, m_dontWrapCells,
                 cells.Body()->BoundsRect, horz, vert);
}
