/*
 * Lays out, paints and drives a zoomable, scrollable tree chart on a Qt scroll area, with small
 * helper widgets for a header bar, a status bar and a hint window. Nodes are owned by their
 * parent's child list or by m_roots, and edits to the tree end in Relayout, which computes chart
 * coordinates and scroll ranges. Painting and hit testing subtract or add m_scroll to those
 * coordinates. Mouse events pass through HitTest to selection, toggling, dragging, hints and the
 * header bar, with callbacks able to veto or replace many steps. Raw node pointers kept by the
 * chart must be cleared before a node is freed.
 */
#include "platform/orgchart/TdxOrgChart.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

namespace
{

// Fixed colours for the helper widgets and the hint background. They do not follow the application
// palette, while the chart itself paints its background and text from palette().
const QColor kInfoBk(255, 255, 225);
const QColor kBtnFace(240, 240, 240);
const QColor kBtnShadow(160, 160, 160);
const QColor kBtnHighlight(255, 255, 255);
const QColor kBtnText(0, 0, 0);
const QColor kWindow(255, 255, 255);
const QColor kWindowFrame(100, 100, 100);

// The product is formed in 64 bits, so large sizes do not overflow before the division. The result
// drops the fraction, for example 75 * 33 / 100 gives 24, and a zero divisor gives 0.
int mulDiv(int a, int b, int c)
{
    return c ? int((qint64(a) * b) / c) : 0;
}

QFont tahoma(int pointSize = 8)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(pointSize);
    return f;
}

} // namespace

// ---------------------------------------------------------------- timer

TOrgChartTimer::TOrgChartTimer(QObject *parent, int interval) : QObject(parent)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &TOrgChartTimer::Fire);
}

