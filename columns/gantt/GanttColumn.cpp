// The Gantt column: lifecycle, records, scale, header, bars and labels.
#include "columns/gantt/GanttColumn.h"

#include "columns/gantt/GanttHeaderMouse.h"
#include "columns/gantt/GanttLinkRouter.h"
#include "columns/gantt/GanttPainter.h"
#include "core/QelApplicationForm.h"
#include "platform/base/Clock.h"
#include "platform/base/IniFile.h"
#include "platform/base/NodeWalk.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "ui/printing/QelReportCellLink.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
TDateTime today()
{
    return GanttDateOf(Today());
}

// The time of day becomes the fraction of the date: 18:00 is 64800000 ms, and divided by 86400000
// that adds 0.75 to the whole day number.
TDateTime nowDate()
{
    const QDateTime n = Now();
    return GanttDateOf(n.date()) + n.time().msecsSinceStartOfDay() / 86400000.0;
}
} // namespace

// The lowest byte is red and the third byte is blue, the reverse of the usual web order: 0x2DB5FF
// gives red 0xFF, green 0xB5, blue 0x2D. Bits above the third byte are masked off.
TColor ColorFromBGR(quint32 bgr)
{
    return TColor::Rgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A function-local static holds the folder, so it is shared by the whole process and exists from
// first use. It is returned by reference because the scope object both reads and replaces it.
QString &TGanttSettingsFolderScope::inForce()
{
    static QString folder;
    return folder;
}

// The exchange installs the new folder and keeps the old one in a single step. Scopes may nest,
// but they must end in reverse order of creation, or an outer folder is put back too early.
TGanttSettingsFolderScope::TGanttSettingsFolderScope(QString folder)
    : m_previous(std::exchange(inForce(), std::move(folder)))
{
}

TGanttSettingsFolderScope::~TGanttSettingsFolderScope()
{
    inForce() = std::move(m_previous);
}

// ---------------------------------------------------------------- lifecycle

TQelGanttColumn::TQelGanttColumn(TCustomdxTreeList *owner)
    : QelTreelistColumn(owner), m_links(std::make_unique<TGanttLinkRouter>(*this)),
      m_painter(std::make_unique<TGanttPainter>(*this)), m_mouse(std::make_unique<TGanttHeaderMouse>(*this)),
      m_saveTimer(std::make_unique<QTimer>())
{
    m_PlannedColor = ColorFromBGR(0xFFBFBF);
    m_ScheduledColor = ColorFromBGR(0xFF8080);
    m_ActualColor = ColorFromBGR(0x2DB5FF);
    m_ForecastColor = ColorFromBGR(0x0000C8);
    m_BaselineColor = ColorFromBGR(0xFF0080);
    m_ProposedColor = ColorFromBGR(0x000000);
    m_LevelColor = ColorFromBGR(0xE55500);
    m_AffectedColor = ColorFromBGR(0x008000);
    m_EstimatedColor = ColorFromBGR(0xFF0080);
    m_ApprovedColor = clBtnShadow;
    m_DeliverableColor = clBtnShadow;
    m_ProjectColor = ColorFromBGR(0x404040);
    m_TaskColor = ColorFromBGR(0xF0F0F0);
    m_SameProjectColor = ColorFromBGR(0x808080);
    m_CrossProjectColor = ColorFromBGR(0x0000FF);

    // The first number of each zoom is the span in minutes that fills the column's width: 10080 is
    // 7 days, 43200 is 30, 129600 is 90 and 525600 is 365. RecalcScale divides it by the width.
    m_zooms = {TZoom{10080, 3, 4}, TZoom{43200, 2, 3}, TZoom{129600, 1, 2}, TZoom{525600, 0, 2}};
    m_strips[0] = std::make_unique<TYearlyHeaderStrip>();
    m_strips[1] = std::make_unique<TQuarterlyHeaderStrip>();
    m_strips[2] = std::make_unique<TMonthlyHeaderStrip>();
    m_strips[3] = std::make_unique<TWeeklyHeaderStrip>();
    m_strips[4] = std::make_unique<TDailyHeaderStrip>();
    // Passing Generation itself would return at once without computing a scale, hence the + 1.
    RecalcScale(Generation + 1);
    SetHeaderStart(today());

    connect(m_mouse->Timer(), &QTimer::timeout, this, &TQelGanttColumn::AutoScrollTick);
    // Starting a running QTimer begins its interval again, so several starts less than 400 ms
    // apart end in one write. The ok result of that write is not looked at here.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(400);
    connect(m_saveTimer.get(), &QTimer::timeout, this, [this] {
        bool ok = true;
        writeSettings(ok);
    });

    ReadOnly = true;
    DisableCaption = true;
    DisableCustomizing = true;
    DisableDragging = true;
    DisableEditor = true;
    NoSorting = true;
    SetDisableFilter(true);
    SetSorted(csNone);
    BuildMenu();
    if (!Designing)
        m_globalIndex = RegisterGanttColumn(this);
    SetQelIsDefaultCol(false);
    // A column made in code is never loaded from a form: its header drawing is set here already.
    InstallHeaderDrawing();
    // Binding comes last because from here on widget events and model signals can reach the
    // column, and by then its scale, timers and menu exist. It also ends by loading the settings,
    // on top of the defaults assigned above.
    BindTreeList(owner);
}

TQelGanttColumn::~TQelGanttColumn()
{
    // Unhooking precedes the freeing of records, so no model signal or filtered event arrives
    // while they are being destroyed. The bound tree pointer stays set, because forgetAllRecords
    // still needs it to find the host.
    FlushSettings();
    unhookWidgets();
    forgetAllRecords();
    UnregisterGanttColumn(m_globalIndex);
}

void TQelGanttColumn::forgetAllRecords()
{
    // Take every record off its node, then free them; their links go with them.
    IQelScheduleHost *host = m_boundTree ? ScheduleHostOf(m_boundTree) : nullptr;
    // Records are moved into a local list first, so m_records is already empty when their
    // destructors run and a callback cannot find a half-destroyed record in it.
    std::vector<std::unique_ptr<TGanttDataElement>> records;
    for (auto &[node, record] : m_records) {
        // The slot is cleared only when it still holds this very record; an object that something
        // else has put there since is left in place.
        if (host && host->ScheduleObject(const_cast<TdxTreeListNode *>(node)) == record.get())
            host->SetScheduleObject(const_cast<TdxTreeListNode *>(node), nullptr);
        records.push_back(std::move(record));
    }
    m_records.clear();
    // The link lists are emptied by hand because the flag raised below makes LinkRemoved and
    // LinkDetached return at once. That spares a list search per link and avoids updates between
    // records that are dying in no particular order.
    m_links->AllLinks.Clear();
    m_links->LinkOrder.Clear();
    m_tearingDown = true;
    records.clear();
    m_tearingDown = false;
}

// For another Gantt column the display switches are copied through their setters, so each setter's
// side effects, such as menu rebuilds, happen too. Any other source gets the base copy alone. This
// column must already have a tree list, since the lock dereferences it.
void TQelGanttColumn::Assign(const TdxTreeListColumn &source)
{
    const auto *other = dynamic_cast<const TQelGanttColumn *>(&source);
    if (!other) {
        QelTreelistColumn::Assign(source);
        return;
    }
    TTreeListUpdateLock lock(*TreeList());
    QelTreelistColumn::Assign(source);
    SetShowPlanned(other->m_ShowPlanned);
    SetShowProposed(other->m_ShowProposed);
    SetShowBaseline(other->m_ShowBaseline);
    SetShowLevel(other->m_ShowLevel);
    SetShowAffected(other->m_ShowAffected);
    SetShowScheduled(other->m_ShowScheduled);
    SetShowActual(other->m_ShowActual);
    SetShowForecast(other->m_ShowForecast);
    SetShowDependencies(other->m_ShowDependencies);
    SetShowPercentComplete(other->m_ShowPercentComplete);
    SetShowFinishDates(other->m_ShowFinishDates);
}

void TQelGanttColumn::Loaded()
{
    Sizing = true;
    // A stored minimum width above 150 is kept; a smaller one is raised to 150.
    MinWidth = std::max(MinWidth, 150);
    if (!OnCustomDrawColumnHeader)
        InstallHeaderDrawing();
    // These two colours go back to their built-in values whatever was set before, and this must
    // stay ahead of LoadSettings so that it cannot overwrite what the settings bring in.
    m_PlannedColor = ColorFromBGR(0xFFBFBF);
    m_ScheduledColor = ColorFromBGR(0xFF8080);
    LoadSettings();
}

// Writing the fields directly, not through the setters, lets ten switches change with a single
// repaint and no menu rebuild. The switches for affected, estimated and approved are left as they
// are.
void TQelGanttColumn::RestoreDefaults()
{
    m_ShowForecast = m_ShowScheduled = m_ShowDependencies = m_ShowActual = m_ShowFinishDates = true;
    m_ShowPercentComplete = m_ShowBaseline = m_ShowLevel = m_ShowPlanned = true;
    m_ShowProposed = false;
    Repaint();
}

// The first tree bound at run time is the one the column stays with: later calls, and calls while
// designing, skip the hooking and just reload the settings.
void TQelGanttColumn::BindTreeList(TCustomdxTreeList *control)
{
    if (control && !Designing && !m_boundTree) {
        m_boundTree = control;
        hookWidgets(control);
        if (IQelScheduleHost *host = ScheduleHostOf(control)) {
            // Several columns can share one host, so this handler claims an object only if it is a
            // record owned by this column. Returning false reports that the object was not freed
            // here.
            ChainFreeNodeObject(host, this, [this](QObject *object) {
                auto *record = qobject_cast<TGanttDataElement *>(object);
                if (!record || record->OwnerColumn() != this)
                    return false;
                FreeRecord(record);
                return true;
            });
            host->DrawTooltipHandler() = [this](QObject *s, TdxTreeListNode *n, int c, QPainter *p, bool &d) {
                DrawLinkTooltip(s, n, c, p, d);
            };
        }
        // Records follow their nodes: removed rows and a cleared tree free them.
        TdxTreeListModel *model = control->Model();
        // The signal is taken before the removal because the rows must still resolve to nodes: the
        // node pointer is the key of m_records. The link index is invalidated once, after the
        // whole range.
        m_connections.push_back(connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                        [this, model](const QModelIndex &parent, int first, int last) {
                                            for (int row = first; row <= last; ++row)
                                                removeRecordsOf(model->nodeOf(model->index(row, 0, parent)));
                                            InvalidateLinkIndex();
                                        }));
        m_connections.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this, control] {
            // A reset that leaves nodes in the tree keeps the records. Only an emptied tree frees
            // them, and then each Node pointer is nulled first because the nodes behind them are
            // gone; for the same reason the host's slots are not touched.
            if (control->AbsoluteCount() == 0 && !m_records.empty()) {
                std::vector<std::unique_ptr<TGanttDataElement>> records;
                for (auto &entry : m_records)
                    records.push_back(std::move(entry.second));
                m_records.clear();
                for (auto &record : records)
                    record->Node = nullptr;
                m_links->AllLinks.Clear();
                m_links->LinkOrder.Clear();
                m_tearingDown = true;
                records.clear();
                m_tearingDown = false;
            }
            InvalidateLinkIndex();
        }));
        // Inserting, moving and re-sorting rows leave the records valid, as these are keyed by
        // node and not by position. Just the link index has to be built again.
        m_connections.push_back(
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { InvalidateLinkIndex(); }));
        m_connections.push_back(
            connect(model, &QAbstractItemModel::rowsMoved, this, [this] { InvalidateLinkIndex(); }));
        m_connections.push_back(
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { InvalidateLinkIndex(); }));
        Repaint();
    }
    LoadSettings();
}

