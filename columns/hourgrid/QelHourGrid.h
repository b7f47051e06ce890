// TQelHourGrid: turns a tree list into a two-week time sheet. It adds the band "Hour Grid" of 14
// day columns (TQelHourGridColumn), shows each node's booked hours per day from its TSchedData in
// up to two series, shades weekends and days covered by actual effort, draws the band header with
// the week starts, scrolls while a day header is held and offers a menu of series and dates.
#pragma once

#include "columns/gantt/QelScheduleHost.h"
#include "columns/typed/QelColumns.h"
#include "core/ColorUtils.h"
#include "core/QelEnums.h"
#include "platform/base/FormatSettings.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class TQelHourGrid;

// Sets of slots: one bit per TShowSlot.
inline constexpr TShowState ssSetA = 1 << ssSlotA, ssSetB = 1 << ssSlotB, ssSetC = 1 << ssSlotC,
                            ssSetD = 1 << ssSlotD;

// The day values of one node. Texts are comma lists of minutes per day, "N*V" for N days of V.
class TSchedData : public QObject
{
    Q_OBJECT
public:
    // At most this many days per series; a longer text is cut there.
    static constexpr int MaxDays = 36600;

    explicit TSchedData(TQelHourGrid *grid = nullptr);

    TDateTime PlannedStartDate() const { return m_plannedStart; }
    void SetPlannedStartDate(TDateTime value);
    TDateTime ScheduledStartDate() const { return m_scheduledStart; }
    void SetScheduledStartDate(TDateTime value);
    TDateTime AffectedStartDate = 0;
    TDateTime AffectedActualStartDate = 0;
    int PlannedDuration() const { return m_plannedDuration; }
    void SetPlannedDuration(int value);
    int ScheduledDuration() const { return m_scheduledDuration; }
    void SetScheduledDuration(int value);
    QString PlannedText() const { return joined(PlannedValues); }
    void SetPlannedText(const QString &text);
    QString ScheduledText() const { return joined(ScheduledValues); }
    void SetScheduledText(const QString &text);
    QString AffectedText() const { return joined(AffectedValues); }
    void SetAffectedText(const QString &text);
    QString AffectedActualText() const { return joined(AffectedActualValues); }
    void SetAffectedActualText(const QString &text);
    quint16 ElementType = 0;
    bool IsRollup() const { return m_isRollup; }
    void SetIsRollup(bool value);
    int ActualEffort = -1;
    int ActualFlag = -1;
    double ActualRemainder = 0;
    std::vector<QString> PlannedValues, ScheduledValues, AffectedValues, AffectedActualValues;
    QPointer<TQelHourGrid> Grid;
    // Days refused by the last parse for running past MaxDays.
    int RefusedDays = 0;

    // The hours of each day of a text, one entry per day ("0.##" of minutes / 60).
    void ParseValues(const QString &text, std::vector<QString> &list);

private:
    static QString joined(const std::vector<QString> &list);
    TDateTime m_plannedStart = 0, m_scheduledStart = 0;
    int m_plannedDuration = 0, m_scheduledDuration = 0;
    bool m_isRollup = false;
};

class TQelHourGridColumn : public QelTreelistColumn
{
    Q_OBJECT
public:
    TQelHourGridColumn(TCustomdxTreeList *owner, TQelHourGrid *grid);
    TQelHourGrid *HourGrid() const { return m_grid; }
    int DayIndex = 0;
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, bool selected,
                          bool focused, QString &text, QColor &colour, QFont &font, QColor &fontColour,
                          Qt::Alignment &alignment, bool &done) override;

private:
    QPointer<TQelHourGrid> m_grid;
};

using TSchedDataEvent = std::function<void(QObject *Sender, TdxTreeListNode *ANode, TSchedData *&SchedData)>;

class TQelHourGrid : public QObject
{
    Q_OBJECT
public:
    explicit TQelHourGrid(QObject *owner = nullptr);
    ~TQelHourGrid() override;

