// The Gantt column: mouse handling on its header, auto-scroll, zoom steps, the context menu and
// the settings file.
#include "columns/gantt/GanttColumn.h"

#include "columns/gantt/GanttHeaderMouse.h"
#include "core/QelApplicationForm.h"
#include "platform/base/Clock.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidgetAction>
#include <cmath>

namespace
{
// A menu entry's swatch, drawn as its icon: white with a frame for the hollow kinds.
QIcon swatch(const QColor &colour, bool hollow)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(hollow ? Qt::white : colour);
    QPainter p(&pixmap);
    // A hollow swatch is framed in its own colour, which is all that shows it on white. A filled
    // one gets a white frame, or a black one when the fill is itself white and would have no
    // visible edge.
    p.setPen(hollow ? colour : (colour == Qt::white ? Qt::black : Qt::white));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so 11 reaches
    // the last pixel of the 12-pixel icon; 12 would fall outside it.
    p.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}
} // namespace

// ---------------------------------------------------------------- zoom and scrolling

void TQelGanttColumn::ZoomIn()
{
    // Levels run from 0, the weekly zoom, to 3, the yearly one; zooming in lowers the number and
    // stops at 0.
    if (m_zoomLevel == 0)
        return;
    // The entries are set for the level about to be selected. From level 1, 1 - 1 > 0 is false, so
    // Zoom In goes grey just as level 0 is reached. Until the menu is built MenuAction gives null
    // and the zoom still works.
    if (QAction *a = MenuAction(31))
        a->setEnabled(m_zoomLevel - 1 > 0);
    if (QAction *a = MenuAction(32))
        a->setEnabled(true);
    SelectZoom(m_zoomLevel - 1);
}

void TQelGanttColumn::ZoomOut()
{
    if (m_zoomLevel == 3)
        return;
    // The mirror of ZoomIn: from level 2, 2 + 1 < 3 is false, so Zoom Out goes grey on arrival at
    // level 3.
    if (QAction *a = MenuAction(32))
        a->setEnabled(m_zoomLevel + 1 < 3);
    if (QAction *a = MenuAction(31))
        a->setEnabled(true);
    SelectZoom(m_zoomLevel + 1);
}

void TQelGanttColumn::CycleZoom()
{
    // Steps inwards and wraps round, unlike ZoomIn: 3, 2, 1, 0, then 3 again.
    SelectZoom(m_zoomLevel == 0 ? 3 : m_zoomLevel - 1);
}

void TQelGanttColumn::AutoScrollStart(int direction)
{
    // Auto-scroll and drag state live in the header mouse object; this and the following methods
    // forward to it, so m_mouse must exist before any of them is called.
    m_mouse->AutoScrollStart(direction);
}

void TQelGanttColumn::AutoScrollStop()
{
    m_mouse->AutoScrollStop();
}

bool TQelGanttColumn::IsAutoScrolling() const
{
    return m_mouse->IsAutoScrolling();
}

void TQelGanttColumn::AutoScrollTick()
{
    m_mouse->AutoScrollTick();
}

void TQelGanttColumn::ScrollOneStep(int direction)
{
    m_mouse->ScrollOneStep(direction);
}

void TQelGanttColumn::HeaderHover(int x, int y)
{
    m_mouse->HeaderHover(x, y);
}

void TQelGanttColumn::HeaderPress(int x, int y, Qt::KeyboardModifiers shift, Qt::MouseButton button)
{
    m_mouse->HeaderPress(x, y, shift, button);
}

void TQelGanttColumn::DragMove(int x, int y)
{
    m_mouse->DragMove(x, y);
}

void TQelGanttColumn::MouseMoveOutside(int x, int y)
{
    m_mouse->MouseMoveOutside(x, y);
}

void TQelGanttColumn::MouseUpOutside()
{
    m_mouse->MouseUpOutside();
}

void TQelGanttColumn::EndMouse()
{
    m_mouse->EndMouse();
}

bool TQelGanttColumn::eventFilter(QObject *watched, QEvent *event)
{
    // The result goes straight back to Qt, where true stops the event from reaching the watched
    // widget.
    return m_mouse->Filter(watched, event);
}

QTimer *TQelGanttColumn::AutoScrollTimer() const
{
    return m_mouse->Timer();
}

int TQelGanttColumn::ScrollSpeed() const
{
    return m_mouse->Speed();
}

int TQelGanttColumn::ScrollDirection() const
{
    return m_mouse->Direction();
}

