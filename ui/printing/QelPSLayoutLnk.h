// The report link of the layout control with portlets: the reports of the portlets' print
// controls, each stretched or squeezed to the page width, stacked under the portlets' captions.
#pragma once

#include "platform/printing/dxPSCore.h"

class TQelCaptionedFrame;
class TdxCustomLayoutItem;
class TdxLayoutControl;

enum TQelLayoutPaintOption { lpoNone = 0x1 };
using TQelLayoutPaintOptions = int; // a set of TQelLayoutPaintOption

class TQelLayoutReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TQelLayoutReportLink(QObject *owner = nullptr);
    TdxLayoutControl *LayoutControl() const;

    TQelLayoutPaintOptions Options() const { return m_options; }
    void SetOptions(TQelLayoutPaintOptions value);
    // Colour white, no options.
    void RestoreDefaults();
    void Assign(const TQelLayoutReportLink &source);

    void AddLayoutItem(TdxCustomLayoutItem *item);
    void AddPortlet(TQelCaptionedFrame *frame);
    void AddControlReport(QWidget *control);
    void AddCopiedCell(const TdxReportCell *cell, int base);

    // The height reached while building.
    int Y() const { return m_y; }

protected:
    void ConstructReport(TdxReportCells &cells) override;

private:
    TQelLayoutPaintOptions m_options = 0;
    // Build state
    TdxReportCells *m_cells = nullptr;
    int m_width = 0;
    int m_y = 0;
    int m_captionFont = 0;
};
