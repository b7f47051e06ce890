// Tool tips of the tree list: the own hint window for the node image area, hour-grid cells and
// summary tables, the road of ordinary cells, headers and bands to the shared web hint, arming,
// showing and hiding; and the tree list's event handling that serves them and the context menu.
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"

#include "columns/hourgrid/QelHourGrid.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "core/Kx7DateUtils.h"
#include "core/QelTranslateHook.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "treelist/hints/QelHintControl.h"
#include "treelist/hints/QelTreeListHints.h"

#include "treelist/hints/QelTreeListWebHint.h"
#include "ui/QelWebHint.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <typeinfo>

namespace
{
constexpr int BorderWidth = 1;  // the system's single-border width
constexpr int BorderHeight = 1; // and height
// The line feed makes the break when the text is laid out. The carriage return is taken out again
// by CalcHintSize before it measures.
const QString LineSeparator = QStringLiteral("\n\r");

// Converts a size given for 96 dpi, dropping the fraction: at 144 dpi 450 becomes 675 and 5
// becomes 7.
int scaled(int pixels)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(screen->logicalDotsPerInch()) : 96;
    return pixels * dpi / 96;
}

// The area the hint windows are kept inside. A hook, if set, decides it alone; otherwise it is the
// primary screen, or 1024 by 768 when there is none.
QRect screenRect()
{
    if (const auto &hintScreen = TreeListHooks().HintScreenRect)
        return hintScreen();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Measuring and painting share these flags. If they differed, lines would wrap in other places
// than the window was sized for.
constexpr int TextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// The column's own hint of a cell holding value; none: the tree list's tooltip text.
std::optional<QString> hintOfColumn(const TdxTreeListColumn *column, TdxTreeListNode *node,
                                    const QString &value)
{
    // The cast of a null column gives null, so the image area, which has no column, gets no own
    // hint. A hint that is present but empty is different from none: it is taken as the answer and
    // suppresses the tool tip.
    const auto *values = dynamic_cast<const IQelColumnValues *>(column);
    return values ? values->HintText(node, value) : std::nullopt;
}
} // namespace

// ---------------------------------------------------------------- the hint window

TQelHintControl::TQelHintControl(QWidget *owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("HintControl"));
    // Replaces the 96 dpi defaults of the class with pixels for the current screen.
    MaxTextWidth = scaled(450);
    Margin = scaled(5);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    setAutoFillBackground(true);
    QWidget::setVisible(false);
}

TQelHintControl::~TQelHintControl()
{
    // Set first so that ClearRows stops after the rows and leaves the widths and the text alone
    // during destruction.
    m_destroying = true;
    ClearRows();
}

void TQelHintControl::SetTreeList(TQelTreeList *treeList)
{
    m_treeList = treeList;
    if (treeList)
        setFont(treeList->font());
}

// The two modes exclude each other: switching one on switches the other off. Switching one off
// does not bring the other back, and with both off the window shows plain text.
void TQelHintControl::SetSummaryMode(bool value)
{
    m_summaryMode = value;
    if (value)
        m_hourGridMode = false;
}

void TQelHintControl::SetHourGridMode(bool value)
{
    m_hourGridMode = value;
    if (value)
        m_summaryMode = false;
}

void TQelHintControl::ClearRows()
{
    m_rows.clear();
    if (m_destroying)
        return;
    CaptionWidth = 0;
    ValueWidth = 0;
    m_text.clear();
}

// hide() ends up here too, so hiding loses the rows, the widths and the text. The content has to
// be filled in again before the next showing; a text set before a hide() is gone.
void TQelHintControl::setVisible(bool visible)
{
    if (!visible)
        ClearRows();
    QWidget::setVisible(visible);
}

void TQelHintControl::LoadHourGridCaptions(const THourGridHintCaptions &captions)
{
    // An empty caption stays empty and gets no prefix, because painting recognises a missing
    // caption by its emptiness.
    const auto load = [](const QString &caption) {
        return caption.isEmpty() ? QString() : QStringLiteral("?") + QelTranslate(caption);
    };
    FirstCaption = load(captions.FirstValueHintCaption);
    UnderlineCaption = load(captions.UnderlineValueHintCaption);
    SecondCaption = load(captions.SecondValueHintCaption);
    ThirdCaption = load(captions.ThirdValueHintCaption);
    FourthCaption = load(captions.FourthValueHintCaption);
    ShowState = captions.ShowState;
    AfterSlashFontColor = captions.AfterSlashFontColor;
}

