// The program's organisation-chart report link: the report font of the GUI settings, and the
// chart printed from its origin with the user's scroll position kept.
#pragma once

#include "platform/printing/dxPSOCLnk.h"

class TQelOrgChartReportLink : public TdxOrgChartReportLink
{
    Q_OBJECT
public:
    explicit TQelOrgChartReportLink(QObject *owner = nullptr);

protected:
    void ConstructReport(TdxReportCells &cells) override;
};
