/*
 * Builds the printed form of a tree list and draws its text items. ConstructReport lays out the
 * visible columns first, then fills the header section with bands and captions, the body with one
 * row per visible node, and leaves an empty footer section placed under the body. Descendants join
 * in through virtual hooks that create or adjust items while the rows are built. The column edges
 * found during the build are kept for GetDelimiters, so that call depends on an earlier
 * ConstructReport. At drawing time each cell item goes back to the drawing link, whose handler can
 * change or replace the output.
 */
#include "platform/printing/dxPSTLLnk.h"

#include "platform/controls/ImageList.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListBand.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

// Text, colour, alignment and font are taken by value, so what the handler changes applies to this
// drawing alone and the stored item keeps its own values for the next one.
void TdxTLReportCellString::platformDraw(const TdxReportRenderContext &context, const QRect &rect,
                                         QString text, QColor colour, bool transparent,
                                         Qt::Alignment alignment, QFont font) const
{
    bool done = false;
    if (auto *link = qobject_cast<const TdxTreeListReportLink *>(context.Link)) {
        // A transparent cell would not show a colour chosen by the handler, so a changed colour
        // also switches the background fill on.
        const QColor before = colour;
        link->DoCustomDrawCell(*context.Painter, rect, Node, Column, text, colour, font, alignment, done);
        if (colour != before)
            transparent = false;
    }
    if (!done)
        drawText(context, rect, text, colour, transparent, alignment, font);
}

void TdxTLReportCellString::Draw(const TdxReportRenderContext &context, const QRect &rect) const
{
    platformDraw(context, rect, Text, Color, Transparent, Alignment, context.Font(FontIndex));
}

TdxTreeListReportLink::TdxTreeListReportLink(QObject *owner) : TBasedxReportLink(owner)
{
    HeaderFont = Font();
    BandFont = Font();
}

TCustomdxTreeList *TdxTreeListReportLink::TreeList() const
{
    return qobject_cast<TCustomdxTreeList *>(Component());
}

void TdxTreeListReportLink::DoCustomDrawCell(QPainter &canvas, const QRect &rect, TdxTreeListNode *node,
                                             TdxTreeListColumn *column, QString &text, QColor &colour,
                                             QFont &font, Qt::Alignment &alignment, bool &done) const
{
    if (SupportedCustomDraw && OnCustomDrawCell)
        OnCustomDrawCell(const_cast<TdxTreeListReportLink *>(this), canvas, rect, node, column, text, colour,
                         font, alignment, done);
}

int TdxTreeListReportLink::ExpandGlyphIndex(const TdxTreeListNode *node)
{
    if (!node->HasChildren())
        return 2;
    return node->Expanded() ? 1 : 0;
}

// Falls back to the tree's indent, and to 15 without a tree, so the space before the text stays
// reserved when there are no glyph images.
int TdxTreeListReportLink::GlyphWidth() const
{
    const TImageList *images = ExpandButtonImages();
    const TCustomdxTreeList *tree = TreeList();
    return images ? images->Width() : (tree ? tree->IndentWidth : 15);
}

int TdxTreeListReportLink::WrappedRowHeight(const TdxReportCell &row) const
{
    int height = RowHeight;
    for (int i = 0; i < row.DataItemCount(); ++i) {
        const auto *item = dynamic_cast<const TdxReportCellString *>(row.DataItems(i));
        if (!item || !item->Multiline || item->Text.isEmpty())
            continue;
        // As the item draws it: two units in from each side, wrapped at words; one unit of room
        // above and below.
        const QFontMetricsF metrics(ReportUnitsFont(Fonts(item->FontIndex)));
        // Keeps the wrapping width at 1 or more for items narrower than their margins. An item 104
        // wide wraps at 100, and a wrapped height of 38.2 asks for 39 + 2 = 41 units.
        const qreal width = qMax(1, item->BoundsRect.width() - 4);
        const QRectF wrapped = metrics.boundingRect(
            QRectF(0, 0, width, 1e6), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), item->Text);
        height = qMax(height, int(std::ceil(wrapped.height())) + 2);
    }
    return height;
}

// Includes the test for a tree, so callers may use the tree's image size without checking again
// once this returns true. ShowsImage follows the same rule.
bool TdxTreeListReportLink::ShowsStateImage(const TdxTreeListNode *node) const
{
    const TCustomdxTreeList *tree = TreeList();
    return (Options & tlpoStateImages) && tree && node->StateIndex() >= 0 &&
           node->StateIndex() < tree->StateImages.size();
}

bool TdxTreeListReportLink::ShowsImage(const TdxTreeListNode *node) const
{
    const TCustomdxTreeList *tree = TreeList();
    return (Options & tlpoImages) && tree && node->ImageIndex() >= 0 &&
           node->ImageIndex() < tree->Images.size();
}

