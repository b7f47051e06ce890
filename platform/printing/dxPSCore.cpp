/*
 * Turns a component into a printable report and draws it on a paged device. A registry finds the
 * link class for a component; the link builds header, body and footer as trees of cells and items
 * measured in report units of dxReportDpi to the inch. RenderReport rebuilds a stale link, cuts
 * the report into page rectangles at cell edges, flattens each tree into indexed drawing steps and
 * paints the steps each page touches. Preview, printing and PDF export rebuild the link first and
 * then share that path. The page settings call back into their link, so a changed margin or paper
 * marks the report for rebuilding.
 */
#include "platform/printing/dxPSCore.h"

#include "platform/base/SafeFileSave.h"
#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/inspector/TCustomdxInspector.h"
#include "platform/orgchart/TdxOrgChart.h"
#include "platform/printing/dxPSInsLnk.h"
#include "platform/printing/dxPSOCLnk.h"
#include "platform/printing/dxPSTLLnk.h"
#include "platform/printing/dxPSdxDBGrLnk.h"
#include "platform/treelistbase/TCustomdxTreeList.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

// ---- drawing context and items

QFont ReportUnitsFont(QFont font)
{
    // Reports are drawn under a scaled painter, so the size has to be in report units: 72 points
    // become dxReportDpi pixels. A font set in pixels reports a point size of -1 and passes
    // through unchanged.
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * dxReportDpi / 72.0)));
    return font;
}

QFont TdxReportRenderContext::Font(int index) const
{
    return ReportUnitsFont(Link ? Link->Fonts(index) : QFont());
}

// BoundsRect is relative to the parent cell, so the offsets are added up recursively to the root
// of the tree.
QRect TdxReportItem::AbsoluteRect() const
{
    return Parent ? BoundsRect.translated(Parent->AbsoluteRect().topLeft()) : BoundsRect;
}

