/*
 * Turns the inspector set as the link's component into a two-column report, one body cell per
 * visible row, caption left and value right. ConstructReport settles the fonts, width and divider,
 * then addNode walks the node tree depth first. The running y, passed by reference through the
 * recursion, stacks the rows and ends as the body height.
 */
#include "platform/printing/dxPSInsLnk.h"

#include "platform/inspector/TCustomdxInspector.h"
#include "platform/inspector/TdxInspectorRow.h"

TdxInspectorReportLink::TdxInspectorReportLink(QObject *owner) : TBasedxReportLink(owner)
{
    FixedFont = GroupFont = OddFont = Font();
}

TCustomdxInspector *TdxInspectorReportLink::Inspector() const
{
    return qobject_cast<TCustomdxInspector *>(Component());
}

void TdxInspectorReportLink::addNode(TdxReportCells &cells, TdxInspectorNode *node, int level, int &y,
                                     int width, int divider, int fixedFont, int valueFont)
{
    TdxInspectorRow *row = node->Row();
    // A hidden row takes no height and drops its whole subtree, even if its children are visible.
    if (row && !row->Visible())
        return;
    TCustomdxInspector *inspector = Inspector();
    if (row) {
        const int height = qMax(1, inspector->RowHeight(row));
        TdxReportCell *line = cells.Body()->AddCell();
        line->BoundsRect = QRect(0, y, width, height);
        auto *caption = line->AddItem<TdxReportCellString>();
        caption->BoundsRect = QRect(0, 0, divider, height);
        caption->Text = row->Caption();
        // Moves only the left edge, so the caption still ends at the divider: with divider 100 and
        // an indent of 30 it spans 30 to 99. The cap keeps deep levels at least one unit wide.
        caption->BoundsRect.setLeft(qMin(divider - 1, level * IndentWidth));
        caption->Color = FixedColor;
        caption->Transparent = FixedTransparent;
        caption->FontIndex = fixedFont;
        caption->CellSides = csAll;
        caption->BorderColor = GridLineColor;
        caption->EndEllipsis = true;
        auto *value = line->AddItem<TdxReportCellString>();
        value->BoundsRect = QRect(divider, 0, width - divider, height);
        value->Text = inspector->DisplayValue(row);
        value->Color = Color();
        value->Transparent = Transparent();
        value->FontIndex = valueFont;
        value->CellSides = csAll;
        value->BorderColor = GridLineColor;
        value->EndEllipsis = true;
        y += height;
    }
    // A node without a row, such as the root, is always descended and adds no indent level.
    if (!row || AutoNodesExpand || node->Expanded())
        for (int i = 0; i < node->Count(); ++i)
            addNode(cells, node->Items(i), row ? level + 1 : level, y, width, divider, fixedFont, valueFont);
}

void TdxInspectorReportLink::ConstructReport(TdxReportCells &cells)
{
    TCustomdxInspector *inspector = Inspector();
    if (!inspector)
        return;
    // Pool indices hold for one build only, as each build restarts the pool.
    const int fixedFont = AddFont(FixedFont);
    const int valueFont = AddFont(OddFont);
    const int width = AutoWidth ? PrinterPage().PrintableWidth() : qMax(1, inspector->width());
    // the captions keep their screen width, leaving the values at least a third of the row
    const int divider = qBound(1, inspector->DividerPos(), qMax(1, width * 2 / 3));
    int y = 0;
    addNode(cells, inspector->Root(), 0, y, width, divider, fixedFont, valueFont);
    // With no rows the rectangle stays empty.
    cells.Body()->BoundsRect = QRect(0, 0, y > 0 ? width : 0, y);
}