    TCustomdxTreeListControl *TreeList() const { return m_tree; }
    void SetTreeList(TCustomdxTreeListControl *tree);
    bool Visible() const;
    void SetVisible(bool value);
    TShowState ShowState() const { return m_showState; }
    void SetShowState(TShowState value);
    bool PlannedOnly() const { return m_plannedOnly; }
    void SetPlannedOnly(bool value);
    // Captions of the slots A to D; a change rebuilds the "Show" items of a menu already built.
    const QString &FirstValueHintCaption() const { return m_captions[0]; }
    void SetFirstValueHintCaption(const QString &value) { setCaption(0, value); }
    const QString &SecondValueHintCaption() const { return m_captions[1]; }
    void SetSecondValueHintCaption(const QString &value) { setCaption(1, value); }
    const QString &ThirdValueHintCaption() const { return m_captions[2]; }
    void SetThirdValueHintCaption(const QString &value) { setCaption(2, value); }
    const QString &FourthValueHintCaption() const { return m_captions[3]; }
    void SetFourthValueHintCaption(const QString &value) { setCaption(3, value); }
    QString UnderlineValueHintCaption;
    TColor AfterSlashFontColor = TColor::Rgb(0x00, 0x55, 0xE5);
    bool DisableHint = false;
    bool AutoDeleteData() const { return m_autoDeleteData; }
    void SetAutoDeleteData(bool value);
    TSchedDataEvent OnGetSchedData;
    TColor PlannedColor = clWhite;
    TColor ScheduledColor() const { return m_scheduledColor; }
    void SetScheduledColor(const TColor &value) { m_scheduledColor = value; }
    bool AutoNodeFirstDate = true;
    std::function<void(QObject *)> OnRollupValues;
    QString ActualStartQelKey = QStringLiteral("ACTUAL_START"),
            PlannedQelKey = QStringLiteral("PLANNED_START"), SecondPlannedQelKey,
            BaselinePlannedQelKey = QStringLiteral("BASELINE3_START"),
            ScheduledQelKey = QStringLiteral("SCHED_START"), ContourQelKey = QStringLiteral("ASSIGN_STRING"),
            SchedContourQelKey, ActualQelKey = QStringLiteral("ACTUAL");

    TDateTime FirstDate = 0;
    int FirstDayOfWeek = 1;
    int DayColumnWidth = 32;
    TDateTime EarliestStart = 99999;
    TDateTime LatestFinish = 0;
    TdxTreeListBand *HourGridBand() const;
    TQelHourGridColumn *DayColumn(int index) const;
    QTimer *ScrollTimer() const { return m_scrollTimer.get(); }
    int ScrollDirection = 0;
    int ScrollStep = 0;
    bool ScrollPressed = false;
    QMenu *GridMenu() const { return m_menu.get(); }
    QMenu *ShowMenu() const { return m_showMenu.get(); }
    int CaptionCount = -1;
    int MenuBuilds = 0;

    TSchedData *GetSchedData(TdxTreeListNode *node);
    void SetFirstDate(TDateTime date);
    void ScrollEarlier();
    void ScrollLater();
    void StartScroll();
    void ScrollTick();
    void StopScroll();
    void GetCellText(TdxTreeListNode *node, const TQelHourGridColumn *column, QString &text);
    void GetDayValue(TdxTreeListNode *node, int dayIndex, int valueType, QString &text);
    bool IsPastActual(TdxTreeListNode *node, int dayIndex, const QString &text);
    void DrawDayCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, TQelHourGridColumn *column,
                     bool selected, const QColor &cellColour);
    void DrawBand(QPainter &painter, const QRect &rect, const QColor &colour);
    void FreeSchedData(QObject *object);
    void MenuCommand(int tag);
    void ShowItemCommand(int tag);
    // The focused node's first and last day for the item commands.
    void FocusedRange(TDateTime &start, TDateTime &finish);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void detach();
    void buildMenu();
    // The "Show" submenu and its separator in front of the date commands.
    void buildShowItems(QAction *before);
    void setCaption(int slot, const QString &value);
    void tickShowItem();
    void forgetMade(TdxTreeListNode *first);
    void forgetAllMade(bool nodesAlive);

    QPointer<TCustomdxTreeListControl> m_tree;
    std::vector<QPointer<TQelHourGridColumn>> m_columns;
    std::unique_ptr<QTimer> m_scrollTimer;
    std::unique_ptr<QMenu> m_menu;
    // Replaced when the captions change; released before the menu that shows them.
    std::unique_ptr<QMenu> m_showMenu;
    std::unique_ptr<QAction> m_showSeparator;
    QAction *m_firstDateItem = nullptr;
    QString m_captions[4];
    std::vector<QAction *> m_showItems;
    QElapsedTimer m_lastScrollTick;
    std::vector<QPointer<QObject>> m_hooked;
    std::vector<QMetaObject::Connection> m_connections;
    std::unordered_map<const TdxTreeListNode *, std::unique_ptr<TSchedData>> m_made;
    TShowState m_showState = ssSetA;
    bool m_plannedOnly = false;
    bool m_autoDeleteData = false;
    bool m_visible = false;
    TColor m_scheduledColor = TColor::System(QPalette::ToolTipBase);
};
