// The Gantt column: lifecycle, records, scale, header, bars and labels.
#include "columns/gantt/GanttColumn.h"

#include "core/QelApplicationForm.h"
#include "platform/base/Clock.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "ui/printing/QelReportCellLink.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace
{
QString gtr(const QString &text)
{
    return TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(text) : text;
}

constexpr qint64 kMaxX = 1000000000; // x values are held inside ±1e9 before any int conversion

TDateTime today()
{
    return GanttDateOf(Today());
}

TDateTime nowDate()
{
    const QDateTime n = Now();
    return GanttDateOf(n.date()) + n.time().msecsSinceStartOfDay() / 86400000.0;
}
} // namespace

TColor ColorFromBGR(quint32 bgr)
{
    return TColor::Rgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QPoint TQelGanttColumn::s_press{-1, -1};
int TQelGanttColumn::s_lastDragX = 0;
int TQelGanttColumn::s_zone = -1;
int TQelGanttColumn::s_dragMode = 0;
bool TQelGanttColumn::s_dragging = false;
QString TQelGanttColumn::SettingsFolderOverride;

// ---------------------------------------------------------------- link lists

void TGanttLinkList::Add(TGanttLink *link)
{
    m_positions[link] = m_items.size();
    m_items.push_back(link);
}

void TGanttLinkList::Remove(TGanttLink *link)
{
    const auto it = m_positions.find(link);
    if (it == m_positions.end())
        return;
    m_items[it->second] = nullptr;
    m_positions.erase(it);
    ++m_holes;
}

void TGanttLinkList::Clear()
{
    m_items.clear();
    m_positions.clear();
    m_holes = 0;
}

const std::vector<TGanttLink *> &TGanttLinkList::Items() const
{
    if (m_holes) {
        std::erase(m_items, nullptr);
        m_positions.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            m_positions[m_items[i]] = i;
        m_holes = 0;
    }
    return m_items;
}

// ---------------------------------------------------------------- lifecycle

TQelGanttColumn::TQelGanttColumn(TCustomdxTreeList *owner)
    : QelTreelistColumn(owner), m_autoScrollTimer(std::make_unique<QTimer>()),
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

    m_zooms = {TZoom{10080, 3, 4}, TZoom{43200, 2, 3}, TZoom{129600, 1, 2}, TZoom{525600, 0, 2}};
    m_strips[0] = std::make_unique<TYearlyHeaderStrip>();
    m_strips[1] = std::make_unique<TQuarterlyHeaderStrip>();
    m_strips[2] = std::make_unique<TMonthlyHeaderStrip>();
    m_strips[3] = std::make_unique<TWeeklyHeaderStrip>();
    m_strips[4] = std::make_unique<TDailyHeaderStrip>();
    RecalcScale(Generation + 1);
    SetHeaderStart(today());

    m_autoScrollTimer->setInterval(75);
    connect(m_autoScrollTimer.get(), &QTimer::timeout, this, &TQelGanttColumn::AutoScrollTick);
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
    BindTreeList(owner);
}

TQelGanttColumn::~TQelGanttColumn()
{
    FlushSettings();
    unhookWidgets();
    forgetAllRecords();
    UnregisterGanttColumn(m_globalIndex);
}

void TQelGanttColumn::forgetAllRecords()
{
    // Take every record off its node, then free them; their links go with them.
    IQelScheduleHost *host = m_boundTree ? ScheduleHostOf(m_boundTree) : nullptr;
    std::vector<std::unique_ptr<TGanttDataElement>> records;
    for (auto &[node, record] : m_records) {
        if (host && host->ScheduleObject(const_cast<TdxTreeListNode *>(node)) == record.get())
            host->SetScheduleObject(const_cast<TdxTreeListNode *>(node), nullptr);
        records.push_back(std::move(record));
    }
    m_records.clear();
    m_allLinks.Clear();
    m_linkOrder.Clear();
    m_tearingDown = true;
    records.clear();
    m_tearingDown = false;
}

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
    MinWidth = std::max(MinWidth, 150);
    if (!OnCustomDrawColumnHeader)
        InstallHeaderDrawing();
    m_PlannedColor = ColorFromBGR(0xFFBFBF);
    m_ScheduledColor = ColorFromBGR(0xFF8080);
    LoadSettings();
}

void TQelGanttColumn::RestoreDefaults()
{
    m_ShowForecast = m_ShowScheduled = m_ShowDependencies = m_ShowActual = m_ShowFinishDates = true;
    m_ShowPercentComplete = m_ShowBaseline = m_ShowLevel = m_ShowPlanned = true;
    m_ShowProposed = false;
    Repaint();
}

