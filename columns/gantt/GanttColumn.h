// TQelGanttColumn: a read-only tree-list column that paints each node's schedule as bars on a
// time axis (zoom levels, header strips, bars, diamonds, labels, weekends, dependency links),
// scrolls, pans and zooms from its header, offers its context menu, keeps "Gantt.ini" and prints
// its cells and header through a report link.
#pragma once

#include "columns/gantt/GanttClasses.h"
#include "columns/gantt/QelScheduleHost.h"
#include "columns/typed/QelColumns.h"
#include "core/ColorUtils.h"

#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class QAction;
class QMenu;
class QTimer;
class IQelReportCellLink;
class TGanttLinkRouter;
class TGanttPainter;
class TGanttHeaderMouse;

// One routed share of a link's line: P0 the arrowhead's tip or the line's start, P1 and P2 the
// arrowhead's base corners or the first corners, P3 and P4 the last corners.
struct TGanttRoute {
    QPoint P[5];
};

using TDeleteExtraDataEvent = std::function<void(QObject *Sender, void *ExtraData)>;

// A colour in the host's $00BBGGRR order.
TColor ColorFromBGR(quint32 bgr);

// Puts every Gantt column's settings file in another folder for its lifetime (tests), then the folder
// it found; empty: the program's settings folder.
class TGanttSettingsFolderScope
{
public:
    explicit TGanttSettingsFolderScope(QString folder);
    ~TGanttSettingsFolderScope();
    TGanttSettingsFolderScope(const TGanttSettingsFolderScope &) = delete;
    TGanttSettingsFolderScope &operator=(const TGanttSettingsFolderScope &) = delete;

    // The folder in force.
    static const QString &InForce() { return inForce(); }

private:
    static QString &inForce();

    QString m_previous;
};

class TQelGanttColumn : public QelTreelistColumn, public IGanttRecordOwner
{
    Q_OBJECT
public:
    explicit TQelGanttColumn(TCustomdxTreeList *owner);
    ~TQelGanttColumn() override;

    // ---- lifecycle
    void Assign(const TdxTreeListColumn &source) override;
    void Loaded();
    // Hooks the column to its tree list (the tree list it was created on when control is nil is not
    // bound); then reads the settings file.
    void BindTreeList(TCustomdxTreeList *control);
    void RestoreDefaults();
    int GetBestFitWidth() const { return 330; }
    int GlobalIndex() const override { return m_globalIndex; }

    // ---- records
    TGanttDataElement *GetDataElement(TdxTreeListNode *node);
    TGanttDataElement *FindDataElement(TdxTreeListNode *node) const override;
    TGanttBar *GetBar(TdxTreeListNode *node);
    // Adds a dependency: predecessor's outgoing record and successor's incoming record, partners.
    TGanttLink *AddLink(TGanttDataElement *successor, TGanttDataElement *predecessor, int dependencyType);
    // Adds an incoming link whose predecessor is not loaded.
    TGanttLink *AddUnloadedLink(TGanttDataElement *successor, const QString &targetName,
                                const QString &targetProjectId, int dependencyType);
    const std::vector<TGanttLink *> &AllLinks() const;
    const std::vector<TGanttLink *> &LinkOrder() const;
    void FreeRecord(QObject *record);
    int RecordCount() const { return int(m_records.size()); }

