/*
 * Prints the broker-bound tree list and the flat grid. RegisterQelTreeListReportLinks ties each
 * control class to its link; the link then makes string items that carry their node and column, so
 * that the item can still ask both when it is drawn. Drawing offers the cell to the tree's
 * OnCustomDrawCell, then to the column, then to the printer registered for the column's class, and
 * puts out plain text when none of them finishes it. The cell printers sit in one list shared by
 * the links and are found along the column's class chain.
 */
#include "treelist/QelPSTLLnk.h"

#include "columns/gantt/GanttColumn.h"

#include "columns/QelReportLinkLook.h"
#include "columns/inspector/QelPSInsLnk.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsHour.h"
#include "core/QelNumberTexts.h"
#include "treelist/QelGrid.h"
#include "treelist/QelPlusMinusButtons.h"
#include "treelist/QelTreeList.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPSPCLnk.h"
#include "ui/printing/QelReportCellLink.h"

#include <QPainter>

namespace
{
struct TCellPrinterEntry {
    const QMetaObject *ColumnClass;
    TQelColumnCellPrinter Printer;
};
// The list is built on the first call, so a registration made during program start finds it ready.
std::vector<TCellPrinterEntry> &cellPrinters()
{
    static std::vector<TCellPrinterEntry> printers;
    return printers;
}

// The percent column is recognised by its class name as text: renaming that class still compiles
// but stops the match. The column must not be null, since inherits is called on it.
bool isHiddenValueColumn(const TdxTreeListColumn *column)
{
    return qobject_cast<const QelHourColumn *>(column) || column->inherits("QelTreelistPercentColumn");
}
} // namespace

void TQelTLReportCellString::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    TdxTreeListColumn *column = Column;
    if (!column) {
        TdxTLReportCellString::Draw(context, rect);
        return;
    }
    // One cell object serves every step below, so the final text draw uses the text, colour, font
    // and alignment it holds by then.
    TQelPrintedCell cell(*this, context);
    bool done = false;
    TCustomdxTreeList *tree = column->TreeList();
    QPainter &canvas = *context.Painter;
    if (auto *qelTree = qobject_cast<TQelTreeList *>(tree); qelTree && qelTree->OnCustomDrawCell) {
        // The print mode ends with this block; the printer step further down opens its own.
        TTreeListPrintModeScope printing(qelTree);
        qelTree->OnCustomDrawCell(qelTree, canvas, rect, Node, column->Index(), false, false, cell.Text,
                                  cell.Colour, cell.Font, cell.Alignment, done);
    }
    // The event's done goes in here instead of ending Draw at once, so the answer of this call
    // decides whether the cell is finished.
    if (DrawPrintedCellThroughColumn(column, canvas, rect, Node, Color, cell, done))
        return;
    // A printer that answers false leads to platformDraw, which paints over whatever the printer
    // has drawn by then. It should therefore refuse before it paints.
    if (const TQelColumnCellPrinter *printer = TQelTreeListReportLink::ColumnCellPrinter(column)) {
        TTreeListPrintModeScope printing(tree);
        if ((*printer)(canvas, rect, cell.Text, cell.Font, cell.Colour, Node, column,
                       DeviceLineWidth(canvas)))
            return;
    }
    platformDraw(context, rect, cell.Text, cell.Colour, cell.Transparent, cell.Alignment, cell.Font);
}

TQelTreeListReportLink::TQelTreeListReportLink(QObject *owner) : TdxTreeListReportLink(owner)
{
    ApplyQelReportLinkLook(*this);
    SupportedCustomDraw = true;
}

TQelTreeList *TQelTreeListReportLink::QelTreeList() const
{
    return qobject_cast<TQelTreeList *>(Component());
}

void TQelTreeListReportLink::SetComponent(QObject *component)
{
    // The base comes first because QelTreeList reads Component().
    TdxTreeListReportLink::SetComponent(component);
    TQelTreeList *tree = QelTreeList();
    // Only a link that borrows from its source takes over the tree's switches; in another draw
    // mode its own settings stand, and so they do for a component that is no TQelTreeList.
    if (!tree || DrawMode != tldmBorrowSource)
        return;
    BorrowQelReportBandsAndHeaders(*this, *tree);
    SetQelReportOption(*this, tlpoFooters, tree->ShowFooter);
}

// Null until InitializePlusMinusButtons has set dmPlusMinus; RowTextOffset then falls back on
// fixed widths.
const TImageList *TQelTreeListReportLink::ExpandButtonImages() const
{
    if (!dmPlusMinus)
        return nullptr;
    const TCustomdxTreeList *tree = TreeList();
    return tree && tree->PaintStyle == psOutlook ? dmPlusMinus->OutPlusMinusButtons
                                                 : dmPlusMinus->PlusMinusButtons;
}

// Adds up the space left of a row's text. Level 2 with an indent of 19 gives 2 * 20 = 40, and the
// 15-pixel glyph makes 55 when no images show. In the Outlook style a node with children gets one
// more indent and the 16-pixel glyph: 40 + 19 + 16 = 75.
int TQelTreeListReportLink::RowTextOffset(const TdxTreeListNode *node) const
{
    const TCustomdxTreeList *tree = TreeList();
    if (!tree)
        return 0;
    const int indent = tree->IndentWidth;
    int x = node->Level() * (indent + 1);
    if (tree->PaintStyle == psOutlook && node->HasChildren())
        x += indent;
    if (ShowsStateImage(node))
        x += tree->StateImagesSize.width();
    if (ShowsImage(node))
        x += tree->ImagesSize.width();
    const TImageList *glyphs = ExpandButtonImages();
    // The fallback numbers equal the glyph widths of the two image lists, so text keeps its place
    // without the glyph module.
    return x + (glyphs ? glyphs->Width() : (tree->PaintStyle == psOutlook ? 16 : 15));
}