int TdxTreeListReportLink::RowTextOffset(const TdxTreeListNode *node) const
{
    const TCustomdxTreeList *tree = TreeList();
    const int indent = tree ? tree->IndentWidth : 15;
    // A node at level 2 with indent 15, glyph width 15 and a state image 16 wide starts its text
    // at 2 * 15 + 15 + 16 = 61.
    int x = node->Level() * indent + GlyphWidth();
    if (ShowsStateImage(node))
        x += tree->StateImagesSize.width();
    if (ShowsImage(node))
        x += tree->ImagesSize.width();
    return x;
}

std::unique_ptr<TdxTLReportCellString> TdxTreeListReportLink::CreateStringItem(TdxTreeListColumn *)
{
    return std::make_unique<TdxTLReportCellString>();
}

void TdxTreeListReportLink::ConstructReport(TdxReportCells &cells)
{
    TCustomdxTreeList *tree = TreeList();
    // Cleared before the test for a tree, so a build without one does not keep the edges of the
    // previous build.
    m_columnEdges.clear();
    if (!tree)
        return;
    const int headerFont = AddFont(HeaderFont);
    const int bandFont = AddFont(BandFont);
    const int grid = (Options & tlpoGrid) ? csAll : 0;

    std::vector<int> columns;
    for (int index : tree->VisibleColumnOrder())
        if (tree->Columns(index)->Visible())
            columns.push_back(index);
    // Left edge of each printed column, parallel to columns. Widths 100, 50 and 80 give lefts 0,
    // 100, 150, while m_columnEdges also gets the closing edge 230.
    std::vector<int> lefts;
    int width = 0;
    for (int index : columns) {
        lefts.push_back(width);
        m_columnEdges.push_back(width);
        width += qMax(1, tree->Columns(index)->Width());
    }
    m_columnEdges.push_back(width);

    // Adds one header or band cell to a row. An item made by a hook is handed over to the row;
    // without one a plain string item is created. The returned pointer refers to the item in the
    // row.
    auto addText = [&](TdxReportCell *row, const QRect &rect, const QString &text, const QColor &colour,
                       int font, Qt::Alignment alignment, std::unique_ptr<TdxReportCellString> made = {}) {
        auto *item = made ? static_cast<TdxReportCellString *>(row->AddItem(std::move(made)))
                          : row->AddItem<TdxReportCellString>();
        item->BoundsRect = rect;
        item->Text = text;
        item->Color = colour;
        item->Transparent = FixedTransparent;
        item->FontIndex = font;
        item->CellSides = csAll;
        item->BorderColor = GridLineColor;
        item->Alignment = alignment | Qt::AlignVCenter;
        item->EndEllipsis = true;
        return item;
    };

    // Bands and column headers
    int y = 0;
    auto *control = qobject_cast<TCustomdxTreeListControl *>(tree);
    if ((Options & tlpoBands) && control && control->BandCount() > 0 && !columns.empty()) {
        TdxReportCell *row = cells.Header()->AddCell();
        row->BoundsRect = QRect(0, y, width, RowHeight);
        // Neighbouring columns with the same band index share one cell. Band indexes 0, 0, 1 give
        // a cell over the first two columns and another over the third; a band that returns after
        // a different one gets a new cell. An index outside the control's bands leaves the caption
        // empty.
        for (size_t i = 0; i < columns.size();) {
            const int band = tree->Columns(columns[i])->BandIndex();
            size_t j = i;
            int right = lefts[i];
            while (j < columns.size() && tree->Columns(columns[j])->BandIndex() == band)
                right = lefts[j] + tree->Columns(columns[j])->Width(), ++j;
            const QString caption =
                band >= 0 && band < control->BandCount() ? control->Bands(band)->Caption : QString();
            addText(row, QRect(lefts[i], 0, right - lefts[i], RowHeight), caption, BandColor, bandFont,
                    Qt::AlignHCenter);
            i = j;
        }
        y += RowHeight;
    }
    if ((Options & tlpoHeaders) && !columns.empty()) {
        TdxReportCell *row = cells.Header()->AddCell();
        row->BoundsRect = QRect(0, y, width, RowHeight);
        for (size_t i = 0; i < columns.size(); ++i) {
            QString caption = tree->Columns(columns[i])->Caption;
            tree->GetColumnCaptionText(columns[i], caption);
            addText(row, QRect(lefts[i], 0, tree->Columns(columns[i])->Width(), RowHeight), caption,
                    HeaderColor, headerFont, Qt::AlignLeft, CreateHeaderItem(tree->Columns(columns[i])));
        }
        y += RowHeight;
    }
    cells.Header()->BoundsRect = QRect(0, 0, y > 0 ? width : 0, y);
    // The header section repeats as a whole, so either of the two options makes both the bands and
    // the captions repeat.
    cells.HeaderOnEveryPage = y > 0 && (HeadersOnEveryPage || BandsOnEveryPage);

    // Rows as the tree shows them
    const int bodyTop = y;
    // Row positions count from the top of the body; the body's own rectangle carries the offset
    // below the headers.
    int rowY = 0;
    // At least 1, because the progress calculation divides by it.
    const int total = qMax(1, tree->RowCount());
    int done = 0;
    const TImageList *glyphs =
        ((Options & tlpoExpandButtons) || tree->ShowRoot()) ? ExpandButtonImages() : nullptr;
    for (TdxTreeListNode *node = tree->TopNode(); node; node = node->GetNextVisible()) {
        TdxReportCell *row = cells.Body()->AddCell();
        row->BoundsRect = QRect(0, rowY, width, RowHeight);
        const bool group = node->RowKind() == rkGroup;
        // Group rows have their own colour in any draw mode. In odd-even mode the first row (done
        // = 0) takes Color() and the second EvenColor; group rows count in this alternation too.
        const QColor background =
            group ? GroupNodeColor : (DrawMode == tldmOddEven && done % 2 ? EvenColor : Color());
        // Takes the glyph and image widths off the text offset again, which leaves the node's
        // indent. Starting from RowTextOffset means that an override of it moves the glyph and the
        // images along with the text.
        int x = RowTextOffset(node) - GlyphWidth();
        if (ShowsImage(node))
            x -= tree->ImagesSize.width();
        if (ShowsStateImage(node))
            x -= tree->StateImagesSize.width();
        if (glyphs) {
            auto *glyph = row->AddItem<TdxReportCellImage>();
            glyph->BoundsRect = QRect(x, 0, glyphs->Width(), RowHeight);
            glyph->ImageIndex = ExpandGlyphIndex(node);
            glyph->Image = glyphs->Pixmap(glyph->ImageIndex);
        }
        // Advances even when no glyph was added, so images and text stay where RowTextOffset
        // expects them.
        x += GlyphWidth();
        if (ShowsStateImage(node)) {
            auto *state = row->AddItem<TdxReportCellImage>();
            state->BoundsRect = QRect(x, 0, tree->StateImagesSize.width(), RowHeight);
            state->ImageIndex = node->StateIndex();
            state->Image = tree->StateImages[node->StateIndex()].pixmap(tree->StateImagesSize);
            x += tree->StateImagesSize.width();
        }
        if (ShowsImage(node)) {
            auto *image = row->AddItem<TdxReportCellImage>();
            image->BoundsRect = QRect(x, 0, tree->ImagesSize.width(), RowHeight);
            image->ImageIndex = node->ImageIndex();
            image->Image = tree->Images[node->ImageIndex()].pixmap(tree->ImagesSize);
            CustomizeImageItem(image, node);
        }
        const int textOffset = RowTextOffset(node);
        for (size_t i = 0; i < columns.size(); ++i) {
            TdxTreeListColumn *column = tree->Columns(columns[i]);
            // Only the first column gives up room for indent and images. The limit keeps the
            // item's width from going negative: an offset of 60 in a column 40 wide gives an item
            // of width 0 at the column's right edge.
            const int left = lefts[i] + (i == 0 ? qMin(textOffset, column->Width()) : 0);
            auto item = CreateStringItem(column);
            item->BoundsRect = QRect(left, 0, lefts[i] + column->Width() - left, RowHeight);
            item->Text = tree->CellDisplayText(node, columns[i]);
            item->Color = background;
            // Group rows are filled even in a transparent report.
            item->Transparent = Transparent() && !group;
            item->CellSides = grid;
            item->BorderColor = GridLineColor;
            item->Node = node;
            item->Column = column;
            auto *placed = static_cast<TdxTLReportCellString *>(row->AddItem(std::move(item)));
            // Runs once the item is in its row, so the hook can reach the parent and add further
            // items, and before the height is measured, so a text or Multiline setting changed
            // here still counts.
            CustomizeStringItem(placed, node, column);
        }
        // A row grows to its wrapped texts; pages break between rows, so by the grown heights.
        if (const int height = WrappedRowHeight(*row); height > RowHeight) {
            row->BoundsRect.setHeight(height);
            for (int i = 0; i < row->DataItemCount(); ++i)
                row->DataItems(i)->BoundsRect.setHeight(height);
        }
        rowY += row->BoundsRect.height();
        if (++done % 256 == 0)
            DoProgress(done * 100 / total);
    }
    cells.Body()->BoundsRect = QRect(0, bodyTop, rowY > 0 ? width : 0, rowY);
    // Left without size here; a descendant that adds footer rows has to set the rectangle again.
    cells.Footer()->BoundsRect = QRect(0, bodyTop + rowY, 0, 0);
}

void TdxTreeListReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                          std::vector<int> &vert) const
{
    TBasedxReportLink::GetDelimiters(cells, horz, vert);
    // Offers the column edges as places to split pages across, in addition to those of the base
    // link.
    if (UseHorzDelimiters)
        horz.insert(horz.end(), m_columnEdges.begin(), m_columnEdges.end());
}

std::unique_ptr<TdxReportCellString> TdxTreeListReportLink::CreateHeaderItem(TdxTreeListColumn *)
{
    return std::make_unique<TdxReportCellString>();
}