// Starting a QTimer that is already running restarts its interval. MouseMoveAt relies on this:
// each call over a node pushes the hint back, so it appears once the pointer has rested.
void TOrgChartTimer::SetEnabled(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void TOrgChartTimer::Fire()
{
    // The enabled state is tested again here, so a timeout that arrives after switching off does
    // not reach the handler.
    if (Enabled() && OnTimer)
        OnTimer();
}

// ---------------------------------------------------------------- node

int TdxOcNode::Index() const
{
    // Roots have no parent and are searched in the chart's own list. The search is linear and
    // compares addresses, so the result is valid until the list next changes.
    const auto &list = m_parent ? m_parent->m_children : m_chart->m_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

// Counts the ancestors, so a root is level 0 and its children are level 1. DrawLineLevel is
// compared with this number when painting.
int TdxOcNode::Level() const
{
    int level = 0;
    for (const TdxOcNode *p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

// Looks at the expanded state of the ancestors, not at the scroll position: a node scrolled out of
// view still counts as visible, and a root is visible by definition.
bool TdxOcNode::IsVisible() const
{
    for (const TdxOcNode *p = m_parent; p; p = p->m_parent)
        if (!p->m_expanded)
            return false;
    return true;
}

void TdxOcNode::Expand(bool recurse)
{
    if (!m_expanded) {
        // A childless node can be opened only if OnPreExpand supplies children on demand. The
        // handler must both set allow, which starts false, and add at least one child, otherwise
        // the node stays closed.
        if (!HasChildren()) {
            if (!m_chart->OnPreExpand)
                return;
            bool allow = false;
            m_chart->OnPreExpand(m_chart, this, allow);
            if (!allow || !HasChildren())
                return;
        }
        // The veto comes before the flag changes. DoExpanded then runs before Relayout, so a
        // handler sees the node as expanded while the rectangles of its children are not yet
        // computed.
        if (!m_chart->DoExpanding(this))
            return;
        m_expanded = true;
        m_chart->DoExpanded(this);
        m_chart->Relayout();
    }
    // Recursion also happens when this node was open already, so Expand(true) opens closed
    // branches below an open node. Each node that opens triggers its own Relayout.
    if (recurse)
        for (auto &c : m_children)
            c->Expand(true);
}

void TdxOcNode::Collapse(bool recurse)
{
    // Without recurse the descendants keep their own expanded flags, so reopening this node brings
    // back the branches that were open below it.
    if (m_expanded && HasChildren() && m_chart->DoCollapsing(this)) {
        m_expanded = false;
        m_chart->DoCollapsed(this);
        m_chart->Relayout();
    }
    if (recurse)
        for (auto &c : m_children)
            c->Collapse(true);
}

// ---------------------------------------------------------------- chart

TdxCustomOrgChart::TdxCustomOrgChart(QWidget *parent) : QAbstractScrollArea(parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // The cursor position is read through a replaceable function. The header bar's version calls
    // this one at the time of use, so replacing the chart's function later changes both.
    CursorPos = [] { return QCursor::pos(); };
    m_hintWindow = new TOrgChartHintWindow(this);
    m_hintTimer = new TOrgChartTimer(this, HintDelay);
    m_hintTimer->OnTimer = [this] { hintTick(); };
    m_headerBar = new TOrgChartScrollBar(this);
    m_headerBar->hide();
    m_headerBar->CursorPos = [this] { return CursorPos(); };
    // The bar is a child of the chart, not of the viewport, so its position is first made relative
    // to the viewport. One pixel inward lands inside the node it was placed on, and adding
    // m_scroll turns that into the chart coordinates nodeAt expects.
    m_headerBar->OnScrollBtnClick = [this](QObject *) {
        OnScrollBtnClick
            ? OnScrollBtnClick(this, nodeAt(m_headerBar->pos() - viewport()->pos() + QPoint(1, 1) + m_scroll))
            : void();
    };
    m_headerBar->OnScrollBtnUp = [this](QObject *button) { headerButtonUp(button); };
    m_statusBar = new TOrgChartStatusBar(this);
    m_statusBar->hide();
    m_statusBar->OnCloseBtnClick = [this](QObject *button) {
        if (OnStatusBarCloseBtnClick)
            OnStatusBarCloseBtnClick(button);
    };
}

TdxCustomOrgChart::~TdxCustomOrgChart()
{
    // The hint window is a top-level widget without a Qt parent, so the chart must delete it
    // itself. The timer and the two bars are children of the chart and go with it.
    delete m_hintWindow;
}

// The returned pointer is a view into the tree, which owns the node; it stays valid until the node
// or an ancestor is deleted or the chart is cleared. A null parent appends a root. The parent must
// belong to this chart, since a node finds its roots through m_chart.
TdxOcNode *TdxCustomOrgChart::Add(TdxOcNode *parent, const QString &text)
{
    auto node = std::make_unique<TdxOcNode>();
    node->Text = text;
    node->m_chart = this;
    node->m_parent = parent;
    TdxOcNode *raw = node.get();
    (parent ? parent->m_children : m_roots).push_back(std::move(node));
    Relayout();
    return raw;
}

TdxOcNode *TdxCustomOrgChart::Insert(TdxOcNode *before, const QString &text)
{
    // With no node to stand before, the new one becomes the last root.
    if (!before)
        return Add(nullptr, text);
    auto node = std::make_unique<TdxOcNode>();
    node->Text = text;
    node->m_chart = this;
    node->m_parent = before->m_parent;
    TdxOcNode *raw = node.get();
    auto &list = before->m_parent ? before->m_parent->m_children : m_roots;
    list.insert(list.begin() + before->Index(), std::move(node));
    Relayout();
    return raw;
}

// Drops the chart's pointers to a node about to be freed or to anything below it. It must run
// while the subtree still exists, because holds climbs from each kept pointer through m_parent
// until it meets the node. A null pointer yields false.
void TdxCustomOrgChart::removing(TdxOcNode *node)
{
    const std::function<bool(const TdxOcNode *)> holds = [&](const TdxOcNode *n) {
        for (const TdxOcNode *p = n; p; p = p->m_parent)
            if (p == node)
                return true;
        return false;
    };
    if (holds(m_selected))
        m_selected = nullptr;
    // Press and drag belong to one gesture, so losing either node ends both; a later release then
    // finds nothing to drop.
    if (holds(m_pressNode) || holds(m_dragNode))
        m_pressNode = m_dragNode = nullptr;
    if (holds(m_hover))
        m_hover = nullptr;
    if (holds(m_hintWindow->Node)) {
        HideHint();
        m_hintWindow->Node = nullptr;
    }
}

bool TdxCustomOrgChart::Delete(TdxOcNode *node)
{
    if (!node)
        return false;
    // Permission starts as false, so a deletion needs an OnBeforeDeletion handler that sets allow.
    // Without a handler the call returns false and the tree is unchanged.
    bool allow = false;
    if (OnBeforeDeletion)
        OnBeforeDeletion(this, node, allow);
    if (!allow)
        return false;
    // Pointers are cleared first, since erasing the owning entry destroys the node with its whole
    // subtree.
    removing(node);
    auto &list = node->m_parent ? node->m_parent->m_children : m_roots;
    list.erase(list.begin() + node->Index());
    Relayout();
    return true;
}

void TdxCustomOrgChart::Clear()
{
    // Clears the kept pointers before the nodes are freed. Unlike Delete, this does not ask
    // OnBeforeDeletion.
    m_selected = m_hover = m_pressNode = m_dragNode = nullptr;
    m_hintWindow->Node = nullptr;
    HideHint();
    m_roots.clear();
    Relayout();
}

// Moves a node with its subtree without recreating it, so pointers to it, the selection included,
// stay valid. naAddChild makes it the target's last child, naInsert puts it just before the
// target, and other modes make it the target's last sibling. A null target makes it the last root.
bool TdxCustomOrgChart::MoveTo(TdxOcNode *node, TdxOcNode *target, TdxOcNodeAttachMode mode)
{
    if (!node || node == target)
        return false;
    // Moving a node below itself would cut the branch off from the roots and form an ownership
    // cycle, so a target inside the moved subtree is refused.
    for (const TdxOcNode *p = target; p; p = p->m_parent)
        if (p == node)
            return false;
    auto &from = node->m_parent ? node->m_parent->m_children : m_roots;
    const int at = node->Index();
    std::unique_ptr<TdxOcNode> owned = std::move(from[size_t(at)]);
    from.erase(from.begin() + at);
    TdxOcNode *parent = mode == naAddChild ? target : (target ? target->m_parent : nullptr);
    auto &to = parent ? parent->m_children : m_roots;
    // The position is looked up after the node has left its old list, which may be the same one.
    // With siblings A, B, C, moving A before C first leaves B, C, so C is at 1 and the result is
    // B, A, C.
    size_t pos = to.size();
    if (mode == naInsert && target)
        pos = size_t(target->Index());
    owned->m_parent = parent;
    to.insert(to.begin() + pos, std::move(owned));
    Relayout();
    return true;
}

void TdxCustomOrgChart::SetZoom(bool on)
{
    m_zoom = on;
    Relayout();
}

// Zero, negative and unchanged values are ignored. This zoom multiplies with the fit-to-window
// factor. With fitting on, a chart that 200 percent makes twice as wide as the viewport gets a fit
// of 50, which cancels the enlargement.
void TdxCustomOrgChart::SetCustomZoomPercent(int value)
{
    if (value == m_customZoom || value <= 0)
        return;
    m_customZoom = value;
    Relayout();
    viewport()->update();
}

void TdxCustomOrgChart::SetHeaderItems(const QStringList &items)
{
    m_headerItems = items;
    m_headerBar->SetItems(items);
}

// An unset colour falls back to the palette at the moment of the call, so a palette change shows
// through until a colour is set.
QColor TdxCustomOrgChart::GradiantStartColor() const
{
    return m_gradStart.isValid() ? m_gradStart : palette().color(QPalette::Base);
}

QColor TdxCustomOrgChart::GradiantEndColor() const
{
    return m_gradEnd.isValid() ? m_gradEnd : palette().color(QPalette::Base);
}

// A stored Width of 0 means the default. The two zooms are applied one after the other and each
// drops its fraction: a width of 75 at fit 33 and custom 150 becomes 24, then 36.
int TdxCustomOrgChart::NodeWidth(const TdxOcNode *node) const
{
    const int w = node->Width ? node->Width : DefaultNodeWidth;
    return mulDiv(mulDiv(w, m_platformZoom, 100), m_customZoom, 100);
}

int TdxCustomOrgChart::NodeHeight(const TdxOcNode *node) const
{
    const int h = node->Height ? node->Height : DefaultNodeHeight;
    return mulDiv(mulDiv(h, m_platformZoom, 100), m_customZoom, 100);
}

// The stored gaps swap roles when rotated, and siblingGap and levelGap swap again. As a result
// siblings are spaced by IndentXStored and levels by IndentYStored in both orientations.
int TdxCustomOrgChart::IndentX() const
{
    return mulDiv(mulDiv(Rotated ? IndentYStored : IndentXStored, m_platformZoom, 100), m_customZoom, 100);
}

int TdxCustomOrgChart::IndentY() const
{
    return mulDiv(mulDiv(Rotated ? IndentXStored : IndentYStored, m_platformZoom, 100), m_customZoom, 100);
}

int TdxCustomOrgChart::FontHeight() const
{
    return mulDiv(mulDiv(QFontMetrics(font()).height(), m_platformZoom, 100), m_customZoom, 100);
}

// Top-down, siblings stand side by side and levels one below the other; rotated, siblings stand one
// below the other and levels run from left to right. Horizontal gaps are IndentX, vertical IndentY.
int TdxCustomOrgChart::siblingGap() const
{
    return Rotated ? IndentY() : IndentX();
}

int TdxCustomOrgChart::levelGap() const
{
    return Rotated ? IndentX() : IndentY();
}

// Extent of a branch along the sibling direction: the larger of the node itself and its shown
// children with the gaps between them. Three leaves of 80 with a gap of 20 need 3 * 80 + 2 * 20 =
// 280, so a parent of 100 gets 280.
int TdxCustomOrgChart::subtreeWidth(TdxOcNode *node) const
{
    int children = 0;
    if (node->m_expanded && node->HasChildren()) {
        for (auto &c : node->m_children)
            children += subtreeWidth(c.get());
        children += siblingGap() * (node->Count() - 1);
    }
    return std::max(Rotated ? NodeHeight(node) : NodeWidth(node), children);
}

void TdxCustomOrgChart::layoutNode(TdxOcNode *node, int left, int top, int &right)
{
    // left runs along the siblings, top along the levels; right is the farthest sibling extent.
    const int width = subtreeWidth(node);
    const int w = NodeWidth(node), h = NodeHeight(node);
    const int along = Rotated ? h : w;
    const int across = Rotated ? w : h;
    // Centres the node over its branch. In a branch of 280 a node of 100 starts 90 after left.
    const int at = left + (width - along) / 2;
    node->m_rect = Rotated ? QRect(top, at, w, h) : QRect(at, top, w, h);
    right = std::max(right, left + width);
    if (node->m_expanded) {
        int x = left;
        int childrenWidth = 0;
        for (auto &c : node->m_children)
            childrenWidth += subtreeWidth(c.get());
        // An expanded node can have lost its last child, and the lower bound keeps the gap count
        // from becoming negative.
        childrenWidth += siblingGap() * std::max(0, node->Count() - 1);
        // Matters when the node is wider than its children: a node of 200 over a single child of
        // 80 puts that child 60 further in.
        x += (width - childrenWidth) / 2;
        for (auto &c : node->m_children) {
            // The children's extent is discarded, because it lies within the width already added
            // to right for this node.
            int r = 0;
            layoutNode(c.get(), x, top + across + levelGap(), r);
            x += subtreeWidth(c.get()) + siblingGap();
        }
    }
}

// Recomputes rectangles, chart size and scroll ranges. It must follow a change to the tree, the
// expanded flags, the zoom or the orientation, since painting and hit testing read the stored
// rectangles.
void TdxCustomOrgChart::Relayout()
{
    const auto pass = [this] {
        int x = siblingGap();
        int right = 0;
        int deepest = 0;
        for (auto &r : m_roots) {
            layoutNode(r.get(), x, levelGap(), right);
            // right is shared by the roots, so each starts one gap after the previous branch. With
            // a gap of 20 and branches of 100, the first spans 20 to 120 and the second starts at
            // 140.
            x = right + siblingGap();
        }
        forEachVisible([&](TdxOcNode *n) {
            // QRect::bottom() and right() name the last pixel inside the rectangle, so 1 is added
            // to get the extent.
            deepest = std::max(deepest, (Rotated ? n->m_rect.right() : n->m_rect.bottom()) + 1);
        });
        m_chartSize = Rotated ? QSize(deepest + IndentX(), right + IndentY())
                              : QSize(right + IndentX(), deepest + IndentY());
    };
    // The chart is first measured without the fit factor; a factor left from the last layout would
    // distort the new one.
    m_platformZoom = 100;
    pass();
    if (m_zoom && !m_chartSize.isEmpty()) {
        const QSize client = viewport()->size();
        // The tighter direction decides. A chart of 1000 x 600 in a viewport of 400 x 300 gives 40
        // and 50, so 40 is used and a second pass lays it out again. A chart that already fits is
        // not enlarged, and 1 percent is the lower limit.
        const int fit = std::min(mulDiv(client.width(), 100, m_chartSize.width()),
                                 mulDiv(client.height(), 100, m_chartSize.height()));
        if (fit < 100) {
            m_platformZoom = std::max(1, fit);
            pass();
        }
    }
    UpdateScrollPos();
    viewport()->update();
}

// Assigning Rotated directly would leave the rectangles in the old orientation, so the flag is
// changed together with a new layout.
void TdxCustomOrgChart::SetRotated(bool on)
{
    if (on == Rotated)
        return;
    Rotated = on;
    Relayout();
}

// Visits parents before their children and skips what lies under a collapsed node. layoutNode
// skips the same nodes, so their m_rect is out of date and should not be used. The callback must
// not add or remove nodes, as the lists are being iterated.
void TdxCustomOrgChart::forEachVisible(const std::function<void(TdxOcNode *)> &f) const
{
    const std::function<void(TdxOcNode *)> walk = [&](TdxOcNode *n) {
        f(n);
        if (n->m_expanded)
            for (auto &c : n->m_children)
                walk(c.get());
    };
    for (auto &r : m_roots)
        walk(r.get());
}

void TdxCustomOrgChart::UpdateScrollPos()
{
    const bool status = !m_statusBar->Caption().isEmpty();
    // The margin is set first because it changes the viewport size, from which the scroll ranges
    // below are computed.
    setViewportMargins(0, 0, 0, status ? m_statusBar->height() : 0);
    if (status) {
        const QRect client = contentsRect();
        m_statusBar->setGeometry(0, client.height() - m_statusBar->height(), client.width(),
                                 m_statusBar->height());
        m_statusBar->show();
        m_statusBar->raise();
    }
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_chartSize.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_chartSize.height() - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    // The ranges may have shrunk, so the current position is passed through the clamp again.
    SetScrollPos(m_scroll);
}

void TdxCustomOrgChart::SetScrollPos(const QPoint &pos)
{
    // The clamped position is copied before m_scroll is written, because pos may refer to m_scroll
    // itself, as in UpdateScrollPos. The copy is needed below too: moving the horizontal bar calls
    // scrollContentsBy, which reloads m_scroll with the old vertical value until the second bar is
    // set.
    const QPoint clamped(std::clamp(pos.x(), 0, horizontalScrollBar()->maximum()),
                         std::clamp(pos.y(), 0, verticalScrollBar()->maximum()));
    m_scroll = clamped;
    horizontalScrollBar()->setValue(clamped.x());
    verticalScrollBar()->setValue(clamped.y());
    viewport()->update();
}

void TdxCustomOrgChart::scrollContentsBy(int, int)
{
    m_scroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->update();
}

// Converts from chart to viewport coordinates; HitTest goes the other way by adding m_scroll to
// the mouse position.
QRect TdxCustomOrgChart::NodeClientRect(const TdxOcNode *node) const
{
    return node->m_rect.translated(-m_scroll);
}

bool TdxCustomOrgChart::canHaveButton(const TdxOcNode *node) const
{
    // A childless node also counts when OnPreExpand is set, since that handler may supply children
    // at the click.
    return (Options & ocButtons) && (node->HasChildren() || OnPreExpand);
}

// HitTest checks for a button after it has found the node under the pointer, so this rectangle
// must lie inside the node. Its last row, or last column when rotated, is the node's edge towards
// the children.
QRect TdxCustomOrgChart::ButtonRect(const TdxOcNode *node) const
{
    const QRect r = NodeClientRect(node);
    // Rotated, the children lie to the right: the button stands in the node's right 6 pixels.
    if (Rotated)
        return QRect(r.right() - 5, r.center().y() - 5, 6, 11);
    return QRect(r.center().x() - 5, r.bottom() - 5, 11, 6);
}

TdxOcNode *TdxCustomOrgChart::nodeAt(const QPoint &chartPos) const
{
    TdxOcNode *found = nullptr;
    forEachVisible([&](TdxOcNode *n) {
        if (!found && n->m_rect.contains(chartPos))
            found = n;
    });
    return found;
}

// Node is filled in for a point within the bounding rectangle, even in a corner outside an ellipse
// or diamond. OnShape tells the two apart, and the button is tested before the shape.
TdxOcHitInfo TdxCustomOrgChart::HitTest(const QPoint &clientPos) const
{
    TdxOcHitInfo hit;
    hit.Node = nodeAt(clientPos + m_scroll);
    if (!hit.Node)
        return hit;
    if (canHaveButton(hit.Node) && ButtonRect(hit.Node).contains(clientPos)) {
        hit.OnButton = true;
        return hit;
    }
    const QRectF r = NodeClientRect(hit.Node);
    const QPointF p = clientPos;
    switch (hit.Node->Shape) {
    case shEllipse: {
        // Distances from the centre are scaled by the half sizes, so the outline is at 1. In a
        // node of 100 x 50 the point (20, 10) gives 0.6 and 0.6: 0.36 + 0.36 = 0.72 is inside the
        // ellipse, while the diamond's sum of 1.2 is outside.
        const double dx = (p.x() - r.center().x()) / (r.width() / 2),
                     dy = (p.y() - r.center().y()) / (r.height() / 2);
        hit.OnShape = dx * dx + dy * dy <= 1.0;
        break;
    }
    case shDiamond: {
        const double dx = std::abs(p.x() - r.center().x()) / (r.width() / 2);
        const double dy = std::abs(p.y() - r.center().y()) / (r.height() / 2);
        hit.OnShape = dx + dy <= 1.0;
        break;
    }
    default:
        hit.OnShape = true;
    }
    return hit;
}

// Null clears the selection. OnBeforeNodeSelected gets the old and the new node and may veto;
// permission starts as true, so no handler means consent. Nothing changes while ocSelect is off.
void TdxCustomOrgChart::SetSelected(TdxOcNode *node)
{
    if (node == m_selected || !(Options & ocSelect))
        return;
    bool allow = true;
    if (OnBeforeNodeSelected)
        OnBeforeNodeSelected(m_selected, node, allow);
    if (!allow)
        return;
    m_selected = node;
    viewport()->update();
    if (OnAfterNodeSelected)
        OnAfterNodeSelected(node);
}

void TdxCustomOrgChart::DoExpanded(TdxOcNode *node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

bool TdxCustomOrgChart::DoExpanding(TdxOcNode *node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

bool TdxCustomOrgChart::DoCollapsing(TdxOcNode *)
{
    return true;
}

void TdxCustomOrgChart::DoCollapsed(TdxOcNode *) {}

// ---------------------------------------------------------------- mouse

void TdxCustomOrgChart::HideHint()
{
    m_hintWindow->hide();
    m_hintTimer->SetEnabled(false);
}

void TdxCustomOrgChart::PlaceHeaderBar(TdxOcNode *node)
{
    // The bar is a child of the chart, so the viewport's offset is added to the node's rectangle.
    const QRect r = NodeClientRect(node).translated(viewport()->pos());
    const bool selected = node == m_selected;
    if (selected)
        m_headerBar->setGeometry(r.left() + 1, r.top() + 1, r.width() - 3, 16);
    else
        m_headerBar->setGeometry(r.left(), r.top() + 1, r.width() - 1, 16);
    QPalette pal = m_headerBar->palette();
    const bool focusLook = selected && hasFocus();
    pal.setColor(QPalette::Window, focusLook ? SelectedClolor : palette().color(QPalette::Base));
    pal.setColor(QPalette::WindowText, focusLook ? HighlightTextColor : palette().color(QPalette::Text));
    m_headerBar->setPalette(pal);
    // Starts the bar's polling, which hides it once the cursor has left.
    m_headerBar->AutoHideTimer->SetEnabled(true);
    m_headerBar->show();
    m_headerBar->raise();
}

// Handles a move without a drag: first the hint, then the header bar. If OnShowVerticalScroll is
// set, that handler alone decides about the bar and the title strip logic below is skipped.
void TdxCustomOrgChart::MouseMoveAt(const QPoint &pos)
{
    const TdxOcHitInfo hit = HitTest(pos);
    if (hit.Node && !m_headerBar->isVisible()) {
        m_hover = hit.Node;
        // Entering another node hides the current hint, so the new node goes through the full
        // delay.
        if (m_hintWindow->Node != hit.Node) {
            HideHint();
            m_hintWindow->Node = hit.Node;
            m_hintTimer->SetInterval(HintDelay);
        }
        m_hintTimer->SetEnabled(true);
    } else {
        HideHint();
    }
    if (hit.Node && OnShowVerticalScroll) {
        // The handler must set allow and supply bounds in the chart widget's coordinates. Leaving
        // allow false hides the bar.
        bool allow = false;
        QRect bounds;
        OnShowVerticalScroll(this, hit.Node, pos.x(), pos.y(), allow, bounds);
        if (!allow)
            m_headerBar->hide();
        else if (!m_headerBar->isVisible()) {
            m_headerBar->setGeometry(bounds);
            m_headerBar->show();
        }
        return;
    }
    const QRect r = hit.Node ? NodeClientRect(hit.Node) : QRect();
    // The top 18 pixels of a node act as its title strip, which covers the bar's 16 pixels and its
    // 1 pixel offset.
    if (hit.Node && pos.y() - r.top() < 18) {
        // PlaceHeaderBar puts the bar 0 or 1 pixel from its node's left edge. A distance above 5
        // therefore means it stands over a node elsewhere and the handler is asked again.
        const QPoint barAt = m_headerBar->pos() - viewport()->pos();
        if ((!m_headerBar->isVisible() && OnShowScrollHeader) ||
            (m_headerBar->isVisible() && std::abs(barAt.x() - r.left()) > 5)) {
            bool canShown = false;
            if (OnShowScrollHeader)
                OnShowScrollHeader(this, hit.Node, canShown);
            if (canShown) {
                // The bar is set to the entry that matches the node's text, and a text not in the
                // list keeps the current entry. The index is set before UpdateButtons, which
                // enables the arrows from it.
                const int item = m_headerBar->Items().indexOf(hit.Node->Text);
                if (item >= 0)
                    m_headerBar->SetItemIndex(item);
                m_headerBar->UpdateButtons();
                PlaceHeaderBar(hit.Node);
            }
        }
    } else {
        m_headerBar->hide();
    }
}

void TdxCustomOrgChart::MousePressAt(const QPoint &pos, Qt::MouseButton button)
{
    HideHint();
    if (button != Qt::LeftButton)
        return;
    // Focus is requested before the bar is placed, because PlaceHeaderBar picks its colours from
    // hasFocus().
    setFocus(Qt::MouseFocusReason);
    const TdxOcHitInfo hit = HitTest(pos);
    if (!hit.Node)
        return;
    m_hover = hit.Node;
    // A click on the button toggles the node without selecting it.
    if (hit.OnButton) {
        hit.Node->Expanded() ? hit.Node->Collapse() : hit.Node->Expand();
        return;
    }
    SetSelected(hit.Node);
    if (OnShowScrollHeader && pos.y() - NodeClientRect(hit.Node).top() < 18) {
        bool canShown = false;
        OnShowScrollHeader(this, hit.Node, canShown);
        if (canShown)
            PlaceHeaderBar(hit.Node);
    }
}

void TdxCustomOrgChart::DoubleClickAt(const QPoint &pos)
{
    TdxOcNode *node = HitTest(pos).Node;
    if (!node || !(Options & ocDblClick))
        return;
    // Without a handler a double click toggles the node. With one, toggle starts false and the
    // handler must ask for it. The node is used after the callbacks, so a handler must not delete
    // it.
    bool toggle = true;
    if (OnBeforeDbClick) {
        toggle = false;
        OnBeforeDbClick(this, node, toggle);
    }
    if (toggle)
        node->Expanded() ? node->Collapse() : node->Expand();
    if (OnDblClick)
        OnDblClick(this);
    if (OnAfterDbClick)
        OnAfterDbClick(this, node);
}

void TdxCustomOrgChart::DropNodeAt(TdxOcNode *source, const QPoint &pos)
{
    // A handler for OnDragDrop replaces the built-in move completely and gets the drop point in
    // viewport coordinates.
    if (OnDragDrop) {
        OnDragDrop(this, nullptr, pos.x(), pos.y());
        return;
    }
    TdxOcNode *target = HitTest(pos).Node;
    if (!source || !target || target == source)
        return;
    // MoveTo would refuse this move too, but testing here keeps the before and after handlers from
    // being called for a move that cannot happen.
    for (const TdxOcNode *p = target; p; p = p->Parent())
        if (p == source)
            return;
    const TdxOcNodeAttachMode mode = naAddChild;
    bool allow = true;
    if (OnBeforeDragDrop)
        OnBeforeDragDrop(source, target, mode, allow);
    if (!allow)
        return;
    MoveTo(source, target, mode);
    if (OnAfterDragDrop)
        OnAfterDragDrop(source, target, mode);
}

// Runs on each timer tick, also while the hint is up: the cursor is polled, and leaving the node's
// shape hides the hint and stops the timer.
void TdxCustomOrgChart::hintTick()
{
    const QPoint cursor = CursorPos();
    const QPoint client = viewport()->mapFromGlobal(cursor);
    const TdxOcHitInfo hit = HitTest(client);
    if (!hit.OnShape || client.x() < 0 || client.x() > viewport()->width()) {
        HideHint();
        return;
    }
    if (m_hintWindow->isVisible())
        return;
    // The handler must set both the size and canShown, which start at zero and false. After a
    // refusal the timer keeps running, so it is asked again at the next tick.
    bool canShown = false;
    int w = 0, h = 0;
    if (OnPrePaintHintEvent && m_hover)
        OnPrePaintHintEvent(m_hintTimer, m_hover, w, h, canShown);
    if (!canShown)
        return;
    QPalette pal = m_hintWindow->palette();
    pal.setColor(QPalette::Window, kInfoBk);
    m_hintWindow->setPalette(pal);
    // The offset of 20 pixels keeps the window from opening under the cursor.
    m_hintWindow->setGeometry(cursor.x() + 20, cursor.y() + 20, w, h);
    m_hintWindow->show();
}

void TdxCustomOrgChart::headerButtonUp(QObject *button)
{
    // m_hover comes from an earlier move or press and is null once that node has been removed, in
    // which case the release is not reported.
    if (OnScrollBtnUp && m_hover) {
        OnScrollBtnUp(button, m_hover);
        viewport()->update(NodeClientRect(m_hover));
    }
}

// Mouse events of the viewport arrive here in viewport coordinates.
void TdxCustomOrgChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A press turns into a drag when the pointer has moved far enough, counted as horizontal plus
    // vertical distance. With a start distance of 10, a move of 6 and 4 is enough. From then on
    // moves no longer reach the hint and header bar logic.
    if (m_pressNode && !m_dragNode && (Options & ocCanDrag) && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        m_dragNode = m_pressNode;
    if (m_dragNode) {
        HideHint();
        return;
    }
    MouseMoveAt(pos);
}

void TdxCustomOrgChart::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressAt = pos;
    m_dragNode = nullptr;
    const TdxOcHitInfo hit = HitTest(pos);
    // The pressed node is stored before MousePressAt runs handlers. If one of them deletes the
    // node, removing() can still clear the pointer. A press on the expand button does not start a
    // drag.
    m_pressNode = event->button() == Qt::LeftButton && !hit.OnButton ? hit.Node : nullptr;
    MousePressAt(pos, event->button());
}

void TdxCustomOrgChart::mouseReleaseEvent(QMouseEvent *event)
{
    TdxOcNode *dragged = m_dragNode;
    // The drag state is cleared before the drop, so handlers called from DropNodeAt see the
    // gesture as finished.
    m_dragNode = m_pressNode = nullptr;
    if (dragged)
        DropNodeAt(dragged, event->position().toPoint());
}

void TdxCustomOrgChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    DoubleClickAt(event->position().toPoint());
}

void TdxCustomOrgChart::wheelEvent(QWheelEvent *event)
{
    if (!AllowMouseWheelScroll) {
        // Accepting the event without scrolling keeps it from being passed on to a parent widget.
        event->accept();
        return;
    }
    const int step = verticalScrollBar()->singleStep() * 3;
    SetScrollPos(m_scroll + QPoint(0, event->angleDelta().y() < 0 ? step : -step));
    event->accept();
}

void TdxCustomOrgChart::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fit factor and the scroll ranges both depend on the viewport size.
    Relayout();
}

// ---------------------------------------------------------------- painting

void TdxCustomOrgChart::paintNode(QPainter &p, TdxOcNode *node)
{
    const QRect r = NodeClientRect(node);
    const int level = node->Level();
    p.setPen(LineColor);
    // A link is drawn in two halves. The child draws a stub half the gap towards its parent; the
    // parent draws the other half and the bar joining its first and last child.
    if (Rotated) {
        if (node->Parent() && DrawLineLevel >= level)
            p.drawLine(r.left(), r.center().y(), r.left() - IndentX() / 2, r.center().y());
        if (node->Expanded() && node->HasChildren() && DrawLineLevel >= level + 1) {
            const int x = r.right() + IndentX() / 2;
            p.drawLine(r.right(), r.center().y(), x, r.center().y());
            const QRect first = NodeClientRect(node->Items(0)),
                        last = NodeClientRect(node->Items(node->Count() - 1));
            p.drawLine(x, first.center().y(), x, last.center().y());
        }
    } else {
        if (node->Parent() && DrawLineLevel >= level)
            p.drawLine(r.center().x(), r.top(), r.center().x(), r.top() - IndentY() / 2);
        // Tests the same limit as the child's stub, seen from one level up, so both halves appear
        // together. With DrawLineLevel 1 the links from roots to their children are drawn and
        // deeper ones are not.
        if (node->Expanded() && node->HasChildren() && DrawLineLevel >= level + 1) {
            // For a node bottom at 99 and a gap of 20 the bar is at 109. The child starts at 120
            // and its stub reaches up to 110, right beside the bar.
            const int y = r.bottom() + IndentY() / 2;
            p.drawLine(r.center().x(), r.bottom(), r.center().x(), y);
            const QRect first = NodeClientRect(node->Items(0)),
                        last = NodeClientRect(node->Items(node->Count() - 1));
            p.drawLine(first.center().x(), y, last.center().x(), y);
        }
    }
    // The option is tested again, so a node selected earlier loses its highlight when ocSelect is
    // switched off.
    const bool selected = node == m_selected && (Options & ocSelect);
    p.setBrush(selected ? SelectedClolor : node->Color);
    QColor frame = LineColor;
    if (node->Shape == shRectangle && OnOverrideFrameColor)
        OnOverrideFrameColor(node, frame);
    p.setPen(frame);
    switch (node->Shape) {
    case shRoundRect:
        p.drawRoundedRect(r, 6, 6);
        break;
    case shEllipse:
        p.drawEllipse(r);
        break;
    case shDiamond:
        p.drawPolygon(QPolygon({QPoint(r.center().x(), r.top()), QPoint(r.right(), r.center().y()),
                                QPoint(r.center().x(), r.bottom()), QPoint(r.left(), r.center().y())}));
        break;
    default:
        p.drawRect(r);
    }
    p.setPen(selected ? HighlightTextColor : palette().color(QPalette::Text));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, node->Text);
    bool drawButton = node->HasChildren() && node->IsVisible();
    // With a handler the default no longer counts: drawButton starts false and the handler must
    // ask for the button. It can do so for a childless node, but ocButtons still has to be on.
    if (OnBeforeDrawExpand) {
        drawButton = false;
        OnBeforeDrawExpand(this, node, drawButton);
    }
    if (!drawButton || !(Options & ocButtons))
        return;
    const QRect b = ButtonRect(node);
    // The button's centre point lies on the node's edge towards its children.
    const int x = Rotated ? b.right() : b.center().x();
    const int y = Rotated ? b.center().y() : b.bottom();
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(QPen(LineColor, 1));
    if (OnOverrideButtonDraw) {
        OnOverrideButtonDraw(&p, !node->Expanded(), b.left(), b.top());
        return;
    }
    p.drawRect(QRect(QPoint(x - 5, y - 6), QPoint(x + 6, y + 5)));
    // The horizontal stroke alone makes the minus of an open node; the vertical one added for a
    // closed node makes it a plus.
    p.drawLine(x - 2, y - 1, x + 3, y - 1);
    if (!node->Expanded())
        p.drawLine(x, y - 3, x, y + 2);
}

void TdxCustomOrgChart::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    QFont f = font();
    // QFont does not accept a pixel size of 0, which a small zoom could produce, hence the lower
    // limit of 1.
    f.setPixelSize(std::max(1, FontHeight()));
    p.setFont(f);
    // Runs before the nodes, so they cover what the handler draws. paintNode sets its own pen and
    // brush but not the font, so a handler that changes the font should restore it.
    if (OnPaintArrows)
        OnPaintArrows(&p);
    forEachVisible([&](TdxOcNode *n) { paintNode(p, n); });
}

// ---------------------------------------------------------------- companions

TOrgChartButton::TOrgChartButton(QWidget *parent) : QWidget(parent)
{
    setFixedSize(18, 18);
}

// The triangle sits one pixel up and left at rest and moves down and right when pressed. An 18
// pixel button facing up has a margin of 18 / 3 = 6, which puts its corners at (5, 11), (11, 11)
// and (8, 5).
QPolygon TOrgChartButton::Triangle(bool pressed) const
{
    const int d = pressed ? 0 : -1;
    const int W = width(), H = height();
    int m = BtnMargin;
    switch (Direction) {
    case bdRight:
        return QPolygon({QPoint(d + m, d + m), QPoint(W + d - m, d + H / 2), QPoint(d + m, H + d - m)});
    case bdLeft:
        return QPolygon({QPoint(W + d - m, d + m), QPoint(W + d - m, H + d - m), QPoint(d + m, d + H / 2)});
    case bdUp:
        m = W / 3;
        return QPolygon({QPoint(d + m, H + d - m), QPoint(W + d - m, H + d - m), QPoint(d + W / 2, d + m)});
    case bdDown:
        m = W / 3;
        return QPolygon({QPoint(d + m, d + m), QPoint(W + d - m, d + m), QPoint(d + W / 2, H + d - m)});
    }
    return {};
}

void TOrgChartButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_pressed ? kBtnShadow : kBtnFace);
    const QColor c = isEnabled() ? Color : QColor(0xC0, 0xC0, 0xC0);
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(Triangle(m_pressed));
}

void TOrgChartButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    update();
}

void TOrgChartButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A click needs both the press and the release inside the button. OnButtonUp follows on every
    // release, even outside, and comes after OnClick, so a click handler must not delete the
    // button.
    const bool click = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    update();
    if (click && OnClick)
        OnClick(this);
    if (OnButtonUp)
        OnButtonUp(this);
}

TOrgChartScrollBar::TOrgChartScrollBar(QWidget *parent) : QWidget(parent)
{
    setFont(tahoma());
    setAutoFillBackground(true);
    // The widget is not shown yet, so Qt delivers the resize event later. resizeEvent needs the
    // buttons, which are created below.
    resize(100, 16);
    CursorPos = [] { return QCursor::pos(); };
    const TOrgChartBtnDirection dirs[] = {bdLeft, bdRight, bdUp, bdDown};
    TOrgChartButton **buttons[] = {&LeftButton, &RightButton, &UpButton, &DownButton};
    for (int i = 0; i < 4; ++i) {
        auto *b = new TOrgChartButton(this);
        b->Direction = dirs[i];
        b->OnButtonUp = [this](QObject *sender) {
            if (OnScrollBtnUp)
                OnScrollBtnUp(sender);
        };
        *buttons[i] = b;
    }
    LeftButton->OnClick = [this](QObject *) { step(-1); };
    RightButton->OnClick = [this](QObject *) { step(1); };
    AutoHideTimer = new TOrgChartTimer(this, 1000);
    // Polls once a second whether the cursor is still over the bar, and hides the bar and stops
    // polling when it is not. PlaceHeaderBar starts it again.
    AutoHideTimer->OnTimer = [this] {
        if (!QRect(mapToGlobal(QPoint(0, 0)), size()).contains(CursorPos())) {
            hide();
            AutoHideTimer->SetEnabled(false);
        }
    };
    SetScrollBarType(sbtHorizontal);
}

