/*
 * Prints a layout control by stacking the reports of its portlets down one page-wide body.
 * ConstructReport walks the layout tree, and each loaded portlet that is not minimised adds a
 * caption cell and then the report of its print control, which a link of its own builds before it
 * is scaled and cloned into this one. m_y is the bottom reached so far and is shared by all these
 * steps. m_cells is set only during a build, so AddPortlet, AddControlReport and AddCopiedCell do
 * nothing outside it.
 */
#include "ui/printing/QelPSLayoutLnk.h"

#include "core/QelNumberTexts.h"
#include "platform/layout/TdxLayoutControl.h"
#include "ui/panels/QelCaptionedFrameUnit.h"
#include "ui/printing/QelComponentPrinter.h"
#include "ui/printing/QelPSPCLnk.h"

TQelLayoutReportLink::TQelLayoutReportLink(QObject *owner) : TBasedxReportLink(owner)
{
    SetFont(QFont(TGUISettings::FontName, TGUISettings::FontSize));
    SetColor(Qt::white);
}

TdxLayoutControl *TQelLayoutReportLink::LayoutControl() const
{
    return qobject_cast<TdxLayoutControl *>(Component());
}

void TQelLayoutReportLink::SetOptions(TQelLayoutPaintOptions value)
{
    if (value != m_options) {
        m_options = value;
        flagRebuild();
    }
}

void TQelLayoutReportLink::RestoreDefaults()
{
    SetColor(Qt::white);
    SetOptions(0);
}

void TQelLayoutReportLink::Assign(const TQelLayoutReportLink &source)
{
    SetColor(source.Color());
    SetTransparent(source.Transparent());
    SetOptions(source.Options());
}

void TQelLayoutReportLink::ConstructReport(TdxReportCells &cells)
{
    // Reset before the early return, so that Y() gives 0 after a build with nothing to print.
    m_y = 0;
    TdxLayoutControl *control = LayoutControl();
    if (!control || !control->Root() || control->Root()->Count() == 0)
        return;
    m_cells = &cells;
    m_width = PrinterPage().PrintableWidth();
    // Caps the caption size at 12: a setting of 9 stays 9, one of 14 becomes 12.
    QFont caption(TGUISettings::FontName, qMin(TGUISettings::FontSize, 12));
    caption.setBold(true);
    m_captionFont = AddFont(caption);
    TdxLayoutGroup *root = control->Root();
    const int count = root->Count();
    for (int i = 0; i < count; ++i) {
        AddLayoutItem(root->Items(i));
        DoProgress(i * 100 / count);
    }
    cells.Body()->BoundsRect = QRect(0, 0, m_width, m_y);
    m_cells = nullptr;
}

// Groups add nothing themselves; their children are visited in order at any depth. A leaf counts
// only if it is visible and holds a captioned frame marked as a loaded portlet.
void TQelLayoutReportLink::AddLayoutItem(TdxCustomLayoutItem *item)
{
    if (!item)
        return;
    if (auto *group = qobject_cast<TdxLayoutGroup *>(item)) {
        for (int i = 0; i < group->Count(); ++i)
            AddLayoutItem(group->Items(i));
        return;
    }
    auto *layoutItem = qobject_cast<TdxLayoutItem *>(item);
    if (!layoutItem || !layoutItem->Visible())
        return;
    auto *frame = qobject_cast<TQelCaptionedFrame *>(layoutItem->Control());
    if (frame && frame->IsLoadedPortlet)
        AddPortlet(frame);
}

void TQelLayoutReportLink::AddPortlet(TQelCaptionedFrame *frame)
{
    TQelCaptionPanel *panel = frame ? frame->GetCaptionPanel() : nullptr;
    if (!m_cells || !panel || panel->QelState() == pcsMinimized)
        return;
    TdxReportCell *cell = m_cells->Body()->AddCell();
    auto *text = cell->AddItem<TdxReportCellString>();
    text->BoundsRect = QRect(0, 0, m_width, panel->height());
    text->Text = panel->Caption();
    text->Color = panel->QelBackgroundPanelColor().ToQColor();
    text->Transparent = false;
    text->FontIndex = m_captionFont;
    // Leaves a gap before each caption except one at the very top. With m_y at 300 and a panel 20
    // high, the caption starts at 315 and m_y becomes 335.
    if (m_y > 0)
        m_y += 15;
    cell->BoundsRect = QRect(0, m_y, m_width, panel->height());
    m_y = qMax(m_y, cell->BoundsRect.top() + cell->BoundsRect.height());
    AddControlReport(frame->GetPrintControl());
}

void TQelLayoutReportLink::AddControlReport(QWidget *control)
{
    if (!control || !m_cells)
        return;
    TQelComponentPrinter printer;
    std::unique_ptr<TBasedxReportLink> link = printer.CreateLink(control);
    if (!link)
        return;
    // The inner report must not shrink itself, because it is fitted to the page width below; it
    // gets this link's page settings so that it is laid out for the same page.
    link->ShrinkToPageWidth = false;
    link->PrinterPage().Assign(PrinterPage());
    TdxReportCells report;
    link->BuildReport(report);
    const int bodyWidth = report.Body()->BoundsRect.width();
    // An empty report is skipped before it would be scaled from a zero width.
    if (report.BoundsRect().isEmpty() || bodyWidth <= 0)
        return;
    // Scale before cloning, so that the copies already have page width; a body 500 wide on a page
    // of 1000 is doubled in width and keeps its height.
    ScaleReportCells(report, m_width, bodyWidth);
    // Merged once per report; header, body and footer then share the same index offset.
    const int base = MergeReportFonts(*this, *link);
    for (const TdxReportCell *cell : {report.Header(), report.Body(), report.Footer()})
        AddCopiedCell(cell, base);
}

// Clones the cell, since the source report is gone once AddControlReport returns, and places it 5
// units below what is already there. An empty header or footer is skipped and leaves no gap.
void TQelLayoutReportLink::AddCopiedCell(const TdxReportCell *cell, int base)
{
    if (!cell || !m_cells || cell->BoundsRect.isEmpty())
        return;
    TdxReportCell *copy = m_cells->Body()->AddCell(cell->Clone());
    copy->CellSides = 0;
    ShiftFontIndexes(copy, base);
    if (m_y > 0)
        m_y += 5;
    copy->BoundsRect.moveTop(m_y);
    m_y = qMax(m_y, copy->BoundsRect.top() + copy->BoundsRect.height());
}
