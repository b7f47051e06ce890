/*
 * Extends the tree-list report with what a data-aware grid shows: texts of group rows, pictures
 * for image columns and a summary footer. The inherited ConstructReport builds headers and body
 * and calls CustomizeStringItem for each cell, after which the override here adds the footer row
 * below the finished body. GetDelimiters then relies on the footer rectangle set by that build.
 */
#include "platform/printing/dxPSdxDBGrLnk.h"

#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListImageColumn.h"

TdxDBGridReportLink::TdxDBGridReportLink(QObject *owner) : TdxTreeListReportLink(owner)
{
    FooterFont = Font();
    PrinterPage().SetOrientation(QPageLayout::Landscape);
}

TCustomdxDBGrid *TdxDBGridReportLink::DBGrid() const
{
    return qobject_cast<TCustomdxDBGrid *>(Component());
}

void TdxDBGridReportLink::CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                                              TdxTreeListColumn *column)
{
    TCustomdxTreeList *tree = TreeList();
    if (!tree || !node || !column)
        return;
    if (node->RowKind() == rkGroup) {
        // As the grid draws a group row: its group value, and in the other columns the value the
        // grid gives them, or nothing.
        TCustomdxDBGrid *grid = DBGrid();
        // Without a grid this is -1, which leads to the first branch below; the other branch can
        // therefore use grid without a test.
        const int groupColumn = grid ? grid->GroupColumnOf(node) : -1;
        if (groupColumn < 0 || column->Index() == groupColumn)
            item->Text = tree->GroupRowText(item->Text);
        else
            item->Text = grid->GroupRowHasValue(column->Index())
                             ? grid->GetGroupRowText(column->Index(), node)
                             : QString();
        return;
    }
    // An image column prints the picture of the value over the cell's background and borders.
    auto *images = qobject_cast<TdxTreeListImageColumn *>(column);
    if (!images)
        return;
    const QIcon icon = images->ImageOfValue(node->Strings(column->Index()));
    if (icon.isNull())
        return;
    // An emptied text no longer adds to the row's wrapped height. The picture joins the same row,
    // so it is stretched with the other items if the row grows.
    item->Text.clear();
    auto *picture = item->Parent->AddItem<TdxReportCellImage>();
    picture->BoundsRect = item->BoundsRect;
    picture->ImageIndex = int(images->Values.indexOf(node->Strings(column->Index())));
    picture->Image = icon.pixmap(tree->ImagesSize);
}

void TdxDBGridReportLink::ConstructReport(TdxReportCells &cells)
{
    // Has to come first: the footer takes its width and position from the body, and an empty body
    // gets no footer.
    TdxTreeListReportLink::ConstructReport(cells);
    TCustomdxDBGrid *grid = DBGrid();
    if (!grid || !(Options & tlpoFooters) || !grid->ShowSummaryFooter || cells.Body()->BoundsRect.isEmpty())
        return;
    const int font = AddFont(FooterFont);
    const QRect body = cells.Body()->BoundsRect;
    TdxReportCell *row = cells.Footer()->AddCell();
    row->BoundsRect = QRect(0, 0, body.width(), RowHeight);
    int left = 0;
    for (int index : grid->VisibleColumnOrder()) {
        TdxTreeListColumn *column = grid->Columns(index);
        if (!column->Visible())
            continue;
        auto *item = row->AddItem<TdxReportCellString>();
        item->BoundsRect = QRect(left, 0, column->Width(), RowHeight);
        item->Text = grid->Footer() ? grid->Footer()->CellText(index) : grid->GetFooterText(index);
        item->Color = FooterColor;
        item->Transparent = FixedTransparent;
        item->FontIndex = font;
        item->CellSides = csAll;
        item->BorderColor = GridLineColor;
        item->Alignment = (column->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        item->EndEllipsis = true;
        // Advances as the inherited column layout does, counting at least 1 per column, so footer
        // cells line up with the columns above.
        left += qMax(1, column->Width());
    }
    // bottom() is the last unit inside the body: a body with top 34 and height 170 has bottom 203,
    // and the footer starts at 204.
    cells.Footer()->BoundsRect = QRect(0, body.bottom() + 1, body.width(), RowHeight);
}

void TdxDBGridReportLink::GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                                        std::vector<int> &vert) const
{
    TdxTreeListReportLink::GetDelimiters(cells, horz, vert);
    // The footer row starts a page rather than being cut.
    if (UseVertDelimiters && !cells.Footer()->BoundsRect.isEmpty())
        vert.push_back(cells.Footer()->BoundsRect.top());
}