int TQelGanttColumn::HeaderZone()
{
    // Zone, DragMode and Dragging are read from the class and not from m_mouse, so these three
    // answers are shared by all Gantt columns.
    return TGanttHeaderMouse::Zone;
}

int TQelGanttColumn::DragMode()
{
    return TGanttHeaderMouse::DragMode;
}

bool TQelGanttColumn::MouseDragging()
{
    return TGanttHeaderMouse::Dragging;
}

// ---------------------------------------------------------------- menu

QAction *TQelGanttColumn::MenuAction(int tag) const
{
    // A lookup with find adds nothing to the map for an unknown tag, as operator[] would. Callers
    // must expect null, for an unknown tag or a menu not yet built.
    const auto it = m_actions.find(tag);
    return it == m_actions.end() ? nullptr : it->second;
}

void TQelGanttColumn::BuildMenu()
{
    // An existing menu object is kept, so a pointer obtained earlier from Menu() stays valid.
    if (!m_menu)
        m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("GanttMenu"));
    struct Entry {
        const char *caption;
        int tag;
        bool visible;
        bool checkable;
    };
    // Visibility is fixed here from the flags as they stand; RefreshMenuChecks later touches
    // checks, enabling and icons but not visibility. Show Dependencies is created hidden, yet its
    // action exists and can be found by tag 11.
    const Entry entries[] = {
        {"Show Planned", 1, true, true},
        {"Show Scheduled", 4, true, true},
        {"Show Expected", 2, m_ShowProposed, true},
        {"Show Actual", 5, true, true},
        {"Show Forecast", 6, true, true},
        {"Show Ballpark", 7, m_ShowEstimated, true},
        {"Show Approved", 8, m_ShowApproved, true},
        {"Show Baseline", 3, m_ShowBaseline, true},
        {"Show Calc/Level", 33, m_ShowLevel, true},
        {"Show Affected Level", 333, m_ShowAffected, true},
        {"-", 10, true, false},
        {"Show Dependencies", 11, false, true},
        {"Show Percent Complete", 12, !m_DisableComplete, true},
        {"Show Finish Dates", 13, true, true},
        {"-", 20, true, false},
        {"Zoom Weekly", 21, true, true},
        {"Zoom Monthly", 22, true, true},
        {"Zoom Quarterly", 23, true, true},
        {"Zoom Yearly", 24, true, true},
        {"-", 30, true, false},
        {"Zoom In", 31, true, false},
        {"Zoom Out", 32, true, false},
        {"-", 40, true, false},
        {"Earliest Start", 41, true, false},
        {"Latest Finish", 42, true, false},
        {"-", 40, true, false},
        {"Item Earliest Start", 43, true, false},
        {"Item Latest Finish", 44, true, false},
        {"-", 40, true, false},
        {"Today", 45, true, false},
    };
    for (const Entry &e : entries) {
        QAction *a = nullptr;
        if (QLatin1String(e.caption) == QLatin1String("-"))
            a = m_menu->addSeparator();
        else {
            QString caption = TranslateText(QString::fromLatin1(e.caption));
            // The space is added after translation, so the text looked up is still the plain
            // caption.
            if (e.tag == 1)
                caption += QLatin1Char(' ');
            a = m_menu->addAction(caption);
            // The tag is copied so that the lambda holds its own value; the table it comes from is
            // gone once this method returns.
            const int tag = e.tag;
            connect(a, &QAction::triggered, this, [this, tag] { MenuCommand(tag); });
        }
        a->setData(e.tag);
        a->setVisible(e.visible);
        a->setCheckable(e.checkable);
        // These checks are provisional: RefreshMenuChecks, called at the end, sets every checkable
        // tag again from the column's state.
        if (e.checkable)
            a->setChecked(e.tag < 20 || e.tag == 33 || e.tag == 333 || e.tag == 24);
        // Tag 40 is used by three separators; the first one keeps the map entry.
        if (!m_actions.count(e.tag))
            m_actions[e.tag] = a;
    }
    RefreshMenuChecks();
}

