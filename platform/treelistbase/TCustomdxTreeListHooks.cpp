// The tree list base: the default behaviour of the hook points.
#include "platform/treelistbase/TCustomdxTreeList.h"

#include "platform/treelistbase/TdxTreeListView.h"

#include <QLabel>
#include <QTimer>

// ---------------------------------------------------------------- hook points: defaults

bool TCustomdxTreeList::CanShowLevelSummaryText(int)
{
    return true;
}

void TCustomdxTreeList::LoadFromIniFile(const QString &) {}
void TCustomdxTreeList::SaveToIniFile(const QString &) {}

void TCustomdxTreeList::BeforeApplyLayout() {}

bool TCustomdxTreeList::GetHideFocusRect() const
{
    return HideFocusRect;
}

void TCustomdxTreeList::CreateBandClick() {}
void TCustomdxTreeList::DeleteBandClick() {}
void TCustomdxTreeList::CustomizePageChange(QTabWidget *) {}

bool TCustomdxTreeList::BandHasLayoutBox(int)
{
    return false;
}

bool TCustomdxTreeList::CanExpandParentToShow()
{
    return true;
}

// Hit-tests the 15-pixel strip at the right end of the header cell, inset by 2 pixels on each
// side. For a cell with x from 0 to 99, the inset right edge is 97, so the button covers x 83 to
// 97.
bool TCustomdxTreeList::IsInFilterButton(int x, int y, int column)
{
    QRect r = HeaderCellRect(column);
    const QPoint p(x, y);
    if (!r.contains(p))
        return false;
    r.adjust(2, 2, -2, -2);
    // Measured after the inset, so a header cell narrower than 20 pixels has no filter button.
    if (r.width() < 16)
        return false;
    const QRect button(r.right() - 14, r.top(), 15, r.height());
    return button.contains(p);
}

bool TCustomdxTreeList::BandShowsLayoutName(int)
{
    return false;
}

void TCustomdxTreeList::LayoutFileApplied(const QString &) {}

bool TCustomdxTreeList::FilterIsEmpty()
{
    return true;
}

void TCustomdxTreeList::BeforeClearNodes() {}

bool TCustomdxTreeList::IsBandHighlighted(int)
{
    return false;
}

bool TCustomdxTreeList::IsColumnHighlighted(int)
{
    return false;
}

void TCustomdxTreeList::SetBandHighlight(int, bool) {}
void TCustomdxTreeList::InvalidateColumnHeaders() {}

bool TCustomdxTreeList::IsColumnBandHighlighted(int)
{
    return false;
}

bool TCustomdxTreeList::HighlightChanged()
{
    return false;
}

void TCustomdxTreeList::SetHighlightedBand(int) {}

// Matches the empty setter above: with these defaults a highlighted band is never remembered, so
// an override of one needs the other.
int TCustomdxTreeList::GetHighlightedBand()
{
    return -1;
}

void TCustomdxTreeList::SetPreviousHighlightedBand(int) {}

bool TCustomdxTreeList::GetColumnDisableCaption(int)
{
    return false;
}

void TCustomdxTreeList::GetColumnCaptionText(int, QString &text)
{
    text.clear();
}

quint8 TCustomdxTreeList::GetFilterButtonState(int)
{
    return 0;
}

void TCustomdxTreeList::UpdateFilterStates(bool) {}

int TCustomdxTreeList::GetHeaderImageIndex(int)
{
    return -1;
}

bool TCustomdxTreeList::StatusBarHasButton()
{
    return false;
}

void TCustomdxTreeList::GetStatusBarText(QString &text)
{
    text.clear();
}

void TCustomdxTreeList::GetStatusButtonHint(QString &text)
{
    text.clear();
}

bool TCustomdxTreeList::IsFilterActive()
{
    return false;
}

bool TCustomdxTreeList::StatusBarVisible()
{
    return false;
}

void TCustomdxTreeList::FilterButtonClick(int) {}
void TCustomdxTreeList::StatusButtonClick(bool, const QString &) {}
void TCustomdxTreeList::HeaderDroppedFromList() {}

// Turns a hit test into hover changes and starts or ends hints only when a flag flips, so moving
// within the same area does not restart the delay. Button and text are separate hit types, so
// crossing from one to the other ends one hint and starts the other.
void TCustomdxTreeList::UpdateStatusBarHover(const TdxTreeListHitInfo &hit)
{
    // Another press state (filter button, layout box) tracks the mouse on its own.
    if (m_pressedFilterColumn >= 0 || m_layoutBoxPress != lbaNone)
        return;
    const bool button = hit.hitType == htStatusButton;
    const bool text = hit.hitType == htStatusBar;
    if (button != StatusButtonHover) {
        StatusButtonHover = button;
        if (m_statusBar->isVisible())
            m_statusBar->update(m_statusBar->ButtonRect());
        // Entering with the button held down sets the hover flag but starts no hint; leaving ends
        // the hint whether or not it is held.
        if (button && !m_statusButtonPressed)
            startHint(true);
        else if (!button)
            endHint(true);
    }
    if (text != StatusTextHover) {
        StatusTextHover = text;
        if (text)
            startHint(false);
        else
            endHint(false);
    }
}