void TQelGanttColumn::removeRecordsOf(TdxTreeListNode *first)
{
    if (!first || m_records.empty())
        return;
    ForEachNodeFrom(first, [this](TdxTreeListNode *n) {
        auto it = m_records.find(n);
        if (it == m_records.end())
            return;
        // Ownership moves to a local before the entry is erased, so the record lives until the end
        // of this lambda. The host's slot can then be compared with it and its extra data handed
        // out while it still exists.
        std::unique_ptr<TGanttDataElement> record = std::move(it->second);
        m_records.erase(it);
        if (IQelScheduleHost *host = m_boundTree ? ScheduleHostOf(m_boundTree) : nullptr)
            if (host->ScheduleObject(n) == record.get())
                host->SetScheduleObject(n, nullptr);
        if (record->ExtraData && OnDeleteExtraData)
            OnDeleteExtraData(this, record->ExtraData);
    });
}

void TQelGanttColumn::hookWidgets(TCustomdxTreeList *tree)
{
    // Mouse and paint events go to the viewports of Qt scroll areas, not to the areas themselves,
    // so the viewports need the filter. Band headers are those that exist at the time of binding.
    std::vector<QObject *> widgets{tree->View()->viewport(), tree->Header()->viewport(), tree->Header()};
    for (auto *band : tree->findChildren<TdxTreeListBandHeader *>())
        widgets.push_back(band);
    for (QObject *w : widgets) {
        w->installEventFilter(this);
        m_hookedWidgets.emplace_back(w);
    }
}

void TQelGanttColumn::unhookWidgets()
{
    // An entry may have become null by now, hence the test before the call.
    for (const auto &w : m_hookedWidgets)
        if (w)
            w->removeEventFilter(this);
    m_hookedWidgets.clear();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_boundTree)
        if (IQelScheduleHost *host = ScheduleHostOf(m_boundTree))
            UnchainFreeNodeObject(host, this);
}