void TQelGanttColumn::RefreshMenuChecks()
{
    const auto check = [this](int tag, bool on) {
        // setChecked emits toggled but not triggered, so setting a check here does not run
        // MenuCommand again.
        if (QAction *a = MenuAction(tag))
            a->setChecked(on);
    };
    check(1, m_ShowPlanned), check(2, m_ShowProposed), check(3, m_ShowBaseline), check(4, m_ShowScheduled);
    check(5, m_ShowActual), check(6, m_ShowForecast), check(7, m_ShowEstimated), check(8, m_ShowApproved);
    // Tag 11 shows the effective state: with HideDependencies set it is unchecked even while the
    // stored flag is on.
    check(11, ShowDependencies()), check(12, m_ShowPercentComplete), check(13, m_ShowFinishDates);
    check(33, m_ShowLevel), check(333, m_ShowAffected);
    // Tags 21 to 24 stand for levels 0 to 3, so level 3 checks tag 24 and unchecks the other
    // three.
    for (int tag = 21; tag <= 24; ++tag)
        check(tag, tag - 21 == m_zoomLevel);
    if (QAction *a = MenuAction(31))
        a->setEnabled(m_zoomLevel != 0);
    if (QAction *a = MenuAction(32))
        a->setEnabled(m_zoomLevel != 3);
    // The icons are drawn anew on each refresh, so a changed colour shows up in the menu. Tags 2,
    // 33 and 333 get the hollow form.
    const std::pair<int, TColor> swatches[] = {
        {1, m_PlannedColor}, {2, m_ProposedColor},  {3, m_BaselineColor},  {4, m_ScheduledColor},
        {5, m_ActualColor},  {6, m_ForecastColor},  {7, m_EstimatedColor}, {8, m_ApprovedColor},
        {33, m_LevelColor},  {333, m_AffectedColor}};
    for (const auto &[tag, colour] : swatches)
        if (QAction *a = MenuAction(tag))
            a->setIcon(swatch(colour.ToQColor(), tag == 2 || tag == 33 || tag == 333));
}

// Runs one command by its tag, from a menu click or from code. The switch changes the state; the
// steps after it, chosen by tag range, tell the host and recompute scale and bars; last, the
// checks are brought in line and a save is asked for, even for a tag the switch does not know.
void TQelGanttColumn::MenuCommand(int tag)
{
    TCustomdxTreeList *tree = TreeList();
    // The cast gives null for a column without a tree list as well as for a tree list of another
    // class, and both skip the layout call.
    if (auto *banded = dynamic_cast<TCustomdxTreeListControl *>(tree))
        banded->LayoutChanged();
    const auto checked = [this](int t) {
        QAction *a = MenuAction(t);
        return a && a->isChecked();
    };
    const auto setCheck = [this](int t, bool on) {
        if (QAction *a = MenuAction(t))
            a->setChecked(on);
    };
    // Each toggle flips the column's own flag and does not read the action's check, which Qt has
    // already flipped on a click. The result is therefore the same when MenuCommand is called
    // directly.
    switch (tag) {
    case 1:
        SetShowPlanned(!m_ShowPlanned);
        setCheck(1, m_ShowPlanned);
        // Turning Planned on, or Scheduled below, also turns Proposed on; turning either off
        // leaves Proposed alone.
        if (m_ShowPlanned)
            setCheck(2, true), SetShowProposed(true);
        break;
    case 2:
        SetShowProposed(!m_ShowProposed);
        setCheck(2, m_ShowProposed);
        // The other half of that coupling: turning Proposed off takes Planned and Scheduled with
        // it. With all three on, tag 2 leaves all three off, and a second tag 2 brings back
        // Proposed alone.
        if (!m_ShowProposed)
            setCheck(1, false), setCheck(4, false), SetShowPlanned(false), SetShowScheduled(false);
        break;
    case 3:
        SetShowBaseline(!m_ShowBaseline);
        break;
    case 4:
        SetShowScheduled(!m_ShowScheduled);
        setCheck(4, m_ShowScheduled);
        if (m_ShowScheduled)
            setCheck(2, true), SetShowProposed(true);
        break;
    case 5:
        SetShowActual(!m_ShowActual);
        break;
    case 6:
        SetShowForecast(!m_ShowForecast);
        break;
    case 7:
        SetShowEstimated(!m_ShowEstimated);
        break;
    case 8:
        SetShowApproved(!m_ShowApproved);
        break;
    case 11:
        // The stored flag is flipped, not the effective ShowDependencies(), which would stay false
        // as long as HideDependencies is set.
        SetShowDependencies(!m_ShowDependencies);
        break;
    case 12:
        SetShowPercentComplete(!m_ShowPercentComplete);
        break;
    case 13:
        SetShowFinishDates(!m_ShowFinishDates);
        break;
    case 33:
        SetShowLevel(!m_ShowLevel);
        break;
    case 333:
        SetShowAffected(!m_ShowAffected);
        break;
    case 21:
    case 22:
    case 23:
    case 24:
        SelectZoom(tag - 21);
        break;
    case 31:
        ZoomIn();
        break;
    case 32:
        ZoomOut();
        break;
    case 41:
        // Leaves one scroll step free before the earliest date: with an earliest date of 45000 and
        // a step of 7 the header starts at 44993.
        SetHeaderStart(GetEarliestDate() - ScrollStep);
        break;
    case 42:
        // Leaves a day and two scroll steps after the latest date: 45010 with a step of 7 gives
        // 45010 + 1 + 14 = 45025.
        SetHeaderEnd(GetLatestDate() + 1 + 2 * ScrollStep);
        break;
    case 43:
    case 44:
        // Without a tree list, a record or an earliest start above 0 the header keeps its range;
        // the steps after the switch still run.
        if (TGanttDataElement *r = tree ? GetDataElement(tree->FocusedNode()) : nullptr;
            r && r->EarliestStart > 0) {
            if (tag == 43)
                SetHeaderStart(r->EarliestStart - ScrollStep);
            else
                SetHeaderEnd(r->LatestFinish + 1 + 2 * ScrollStep);
        }
        break;
    case 45:
        SetHeaderStart(GanttDateOf(Today()));
        break;
    default:
        break;
    }
    (void)checked;
    if (tag < 40)
        if (IQelScheduleHost *host = ScheduleHostOf(tree))
            host->NotifyColumnWidthChanged(Index(), 0);
    // Bar positions rest on the scale and the origin, so both are settled before the bars are
    // recomputed, and painting comes last.
    if (tag >= 40 && tag <= 49) {
        RecalcScale(Generation + 1);
        UpdateOrigin();
        RecomputeAll();
        Repaint();
    }
    if ((tag >= 1 && tag <= 8) || tag == 33) {
        RecalcScale(Generation + 1); // the ranges depend on what shows
        RecomputeAll();
    }
    // This also repairs what Qt did to a check on the click. Choosing Zoom Yearly while level 3 is
    // in force unchecks the entry though nothing changed; the refresh checks it again.
    RefreshMenuChecks();
    SaveSettings();
}

