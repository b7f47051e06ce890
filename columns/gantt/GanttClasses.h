// The schedule records of the Gantt column: one TGanttDataElement per node with its dates,
// dependency links (TGanttLink) and pixel cache (TGanttBar); what the records ask of the column that
// owns them (IGanttRecordOwner); the process-wide list of live Gantt columns; the header strips with
// their period names; and the safe date arithmetic they share.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QFontMetrics;
class QPainter;
class IQelScheduleHost;
class TdxTreeListNode;
class TGanttDataElement;
class TGanttLink;

// ---------------------------------------------------------------- dates

// A date-time made safe for arithmetic: NaN and infinities become 0 (not set), everything else is
// held within the years 1 to 9999.
TDateTime GanttSafeDate(TDateTime date);
// The calendar day of a date (after GanttSafeDate).
QDate GanttDayOf(TDateTime date);
TDateTime GanttDateOf(const QDate &day);
// 1 Sunday .. 7 Saturday.
int GanttDayOfWeek(TDateTime date);
// Moves a date by whole calendar months, keeping the time and clipping the day to the month's end.
TDateTime GanttAddMonths(TDateTime date, int months);
// Date x 1440 truncated toward zero, in 64 bits.
qint64 GanttDateToMinutes(TDateTime date);

// ---------------------------------------------------------------- element-type sets

bool IsGanttTaskLike(quint16 elementType);
bool IsGanttMilestoneType(quint16 elementType);
bool IsGanttDeliverableLike(quint16 elementType);
bool IsGanttProjectType(quint16 elementType);
// The affected kinds: 0 resources and profiles, 1 the project set, anything else none.
bool IsGanttAffectedType(quint16 elementType, int affectedTypeKind);

// ---------------------------------------------------------------- records

// What the records ask of the column that owns them: the record of another node, the schedule host
// of the column's tree list, and the notices that a record or an incoming link goes. The Gantt
// column implements it; the records know the column through nothing else.
class IGanttRecordOwner
{
public:
    virtual ~IGanttRecordOwner() = default;
    // The owner's index in the process-wide list of live owners.
    virtual int GlobalIndex() const = 0;
    virtual TGanttDataElement *FindDataElement(TdxTreeListNode *node) const = 0;
    // Nil when the owner is on no tree list or on one without a schedule host.
    virtual IQelScheduleHost *RecordScheduleHost() const = 0;
    virtual void RecordDestroyed(TGanttDataElement *record) = 0;
    virtual void LinkRemoved(TGanttLink *link) = 0;  // an incoming link leaves the lists
    virtual void LinkDetached(TGanttLink *link) = 0; // an incoming link loses its loaded predecessor
};

// The pixel cache of one row for one scale generation.
class TGanttBar
{
public:
    explicit TGanttBar(TGanttDataElement *owner) : Owner(owner) {}
    void ClearLinkLists();

    int PlannedStartX = -1, PlannedFinishX = -1;
    int ProposedStartX = -1, ProposedFinishX = -1;
    int BaselineStartX = -1, BaselineFinishX = -1;
    int ScheduledStartX = -1, ScheduledFinishX = -1;
    int ActualStartX = -1, ActualProgressX = -1;
    int ForecastStartX = -1, ForecastFinishX = -1;
    int PercentComplete = -1;
    int ExtentLeftX = -1, ExtentRightX = -1;
    std::vector<TGanttLink *> IncomingLinks;
    std::vector<TGanttLink *> OutgoingLinks;
    std::vector<TGanttLink *> PassingLinks;
    QString CellText;
    quint8 CellFlag = 0;
    QColor CellColor;
    TGanttDataElement *Owner;
    int ApprovedStartX = 0, EstimatedFinishX = 0, EstimatedStartX = 0, ApprovedFinishX = 0;
    quint32 Generation = 0;
    int LevelStartX = -1, LevelFinishX = -1;
    int AffectedStartX = -1, AffectedFinishX = -1;
    int AffectedReferenceStartX = -1, AffectedReferenceFinishX = -1;
    int AffectedPeriod1StartX = 0, AffectedPeriod1FinishX = 0, AffectedPeriod2StartX = 0,
        AffectedPeriod2FinishX = 0;
};

// One record of a dependency; the successor's Links and the predecessor's BackLinks each hold one.
class TGanttLink
{
public:
    explicit TGanttLink(TGanttDataElement *owner) : Owner(owner) {}