QString TQelHintControl::HourGridText() const
{
    QString text = m_text;
    // The separator goes in only when there is text above the captions; otherwise the window would
    // start with a blank line.
    if (!text.isEmpty())
        text += LineSeparator;
    const std::pair<TShowSlot, QString> slotCaptions[] = {
        {ssSlotA, FirstCaption}, {ssSlotB, SecondCaption}, {ssSlotC, ThirdCaption}, {ssSlotD, FourthCaption}};
    QStringList shown;
    for (const auto &[slot, caption] : slotCaptions)
        if (ShowState & ShowSlotBit(slot))
            shown << caption;
    if (shown.size() == 1)
        text += shown[0];
    else if (shown.size() == 2)
        text += shown[0] + LineSeparator + shown[1];
    // Added at the end here but painted directly below slot A's caption. For the size only the
    // lines and their widths matter, not their order.
    if ((ShowState & ShowSlotBit(ssSlotA)) && !UnderlineCaption.isEmpty())
        text += LineSeparator + UnderlineCaption;
    return text;
}

// In summary mode this also prepares the painting: it sets the two column widths and adjusts the
// rows themselves, so it has to run after the rows are filled and before the window is painted.
void TQelHintControl::CalcHintSize(QRect &rect)
{
    const QFontMetrics metrics(font());
    if (m_summaryMode) {
        CaptionWidth = 0;
        ValueWidth = 0;
        int height = 0;
        for (THintRow &row : m_rows) {
            if (row.Caption == u"-") {
                // The height is stored in the row because paintEvent moves down by the same value.
                row.Height = 5;
            } else {
                int caption = metrics.horizontalAdvance(row.Caption) + row.CaptionIndent;
                if (row.CaptionImageIndex > 0)
                    caption += row.Height + 2;
                // Shortens the row's own text, so painting shows exactly what was measured.
                // Measuring again changes nothing: 60 characters become 50 plus three dots, and
                // those 53 are cut back to the same 50 and get the dots again.
                if (row.Value.size() > 50)
                    row.Value = row.Value.left(50) + QStringLiteral("...");
                int value = metrics.horizontalAdvance(row.Value) + row.ValueIndent;
                if (row.ValueImageIndex > 0)
                    value += row.Height + 2;
                CaptionWidth = std::max(CaptionWidth, caption);
                ValueWidth = std::max(ValueWidth, value);
            }
            height += row.Height;
        }
        // With captions 100 wide, values 60 wide and three rows of 16, the window is 4 + 100 + 60
        // + 14 = 178 wide and 48 + 4 + 6 = 58 high.
        rect = QRect(0, 0, 4 * BorderWidth + CaptionWidth + ValueWidth + 14, height + 4 * BorderHeight + 6);
        return;
    }
    QString text = m_hourGridMode ? HourGridText() : m_text;
    text.remove(QLatin1Char('\r'));
    // The width limit makes long lines wrap, while the height is large enough not to matter. A
    // text measured as 200 by 30 with a margin of 5 gives a window of 214 by 44.
    const QRect measured = metrics.boundingRect(QRect(0, 0, MaxTextWidth, 100000), TextFlags, text);
    rect = QRect(0, 0, 4 * BorderWidth + measured.width() + 2 * Margin,
                 4 * BorderHeight + measured.height() + 2 * Margin);
}

void TQelHintControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor info = palette().color(QPalette::ToolTipBase);
    p.fillRect(rect(), info);
    if (m_summaryMode) {
        p.setPen(palette().color(QPalette::Button));
        // The divider stands 8 pixels right of the widest caption and the values start at 13. With
        // CaptionWidth 100 that is x 108 and x 113, so the widths from CalcHintSize must belong to
        // the current rows.
        p.drawLine(CaptionWidth + 8, 1, CaptionWidth + 8, height() - 1);
        int y = 4;
        for (const THintRow &row : m_rows) {
            if (row.Caption == u"-") {
                p.setPen(palette().color(QPalette::Button));
                p.drawLine(1, y + 2, width() - 3, y + 2);
            } else {
                int x = 4;
                if (row.CaptionImageIndex > 0)
                    x += row.Height + 2;
                p.setPen(row.CaptionColor);
                p.drawText(QRect(x + row.CaptionIndent, y, CaptionWidth + 13 - x, row.Height),
                           Qt::AlignVCenter | TextFlags, row.Caption);
                int vx = CaptionWidth + 13;
                if (row.ValueImageIndex > 0)
                    vx += row.Height + 2;
                p.setPen(row.ValueColor);
                p.drawText(QRect(vx + row.ValueIndent, y, ValueWidth, row.Height),
                           Qt::AlignVCenter | TextFlags, row.Value);
            }
            y += row.Height;
        }
    } else {
        // Leaves at least the measured size for the text. A window of 214 by 44 with margin 5
        // keeps 202 by 32 for a text of 200 by 30, so it wraps as it did when measured.
        const QRect area = rect().adjusted(2 + Margin, 2 + Margin, -Margin, -Margin);
        p.setPen(palette().color(QPalette::ToolTipText));
        QString text = m_text;
        text.remove(QLatin1Char('\r'));
        QRect used = p.boundingRect(area, TextFlags, text);
        p.drawText(area, TextFlags, text);
        if (m_hourGridMode) {
            // The captions begin one pixel below the text, or at the top of the area when there is
            // no text. From there y is moved below each line drawn.
            int y = text.isEmpty() ? area.top() : used.bottom() + 1;
            bool first = true;
            const std::pair<TShowSlot, QString> slotCaptions[] = {{ssSlotA, FirstCaption},
                                                                  {ssSlotB, SecondCaption},
                                                                  {ssSlotC, ThirdCaption},
                                                                  {ssSlotD, FourthCaption}};
            for (const auto &[slot, caption] : slotCaptions) {
                // A slot that is not shown or has no caption is passed over without using up
                // height.
                if (!(ShowState & ShowSlotBit(slot)) || caption.isEmpty())
                    continue;
                // The plain colour goes to the first caption actually drawn, whichever slot it
                // belongs to. If slot A is off, slot B gets it and the later ones take the other
                // colour.
                p.setPen(first ? palette().color(QPalette::WindowText) : AfterSlashFontColor);
                first = false;
                const QRect line =
                    p.boundingRect(QRect(area.left(), y, area.width(), 1000), TextFlags, caption);
                p.drawText(line, TextFlags, caption);
                y = line.bottom() + 1;
                if (slot == ssSlotA && !UnderlineCaption.isEmpty()) {
                    QFont underlined = p.font();
                    underlined.setUnderline(true);
                    p.setFont(underlined);
                    const QRect u = p.boundingRect(QRect(area.left(), y, area.width(), 1000), TextFlags,
                                                   UnderlineCaption);
                    p.drawText(u, TextFlags, UnderlineCaption);
                    // The font has to go back to normal before the next slot, or the captions that
                    // follow would be underlined as well.
                    underlined.setUnderline(false);
                    p.setFont(underlined);
                    y = u.bottom() + 1;
                }
            }
        }
    }
    // The raised outer edge.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TQelHintControl::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // With a tree list the click goes through it, so that the timer is stopped and the remembered
    // cell is forgotten too. Without one, hiding the window is all there is to do.
    if (m_treeList)
        m_treeList->HintControlClick();
    else
        hide();
}

// ---------------------------------------------------------------- tree list: texts

void TQelTreeList::GetNodeTooltipText(TdxTreeListNode *node, int columnIndex, QString &text, bool &isSummary)
{
    text.clear();
    if (!node || Deleting)
        return;
    bool done = false;
    if (OnGetNodeTooltip)
        OnGetNodeTooltip(this, node, columnIndex, text, isSummary, done);
    // Unless the event reports done, the cell's display text replaces whatever the handler wrote.
    // For the image area, column -1, there is no cell text and the handler's text stays.
    if (!done && columnIndex >= 0 && columnIndex < ColumnCount())
        text = CellDisplayText(node, columnIndex);
}