// ---------------------------------------------------------------- settings

QString TQelGanttColumn::SettingsFileName() const
{
    // A folder set by TGanttSettingsFolderScope wins over everything else, including design mode,
    // which otherwise uses a bare file name relative to the current directory.
    QString folder = TGanttSettingsFolderScope::InForce();
    if (folder.isEmpty()) {
        if (Designing)
            return QStringLiteral("Gantt.ini");
        folder = AppFormX.SettingsDir;
        // The separator is added when it is absent, so a settings directory of /cfg or /cfg/ with
        // a folder name of App both give /cfg/App/Gantt.ini.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += GetSettingsFolderName();
    }
    return folder + QStringLiteral("/Gantt.ini");
}

namespace
{
// The settings file's dates: "yyyy-mm-dd", read and written explicitly.
bool parseIniDate(const QString &text, TDateTime &value)
{
    // The year must have four characters, while month and day may be shorter: 2024-2-5 passes,
    // 24-02-05 does not. 2024-02-30 has the right form but fails isValid. On failure the caller's
    // value is left untouched.
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[0].size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate d(parts[0].toInt(&ok1), parts[1].toInt(&ok2), parts[2].toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !d.isValid())
        return false;
    value = GanttDateOf(d);
    return true;
}
} // namespace

void TQelGanttColumn::LoadSettings()
{
    // An empty section name turns persistence off: nothing is read here, and SaveSettings and
    // writeSettings return early too.
    if (IniFileSection.isEmpty())
        return;
    std::unique_ptr<TIniFile> ini;
    try {
        ini = std::make_unique<TIniFile>(SettingsFileName());
    } catch (const std::exception &) {
        return; // an unreadable file changes nothing
    }
    // The lock lasts until the method returns, so it spans all the setters below; a column without
    // a tree list goes without it.
    std::optional<TTreeListUpdateLock> lock;
    if (TreeList())
        lock.emplace(*TreeList());
    const QString &s = IniFileSection;
    // The present value serves as the default, so a key absent from the file leaves its setting as
    // it is. The zoom level below is read in the same way.
    const auto readBool = [&](const char *key, bool present) {
        return ini->ReadBool(s, QString::fromLatin1(key), present);
    };
    SetShowPlanned(readBool("ShowPlanned", m_ShowPlanned));
    SetShowProposed(readBool("ShowProposed", m_ShowProposed));
    SetShowBaseline(readBool("ShowBaseline", m_ShowBaseline));
    SetShowLevel(readBool("ShowLevel", m_ShowLevel));
    SetShowAffected(readBool("ShowAffected", m_ShowAffected));
    SetShowScheduled(readBool("ShowScheduled", m_ShowScheduled));
    SetShowActual(readBool("ShowActual", m_ShowActual));
    SetShowForecast(readBool("ShowForecast", m_ShowForecast));
    SetShowApproved(readBool("ShowApproved", m_ShowApproved));
    SetShowEstimated(readBool("ShowEstimated", m_ShowEstimated));
    SetShowDependencies(readBool("ShowDependencies", m_ShowDependencies));
    SetShowPercentComplete(readBool("ShowPercentComplete", m_ShowPercentComplete));
    SetShowFinishDates(readBool("ShowFinishDates", m_ShowFinishDates));
    SetShowWeekEnds(readBool("ShowWeekEnds", m_ShowWeekEnds));
    TDateTime start = HeaderStart;
    if (parseIniDate(ini->ReadString(s, QStringLiteral("HeaderMinDate"), QString()), start))
        SetHeaderStart(start);
    SelectZoom(ini->ReadInteger(s, QStringLiteral("SelectedZoom"), m_zoomLevel));
    // Stopping the timer also drops a save that was already pending before the load.
    m_saveTimer->stop(); // reading is not a change to write back
}