static void drawSides(QPainter &painter, const QRect &rect, int sides, const QColor &colour)
{
    if (!sides)
        return;
    QPen pen(colour);
    pen.setWidthF(0.75);
    painter.setPen(pen);
    // As a QRectF the right and bottom edges lie at x + width and y + height, while QRect::right()
    // is one less. For a cell at 0 with width 10 the right line falls on 10, exactly where the
    // left line of the next cell falls.
    const QRectF r(rect);
    if (sides & csLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & csTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (sides & csRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (sides & csBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void TdxReportItem::drawFrame(const TdxReportRenderContext &context, const QRect &rect) const
{
    if (!Transparent)
        context.Painter->fillRect(rect, Color);
    drawSides(*context.Painter, rect, CellSides, BorderColor);
}

void TdxReportItem::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    drawFrame(context, rect);
}

void TdxReportCellString::drawText(const TdxReportRenderContext &context, const QRect &rect,
                                   const QString &text, const QColor &colour, bool transparent,
                                   Qt::Alignment alignment, const QFont &font) const
{
    QPainter &painter = *context.Painter;
    if (!transparent)
        painter.fillRect(rect, colour);
    drawSides(painter, rect, CellSides, BorderColor);
    if (text.isEmpty())
        return;
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    painter.setFont(font);
    painter.setPen(TextColor);
    // Wrapped text returns here, without the elision and the extra clip that the single-line
    // branch below applies.
    if (Multiline) {
        painter.drawText(inner, int(alignment) | Qt::TextWordWrap, text);
        return;
    }
    // A single-line cell shows the text up to the first line feed. It is shortened before the clip
    // is set, so the ellipsis fits inside the 2-unit side padding.
    QString shown = text.section(QLatin1Char('\n'), 0, 0);
    if (EndEllipsis)
        shown = QFontMetricsF(font).elidedText(shown, Qt::ElideRight, inner.width());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(inner, int(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

void TdxReportCellString::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    drawText(context, rect, Text, Color, Transparent, Alignment, context.Font(FontIndex));
}

void TdxReportCellImage::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    drawFrame(context, rect);
    if (Image.isNull())
        return;
    // An image is never enlarged, and what space remains is split evenly: a 20 x 10 image in a 100
    // x 30 cell starts 40 units in and 10 down.
    const QSize size = Image.size().boundedTo(rect.size());
    const QRect target(rect.x() + (rect.width() - size.width()) / 2,
                       rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
    context.Painter->drawPixmap(target, Image);
}

// ---- cells

std::unique_ptr<TdxReportCell> TdxReportCell::Clone() const
{
    auto copy = std::make_unique<TdxReportCell>();
    copy->BoundsRect = BoundsRect;
    copy->CellSides = CellSides;
    copy->BorderColor = BorderColor;
    copy->Color = Color;
    copy->Transparent = Transparent;
    copy->ClipChildren = ClipChildren;
    for (const auto &item : m_items)
        copy->addItem(item->Clone());
    for (const auto &cell : m_cells)
        copy->AddCell(cell->Clone());
    return copy;
}

// Takes ownership; a null argument makes an empty cell. The returned pointer stays valid while
// more cells are added, because the vector moves the owning pointers and not the cells.
TdxReportCell *TdxReportCell::AddCell(std::unique_ptr<TdxReportCell> cell)
{
    if (!cell)
        cell = std::make_unique<TdxReportCell>();
    cell->m_parent = this;
    m_cells.push_back(std::move(cell));
    return m_cells.back().get();
}

// Takes ownership and, unlike AddCell, needs a non-null item.
TdxReportItem *TdxReportCell::addItem(std::unique_ptr<TdxReportItem> item)
{
    item->Parent = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

QRect TdxReportCell::AbsoluteRect() const
{
    return m_parent ? BoundsRect.translated(m_parent->AbsoluteRect().topLeft()) : BoundsRect;
}

void TdxReportCell::DrawSelf(const TdxReportRenderContext &context, const QRect &rect) const
{
    if (!Transparent)
        context.Painter->fillRect(rect, Color);
    drawSides(*context.Painter, rect, CellSides, BorderColor);
}

TdxReportCells::TdxReportCells()
    : m_header(std::make_unique<TdxReportCell>()), m_body(std::make_unique<TdxReportCell>()),
      m_footer(std::make_unique<TdxReportCell>())
{
}

QRect TdxReportCells::BoundsRect() const
{
    QRect bounds;
    // Empty parts are skipped, so an unused header or footer with a stray position cannot stretch
    // the bounds. If all three are empty the result is a null rectangle, which RenderReport
    // reports as an empty report.
    for (const TdxReportCell *cell : {m_header.get(), m_body.get(), m_footer.get()})
        if (!cell->BoundsRect.isEmpty())
            bounds = bounds.isNull() ? cell->BoundsRect : bounds.united(cell->BoundsRect);
    return bounds;
}

// ---- printer page

TdxPrinterPage::TdxPrinterPage() = default;

// Throws when the margins use up the sheet: on a paper 210 mm wide, margins of 110 and 100 leave 0
// and are refused. The setters call it before they store anything, so a refused value leaves the
// page as it was and raises no change.
void TdxPrinterPage::checked(const QPageSize &paper, QPageLayout::Orientation orientation,
                             const QMarginsF &margins) const
{
    const QRectF paint = QPageLayout(paper, orientation, QMarginsF(), QPageLayout::Millimeter)
                             .fullRect(QPageLayout::Millimeter)
                             .marginsRemoved(margins);
    if (paint.width() <= 0)
        throw EdxPrinterPageError("The margins leave no printable width on the page.");
    if (paint.height() <= 0)
        throw EdxPrinterPageError("The margins leave no printable height on the page.");
}

void TdxPrinterPage::SetPaperSize(const QPageSize &paper)
{
    // Papers of the same size count as equal even when their names differ, so switching between
    // them triggers no rebuild.
    if (paper.isEquivalentTo(m_paper))
        return;
    checked(paper, m_orientation, m_margins);
    m_paper = paper;
    changed();
}

void TdxPrinterPage::SetOrientation(QPageLayout::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    checked(m_paper, orientation, m_margins);
    m_orientation = orientation;
    changed();
}

void TdxPrinterPage::SetMargins(const QMarginsF &margins)
{
    if (margins == m_margins)
        return;
    // Checked separately because a negative margin would widen the printable area and so pass the
    // test in checked().
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        throw EdxPrinterPageError("A page margin cannot be negative.");
    checked(m_paper, m_orientation, margins);
    m_margins = margins;
    changed();
}

QPageLayout TdxPrinterPage::PageLayout() const
{
    return QPageLayout(m_paper, m_orientation, m_margins, QPageLayout::Millimeter);
}

// The printable width in report units, rounded down so that a page never claims a unit the paper
// does not fully have.
int TdxPrinterPage::PrintableWidth() const
{
    return int(std::floor(PageLayout().paintRect(QPageLayout::Inch).width() * dxReportDpi));
}

int TdxPrinterPage::PrintableHeight() const
{
    return int(std::floor(PageLayout().paintRect(QPageLayout::Inch).height() * dxReportDpi));
}

// Copies the three values directly and notifies once, where the setters would notify up to three
// times and could refuse a combination halfway through. The OnChange handler of this page is kept.
void TdxPrinterPage::Assign(const TdxPrinterPage &source)
{
    m_paper = source.m_paper;
    m_orientation = source.m_orientation;
    m_margins = source.m_margins;
    changed();
}

void TdxPrinterPage::changed()
{
    if (OnChange)
        OnChange();
}

// ---- base link

TBasedxReportLink::TBasedxReportLink(QObject *owner) : QObject(owner)
{
    // The handler captures this link, so each change of paper, orientation or margins arrives in
    // pageChanged().
    m_page.OnChange = [this] { pageChanged(); };
    // Entry 0 of the font table is the link's own font; SetFont and BuildReport keep it that way.
    m_fonts.push_back(m_font);
}

TBasedxReportLink::~TBasedxReportLink() = default;

void TBasedxReportLink::SetComponent(QObject *component)
{
    m_component = component;
    flagRebuild();
}

void TBasedxReportLink::SetColor(const QColor &value)
{
    if (value != m_color) {
        m_color = value;
        flagRebuild();
    }
}

void TBasedxReportLink::SetTransparent(bool value)
{
    if (value != m_transparent) {
        m_transparent = value;
        flagRebuild();
    }
}

void TBasedxReportLink::SetFont(const QFont &font)
{
    m_font = font;
    if (m_fonts.empty())
        m_fonts.push_back(font);
    else
        m_fonts[0] = font;
    flagRebuild();
}

// An index outside the table falls back to the link's font, so a cell with a stale index still
// draws.
QFont TBasedxReportLink::Fonts(int index) const
{
    return index >= 0 && index < FontCount() ? m_fonts[size_t(index)] : m_font;
}

// The returned index is valid until the next BuildReport, which cuts the table back to the link's
// font. The first font added during a build gets index 1.
int TBasedxReportLink::AddFont(const QFont &font)
{
    m_fonts.push_back(font);
    return FontCount() - 1;
}

// Builds into a fresh set and swaps it in at the end, so an exception from the construction leaves
// the previous cells in place. Pointers into the old cells are invalid after the swap.
void TBasedxReportLink::RebuildReport()
{
    auto cells = std::make_unique<TdxReportCells>();
    BuildReport(*cells);
    m_cells = std::move(cells);
}

void TBasedxReportLink::BuildReport(TdxReportCells &cells)
{
    // While this is set, pageChanged() does not start another build from inside this one. The
    // rollback restores the flag even when ConstructReport throws.
    const QScopedValueRollback building(m_building, true);
    m_fonts.assign(1, m_font);
    DoProgress(0);
    ConstructReport(cells);
    DoProgress(100);
    // Cleared last: a flag raised during construction is dropped too, and a build that throws does
    // not reach this line.
    RebuildNeeded = false;
}

void TBasedxReportLink::ConstructReport(TdxReportCells &) {}

void TBasedxReportLink::DoProgress(int percent)
{
    if (OnProgress)
        OnProgress(this, percent);
}

void TBasedxReportLink::pageChanged()
{
    flagRebuild();
    // An active link rebuilds at once. For an inactive one the change is only flagged, and the
    // build waits for the next explicit rebuild or for RenderReport.
    if (Active && !m_building)
        RebuildReport();
}

// Collects the absolute left and top edges of all descendants, in tree order and with duplicates.
// The starting cell's own edges are left out, and a right or bottom edge becomes a break only
// where another cell starts on it.
void TBasedxReportLink::addChildEdges(const TdxReportCell *cell, bool horz, bool vert, std::vector<int> &h,
                                      std::vector<int> &v)
{
    for (int i = 0; i < cell->CellCount(); ++i) {
        const TdxReportCell *child = cell->Cells(i);
        const QRect abs = child->AbsoluteRect();
        if (horz)
            h.push_back(abs.left());
        if (vert)
            v.push_back(abs.top());
        addChildEdges(child, horz, vert, h, v);
    }
}

void TBasedxReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                      std::vector<int> &vert) const
{
    addChildEdges(cells.Body(), UseHorzDelimiters, UseVertDelimiters, horz, vert);
}

// cutRange searches the breaks with a binary search, so they must be in ascending order.
static std::vector<int> sortedOnce(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::vector<int> TBasedxReportLink::HorzDelimiters() const
{
    std::vector<int> h, v;
    if (m_cells)
        GetDelimiters(*m_cells, h, v);
    return sortedOnce(std::move(h));
}

std::vector<int> TBasedxReportLink::VertDelimiters() const
{
    std::vector<int> h, v;
    if (m_cells)
        GetDelimiters(*m_cells, h, v);
    return sortedOnce(std::move(v));
}

// ---- registry

namespace
{
struct TLinkClass {
    const QMetaObject *Component;
    TdxReportLinkFactory Link;
    TdxReportLinkDesignerFactory Designer;
};
std::vector<TLinkClass> &linkClasses()
{
    // Created on first use, so a registration made during static initialisation of another unit
    // finds the list ready.
    static std::vector<TLinkClass> classes;
    return classes;
}
// Climbs from the component's own class to its bases, so the closest registered ancestor wins
// whatever the registration order. A TdxOrgChart, for example, finds the entry of
// TdxCustomOrgChart. Class names are compared as well as addresses. The pointer is into the vector
// and does not survive a Register or Unregister.
const TLinkClass *findLinkClass(const QObject *component)
{
    if (!component)
        return nullptr;
    for (const QMetaObject *mo = component->metaObject(); mo; mo = mo->superClass())
        for (const TLinkClass &entry : linkClasses())
            if (entry.Component == mo || qstrcmp(entry.Component->className(), mo->className()) == 0)
                return &entry;
    return nullptr;
}
} // namespace

void TdxPSRegistry::Register(const QMetaObject &componentClass, TdxReportLinkFactory link,
                             TdxReportLinkDesignerFactory designer)
{
    // Removing the old entry first keeps one entry per meta object, so registering a class again
    // replaces both its factories.
    Unregister(componentClass);
    linkClasses().push_back({&componentClass, std::move(link), std::move(designer)});
}

void TdxPSRegistry::Unregister(const QMetaObject &componentClass)
{
    auto &classes = linkClasses();
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const TLinkClass &e) { return e.Component == &componentClass; }),
                  classes.end());
}

// Returns null when neither the class nor a base of it is registered.
std::unique_ptr<TBasedxReportLink> TdxPSRegistry::CreateLink(QObject *component)
{
    const TLinkClass *entry = findLinkClass(component);
    if (!entry)
        return nullptr;
    auto link = entry->Link();
    link->SetComponent(component);
    return link;
}

bool TdxPSRegistry::HasDesigner(QObject *component)
{
    const TLinkClass *entry = findLinkClass(component);
    return entry && entry->Designer;
}

QWidget *TdxPSRegistry::CreateDesigner(QObject *component, TBasedxReportLink *link, QWidget *parent)
{
    const TLinkClass *entry = findLinkClass(component);
    return entry && entry->Designer ? entry->Designer(link, parent) : nullptr;
}

// ---- paginator

static std::vector<std::pair<int, int>> cutRange(int from, int to, int length, const std::vector<int> &breaks)
{
    std::vector<std::pair<int, int>> ranges;
    // A length of at least 1 makes every pass move forward; with zero the loop would not end.
    length = qMax(1, length);
    int start = from;
    while (start < to) {
        int end = start + length;
        if (end >= to) {
            end = to;
        } else {
            // the last break inside the page, when there is one past the start
            auto it = std::upper_bound(breaks.begin(), breaks.end(), end);
            if (it != breaks.begin() && *(it - 1) > start)
                end = *(it - 1);
        }
        ranges.emplace_back(start, end);
        start = end;
    }
    return ranges;
}

std::vector<TdxReportPage> PaginateReport(const QRect &reportRect, int pageWidth, int pageHeight,
                                          const std::vector<int> &horz, const std::vector<int> &vert)
{
    std::vector<TdxReportPage> pages;
    if (reportRect.isEmpty())
        return pages;
    // The ends are left + width and top + height, because QRect::right() and bottom() would lose
    // the last unit.
    const auto columns = cutRange(reportRect.left(), reportRect.left() + reportRect.width(), pageWidth, horz);
    const auto rows = cutRange(reportRect.top(), reportRect.top() + reportRect.height(), pageHeight, vert);
    // Pages run across first and then down: two columns and two rows give top left, top right,
    // bottom left, bottom right.
    for (const auto &[y0, y1] : rows)
        for (const auto &[x0, x1] : columns)
            pages.push_back({QRect(x0, y0, x1 - x0, y1 - y0)});
    return pages;
}

namespace
{
// One drawing step of a flattened report: a cell's own look or an item, at its absolute place.
struct TDrawOp {
    QRect Rect;
    const TdxReportCell *Cell = nullptr;
    const TdxReportItem *Item = nullptr;
    int Order = 0;
    QRect Clip; // null: no clip of its own
};

// Appends steps in painting order: the cell itself, its items, then its child cells on top. Order
// records that position so it can be restored after sorting. A cell that is itself out of sight is
// still descended into, since its children may lie outside it unless it clips them.
void flatten(const TdxReportCell *cell, const QPoint &origin, const QRect &clip, std::vector<TDrawOp> &ops)
{
    const QRect abs = cell->BoundsRect.translated(origin);
    auto visible = [&clip](const QRect &r) { return clip.isNull() || r.intersects(clip); };
    if (cell->Paints() && visible(abs))
        ops.push_back({abs, cell, nullptr, int(ops.size()), clip});
    const QRect inner = cell->ClipChildren ? (clip.isNull() ? abs : abs.intersected(clip)) : clip;
    // An empty intersection must stop here: further down a null rectangle means no clip, so
    // children that should be hidden would be drawn.
    if (cell->ClipChildren && inner.isEmpty())
        return;
    for (int i = 0; i < cell->DataItemCount(); ++i) {
        const TdxReportItem *item = cell->DataItems(i);
        const QRect r = item->BoundsRect.translated(abs.topLeft());
        if (item->Paints() && visible(r) && (inner.isNull() || r.intersects(inner)))
            ops.push_back({r, nullptr, item, int(ops.size()), inner});
    }
    for (int i = 0; i < cell->CellCount(); ++i)
        flatten(cell->Cells(i), abs.topLeft(), inner, ops);
}

// The steps of one part of the report, found per page without walking all of them.
class TDrawIndex
{
public:
    TDrawIndex(const TdxReportCell *root, int pageHeight)
    {
        std::vector<TDrawOp> ops;
        flatten(root, root->Parent() ? root->Parent()->AbsoluteRect().topLeft() : QPoint(), QRect(), ops);
        for (TDrawOp &op : ops)
            (op.Rect.height() > pageHeight ? m_tall : m_short).push_back(op);
        std::stable_sort(m_short.begin(), m_short.end(),
                         [](const TDrawOp &a, const TDrawOp &b) { return a.Rect.top() < b.Rect.top(); });
        m_pageHeight = pageHeight;
    }
    std::vector<const TDrawOp *> Within(const QRect &page) const
    {
        std::vector<const TDrawOp *> found;
        for (const TDrawOp &op : m_tall)
            if (op.Rect.intersects(page))
                found.push_back(&op);
        // A short step is at most m_pageHeight tall, so one starting further above cannot reach
        // the page. With a height of 100 and a page top of 300 the search begins at 200 and ends
        // once tops pass the page's bottom.
        auto first = std::lower_bound(m_short.begin(), m_short.end(), page.top() - m_pageHeight,
                                      [](const TDrawOp &op, int y) { return op.Rect.top() < y; });
        for (auto it = first; it != m_short.end() && it->Rect.top() <= page.bottom(); ++it)
            if (it->Rect.intersects(page) && (it->Clip.isNull() || it->Clip.intersects(page)))
                found.push_back(&*it);
        // Puts the tall and short steps back into painting order, so backgrounds stay below text.
        // The pointers refer to this index and live as long as it does.
        std::sort(found.begin(), found.end(),
                  [](const TDrawOp *a, const TDrawOp *b) { return a->Order < b->Order; });
        return found;
    }

private:
    std::vector<TDrawOp> m_tall, m_short;
    int m_pageHeight = 0;
};

void drawOps(const TdxReportRenderContext &context, const std::vector<const TDrawOp *> &ops)
{
    for (const TDrawOp *op : ops) {
        context.Painter->save();
        // Intersecting narrows the page clip set by drawPart instead of replacing it; restore()
        // then brings the page clip back for the next step.
        if (!op->Clip.isNull())
            context.Painter->setClipRect(op->Clip, Qt::IntersectClip);
        if (op->Item)
            op->Item->Draw(context, op->Rect);
        else
            op->Cell->DrawSelf(context, op->Rect);
        context.Painter->restore();
    }
}
} // namespace

// Draws the whole report and returns false with a reason in error, which may be null. Pages
// already sent before a failure are not taken back.
bool RenderReport(TBasedxReportLink &link, QPagedPaintDevice &device, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (link.RebuildNeeded || !link.ReportCells())
        link.RebuildReport();
    const TdxReportCells *cells = link.ReportCells();
    if (!cells || cells->BoundsRect().isEmpty())
        return fail(QStringLiteral("The report is empty."));

    // The layout has to be set before the painter begins, since begin() opens the first page with
    // the size then in force.
    device.setPageLayout(link.PrinterPage().PageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("The printer could not be opened."));

    const QRect bounds = cells->BoundsRect();
    double scale = link.ScaleFactor() / 100.0;
    int pageWidth = int(link.PrinterPage().PrintableWidth() / scale);
    // Shrinks further until the full width fits one page: with a width of 1500 on a page of 1000
    // the scale drops to two thirds and the page counts as 1500 wide. The page height is computed
    // afterwards because it depends on this final scale.
    if (link.ShrinkToPageWidth && bounds.width() > pageWidth) {
        scale *= double(pageWidth) / bounds.width();
        pageWidth = bounds.width();
    }
    const int pageHeight = int(link.PrinterPage().PrintableHeight() / scale);
    const int headerHeight = cells->HeaderOnEveryPage ? cells->Header()->BoundsRect.height() : 0;
    const int footerHeight = cells->FooterOnEveryPage ? cells->Footer()->BoundsRect.height() : 0;

    // The part paginated: everything but the repeated header and footer.
    QRect flow;
    auto addFlow = [&](const TdxReportCell *cell) {
        if (!cell->BoundsRect.isEmpty())
            flow = flow.isNull() ? cell->BoundsRect : flow.united(cell->BoundsRect);
    };
    if (!cells->HeaderOnEveryPage)
        addFlow(cells->Header());
    addFlow(cells->Body());
    if (!cells->FooterOnEveryPage)
        addFlow(cells->Footer());
    // Repeated parts take their height from every page, so only the rest is available to the flow.
    const int flowHeight = qMax(1, pageHeight - headerHeight - footerHeight);
    const auto pages =
        PaginateReport(flow, pageWidth, flowHeight, link.HorzDelimiters(), link.VertDelimiters());

    const TDrawIndex header(cells->Header(), flowHeight), body(cells->Body(), flowHeight),
        footer(cells->Footer(), flowHeight);
    TdxReportRenderContext context;
    context.Painter = &painter;
    context.Link = &link;
    context.Printing = true;
    context.ScaleFactor = int(scale * 100);
    // Device dots per report unit: at 600 dpi and a scale of 0.5, dxReportDpi units cover 300
    // dots.
    const double deviceScale = device.logicalDpiX() / double(dxReportDpi) * scale;

    auto drawPart = [&](const TDrawIndex &part, const QRect &source, int top) {
        painter.save();
        painter.scale(deviceScale, deviceScale);
        // The painter applies the translation before the scale, so both offsets are in report
        // units. A source starting at 300 with top 40 puts y = 300 at 40. The clip that follows is
        // in report coordinates too.
        painter.translate(-source.left(), top - source.top());
        painter.setClipRect(source);
        drawOps(context, part.Within(source));
        painter.restore();
    };
    bool first = true;
    for (const TdxReportPage &page : pages) {
        // The first page is already open after begin(); asking for one here would leave a blank
        // sheet in front.
        if (!first && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("A new page could not be started."));
        }
        first = false;
        if (headerHeight > 0) {
            const QRect src(page.Rect.left(), cells->Header()->BoundsRect.top(), page.Rect.width(),
                            headerHeight);
            drawPart(header, src, 0);
        }
        // All three parts are drawn against the page rectangle; a header or footer that belongs to
        // the flow thus appears just on the pages it meets.
        drawPart(header, page.Rect, headerHeight);
        drawPart(body, page.Rect, headerHeight);
        drawPart(footer, page.Rect, headerHeight);
        if (footerHeight > 0) {
            const QRect src(page.Rect.left(), cells->Footer()->BoundsRect.top(), page.Rect.width(),
                            footerHeight);
            // The repeated footer follows directly below the page's content, so on a short last
            // page it moves up with it.
            drawPart(footer, src, headerHeight + page.Rect.height());
        }
    }
    if (!painter.end())
        return fail(QStringLiteral("The pages could not be written."));
    return true;
}

// ---- component printer

TdxComponentPrinter::TdxComponentPrinter(QObject *owner) : QObject(owner) {}

std::unique_ptr<TBasedxReportLink> TdxComponentPrinter::CreateLink(QObject *component) const
{
    return TdxPSRegistry::CreateLink(component);
}

void TdxComponentPrinter::Preview(TBasedxReportLink &link, QWidget *parent)
{
    // Built once up front; the dialog may request painting repeatedly, and RenderReport then
    // reuses these cells unless the link was flagged again. Capturing the link by reference works
    // because exec() blocks until the dialog closes.
    link.RebuildReport();
    QPrintPreviewDialog dialog(parent);
    dialog.setWindowTitle(PreviewCaption);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&link](QPrinter *printer) { RenderReport(link, *printer); });
    dialog.exec();
}

