// The printing system: report cells and their data items in report units (1/96 inch), the printer
// page, the base report link with its font pool and page-break positions, the registry of link
// classes per component class, the paginator that draws a built report page by page with QPainter,
// and the component printer (preview, print, PDF export).
#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QWidget;
class TBasedxReportLink;
class TdxReportCell;

// Report units per inch.
inline constexpr int dxReportDpi = 96;

enum TdxCellSide { csLeft = 0x1, csTop = 0x2, csRight = 0x4, csBottom = 0x8, csAll = 0xF };

// A font of a link's pool as items draw it: a size in points becomes pixels of report units.
QFont ReportUnitsFont(QFont font);

// What a drawing step may read: the painter (its world transform maps report units to the
// device), the link whose font pool the items name, and whether the device prints.
struct TdxReportRenderContext {
    QPainter *Painter = nullptr;
    const TBasedxReportLink *Link = nullptr;
    bool Printing = false;
    // Scale of the report on the device, in percent.
    int ScaleFactor = 100;
    // The font of a pool index, sized in report units for the painter.
    QFont Font(int index) const;
};

// A data item of a cell: its rectangle in the cell's coordinates, borders, colour and font.
class TdxReportItem
{
public:
    virtual ~TdxReportItem() = default;
    virtual std::unique_ptr<TdxReportItem> Clone() const = 0;
    // Draws the item at its absolute rectangle.
    virtual void Draw(const TdxReportRenderContext &context, const QRect &rect) const;
    // Whether drawing the item paints anything.
    virtual bool Paints() const { return !Transparent || CellSides != 0; }

    TdxReportCell *Parent = nullptr;
    QRect BoundsRect;
    int CellSides = 0;
    QColor BorderColor = Qt::black;
    QColor Color = Qt::white;
    bool Transparent = true;
    int FontIndex = 0;
    bool Multiline = false;
    bool EndEllipsis = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;

    QRect AbsoluteRect() const;

protected:
    void drawFrame(const TdxReportRenderContext &context, const QRect &rect) const;
};

// A text item: one line (optionally ended with an ellipsis) or, multi-line, word-wrapped.
class TdxReportCellString : public TdxReportItem
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TdxReportCellString>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
    bool Paints() const override { return true; }
    QString Text;
    QColor TextColor = Qt::black;

protected:
    // Draws text in the item's look; descendants call it after changing what is drawn.
    void drawText(const TdxReportRenderContext &context, const QRect &rect, const QString &text,
                  const QColor &colour, bool transparent, Qt::Alignment alignment, const QFont &font) const;
};

// A picture item, centred in its rectangle.
class TdxReportCellImage : public TdxReportItem
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TdxReportCellImage>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
    bool Paints() const override { return true; }
    QPixmap Image;
    // The list and index the picture came from; -1 when none.
    int ImageIndex = -1;
};

// An empty box: background and borders only.
class TdxReportCellBox : public TdxReportItem
{
public:
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TdxReportCellBox>(*this);
    }
};

// A cell: rectangle in its parent's coordinates, borders, colour or transparent, child cells and
// data items, all owned.
class TdxReportCell
{
public:
    TdxReportCell() = default;
    virtual ~TdxReportCell() = default;
    TdxReportCell(const TdxReportCell &) = delete;
    TdxReportCell &operator=(const TdxReportCell &) = delete;

    // A deep copy under no parent.
    virtual std::unique_ptr<TdxReportCell> Clone() const;

    TdxReportCell *AddCell(std::unique_ptr<TdxReportCell> cell = nullptr);
    template <class Item> Item *AddItem() { return static_cast<Item *>(addItem(std::make_unique<Item>())); }
    TdxReportItem *AddItem(std::unique_ptr<TdxReportItem> item) { return addItem(std::move(item)); }

    int CellCount() const { return int(m_cells.size()); }
    TdxReportCell *Cells(int index) const { return m_cells[size_t(index)].get(); }
    int DataItemCount() const { return int(m_items.size()); }
    TdxReportItem *DataItems(int index) const { return m_items[size_t(index)].get(); }
    TdxReportCell *Parent() const { return m_parent; }

