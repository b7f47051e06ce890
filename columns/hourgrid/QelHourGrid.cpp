/*
 * Shows fourteen days of hour values per node as day columns in one band of a tree list.
 * TSchedData parses lists of minutes into one text per day and widens the grid's EarliestStart and
 * LatestFinish, which bound the scrolling and serve the menu jumps. A day column hands its drawing
 * to the grid, which indexes the node's lists by the column's day less the list's start date.
 * FirstDate decides which days the columns stand for, the show state which lists they read.
 * SetTreeList hooks all this to the tree list and detach undoes it, so the two have to change
 * together.
 */
#include "columns/hourgrid/QelHourGrid.h"

#include "columns/gantt/GanttClasses.h"
#include "platform/base/Clock.h"
#include "platform/base/NodeWalk.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace
{
// "0.##": at most two decimals, no trailing zeros.
QString hoursText(double hours)
{
    // Characters go only while a dot is left, so 2.50 becomes 2.5 and 8.00 becomes 8, but 10.00
    // stops at 10. A tiny negative such as -0.001 ends as -0 and is returned as 0, the text
    // DrawDayCell looks for when it draws a dash.
    QString text = QString::number(hours, 'f', 2);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

const QColor kWeekend(0xF4, 0xF4, 0xF4);
const QColor kPast(0xD3, 0xD3, 0xE4); // $E4D3D3 in the host's order

// The band-drawing link the grid puts in front of the tree list's handler.
struct THourGridBandDraw {
    // The guarded pointer turns null when the grid is destroyed, and the link then only passes on.
    // The key is compared by address and never followed.
    QPointer<TQelHourGrid> grid;
    const QObject *key = nullptr;
    std::function<void(TCustomdxTreeList *, int, QPainter &, const QRect &, QColor &, QString &, bool &)>
        previous;
    void operator()(TCustomdxTreeList *sender, int band, QPainter &p, const QRect &r, QColor &c, QString &t,
                    bool &done) const
    {
        if (grid && grid->HourGridBand() && grid->HourGridBand()->Index() == band) {
            grid->DrawBand(p, r, c);
            done = true;
            return;
        }
        if (previous)
            previous(sender, band, p, r, c, t, done);
    }
};
} // namespace

// ---------------------------------------------------------------- TSchedData

TSchedData::TSchedData(TQelHourGrid *grid) : Grid(grid) {}

QString TSchedData::joined(const std::vector<QString> &list)
{
    QStringList parts;
    for (const QString &v : list)
        parts << v;
    return parts.join(QLatin1Char(','));
}

// Turns minutes into one hour text per day: 480,2*240 gives 8, 4 and 4, the star form being
// count*minutes. The list is replaced and holds at most MaxDays entries; days that do not fit are
// counted in RefusedDays, which speaks of the last parsed text only. Blank text gives an empty
// list and leaves the actual-effort fields alone.
void TSchedData::ParseValues(const QString &text, std::vector<QString> &list)
{
    list.clear();
    RefusedDays = 0;
    if (text.trimmed().isEmpty())
        return;
    qint64 sum = 0;
    const auto addDay = [&](qint64 minutes) {
        if (int(list.size()) >= MaxDays) {
            ++RefusedDays;
            return;
        }
        // Finds the day on which the running sum reaches the actual effort, once, while ActualFlag
        // is -1. With an effort of 600 and days of 480 and 480 the second day reaches it, so
        // ActualFlag is 1 and ActualRemainder is (600 - 480) / 60 = 2 hours. An exact hit leaves
        // the remainder 0. The list size is read before the push, so it is the index this day is
        // about to get.
        if (ActualEffort > 0 && ActualFlag == -1) {
            const qint64 before = sum;
            sum += minutes;
            if (sum >= ActualEffort) {
                ActualFlag = int(list.size());
                ActualRemainder = sum > ActualEffort ? double(ActualEffort - before) / 60.0 : 0;
            }
        }
        list.push_back(hoursText(double(minutes) / 60.0));
    };
    for (const QString &raw : text.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        const qsizetype star = entry.indexOf(QLatin1Char('*'));
        bool ok = false;
        if (star < 0) {
            const qint64 v = entry.toLongLong(&ok);
            // An entry that is no number, an empty one included, still takes a day of 0 minutes,
            // so the days after it keep their offset from the start date.
            addDay(ok ? std::clamp<qint64>(v, -1000000000, 1000000000) : 0);
            continue;
        }
        const qint64 n = entry.left(star).trimmed().toLongLong(&ok);
        if (!ok || n <= 0)
            continue; // a count that is no positive number gives no days
        bool vok = false;
        const qint64 v =
            std::clamp<qint64>(entry.mid(star + 1).trimmed().toLongLong(&vok), -1000000000, 1000000000);
        const qint64 room = MaxDays - qint64(list.size());
        // The count is cut to the free room before the loop, so a huge count cannot keep the loop
        // running. The days cut off are added to RefusedDays here because addDay never sees them.
        const qint64 days = std::min(n, std::max<qint64>(room, 0));
        RefusedDays += int(std::min<qint64>(n - days, MaxDays));
        for (qint64 i = 0; i < days; ++i)
            addDay(vok ? v : 0);
    }
    // When the days never add up to the effort, the flag goes one past the last day, and
    // IsPastActual then takes all the planned days as past.
    if (ActualEffort > 0 && ActualFlag == -1) {
        ActualFlag = int(list.size());
        ActualRemainder = 0;
    }
}

// Can only move the grid's EarliestStart to an earlier day; a later start does not narrow the
// range again. In a show state that pairs ssSetA with another set, a scheduled start other than 0
// counts as well.
void TSchedData::SetPlannedStartDate(TDateTime value)
{
    m_plannedStart = GanttSafeDate(value);
    if (m_plannedStart > 0 && Grid) {
        TDateTime start = m_plannedStart;
        const TShowState s = Grid->ShowState();
        if ((s == (ssSetA | ssSetB) || s == (ssSetA | ssSetC) || s == (ssSetA | ssSetD)) &&
            m_scheduledStart != 0)
            start = std::min(start, m_scheduledStart);
        if (start < Grid->EarliestStart)
            Grid->EarliestStart = start;
    }
}

void TSchedData::SetScheduledStartDate(TDateTime value)
{
    m_scheduledStart = GanttSafeDate(value);
    if (m_scheduledStart > 0 && Grid) {
        TDateTime start = m_scheduledStart;
        const TShowState s = Grid->ShowState();
        if ((s == (ssSetA | ssSetB) || s == (ssSetA | ssSetC) || s == (ssSetA | ssSetD)) &&
            m_plannedStart != 0)
            start = std::min(start, m_plannedStart);
        if (start < Grid->EarliestStart)
            Grid->EarliestStart = start;
    }
}

// LatestFinish is the day after the last one: a start of 45000 with 5 days gives 45005, the last
// day being 45004. It only grows here and is worked out from the start as it stands now, so the
// start has to be set before the duration or the text.
void TSchedData::SetPlannedDuration(int value)
{
    m_plannedDuration = value;
    if (Grid && m_plannedStart + value > 0 && m_plannedStart + value > Grid->LatestFinish)
        Grid->LatestFinish = m_plannedStart + value;
}

void TSchedData::SetScheduledDuration(int value)
{
    m_scheduledDuration = value;
    if (Grid && m_scheduledStart + value > 0 && m_scheduledStart + value > Grid->LatestFinish)
        Grid->LatestFinish = m_scheduledStart + value;
}

// ActualEffort has to be set before this call, since the day it runs out is looked for only while
// the text is parsed.
void TSchedData::SetPlannedText(const QString &text)
{
    // The day of actual effort is found again in the new planned days.
    ActualFlag = -1;
    ActualRemainder = 0;
    ParseValues(text, PlannedValues);
    SetPlannedDuration(int(PlannedValues.size()));
}

void TSchedData::SetScheduledText(const QString &text)
{
    ParseValues(text, ScheduledValues);
    SetScheduledDuration(int(ScheduledValues.size()));
}

void TSchedData::SetAffectedText(const QString &text)
{
    ParseValues(text, AffectedValues);
}

void TSchedData::SetAffectedActualText(const QString &text)
{
    ParseValues(text, AffectedActualValues);
}

// Either value clears the actual effort, so an effort that is to count has to be set after this
// call and before the planned text.
void TSchedData::SetIsRollup(bool value)
{
    m_isRollup = value;
    ActualEffort = 0;
}

// ---------------------------------------------------------------- day column

TQelHourGridColumn::TQelHourGridColumn(TCustomdxTreeList *owner, TQelHourGrid *grid)
    : QelTreelistColumn(owner), m_grid(grid)
{
    SetDisableFilter(true);
}

void TQelHourGridColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    if (!m_grid) {
        QelTreelistColumn::GetDisplayText(node, value, text);
        return;
    }
    m_grid->GetCellText(node, this, text);
}

void TQelHourGridColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                          bool selected, bool focused, QString &text, QColor &colour,
                                          QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                          bool &done)
{
    // A column without a grid draws like an ordinary one. With a grid, done reports the cell as
    // fully painted.
    if (!m_grid) {
        QelTreelistColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                            fontColour, alignment, done);
        return;
    }
    m_grid->DrawDayCell(painter, rect, node, this, selected, colour);
    done = true;
}

// ---------------------------------------------------------------- grid

TQelHourGrid::TQelHourGrid(QObject *owner) : QObject(owner), FirstDate(GanttDateOf(Today()))
{
    FirstDayOfWeek = GanttDayOfWeek(FirstDate);
}

TQelHourGrid::~TQelHourGrid()
{
    detach();
}

TdxTreeListBand *TQelHourGrid::HourGridBand() const
{
    return m_tree ? m_tree->FindBandByName(QStringLiteral("bandHourGrid")) : nullptr;
}

TQelHourGridColumn *TQelHourGrid::DayColumn(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].data() : nullptr;
}

// While there is a band its own state is the answer; m_visible serves before that and is handed to
// the band when a tree list is attached.
bool TQelHourGrid::Visible() const
{
    const TdxTreeListBand *band = HourGridBand();
    return band ? band->Visible() : m_visible;
}

void TQelHourGrid::SetVisible(bool value)
{
    m_visible = value;
    if (TdxTreeListBand *band = HourGridBand())
        band->SetVisible(value);
}