    TGanttDataElement *Owner;
    QString TargetName;
    TdxTreeListNode *TargetNode = nullptr;
    int BoundsLeft = 0, BoundsTop = 0, BoundsRight = 0, BoundsBottom = 0;
    bool IsIncoming = false;
    TGanttLink *Partner = nullptr;
    QString TargetProjectId;
    QString TargetProjectName;
    int DependencyType = 0; // 0 FS, 1 SS, 2 FF, 3 SF
    int SlotOffset = 0;
    int CrossingX = 0;
    quint32 RoutedGeneration = 0; // the scale generation this record was last routed for

    // True when the successor is displayed above the predecessor.
    bool PointsUpward() const;
    class TGanttBar *TargetBar() const;
    bool IsCrossProject() const;
    bool TargetVisible() const;
    void ClearBounds() { BoundsLeft = BoundsTop = BoundsRight = BoundsBottom = 0; }
    void SetBounds(int x1, int x2, int y1, int y2);
    QString GetTargetName() const;
    // 0, 3 or 4 for an outgoing record, 1, 5 or 6 for an incoming one.
    int ArrowStyle() const;
};

// The schedule of one node: dates of every bar kind, links and the pixel cache. Hung on the node's
// node data; freed by the column's free handler or with the column.
class TGanttDataElement : public QObject
{
    Q_OBJECT
public:
    TGanttDataElement(IGanttRecordOwner *column, TdxTreeListNode *node);
    ~TGanttDataElement() override;

    TDateTime EarliestStart = 0;
    TDateTime LatestFinish = 0;
    quint16 ElementType = 0;
    qint32 PercentComplete = 0;
    TDateTime PlannedFinish = 0, ProposedFinish = 0, ProposedStart = 0, PlannedStart = 0, BaselineFinish = 0,
              LevelFinish = 0, ActualStart = 0, ForecastFinish = 0, ScheduledFinish = 0, BaselineStart = 0,
              LevelStart = 0, AffectedFinish = 0, AffectedReferenceFinish = 0, AffectedStart = 0,
              AffectedReferenceStart = 0, AffectedPeriod1Start = 0, AffectedPeriod1Finish = 0,
              AffectedPeriod2Start = 0, AffectedPeriod2Finish = 0, ForecastStart = 0, ScheduledStart = 0,
              ActualFinish = 0;
    std::vector<std::unique_ptr<TGanttLink>> Links;     // incoming: this element is the successor
    std::vector<std::unique_ptr<TGanttLink>> BackLinks; // outgoing: this element is the predecessor
    TdxTreeListNode *Node;
    std::unique_ptr<TGanttBar> Bar;
    qint32 FinishAnchorCode = 0;
    qint32 StartAnchorCode = 0;
    TDateTime RangeStart = 0;
    TDateTime RangeEnd = 0;
    qint32 RightGutter = 0;
    qint32 LeftGutter = 0;
    double Duration = 0;
    bool HasPlanned = false, HasScheduled = false, HasProposed = false, HasForecast = false,
         HasBaseline = false, HasLevel = false, HasAffected = false;
    void *ExtraData = nullptr;
    TDateTime ApprovedStart = 0, EstimatedFinish = 0, EstimatedStart = 0, ApprovedFinish = 0;
    bool HasEstimated = false, HasApproved = false;
    qint32 ColumnIndex = -1;
    // The project id read once from the broker; kept so that painting calls no broker.
    QString ProjectId;
    bool ProjectIdKnown = false;

    void ClearLinks();
    IGanttRecordOwner *OwnerColumn() const;
    int GetLinkCount() const { return int(Links.size()); }
    TGanttLink *GetLink(int index) const { return Links[size_t(index)].get(); }
    int GetBackLinkCount() const { return int(BackLinks.size()); }
    TGanttLink *GetBackLink(int index) const { return BackLinks[size_t(index)].get(); }
    TDateTime GetActualProgressDate() const;
    TDateTime GetForecastStart() const;
    bool HasActual() const;
    QString GetProjectId();
    void SetRangeStart(TDateTime date);
    void SetRangeEnd(TDateTime date);
};

// Whether node a is displayed above node b (both in the same tree).
bool GanttNodeIsAbove(const TdxTreeListNode *a, const TdxTreeListNode *b);

