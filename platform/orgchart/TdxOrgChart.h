// The organisation chart: nodes laid out top-down with indents, selection, expand buttons,
// double-click expansion, node drag and drop, scrolling and painting; with a zoom of its own, a
// delayed hover hint, a header bar over a node's top strip, a status bar with a close button, and
// veto events around selection, deletion, expansion, double click and drops.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TdxCustomOrgChart;
class TOrgChartHintWindow;
class TOrgChartScrollBar;
class TOrgChartStatusBar;

enum TdxOcShape { shRectangle, shRoundRect, shEllipse, shDiamond };
enum TdxOcNodeAttachMode { naAdd, naAddChild, naInsert };
enum TdxOcOption { ocSelect = 1, ocButtons = 2, ocDblClick = 4, ocCanDrag = 8 };

// A timer the chart and its bars use; tests fire its ticks.
class TOrgChartTimer : public QObject
{
    Q_OBJECT
public:
    explicit TOrgChartTimer(QObject *parent, int interval);
    int Interval() const { return m_timer.interval(); }
    void SetInterval(int ms) { m_timer.setInterval(ms); }
    bool Enabled() const { return m_timer.isActive(); }
    void SetEnabled(bool on);
    // One tick now, when enabled.
    void Fire();
    std::function<void()> OnTimer;

private:
    QTimer m_timer;
};

class TdxOcNode
{
public:
    QString Text;
    int Width = 0;  // 0: the chart's DefaultNodeWidth
    int Height = 0; // 0: the chart's DefaultNodeHeight
    TdxOcShape Shape = shRectangle;
    QColor Color = QColor(Qt::white);
    void *Data = nullptr;

    TdxOcNode *Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    TdxOcNode *Items(int i) const { return m_children[size_t(i)].get(); }
    int Index() const;
    int Level() const;
    bool HasChildren() const { return !m_children.empty(); }
    bool Expanded() const { return m_expanded; }
    // Raises the chart's expand events; a node without children expands only through OnPreExpand.
    void Expand(bool recurse = false);
    void Collapse(bool recurse = false);
    // The node and its parents expanded: the node is drawn.
    bool IsVisible() const;
    // The node's rectangle in chart coordinates (before scrolling).
    QRect DisplayRect() const { return m_rect; }
    TdxCustomOrgChart *Chart() const { return m_chart; }

private:
    friend class TdxCustomOrgChart;
    TdxCustomOrgChart *m_chart = nullptr;
    TdxOcNode *m_parent = nullptr;
    std::vector<std::unique_ptr<TdxOcNode>> m_children;
    bool m_expanded = true;
    QRect m_rect;
};

struct TdxOcHitInfo {
    TdxOcNode *Node = nullptr;
    bool OnShape = false;
    bool OnButton = false;
};