void TQelGanttColumn::BindTreeList(TCustomdxTreeList *control)
{
    if (control && !Designing && !m_boundTree) {
        m_boundTree = control;
        hookWidgets(control);
        if (IQelScheduleHost *host = ScheduleHostOf(control)) {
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
        m_connections.push_back(connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                        [this, model](const QModelIndex &parent, int first, int last) {
                                            for (int row = first; row <= last; ++row)
                                                removeRecordsOf(model->nodeOf(model->index(row, 0, parent)));
                                            InvalidateLinkIndex();
                                        }));
        m_connections.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this, control] {
            if (control->AbsoluteCount() == 0 && !m_records.empty()) {
                std::vector<std::unique_ptr<TGanttDataElement>> records;
                for (auto &entry : m_records)
                    records.push_back(std::move(entry.second));
                m_records.clear();
                for (auto &record : records)
                    record->Node = nullptr;
                m_allLinks.Clear();
                m_linkOrder.Clear();
                m_tearingDown = true;
                records.clear();
                m_tearingDown = false;
            }
            InvalidateLinkIndex();
        }));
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
    std::vector<TdxTreeListNode *> stack{first};
    while (!stack.empty()) {
        TdxTreeListNode *n = stack.back();
        stack.pop_back();
        for (int i = 0; i < n->Count(); ++i)
            stack.push_back(n->Items(i));
        auto it = m_records.find(n);
        if (it == m_records.end())
            continue;
        std::unique_ptr<TGanttDataElement> record = std::move(it->second);
        m_records.erase(it);
        if (IQelScheduleHost *host = m_boundTree ? ScheduleHostOf(m_boundTree) : nullptr)
            if (host->ScheduleObject(n) == record.get())
                host->SetScheduleObject(n, nullptr);
        if (record->ExtraData && OnDeleteExtraData)
            OnDeleteExtraData(this, record->ExtraData);
    }
}

void TQelGanttColumn::hookWidgets(TCustomdxTreeList *tree)
{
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
    const auto it = m_records.find(node);
    return it == m_records.end() ? nullptr : it->second.get();
}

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
    if (!host->SetScheduleObject(node, record.get()))
        return nullptr;
    TGanttDataElement *result = record.get();
    m_records.emplace(node, std::move(record));
    return result;
}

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
    record->ExtraData = nullptr;
    const auto it = m_records.find(record->Node);
    if (it != m_records.end() && it->second.get() == record) {
        std::unique_ptr<TGanttDataElement> owned = std::move(it->second);
        m_records.erase(it);
    } else {
        delete record; // NOLINT: a record this column no longer tracks
    }
    InvalidateLinkIndex();
}

void TQelGanttColumn::RecordDestroyed(TGanttDataElement *record)
{
    if (HoveredLink && HoveredLink->Owner == record)
        HoveredLink = nullptr;
}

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
    TGanttLink *result = in.get();
    m_allLinks.Add(result);
    m_linkOrder.Add(result);
    successor->Links.push_back(std::move(in));
    predecessor->BackLinks.push_back(std::move(out));
    InvalidateLinkIndex();
    return result;
}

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
    m_allLinks.Add(result);
    m_linkOrder.Add(result);
    successor->Links.push_back(std::move(in));
    InvalidateLinkIndex();
    return result;
}

void TQelGanttColumn::LinkRemoved(TGanttLink *link)
{
    if (m_tearingDown)
        return;
    m_allLinks.Remove(link);
    m_linkOrder.Remove(link);
    if (HoveredLink == link || (HoveredLink && HoveredLink == link->Partner))
        HoveredLink = nullptr;
    InvalidateLinkIndex();
}

void TQelGanttColumn::LinkDetached(TGanttLink *link)
{
    if (m_tearingDown)
        return;
    m_allLinks.Remove(link);
    m_linkOrder.Remove(link);
    m_linkOrder.Add(link);
    if (HoveredLink && HoveredLink == link->Partner)
        HoveredLink = nullptr;
    InvalidateLinkIndex();
}

// ---------------------------------------------------------------- scale

qint64 TQelGanttColumn::MinutesToX(qint64 minutes) const
{
    if (MinutesPerPixel == 0)
        return 0;
    const double x = std::floor(double(minutes - Origin) / MinutesPerPixel);
    return qint64(std::clamp(x, -double(kMaxX), double(kMaxX)));
}

int TQelGanttColumn::DateToX(TDateTime date) const
{
    return int(MinutesToX(DateToMinutes(date)));
}

void TQelGanttColumn::RecalcScale(quint32 newGeneration)
{
    if ((!TreeList() && !Designing) || newGeneration == Generation)
        return;
    Generation = newGeneration >= 4294967293u ? 1 : newGeneration;
    const bool printing = TreeList() && TreeList()->PrintMode() && m_headerRect.width() > 0;
    const int width = printing ? m_headerRect.width() : Width();
    MinutesPerPixel = width > 0 ? double(m_zooms[size_t(m_zoomLevel)].Minutes) / width : 0;
    ScrollStep = MinutesToDate(qint64(std::llround(m_scrollPixels * MinutesPerPixel)));
    AutoScrollMax = std::max(1, Width() / m_scrollPixels);
}

void TQelGanttColumn::UpdateOrigin()
{
    const TDateTime earliest = GetEarliestDate();
    Origin = DateToMinutes(earliest < HeaderStart ? earliest : HeaderStart);
}

TDateTime TQelGanttColumn::GetEarliestDate() const
{
    return EarliestDate != 99999.0 ? EarliestDate : today();
}