// ---------------------------------------------------------------- records

TGanttDataElement *TQelGanttColumn::FindDataElement(TdxTreeListNode *node) const
{
    // A plain lookup that creates nothing, unlike GetDataElement. PrintCell relies on this to
    // leave rows without a record alone.
    const auto it = m_records.find(node);
    return it == m_records.end() ? nullptr : it->second.get();
}

// Finds the node's record or creates it on first request, so merely drawing a row can add one. The
// result is null for a null node, a tree without a schedule host, a slot held by something else,
// or a host that refuses the new record.
TGanttDataElement *TQelGanttColumn::GetDataElement(TdxTreeListNode *node)
{
    if (!node)
        return nullptr;
    if (TGanttDataElement *known = FindDataElement(node))
        return known;
    IQelScheduleHost *host = ScheduleHostOf(TreeList());
    if (!host)
        return nullptr;
    if (QObject *object = host->ScheduleObject(node))
        return qobject_cast<TGanttDataElement *>(object) &&
                       qobject_cast<TGanttDataElement *>(object)->OwnerColumn() == this
                   ? static_cast<TGanttDataElement *>(object)
                   : nullptr; // another kind of object holds the slot
    auto record = std::make_unique<TGanttDataElement>(this, node);
    // If the host refuses, the unique_ptr frees the new record on return and m_records stays
    // unchanged.
    if (!host->SetScheduleObject(node, record.get()))
        return nullptr;
    TGanttDataElement *result = record.get();
    // The map becomes the owner, while the host's slot keeps a plain pointer. Whoever erases the
    // entry must therefore see that the slot does not go on pointing at the record.
    m_records.emplace(node, std::move(record));
    return result;
}

// Goes through GetDataElement, so it may create the record. The coordinates in the returned bar
// are those of its last ComputeBar call, which is not made here.
TGanttBar *TQelGanttColumn::GetBar(TdxTreeListNode *node)
{
    TGanttDataElement *record = GetDataElement(node);
    return record ? record->Bar.get() : nullptr;
}

void TQelGanttColumn::FreeRecord(QObject *object)
{
    auto *record = qobject_cast<TGanttDataElement *>(object);
    if (!record)
        return;
    if (record->ExtraData && OnDeleteExtraData)
        OnDeleteExtraData(this, record->ExtraData);
    // Cleared once the handler has had it, so that the same extra data cannot be handed out a
    // second time.
    record->ExtraData = nullptr;
    // Both the node and the record's identity must match before the map entry is erased, since the
    // node may by now map to a different record. A record that fails the test has no owner in the
    // map and is deleted directly.
    const auto it = m_records.find(record->Node);
    if (it != m_records.end() && it->second.get() == record) {
        std::unique_ptr<TGanttDataElement> owned = std::move(it->second);
        m_records.erase(it);
    } else {
        delete record; // NOLINT: a record this column no longer tracks
    }
    InvalidateLinkIndex();
}

IQelScheduleHost *TQelGanttColumn::RecordScheduleHost() const
{
    return ScheduleHostOf(TreeList());
}

// Drops the hover pointer when its owner goes away. There is no test of m_tearingDown, so this
// also works while records are freed in bulk.
void TQelGanttColumn::RecordDestroyed(TGanttDataElement *record)
{
    if (HoveredLink && HoveredLink->Owner == record)
        HoveredLink = nullptr;
}

// Makes one dependency as two halves that point at each other: the incoming half belongs to the
// successor, the outgoing half to the predecessor. For AddLink(B, A, t), B.Links gains a link
// whose target is A, and A.BackLinks gains one whose target is B. Null records and a link from a
// record to itself give null; a repeated call adds a second pair.
TGanttLink *TQelGanttColumn::AddLink(TGanttDataElement *successor, TGanttDataElement *predecessor,
                                     int dependencyType)
{
    if (!successor || !predecessor || successor == predecessor)
        return nullptr;
    auto in = std::make_unique<TGanttLink>(successor);
    auto out = std::make_unique<TGanttLink>(predecessor);
    in->IsIncoming = true;
    in->TargetNode = predecessor->Node;
    out->TargetNode = successor->Node;
    in->DependencyType = out->DependencyType = dependencyType;
    in->Partner = out.get();
    out->Partner = in.get();
    // The plain pointer is taken before the move into Links empties the unique_ptr. Just this
    // incoming half enters the shared lists, so a dependency is listed once and not twice.
    TGanttLink *result = in.get();
    m_links->AllLinks.Add(result);
    m_links->LinkOrder.Add(result);
    successor->Links.push_back(std::move(in));
    predecessor->BackLinks.push_back(std::move(out));
    InvalidateLinkIndex();
    return result;
}

// For a predecessor that has no record here: the target is given by name and project id, and the
// link gets neither a Partner nor a half in any BackLinks. Code that follows a link must allow for
// both being absent.
TGanttLink *TQelGanttColumn::AddUnloadedLink(TGanttDataElement *successor, const QString &targetName,
                                             const QString &targetProjectId, int dependencyType)
{
    if (!successor)
        return nullptr;
    auto in = std::make_unique<TGanttLink>(successor);
    in->IsIncoming = true;
    in->TargetName = targetName;
    in->TargetProjectId = targetProjectId;
    in->DependencyType = dependencyType;
    TGanttLink *result = in.get();
    m_links->AllLinks.Add(result);
    m_links->LinkOrder.Add(result);
    successor->Links.push_back(std::move(in));
    InvalidateLinkIndex();
    return result;
}

void TQelGanttColumn::LinkRemoved(TGanttLink *link)
{
    if (m_tearingDown)
        return;
    m_links->AllLinks.Remove(link);
    m_links->LinkOrder.Remove(link);
    // Either half of a pair may be the hovered one, so the partner is compared as well.
    if (HoveredLink == link || (HoveredLink && HoveredLink == link->Partner))
        HoveredLink = nullptr;
    InvalidateLinkIndex();
}

void TQelGanttColumn::LinkDetached(TGanttLink *link)
{
    if (m_tearingDown)
        return;
    // The link leaves AllLinks but moves to the end of LinkOrder: with A, B, C in order, detaching
    // A gives B, C, A. Hovering over the link itself survives; hovering over its partner does not.
    m_links->AllLinks.Remove(link);
    m_links->LinkOrder.Remove(link);
    m_links->LinkOrder.Add(link);
    if (HoveredLink && HoveredLink == link->Partner)
        HoveredLink = nullptr;
    InvalidateLinkIndex();
}

// ---------------------------------------------------------------- scale