class TdxCustomOrgChart : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TdxCustomOrgChart(QWidget *parent = nullptr);
    ~TdxCustomOrgChart() override;

    // Nodes.
    TdxOcNode *Add(TdxOcNode *parent, const QString &text);
    TdxOcNode *Insert(TdxOcNode *before, const QString &text);
    int RootCount() const { return int(m_roots.size()); }
    TdxOcNode *Roots(int i) const { return m_roots[size_t(i)].get(); }
    // A delete request: only when OnBeforeDeletion allows it.
    bool Delete(TdxOcNode *node);
    void Clear();
    // Moves a node to a target; nothing for a target inside the node.
    bool MoveTo(TdxOcNode *node, TdxOcNode *target, TdxOcNodeAttachMode mode);

    // Settings of the platform.
    int DefaultNodeWidth = 64;
    int DefaultNodeHeight = 40;
    int IndentXStored = 16;
    int IndentYStored = 16;
    // Rotated: levels run from left to right; set it through SetRotated to lay out again.
    bool Rotated = false;
    void SetRotated(bool on);
    int Options = ocSelect | ocButtons | ocDblClick;
    // Fits the chart into the client area (never enlarges).
    bool Zoom() const { return m_zoom; }
    void SetZoom(bool on);
    QColor LineColor = QColor(Qt::black);

    // Added settings.
    int CustomZoomPercent() const { return m_customZoom; }
    void SetCustomZoomPercent(int value);
    int DrawLineLevel = 0;
    QColor HighlightTextColor = QColor(0, 0, 0);
    QColor SelectedClolor = QColor(0, 0, 0);
    int HintDelay = 1500;
    const QStringList &HeaderItems() const { return m_headerItems; }
    void SetHeaderItems(const QStringList &items);
    QColor GradiantStartColor() const;
    void SetGradiantStartColor(const QColor &c) { m_gradStart = c; }
    QColor GradiantEndColor() const;
    void SetGradiantEndColor(const QColor &c) { m_gradEnd = c; }
    bool AllowMouseWheelScroll = false;

    // Sizes after both zooms.
    int NodeWidth(const TdxOcNode *node) const;
    int NodeHeight(const TdxOcNode *node) const;
    int IndentX() const;
    int IndentY() const;
    int FontHeight() const;
    // The platform's fit factor, in percent.
    int PlatformZoomPercent() const { return m_platformZoom; }

    // Layout, scrolling, hit test.
    void Relayout();
    QSize ChartSize() const { return m_chartSize; }
    QPoint ScrollPos() const { return m_scroll; }
    void SetScrollPos(const QPoint &pos);
    TdxOcHitInfo HitTest(const QPoint &clientPos) const;
    QRect ButtonRect(const TdxOcNode *node) const; // client coordinates
    QRect NodeClientRect(const TdxOcNode *node) const;
    TdxOcNode *Selected() const { return m_selected; }
    void SetSelected(TdxOcNode *node);
    TdxOcNode *HoverNode() const { return m_hover; }
    TdxOcNode *DraggedNode() const { return m_dragNode; }

    // The expand notifications and hooks.
    virtual void DoExpanded(TdxOcNode *node);
    virtual bool DoExpanding(TdxOcNode *node);
    virtual bool DoCollapsing(TdxOcNode *node);
    virtual void DoCollapsed(TdxOcNode *node);

    // The platform's events.
    std::function<void(QObject *Sender, TdxOcNode *Node)> OnExpanded;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &Allow)> OnExpanding;
    std::function<void(QObject *Sender)> OnDblClick;
    std::function<void(QObject *Sender, QObject *Source, int X, int Y)> OnDragDrop;

    // Added events.
    std::function<void(QObject *Sender, QPainter *ACanvas, TdxOcNode *ANode)> OnDrawHintWindow;
    std::function<void(QObject *Sender, TdxOcNode *Node, int &AHintWidth, int &AHintHeight, bool &CanShown)>
        OnPrePaintHintEvent;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &CanExpand)> OnBeforeDbClick;
    std::function<void(QObject *Sender, TdxOcNode *Node)> OnAfterDbClick;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &CanDrawn)> OnBeforeDrawExpand;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &Allow)> OnPreExpand;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &CanShown)> OnShowScrollHeader;
    std::function<void(QObject *Sender, TdxOcNode *Node, int X, int Y, bool &Allow, QRect &BoundsRect)>
        OnShowVerticalScroll;
    std::function<void(QObject *Sender, TdxOcNode *Node)> OnScrollBtnClick;
    std::function<void(QObject *Sender, TdxOcNode *Node)> OnScrollBtnUp;
    std::function<void(QPainter *ACanvas, bool AExpand, int X, int Y)> OnOverrideButtonDraw;
    std::function<void(TdxOcNode *ANode, QColor &AFrameColor)> OnOverrideFrameColor;
    std::function<void(QPainter *ACanvas)> OnPaintArrows;
    std::function<void(TdxOcNode *AOldNode, TdxOcNode *ANewNode, bool &Allow)> OnBeforeNodeSelected;
    std::function<void(TdxOcNode *ANode)> OnAfterNodeSelected;
    std::function<void(TdxOcNode *Source, TdxOcNode *Target, TdxOcNodeAttachMode Mode, bool &Allow)>
        OnBeforeDragDrop;
    std::function<void(TdxOcNode *Source, TdxOcNode *Target, TdxOcNodeAttachMode Mode)> OnAfterDragDrop;
    std::function<void(QObject *Sender, TdxOcNode *Node, bool &Allow)> OnBeforeDeletion;
    std::function<void(QObject *Sender)> OnStatusBarCloseBtnClick;

    // Companions.
    TOrgChartHintWindow *HintWindow() const { return m_hintWindow; }
    TOrgChartTimer *HintTimer() const { return m_hintTimer; }
    TOrgChartScrollBar *HeaderBar() const { return m_headerBar; }
    TOrgChartStatusBar *StatusBar() const { return m_statusBar; }
    // The screen cursor; tests set it.
    std::function<QPoint()> CursorPos;

    // Mouse handling, callable with client positions.
    void MouseMoveAt(const QPoint &pos);
    void MousePressAt(const QPoint &pos, Qt::MouseButton button);
    void DoubleClickAt(const QPoint &pos);
    // A node dropped on another node of the chart.
    void DropNodeAt(TdxOcNode *source, const QPoint &pos);
    void HideHint();
    // Places the header bar over a node.
    void PlaceHeaderBar(TdxOcNode *node);
    // The status bar along the bottom when it has a caption; the scroll area excludes it.
    void UpdateScrollPos();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TdxOcNode;
    void hintTick();
    void headerStep(int delta);
    void headerButtonUp(QObject *button);
    void layoutNode(TdxOcNode *node, int left, int top, int &right);
    int subtreeWidth(TdxOcNode *node) const;
    int siblingGap() const;
    int levelGap() const;
    void paintNode(QPainter &p, TdxOcNode *node);
    void forEachVisible(const std::function<void(TdxOcNode *)> &f) const;
    TdxOcNode *nodeAt(const QPoint &chartPos) const;
    bool canHaveButton(const TdxOcNode *node) const;
    void removing(TdxOcNode *node);

    std::vector<std::unique_ptr<TdxOcNode>> m_roots;
    TdxOcNode *m_selected = nullptr;
    TdxOcNode *m_hover = nullptr;
    TdxOcNode *m_pressNode = nullptr;
    TdxOcNode *m_dragNode = nullptr; // the node being dragged
    QPoint m_pressAt;
    bool m_zoom = false;
    int m_platformZoom = 100;
    int m_customZoom = 100;
    QStringList m_headerItems;
    QColor m_gradStart = QColor(0, 0, 0);
    QColor m_gradEnd = QColor(0, 0, 0);
    QSize m_chartSize;
    QPoint m_scroll;
    TOrgChartHintWindow *m_hintWindow;
    TOrgChartTimer *m_hintTimer;
    TOrgChartScrollBar *m_headerBar;
    TOrgChartStatusBar *m_statusBar;
};