TDateTime TQelGanttColumn::GetLatestDate() const
{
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
    if (date != 0 && date < EarliestDate) {
        EarliestDate = date;
        SaveSettings();
    }
}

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
    if (date > 0)
        HeaderStart = m_zoomLevel == 0 ? GanttSafeDate(date - 7) : GanttAddMonths(date, -months[m_zoomLevel]);
}

int TQelGanttColumn::SelectZoom(int index)
{
    if (index == m_zoomLevel || index < 0 || index > 3)
        return m_zoomLevel;
    m_zoomLevel = index;
    RecalcScale(Generation + 1);
    UpdateOrigin();
    RecomputeAll();
    SetHeaderStart(HeaderStart);
    for (int tag = 21; tag <= 24; ++tag)
        if (QAction *a = MenuAction(tag))
            a->setChecked(tag - 21 == index);
    Repaint();
    SaveSettings();
    return m_zoomLevel;
}

QString TQelGanttColumn::BandCaptionText()
{
    if (Designing)
        return gtr(QStringLiteral("Gantt"));
    QDate start = GanttDayOf(HeaderStart);
    if (start.year() > 2100) {
        const QDate moved(2001, start.month(),
                          std::min(start.day(), QDate(2001, start.month(), 1).daysInMonth()));
        SetHeaderStart(GanttDateOf(moved) + (HeaderStart - std::floor(HeaderStart)));
        start = GanttDayOf(HeaderStart);
    }
    const QDate end = GanttDayOf(HeaderEnd);
    const int y = start.year(), y2 = end.year(), m = start.month(), d = start.day();
    const int q = (m + 2) / 3;
    const auto months = MonthNameTables();
    const auto days = DayNameTables();
    const QString monthName = months[size_t(m - 1)].Long;
    const QString dayName = days[size_t(GanttDayOfWeek(HeaderStart) - 1)].Long;
    const QString prefix = gtr(QStringLiteral("Gantt: "));
    const bool cjk = GanttIsCjkLanguage();
    const auto y4 = [](int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); };
    switch (m_zoomLevel) {
    case 0:
        return cjk ? prefix + QString::number(y) + gtr(QStringLiteral("Year")) + QLatin1Char(' ') +
                         monthName + QLatin1Char(' ') + QString::number(d) + gtr(QStringLiteral("day ")) +
                         QLatin1Char(' ') + dayName
                   : prefix + QStringLiteral("%1, %2 %3, %4").arg(dayName, monthName).arg(d).arg(y4(y));
    case 1:
        return cjk ? prefix + QString::number(y) + gtr(QStringLiteral("Year")) + QLatin1Char(' ') + monthName
                   : prefix + QStringLiteral("%1, %2").arg(monthName, y4(y));
    case 2:
        return cjk ? prefix +
                         QStringLiteral("%1, %2 %3").arg(y4(y)).arg(q).arg(gtr(QStringLiteral("Quarter ")))
                   : gtr(QStringLiteral("Gantt: Quarter ")) + QStringLiteral("%1, %2").arg(q).arg(y4(y));
    default:
        return y == y2 ? prefix + y4(y) : prefix + y4(y) + QLatin1Char('/') + y4(y2);
    }
}

void TQelGanttColumn::InstallHeaderDrawing()
{
    OnCustomDrawColumnHeader = [this](TdxTreeListColumn *, QPainter &p, const QRect &r, const QString &,
                                      bool &d) { DrawColumnHeader(TreeList(), p, r, TreeList()->font(), d); };
}