// Undoes SetTreeList. The event filters and connections go first, so deleting the columns and the
// band cannot call back through them. m_tree is cleared last because StopScroll, forgetAllMade and
// HourGridBand read it. The menu is kept for the next tree list.
void TQelHourGrid::detach()
{
    StopScroll();
    for (const auto &w : m_hooked)
        if (w)
            w->removeEventFilter(this);
    m_hooked.clear();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    TCustomdxTreeListControl *tree = m_tree;
    if (tree) {
        // Our band drawing leaves the chain wherever it stands; the free handler too.
        auto *slot = &tree->OnCustomDrawBand;
        // Another grid's link may stand in front of this one, so the walk follows previous until
        // the key matches or a handler of another type ends it. The rest is moved to a local
        // before the assignment destroys the link that holds it.
        while (auto *link = slot->target<THourGridBandDraw>()) {
            if (link->key == this) {
                auto rest = std::move(link->previous);
                *slot = std::move(rest);
                break;
            }
            slot = &link->previous;
        }
        UnchainFreeNodeObject(ScheduleHostOf(tree), this);
    }
    // Passing true has the nodes' pointers cleared before the data they point at is freed.
    forgetAllMade(true);
    for (auto &c : m_columns)
        delete c.data(); // NOLINT: the day columns belong to the grid
    m_columns.clear();
    if (tree)
        if (TdxTreeListBand *band = HourGridBand())
            tree->DeleteBand(band->Index());
    m_scrollTimer.reset();
    m_tree = nullptr;
}

// Setting the same tree list again does nothing; another one, or null, first detaches the old. A
// band already named bandHourGrid is reused and keeps its caption.
void TQelHourGrid::SetTreeList(TCustomdxTreeListControl *tree)
{
    if (tree == m_tree)
        return;
    if (m_tree)
        detach();
    m_tree = tree;
    if (!tree)
        return;
    TdxTreeListBand *band = HourGridBand();
    if (!band) {
        band = tree->AddBand();
        band->SetName(QStringLiteral("bandHourGrid"));
        band->Caption = TranslateText(QStringLiteral("Hour Grid"));
    }
    band->DisableCustomizing = false;
    band->SetVisible(m_visible);
    const int bandIndex = band->Index();
    // The columns stay put and only change meaning: DayIndex is the offset from FirstDate, so
    // scrolling rewrites captions and colours instead of moving columns. The 14 returns in
    // SetFirstDate, DrawBand, the scrolling and the menu jumps, and as column 13 in DrawDayCell
    // and eventFilter, so all of these change together.
    for (int i = 0; i < 14; ++i) {
        auto *c = new TQelHourGridColumn(tree, this); // NOLINT: owned by the grid, freed in detach
        c->DayIndex = i;
        c->SetBandIndex(bandIndex);
        c->SetWidth(DayColumnWidth);
        c->Alignment = c->HeaderAlignment = Qt::AlignCenter;
        c->ReadOnly = c->DisableCustomizing = c->DisableDragging = true;
        c->Sizing = false;
        c->NoSorting = true;
        c->SetName(QStringLiteral("colDay%1").arg(i + 1));
        c->Caption = TranslateText(QStringLiteral("Day")) + QString::number(i + 1);
        m_columns.emplace_back(c);
    }
    tree->OnCustomDrawBand =
        THourGridBandDraw{QPointer<TQelHourGrid>(this), this, std::move(tree->OnCustomDrawBand)};
    m_scrollTimer = std::make_unique<QTimer>();
    m_scrollTimer->setInterval(500);
    connect(m_scrollTimer.get(), &QTimer::timeout, this, &TQelHourGrid::ScrollTick);
    // Has to follow the creation of the columns, as it gives each one its weekday caption and
    // colour.
    SetFirstDate(GanttDateOf(Today()));
    if (!m_menu)
        buildMenu();
    // Both viewports are watched, because header clicks scroll the days while a right click on a
    // cell opens the menu.
    for (QObject *w :
         std::initializer_list<QObject *>{tree->View()->viewport(), tree->Header()->viewport()}) {
        w->installEventFilter(this);
        m_hooked.emplace_back(w);
    }
    // With the flag off nothing is chained until SetAutoDeleteData turns it on. The Grid test
    // leaves the data of another hour grid to that grid's own link.
    if (m_autoDeleteData)
        ChainFreeNodeObject(ScheduleHostOf(tree), this, [this](QObject *o) {
            auto *data = qobject_cast<TSchedData *>(o);
            if (!data || data->Grid != this)
                return false;
            FreeSchedData(data);
            return true;
        });
    TdxTreeListModel *model = tree->Model();
    // This signal comes while the rows still exist, so the model can still map them to nodes,
    // whose pointers are the keys of m_made.
    m_connections.push_back(connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                    [this, model](const QModelIndex &parent, int first, int last) {
                                        for (int row = first; row <= last; ++row)
                                            forgetMade(model->nodeOf(model->index(row, 0, parent)));
                                    }));
    m_connections.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset to an empty tree the keys of m_made may point at freed nodes, so
        // forgetAllMade gets false and does not follow them. A finish of 0 and a start of 99999
        // mean that no date has been collected yet.
        if (m_tree && m_tree->AbsoluteCount() == 0 && !m_made.empty()) {
            forgetAllMade(false);
            LatestFinish = 0;
            EarliestStart = 99999;
        }
    }));
}

void TQelHourGrid::forgetMade(TdxTreeListNode *first)
{
    if (!first || m_made.empty())
        return;
    ForEachNodeFrom(first, [this](TdxTreeListNode *n) {
        const auto it = m_made.find(n);
        if (it == m_made.end())
            return;
        // The node's pointer is cleared only if it still leads to this data; another object hung
        // there since stays.
        if (IQelScheduleHost *host = ScheduleHostOf(m_tree))
            if (host->ScheduleObject(n) == it->second.get())
                host->SetScheduleObject(n, nullptr);
        m_made.erase(it);
    });
}