class TdxOrgChart : public TdxCustomOrgChart
{
    Q_OBJECT
public:
    explicit TdxOrgChart(QWidget *parent = nullptr) : TdxCustomOrgChart(parent) {}
};

// ---------------------------------------------------------------- companions

enum TOrgChartBtnDirection { bdLeft, bdRight, bdUp, bdDown };
enum TScrollBarType { sbtHorizontal, sbtVertical };

class TOrgChartButton : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartButton(QWidget *parent = nullptr);
    QColor Color = QColor(0, 0, 0);
    int BtnMargin = 5;
    TOrgChartBtnDirection Direction = bdLeft;
    std::function<void(QObject *Sender)> OnClick;
    std::function<void(QObject *Sender)> OnButtonUp;
    // The triangle for a pressed or raised button.
    QPolygon Triangle(bool pressed) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

class TOrgChartScrollBar : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartScrollBar(QWidget *parent = nullptr);
    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items) { m_items = items; }
    int Margin = 10;
    QString Caption;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    QColor ButtonColor;
    std::function<void(QObject *Sender)> OnScrollBtnClick;
    std::function<void(QObject *Sender)> OnScrollBtnUp;
    TScrollBarType ScrollBarType() const { return m_type; }
    void SetScrollBarType(TScrollBarType type);
    TOrgChartButton *LeftButton, *RightButton, *UpButton, *DownButton;
    TOrgChartTimer *AutoHideTimer;
    void UpdateButtons();
    // The rectangle the caption is drawn in.
    QRect CaptionRect() const;
    std::function<QPoint()> CursorPos;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(int delta);
    QStringList m_items;
    int m_itemIndex = -1;
    TScrollBarType m_type = sbtHorizontal;
};

class TOrgChartStatusBarButton : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartStatusBarButton(QWidget *parent = nullptr);
    std::function<void(QObject *Sender)> OnClick;
    bool Pressed() const { return m_pressed; }
    bool Hot() const { return m_hot; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_pressed = false;
    bool m_hot = false;
};

class TOrgChartStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartStatusBar(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    // A caption shows the bar, an empty one hides it.
    void SetCaption(const QString &text);
    QColor ButtonColor;
    std::function<void(QObject *Sender)> OnCloseBtnClick;
    TOrgChartStatusBarButton *CloseButton;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
};

class TOrgChartHintWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TOrgChartHintWindow(TdxCustomOrgChart *chart);
    TdxOcNode *Node = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TdxCustomOrgChart *m_chart;
};