void TQelTreeList::GetHeaderTooltipText(int columnIndex, QString &text)
{
    text.clear();
    bool done = false;
    if (OnGetHeaderTooltip)
        OnGetHeaderTooltip(this, columnIndex, text, done);
    if (done || columnIndex < 0 || columnIndex >= ColumnCount())
        return;
    TdxTreeListColumn *c = Columns(columnIndex);
    if (c->Hint.isEmpty())
        c->Hint = c->Caption; // the first build of the header hint keeps the caption for good
    QString hint = c->Hint;
    // A column that sits outside its home band names that band in front. With home band "Costs"
    // and hint "Total" the text is "Costs - Total"; inside the home band it is just "Total".
    const int home = c->HomeBandIndex;
    if (home >= 0 && home < BandCount() && home != c->BandIndex())
        hint = Bands(home)->Caption + QStringLiteral(" - ") + c->Hint;
    text = hint.isEmpty() ? c->Caption : hint;
}

void TQelTreeList::GetBandCaption(int bandIndex, QString &text)
{
    text = bandIndex >= 0 && bandIndex < BandCount() ? Bands(bandIndex)->Caption : QString();
}

void TQelTreeList::ShowHeaderWebHint(int columnIndex)
{
    if (!TreeListHooks().ShowWebHint || columnIndex < 0 || columnIndex >= ColumnCount())
        return;
    QString text;
    // Must come before the hook is called: it fills an empty Hint from the caption, and that Hint
    // is passed along separately below, without the band prefix.
    GetHeaderTooltipText(columnIndex, text);
    const TQelTreeListHooks &hooks = TreeListHooks();
    hooks.ShowWebHint(this, ColumnHeaderRect(columnIndex), text,
                      hooks.WebHelpKeyOf ? hooks.WebHelpKeyOf(this) : QString(), Columns(columnIndex)->Hint,
                      false);
}

void TQelTreeList::ShowBandWebHint(int bandIndex)
{
    if (!TreeListHooks().ShowWebHint || bandIndex < 0 || bandIndex >= BandCount())
        return;
    QString caption;
    GetBandCaption(bandIndex, caption);
    QRect r = BandHeaderRect(bandIndex);
    // The band rectangle is relative to the band header widget, while the hint is asked for in the
    // tree list's coordinates.
    if (QWidget *bands = BandHeaderWidget())
        r.moveTopLeft(bands->mapTo(this, r.topLeft()));
    const TQelTreeListHooks &hooks = TreeListHooks();
    hooks.ShowWebHint(this, r, caption, hooks.WebHelpKeyOf ? hooks.WebHelpKeyOf(this) : QString(), caption,
                      false);
}

// ---------------------------------------------------------------- tree list: forwarders

QTimer *TQelTreeList::HintTimer() const
{
    return m_hints->Timer();
}

TQelHintControl *TQelTreeList::HintControl() const
{
    return m_hints->Control();
}

QRect TQelTreeList::HintCellRect() const
{
    return m_hints->CellRect();
}

void TQelTreeList::HoverMouseMove(const TdxTreeListHitInfo &hit)
{
    m_hints->HoverMouseMove(hit);
}

void TQelTreeList::PrepareNodeHint(int x, int y, int columnIndex, TdxTreeListNode *node)
{
    m_hints->PrepareNodeHint(x, y, columnIndex, node);
}

void TQelTreeList::HintTimerFired()
{
    m_hints->TimerFired();
}

void TQelTreeList::HideNodeHint()
{
    m_hints->Hide();
}

void TQelTreeList::HintControlClick()
{
    HideNodeHint();
}

