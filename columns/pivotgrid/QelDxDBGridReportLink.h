// The report link of the pivot data grid: the program's report font on every font, the grid
// family's colours, headers and bands as the grid shows them, multi-line cells drawn through the
// columns' own drawing, and nothing for an empty grid unless it prints empty.
#pragma once

#include "platform/printing/dxPSdxDBGrLnk.h"

class TQelDxDBGrid;

// A cell of the pivot grid's report: the column's OnCustomDrawCell, then its own custom drawing,
// may change or replace what the platform draws.
class TQelDxDBGridReportCellString : public TdxTLReportCellString
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TQelDxDBGridReportCellString>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
};

class TQelDxDBGridReportLink : public TdxDBGridReportLink
{
    Q_OBJECT
public:
    explicit TQelDxDBGridReportLink(QObject *owner = nullptr);
    TQelDxDBGrid *QelDxDBGrid() const;
    void SetComponent(QObject *component) override;

protected:
    void ConstructReport(TdxReportCells &cells) override;
    std::unique_ptr<TdxTLReportCellString> CreateStringItem(TdxTreeListColumn *column) override;
    void CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                             TdxTreeListColumn *column) override;
};