qint64 TQelGanttColumn::MinutesToX(qint64 minutes) const
{
    // RecalcScale stores 0 when the column has no width, and dividing by it must be avoided.
    if (MinutesPerPixel == 0)
        return 0;
    // Rounding down, not toward zero, keeps pixels even on both sides of Origin. At 14.4 minutes
    // per pixel, one day (1440 minutes) after Origin is x 100, and 10 minutes before it is x -1,
    // not 0. The clamp bounds dates that lie very far away.
    const double x = std::floor(double(minutes - Origin) / MinutesPerPixel);
    return qint64(std::clamp(x, -double(GanttMaxX), double(GanttMaxX)));
}

int TQelGanttColumn::DateToX(TDateTime date) const
{
    return int(MinutesToX(DateToMinutes(date)));
}

// Generation stamps the scale: ComputeBar redoes a bar whose stamp differs, so raising the number
// makes the computed bars out of date without visiting them. Passing the current number does
// nothing, and without a tree list the scale is computed only while designing.
void TQelGanttColumn::RecalcScale(quint32 newGeneration)
{
    if ((!TreeList() && !Designing) || newGeneration == Generation)
        return;
    // The count starts again at 1 just before the 32-bit range ends, so it does not wrap round to
    // 0.
    Generation = newGeneration >= 4294967293u ? 1 : newGeneration;
    const bool printing = TreeList() && TreeList()->PrintMode() && m_headerRect.width() > 0;
    const int width = printing ? m_headerRect.width() : Width();
    // At the weekly zoom a width of 700 pixels gives 10080 / 700 = 14.4 minutes per pixel. While
    // printing, the width of the printed header replaces that of the column.
    MinutesPerPixel = width > 0 ? double(m_zooms[size_t(m_zoomLevel)].Minutes) / width : 0;
    // With 14.4 minutes per pixel, 18 scroll pixels make 259.2 minutes, rounded to 259.
    // AutoScrollMax, here 700 / 18 = 38, is held at 1 or more for very narrow columns.
    ScrollStep = MinutesToDate(qint64(std::llround(m_scrollPixels * MinutesPerPixel)));
    AutoScrollMax = std::max(1, Width() / m_scrollPixels);
}

// Puts x 0 at the earlier of the earliest known date and the header start, so neither falls at a
// negative x. Bars computed earlier keep coordinates counted from the old Origin until they are
// computed under a new Generation.
void TQelGanttColumn::UpdateOrigin()
{
    const TDateTime earliest = GetEarliestDate();
    Origin = DateToMinutes(earliest < HeaderStart ? earliest : HeaderStart);
}

TDateTime TQelGanttColumn::GetEarliestDate() const
{
    // 99999.0 means that no date has been recorded yet. Being so high, it also lets the first real
    // date win the comparison in LowerEarliestDate.
    return EarliestDate != 99999.0 ? EarliestDate : today();
}

TDateTime TQelGanttColumn::GetLatestDate() const
{
    // Here 0 is the mark for nothing recorded, and a week after the earliest date stands in.
    return LatestDate != 0 ? LatestDate : GetEarliestDate() + 7;
}

void TQelGanttColumn::RaiseLatestDate(TDateTime date)
{
    date = GanttSafeDate(date);
    if (date != LatestDate && date > LatestDate)
        LatestDate = date;
}

void TQelGanttColumn::LowerEarliestDate(TDateTime date)
{
    date = GanttSafeDate(date);
    // A date of 0 means no date, and it would otherwise beat every real one. Unlike
    // RaiseLatestDate, a change here is also saved.
    if (date != 0 && date < EarliestDate) {
        EarliestDate = date;
        SaveSettings();
    }
}

// Moves the visible window and derives its end from the zoom: 7 days, or 1, 3 or 12 months. With
// zoom 2, a start of 10 March gives an end of 10 June. A date of 0 stands for the present moment.
void TQelGanttColumn::SetHeaderStart(TDateTime date)
{
    date = GanttSafeDate(date);
    HeaderStart = date == 0 ? nowDate() : date;
    static constexpr int months[] = {0, 1, 3, 12};
    HeaderEnd =
        m_zoomLevel == 0 ? GanttSafeDate(HeaderStart + 7) : GanttAddMonths(HeaderStart, months[m_zoomLevel]);
}

void TQelGanttColumn::SetHeaderEnd(TDateTime date)
{
    date = GanttSafeDate(date);
    HeaderEnd = date;
    static constexpr int months[] = {0, 1, 3, 12};
    // The mirror of SetHeaderStart: the start is counted back from the end. With an end of 0 or
    // less the start stays where it was.
    if (date > 0)
        HeaderStart = m_zoomLevel == 0 ? GanttSafeDate(date - 7) : GanttAddMonths(date, -months[m_zoomLevel]);
}

// Returns the level in force afterwards, so an index outside 0 to 3 hands back the unchanged
// level. The order matters: the new scale and Generation come first, then Origin, and only then
// the bars, which depend on both.
int TQelGanttColumn::SelectZoom(int index)
{
    if (index == m_zoomLevel || index < 0 || index > 3)
        return m_zoomLevel;
    m_zoomLevel = index;
    RecalcScale(Generation + 1);
    UpdateOrigin();
    RecomputeAll();
    // The start stays the same; the call is made for HeaderEnd, whose distance from the start
    // depends on the new zoom.
    SetHeaderStart(HeaderStart);
    // Menu tags 21 to 24 stand for zoom levels 0 to 3.
    for (int tag = 21; tag <= 24; ++tag)
        if (QAction *a = MenuAction(tag))
            a->setChecked(tag - 21 == index);
    Repaint();
    SaveSettings();
    return m_zoomLevel;
}

