/*
 * Holds the schedule records and dependency links of a Gantt column, does the clamped date
 * arithmetic behind them and cuts the time axis into captioned periods. A dependency is a pair of
 * link records joined by Partner, one in the successor's Links and one in the predecessor's
 * BackLinks, so removing either side must also repair the other. Records reach their column
 * through an index into a shared list, which yields null once the column is gone. A header strip
 * needs Prepare with the current font before its FitVariant gives a useful name variant for
 * Caption.
 */
#include "columns/gantt/GanttClasses.h"

#include "columns/gantt/QelScheduleHost.h"
#include "core/QelElementUtils.h"
#include "core/QelEnums.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/window/Translation.h"

#include <QFontMetrics>
#include <QLocale>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- dates

namespace
{
constexpr double kFirstDay = -693593.0; // 1 January of year 1
constexpr double kLastDay = 2958465.0;  // 31 December 9999
const QDate kDayZero(1899, 12, 30);
} // namespace

TDateTime GanttSafeDate(TDateTime date)
{
    if (!std::isfinite(date))
        return 0;
    // The added fraction keeps the time of day on the last day, stopping less than one second
    // before the next midnight.
    return std::clamp(date, kFirstDay, kLastDay + 0.99999);
}

QDate GanttDayOf(TDateTime date)
{
    // Floor, not truncation, keeps dates before day zero right: -1.25 belongs to day -2, which is
    // 28 December 1899. GanttAddMonths splits off the time the same way, so the two must agree.
    return kDayZero.addDays(qint64(std::floor(GanttSafeDate(date))));
}

TDateTime GanttDateOf(const QDate &day)
{
    // An invalid day becomes 0, the value the records use for a date that is not set.
    return day.isValid() ? double(kDayZero.daysTo(day)) : 0.0;
}

int GanttDayOfWeek(TDateTime date)
{
    return GanttDayOf(date).dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
}

// Only the calendar day goes through QDate; the fraction above the floor is added back afterwards.
// So 31 January 18:00 plus one month gives the last day of February at 18:00. If the moved day is
// invalid, the clamped input comes back unmoved.
TDateTime GanttAddMonths(TDateTime date, int months)
{
    date = GanttSafeDate(date);
    const double whole = std::floor(date);
    const QDate moved = GanttDayOf(date).addMonths(months);
    if (!moved.isValid())
        return date;
    return GanttSafeDate(GanttDateOf(moved) + (date - whole));
}

qint64 GanttDateToMinutes(TDateTime date)
{
    // The last allowed day times 1440 is about 4.26 billion, more than a 32-bit integer can hold.
    return qint64(std::trunc(GanttSafeDate(date) * 1440.0));
}

// ---------------------------------------------------------------- element-type sets

bool IsGanttTaskLike(quint16 t)
{
    switch (t) {
    case pmeTASK:
    case pmeRESPONSE_TASK:
    case pmeMILESTONE:
    case pmeCHANGE_REQUEST_TASK:
    case pmeRISK_TASK:
    case pmeISSUE_TASK:
    case pmeTASK_ASSIGNMENT:
    case pmeRESPONSE_MILESTONE:
    case pmeACTION_TASK:
    case pmeWBS_ACTION_TASK:
    case pmeREQ_TASK_EFFORT:
    case pmeCR_TASK_EFFORT:
    case pmeADMIN_TASK_ENABLED:
    case pmeADMIN_TASK_DISABLED:
        return true;
    default:
        break;
    }
    // These two ranges depend on the order of the enumerators: a type inserted between the end
    // points becomes task-like without any change here.
    return (t >= pmeDEFECT_TASK && t <= pmeWBS_REQUIREMENT_TASK) ||
           (t >= pmeSR_TASK_EFFORT && t <= pmePERSONAL_TASK_ASSIGNMENT);
}

bool IsGanttMilestoneType(quint16 t)
{
    return t == pmeMILESTONE || t == pmeRESPONSE_MILESTONE;
}

bool IsGanttDeliverableLike(quint16 t)
{
    return IsDeliverableType(t);
}

bool IsGanttProjectType(quint16 t)
{
    return IsProjectType(t);
}

bool IsGanttAffectedType(quint16 t, int kind)
{
    if (kind == 0)
        return t == pmeRESOURCE || t == pmePROFILE;
    if (kind == 1)
        return IsGanttProjectType(t);
    return false;
}

// ---------------------------------------------------------------- global column list