// Frees the data the grid made. With nodesAlive false the keys are dropped without being followed,
// so the flag must be true only while the nodes can still be written to.
void TQelHourGrid::forgetAllMade(bool nodesAlive)
{
    IQelScheduleHost *host = nodesAlive && m_tree ? ScheduleHostOf(m_tree) : nullptr;
    if (host)
        for (auto &[node, data] : m_made)
            if (host->ScheduleObject(const_cast<TdxTreeListNode *>(node)) == data.get())
                host->SetScheduleObject(const_cast<TdxTreeListNode *>(node), nullptr);
    m_made.clear();
}

// Gives the node's schedule data, making it on first use. An OnGetSchedData handler answers alone,
// and its null is final. Otherwise m_made owns the new object while the node carries a bare
// pointer, which is why that pointer is cleared before an entry is dropped. The result can be
// null, and callers have to test for it.
TSchedData *TQelHourGrid::GetSchedData(TdxTreeListNode *node)
{
    if (OnGetSchedData) {
        TSchedData *data = nullptr;
        OnGetSchedData(this, node, data);
        return data;
    }
    IQelScheduleHost *host = ScheduleHostOf(m_tree);
    if (!node || !host || !host->HasNodeData(node))
        return nullptr;
    if (QObject *object = host->ScheduleObject(node))
        return qobject_cast<TSchedData *>(object); // another kind of object is no schedule data
    auto data = std::make_unique<TSchedData>(this);
    data->ElementType = host->ScheduleElementType(node);
    // If the node refuses the object, the unique_ptr frees it on return; it moves to m_made only
    // once the node carries it.
    if (!host->SetScheduleObject(node, data.get()))
        return nullptr;
    TSchedData *result = data.get();
    m_made.emplace(node, std::move(data));
    return result;
}

// Data made by the grid is freed by erasing its entry in m_made, other data by delete; doing both
// would free it twice. The caller's pointer is dead afterwards.
void TQelHourGrid::FreeSchedData(QObject *object)
{
    auto *data = qobject_cast<TSchedData *>(object);
    if (!data)
        return;
    bool made = false;
    for (auto it = m_made.begin(); it != m_made.end(); ++it)
        if (it->second.get() == data) {
            m_made.erase(it); // frees it
            made = true;
            break;
        }
    if (!made)
        delete data; // NOLINT: the host's data, handed over to be freed
    // The collected range starts afresh only while the whole tree list is being cleared. Freeing
    // the data of a single node leaves EarliestStart and LatestFinish as they were, even if that
    // node had set them.
    if (m_tree && m_tree->ClearingNodes()) {
        LatestFinish = 0;
        EarliestStart = 99999;
    }
}

// Without a tree list only the flag is kept, for SetTreeList to read. A tree list that has no
// schedule host gives null here, which both chain functions accept.
void TQelHourGrid::SetAutoDeleteData(bool value)
{
    if (value == m_autoDeleteData)
        return;
    m_autoDeleteData = value;
    if (!m_tree)
        return;
    IQelScheduleHost *host = ScheduleHostOf(m_tree);
    if (value)
        ChainFreeNodeObject(host, this, [this](QObject *o) {
            auto *data = qobject_cast<TSchedData *>(o);
            if (!data || data->Grid != this)
                return false;
            FreeSchedData(data);
            return true;
        });
    else
        UnchainFreeNodeObject(host, this);
}

// The time of day is cut off because each cell's day is FirstDate plus DayIndex. FirstDayOfWeek
// has to follow in the same step, as the weekend colours below and the week lines of DrawBand are
// worked out from it.
void TQelHourGrid::SetFirstDate(TDateTime date)
{
    FirstDate = std::trunc(GanttSafeDate(date));
    FirstDayOfWeek = GanttDayOfWeek(FirstDate);
    if (!m_tree)
        return;
    const auto names = DayNameTables();
    {
        TTreeListUpdateLock lock(*m_tree);
        const QFontMetrics fm(m_tree->font());
        for (int i = 0; i < 14; ++i) {
            TQelHourGridColumn *c = DayColumn(i);
            if (!c)
                continue;
            // Weekdays run from 1 to 7, with 1 and 7 as the weekend. With FirstDayOfWeek 4, column
            // 3 gives (3 + 3) % 7 + 1 = 7 and column 4 gives (3 + 4) % 7 + 1 = 1.
            const int weekday = (FirstDayOfWeek - 1 + i) % 7 + 1;
            c->Color = weekday == 1 || weekday == 7 ? kWeekend : QColor(Qt::white);
            c->Caption = names[size_t(weekday - 1)].Short;
            DayColumnWidth = std::max(DayColumnWidth, fm.horizontalAdvance(c->Caption) + 6);
        }
    }
    m_tree->update();
    m_tree->View()->viewport()->update();
}

// Every state but ssSetA alone asks for a width of at least 56, to fit two values. Going back to
// ssSetA does not narrow the columns, as the shared width only grows.
void TQelHourGrid::SetShowState(TShowState value)
{
    m_showState = value;
    DayColumnWidth = std::max(DayColumnWidth, value == ssSetA ? 32 : 56);
    if (m_tree)
        m_tree->View()->viewport()->update();
}

// Turning this on forces ssSetA. Turning it off moves ssSetA on to ssSetB and keeps any other
// state. The submenu and its separator may be absent, hence the tests.
void TQelHourGrid::SetPlannedOnly(bool value)
{
    if (value == m_plannedOnly)
        return;
    m_plannedOnly = value;
    if (m_showMenu)
        m_showMenu->menuAction()->setVisible(!value);
    if (m_showSeparator)
        m_showSeparator->setVisible(!value);
    if (value || m_showState == ssSetA)
        SetShowState(value ? ssSetA : ssSetB);
}

