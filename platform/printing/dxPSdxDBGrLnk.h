// The data-aware grid's report link: the tree-list link's bands, headers and rows as the grid shows
// them (group rows with the texts of the grid's group-row hooks), pictures for image columns, and the
// summary footer row with the grid's footer texts under the last row while the grid shows it.
// Printed in landscape.
#pragma once

#include "platform/printing/dxPSTLLnk.h"

class TCustomdxDBGrid;

class TdxDBGridReportLink : public TdxTreeListReportLink
{
    Q_OBJECT
public:
    explicit TdxDBGridReportLink(QObject *owner = nullptr);
    TCustomdxDBGrid *DBGrid() const;

    QColor FooterColor = QColor(0xC0, 0xC0, 0xC0);
    QFont FooterFont; // added to the pool at build

protected:
    void ConstructReport(TdxReportCells &cells) override;
    void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                       std::vector<int> &vert) const override;
    void CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                             TdxTreeListColumn *column) override;
};