// Builds the caption for the current zoom, but can also move the visible window: a start after the
// year 2100 is brought back to 2001. Callers should not take it for a pure query.
QString TQelGanttColumn::BandCaptionText()
{
    if (Designing)
        return TranslateText(QStringLiteral("Gantt"));
    QDate start = GanttDayOf(HeaderStart);
    if (start.year() > 2100) {
        // The day is limited to the length of the month in 2001, so 29 February 2104 becomes 28
        // February. The time of day is added back below, and HeaderEnd is read afterwards because
        // SetHeaderStart changes it.
        const QDate moved(2001, start.month(),
                          std::min(start.day(), QDate(2001, start.month(), 1).daysInMonth()));
        SetHeaderStart(GanttDateOf(moved) + (HeaderStart - std::floor(HeaderStart)));
        start = GanttDayOf(HeaderStart);
    }
    const QDate end = GanttDayOf(HeaderEnd);
    const int y = start.year(), y2 = end.year(), m = start.month(), d = start.day();
    // Integer division turns months into quarters: March gives 5 / 3 = 1, April 6 / 3 = 2,
    // December 14 / 3 = 4.
    const int q = (m + 2) / 3;
    const auto months = MonthNameTables();
    const auto days = DayNameTables();
    const QString monthName = months[size_t(m - 1)].Long;
    // The weekday number counts from 1, the name table from 0.
    const QString dayName = days[size_t(GanttDayOfWeek(HeaderStart) - 1)].Long;
    const QString prefix = TranslateText(QStringLiteral("Gantt: "));
    const bool cjk = GanttIsCjkLanguage();
    const auto y4 = [](int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); };
    switch (m_zoomLevel) {
    case 0:
        return cjk ? prefix + QString::number(y) + TranslateText(QStringLiteral("Year")) + QLatin1Char(' ') +
                         monthName + QLatin1Char(' ') + QString::number(d) +
                         TranslateText(QStringLiteral("day ")) + QLatin1Char(' ') + dayName
                   : prefix + QStringLiteral("%1, %2 %3, %4").arg(dayName, monthName).arg(d).arg(y4(y));
    case 1:
        return cjk ? prefix + QString::number(y) + TranslateText(QStringLiteral("Year")) + QLatin1Char(' ') +
                         monthName
                   : prefix + QStringLiteral("%1, %2").arg(monthName, y4(y));
    case 2:
        return cjk ? prefix + QStringLiteral("%1, %2 %3")
                                  .arg(y4(y))
                                  .arg(q)
                                  .arg(TranslateText(QStringLiteral("Quarter ")))
                   : TranslateText(QStringLiteral("Gantt: Quarter ")) +
                         QStringLiteral("%1, %2").arg(q).arg(y4(y));
    default:
        // A window of twelve months usually touches two years: a start of 15 March 2024 gives
        // 2024/2025.
        return y == y2 ? prefix + y4(y) : prefix + y4(y) + QLatin1Char('/') + y4(y2);
    }
}

void TQelGanttColumn::InstallHeaderDrawing()
{
    // The handler draws with the tree list's font and ignores the column and caption it is passed.
    // It captures this, so it must not be called once the column is gone.
    OnCustomDrawColumnHeader = [this](TdxTreeListColumn *, QPainter &p, const QRect &r, const QString &,
                                      bool &d) { DrawColumnHeader(TreeList(), p, r, TreeList()->font(), d); };
}

void TQelGanttColumn::DrawColumnHeader(QObject *Sender, QPainter &canvas, const QRect &rect,
                                       const QFont &font, bool &done)
{
    m_painter->DrawColumnHeader(Sender, canvas, rect, font, done);
}

// ---------------------------------------------------------------- drawing

int TQelGanttColumn::ToCell(int cellLeft, int cellEnd, int x) const
{
    // Turns a chart coordinate into a cell coordinate. With cellLeft 100, cellEnd 400 and
    // VisibleStartX 1000, x 1050 becomes 150, while x 2000 would be 1100 and is held at 400. The
    // sum is done in 64 bits so it cannot overflow, and the max keeps the clamp's bounds in order
    // when the cell is empty.
    const qint64 v = qint64(cellLeft) + x - VisibleStartX;
    return int(std::clamp<qint64>(v, cellLeft, std::max(cellLeft, cellEnd)));
}

int TQelGanttColumn::ClipStart(int cellLeft, int cellEnd, int x) const
{
    // A bar that begins left of the visible part starts at the cell's edge; ClipEnd does the same
    // for one that runs past the right side.
    return x < VisibleStartX ? cellLeft : ToCell(cellLeft, cellEnd, x);
}

int TQelGanttColumn::ClipEnd(int cellLeft, int cellEnd, int x) const
{
    return x > VisibleEndX ? std::max(cellLeft, cellEnd) : ToCell(cellLeft, cellEnd, x);
}

bool TQelGanttColumn::IsLevelOnly(const TGanttDataElement *r) const
{
    // True when the level dates are the only kind of these seven being shown. ComputeBar then
    // takes the row's range straight from them and leaves the overall earliest and latest dates
    // alone.
    return m_ShowLevel && r->HasLevel && !m_ShowPlanned && !m_ShowProposed && !m_ShowBaseline &&
           !m_ShowScheduled && !m_ShowActual && !m_ShowForecast;
}

TQelGanttColumn::TLaneRow TQelGanttColumn::ScaledLanes(int layout, int h)
{
    // Entries are eighteenths of the row height: top and bottom of three lanes, then the anchor,
    // then the link lane. Layout 2 at height 36 gives lanes 10-18, 18-26 and 18-26, anchor 22 and
    // link lane 8. In layout 1 the three lanes coincide; in layout 4 each has its own band.
    static constexpr int table[4][8] = {{6, 12, 6, 12, 6, 12, 9, 6},
                                        {5, 9, 9, 13, 9, 13, 11, 4},
                                        {5, 9, 5, 9, 9, 13, 11, 4},
                                        {4, 7, 7, 10, 10, 13, 11, 3}};
    const int *t = table[std::clamp(layout, 1, 4) - 1];
    TLaneRow row{};
    for (int i = 0; i < 3; ++i) {
        row.top[i] = h * t[2 * i] / 18;
        row.bottom[i] = h * t[2 * i + 1] / 18;
    }
    row.anchor = h * t[6] / 18;
    row.linkLane = h * t[7] / 18;
    return row;
}

int TQelGanttColumn::LayoutOf(const TGanttDataElement *r) const
{
    // Rows that are not tasks use the single-lane layout whatever is switched on.
    if (!r || !IsGanttTaskLike(r->ElementType))
        return 1;
    // Counts the groups in use and picks the table row. With two groups, layout 2 sets the first
    // lane apart from the others, and layout 3 sets the third apart. Baseline plus planned gives a
    // and b, so 2; planned plus forecast gives b and c, so 3.
    const auto layoutFor = [](bool a, bool b, bool c) {
        const int n = int(a) + int(b) + int(c);
        if (n == 3)
            return 4;
        if (n == 2)
            return a ? 2 : 3;
        return 1;
    };
    // Proposed counts by its switch alone, with no look at the record, so turning it on reserves
    // the first lane in every task row.
    const bool a = (m_ShowLevel && r->HasLevel) || (m_ShowBaseline && r->HasBaseline) || m_ShowProposed;
    const bool b = m_ShowPlanned && r->HasPlanned;
    const bool c = (m_ShowActual && r->HasActual()) || (m_ShowScheduled && r->HasScheduled) ||
                   (m_ShowForecast && r->HasForecast);
    return layoutFor(a, b, c);
}

void TQelGanttColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                       bool selected, bool focused, QString &text, QColor &colour,
                                       QFont &font, QColor &fontColour, Qt::Alignment &alignment, bool &done)
{
    if (DrawingLocked)
        return;
    // The painted cell decides the width. If it differs from the column's, the scale is rebuilt
    // under a new Generation before any bar is computed, or the bar would be drawn to the old
    // scale.
    if (Width() != rect.width()) {
        SetWidth(rect.width());
        RecalcScale(Generation + 1);
    }
    TGanttDataElement *record = GetDataElement(node);
    if (record) {
        // The order is fixed: the coordinates must be current before links are arranged and the
        // row painted. Rows without a record fall through to the base class's drawing.
        ComputeBar(node, record->Bar.get());
        ArrangeLinkSlots(record);
        PaintRow(painter, rect, false, 1, record->Bar.get(), text, colour, 0, selected, node);
        done = true;
        return;
    }
    QelTreelistColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                        fontColour, alignment, done);
}

void TQelGanttColumn::RecomputeAll()
{
    TCustomdxTreeList *tree = TreeList();
    if (!tree)
        return;
    // Bars already stamped with the current Generation return at once, so calling this without a
    // new Generation costs little and changes nothing in them.
    for (int i = 0; i < tree->Count(); ++i)
        ComputeBar(tree->Items(i));
}

// Works out a row's date range and turns its dates into pixels, once per Generation. When a bar is
// passed, its owner supplies the record and the node is not used.
void TQelGanttColumn::ComputeBar(TdxTreeListNode *node, TGanttBar *bar)
{
    TGanttDataElement *r = bar ? bar->Owner : GetDataElement(node);
    if (!r)
        return;
    bar = r->Bar.get();
    // The stamp acts as a cache key: new dates in the record do not reach the bar until its stamp
    // and Generation differ.
    if (bar->Generation == Generation)
        return;
    ++BarsComputed;
    if (Origin == 0)
        UpdateOrigin();
    const quint16 type = r->ElementType;
    const bool task = IsGanttTaskLike(type);
    const bool affectedView = AffectedMode && m_ShowAffected && IsAffectedType(type);
    const bool levelOnly = IsLevelOnly(r);
    if (task || IsGanttDeliverableLike(type) || affectedView) {
        // The end begins at a low value and is raised by each shown finish; the start then begins
        // at that end and is lowered by each shown start. Planned 10 to 20 with forecast 12 to 25
        // gives the range 10 to 25.
        r->SetRangeEnd(std::min(r->ProposedStart, r->RangeStart));
        if (levelOnly)
            r->SetRangeEnd(r->LevelFinish);
        else {
            const auto raise = [r](bool shown, TDateTime finish) {
                if (shown)
                    r->SetRangeEnd(std::max(finish, r->RangeEnd));
            };
            raise(m_ShowPlanned && r->HasPlanned, r->PlannedFinish);
            raise(m_ShowProposed, r->ProposedFinish);
            raise(m_ShowBaseline && r->HasBaseline, r->BaselineFinish);
            if (!affectedView) {
                raise(m_ShowLevel && r->HasLevel, r->LevelFinish);
                raise(m_ShowAffected && r->HasAffected, r->AffectedFinish);
            }
            raise(m_ShowScheduled && r->HasScheduled, r->ScheduledFinish);
            // PercentComplete is in hundredths of a percent, so 10000 is complete and ends at the
            // scheduled finish. Otherwise the scheduled and planned lengths are added: 10 and 6
            // days at 5000 give 16 * 0.5 = 8 days after the scheduled start.
            if (m_ShowActual && r->HasActual() && r->PercentComplete != 0) {
                TDateTime f = r->ScheduledFinish;
                if (r->PercentComplete != 10000)
                    f = r->ScheduledStart + std::round((r->ScheduledFinish - r->ScheduledStart +
                                                        r->PlannedFinish - r->PlannedStart) *
                                                       r->PercentComplete / 10000.0);
                raise(true, f);
            }
            raise(m_ShowForecast && r->HasForecast, r->ForecastFinish);
            raise(WithEstimated, r->EstimatedFinish);
            raise(WithEstimated, r->ApprovedFinish);
            RaiseLatestDate(r->RangeEnd);
        }
        r->SetRangeStart(r->RangeEnd);
        if (levelOnly)
            r->SetRangeStart(r->LevelStart);
        else {
            const auto lower = [r](bool shown, TDateTime start) {
                // A start of 0 means no date and would win every minimum, so it is skipped. The
                // finishes need no such test, since 0 cannot win a maximum.
                if (shown && start > 0)
                    r->SetRangeStart(std::min(start, r->RangeStart));
            };
            lower(m_ShowPlanned && r->HasPlanned, r->PlannedStart);
            lower(m_ShowProposed, r->ProposedStart);
            lower(m_ShowBaseline && r->HasBaseline, r->BaselineStart);
            if (!affectedView) {
                lower(m_ShowLevel && r->HasLevel, r->LevelStart);
                lower(m_ShowAffected && r->HasAffected, r->AffectedStart);
            }
            lower(m_ShowScheduled && r->HasScheduled, r->ScheduledStart);
            lower(m_ShowActual && r->HasActual(), r->ScheduledStart);
            lower(m_ShowForecast && r->HasForecast, r->GetForecastStart());
            lower(WithEstimated, r->EstimatedStart);
            lower(WithEstimated, r->ApprovedStart);
            LowerEarliestDate(r->RangeStart);
        }
    }
    const auto sx = [this](TDateTime d) { return DateToX(d); };
    // A finish date includes its whole day, so the bar ends one pixel before the next day begins.
    // At 100 pixels a day, a task on day 3 alone runs from 300 to 399.
    const auto fx = [this](TDateTime d) { return DateToX(GanttSafeDate(d) + 1) - 1; };
    bar->PlannedStartX = sx(r->PlannedStart), bar->PlannedFinishX = fx(r->PlannedFinish);
    bar->ProposedStartX = sx(r->ProposedStart), bar->ProposedFinishX = fx(r->ProposedFinish);
    bar->BaselineStartX = sx(r->BaselineStart), bar->BaselineFinishX = fx(r->BaselineFinish);
    bar->LevelStartX = sx(r->LevelStart), bar->LevelFinishX = fx(r->LevelFinish);
    bar->ScheduledStartX = sx(r->ScheduledStart), bar->ScheduledFinishX = fx(r->ScheduledFinish);
    bar->ForecastStartX = sx(r->GetForecastStart()), bar->ForecastFinishX = fx(r->ForecastFinish);
    bar->AffectedStartX = sx(r->AffectedStart), bar->AffectedFinishX = fx(r->AffectedFinish);
    bar->AffectedReferenceStartX = sx(r->AffectedReferenceStart);
    bar->AffectedReferenceFinishX = fx(r->AffectedReferenceFinish);
    bar->AffectedPeriod1StartX = sx(r->AffectedPeriod1Start),
    bar->AffectedPeriod1FinishX = fx(r->AffectedPeriod1Finish);
    bar->AffectedPeriod2StartX = sx(r->AffectedPeriod2Start),
    bar->AffectedPeriod2FinishX = fx(r->AffectedPeriod2Finish);
    bar->ActualStartX = bar->ScheduledStartX;
    // With both kinds shown, the forecast begins no earlier than the scheduled finish, so it
    // continues that bar and does not cover it.
    if (m_ShowScheduled)
        bar->ForecastStartX = std::max(bar->ForecastStartX, bar->ScheduledFinishX);
    // The element type alone is not enough: a milestone with a duration above 1 is measured like a
    // bar with length.
    const bool milestone = type == pmeMILESTONE && r->Duration <= 1;
    // At 0 percent both coordinates become -1, which stands for no progress bar.
    if (r->PercentComplete == 0)
        bar->ActualStartX = bar->ActualProgressX = -1;
    else if (r->PercentComplete == 10000 || milestone)
        bar->ActualProgressX = bar->ScheduledFinishX;
    else {
        // The same sum as for the range end, now in pixels: a scheduled width of 1000 plus a
        // planned width of 600 at 2500 puts progress 400 pixels past the start. The planned part
        // counts only when both its dates are set.
        qint64 w = qint64(bar->ScheduledFinishX) - bar->ScheduledStartX;
        if (r->PlannedStart > 0 && r->PlannedFinish > 0)
            w += qint64(bar->PlannedFinishX) - bar->PlannedStartX;
        bar->ActualProgressX = int(
            std::clamp<qint64>(bar->ScheduledStartX + std::llround(double(w) * r->PercentComplete / 10000.0),
                               -GanttMaxX, GanttMaxX));
    }
    struct Kind {
        bool shown;
        TDateTime start;
        int startX, finishX;
    };
    const Kind kinds[] = {
        {m_ShowProposed && r->HasProposed, r->ProposedStart, bar->ProposedStartX, bar->ProposedFinishX},
        {m_ShowScheduled, r->ScheduledStart, bar->ScheduledStartX, bar->ScheduledFinishX},
        {m_ShowPlanned, r->PlannedStart, bar->PlannedStartX, bar->PlannedFinishX},
        {m_ShowActual, r->ActualStart, bar->ActualStartX, bar->ActualProgressX},
        {m_ShowForecast, r->GetForecastStart(), bar->ForecastStartX, bar->ForecastFinishX},
        {m_ShowBaseline, r->BaselineStart, bar->BaselineStartX, bar->BaselineFinishX},
        {m_ShowLevel, r->LevelStart, bar->LevelStartX, bar->LevelFinishX},
    };
    if (levelOnly)
        bar->ExtentLeftX = bar->LevelStartX;
    else {
        // One pixel of margin is left before the range. Shown kinds can pull the edge further
        // left, but only those with a real start date, as a date of 0 would map far to the left.
        bar->ExtentLeftX = DateToX(r->RangeStart) - 1;
        if (task)
            for (const Kind &k : kinds)
                if (k.shown && k.start > 0)
                    bar->ExtentLeftX = std::min(bar->ExtentLeftX, k.startX);
    }
    if (milestone) {
        // A milestone has a fixed width of 9 pixels, so its right edge follows from the start of
        // each shown kind and the finishes are ignored.
        bar->ExtentRightX = bar->ExtentLeftX + 9;
        for (const Kind &k : kinds)
            if (k.shown)
                bar->ExtentRightX = std::max(bar->ExtentRightX, k.startX + 9);
    } else if (task) {
        bar->ExtentRightX = DateToX(r->RangeEnd + 1) - 1;
        for (const Kind &k : kinds)
            if (k.shown)
                bar->ExtentRightX = std::max(bar->ExtentRightX, k.finishX);
    } else if (levelOnly)
        bar->ExtentRightX = bar->LevelFinishX;
    else {
        bar->ExtentRightX = DateToX(r->RangeEnd + 1) - 1;
        if (m_ShowLevel)
            bar->ExtentRightX = std::max(bar->ExtentRightX, bar->LevelFinishX);
    }
    // The bar's lists hold plain pointers to links that the records own. Clearing them first stops
    // a recomputed bar from listing its links twice.
    bar->ClearLinkLists();
    if (WithDependency) {
        for (const auto &l : r->Links)
            bar->IncomingLinks.push_back(l.get());
        for (const auto &l : r->BackLinks)
            bar->OutgoingLinks.push_back(l.get());
    }
    if (WithEstimated) {
        bar->EstimatedStartX = sx(r->EstimatedStart), bar->EstimatedFinishX = fx(r->EstimatedFinish);
        bar->ApprovedStartX = sx(r->ApprovedStart), bar->ApprovedFinishX = fx(r->ApprovedFinish);
    }
    bar->PercentComplete = r->PercentComplete;
    // Stamped at the very end, when all coordinates above belong to this Generation.
    bar->Generation = Generation;
}

