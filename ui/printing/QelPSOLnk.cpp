#include "ui/printing/QelPSOLnk.h"

#include "core/QelNumberTexts.h"
#include "platform/orgchart/TdxOrgChart.h"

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
    struct Restore {
        TdxCustomOrgChart *chart;
        QPoint pos;
        ~Restore() { chart->SetScrollPos(pos); }
    } restore{chart, chart->ScrollPos()};
    chart->SetScrollPos(QPoint(0, 0));
    TdxOrgChartReportLink::ConstructReport(cells);
}
