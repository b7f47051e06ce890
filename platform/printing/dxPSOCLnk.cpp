/*
 * Copies an organisation chart into a report as bordered text cells joined by thin filled boxes.
 * ConstructReport walks the roots, and addNode recurses through expanded children, placing a
 * node's cell before the connectors that lead to its children. Both share one bounding rectangle,
 * which grows with each drawn node and gives the body its size once the walk is done.
 */
#include "platform/printing/dxPSOCLnk.h"

#include "platform/orgchart/TdxOrgChart.h"

TdxOrgChartReportLink::TdxOrgChartReportLink(QObject *owner) : TBasedxReportLink(owner) {}

TdxCustomOrgChart *TdxOrgChartReportLink::OrgChart() const
{
    return qobject_cast<TdxCustomOrgChart *>(Component());
}

// A QRect built from two corner points includes both of them, so points that share an x give a box
// one unit wide. normalized() puts corners given in reverse order right.
static void addLine(TdxReportCell *body, const QRect &rect, const QColor &colour)
{
    auto *line = body->AddItem<TdxReportCellBox>();
    line->BoundsRect = rect.normalized();
    line->Color = colour;
    line->Transparent = false;
}

void TdxOrgChartReportLink::addNode(TdxReportCell *body, TdxOcNode *node, QRect &bounds)
{
    TdxCustomOrgChart *chart = OrgChart();
    const QRect rect = chart->NodeClientRect(node);
    TdxReportCell *cell = body->AddCell();
    cell->BoundsRect = rect;
    cell->CellSides = csAll;
    cell->Color = node->Color;
    cell->Transparent = false;
    auto *text = cell->AddItem<TdxReportCellString>();
    text->BoundsRect = QRect(QPoint(0, 0), rect.size());
    text->Text = node->Text;
    text->Alignment = Qt::AlignCenter;
    text->Multiline = true;
    bounds = bounds.united(rect);
    if (!node->Expanded())
        return;
    for (int i = 0; i < node->Count(); ++i) {
        TdxOcNode *child = node->Items(i);
        const QRect c = chart->NodeClientRect(child);
        if (chart->Rotated) {
            // Levels run from left to right.
            const int py = rect.center().y(), cy = c.center().y();
            const int mid = (rect.right() + 1 + c.left()) / 2;
            addLine(body, QRect(QPoint(rect.right() + 1, py), QPoint(mid, py)), chart->LineColor);
            addLine(body, QRect(QPoint(mid, qMin(py, cy)), QPoint(mid, qMax(py, cy))), chart->LineColor);
            addLine(body, QRect(QPoint(mid, cy), QPoint(c.left() - 1, cy)), chart->LineColor);
            addNode(body, child, bounds);
            continue;
        }
        const int px = rect.center().x(), cx = c.center().x();
        // bottom() is the last unit inside the rectangle, hence the + 1. A parent with bottom 29
        // and a child starting at 50 give mid = (30 + 50) / 2 = 40: down from 30 to 40, across at
        // 40, then down from 40 to 49.
        const int mid = (rect.bottom() + 1 + c.top()) / 2;
        addLine(body, QRect(QPoint(px, rect.bottom() + 1), QPoint(px, mid)), chart->LineColor);
        addLine(body, QRect(QPoint(qMin(px, cx), mid), QPoint(qMax(px, cx), mid)), chart->LineColor);
        addLine(body, QRect(QPoint(cx, mid), QPoint(cx, c.top() - 1)), chart->LineColor);
        addNode(body, child, bounds);
    }
}

void TdxOrgChartReportLink::ConstructReport(TdxReportCells &cells)
{
    TdxCustomOrgChart *chart = OrgChart();
    if (!chart || chart->RootCount() == 0)
        return;
    QRect bounds;
    for (int i = 0; i < chart->RootCount(); ++i) {
        addNode(cells.Body(), chart->Roots(i), bounds);
        DoProgress((i + 1) * 100 / chart->RootCount());
    }
    cells.Body()->BoundsRect = QRect(0, 0, bounds.right() + 1, bounds.bottom() + 1);
}