// An empty tree adds no cells at all, headers included, unless QelPrintEmpty is set. A component
// of another class goes straight to the base.
void TQelTreeListReportLink::ConstructReport(TdxReportCells &cells)
{
    TQelTreeList *tree = QelTreeList();
    if (tree && tree->Count() == 0 && !tree->QelPrintEmpty)
        return;
    TdxTreeListReportLink::ConstructReport(cells);
}

std::unique_ptr<TdxTLReportCellString> TQelTreeListReportLink::CreateStringItem(TdxTreeListColumn *)
{
    return std::make_unique<TQelTLReportCellString>();
}

void TQelTreeListReportLink::CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                                                 TdxTreeListColumn *column)
{
    item->Node = node;
    item->Column = column;
    item->Multiline = false;
    item->EndEllipsis = true;
    // Only the horizontal part of the alignment survives: right and top becomes right and
    // vertically centred.
    item->Alignment = (item->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    // The test reads the node's own string and wants exactly "-1"; "-10" or "-1.0" prints as it
    // stands.
    if (isHiddenValueColumn(column) && node->Strings(column->Index()) == QLatin1String("-1"))
        item->Text = QStringLiteral("***");
}

void TQelTreeListReportLink::CustomizeImageItem(TdxReportCellImage *item, TdxTreeListNode *node)
{
    // A node without node data keeps its image.
    const TQelNodeData *data = GetNodeData(node);
    if (data && (data->ElementType == pmeFOLDER || data->ElementType == pmeCUSTOM)) {
        item->Image = QPixmap();
        item->ImageIndex = -1;
    }
}

// Removing the old entry first keeps at most one printer per class, so a second registration
// replaces the first. Both steps can move the entries, which invalidates pointers handed out by
// ColumnCellPrinter; register nothing while a cell is being drawn.
void TQelTreeListReportLink::RegisterColumnCellPrinter(const QMetaObject &columnClass,
                                                       TQelColumnCellPrinter printer)
{
    auto &printers = cellPrinters();
    printers.erase(std::remove_if(printers.begin(), printers.end(),
                                  [&](const TCellPrinterEntry &e) { return e.ColumnClass == &columnClass; }),
                   printers.end());
    if (printer)
        printers.push_back({&columnClass, std::move(printer)});
}

const TQelColumnCellPrinter *TQelTreeListReportLink::ColumnCellPrinter(const TdxTreeListColumn *column)
{
    if (!column)
        return nullptr;
    // The walk starts at the column's own class and goes up, so the nearest registered class wins
    // whatever the order of registration. The pointer returned leads into the list and holds only
    // until the next registration.
    for (const QMetaObject *mo = column->metaObject(); mo; mo = mo->superClass())
        for (const TCellPrinterEntry &e : cellPrinters())
            if (e.ColumnClass == mo)
                return &e.Printer;
    return nullptr;
}

TQelGridReportLink::TQelGridReportLink(QObject *owner) : TQelTreeListReportLink(owner) {}

// A repeated call replaces the column printers instead of doubling them, but raises the count kept
// by InitializePlusMinusButtons each time.
void RegisterQelTreeListReportLinks()
{
    RegisterQelInspectorReportLinks();
    InitializePlusMinusButtons();
    TdxPSRegistry::Register(TQelTreeList::staticMetaObject,
                            [] { return std::make_unique<TQelTreeListReportLink>(); });
    TdxPSRegistry::Register(TQelGrid::staticMetaObject,
                            [] { return std::make_unique<TQelGridReportLink>(); });
    // Gantt cells print their bars and links through the column.
    TQelTreeListReportLink::RegisterColumnCellPrinter(
        TQelGanttColumn::staticMetaObject,
        [](QPainter &canvas, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
           TdxTreeListNode *node, TdxTreeListColumn *column, int lineWidth) {
            auto *gantt = qobject_cast<TQelGanttColumn *>(column);
            if (!gantt)
                return false;
            TQelPainterReportLink link(lineWidth);
            bool handled = false;
            QString cellText = text;
            gantt->PrintCell(&link, canvas, handled, lineWidth, text, font, colour, cellText, column, node,
                             rect);
            // When PrintCell leaves handled false, the item goes on to draw the cell as text.
            return handled;
        });
    // Gantt headers print their time scale through the column.
    TQelTreeListReportLink::RegisterColumnHeaderPrinter(
        TQelGanttColumn::staticMetaObject,
        [](QPainter &canvas, const QRect &rect, const QString &, const QFont &font,
           const QColor &headerColour, const QColor &gridColour, TdxTreeListColumn *column, int lineWidth) {
            auto *gantt = qobject_cast<TQelGanttColumn *>(column);
            if (!gantt)
                return false;
            TQelPainterReportLink link(lineWidth);
            // An invalid colour leaves the link's own header colour in force; the grid-line colour
            // below follows the same rule.
            if (headerColour.isValid())
                link.HeaderColor = headerColour;
            if (gridColour.isValid())
                link.GridLineColor = gridColour;
            bool done = false;
            gantt->PrintColumnHeader(&link, canvas, rect, font, done);
            return done;
        });
}