    // ---- scale
    int ZoomLevel() const { return m_zoomLevel; }
    const TZoom &Zoom(int level) const { return m_zooms[size_t(level)]; }
    TGanttHeaderStrip *Strip(int index) const { return m_strips[size_t(index)].get(); }
    TGanttHeaderStrip *LowerStrip() const
    {
        return m_strips[size_t(m_zooms[size_t(m_zoomLevel)].LowerStrip)].get();
    }
    qint64 Origin = 0;
    double MinutesPerPixel = 0;
    quint32 Generation = 0;
    TDateTime EarliestDate = 99999.0;
    TDateTime LatestDate = 0;
    TDateTime HeaderStart = 0;
    TDateTime HeaderEnd = 0;
    double ScrollStep = 0;
    int VisibleStartX = 0;
    int VisibleEndX = 0;
    qint64 MinutesToX(qint64 minutes) const;
    int DateToX(TDateTime date) const;
    static qint64 DateToMinutes(TDateTime date) { return GanttDateToMinutes(date); }
    static TDateTime MinutesToDate(qint64 minutes) { return double(minutes) / 1440.0; }
    void RecalcScale(quint32 newGeneration);
    void UpdateOrigin();
    void SetHeaderStart(TDateTime date);
    void SetHeaderEnd(TDateTime date);
    int SelectZoom(int index);
    TDateTime GetEarliestDate() const;
    TDateTime GetLatestDate() const;
    void RaiseLatestDate(TDateTime date);
    void LowerEarliestDate(TDateTime date);
    // The caption the band above takes with a one-row header.
    QString BandCaptionText();
    // Paints the column header: Sender the tree list on screen, or a report link when printing
    // (IQelReportCellLink); done false leaves the header to the tree list.
    void DrawColumnHeader(QObject *Sender, QPainter &canvas, const QRect &rect, const QFont &font,
                          bool &done);
    // The report link's call for the column's printed header.
    void PrintColumnHeader(QObject *reportLink, QPainter &canvas, const QRect &rect, const QFont &font,
                           bool &done)
    {
        DrawColumnHeader(reportLink, canvas, rect, font, done);
    }
    // The handler the column puts on its OnCustomDrawColumnHeader.
    void InstallHeaderDrawing();
    QRect HeaderRect() const { return m_headerRect; }

    // ---- drawing
    void DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, bool selected,
                          bool focused, QString &text, QColor &colour, QFont &font, QColor &fontColour,
                          Qt::Alignment &alignment, bool &done) override;
    void ComputeBar(TdxTreeListNode *node, TGanttBar *bar = nullptr);
    void RecomputeAll();
    void PaintRow(QPainter &canvas, const QRect &rect, bool printing, int unit, TGanttBar *bar,
                  const QString &cellText, const QColor &cellColour, quint8 cellFlag, bool selected,
                  TdxTreeListNode *node);
    void Repaint();
    bool IsLevelOnly(const TGanttDataElement *record) const;
    bool IsAffectedType(quint16 elementType) const
    {
        return IsGanttAffectedType(elementType, AffectedTypeKind);
    }
    // Bar x positions inside a cell [cellLeft, cellEnd): cellEnd is the first pixel right of it.
    int ToCell(int cellLeft, int cellEnd, int x) const;
    int ClipStart(int cellLeft, int cellEnd, int x) const;
    int ClipEnd(int cellLeft, int cellEnd, int x) const;
    int LayoutOf(const TGanttDataElement *record) const;
    // The lane table scaled to a row height: per layout 1..4 and lane 1..3 top and bottom, anchor
    // and link lane heights.
    struct TLaneRow {
        int top[3], bottom[3], anchor, linkLane;
    };
    static TLaneRow ScaledLanes(int layout, int rowHeight);
    // Bars recomputed since construction: scrolling vertically must not add to it.
    qint64 BarsComputed = 0;

    // ---- links
    void ArrangeLinkSlots(TGanttDataElement *record);
    using TRoute = TGanttRoute;
    // The successor's share of a line and the predecessor's: one router takes the record's side.
    TRoute RouteIncoming(TGanttLink *link, const QRect &row, int unit);
    TRoute RouteOutgoing(TGanttLink *link, const QRect &row, int unit);
    void DrawLinks(QPainter &canvas, const QRect &rect, bool printing, bool selected, TGanttBar *bar,
                   TdxTreeListNode *node);
    // Links whose vertical segment crosses a node's row: by the span index and by a scan of every link.
    void PassingLinks(TdxTreeListNode *node, std::vector<TGanttLink *> &out);
    void PassingLinksByScan(TdxTreeListNode *node, std::vector<TGanttLink *> &out) const;
    void InvalidateLinkIndex();
    qint64 RoutedLinks = 0; // shares routed since construction
    void DrawLinkTooltip(QObject *Sender, TdxTreeListNode *node, int columnIndex, QPainter *canvas,
                         bool &handled);
    bool LinkHintActive = false;
    TGanttLink *HoveredLink = nullptr;
    int HintCaptionWidth = 80;
    int HintLineOffset = 0;

    // ---- interaction
    void ZoomIn();
    void ZoomOut();
    void CycleZoom();
    void HeaderHover(int x, int y);
    void HeaderPress(int x, int y, Qt::KeyboardModifiers shift, Qt::MouseButton button = Qt::LeftButton);
    void DragMove(int x, int y);
    void MouseMoveOutside(int x, int y);
    void MouseUpOutside();
    void EndMouse();
    void AutoScrollStart(int direction);
    void AutoScrollStop();
    bool IsAutoScrolling() const;
    void AutoScrollTick();
    void ScrollOneStep(int direction);
    QTimer *AutoScrollTimer() const;
    int ScrollSpeed() const;
    int ScrollDirection() const;
    QRect GetHeaderRect() const;
    int GetHeaderLeft() const;
    static int HeaderZone();
    static int DragMode();
    static bool MouseDragging();

    // ---- menu
    void BuildMenu();
    void RefreshMenuChecks();
    void MenuCommand(int tag);
    QMenu *Menu() const { return m_menu.get(); }
    QAction *MenuAction(int tag) const;

    // ---- settings
    QString SettingsFileName() const;
    void LoadSettings();
    // Asks for a write; several asks within a short while give one write of the latest state.
    void SaveSettings();
    // Writes a pending save now; false when the write failed (the old file stays).
    bool FlushSettings();
    bool SettingsPending() const;
    int SettingsWrites = 0;

    // ---- printing
    void PrintCell(QObject *reportLink, QPainter &canvas, bool &handled, int unit, const QString &text,
                   const QFont &font, const QColor &colour, QString &cellText, TdxTreeListColumn *column,
                   TdxTreeListNode *node, const QRect &rect);
    IQelReportCellLink *ReportLink() const { return m_reportLink; }

    // ---- properties