// Sets the entry silently: invalid or unchanged values are ignored, OnScrollBtnClick is not called
// and the arrows are not refreshed, so a caller should follow with UpdateButtons.
void TOrgChartScrollBar::SetItemIndex(int value)
{
    if (value == -1 || value == m_itemIndex || value < 0 || value >= m_items.size())
        return;
    m_itemIndex = value;
    Caption = m_items[value];
    update();
}

void TOrgChartScrollBar::SetScrollBarType(TScrollBarType type)
{
    m_type = type;
    LeftButton->setVisible(type == sbtHorizontal);
    RightButton->setVisible(type == sbtHorizontal);
    UpButton->setVisible(type == sbtVertical);
    DownButton->setVisible(type == sbtVertical);
}

// Switches off the arrow that would leave the list: with three entries and index 2 the right arrow
// is disabled and the left one enabled.
void TOrgChartScrollBar::UpdateButtons()
{
    LeftButton->setEnabled(m_itemIndex != 0);
    RightButton->setEnabled(m_itemIndex != m_items.size() - 1);
}

// Moves one entry without wrapping round at the ends. Index, caption and arrows are updated before
// the callback, so a handler reads the new state.
void TOrgChartScrollBar::step(int delta)
{
    const int next = m_itemIndex + delta;
    if (next < 0 || next >= m_items.size())
        return;
    m_itemIndex = next;
    Caption = m_items[next];
    UpdateButtons();
    update();
    if (OnScrollBtnClick)
        OnScrollBtnClick(this);
}