void TQelGanttColumn::PaintRow(QPainter &canvas, const QRect &rect, bool printing, int unit, TGanttBar *bar,
                               const QString &cellText, const QColor &cellColour, quint8 cellFlag,
                               bool selected, TdxTreeListNode *node)
{
    m_painter->PaintRow(canvas, rect, printing, unit, bar, cellText, cellColour, cellFlag, selected, node);
}

void TQelGanttColumn::Repaint()
{
    TCustomdxTreeList *tree = TreeList();
    if (DrawingLocked || !tree)
        return;
    // The header rectangle is relative to the tree, so its left edge is mapped into the viewport
    // before the column's strip is updated at full height. When the left edge is negative, the
    // whole viewport is updated.
    const QRect header = GetHeaderRect();
    QWidget *viewport = tree->View()->viewport();
    if (header.left() >= 0) {
        const int left = viewport->mapFrom(tree, header.topLeft()).x();
        viewport->update(QRect(left, 0, header.width(), viewport->height()));
        tree->Header()->viewport()->update();
    } else
        viewport->update();
}

void TQelGanttColumn::repaintTree()
{
    if (TreeList() && !DrawingLocked)
        TreeList()->update(), TreeList()->View()->viewport()->update();
}

QRect TQelGanttColumn::GetHeaderRect() const
{
    const QRect r = TreeList() ? TreeList()->ColumnHeaderRect(Index()) : QRect();
    // A left edge of -1 signals that there is no header to show. Test that and not isValid(),
    // because this rectangle measures 1 by 1 and counts as valid in Qt.
    return r.isValid() ? r : QRect(QPoint(-1, -1), QPoint(-1, -1));
}

int TQelGanttColumn::GetHeaderLeft() const
{
    IQelScheduleHost *host = ScheduleHostOf(TreeList());
    if (!Visible())
        return -1;
    if (!host) {
        const QRect r = TreeList()->ColumnHeaderRect(Index());
        return r.isValid() ? r.left() : -1;
    }
    // The bounds start at -1, so a host that does not fill them in gives the same answer as a
    // hidden column.
    int left = -1, width = 0;
    host->ScheduleColumnHeaderBounds(Index(), left, width);
    return left;
}

