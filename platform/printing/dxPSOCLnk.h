// The organisation-chart report link: one bordered cell per drawn node with its text, and the
// connecting lines, placed where the chart draws them (so a scrolled chart prints shifted).
#pragma once

#include "platform/printing/dxPSCore.h"

class TdxCustomOrgChart;
class TdxOcNode;

class TdxOrgChartReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TdxOrgChartReportLink(QObject *owner = nullptr);
    TdxCustomOrgChart *OrgChart() const;

protected:
    void ConstructReport(TdxReportCells &cells) override;

private:
    void addNode(TdxReportCell *body, TdxOcNode *node, QRect &bounds);
};