    QRect AbsoluteRect() const;
    // Draws background and borders of the cell itself (not children or items).
    virtual void DrawSelf(const TdxReportRenderContext &context, const QRect &rect) const;
    bool Paints() const { return !Transparent || CellSides != 0; }

    QRect BoundsRect;
    int CellSides = 0;
    QColor BorderColor = Qt::black;
    QColor Color = Qt::white;
    bool Transparent = true;
    // Children and items are drawn only inside the cell's rectangle.
    bool ClipChildren = false;

private:
    TdxReportItem *addItem(std::unique_ptr<TdxReportItem> item);
    TdxReportCell *m_parent = nullptr;
    std::vector<std::unique_ptr<TdxReportCell>> m_cells;
    std::vector<std::unique_ptr<TdxReportItem>> m_items;
};

// The report of a link: header, body and footer cells.
class TdxReportCells
{
public:
    TdxReportCells();
    TdxReportCell *Header() const { return m_header.get(); }
    TdxReportCell *Body() const { return m_body.get(); }
    TdxReportCell *Footer() const { return m_footer.get(); }
    // The union of the three rectangles that are not empty.
    QRect BoundsRect() const;
    QColor BorderColor = Qt::black;
    // Header and footer repeat on every page of the body.
    bool HeaderOnEveryPage = false;
    bool FooterOnEveryPage = false;

private:
    std::unique_ptr<TdxReportCell> m_header, m_body, m_footer;
};

class EdxPrinterPageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Paper, orientation and margins of a link's printed pages; W is the width of the printable area
// in report units. A setter that changes something raises OnChange.
class TdxPrinterPage
{
public:
    TdxPrinterPage();
    QPageSize PaperSize() const { return m_paper; }
    QPageLayout::Orientation Orientation() const { return m_orientation; }
    // Margins in millimetres.
    QMarginsF Margins() const { return m_margins; }
    void SetPaperSize(const QPageSize &paper);
    void SetOrientation(QPageLayout::Orientation orientation);
    // Refuses margins that leave no printable width or height (EdxPrinterPageError), changing nothing.
    void SetMargins(const QMarginsF &margins);
    QPageLayout PageLayout() const;
    int PrintableWidth() const;
    int PrintableHeight() const;
    void Assign(const TdxPrinterPage &source);

    std::function<void()> OnChange;

private:
    void checked(const QPageSize &paper, QPageLayout::Orientation orientation,
                 const QMarginsF &margins) const;
    void changed();
    QPageSize m_paper{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
};

// The base report link: one component, options, a font pool and the built report.
class TBasedxReportLink : public QObject
{
    Q_OBJECT
public:
    explicit TBasedxReportLink(QObject *owner = nullptr);
    ~TBasedxReportLink() override;

    QObject *Component() const { return m_component; }
    virtual void SetComponent(QObject *component);

    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    QFont Font() const { return m_font; }
    void SetFont(const QFont &font);
    int ScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(int value) { m_scaleFactor = qBound(10, value, 500); }
    // Shrinks a report wider than the page to the page width when drawn.
    bool ShrinkToPageWidth = true;
    bool UseHorzDelimiters = true;
    bool UseVertDelimiters = true;
    // Whether the link offers custom drawing of its cells.
    bool SupportedCustomDraw = false;

    TdxPrinterPage &PrinterPage() { return m_page; }
    const TdxPrinterPage &PrinterPage() const { return m_page; }

    // Font pool: index 0 is the link's font.
    int FontCount() const { return int(m_fonts.size()); }
    QFont Fonts(int index) const;
    int AddFont(const QFont &font);