namespace
{
std::vector<IGanttRecordOwner *> &ganttColumns()
{
    static std::vector<IGanttRecordOwner *> list;
    return list;
}
} // namespace

int RegisterGanttColumn(IGanttRecordOwner *column)
{
    // Slots are only set to null on unregistering, never erased or reused, so an index held in a
    // record's ColumnIndex cannot come to mean another column.
    ganttColumns().push_back(column);
    return int(ganttColumns().size()) - 1;
}

void UnregisterGanttColumn(int index)
{
    if (index >= 0 && index < int(ganttColumns().size()))
        ganttColumns()[size_t(index)] = nullptr;
}

IGanttRecordOwner *GanttColumnAt(int index)
{
    return index >= 0 && index < int(ganttColumns().size()) ? ganttColumns()[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------- bar and link

void TGanttBar::ClearLinkLists()
{
    IncomingLinks.clear();
    OutgoingLinks.clear();
    PassingLinks.clear();
}

// Owner is the successor on an incoming record and the predecessor on an outgoing one, so the
// result of the node comparison is reversed for outgoing records. Without a loaded target there is
// no direction and the answer is false.
bool TGanttLink::PointsUpward() const
{
    if (!TargetNode)
        return false;
    const bool above = GanttNodeIsAbove(Owner->Node, TargetNode);
    return above ? IsIncoming : !IsIncoming;
}

TGanttBar *TGanttLink::TargetBar() const
{
    if (!TargetNode)
        return nullptr;
    IGanttRecordOwner *column = Owner->OwnerColumn();
    if (!column)
        return nullptr;
    TGanttDataElement *target = column->FindDataElement(TargetNode);
    return target ? target->Bar.get() : nullptr;
}

// With both ends loaded, the project ids of the two records are compared; otherwise the id stored
// on the link stands in for the missing record.
bool TGanttLink::IsCrossProject() const
{
    if (Partner)
        return Partner->Owner->GetProjectId() != Owner->GetProjectId();
    return TargetProjectId != Owner->GetProjectId();
}

bool TGanttLink::TargetVisible() const
{
    return TargetNode && TargetNode->IsVisible();
}

void TGanttLink::SetBounds(int x1, int x2, int y1, int y2)
{
    BoundsLeft = std::min(x1, x2);
    BoundsRight = std::max(x1, x2);
    BoundsTop = std::min(y1, y2);
    BoundsBottom = std::max(y1, y2);
}

QString TGanttLink::GetTargetName() const
{
    // The node's first column is preferred as the current name; the stored name serves when the
    // other end is not loaded, as after ClearLinks on the predecessor.
    if (TargetNode)
        return TargetNode->Strings(0);
    return TargetName;
}

// An outgoing record gets 3 when the dependency leaves the predecessor's start (types 1 and 3), 4
// for type 2 and 0 for type 0. Visibility matters only for an incoming type 0: 5 when the
// predecessor is visible, 1 when it is hidden or not loaded.
int TGanttLink::ArrowStyle() const
{
    if (!IsIncoming) {
        if (DependencyType == 1 || DependencyType == 3)
            return 3;
        return DependencyType == 2 ? 4 : 0;
    }
    if (DependencyType == 0)
        return TargetVisible() ? 5 : 1;
    return DependencyType == 1 ? 5 : 6;
}

// ---------------------------------------------------------------- record

TGanttDataElement::TGanttDataElement(IGanttRecordOwner *column, TdxTreeListNode *node)
    : Node(node), Bar(std::make_unique<TGanttBar>(this)), ColumnIndex(column ? column->GlobalIndex() : -1)
{
}

TGanttDataElement::~TGanttDataElement()
{
    // Links go first, while Bar and the lists still exist and the column can still be told about
    // each of them. OwnerColumn is null if the column was destroyed earlier, and then no notice is
    // sent.
    ClearLinks();
    if (IGanttRecordOwner *column = OwnerColumn())
        column->RecordDestroyed(this);
}

IGanttRecordOwner *TGanttDataElement::OwnerColumn() const
{
    return GanttColumnAt(ColumnIndex);
}

// The two lists are treated differently. Dropping an outgoing record leaves the successor's
// incoming record alive but detached, because the successor still has that dependency. Dropping an
// incoming record also deletes its partner in the predecessor's BackLinks.
void TGanttDataElement::ClearLinks()
{
    Bar->ClearLinkLists();
    IGanttRecordOwner *column = OwnerColumn();
    while (!BackLinks.empty()) {
        std::unique_ptr<TGanttLink> link = std::move(BackLinks.front());
        BackLinks.erase(BackLinks.begin());
        TGanttLink *partner = link->Partner;
        link.reset();
        if (partner) {
            // The bar's link lists hold raw pointers, so the other row's cache is emptied whenever
            // one of its links changes or goes.
            partner->Owner->Bar->ClearLinkLists();
            if (column)
                column->LinkDetached(partner);
            partner->Partner = nullptr;
            partner->TargetNode = nullptr;
        }
    }
    while (!Links.empty()) {
        // The record leaves the list before the column is notified but stays alive in the local
        // pointer, so LinkRemoved gets a valid object that Links no longer contains.
        std::unique_ptr<TGanttLink> link = std::move(Links.front());
        Links.erase(Links.begin());
        if (column)
            column->LinkRemoved(link.get());
        if (TGanttLink *partner = link->Partner) {
            TGanttDataElement *other = partner->Owner;
            other->Bar->ClearLinkLists();
            auto &list = other->BackLinks;
            // Erasing the unique_ptr destroys the partner, so it must not be used after this.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [partner](const auto &p) { return p.get() == partner; }),
                       list.end());
        }
    }
}

// PercentComplete is in hundredths of a percent, so 10000 is complete. With a start of 100, a
// scheduled finish of 110 and 2500, progress reaches 102.5. An actual finish overrides the
// percentage, and a start whose whole day is 0 counts as not started.
TDateTime TGanttDataElement::GetActualProgressDate() const
{
    if (std::trunc(GanttSafeDate(ActualStart)) == 0)
        return 0;
    if (ActualFinish != 0)
        return ActualFinish;
    if (PercentComplete <= 0)
        return ActualStart;
    return ActualStart + (ScheduledFinish - ActualStart) * PercentComplete / 10000.0;
}

// A stored forecast start wins. Otherwise one is derived only when there is a forecast finish:
// first the point that actual progress has reached, then the scheduled start.
TDateTime TGanttDataElement::GetForecastStart() const
{
    if (ForecastStart != 0)
        return ForecastStart;
    if (ForecastFinish == 0)
        return 0;
    if (const TDateTime progress = GetActualProgressDate(); progress != 0)
        return progress;
    return ScheduledStart != 0 ? ScheduledStart : 0;
}

bool TGanttDataElement::HasActual() const
{
    return ActualStart > 0 || GetActualProgressDate() > 0;
}

QString TGanttDataElement::GetProjectId()
{
    if (ProjectIdKnown)
        return ProjectId;
    // Set before the lookup, so a failed one is remembered too: later calls return the empty id
    // instead of asking the broker again.
    ProjectIdKnown = true;
    IGanttRecordOwner *column = OwnerColumn();
    IQelScheduleHost *host = column ? column->RecordScheduleHost() : nullptr;
    if (!host || !Node)
        return ProjectId;
    // A project node is its own project, so its uid is the answer and the broker is not needed.
    if (IsGanttProjectType(host->ScheduleElementType(Node))) {
        ProjectId = host->ScheduleNodeUid(Node);
        return ProjectId;
    }
    const Variant broker = host->ScheduleBroker();
    if (!broker.isObject())
        return ProjectId;
    Variant uid(host->ScheduleNodeUid(Node));
    const Variant row = broker.call(QStringLiteral("find"), {ByRef(uid)});
    if (row.isEmptyOrNull() || !row.isObject())
        return ProjectId;
    ProjectId = row.call(QStringLiteral("GetColumn"), {QStringLiteral("PROJECT_ID")}).toString();
    return ProjectId;
}

void TGanttDataElement::SetRangeStart(TDateTime date)
{
    // Range limits are kept as whole days; the time of day is dropped.
    RangeStart = std::trunc(GanttSafeDate(date));
}

void TGanttDataElement::SetRangeEnd(TDateTime date)
{
    RangeEnd = std::trunc(GanttSafeDate(date));
}

// Climbs from the deeper node, or from both at equal depth, until the two are siblings or both
// top-level, and then compares their indexes. If one node turns out to be an ancestor of the
// other, the ancestor counts as above. A node is not above itself, and a null node gives false.
bool GanttNodeIsAbove(const TdxTreeListNode *a, const TdxTreeListNode *b)
{
    while (a && b) {
        const int la = a->Level(), lb = b->Level();
        if ((la == 0 && lb == 0) || a->Parent() == b->Parent())
            return a->Index() < b->Index();
        if (b == a->Parent())
            return false;
        if (a == b->Parent())
            return true;
        if (la < lb)
            b = b->Parent();
        else {
            if (la == lb)
                b = b->Parent();
            a = a->Parent();
        }
    }
    return false;
}

// ---------------------------------------------------------------- names

bool GanttIsCjkLanguage()
{
    const QLocale::Language l = QLocale().language();
    return l == QLocale::Chinese || l == QLocale::Japanese || l == QLocale::Korean;
}

std::vector<TGanttNameTable> MonthNameTables()
{
    const QLocale locale;
    std::vector<TGanttNameTable> names;
    for (int m = 1; m <= 12; ++m)
        names.push_back({locale.standaloneMonthName(m, QLocale::LongFormat),
                         locale.standaloneMonthName(m, QLocale::ShortFormat),
                         locale.standaloneMonthName(m, QLocale::NarrowFormat)});
    return names;
}

std::vector<TGanttNameTable> DayNameTables()
{
    const QLocale locale;
    std::vector<TGanttNameTable> names;
    // The resulting order matches GanttDayOfWeek minus 1, which the daily strip uses as its index.
    for (int i = 0; i < 7; ++i) {
        const int day = i == 0 ? 7 : i; // Sunday first
        names.push_back({locale.standaloneDayName(day, QLocale::LongFormat),
                         locale.standaloneDayName(day, QLocale::ShortFormat),
                         locale.standaloneDayName(day, QLocale::NarrowFormat)});
    }
    return names;
}

// Takes the widest name of each variant plus two pixels. The widths start again from zero, so
// measuring with another font leaves nothing of the old one. Until this has run they are 0 and
// FitVariant picks the long names for any positive width.
void TGanttNameBundle::Measure(const QFontMetrics &metrics)
{
    LongWidth = MediumWidth = ShortWidth = 0;
    for (const TGanttNames &n : Names) {
        LongWidth = std::max(LongWidth, metrics.horizontalAdvance(n.LongName));
        MediumWidth = std::max(MediumWidth, metrics.horizontalAdvance(n.MediumName));
        ShortWidth = std::max(ShortWidth, metrics.horizontalAdvance(n.ShortName));
    }
    LongWidth += 2;
    MediumWidth += 2;
    ShortWidth += 2;
}

// The width must exceed the measured one: with LongWidth 60 and MediumWidth 30, a width of 60
// gives 1 and 30 gives 2. The short variant is the last resort and is returned even when it does
// not fit either.
int TGanttNameBundle::FitVariant(int width) const
{
    if (width > LongWidth)
        return 0;
    return width > MediumWidth ? 1 : 2;
}

QString TGanttNameBundle::NameOf(int index, int variant) const
{
    if (index < 0 || index >= int(Names.size()))
        return {};
    const TGanttNames &n = Names[size_t(index)];
    return variant == 0 ? n.LongName : variant == 1 ? n.MediumName : n.ShortName;
}

// ---------------------------------------------------------------- strips

namespace
{
TNamesArray toNames(const std::vector<TGanttNameTable> &tables)
{
    TNamesArray names;
    for (const auto &t : tables)
        names.emplace_back(t.Long, t.Medium, t.Short);
    return names;
}

TDateTime dateOf(int year, int month, int day)
{
    QDate d(year, month, 1);
    if (!d.isValid())
        return 0;
    // A day past the month's end is pulled back, so day 31 in April gives 30 April.
    return GanttDateOf(QDate(year, month, std::min(day, d.daysInMonth())));
}

TDateTime addYears(TDateTime date, int years)
{
    return GanttAddMonths(date, 12 * years);
}
} // namespace

TDateTime TGanttHeaderStrip::PeriodStartOf(TDateTime date) const
{
    const QDate d = GanttDayOf(date);
    return PeriodStart(d.year(), d.month(), d.day());
}

TDateTime TGanttHeaderStrip::PeriodEnd(TDateTime date) const
{
    // The end is 23:59 on the period's last day, not the next period's start: for a month strip,
    // any date in January gives 31 January 23:59.
    return NextPeriodStart(PeriodStartOf(date)) - 1 + 23.0 / 24 + 59.0 / 1440;
}

TDateTime TYearlyHeaderStrip::PeriodStart(int year, int, int) const
{
    return dateOf(year, 1, 1);
}
TDateTime TYearlyHeaderStrip::NextPeriodStart(TDateTime date) const
{
    return addYears(date, 1);
}
QString TYearlyHeaderStrip::Caption(int, TDateTime date) const
{
    return QString::number(GanttDayOf(date).year());
}

// Each quarter's names are entered three times, once per month, so that Caption can index by month
// without working out the quarter.
TQuarterlyHeaderStrip::TQuarterlyHeaderStrip()
    : TNamedHeaderStrip([] {
          TNamesArray names;
          for (int q = 1; q <= 4; ++q)
              for (int i = 0; i < 3; ++i)
                  names.emplace_back(TranslateText(QStringLiteral("Quarter ")) + QString::number(q),
                                     QStringLiteral("Qtr ") + QString::number(q),
                                     QStringLiteral("Q") + QString::number(q));
          return names;
      }())
{
}
TDateTime TQuarterlyHeaderStrip::PeriodStart(int year, int month, int) const
{
    // Integer division finds the quarter's first month: for August, (8 + 2) / 3 is 3 and 3 * 3 - 2
    // is 7, July.
    return dateOf(year, 3 * ((month + 2) / 3) - 2, 1);
}
TDateTime TQuarterlyHeaderStrip::NextPeriodStart(TDateTime date) const
{
    // Adds three months to whatever date it gets, so the result is a quarter start only if the
    // argument is one; PeriodEnd ensures that by calling PeriodStartOf first.
    return GanttAddMonths(date, 3);
}
QString TQuarterlyHeaderStrip::Caption(int variant, TDateTime date) const
{
    return Bundle.NameOf(GanttDayOf(date).month() - 1, variant);
}

TMonthlyHeaderStrip::TMonthlyHeaderStrip() : TNamedHeaderStrip(toNames(MonthNameTables())) {}
TDateTime TMonthlyHeaderStrip::PeriodStart(int year, int month, int) const
{
    return dateOf(year, month, 1);
}
TDateTime TMonthlyHeaderStrip::NextPeriodStart(TDateTime date) const
{
    return GanttAddMonths(date, 1);
}
QString TMonthlyHeaderStrip::Caption(int variant, TDateTime date) const
{
    return Bundle.NameOf(GanttDayOf(date).month() - 1, variant);
}

void TWeeklyHeaderStrip::Prepare(const QFontMetrics &metrics)
{
    TMonthlyHeaderStrip::Prepare(metrics);
    // Room for a space and a two-digit day, which Caption puts after the month name. It must be
    // added after the base Prepare, which resets the widths; otherwise it would be lost.
    const int extra = metrics.horizontalAdvance(QStringLiteral(" 88"));
    Bundle.LongWidth += extra;
    Bundle.MediumWidth += extra;
    Bundle.ShortWidth += extra;
}
TDateTime TWeeklyHeaderStrip::PeriodStart(int year, int month, int day) const
{
    TDateTime d = dateOf(year, month, day);
    // Steps back to Sunday, so Wednesday 3 January 2024 gives 31 December 2023: a week may start
    // in the previous month or year. Six steps are enough normally; the bound matters at the
    // lowest date, where clamping keeps the weekday at Monday and Sunday is never reached.
    for (int i = 0; i < 7 && GanttDayOfWeek(d) != 1; ++i)
        d -= 1;
    return d;
}
TDateTime TWeeklyHeaderStrip::NextPeriodStart(TDateTime date) const
{
    return GanttSafeDate(date + 7);
}
QString TWeeklyHeaderStrip::Caption(int variant, TDateTime date) const
{
    const QDate d = GanttDayOf(date);
    QString text = QString::number(d.day());
    if (GanttIsCjkLanguage())
        text += QLatin1Char(' ') + TranslateText(QStringLiteral("day "));
    // The short variant shows the day number alone, without the month.
    if (variant == 2)
        return text;
    return Bundle.NameOf(d.month() - 1, variant) + QLatin1Char(' ') + text;
}

TDailyHeaderStrip::TDailyHeaderStrip() : TNamedHeaderStrip(toNames(DayNameTables())) {}
TDateTime TDailyHeaderStrip::PeriodStart(int year, int month, int day) const
{
    return dateOf(year, month, day);
}
TDateTime TDailyHeaderStrip::NextPeriodStart(TDateTime date) const
{
    return GanttSafeDate(date + 1);
}
QString TDailyHeaderStrip::Caption(int variant, TDateTime date) const
{
    // GanttDayOfWeek runs from 1 for Sunday, while the name table starts at 0.
    return Bundle.NameOf(GanttDayOfWeek(date) - 1, variant);
}