void TQelTreeList::DoMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQelTreeList::DoMouseLeave()
{
    // Hidden before the event is raised, so the handler finds no hint window left open.
    HideNodeHint();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQelTreeList::enterEvent(QEnterEvent *event)
{
    TdxTreeList::enterEvent(event);
    DoMouseEnter();
}

void TQelTreeList::leaveEvent(QEvent *event)
{
    TdxTreeList::leaveEvent(event);
    DoMouseLeave();
}

// ---------------------------------------------------------------- the tool-tip state

TQelTreeListHints::TQelTreeListHints(TQelTreeList &tree) : m_tree(tree)
{
    m_timer = std::make_unique<QTimer>();
    // Each start shows at most one hint, and an active timer therefore means that one is pending.
    // PrepareNodeHint and the mouse press handling rely on that.
    m_timer->setSingleShot(true);
    m_timer->setInterval(Pause);
}

TQelTreeListHints::~TQelTreeListHints() = default;

// Destroying the context removes the event filters and the connections made with it, so no event
// reaches this object during the rest of the teardown. Afterwards m_timer is null, which Hide,
// TimerFired and interactionEvent allow for.
void TQelTreeListHints::Shutdown()
{
    m_interactionContext.reset();
    if (TheWebHint)
        TheWebHint->ControlRemoved(&m_tree);
    m_timer.reset();
}

// Handles the pointer in two steps. Headers and bands go to the web hint, then a hint whose cell
// the pointer has left is taken down before the one for the new position is prepared. The order
// matters, because PrepareNodeHint arms nothing while a hint is visible or pending.
void TQelTreeListHints::HoverMouseMove(const TdxTreeListHitInfo &hit)
{
    TQelTreeList &t = m_tree;
    // While the left button is down the pointer may be dragging or resizing a header, so header
    // and band hints are neither shown nor cleared then.
    if (!t.DesignTime && !(QApplication::mouseButtons() & Qt::LeftButton)) {
        if ((hit.hitType == htColumn || hit.hitType == htColumnEdge) && hit.column >= 0)
            t.ShowHeaderWebHint(hit.column);
        else if ((hit.hitType == htBand || hit.hitType == htBandEdge) && hit.band >= 0)
            t.ShowBandWebHint(hit.band);
        else
            t.setToolTip(QString());
    }
    if (!m_cellRect.contains(hit.pos)) {
        if (m_control) {
            m_control->hide();
            m_control->setGeometry(-1, -1, 0, 0);
        }
        m_cellRect = QRect();
        m_timer->stop();
    }
    if (!hit.node)
        return;
    if (hit.hitType == htLabel && hit.column >= 0)
        t.PrepareNodeHint(hit.pos.x(), hit.pos.y(), hit.column, hit.node);
    else if (hit.hitType == htIcon)
        t.PrepareNodeHint(hit.pos.x(), hit.pos.y(), -1, hit.node);
}

void TQelTreeListHints::prepareWindow()
{
    if (!m_control) {
        m_control = new TQelHintControl(&m_tree);
        m_control->SetTreeList(&m_tree);
    }
    // The small plain font is set only once. Later calls leave the font as it is then, including
    // the tree list's font that TimerFired sets.
    if (m_windowPrepared)
        return;
    m_windowPrepared = true;
    QFont f = m_tree.font();
    f.setPointSize(8);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    m_control->setFont(f);
}

// Decides what the pointer's cell has to show and either arms the timer for the own window or
// hands the text to the web hint. Nothing happens while a cell is edited or something is dragged.
void TQelTreeListHints::PrepareNodeHint(int x, int y, int columnIndex, TdxTreeListNode *node)
{
    TQelTreeList &t = m_tree;
    if (t.Editing() || t.Dragging || t.HeaderDragging || t.BandDragging() ||
        TDragManager::Instance().Dragging())
        return;
    prepareWindow();
    TQelHintControl *hint = m_control;
    QTimer *timer = m_timer.get();
    const QPoint point(x, y);
    // One hint at a time. Since m_cellRect also stays set after a web hint or a decision to show
    // nothing, moving about inside the same cell does not repeat the work.
    if (hint->isVisible() || timer->isActive() || !node || m_cellRect.contains(point)) {
        if (!m_cellRect.contains(point) && hint->isVisible()) {
            timer->stop();
            hint->hide();
            hint->setGeometry(-1, -1, 0, 0);
            m_cellRect = QRect();
        }
        return;
    }

    bool isSummary = columnIndex == -1;
    hint->ColumnIndex = columnIndex;
    hint->SetNode(node);
    TdxTreeListColumn *column =
        columnIndex >= 0 && columnIndex < t.ColumnCount() ? t.Columns(columnIndex) : nullptr;
    bool hourGridMode = false;
    const QString text = fillHint(node, columnIndex, column, isSummary, hourGridMode);
    // Hour-grid cells go on even without text, as their captions alone are worth showing.
    // Otherwise the remembered cell is cleared, so the next move inside it asks again.
    if (text.isEmpty() && !hourGridMode) {
        hint->setGeometry(-1, -1, 0, 0);
        m_cellRect = QRect();
        return;
    }

    const QRect cell = hintCell(node, columnIndex);
    QRect needed;
    // A summary is not measured yet; TimerFired gets its content and its size when the window is
    // about to appear.
    if (!isSummary)
        hint->CalcHintSize(needed);
    // TimerFired shows nothing unless the cursor is inside this rectangle, so it has to be set
    // before the timer starts.
    m_cellRect = cell;
    timer->setInterval(1000);

    if (isSummary) {
        // The image area answers after half a second. A cell that the tool-tip event turned into a
        // summary waits a full one.
        timer->setInterval(columnIndex == -1 ? 500 : 1000);
        timer->start();
        return;
    }
    // Two pixels of the window's size are not counted. A hint 104 wide is too wide for a cell of
    // 101 but not for one of 102.
    const bool tooWide = needed.width() - 2 > cell.width();
    // Ordinary cells end here without the timer. What remains for the own window are hour-grid
    // cells and plain texts of the image area.
    if (columnIndex >= 0 && !hourGridMode) {
        showCellWebHint(*column, cell, text, tooWide);
        return;
    }
    const bool show = hint->IsMultiLine() || hourGridMode || tooWide ||
                      (column && column->AlwaysShowHint && !text.trimmed().isEmpty());
    if (!show)
        return;
    const QRect screen = screenRect();
    QPoint at = t.mapToGlobal(QPoint(x, y + 20));
    QRect window(at, needed.size());
    // Keeps the window clear of the right edge. On a screen whose last column is 1919, a window
    // 200 wide that would pass 1915 is moved to 1715 and ends at 1914. The bottom keeps a wider
    // distance of 30.
    if (window.right() > screen.right() - 4)
        window.moveLeft(screen.right() - needed.width() - 4);
    if (window.bottom() > screen.bottom() - 30)
        window.moveTop(screen.bottom() - needed.height() - 30);
    hint->setGeometry(window);
    timer->setInterval(Pause);
    timer->start();
}

// Tries three sources in turn: the hour-grid captions, the column's own hint, and the tree list's
// tool-tip text. It sets the window's mode to match, and isSummary may come back changed by the
// tool-tip event.
QString TQelTreeListHints::fillHint(TdxTreeListNode *node, int columnIndex, TdxTreeListColumn *column,
                                    bool &isSummary, bool &hourGridMode)
{
    TQelTreeList &t = m_tree;
    TQelHintControl *hint = m_control;
    THourGridHintCaptions hourGrid;
    // The hook both answers whether the column has a grid hint and fills hourGrid, so DisableHint
    // may be read only after it. Without a column the chain stops at once.
    hourGridMode = column && TreeListHooks().HourGridHintOf &&
                   TreeListHooks().HourGridHintOf(column, hourGrid) && !hourGrid.DisableHint;
    // The window is reused, so the mode of the previous cell has to go before a branch sets its
    // own.
    hint->SetHourGridMode(false);

    QString text;
    const QString value = column ? node->ValueById(column->Id()) : QString();
    if (hourGridMode) {
        t.GetNodeTooltipText(node, columnIndex, text, isSummary);
        hint->SetHourGridMode(true);
        hint->LoadHourGridCaptions(hourGrid);
    } else if (const std::optional<QString> own = hintOfColumn(column, node, value)) {
        text = *own;
        hint->SetSummaryMode(isSummary);
    } else {
        t.GetNodeTooltipText(node, columnIndex, text, isSummary);
        hint->SetSummaryMode(isSummary);
    }
    // The text is stored as well as returned, because CalcHintSize and IsMultiLine read it from
    // the window.
    hint->SetText(text);
    return text;
}

// Splits the first visible column into the image area and the text behind it, so each can have its
// own hint. With the cell starting at 0 and images 16 wide, column -1 covers x 0 to 15 and the
// text starts at 16.
QRect TQelTreeListHints::hintCell(TdxTreeListNode *node, int columnIndex) const
{
    const TQelTreeList &t = m_tree;
    const int first = t.VisibleColumnOrder().empty() ? -1 : t.VisibleColumnOrder().front();
    const QSize iconSize = t.View()->iconSize();
    // Without images the width is 0, and the image area then contains no point. A view that sets
    // no icon size uses the style's small icon.
    const int imageWidth = t.Images.isEmpty()   ? 0
                           : iconSize.isValid() ? iconSize.width()
                                                : t.style()->pixelMetric(QStyle::PM_SmallIconSize);
    QRect cell;
    if (columnIndex == -1) {
        cell = t.CellRect(node, first);
        cell.setWidth(imageWidth);
    } else if (columnIndex == first) {
        cell = t.CellRect(node, columnIndex);
        cell.setLeft(cell.left() + imageWidth);
    } else {
        cell = t.CellRect(node, columnIndex);
    }
    // Takes in the grid line below the row, so the pointer resting on it still counts as inside
    // the cell.
    if (t.ShowGrid)
        cell.setBottom(cell.bottom() + 1);
    return cell;
}

void TQelTreeListHints::showCellWebHint(const TdxTreeListColumn &column, const QRect &cell,
                                        const QString &text, bool tooWide)
{
    TQelTreeList &t = m_tree;
    // Comes before the tests, so a hint still showing for the previous cell goes away even if this
    // one has nothing to show.
    if (TheWebHint)
        TheWebHint->CancelHint();
    const QString helpKey = TreeListHooks().WebHelpKeyOf ? TreeListHooks().WebHelpKeyOf(&t) : QString();
    if (!TreeListHooks().ShowWebHint)
        return;
    // Such a column shows its hint however wide the cell is, and the text goes in the last text
    // argument. Other columns need a reason: several lines, a text too wide for the cell, or
    // AlwaysShowHint with a text that is not blank.
    if (column.QelShowWebToolTip)
        TreeListHooks().ShowWebHint(&t, cell, QString(), helpKey, text, true);
    else if (m_control->IsMultiLine() || tooWide || (column.AlwaysShowHint && !text.trimmed().isEmpty()))
        TreeListHooks().ShowWebHint(&t, cell, text, helpKey, QString(), true);
}

// Shows the prepared window if that still makes sense. Since the timer started an editor may have
// opened or the pointer moved on, so both are checked again against the real cursor position.
void TQelTreeListHints::TimerFired()
{
    TQelTreeList &t = m_tree;
    if (m_timer)
        m_timer->stop();
    TQelHintControl *hint = m_control;
    if (t.Editing() || !hint)
        return;
    hint->setFont(t.font());
    const QPoint cursor = QCursor::pos();
    const QPoint local = t.mapFromGlobal(cursor);
    QWidget *under = QApplication::widgetAt(cursor);
    // Child widgets such as the view count as the tree list. So does finding no widget at all; the
    // test of the cell rectangle still has to pass.
    const bool overThis = under == &t || t.isAncestorOf(under) || !under;
    if (!overThis || !m_cellRect.contains(local))
        return;
    // A summary gets its text only now, so it is up to date and has to be measured here. Other
    // hints keep the size and place PrepareNodeHint gave them.
    if (hint->SummaryMode()) {
        QString text;
        bool isSummary = true;
        t.GetNodeTooltipText(hint->Node, hint->ColumnIndex, text, isSummary);
        hint->SetText(text);
        QRect needed;
        hint->CalcHintSize(needed);
        const QRect screen = screenRect();
        int left = cursor.x();
        // Right to left, the window opens to the left of the cursor but not beyond x 4. Left to
        // right, it is pulled back at the edge: cursor at 1800, width 300 and screen end 1919 give
        // a left of 1615.
        if (QApplication::isRightToLeft())
            left = std::max(4, cursor.x() - needed.width());
        else if (left + needed.width() > screen.right() - 4)
            left = screen.right() - needed.width() - 4;
        int top = cursor.y() + 20;
        if (top + needed.height() > screen.bottom() - 30)
            top = screen.bottom() - needed.height() - 30;
        hint->setGeometry(left, top, needed.width(), needed.height());
    }
    hint->QWidget::setVisible(true);
    hint->raise();
}

void TQelTreeListHints::Hide()
{
    if (m_timer)
        m_timer->stop();
    if (m_control)
        m_control->hide();
    // Forgetting the cell lets the same cell arm a new hint on the next mouse move.
    m_cellRect = QRect();
    m_tree.setToolTip(QString());
}

// The window keeps a plain pointer to its node and TimerFired uses it again, so this has to be
// called before a node is freed. Hiding comes first because it also stops a pending timer.
void TQelTreeListHints::ForgetNode(TdxTreeListNode *node)
{
    if (m_control && m_control->Node == node) {
        m_tree.HideNodeHint();
        m_control->Node = nullptr;
    }
}

// ---------------------------------------------------------------- event handling

namespace
{
// Passes watched events to a function. It is also the context of the connections made beside it,
// so deleting this one object ends both the filtering and the signals.
class TInteractionFilter : public QObject
{
public:
    explicit TInteractionFilter(std::function<bool(QObject *, QEvent *)> handler)
        : m_handler(std::move(handler))
    {
    }

protected:
    // A true result from the handler keeps the event from its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};
} // namespace

void TQelTreeListHints::InstallEventHandling()
{
    TQelTreeList *tree = &m_tree;
    // Assigning a new context destroys an earlier one together with its filters and connections,
    // so a second call does not handle events twice.
    m_interactionContext = std::make_unique<TInteractionFilter>(
        [this](QObject *w, QEvent *e) { return interactionEvent(w, e); });
    QObject *context = m_interactionContext.get();
    tree->View()->viewport()->installEventFilter(context);
    tree->View()->installEventFilter(context);
    tree->installEventFilter(context);
    // Scrolling moves the rows under a resting pointer, so an open hint would describe a cell that
    // is no longer there.
    const auto hideOnScroll = [this, tree] {
        if (m_control && m_control->isVisible())
            tree->HideNodeHint();
    };
    QObject::connect(tree->View()->verticalScrollBar(), &QScrollBar::valueChanged, context, hideOnScroll);
    QObject::connect(tree->View()->horizontalScrollBar(), &QScrollBar::valueChanged, context, hideOnScroll);
    QObject::connect(tree->View()->horizontalScrollBar(), &QScrollBar::actionTriggered, context,
                     [this, tree](int action) {
                         // The bar has moved the position by its own single step before it tells the
                         // action; the value is still the one before the arrow.
                         QScrollBar *bar = tree->View()->horizontalScrollBar();
                         // The position set while this signal is handled is the one the bar moves
                         // to, so its single step is replaced by ScrollStep counted from the old
                         // value.
                         if (action == QAbstractSlider::SliderSingleStepSub)
                             bar->setSliderPosition(bar->value() - ScrollStep);
                         else if (action == QAbstractSlider::SliderSingleStepAdd)
                             bar->setSliderPosition(bar->value() + ScrollStep);
                     });
    QObject::connect(qApp, &QApplication::focusChanged, context, [tree](QWidget *old, QWidget *now) {
        // Only a change from inside to outside counts as leaving; moving between the tree list and
        // its own editors does not. A null new widget, as when the application loses the focus, is
        // outside.
        const bool wasInside = old && (old == tree || tree->isAncestorOf(old));
        // The tree list's own customize form counts as inside: its lists drag headers into it.
        const bool nowInside = now && (now == tree || tree->isAncestorOf(now) ||
                                       (tree->CustomizeForm() && tree->CustomizeForm()->isAncestorOf(now)));
        if (wasInside && !nowInside)
            tree->DoExit();
    });
}

// Only a context menu request that is handled here returns true and ends the event; the others are
// observed and go on to their widget.
bool TQelTreeListHints::interactionEvent(QObject *watched, QEvent *event)
{
    TQelTreeList &t = m_tree;
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The mouse asks on the rows; the menu key asks the focused view.
        auto *request = static_cast<QContextMenuEvent *>(event);
        if (watched != t.View()->viewport() &&
            !(watched == t.View() && request->reason() == QContextMenuEvent::Keyboard))
            return false;
        t.ContextMenuRequest(*request);
        return true;
    }
    case QEvent::ParentAboutToChange:
        // Runs while the old parent is still in place, and only for the tree list itself, not for
        // the view or viewport that share this filter.
        if (watched == &t)
            t.DestroyWnd();
        return false;
    case QEvent::MouseButtonPress:
        // A press also cancels a hint that is only pending, so none pops up over whatever the
        // click starts. The press itself still reaches the widget.
        if ((m_timer && m_timer->isActive()) || (m_control && m_control->isVisible()))
            t.HideNodeHint();
        return false;
    default:
        return false;
    }
}