// The space between the side buttons less Margin on both sides. At 100 x 16 the left button ends
// at 15 and the right one starts at 84, leaving 16 to 83 before the margins.
QRect TOrgChartScrollBar::CaptionRect() const
{
    return QRect(QPoint(LeftButton->geometry().right() + 1 + Margin, 0),
                 QPoint(RightButton->geometry().left() - 1 - Margin, height() - 1));
}

void TOrgChartScrollBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_type == sbtHorizontal && m_itemIndex >= 0 && m_itemIndex < m_items.size()) {
        const QRect r = CaptionRect();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, fontMetrics().elidedText(Caption, Qt::ElideRight, r.width()));
    }
}

void TOrgChartScrollBar::resizeEvent(QResizeEvent *)
{
    // Side buttons are squares of the bar's height, upper and lower ones squares of its width.
    // Both pairs are placed whatever the type, so SetScrollBarType needs only to switch
    // visibility.
    const int h = height(), w = width();
    LeftButton->setFixedSize(h, h);
    RightButton->setFixedSize(h, h);
    UpButton->setFixedSize(w, w);
    DownButton->setFixedSize(w, w);
    LeftButton->move(0, 0);
    RightButton->move(w - h, 0);
    UpButton->move(0, 0);
    DownButton->move(0, h - w);
}

