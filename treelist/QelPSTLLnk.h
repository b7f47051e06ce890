// The report links of the broker-bound tree list and the flat grid: defaults, the borrowed header
// and band switches, "***" for rights-hidden hour and percent values, no node image for folders and
// custom nodes, the plus/minus glyphs of the program's image module, and cells whose drawing runs
// the tree list's, the column's and the typed column's custom draw.
#pragma once

#include "platform/printing/dxPSTLLnk.h"

class TQelTreeList;

// Draws one node cell of a column class onto the report in place of the link's text: canvas,
// rectangle, text, font, the column's colour, node, column and the thin-line width of the device;
// true when it printed the whole cell, so the link draws nothing more.
using TQelColumnCellPrinter = std::function<bool(
    QPainter &ACanvas, const QRect &ARect, const QString &AText, const QFont &AFont, const QColor &AColor,
    TdxTreeListNode *ANode, TdxTreeListColumn *AColumn, int ALineWidth)>;

// Draws a column's header onto the report in place of the link's caption: canvas, rectangle,
// caption, font, header and grid-line colours, column and the thin-line width of the device; true
// when it printed the whole header.
using TQelColumnHeaderPrinter = std::function<bool(
    QPainter &ACanvas, const QRect &ARect, const QString &ACaption, const QFont &AFont,
    const QColor &AHeaderColor, const QColor &AGridColor, TdxTreeListColumn *AColumn, int ALineWidth)>;

// A column header's caption item; a column class's header printer draws it when registered.
class TQelTLReportHeaderString : public TdxReportCellString
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TQelTLReportHeaderString>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
    QPointer<TdxTreeListColumn> Column;
};

class TQelTLReportCellString : public TdxTLReportCellString
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TQelTLReportCellString>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
};

class TQelTreeListReportLink : public TdxTreeListReportLink
{
    Q_OBJECT
public:
    explicit TQelTreeListReportLink(QObject *owner = nullptr);
    TQelTreeList *QelTreeList() const;
    void SetComponent(QObject *component) override;

    int RowTextOffset(const TdxTreeListNode *node) const override;
    const TImageList *ExpandButtonImages() const override;

    // The printer of the node cells of a column class (and its descendants), run with the tree
    // list's printing flag set; an empty printer removes it.
    static void RegisterColumnCellPrinter(const QMetaObject &columnClass, TQelColumnCellPrinter printer);
    static const TQelColumnCellPrinter *ColumnCellPrinter(const TdxTreeListColumn *column);
    // The printer of the headers of a column class (and its descendants), run with the tree list's
    // printing flag set; an empty printer removes it.
    static void RegisterColumnHeaderPrinter(const QMetaObject &columnClass, TQelColumnHeaderPrinter printer);
    static const TQelColumnHeaderPrinter *ColumnHeaderPrinter(const TdxTreeListColumn *column);

protected:
    void ConstructReport(TdxReportCells &cells) override;
    std::unique_ptr<TdxTLReportCellString> CreateStringItem(TdxTreeListColumn *column) override;
    std::unique_ptr<TdxReportCellString> CreateHeaderItem(TdxTreeListColumn *column) override;
    void CustomizeStringItem(TdxTLReportCellString *item, TdxTreeListNode *node,
                             TdxTreeListColumn *column) override;
    void CustomizeImageItem(TdxReportCellImage *item, TdxTreeListNode *node) override;
};

class TQelGridReportLink : public TQelTreeListReportLink
{
    Q_OBJECT
public:
    explicit TQelGridReportLink(QObject *owner = nullptr);
};

// Registers the tree-list and grid links (and the layers' below); once however often called.
void RegisterQelTreeListReportLinks();