#define GANTT_COLOR(name)                                                                                    \
    TColor name() const                                                                                      \
    {                                                                                                        \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void Set##name(const TColor &value);
    GANTT_COLOR(PlannedColor)
    GANTT_COLOR(ScheduledColor)
    GANTT_COLOR(ActualColor)
    GANTT_COLOR(ForecastColor)
    GANTT_COLOR(BaselineColor)
    GANTT_COLOR(ProposedColor)
    GANTT_COLOR(LevelColor)
    GANTT_COLOR(AffectedColor)
    GANTT_COLOR(EstimatedColor)
    GANTT_COLOR(ApprovedColor)
    GANTT_COLOR(DeliverableColor)
    GANTT_COLOR(ProjectColor)
    GANTT_COLOR(TaskColor)
    GANTT_COLOR(SameProjectColor)
    GANTT_COLOR(CrossProjectColor)
#undef GANTT_COLOR
#define GANTT_FLAG(name)                                                                                     \
    bool name() const                                                                                        \
    {                                                                                                        \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void Set##name(bool value);
    GANTT_FLAG(ShowPlanned)
    GANTT_FLAG(ShowProposed)
    GANTT_FLAG(ShowBaseline)
    GANTT_FLAG(ShowLevel)
    GANTT_FLAG(ShowAffected)
    GANTT_FLAG(ShowScheduled)
    GANTT_FLAG(ShowActual)
    GANTT_FLAG(ShowForecast)
    GANTT_FLAG(ShowApproved)
    GANTT_FLAG(ShowEstimated)
    GANTT_FLAG(ShowPercentComplete)
    GANTT_FLAG(ShowFinishDates)
    GANTT_FLAG(ShowWeekEnds)
    GANTT_FLAG(DisableComplete)
    GANTT_FLAG(DrawDefaultHeader)
#undef GANTT_FLAG
    bool ShowDependencies() const
    {
        return m_ShowDependencies && !HideDependencies;
    }
    bool StoredShowDependencies() const
    {
        return m_ShowDependencies;
    }
    void SetShowDependencies(bool value);
    int ArrowHeadWidth() const
    {
        return m_arrowHeadWidth;
    }
    void SetArrowHeadWidth(int value);
    int ArrowHeadHeight() const
    {
        return m_arrowHeadHeight;
    }
    void SetArrowHeadHeight(int value);
    int ArrowWidth() const
    {
        return m_arrowWidth;
    }
    void SetArrowWidth(int value);
    int ScrollPixels() const
    {
        return m_scrollPixels;
    }
    void SetScrollPixels(int value);
    int AutoScrollMax = 10;
    bool ShowGanttHint = false;
    bool WithDependency = false;
    bool WithEstimated = false;
    TDeleteExtraDataEvent OnDeleteExtraData;
    QString IniFileSection;
    bool AffectedMode = false;
    int AffectedTypeKind = 0;
    bool HideDependencies = false;
    bool DrawingLocked = false;

    // IGanttRecordOwner: what the records ask of the column.
    IQelScheduleHost *RecordScheduleHost() const override;
    void RecordDestroyed(TGanttDataElement *record) override;
    void LinkRemoved(TGanttLink *link) override;
    void LinkDetached(TGanttLink *link) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TGanttLinkRouter;
    friend class TGanttPainter;
    friend class TGanttHeaderMouse;
    void changed();
    void repaintTree();
    void showChanged(bool shown);
    void rebuildMenu();
    void hookWidgets(TCustomdxTreeList *tree);
    void unhookWidgets();
    void writeSettings(bool &ok);
    void removeRecordsOf(TdxTreeListNode *first);
    void forgetAllRecords();

    int m_globalIndex = -1;
    std::array<TZoom, 4> m_zooms{};
    std::array<std::unique_ptr<TGanttHeaderStrip>, 5> m_strips;
    int m_zoomLevel = 3;
    QRect m_headerRect;
    std::unordered_map<const TdxTreeListNode *, std::unique_ptr<TGanttDataElement>> m_records;
    std::unique_ptr<TGanttLinkRouter> m_links;
    std::unique_ptr<TGanttPainter> m_painter;
    std::unique_ptr<TGanttHeaderMouse> m_mouse;
    bool m_tearingDown = false; // every record goes at once: the lists are dropped first
    std::unique_ptr<QMenu> m_menu;
    std::map<int, QAction *> m_actions;
    std::unique_ptr<QTimer> m_saveTimer;
    IQelReportCellLink *m_reportLink = nullptr;
    std::optional<QFont> m_reportFont; // the report's cell font while a print call runs
    QPointer<TCustomdxTreeList> m_boundTree;
    std::vector<QPointer<QObject>> m_hookedWidgets;
    std::vector<QMetaObject::Connection> m_connections;

    TColor m_PlannedColor, m_ScheduledColor, m_ActualColor, m_ForecastColor, m_BaselineColor, m_ProposedColor,
        m_LevelColor, m_AffectedColor, m_EstimatedColor, m_ApprovedColor, m_DeliverableColor, m_ProjectColor,
        m_TaskColor, m_SameProjectColor, m_CrossProjectColor;
    bool m_ShowPlanned = true, m_ShowProposed = false, m_ShowBaseline = true, m_ShowLevel = true,
         m_ShowAffected = false, m_ShowScheduled = true, m_ShowActual = true, m_ShowForecast = true,
         m_ShowApproved = false, m_ShowEstimated = false, m_ShowDependencies = true,
         m_ShowPercentComplete = true, m_ShowFinishDates = true, m_ShowWeekEnds = false,
         m_DisableComplete = false, m_DrawDefaultHeader = true;
    int m_arrowHeadWidth = 7, m_arrowHeadHeight = 4, m_arrowWidth = 1, m_scrollPixels = 10;
};