TOrgChartStatusBarButton::TOrgChartStatusBarButton(QWidget *parent) : QWidget(parent)
{
    setFixedSize(12, 11);
}

void TOrgChartStatusBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor brush = kBtnFace, pen = kBtnText;
    // The pressed look takes precedence over the hover look.
    if (m_pressed)
        brush = kWindowFrame, pen = kWindow;
    else if (m_hot)
        brush = kWindow, pen = kWindowFrame;
    p.fillRect(rect(), brush);
    p.setPen(pen);
    // Insets the cross by 2 pixels; in the 12 x 11 button it runs between (2, 2) and (9, 8).
    const QRect r = rect().adjusted(2, 2, -2, -2);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void TOrgChartStatusBarButton::mousePressEvent(QMouseEvent *e)
{
    m_pressed = e->button() == Qt::LeftButton;
    update();
}

void TOrgChartStatusBarButton::mouseReleaseEvent(QMouseEvent *e)
{
    // As with the arrow buttons, releasing outside cancels the click.
    const bool click = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    update();
    if (click && OnClick)
        OnClick(this);
}

void TOrgChartStatusBarButton::enterEvent(QEnterEvent *)
{
    m_hot = true;
    update();
}

void TOrgChartStatusBarButton::leaveEvent(QEvent *)
{
    m_hot = false;
    update();
}