    // Builds the report into a fresh container (kept by the link); progress 0..100 on the way.
    void RebuildReport();
    // Builds into a container the caller owns; the pool restarts with the link's font.
    void BuildReport(TdxReportCells &cells);
    TdxReportCells *ReportCells() const { return m_cells.get(); }
    bool Building() const { return m_building; }
    // An active link rebuilds when its page changes.
    bool Active = false;
    // Set by a setter that changes the report; cleared by a build.
    bool RebuildNeeded = true;
    std::function<void(TBasedxReportLink *Sender, int percent)> OnProgress;

    // Page-break positions of the built report, absolute, sorted, each once.
    std::vector<int> HorzDelimiters() const;
    std::vector<int> VertDelimiters() const;

protected:
    // The construction step; the base leaves the report empty.
    virtual void ConstructReport(TdxReportCells &cells);
    // Collects break positions; the base adds the absolute left and top of every child cell of
    // the body with its switch on, recursively.
    virtual void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                               std::vector<int> &vert) const;
    void DoProgress(int percent);
    void setBuilding(bool value) { m_building = value; }
    void flagRebuild() { RebuildNeeded = true; }
    static void addChildEdges(const TdxReportCell *cell, bool horz, bool vert, std::vector<int> &h,
                              std::vector<int> &v);

private:
    void pageChanged();
    QPointer<QObject> m_component;
    QColor m_color = Qt::white;
    bool m_transparent = true;
    QFont m_font;
    int m_scaleFactor = 100;
    TdxPrinterPage m_page;
    std::vector<QFont> m_fonts;
    std::unique_ptr<TdxReportCells> m_cells;
    bool m_building = false;
};

// The design window of a link class, made for one link.
using TdxReportLinkDesignerFactory = std::function<QWidget *(TBasedxReportLink *link, QWidget *parent)>;
using TdxReportLinkFactory = std::function<std::unique_ptr<TBasedxReportLink>()>;

// Link classes per component class: the link of the nearest registered ancestor class wins.
class TdxPSRegistry
{
public:
    static void Register(const QMetaObject &componentClass, TdxReportLinkFactory link,
                         TdxReportLinkDesignerFactory designer = {});
    static void Unregister(const QMetaObject &componentClass);
    // nullptr when no class of the component's ancestry is registered.
    static std::unique_ptr<TBasedxReportLink> CreateLink(QObject *component);
    static bool HasDesigner(QObject *component);
    static QWidget *CreateDesigner(QObject *component, TBasedxReportLink *link, QWidget *parent);
};

// Registers the platform's own links (tree-list, inspector and org-chart bases); once however often called.
void RegisterPlatformReportLinks();

// One page of a report: the rectangle of the report it shows, in report units.
struct TdxReportPage {
    QRect Rect;
    bool operator==(const TdxReportPage &) const = default;
};

// Cuts a built report into pages of width pageWidth and height pageHeight (report units): pages end
// at break positions where one lies inside the page, else at the page edge; every page advances.
std::vector<TdxReportPage> PaginateReport(const QRect &reportRect, int pageWidth, int pageHeight,
                                          const std::vector<int> &horz, const std::vector<int> &vert);

// Draws the link's built report onto a paged device, one page after another. Header and footer
// cells marked as repeated are drawn on every page. False (with the reason) when nothing was drawn.
bool RenderReport(TBasedxReportLink &link, QPagedPaintDevice &device, QString *error = nullptr);

// The component printer: makes the registered link of a component, previews, prints and exports.
class TdxComponentPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TdxComponentPrinter(QObject *owner = nullptr);
    // The registered link for a component, nullptr without one.
    std::unique_ptr<TBasedxReportLink> CreateLink(QObject *component) const;
    QString PreviewCaption = QStringLiteral("Print Preview");
    // Builds the report and shows it in a print-preview dialog.
    void Preview(TBasedxReportLink &link, QWidget *parent = nullptr);
    // Builds the report and prints it through the print dialog.
    bool Print(TBasedxReportLink &link, QWidget *parent = nullptr);
    // Builds the report and writes it as a PDF file, atomically: on failure the error text is
    // given and an older file stays as it was.
    bool ExportToPdf(TBasedxReportLink &link, const QString &fileName, QString *error = nullptr);
};