// ---------------------------------------------------------------- properties

void TQelGanttColumn::showChanged(bool shown)
{
    if (shown)
        Repaint();
}

// The flag says whether a new colour is worth a repaint: for most kinds it is that kind's own
// switch, read when the setter runs. A constant true repaints at each change, and a constant false
// stores the colour without repainting.
#define GANTT_PLAIN_COLOR(name, flag)                                                                        \
    void TQelGanttColumn::Set##name(const TColor &value)                                                     \
    {                                                                                                        \
        m_##name = value;                                                                                    \
        showChanged(flag);                                                                                   \
    }
GANTT_PLAIN_COLOR(PlannedColor, m_ShowPlanned)
GANTT_PLAIN_COLOR(ScheduledColor, m_ShowScheduled)
GANTT_PLAIN_COLOR(ActualColor, m_ShowActual)
GANTT_PLAIN_COLOR(ForecastColor, m_ShowForecast)
GANTT_PLAIN_COLOR(BaselineColor, m_ShowBaseline)
GANTT_PLAIN_COLOR(ProposedColor, m_ShowProposed)
GANTT_PLAIN_COLOR(LevelColor, m_ShowLevel)
GANTT_PLAIN_COLOR(AffectedColor, m_ShowAffected)
GANTT_PLAIN_COLOR(EstimatedColor, m_ShowEstimated)
GANTT_PLAIN_COLOR(ApprovedColor, m_ShowApproved)
GANTT_PLAIN_COLOR(DeliverableColor, true)
GANTT_PLAIN_COLOR(ProjectColor, true)
GANTT_PLAIN_COLOR(TaskColor, true)
GANTT_PLAIN_COLOR(SameProjectColor, false)
GANTT_PLAIN_COLOR(CrossProjectColor, false)
#undef GANTT_PLAIN_COLOR

void TQelGanttColumn::rebuildMenu()
{
    // The action list is dropped along with the menu it belongs to, and the checks are then set
    // from the current switches. Treat any QAction pointer fetched before this call as gone.
    m_menu.reset();
    m_actions.clear();
    BuildMenu();
    RefreshMenuChecks();
}

void TQelGanttColumn::SetShowPlanned(bool v)
{
    m_ShowPlanned = v;
    Repaint();
}
void TQelGanttColumn::SetShowScheduled(bool v)
{
    m_ShowScheduled = v;
    Repaint();
}
void TQelGanttColumn::SetShowForecast(bool v)
{
    m_ShowForecast = v;
    Repaint();
}
void TQelGanttColumn::SetShowPercentComplete(bool v)
{
    m_ShowPercentComplete = v;
    Repaint();
}
void TQelGanttColumn::SetShowFinishDates(bool v)
{
    m_ShowFinishDates = v;
    Repaint();
}
void TQelGanttColumn::SetShowDependencies(bool v)
{
    m_ShowDependencies = v;
    Repaint();
}
void TQelGanttColumn::SetShowWeekEnds(bool v)
{
    m_ShowWeekEnds = v;
    repaintTree();
}
void TQelGanttColumn::SetDrawDefaultHeader(bool v)
{
    m_DrawDefaultHeader = v;
    repaintTree();
}
void TQelGanttColumn::SetShowActual(bool v)
{
    // While designing, the switch cannot be changed through this setter; Assign is affected too,
    // as it comes through here.
    if (Designing)
        return;
    m_ShowActual = v;
    repaintTree();
}
void TQelGanttColumn::SetShowProposed(bool v)
{
    m_ShowProposed = v;
    // The menu is rebuilt only when its entry for this kind exists but is hidden. The field is
    // assigned first so that the new menu is built from the new value.
    if (QAction *a = MenuAction(2); a && !a->isVisible())
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetShowApproved(bool v)
{
    m_ShowApproved = v;
    if (QAction *a = MenuAction(8); a && !a->isVisible())
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetShowEstimated(bool v)
{
    m_ShowEstimated = v;
    if (QAction *a = MenuAction(7); a && !a->isVisible())
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetShowBaseline(bool v)
{
    m_ShowBaseline = v;
    if (WithEstimated)
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetShowLevel(bool v)
{
    m_ShowLevel = v;
    if (WithEstimated)
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetShowAffected(bool v)
{
    m_ShowAffected = v;
    if (WithEstimated)
        rebuildMenu();
    Repaint();
}
void TQelGanttColumn::SetDisableComplete(bool v)
{
    if (v == m_DisableComplete)
        return;
    m_DisableComplete = v;
    if (QAction *a = MenuAction(12))
        a->setVisible(!v);
}
void TQelGanttColumn::SetArrowHeadWidth(int v)
{
    m_arrowHeadWidth = v;
    RecomputeAll();
    repaintTree();
}
void TQelGanttColumn::SetArrowHeadHeight(int v)
{
    m_arrowHeadHeight = v;
    repaintTree();
}
void TQelGanttColumn::SetArrowWidth(int v)
{
    m_arrowWidth = v;
    RecomputeAll();
    repaintTree();
}
void TQelGanttColumn::SetScrollPixels(int v)
{
    // 0 selects 18 and anything else is at least 8, so 5 and -3 both become 8. RecalcScale divides
    // by this number, so it must not be 0; the scroll step and limit follow at the next
    // RecalcScale.
    m_scrollPixels = v == 0 ? 18 : std::max(8, v);
}

// ---------------------------------------------------------------- printing

void TQelGanttColumn::PrintCell(QObject *reportLink, QPainter &canvas, bool &handled, int unit,
                                const QString &text, const QFont &font, const QColor &colour, QString &,
                                TdxTreeListColumn *, TdxTreeListNode *node, const QRect &rect)
{
    // The link and font serve this one call. The guard puts the former values back on every way
    // out, including the early return, so a nested call does not disturb the outer one.
    IQelReportCellLink *saved = m_reportLink;
    std::optional<QFont> savedFont = m_reportFont;
    // The cast gives null for a link object that does not offer this interface, so users of
    // m_reportLink have to expect null.
    m_reportLink = dynamic_cast<IQelReportCellLink *>(reportLink);
    m_reportFont = font;
    const auto forget = qScopeGuard([this, saved, savedFont] {
        m_reportLink = saved;
        m_reportFont = savedFont;
    });
    // Printing creates no records. A row without one returns with handled untouched, which leaves
    // the cell to the caller.
    TGanttDataElement *record = FindDataElement(node);
    if (!record)
        return;
    ComputeBar(node, record->Bar.get());
    ArrangeLinkSlots(record);
    PaintRow(canvas, rect, true, unit, record->Bar.get(), text, colour, 0, false, node);
    handled = true;
}
