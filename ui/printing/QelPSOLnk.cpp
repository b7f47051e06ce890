/*
 * Wraps the platform's chart report in a temporary scroll to the origin.
 */
#include "ui/printing/QelPSOLnk.h"

#include "core/QelNumberTexts.h"
#include "platform/orgchart/TdxOrgChart.h"

#include <QScopeGuard>

TQelOrgChartReportLink::TQelOrgChartReportLink(QObject *owner) : TdxOrgChartReportLink(owner)
{
    SetFont(QFont(TGUISettings::FontName, TGUISettings::FontSize));
}

void TQelOrgChartReportLink::ConstructReport(TdxReportCells &cells)
{
    TdxCustomOrgChart *chart = OrgChart();
    if (!chart) {
        TdxOrgChartReportLink::ConstructReport(cells);
        return;
    }
    // Created before the scroll below, because it captures the old position at this point; it
    // restores it on leaving the function, even through an exception.
    const auto restore = qScopeGuard([chart, pos = chart->ScrollPos()] { chart->SetScrollPos(pos); });
    chart->SetScrollPos(QPoint(0, 0));
    TdxOrgChartReportLink::ConstructReport(cells);
}