void TQelGanttColumn::DrawColumnHeader(QObject *Sender, QPainter &canvas, const QRect &rect,
                                       const QFont &font, bool &done)
{
    if (!m_DrawDefaultHeader) {
        done = false;
        return;
    }
    done = true;
    TCustomdxTreeList *tree = TreeList();
    auto *link = dynamic_cast<IQelReportCellLink *>(Sender);
    const bool printing = link != nullptr;
    IQelReportCellLink *savedLink = m_reportLink;
    if (printing)
        m_reportLink = link;
    QPainter *p = &canvas;
    std::unique_ptr<QPainter> own;
    QRect r = rect;
    const QColor headerColour = printing                      ? link->ReportHeaderColor()
                                : tree->HeaderColor.isValid() ? tree->HeaderColor
                                                              : tree->palette().color(QPalette::Button);
    if (!printing) {
        if (m_headerBitmap.width() < rect.width() || m_headerBitmap.height() < rect.height())
            m_headerBitmap = QImage(std::max(m_headerBitmap.width(), rect.width()),
                                    std::max(m_headerBitmap.height(), rect.height()), QImage::Format_RGB32);
        own = std::make_unique<QPainter>(&m_headerBitmap);
        p = own.get();
        r = QRect(0, 0, rect.width(), rect.height());
        p->fillRect(r, headerColour);
    }
    m_headerRect = rect;
    RecalcScale(Generation + 1);
    if (Origin == 0)
        UpdateOrigin();
    VisibleStartX = DateToX(HeaderStart);
    VisibleEndX = DateToX(HeaderEnd + 1) - 1;
    const int rows = tree->HeaderMinRowCount();
    const int u = printing ? link->ReportLineWidth() : 1;
    const QColor light = printing ? QColor(Qt::black) : tree->palette().color(QPalette::Light);
    const QColor shadow = printing ? QColor(Qt::black) : tree->palette().color(QPalette::Dark);
    const QColor grid = printing ? link->ReportGridLineColor() : shadow;
    if (rows > 0) {
        const int top = rows >= 2 ? r.bottom() - (r.bottom() - r.top()) / rows : r.top();
        p->setPen(QPen(light, u));
        p->drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
        p->drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p->setPen(QPen(shadow, u));
        p->drawLine(r.left(), r.bottom(), r.right() - 1, r.bottom());
        if (!printing)
            p->drawLine(r.right(), r.bottom(), r.right(), r.top() + 1);
        QFont headerFont = printing ? font : tree->font();
        p->setFont(headerFont);
        if (rows == 1) {
            if (auto *banded = dynamic_cast<TCustomdxTreeListControl *>(tree)) {
                const int band = BandIndex();
                if (band >= 0 && band < banded->BandCount()) {
                    const QString caption = BandCaptionText();
                    if (banded->Bands(band)->Caption != caption)
                        banded->Bands(band)->Caption = caption;
                }
            }
        } else {
            p->setPen(QPen(shadow, u));
            p->drawLine(r.left(), top, r.right() - u, top);
            p->setPen(QPen(light, u));
            p->drawLine(r.left(), top + u, r.right() - u, top + u);
            const QString upper = BandCaptionText();
            const int w = p->fontMetrics().horizontalAdvance(upper);
            p->setPen(Qt::black);
            p->drawText(QPoint(r.center().x() + 2 - w, r.top() + 2 + p->fontMetrics().ascent()), upper);
        }
        // Fit pass, then the captions of the lower strip.
        TGanttHeaderStrip *strip = LowerStrip();
        strip->Prepare(p->fontMetrics());
        const QDate first = GanttDayOf(HeaderStart);
        const TDateTime start = strip->PeriodStart(first.year(), first.month(), first.day());
        int variant = 0;
        for (TDateTime period = start; period <= HeaderEnd;) {
            const TDateTime next = strip->NextPeriodStart(period);
            if (next <= period)
                break;
            const qint64 w = MinutesToX(DateToMinutes(next)) - MinutesToX(DateToMinutes(period));
            variant = std::max(variant, strip->FitVariant(int(std::min<qint64>(w, kMaxX))));
            if (variant >= 2)
                break;
            period = next;
        }
        p->setPen(Qt::black);
        const int textTop = top + 2 * u;
        const int textBottom = r.bottom() - 2 * u;
        for (TDateTime period = start; period <= HeaderEnd;) {
            const TDateTime next = strip->NextPeriodStart(period);
            if (next <= period)
                break;
            const int x0 = int(MinutesToX(DateToMinutes(period)));
            const int w = int(std::clamp<qint64>(MinutesToX(DateToMinutes(next)) - x0, 0, kMaxX));
            const QString caption = strip->Caption(variant, period);
            const int cellLeft = r.left(), cellEnd = r.left() + r.width();
            const QRect clip(QPoint(ClipStart(cellLeft, cellEnd, x0), textTop),
                             QPoint(ClipEnd(cellLeft, cellEnd, x0 + w - 2 * u) - 1, textBottom));
            const int textX =
                x0 + (w - p->fontMetrics().horizontalAdvance(caption)) / 2 + r.left() - VisibleStartX;
            if (printing) {
                link->ReportTextOut(*p, clip, caption, headerFont, Qt::black, headerColour,
                                    Qt::AlignLeft | Qt::AlignVCenter);
                p->setPen(QPen(grid, u));
                p->drawLine(clip.left() - 1, top + u, clip.left() - 1, r.bottom() - u);
            } else {
                if (clip.isValid()) {
                    p->save();
                    p->setClipRect(clip);
                    p->drawText(QPoint(textX, textTop + p->fontMetrics().ascent()), caption);
                    p->restore();
                }
                p->setPen(light);
                p->drawLine(clip.left(), top + 1, clip.left(), r.bottom() - 1);
                p->setPen(shadow);
                p->drawLine(clip.left() - 1, top + 1, clip.left() - 1, r.bottom() - 1);
                p->setPen(Qt::black);
            }
            period = next;
        }
    }
    if (own) {
        own.reset();
        canvas.drawImage(rect.topLeft(), m_headerBitmap, QRect(0, 0, rect.width(), rect.height()));
    }
    m_reportLink = savedLink;
}

// ---------------------------------------------------------------- drawing

int TQelGanttColumn::ToCell(int cellLeft, int cellEnd, int x) const
{
    const qint64 v = qint64(cellLeft) + x - VisibleStartX;
    return int(std::clamp<qint64>(v, cellLeft, std::max(cellLeft, cellEnd)));
}

int TQelGanttColumn::ClipStart(int cellLeft, int cellEnd, int x) const
{
    return x < VisibleStartX ? cellLeft : ToCell(cellLeft, cellEnd, x);
}

int TQelGanttColumn::ClipEnd(int cellLeft, int cellEnd, int x) const
{
    return x > VisibleEndX ? std::max(cellLeft, cellEnd) : ToCell(cellLeft, cellEnd, x);
}

