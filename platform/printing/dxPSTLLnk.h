// The tree-list report link: bands, column headers and the rows as the tree shows them (expand
// glyph, state image, image and one text item per visible column), with its colours, options and
// the custom-draw event of its cells.
#pragma once

#include "platform/printing/dxPSCore.h"

class TCustomdxTreeList;
class TdxTreeListNode;
class TdxTreeListColumn;
class TImageList;
class TdxTreeListReportLink;

enum TdxTreeListPaintOption {
    tlpoBands = 0x1,
    tlpoHeaders = 0x2,
    tlpoFooters = 0x4,
    tlpoRowFooters = 0x8,
    tlpoPreview = 0x10,
    tlpoPreviewGrid = 0x20,
    tlpoGrid = 0x40,
    tlpoFlatCheckMarks = 0x80,
    tlpoImages = 0x100,
    tlpoStateImages = 0x200,
    tlpoExpandButtons = 0x400,
    tlpoTreeLines = 0x800,
    tlpoTransparentColumnGraphic = 0x1000,
    tlpoSoft3D = 0x2000,
};
using TdxTreeListPaintOptions = int;

enum TdxTreeListDrawMode { tldmStrict, tldmOddEven, tldmChess, tldmBorrowSource };

// A text item made for a node's column: it keeps both, and gives the link's custom draw a chance.
class TdxTLReportCellString : public TdxReportCellString
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TdxTLReportCellString>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
    TdxTreeListNode *Node = nullptr;
    QPointer<TdxTreeListColumn> Column;

protected:
    // Raises the link's OnCustomDrawCell (when the drawing link is a tree-list link offering it),
    // then draws unless the handler did.
    void platformDraw(const TdxReportRenderContext &context, const QRect &rect, QString text, QColor colour,
                      bool transparent, Qt::Alignment alignment, QFont font) const;
};

// Sender, canvas, rectangle, node, column, var text, colour, font, alignment and done.
using TdxTLReportLinkCustomDrawCellEvent =
    std::function<void(TdxTreeListReportLink *Sender, QPainter &ACanvas, const QRect &ARect,
                       TdxTreeListNode *ANode, TdxTreeListColumn *AColumn, QString &AText, QColor &AColor,
                       QFont &AFont, Qt::Alignment &AAlignment, bool &ADone)>;

class TdxTreeListReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TdxTreeListReportLink(QObject *owner = nullptr);
    TCustomdxTreeList *TreeList() const;

    TdxTreeListPaintOptions Options = tlpoBands | tlpoHeaders | tlpoFooters | tlpoGrid | tlpoImages |
                                      tlpoStateImages | tlpoExpandButtons | tlpoSoft3D;
    TdxTreeListDrawMode DrawMode = tldmStrict;
    QColor BandColor = QColor(0xC0, 0xC0, 0xC0);
    QColor HeaderColor = QColor(0xC0, 0xC0, 0xC0);
    QColor GroupNodeColor = QColor(0xC0, 0xC0, 0xC0);
    QColor EvenColor = Qt::white;
    QColor GridLineColor = QColor(0x80, 0x80, 0x80);
    bool FixedTransparent = false;
    // Band and header rows repeat at the top of every page.
    bool BandsOnEveryPage = true;
    bool HeadersOnEveryPage = true;
    int RowHeight = 17;
    // Fonts of the header and band rows (added to the pool at build).
    QFont HeaderFont, BandFont;

    TdxTLReportLinkCustomDrawCellEvent OnCustomDrawCell;
    // Raises OnCustomDrawCell when custom drawing is offered.
    void DoCustomDrawCell(QPainter &canvas, const QRect &rect, TdxTreeListNode *node,
                          TdxTreeListColumn *column, QString &text, QColor &colour, QFont &font,
                          Qt::Alignment &alignment, bool &done) const;

    // The index of a node's expand glyph: 0 collapsed, 1 expanded, 2 without children.
    static int ExpandGlyphIndex(const TdxTreeListNode *node);
    // Where the node's text starts in its first column, relative to the column.
    virtual int RowTextOffset(const TdxTreeListNode *node) const;
    // The expand glyphs; nullptr draws none (a blank of the indent width).
    virtual const TImageList *ExpandButtonImages() const { return nullptr; }

protected:
    void ConstructReport(TdxReportCells &cells) override;
    void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                       std::vector<int> &vert) const override;
    // The text item of a node's column; descendants make their own class.
    virtual std::unique_ptr<TdxTLReportCellString> CreateStringItem(TdxTreeListColumn *column);
    // The text item of a column's header; descendants make their own class.
    virtual std::unique_ptr<TdxReportCellString> CreateHeaderItem(TdxTreeListColumn *column);
    // After the link filled a text item or the node's image item.
    virtual void CustomizeStringItem(TdxTLReportCellString *, TdxTreeListNode *, TdxTreeListColumn *) {}
    virtual void CustomizeImageItem(TdxReportCellImage *, TdxTreeListNode *) {}
    int GlyphWidth() const;
    // The height a row needs so that the text of each multi-line item wraps whole inside it; at
    // least RowHeight.
    int WrappedRowHeight(const TdxReportCell &row) const;
    bool ShowsStateImage(const TdxTreeListNode *node) const;
    bool ShowsImage(const TdxTreeListNode *node) const;

private:
    std::vector<int> m_columnEdges;
};