// Maps a timer id to its slot: show then end for the button, then the same for the text. Any other
// id gives null, which callers passing an outside id must check.
QTimer *TCustomdxTreeList::hintTimer(int timer) const
{
    switch (timer) {
    case shtButtonShow:
        return m_hintTimers[0].get();
    case shtButtonEnd:
        return m_hintTimers[1].get();
    case shtTextShow:
        return m_hintTimers[2].get();
    case shtTextEnd:
        return m_hintTimers[3].get();
    default:
        return nullptr;
    }
}

bool TCustomdxTreeList::StatusHintTimerActive(int timer) const
{
    const QTimer *t = hintTimer(timer);
    return t && t->isActive();
}

QWidget *TCustomdxTreeList::StatusHintWindow() const
{
    return m_hintWindow.get();
}

// Clears the previous cycle first, so a pending end timer cannot close the new hint early.
void TCustomdxTreeList::startHint(bool button)
{
    endHint(button);
    hintTimer(button ? shtButtonShow : shtTextShow)->start();
}

// Both kinds of hint share one window, so ending either closes whichever is showing, but only that
// kind's timers stop. Going from text to button therefore leaves the button's freshly started show
// timer running.
void TCustomdxTreeList::endHint(bool button)
{
    hintTimer(button ? shtButtonShow : shtTextShow)->stop();
    hintTimer(button ? shtButtonEnd : shtTextEnd)->stop();
    m_hintWindow.reset();
}

// The hover flags are left alone, so hints resume only after the pointer leaves the area and
// enters again.
void TCustomdxTreeList::StopStatusHints()
{
    for (auto &t : m_hintTimers)
        t->stop();
    m_hintWindow.reset();
}

// The anchor is in status-bar coordinates. Assigning the new label destroys the previous one; it
// has no parent widget, so m_hintWindow alone owns it.
void TCustomdxTreeList::showHintWindow(const QString &text, const QPoint &anchor)
{
    m_hintWindow = std::make_unique<QLabel>(text, nullptr, Qt::ToolTip);
    m_hintWindow->setObjectName(QStringLiteral("StatusHint"));
    m_hintWindow->setFont(font());
    // Sized after the font is set, because the label's size depends on it.
    m_hintWindow->adjustSize();
    m_hintWindow->move(m_statusBar->mapToGlobal(anchor));
    m_hintWindow->show();
}

// Runs one step of the hint cycle: a show timer opens the window and starts the matching end
// timer, and an end timer closes it.
void TCustomdxTreeList::StatusHintTimerFired(int timer)
{
    QTimer *t = hintTimer(timer);
    if (!t)
        return;
    // Stopped by hand so that a repeating timer fires once per start.
    t->stop();
    const int textHeight = QFontMetrics(font()).height();
    switch (timer) {
    case shtButtonShow: {
        QString hint;
        GetStatusButtonHint(hint);
        const QRect button = m_statusBar->ButtonRect();
        // QRect::right() is the last pixel inside, so +1 steps past the button and 4 more leaves a
        // gap. A button at x 3, 12 wide, gives 3 + 12 + 4 = 19.
        showHintWindow(hint, QPoint(button.right() + 1 + 4, button.top() - textHeight));
        hintTimer(shtButtonEnd)->start();
        break;
    }
    case shtTextShow: {
        QString text;
        GetStatusBarText(text);
        // The text hint appears only when the text does not fit: on a bar 200 wide, it must be
        // wider than 177 pixels. The end timer starts either way.
        if (QFontMetrics(font()).horizontalAdvance(text) > m_statusBar->width() - 23)
            showHintWindow(text, QPoint(m_statusBar->width() + 4, -textHeight));
        hintTimer(shtTextEnd)->start();
        break;
    }
    default:
        // Unknown ids returned earlier, so only the two end timers get here, and the comparison
        // tells which one it was.
        endHint(timer == shtButtonEnd);
        break;
    }
}

bool TCustomdxTreeList::IsNumericSortColumn(int)
{
    return false;
}

bool TCustomdxTreeList::MayEditGlobalLayouts()
{
    return false;
}

void TCustomdxTreeList::GetGlobalLayoutFolder(QString &name)
{
    name = QStringLiteral(".");
}

void TCustomdxTreeList::GetLocalLayoutFolder(QString &name)
{
    name = QStringLiteral(".");
}

// Leaves the optional without a value, which a caller can tell apart from an empty list of groups.
void TCustomdxTreeList::GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups)
{
    groups.reset();
}

int TCustomdxTreeList::CreateGroupColumn(TCustomListBoxItemData *)
{
    return -1;
}

bool TCustomdxTreeList::IsGroupColumn(int)
{
    return false;
}

void TCustomdxTreeList::RemoveGroupColumn(int) {}
void TCustomdxTreeList::BandHiddenByDrag(int) {}

// By default only a band that is currently hidden can be customized.
bool TCustomdxTreeList::CanCustomizeBand(int band)
{
    return !BandVisible(band);
}

TdxScrollInfo TCustomdxTreeList::GetVertScrollInfo()
{
    return ComputeScrollInfo(RowCount(), RowsPerPage(), m_infiniteScroll);
}
void TCustomdxTreeList::CustomizeFormClosed() {}

void TCustomdxTreeList::GetColumnGroupPage(int, QString &pageName)
{
    pageName.clear();
}

int TCustomdxTreeList::FindGroupColumnIndex(const QString &)
{
    return -1;
}

// Uses the cell's display text, so a search matches what the user sees.
void TCustomdxTreeList::GetNodeSearchText(TdxTreeListNode *node, int column, QString &text)
{
    text = CellDisplayText(node, column);
}