// The text stays empty when the day lies outside the list. A valueType of -1 stands for no list
// and skips GetSchedData, which could otherwise create data for the node.
void TQelHourGrid::GetDayValue(TdxTreeListNode *node, int dayIndex, int valueType, QString &text)
{
    text.clear();
    TSchedData *data = valueType == -1 ? nullptr : GetSchedData(node);
    if (!data)
        return;
    const TDateTime day = FirstDate + dayIndex;
    const auto item = [&](const std::vector<QString> &list, TDateTime start) -> QString {
        // The distance from the list's start is the index: a list starting at 45000, seen from
        // FirstDate 45002 in column 1, gives 45003 - 45000 = 3, its fourth entry. The number stays
        // a double until the bounds are checked, so no out-of-range value is cast.
        const double offset = std::trunc(GanttSafeDate(day) - GanttSafeDate(start));
        if (offset < 0 || offset >= double(list.size()))
            return {};
        return list[size_t(offset)];
    };
    switch (valueType) {
    case 0: {
        const double offset = std::trunc(day - data->PlannedStartDate());
        if (offset >= 0 && offset < double(data->PlannedValues.size())) {
            text = data->PlannedValues[size_t(offset)];
            if (text.isEmpty())
                text = QStringLiteral("0");
        }
        break;
    }
    case 1:
        text = item(data->ScheduledValues, data->ScheduledStartDate());
        break;
    case 2:
        // Filled only on the day where the effort ends partway. With a planned start of 45000,
        // ActualFlag 3 and FirstDate 45001, that is column 2.
        if (data->ActualRemainder != 0 && data->ActualFlag == dayIndex + FirstDate - data->PlannedStartDate())
            text = hoursText(data->ActualRemainder);
        break;
    case 3:
        text = item(data->AffectedValues, data->AffectedStartDate);
        break;
    case 4:
        text = item(data->AffectedActualValues, data->AffectedActualStartDate);
        break;
    default:
        break;
    }
}

// Gives one value, or two joined by a slash. If more than two sets are chosen, only the lowest and
// the highest are shown. One missing value of a pair reads 0, as in 4/0, while a pair with both
// missing leaves the cell empty. With m_plannedOnly the show state is not consulted.
void TQelHourGrid::GetCellText(TdxTreeListNode *node, const TQelHourGridColumn *column, QString &text)
{
    text.clear();
    const int day = column ? column->DayIndex : 0;
    if (m_plannedOnly) {
        GetDayValue(node, day, 0, text);
        return;
    }
    std::vector<int> chosen;
    for (int s = 0; s < 4; ++s)
        if (m_showState & (1 << s))
            chosen.push_back(s);
    if (chosen.empty())
        return;
    // Maps a bit of the show state to a GetDayValue type and always steps over type 2. With a
    // fourth caption, bits 0 to 3 give 0, 1, 3 and 4. Without one, type 1 is stepped over too, and
    // they give 0, 3, 4 and -1.
    const auto valueType = [this](int n) {
        if (FourthValueHintCaption().isEmpty() && n > 0)
            ++n;
        if (n > 1)
            ++n;
        return n > 4 ? -1 : n;
    };
    QString a;
    GetDayValue(node, day, valueType(chosen.front()), a);
    if (chosen.size() == 1) {
        text = a;
        return;
    }
    QString b;
    GetDayValue(node, day, valueType(chosen.back()), b);
    if (a.isEmpty() && b.isEmpty())
        return;
    text =
        (a.isEmpty() ? QStringLiteral("0") : a) + QLatin1Char('/') + (b.isEmpty() ? QStringLiteral("0") : b);
}

// ActualFlag counts from the planned start, so with a start of 45000, ActualFlag 3 and FirstDate
// 45002, columns 0 and 1 are past (3 >= 2 and 3 >= 3) and column 2 is not. The day on which the
// effort runs out counts as past. A flag of -1 means that no effort was placed.
bool TQelHourGrid::IsPastActual(TdxTreeListNode *node, int dayIndex, const QString &text)
{
    if (text.isEmpty())
        return false;
    TSchedData *data = GetSchedData(node);
    return data && data->ActualFlag >= 0 &&
           data->ActualFlag >= FirstDate - data->PlannedStartDate() + dayIndex;
}