// The process-wide list of live Gantt columns; a destroyed column leaves nil at its index.
int RegisterGanttColumn(IGanttRecordOwner *column);
void UnregisterGanttColumn(int index);
IGanttRecordOwner *GanttColumnAt(int index);

// ---------------------------------------------------------------- names and strips

// Three widths (long, medium, short) of twelve month names, January first, and of seven weekday
// names, Sunday first, in the user-interface language.
struct TGanttNameTable {
    QString Long, Medium, Short;
};
std::vector<TGanttNameTable> MonthNameTables();
std::vector<TGanttNameTable> DayNameTables();
// Chinese, Japanese or Korean user interface.
bool GanttIsCjkLanguage();

class TGanttNames
{
public:
    TGanttNames(QString longName, QString mediumName, QString shortName)
        : LongName(std::move(longName)), MediumName(std::move(mediumName)), ShortName(std::move(shortName))
    {
    }
    QString LongName, MediumName, ShortName;
};
using TNamesArray = std::vector<TGanttNames>;

class TGanttNameBundle
{
public:
    explicit TGanttNameBundle(TNamesArray names) : Names(std::move(names)) {}
    TNamesArray Names;
    int LongWidth = 0, MediumWidth = 0, ShortWidth = 0;
    void Measure(const QFontMetrics &metrics);
    int FitVariant(int width) const;
    QString NameOf(int index, int variant) const;
};

class TGanttHeaderStrip
{
public:
    virtual ~TGanttHeaderStrip() = default;
    virtual void Prepare(const QFontMetrics &) {}
    TDateTime PeriodEnd(TDateTime date) const;
    virtual TDateTime PeriodStart(int year, int month, int day) const
    {
        (void)year, (void)month, (void)day;
        return 0;
    }
    virtual TDateTime NextPeriodStart(TDateTime) const { return 0; }
    virtual int FitVariant(int) const { return -1; }
    virtual QString Caption(int variant, TDateTime date) const
    {
        (void)variant, (void)date;
        return {};
    }
    TDateTime PeriodStartOf(TDateTime date) const;
};

class TYearlyHeaderStrip : public TGanttHeaderStrip
{
public:
    TDateTime PeriodStart(int year, int month, int day) const override;
    TDateTime NextPeriodStart(TDateTime date) const override;
    int FitVariant(int) const override { return 0; }
    QString Caption(int variant, TDateTime date) const override;
};

class TNamedHeaderStrip : public TGanttHeaderStrip
{
public:
    explicit TNamedHeaderStrip(TNamesArray names) : Bundle(std::move(names)) {}
    void Prepare(const QFontMetrics &metrics) override { Bundle.Measure(metrics); }
    int FitVariant(int width) const override { return Bundle.FitVariant(width); }
    TGanttNameBundle Bundle;
};

class TQuarterlyHeaderStrip : public TNamedHeaderStrip
{
public:
    TQuarterlyHeaderStrip();
    TDateTime PeriodStart(int year, int month, int day) const override;
    TDateTime NextPeriodStart(TDateTime date) const override;
    QString Caption(int variant, TDateTime date) const override;
};

class TMonthlyHeaderStrip : public TNamedHeaderStrip
{
public:
    TMonthlyHeaderStrip();
    TDateTime PeriodStart(int year, int month, int day) const override;
    TDateTime NextPeriodStart(TDateTime date) const override;
    QString Caption(int variant, TDateTime date) const override;
};

class TWeeklyHeaderStrip : public TMonthlyHeaderStrip
{
public:
    void Prepare(const QFontMetrics &metrics) override;
    TDateTime PeriodStart(int year, int month, int day) const override;
    TDateTime NextPeriodStart(TDateTime date) const override;
    QString Caption(int variant, TDateTime date) const override;
};

class TDailyHeaderStrip : public TNamedHeaderStrip
{
public:
    TDailyHeaderStrip();
    TDateTime PeriodStart(int year, int month, int day) const override;
    TDateTime NextPeriodStart(TDateTime date) const override;
    QString Caption(int variant, TDateTime date) const override;
};

// One zoom level: the span the column's width shows and its strips (0 yearly .. 4 daily).
struct TZoom {
    qint32 Minutes;
    qint32 UpperStrip;
    qint32 LowerStrip;
};
