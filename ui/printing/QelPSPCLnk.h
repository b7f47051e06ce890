// The report link of the printing controller: builds the report of every listed control with that
// control's own link and stacks them, each under its title, one below the other, cut into strips
// of the page width; and the report-cell routines the page links share.
#pragma once

#include "platform/printing/dxPSCore.h"

class QPainter;
class TControlToPrint;
class TQelPrintingController;

// The block of one control in the page's report.
class TPCReportCell : public TdxReportCell
{
};

// Appends every font of source's pool to target's; returns the count target had before.
int MergeReportFonts(TBasedxReportLink &target, const TBasedxReportLink &source);
// Adds base to the font index of every data item of cell and of its child cells.
void ShiftFontIndexes(TdxReportCell *cell, int base);
// ScaleReportCell on the header, body and footer cells.
void ScaleReportCells(TdxReportCells &cells, int newWidth, int oldWidth);
// Scales left and right edges of cell, its items and its children by newWidth / oldWidth; when
// squeezing, tops and bottoms grow by 5/3 and the items wrap, vertically centred.
void ScaleReportCell(TdxReportCell *cell, int newWidth, int oldWidth);
// Width in device pixels of a thin line, from the logical units of one device pixel: even (an odd
// value less 1), at least 1; on a raster printer times its pixels per inch / 72, halved.
int DeviceLineWidth(int logicalPerPixel, bool rasterPrinter, int pixelsPerInchX);
int DeviceLineWidth(QPainter &canvas);

class TQelPrintingControllerReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TQelPrintingControllerReportLink(QObject *owner = nullptr);
    TQelPrintingController *Controller() const;

    bool DontWrapCells() const { return m_dontWrapCells; }
    void SetDontWrapCells(bool value);
    bool DontScaleBands() const { return m_dontScaleBands; }
    void SetDontScaleBands(bool value);
    bool ScaleLastBand() const { return m_scaleLastBand; }
    void SetScaleLastBand(bool value);
    bool DrawBorder() const { return m_drawBorder; }
    void SetDrawBorder(bool value);
    QColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(const QColor &value);

    // One control's report: its own link builds it; a control destroyed, without a link or with an
    // empty report is skipped.
    void AddControlReport(const TControlToPrint &entry);
    // Stacks a built report under its title at the current height.
    void AddBlock(TdxReportCells &report, int base, const QString &title, bool treeListReport);
    // The end of the strip that starts at s: for a tree-list report between two columns.
    int StripEnd(const TdxReportCells &report, int s) const;

    // The current stacking state (right edge and height reached), for the build steps.
    int Right() const { return m_right; }
    int Y() const { return m_y; }

protected:
    void ConstructReport(TdxReportCells &cells) override;
    void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                       std::vector<int> &vert) const override;

private:
    void CopyWhole(TdxReportCells &report, int base, TPCReportCell *block);
    void CopyAsStrips(TdxReportCells &report, int base, TPCReportCell *block, bool treeListReport);
    void setFlag(bool &flag, bool value);

    bool m_dontWrapCells = false;
    bool m_dontScaleBands = false;
    bool m_scaleLastBand = false;
    bool m_drawBorder = false;
    QColor m_borderColor = Qt::black;
    // Build state
    TdxReportCell *m_root = nullptr;
    int m_width = 0;
    int m_right = 0;
    int m_y = 0;
    int m_titleFont = 0;
};