bool TQelGanttColumn::IsLevelOnly(const TGanttDataElement *r) const
{
    return m_ShowLevel && r->HasLevel && !m_ShowPlanned && !m_ShowProposed && !m_ShowBaseline &&
           !m_ShowScheduled && !m_ShowActual && !m_ShowForecast;
}

TQelGanttColumn::TLaneRow TQelGanttColumn::ScaledLanes(int layout, int h)
{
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
    if (!r || !IsGanttTaskLike(r->ElementType))
        return 1;
    const auto layoutFor = [](bool a, bool b, bool c) {
        const int n = int(a) + int(b) + int(c);
        if (n == 3)
            return 4;
        if (n == 2)
            return a ? 2 : 3;
        return 1;
    };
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
    if (Width() != rect.width()) {
        SetWidth(rect.width());
        RecalcScale(Generation + 1);
    }
    TGanttDataElement *record = GetDataElement(node);
    if (record) {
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
    for (int i = 0; i < tree->Count(); ++i)
        ComputeBar(tree->Items(i));
}

void TQelGanttColumn::ComputeBar(TdxTreeListNode *node, TGanttBar *bar)
{
    TGanttDataElement *r = bar ? bar->Owner : GetDataElement(node);
    if (!r)
        return;
    bar = r->Bar.get();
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
    if (m_ShowScheduled)
        bar->ForecastStartX = std::max(bar->ForecastStartX, bar->ScheduledFinishX);
    const bool milestone = type == pmeMILESTONE && r->Duration <= 1;
    if (r->PercentComplete == 0)
        bar->ActualStartX = bar->ActualProgressX = -1;
    else if (r->PercentComplete == 10000 || milestone)
        bar->ActualProgressX = bar->ScheduledFinishX;
    else {
        qint64 w = qint64(bar->ScheduledFinishX) - bar->ScheduledStartX;
        if (r->PlannedStart > 0 && r->PlannedFinish > 0)
            w += qint64(bar->PlannedFinishX) - bar->PlannedStartX;
        bar->ActualProgressX = int(std::clamp<qint64>(
            bar->ScheduledStartX + std::llround(double(w) * r->PercentComplete / 10000.0), -kMaxX, kMaxX));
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
        bar->ExtentLeftX = DateToX(r->RangeStart) - 1;
        if (task)
            for (const Kind &k : kinds)
                if (k.shown && k.start > 0)
                    bar->ExtentLeftX = std::min(bar->ExtentLeftX, k.startX);
    }
    if (milestone) {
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
    bar->Generation = Generation;
}

void TQelGanttColumn::drawBar(QPainter &canvas, const QRect &rect, const TLaneRow &lanes, int startX,
                              int finishX, int lane, bool solid, bool startAnchor, bool finishAnchor,
                              const QColor &colour)
{
    const int u = m_unit;
    // Pixels from left up to, not including, right; nothing at or past the cell's end.
    const int cellEnd = rect.left() + rect.width();
    int left = ClipStart(rect.left(), cellEnd, startX);
    int right = ClipEnd(rect.left(), cellEnd, finishX);
    if (left >= right && left > rect.left())
        right = std::min(left + u, cellEnd);
    const int top = rect.top() + lanes.top[lane - 1];
    const int bottom = rect.top() + lanes.bottom[lane - 1];
    const auto fill = [&](const QRect &r) { canvas.fillRect(r.intersected(rect), colour); };
    if (left < right) {
        if (solid)
            fill(QRect(left, top, right - left, bottom - top));
        else {
            fill(QRect(left, top, right + u - left, u));
            fill(QRect(left, bottom - u, right + u - left, u));
            if (startX >= VisibleStartX)
                fill(QRect(left, top, u, bottom - top));
            if (VisibleEndX >= finishX)
                fill(QRect(right, top, u, bottom - top));
        }
    }
    if (startAnchor)
        m_startAnchorY = rect.top() + lanes.anchor;
    if (finishAnchor)
        m_finishAnchorY = rect.top() + lanes.anchor;
}

void TQelGanttColumn::PaintRow(QPainter &canvas, const QRect &rect, bool printing, int unit, TGanttBar *bar,
                               const QString &cellText, const QColor &cellColour, quint8 cellFlag,
                               bool selected, TdxTreeListNode *node)
{
    m_unit = std::max(1, unit);
    TCustomdxTreeList *tree = TreeList();
    std::unique_ptr<QPainter> own;
    QPainter *p = &canvas;
    if (!printing) {
        if (m_bitmap.size() != rect.size())
            m_bitmap = QImage(rect.size(), QImage::Format_RGB32);
        own = std::make_unique<QPainter>(&m_bitmap);
        own->translate(-rect.topLeft());
        p = own.get();
    }
    QRect fill = rect;
    if (printing && tree && node && node == tree->FocusedNode())
        fill.setTop(rect.top() + m_unit);
    p->fillRect(fill, cellColour);
    p->setPen(QPen(Qt::black, m_unit));
    const int h = rect.height();
    // Weekends
    if (m_ShowWeekEnds && m_zoomLevel != 3) {
        const QColor shade(qRound(cellColour.red() * 0.9), qRound(cellColour.green() * 0.9),
                           qRound(cellColour.blue() * 0.9));
        const TDateTime first = std::trunc(HeaderStart);
        const int days = int(std::min(400.0, std::trunc(HeaderEnd) - first));
        for (int i = 0; i < days; ++i) {
            const TDateTime day = first + i;
            const int dow = GanttDayOfWeek(day);
            if (dow == 1 || dow == 7) {
                const int l = ClipStart(rect.left(), rect.left() + rect.width(), DateToX(day));
                const int r = ClipEnd(rect.left(), rect.left() + rect.width(), DateToX(day + 1) - m_unit);
                if (r > l)
                    p->fillRect(QRect(l, rect.top(), r - l, h), shade);
            }
        }
    }
    TGanttDataElement *record = bar ? bar->Owner : nullptr;
    const int layout = LayoutOf(record);
    m_lanes = ScaledLanes(layout, h);
    if (bar) {
        bar->CellText = cellText;
        bar->CellColor = cellColour;
        bar->CellFlag = cellFlag;
    }
    if (record && record->ElementType != 0) {
        const quint16 type = record->ElementType;
        m_startAnchorY = m_finishAnchorY = rect.top() + m_lanes.anchor;
        m_rowLinkLane = m_lanes.linkLane;
        const bool meets = bar->ExtentRightX >= VisibleStartX && bar->ExtentLeftX <= VisibleEndX;
        if (meets || (AffectedMode && m_ShowAffected)) {
            const bool task = IsGanttTaskLike(type);
            const bool milestone = IsGanttMilestoneType(type) && record->Duration <= 1;
            if (!task) {
                const TLaneRow l1 = ScaledLanes(1, h);
                if (IsGanttDeliverableLike(type))
                    drawBar(*p, rect, l1, bar->ExtentLeftX, bar->ExtentRightX, 1, true, true, true,
                            m_DeliverableColor.ToQColor());
                else if (IsGanttProjectType(type) && !IsAffectedType(type))
                    drawBar(*p, rect, l1, bar->ExtentLeftX, bar->ExtentRightX, 1, true, true, true,
                            m_ProjectColor.ToQColor());
                else if (WithEstimated && (record->HasEstimated || record->HasApproved)) {
                    const bool b = m_ShowEstimated && record->HasEstimated;
                    const bool c = m_ShowApproved && record->HasApproved;
                    const bool a = (b || c) && record->RangeStart > 2;
                    const int n = int(a) + int(b) + int(c);
                    m_lanes = ScaledLanes(n == 3 ? 4 : n == 2 ? (a ? 2 : 3) : 1, h);
                    if (record->RangeStart > 2)
                        drawBar(*p, rect, m_lanes, bar->ExtentLeftX, bar->ExtentRightX, 1, true, false, false,
                                m_DeliverableColor.ToQColor());
                    if (m_ShowEstimated && record->EstimatedStart > 0)
                        drawBar(*p, rect, m_lanes, bar->EstimatedStartX, bar->EstimatedFinishX, 2, true, true,
                                true, m_EstimatedColor.ToQColor());
                    if (m_ShowApproved && record->ApprovedStart > 0) {
                        drawBar(*p, rect, m_lanes, bar->ApprovedStartX, bar->ApprovedFinishX, 3, true, true,
                                true, m_ApprovedColor.ToQColor());
                        const int l = ClipStart(rect.left(), rect.left() + rect.width(), bar->ApprovedStartX);
                        const int r = ClipEnd(rect.left(), rect.left() + rect.width(), bar->ApprovedFinishX);
                        p->setPen(QPen(Qt::black, m_unit));
                        p->setBrush(Qt::NoBrush);
                        p->drawRect(QRect(QPoint(l, rect.top() + m_lanes.top[2]),
                                          QPoint(r - 1, rect.top() + m_lanes.bottom[2] - 1)));
                    }
                } else if (AffectedMode && m_ShowAffected && IsAffectedType(type)) {
                    m_lanes = ScaledLanes(4, h);
                    drawBar(*p, rect, m_lanes, bar->AffectedReferenceStartX, bar->AffectedReferenceFinishX, 1,
                            true, false, false, m_BaselineColor.ToQColor());
                    drawBar(*p, rect, m_lanes, bar->ExtentLeftX, bar->ExtentRightX, 2, true, true, true,
                            IsGanttProjectType(type) ? m_ProjectColor.ToQColor()
                                                     : m_DeliverableColor.ToQColor());
                    if (record->AffectedPeriod1Start > 0)
                        drawBar(*p, rect, m_lanes, bar->AffectedPeriod1StartX, bar->AffectedPeriod1FinishX, 3,
                                false, false, false, m_AffectedColor.ToQColor());
                    if (record->AffectedPeriod2Start > 0)
                        drawBar(*p, rect, m_lanes, bar->AffectedPeriod2StartX, bar->AffectedPeriod2FinishX, 3,
                                false, false, false, m_AffectedColor.ToQColor());
                } else
                    drawBar(*p, rect, l1, bar->ExtentLeftX, bar->ExtentRightX, 1, true, true, true,
                            IsGanttProjectType(type) ? m_ProjectColor.ToQColor()
                                                     : m_DeliverableColor.ToQColor());
            } else if (!milestone) {
                const int sc = record->StartAnchorCode, fc = record->FinishAnchorCode;
                const auto in = [](int code, std::initializer_list<int> set) {
                    return std::find(set.begin(), set.end(), code) != set.end();
                };
                if (m_ShowPlanned && record->HasPlanned)
                    drawBar(*p, rect, m_lanes, bar->PlannedStartX, bar->PlannedFinishX, 2, true,
                            in(sc, {11, 12, 23, 24, 40, 41}), in(fc, {11, 12, 23, 24, 40, 41}),
                            m_PlannedColor.ToQColor());
                if (m_ShowBaseline && record->HasBaseline)
                    drawBar(*p, rect, m_lanes, bar->BaselineStartX, bar->BaselineFinishX, 1, true, false,
                            false, m_BaselineColor.ToQColor());
                if (m_ShowScheduled && record->HasScheduled)
                    drawBar(*p, rect, m_lanes, bar->ScheduledStartX, bar->ScheduledFinishX, 3, true,
                            in(sc, {25, 26}), in(fc, {25, 26}), m_ScheduledColor.ToQColor());
                if (m_ShowForecast && record->HasForecast) {
                    if (bar->ForecastFinishX >= bar->ForecastStartX)
                        drawBar(*p, rect, m_lanes, bar->ForecastStartX, bar->ForecastFinishX, 3, true,
                                in(sc, {27, 28, 36, 37}), in(fc, {27, 28, 36, 37}),
                                m_ForecastColor.ToQColor());
                    else
                        drawBar(*p, rect, m_lanes, bar->ScheduledStartX, bar->ForecastFinishX, 3, true,
                                in(sc, {25, 27, 28, 36, 37}), in(fc, {25, 27, 28, 36, 37}),
                                m_ForecastColor.ToQColor());
                }
                if (m_ShowActual && record->HasActual())
                    drawBar(*p, rect, m_lanes, bar->ActualStartX, bar->ActualProgressX, 3, true,
                            in(sc, {29, 30, 38, 39, 42}), in(fc, {29, 30, 38, 39, 42}),
                            m_ActualColor.ToQColor());
                if (m_ShowProposed)
                    drawBar(*p, rect, m_lanes, bar->ProposedStartX, bar->ProposedFinishX, 1, false, sc == 23,
                            fc == 23, m_ProposedColor.ToQColor());
                if (m_ShowLevel && record->HasLevel)
                    drawBar(*p, rect, m_lanes, bar->LevelStartX, bar->LevelFinishX, 3, false, false, false,
                            m_LevelColor.ToQColor());
            } else {
                const int u = m_unit;
                const int y = rect.top() + h * 9 / 18;
                struct Diamond {
                    bool show;
                    TDateTime date;
                    int x;
                    TColor colour;
                    bool hollow;
                };
                const Diamond diamonds[] = {
                    {m_ShowPlanned, record->PlannedStart, bar->PlannedStartX, m_PlannedColor, false},
                    {m_ShowBaseline, record->BaselineStart, bar->BaselineStartX, m_BaselineColor, false},
                    {m_ShowScheduled, record->ScheduledStart, bar->ScheduledStartX, m_ScheduledColor, false},
                    {m_ShowForecast, record->GetForecastStart(), bar->ForecastStartX, m_ForecastColor, false},
                    {m_ShowActual, record->ActualStart, bar->ActualStartX, m_ActualColor, false},
                    {m_ShowProposed, record->ProposedStart, bar->ProposedStartX, m_ProposedColor, true},
                    {m_ShowLevel, record->LevelStart, bar->LevelStartX, m_LevelColor, true},
                };
                for (const Diamond &d : diamonds) {
                    if (!d.show || d.date <= 0)
                        continue;
                    const int x =
                        int(std::clamp<qint64>(qint64(rect.left()) + d.x - VisibleStartX, -kMaxX, kMaxX));
                    const QPolygon poly({QPoint(x, y), QPoint(x + 4 * u, y - 4 * u), QPoint(x + 8 * u, y),
                                         QPoint(x + 4 * u, y + 4 * u)});
                    p->setPen(QPen(d.colour.ToQColor(), u));
                    p->setBrush(d.hollow ? QBrush(Qt::NoBrush) : QBrush(d.colour.ToQColor()));
                    p->drawPolygon(poly);
                    m_startAnchorY = m_finishAnchorY = y;
                }
                p->setBrush(Qt::NoBrush);
            }
        }
        if (ShowDependencies())
            DrawLinks(*p, rect, printing, selected, bar, node);
        drawLabel(*p, rect, printing, selected, record, bar);
    }
    if (own) {
        own.reset();
        canvas.drawImage(rect.topLeft(), m_bitmap);
    }
    m_unit = 1;
}

void TQelGanttColumn::drawLabel(QPainter &p, const QRect &rect, bool printing, bool selected,
                                TGanttDataElement *r, TGanttBar *bar)
{
    const int u = m_unit;
    const bool levelOnly = IsLevelOnly(r);
    const bool affectedView = AffectedMode && m_ShowAffected && IsAffectedType(r->ElementType);
    TDateTime end = 0;
    if (levelOnly)
        end = r->LevelFinish;
    else if (affectedView)
        end = std::max(r->AffectedFinish, r->RangeEnd);
    else if (m_ShowLevel && r->HasLevel && r->LevelFinish > r->RangeEnd)
        end = r->LevelFinish;
    else
        end = r->RangeEnd;
    QString text;
    if (m_ShowFinishDates && end != 0)
        text = QLocale::c().toString(GanttDayOf(end), QStringLiteral("MMM dd"));
    if (m_ShowPercentComplete && !m_DisableComplete && r->RangeEnd != 0) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::asprintf("%.1f", r->PercentComplete / 100.0) +
                (QApplication::isRightToLeft() ? QStringLiteral("%") : QStringLiteral(" %"));
    }
    if (text.isEmpty() || r->RangeEnd == 0)
        return;
    if (!(qint64(bar->ExtentRightX) - VisibleStartX + 8 * u < rect.width() - u))
        return;
    const TDateTime e = m_ShowFinishDates && end != 0 ? end : r->RangeEnd;
    const qint64 base = levelOnly ? bar->ExtentRightX : std::max(DateToX(e + 1) - 1, bar->ExtentRightX);
    const int left = int(std::clamp<qint64>(
        base + qint64(r->RightGutter) * u + 8 * u - VisibleStartX + rect.left(), -kMaxX, kMaxX));
    TCustomdxTreeList *tree = TreeList();
    QFont font = tree ? tree->font() : QFont();
    if (printing && m_reportFont) {
        // The report's font, in the report's units when it is sized in pixels.
        font = *m_reportFont;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 5.0 / 8))));
        else
            font.setPointSize(std::max(1, int(std::lround(font.pointSizeF() * 5.0 / 8))));
    } else if (printing)
        font.setPointSize(std::max(1, int(std::lround(font.pointSize() * 5.0 / 8))));
    else
        font.setPointSize(std::max(7, font.pointSize() - 3));
    QColor colour = tree ? tree->palette().color(QPalette::Text) : QColor(Qt::black);
    if (selected)
        if (IQelScheduleHost *host = ScheduleHostOf(tree))
            colour = host->ScheduleHighlightTextColor();
    if (!IsGanttProjectType(r->ElementType) && tree) {
        if (!m_slackLooked) {
            m_slackLooked = true;
            if (tree->ColumnByName(QStringLiteral("colQualifiedLevel")))
                m_slackColumn = tree->ColumnByName(QStringLiteral("colTotalSlack"));
        }
        if (m_slackColumn && r->Node && r->Node->ValueById(m_slackColumn->Id()) == QLatin1String("-100"))
            colour = Qt::red;
    }
    p.setFont(font);
    const QFontMetrics fm(font);
    const int top = rect.top() + (rect.height() - fm.height()) / 2;
    if (printing && m_reportLink) {
        // Printed text is cut at the cell's right rather than only clipped, so that no word of it
        // reaches beyond the cell; a label that would start left of the cell is left out.
        font.setBold(false), font.setItalic(false), font.setUnderline(false);
        const QRect clip(QPoint(left + 8 * u - 8, rect.top()), QPoint(rect.right(), rect.bottom()));
        if (clip.left() < rect.left() || !clip.isValid())
            return;
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, clip.width() - u);
        if (!shown.isEmpty() && shown != QString(QChar(0x2026)))
            m_reportLink->ReportTextOut(p, clip, shown, font, colour, QColor(),
                                        Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    p.setPen(colour);
    const int right = std::min(rect.right(), left + fm.horizontalAdvance(text) + u);
    p.save();
    p.setClipRect(QRect(QPoint(left, rect.top()), QPoint(right, rect.bottom())));
    p.drawText(QPoint(left, top + fm.ascent()), text);
    p.restore();
}