void TQelHourGrid::DrawDayCell(QPainter &p, const QRect &rect, TdxTreeListNode *node,
                               TQelHourGridColumn *column, bool selected, const QColor &cellColour)
{
    QString text;
    GetCellText(node, column, text);
    // SetFirstDate and SetShowState only raise DayColumnWidth; the column takes the new width
    // here, when it is next painted.
    if (column->Width() != DayColumnWidth)
        column->SetWidth(DayColumnWidth);
    const bool printing = m_tree && m_tree->PrintMode();
    // Decided before zeros turn into dashes: a 0 is not empty, so a past day without hours still
    // gets the past colour.
    const bool past = IsPastActual(node, column->DayIndex, text);
    QColor colour = cellColour;
    // The past colour beats all others. A selected cell keeps its day colour and shows the
    // selection through its text colour. A row colour other than window or white replaces the
    // weekend shade only while the cell is not selected.
    if (past)
        colour = kPast;
    else if (colour == clWindow.ToQColor() || colour == QColor(Qt::white) || selected)
        colour = column->Color.isValid() ? column->Color : QColor(Qt::white);
    p.save();
    p.fillRect(rect, colour);
    p.setPen(clBtnShadow.ToQColor());
    // Neighbours share an edge, so each cell draws one vertical side and the outermost column adds
    // the missing one: column 0 the left side in print, column 13 the right side on screen.
    if (printing) {
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (column->DayIndex == 0)
            p.drawLine(rect.topLeft(), rect.bottomLeft());
    } else {
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (column->DayIndex == 13)
            p.drawLine(rect.topRight(), rect.bottomRight());
    }
    // Has to come before the slash test below, so that 0/0 is drawn as a single dash in the normal
    // font size.
    if (text == QLatin1String("0") || text == QLatin1String("0/0"))
        text = QStringLiteral("-");
    QColor fontColour(Qt::black);
    if (selected && !past) {
        IQelScheduleHost *host = ScheduleHostOf(m_tree);
        const bool focus =
            m_tree && (m_tree->hasFocus() || m_tree->isAncestorOf(QApplication::focusWidget()));
        if (host)
            fontColour = focus ? host->ScheduleHighlightTextColor() : host->ScheduleHideSelectionTextColor();
    }
    QFont font = m_tree ? m_tree->font() : QFont();
    const bool twoValues = text.contains(QLatin1Char('/'));
    if (twoValues)
        font.setPointSize(7);
    if (printing && past && text != QLatin1String("-"))
        font.setUnderline(true);
    p.setFont(font);
    QFontMetrics fm(font);
    if (!printing && fm.horizontalAdvance(text) > rect.width() - 4 && text.contains(QLatin1Char('.'))) {
        if (fm.horizontalAdvance(text) <= rect.width() + 9)
            text.chop(1);
        else
            text = text.left(text.indexOf(QLatin1Char('.')));
    }
    const int w = fm.horizontalAdvance(text);
    const int x = rect.left() + (rect.width() - w) / 2;
    const int y = rect.top() + 2 + fm.ascent();
    // The whole text is drawn in the after-slash colour and its front part is drawn again in black
    // from the same point. Of 4/6, the 4/ ends up black and the 6 keeps its colour without being
    // measured separately.
    if (twoValues) {
        p.setPen(AfterSlashFontColor.ToQColor());
        p.drawText(QPoint(x, y), text);
        p.setPen(Qt::black);
        p.drawText(QPoint(x, y), text.left(text.indexOf(QLatin1Char('/')) + 1));
        fontColour = Qt::black;
    } else {
        p.setPen(fontColour);
        p.drawText(QPoint(x, y), text);
    }
    // On screen two adjacent lines near the bottom of the cell mark a past day, where print
    // underlines the font. The right end repeats the left margin, so the lines match the centred
    // text.
    if (past && !printing && text != QLatin1String("-")) {
        const int margin = x - rect.left();
        const int right = rect.right() - margin - (w >= rect.width() ? 1 : 0);
        p.setPen(fontColour);
        p.drawLine(x - 1, rect.bottom() - 3, right, rect.bottom() - 3);
        p.drawLine(x - 1, rect.bottom() - 4, right, rect.bottom() - 4);
    }
    p.restore();
}

void TQelHourGrid::DrawBand(QPainter &p, const QRect &rect, const QColor &colour)
{
    p.save();
    p.fillRect(rect, colour);
    p.setPen(clBtnShadow.ToQColor());
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.setPen(QColor(Qt::white));
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.drawLine(rect.topLeft(), rect.topRight());
    // Counts the columns before the first weekday 1: with FirstDayOfWeek 4 it is 8 - 4 = 4, and
    // column 4 starts a new week. The second line stands 7 columns further on.
    const int c = FirstDayOfWeek == 1 ? 0 : 8 - FirstDayOfWeek;
    // Takes the fourteen columns to be equally wide, which holds because they share
    // DayColumnWidth.
    const int step = (rect.width() + 1) / 14;
    const int x1 = rect.left() + c * step, x2 = rect.left() + (c + 7) * step;
    const QFontMetrics fm(p.font());
    const int y = rect.top() + 2 + fm.ascent();
    const auto dateText = [](TDateTime d) { return QLocale().toString(GanttDayOf(d), QLocale::ShortFormat); };
    p.setPen(Qt::black);
    p.drawText(QPoint(rect.left() + 2, y), dateText(FirstDate));
    // When c is 0 the first date falls on the opening date, at the same point and with the same
    // text, so nothing is smeared.
    for (const auto &[x, d] : {std::pair{x1, FirstDate + c}, std::pair{x2, FirstDate + c + 7}}) {
        p.setPen(clBtnShadow.ToQColor());
        p.drawLine(x - 1, rect.top() + 2, x - 1, rect.bottom() - 2);
        p.setPen(Qt::black);
        p.drawText(QPoint(x + 2, y), dateText(d));
    }
    p.restore();
}

// ---------------------------------------------------------------- scrolling

void TQelHourGrid::ScrollEarlier()
{
    // A start of 99999 means none was collected, and one below 2 is taken as no date; in both
    // cases there is nothing to scroll towards. Standing exactly on the earliest start ends the
    // scrolling.
    if (EarliestStart == 99999 || EarliestStart < 2 || EarliestStart == FirstDate)
        return;
    // The earliest start holds the view only when the view starts after it.
    const TDateTime earlier = FirstDate - ScrollStep;
    SetFirstDate(FirstDate > EarliestStart ? std::max(earlier, EarliestStart) : earlier);
}