// False means either that the user cancelled or that rendering failed. The layout is set before
// the dialog so that it opens with the link's paper, and RenderReport applies the link's layout
// again afterwards.
bool TdxComponentPrinter::Print(TBasedxReportLink &link, QWidget *parent)
{
    link.RebuildReport();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(link.PrinterPage().PageLayout());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return RenderReport(link, printer);
}

bool TdxComponentPrinter::ExportToPdf(TBasedxReportLink &link, const QString &fileName, QString *error)
{
    link.RebuildReport();
    TSafeFileSave file(fileName);
    if (!file.Open()) {
        if (error)
            *error = file.Error();
        return false;
    }
    QString reason;
    bool ok;
    {
        // The writer lives in its own block so that it is destroyed, and finished with the device,
        // before the file is committed or cancelled.
        QPdfWriter writer(&file.Device());
        // RenderReport derives its device scale from this resolution, so changing it alters the
        // precision and not the printed size.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Sorvath"));
        ok = RenderReport(link, writer, &reason);
    }
    if (!ok) {
        file.Cancel();
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason);
        return false;
    }
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

// ---- the platform's own links

void RegisterPlatformReportLinks()
{
    TdxPSRegistry::Register(TCustomdxTreeList::staticMetaObject,
                            [] { return std::make_unique<TdxTreeListReportLink>(); });
    TdxPSRegistry::Register(TCustomdxDBGrid::staticMetaObject,
                            [] { return std::make_unique<TdxDBGridReportLink>(); });
    TdxPSRegistry::Register(TCustomdxInspector::staticMetaObject,
                            [] { return std::make_unique<TdxInspectorReportLink>(); });
    TdxPSRegistry::Register(TdxCustomOrgChart::staticMetaObject,
                            [] { return std::make_unique<TdxOrgChartReportLink>(); });
}