void TQelGanttColumn::Repaint()
{
    TCustomdxTreeList *tree = TreeList();
    if (DrawingLocked || !tree)
        return;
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
    if (Designing)
        return;
    m_ShowActual = v;
    repaintTree();
}
void TQelGanttColumn::SetShowProposed(bool v)
{
    m_ShowProposed = v;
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
    m_scrollPixels = v == 0 ? 18 : std::max(8, v);
}

// ---------------------------------------------------------------- printing

void TQelGanttColumn::PrintCell(QObject *reportLink, QPainter &canvas, bool &handled, int unit,
                                const QString &text, const QFont &font, const QColor &colour, QString &,
                                TdxTreeListColumn *, TdxTreeListNode *node, const QRect &rect)
{
    IQelReportCellLink *saved = m_reportLink;
    std::optional<QFont> savedFont = m_reportFont;
    m_reportLink = dynamic_cast<IQelReportCellLink *>(reportLink);
    m_reportFont = font;
    const auto forget = qScopeGuard([this, saved, savedFont] {
        m_reportLink = saved;
        m_reportFont = savedFont;
    });
    TGanttDataElement *record = FindDataElement(node);
    if (!record)
        return;
    ComputeBar(node, record->Bar.get());
    ArrangeLinkSlots(record);
    PaintRow(canvas, rect, true, unit, record->Bar.get(), text, colour, 0, false, node);
    handled = true;
}