void TQelHourGrid::ScrollLater()
{
    // LatestFinish is the day after the last one, so the view stops once that last day is in
    // column 13. With a finish of 45016, FirstDate can reach 45002 and goes no further.
    if (LatestFinish >= 2 && LatestFinish > FirstDate + 14)
        SetFirstDate(std::min(FirstDate + ScrollStep, LatestFinish - 14));
}

// Takes the first step at once and leaves the repeats to the timer. The first repeat comes after
// 500 ms and ScrollTick then shortens the interval to 50, so a short click moves one step while a
// held button keeps running. ScrollDirection has to be set before the call: 1 goes earlier, other
// values later.
void TQelHourGrid::StartScroll()
{
    m_lastScrollTick.start();
    ScrollDirection == 1 ? ScrollEarlier() : ScrollLater();
    if (m_scrollTimer)
        m_scrollTimer->start();
}

void TQelHourGrid::ScrollTick()
{
    m_scrollTimer->setInterval(50);
    ScrollDirection == 1 ? ScrollEarlier() : ScrollLater();
    if (ScrollStep < 14 && m_lastScrollTick.isValid() && m_lastScrollTick.elapsed() >= 300) {
        ScrollStep = 1;
        m_lastScrollTick.start();
    }
}

// Puts the step and the 500 ms delay back, so the next press starts slowly again. The timer is
// missing until a tree list is attached.
void TQelHourGrid::StopScroll()
{
    ScrollStep = 1;
    if (ScrollDirection == 0 && m_tree)
        m_tree->unsetCursor();
    ScrollPressed = false;
    if (m_scrollTimer) {
        m_scrollTimer->stop();
        m_scrollTimer->setInterval(500);
    }
    ScrollDirection = 0;
}

bool TQelHourGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (!widget || !m_tree || !mouse)
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    // Tested before the visibility and editing checks, so letting go of the button ends a running
    // scroll even if the band was hidden or an editor opened meanwhile.
    if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton && ScrollPressed) {
        StopScroll();
        return true;
    }
    if (!Visible() || m_tree->Editing() || m_tree->HeaderDragging)
        return false;
    // The event may come from the header or the cell viewport, and both positions are brought into
    // the tree list's coordinates before the hit test.
    const QPoint pos = widget->mapTo(m_tree, e->position().toPoint());
    const TdxTreeListHitInfo hit = m_tree->GetHitInfo(pos);
    TdxTreeListColumn *column =
        hit.column >= 0 && hit.column < m_tree->ColumnCount() ? m_tree->Columns(hit.column) : nullptr;
    auto *day = qobject_cast<TQelHourGridColumn *>(column);
    const bool ours = day && day->HourGrid() == this;
    // Over the day headers the left half of the fourteen columns scrolls earlier and the right
    // half later. Returning true keeps the event from the tree list, except for a right press,
    // which is let through.
    if (ours && (hit.hitType == htColumn || hit.hitType == htFilterButton || hit.hitType == htColumnEdge)) {
        QRect first = m_tree->ColumnHeaderRect(DayColumn(0)->Index());
        QRect last = m_tree->ColumnHeaderRect(DayColumn(13)->Index());
        const int middle = (first.left() + last.right()) / 2;
        ScrollDirection = pos.x() > middle ? 2 : 1;
        m_tree->setCursor(Qt::PointingHandCursor);
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            ScrollPressed = true;
            StartScroll();
        } else if (type == QEvent::MouseButtonDblClick) {
            // A double click takes a single step, as the timer is stopped before it can fire.
            StartScroll();
            StopScroll();
        } else if (type == QEvent::MouseButtonPress && e->button() == Qt::RightButton)
            return false;
        return true;
    }
    // The ticks are brought in line with the show state before the menu opens. The press still
    // goes on to the tree list.
    if (ours && hit.node && type == QEvent::MouseButtonPress && e->button() == Qt::RightButton) {
        StopScroll();
        tickShowItem();
        if (m_menu)
            m_menu->popup(e->globalPosition().toPoint());
        return false;
    }
    StopScroll();
    return false;
}

// ---------------------------------------------------------------- menu

namespace
{
// Indexed by the tag of a Show item: 0 to 3 are single sets, 4 to 9 the pairs in the order of
// kPairs. The two tables have to stay in step, since buildShowItems makes the pair tags as 4 plus
// the index in kPairs.
constexpr TShowState kTagStates[] = {ssSetA,          ssSetB,          ssSetC,          ssSetD,
                                     ssSetA | ssSetB, ssSetA | ssSetC, ssSetA | ssSetD, ssSetB | ssSetC,
                                     ssSetB | ssSetD, ssSetC | ssSetD};
constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
} // namespace

void TQelHourGrid::buildMenu()
{
    ++MenuBuilds;
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("HourGridMenu"));
    m_showItems.clear();
    m_showMenu.reset();
    m_showSeparator.reset();
    m_firstDateItem = nullptr;
    const std::pair<const char *, int> items[] = {{"Item Earliest Start", 43},
                                                  {"Item Latest Finish", 44},
                                                  {"-", 0},
                                                  {"Earliest Start", 41},
                                                  {"Latest Finish", 42},
                                                  {"-", 0},
                                                  {"Today", 45}};
    for (const auto &[caption, tag] : items) {
        if (tag == 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction *a = m_menu->addAction(TranslateText(QString::fromLatin1(caption)));
        a->setData(tag);
        const int t = tag;
        connect(a, &QAction::triggered, this, [this, t] { MenuCommand(t); });
        // The first command is remembered because the Show submenu and its separator are inserted
        // in front of it, also when setCaption rebuilds them later.
        if (!m_firstDateItem)
            m_firstDateItem = a;
    }
    buildShowItems(m_firstDateItem);
}