void TQelGanttColumn::SaveSettings()
{
    if (IniFileSection.isEmpty())
        return;
    // A running timer is not restarted, so a steady stream of changes cannot keep putting the
    // write off.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

bool TQelGanttColumn::SettingsPending() const
{
    return m_saveTimer->isActive();
}

bool TQelGanttColumn::FlushSettings()
{
    // With nothing pending there is nothing to fail, so this counts as success.
    if (!m_saveTimer->isActive())
        return true;
    // The timer is stopped before the write, so a failed write is no longer pending; the next
    // attempt needs another SaveSettings.
    m_saveTimer->stop();
    bool ok = true;
    writeSettings(ok);
    return ok;
}

void TQelGanttColumn::writeSettings(bool &ok)
{
    // The section can have been cleared since the save was asked for; ok then stays true although
    // nothing is written.
    if (IniFileSection.isEmpty())
        return;
    try {
        TIniFile ini(SettingsFileName());
        const QString &s = IniFileSection;
        // The section and key names must match those in LoadSettings, or a saved value is not
        // found again.
        const auto writeBool = [&](const char *key, bool value) {
            ini.WriteBool(s, QString::fromLatin1(key), value);
        };
        writeBool("ShowPlanned", m_ShowPlanned);
        writeBool("ShowProposed", m_ShowProposed);
        writeBool("ShowBaseline", m_ShowBaseline);
        writeBool("ShowLevel", m_ShowLevel);
        writeBool("ShowAffected", m_ShowAffected);
        writeBool("ShowScheduled", m_ShowScheduled);
        writeBool("ShowActual", m_ShowActual);
        writeBool("ShowForecast", m_ShowForecast);
        writeBool("ShowApproved", m_ShowApproved);
        writeBool("ShowEstimated", m_ShowEstimated);
        // The stored flag is written, so a HideDependencies in force at the time does not reach
        // the file.
        writeBool("ShowDependencies", m_ShowDependencies);
        writeBool("ShowPercentComplete", m_ShowPercentComplete);
        writeBool("ShowFinishDates", m_ShowFinishDates);
        writeBool("ShowWeekEnds", m_ShowWeekEnds);
        ini.WriteInteger(s, QStringLiteral("SelectedZoom"), m_zoomLevel);
        // The day alone is kept, in the form parseIniDate accepts; a time of day in HeaderStart is
        // lost on the next load.
        ini.WriteString(s, QStringLiteral("HeaderMinDate"),
                        GanttDayOf(HeaderStart).toString(QStringLiteral("yyyy-MM-dd")));
        ini.UpdateFile();
        // Counted after UpdateFile, so a write that throws is not included.
        ++SettingsWrites;
    } catch (const std::exception &) {
        ok = false; // the old file stays as it was
    }
}