TOrgChartStatusBar::TOrgChartStatusBar(QWidget *parent) : QWidget(parent)
{
    QFont f = tahoma();
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBtnShadow);
    pal.setColor(QPalette::WindowText, kBtnHighlight);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(100, 18);
    // The chart reserves this height below the viewport while the caption is not empty.
    setFixedHeight(18);
    CloseButton = new TOrgChartStatusBarButton(this);
    CloseButton->move(3, 3);
    CloseButton->OnClick = [this](QObject *sender) {
        if (OnCloseBtnClick)
            OnCloseBtnClick(sender);
    };
}

// An empty caption hides the bar. The chart tests the same caption in UpdateScrollPos when it sets
// the viewport's bottom margin.
void TOrgChartStatusBar::SetCaption(const QString &text)
{
    m_caption = text;
    setVisible(!text.isEmpty());
    update();
}

QRect TOrgChartStatusBar::CaptionRect() const
{
    // Leaves 5 pixels after the close button. The button covers 3 to 14, so the text starts at 20.
    return QRect(QPoint(CloseButton->geometry().right() + 1 + 5, 0), QPoint(width() - 1, height() - 1));
}

void TOrgChartStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect r = CaptionRect();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(m_caption, Qt::ElideRight, r.width()));
}

void TOrgChartStatusBar::resizeEvent(QResizeEvent *)
{
    CloseButton->move(3, 3);
}

// Has no parent widget, so it can extend beyond the chart as a separate tooltip window; the chart
// deletes it in its destructor.
TOrgChartHintWindow::TOrgChartHintWindow(TdxCustomOrgChart *chart)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_chart(chart)
{
    setFont(tahoma(8));
    setAutoFillBackground(true);
}

void TOrgChartHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // The content comes entirely from the chart's handler; without one the window shows just its
    // background.
    if (m_chart->OnDrawHintWindow)
        m_chart->OnDrawHintWindow(this, &p, Node);
}