void TQelHourGrid::buildShowItems(QAction *before)
{
    // The actions belong to the submenu, so the list of pointers to them is emptied before the
    // submenu is destroyed.
    m_showItems.clear();
    m_showMenu.reset(); // its item leaves the menu with it
    m_showSeparator.reset();
    int lastSet = -1;
    // The highest caption that is set decides how many items there are; an empty one below it
    // still gets its item, so tags keep matching slots. Without the first caption there is no Show
    // submenu at all.
    for (int i = 0; i < 4; ++i)
        if (!m_captions[i].isEmpty())
            lastSet = i;
    CaptionCount = lastSet;
    if (m_captions[0].isEmpty())
        return;
    m_showMenu = std::make_unique<QMenu>(TranslateText(QStringLiteral("Show")));
    m_menu->insertMenu(before, m_showMenu.get());
    auto *group = new QActionGroup(m_showMenu.get());
    const auto add = [&](const QString &caption, int tag) {
        QAction *a = m_showMenu->addAction(caption);
        a->setCheckable(true);
        a->setData(tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { ShowItemCommand(tag); });
        m_showItems.push_back(a);
    };
    for (int i = 0; i <= lastSet; ++i)
        add(m_captions[i], i);
    // A pair appears once its higher slot is within reach. With lastSet 2 the pairs 0-1, 0-2 and
    // 1-2 are added, with the tags 4, 5 and 7.
    for (int pair = 0; pair < 6; ++pair)
        if (kPairs[pair][1] <= lastSet)
            add(m_captions[kPairs[pair][0]] + QStringLiteral(" / ") + m_captions[kPairs[pair][1]], 4 + pair);
    for (QAction *a : m_showItems)
        if (a->data().toInt() == 4)
            a->setChecked(true);
    m_showSeparator = std::make_unique<QAction>();
    m_showSeparator->setSeparator(true);
    m_showSeparator->setVisible(!m_plannedOnly);
    m_menu->insertAction(before, m_showSeparator.get());
}

// A caption set before the menu exists is only stored. Later ones rebuild the Show items, which
// ticks tag 4, so tickShowItem has to run afterwards to bring back the tick of the current state.
void TQelHourGrid::setCaption(int slot, const QString &value)
{
    if (m_captions[slot] == value)
        return;
    m_captions[slot] = value;
    if (!m_menu)
        return; // attaching builds the menu
    buildShowItems(m_firstDateItem);
    if (m_showMenu) {
        m_showMenu->menuAction()->setVisible(!m_plannedOnly);
        tickShowItem();
    }
}

void TQelHourGrid::tickShowItem()
{
    for (QAction *a : m_showItems) {
        const int tag = a->data().toInt();
        a->setChecked(tag >= 0 && tag < 10 && kTagStates[tag] == m_showState);
    }
}

void TQelHourGrid::ShowItemCommand(int tag)
{
    if (tag < 0 || tag >= 10)
        return;
    SetShowState(kTagStates[tag]);
    tickShowItem();
}

// Serves the two item commands of the menu. Both dates stay 0 when the focused node has no
// schedule data, and MenuCommand then leaves the view where it is.
void TQelHourGrid::FocusedRange(TDateTime &start, TDateTime &finish)
{
    start = finish = 0;
    TSchedData *d = m_tree ? GetSchedData(m_tree->FocusedNode()) : nullptr;
    if (!d)
        return;
    const TDateTime ps = d->PlannedStartDate(), ss = d->ScheduledStartDate();
    const int pd = d->PlannedDuration(), sd = d->ScheduledDuration();
    const bool a = m_showState & ssSetA;
    if (m_showState == ssSetA)
        start = ps;
    else if (a) {
        // A planned start without planned days gives way to the scheduled one if that has days.
        // Otherwise the earlier of two real dates counts, so 45003 and 45001 give 45001; values of
        // 2 or less are taken as no date.
        if (d->PlannedValues.empty() && !d->ScheduledValues.empty())
            start = ss;
        else if (ps > 2 && ss > 2)
            start = std::min(ps, ss);
        else
            start = ps > 2 ? ps : ss;
    } else
        start = ss;
    if (start < 2)
        finish = start;
    else if (m_showState == ssSetA)
        finish = start + pd;
    else if (!a)
        finish = start + sd;
    else if (ps > 2 && ss < 2)
        finish = std::max(ps + pd, ss + sd);
    else if (ps > 2)
        finish = start + pd;
    else
        finish = start + sd;
}

void TQelHourGrid::MenuCommand(int tag)
{
    TDateTime start = 0, finish = 0;
    switch (tag) {
    case 41:
        if (EarliestStart != 99999 && EarliestStart > 2)
            SetFirstDate(EarliestStart);
        break;
    case 42:
        // Puts the last day into the last column: a finish of 45020 sets FirstDate to 45006, and
        // the columns run up to 45019.
        if (LatestFinish > 2)
            SetFirstDate(LatestFinish - 14);
        break;
    case 43:
        FocusedRange(start, finish);
        if (start != 99999 && start > 2)
            SetFirstDate(start);
        break;
    case 44:
        FocusedRange(start, finish);
        if (finish > 2)
            SetFirstDate(finish - 14);
        break;
    case 45:
        SetFirstDate(GanttDateOf(Today()));
        break;
    default:
        break;
    }
}
