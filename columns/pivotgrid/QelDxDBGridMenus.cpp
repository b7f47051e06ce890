// Menus and hints of the pivot data grid: the header menu, the group-panel menu with its expand
// levels, the web hints of headers and cells.
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include "columns/pivotgrid/QelDxDBGridGroups.h"
#include "core/QelApplicationForm.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "ui/QelWebHint.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

namespace
{
// The object name stays untranslated, so an item can be found by it in every language, while the
// caption goes through the dictionary. The caption must be Latin-1.
QAction *addItem(QMenu *menu, const QString &name, const char *caption)
{
    QAction *item = menu->addAction(TranslateText(QString::fromLatin1(caption)));
    item->setObjectName(name);
    return item;
}

// The text of a cell as the hint shows it: for an hour column its hint text, none for a group row.
QString hintCellText(const TQelDxDBGrid &grid, TdxTreeListNode *node, int column)
{
    // The range is tested before Columns() is asked, since a hit may carry a column index of -1 or
    // one past the end.
    if (!node || node->RowKind() == rkGroup || column < 0 || column >= grid.ColumnCount())
        return {};
    QString text;
    grid.Columns(column)->GetHintText(node->Strings(column), text);
    return text;
}
} // namespace

QMenu *TQelDxDBGrid::BuildHeaderMenu(const TdxTreeListHitInfo &hit, const QPoint &pos, bool show)
{
    // A null result tells MousePress that there is no menu, and the click then goes on to the base
    // class.
    if (HideQelCustomizeBox)
        return nullptr;
    const bool onBand = hit.hitType == htBand || hit.hitType == htBandEdge;
    const bool onColumn =
        hit.hitType == htColumn || hit.hitType == htColumnEdge || hit.hitType == htFilterButton;
    if (!onBand && !onColumn)
        return nullptr;
    // The grid keeps one header menu at a time, so a pointer returned by an earlier call is dead
    // after this line. The early returns above leave the former menu alone.
    delete m_headerMenu;
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(QStringLiteral("TreeFConMenu"));
    connect(addItem(m_headerMenu, QStringLiteral("Contmenu"), "Customize Layout"), &QAction::triggered, this,
            &TQelDxDBGrid::ColumnsCustomizing);
    if (QelCalculatedColumns) {
        QAction *calculated = addItem(m_headerMenu, QStringLiteral("QelContmenu"), "Calculated Columns");
        connect(calculated, &QAction::triggered, this, [this] {
            // The hook is read again at the click, because it may have been taken away since the
            // menu was built.
            if (const auto &open = DxDBGridHooks().OpenCalculatedColumns)
                open(this);
        });
        // Without the dialog the item could do nothing.
        calculated->setVisible(bool(DxDBGridHooks().OpenCalculatedColumns));
    }
    if (IsTextInfoOptionEnabled()) {
        QAction *info = addItem(m_headerMenu, QStringLiteral("GetBandColInfo"), "Get Band/Column Info");
        info->setToolTip(QString::number(pos.x()) + QLatin1Char('/') + QString::number(pos.y()));
        // The position is captured and hit-tested again when the item is chosen, so the export
        // names what stands there then, not what stood there when the menu was built.
        connect(info, &QAction::triggered, this, [this, pos] {
            const TdxTreeListHitInfo at = GetHitInfo(pos);
            const bool band = at.hitType == htBand || at.hitType == htBandEdge;
            ExportDesignInfo(this, at.column, dckPivotGrid, band ? QelInfoHitBand : QelInfoHitColumn, pos.x(),
                             pos.y());
        });
        connect(addItem(m_headerMenu, QStringLiteral("GetAllBandColInfo"), "Get Info For All Bands/Columns"),
                &QAction::triggered, this,
                [this] { ExportDesignInfo(this, -1, dckPivotGrid, QelInfoHitAll, 0, 0); });
    }
    if (ShowLayoutFilter) {
        QAction *separator = m_headerMenu->addSeparator();
        separator->setObjectName(QStringLiteral("mnuLSSep"));
        // Counted after the separator went in, so only the hook's items can raise the number: with
        // 3 actions here and 2 added, 5 > 3 shows the separator; with none added it stays hidden.
        const int before = int(m_headerMenu->actions().size());
        if (const auto &addSharing = DxDBGridHooks().AddLayoutSharingItems)
            addSharing(this, m_headerMenu);
        separator->setVisible(int(m_headerMenu->actions().size()) > before);
    }
    if (onColumn)
        m_groups->AddSummaryItems(m_headerMenu, hit.column);
    // popup() returns at once and the menu lives on, which is why it is a member and not a local.
    // With show false the caller gets the built menu unshown.
    if (show)
        m_headerMenu->popup(mapToGlobal(pos));
    return m_headerMenu;
}

// Remembers the group level under the mouse in m_groupTarget, which GroupPanelItemChosen reads
// once the user picks an item. A click beside the group columns keeps the level of the click
// before.
void TQelDxDBGrid::GroupPanelRightClick(const QPoint &pos, bool show)
{
    if (GroupColumns().empty())
        return;
    if (GroupPanel()) {
        const int position = GroupPanel()->PositionAt(pos);
        if (position >= 0)
            m_groupTarget = position;
    }
    // pos is in the panel's coordinates when there is a panel, otherwise in the grid's, so each is
    // mapped by its own widget.
    if (show)
        m_groupMenu->popup(GroupPanel() ? GroupPanel()->mapToGlobal(pos) : mapToGlobal(pos));
}

// Tag 1 expands and every other tag collapses. The level and direction are also stored in the
// grid, and the layout is marked modified, so the choice outlasts this click.
void TQelDxDBGrid::GroupPanelItemChosen(int tag)
{
    if (m_groupTarget == -1)
        return;
    const bool expand = tag == 1;
    ExpandToGroupLevel(m_groupTarget, expand);
    GroupExpandColumn = m_groupTarget;
    GroupExpandMode = expand;
    SetLayoutModified(true);
}

bool TQelDxDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton && watched == GroupPanel()) {
            GroupPanelRightClick(press->position().toPoint());
            // Returning true consumes the press, so the panel itself does not handle the right
            // click.
            return true;
        }
    }
    return TdxDBGrid::eventFilter(watched, event);
}

// A running hint is cancelled before anything else, so it cannot stand over the menu. The base
// class does not see a right click that opened the header menu.
void TQelDxDBGrid::MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers)
{
    if (TheWebHint)
        TheWebHint->CancelHint();
    if (button == Qt::RightButton && BuildHeaderMenu(hit, hit.pos))
        return;
    TdxDBGrid::MousePress(hit, button, modifiers);
}

// ---------------------------------------------------------------- hints

void TQelDxDBGrid::MouseMove(const TdxTreeListHitInfo &hit)
{
    TdxDBGrid::MouseMove(hit);
    HintMouseMove(hit);
}

void TQelDxDBGrid::HintMouseMove(const TdxTreeListHitInfo &hit)
{
    const auto &showWebHint = DxDBGridHooks().ShowWebHint;
    if (Designing || (QApplication::mouseButtons() & Qt::LeftButton) || !showWebHint)
        return;
    // Run only by the branches that have a target, so moving over other parts of the grid leaves
    // the current hint as it is.
    const auto start = [] {
        if (TheWebHint)
            TheWebHint->CancelHint();
        else
            EnsureWebHint();
    };
    const QString helpKey = WebHelpKeyAt(hit.pos);
    if ((hit.hitType == htBand || hit.hitType == htBandEdge) && hit.band >= 0 && hit.band < BandCount()) {
        start();
        QRect rect = BandHeaderRect(hit.band);
        // The band rectangle is relative to the band header widget, while the hint is given the
        // grid as its widget, so its corner is moved into grid coordinates and its size kept.
        if (QWidget *bands = BandHeaderWidget())
            rect.moveTopLeft(bands->mapTo(this, rect.topLeft()));
        const QString caption = Bands(hit.band)->Caption;
        showWebHint(this, rect, false, caption, helpKey, caption);
    } else if ((hit.hitType == htColumn || hit.hitType == htColumnEdge) && hit.column >= 0 &&
               hit.column < ColumnCount()) {
        start();
        QString text = GetHeaderHintText(hit.column);
        // Character 29 separates a caption from its suffix and must not show up in the hint.
        text.remove(QChar(29));
        showWebHint(this, ColumnHeaderRect(hit.column), false, Columns(hit.column)->Hint, helpKey, text);
    } else if (hit.hitType == htLabel && hit.node && hit.column >= 0 && hit.column < ColumnCount()) {
        start();
        const QString text = hintCellText(*this, hit.node, hit.column);
        const TdxTreeListColumn *column = Columns(hit.column);
        const QRect cell = CellRect(hit.node, hit.column);
        // A web tooltip column passes its text in the first text place whatever its length. Other
        // columns show it only when it is cut off or forced: in a cell 100 pixels wide a text of
        // 99 shows and one of 98 does not. A blank text is not forced.
        if (column->QelShowWebToolTip)
            showWebHint(this, cell, true, text, helpKey, QString());
        else if (fontMetrics().horizontalAdvance(text) > cell.width() - 2 ||
                 (column->AlwaysShowHint && !text.trimmed().isEmpty()))
            showWebHint(this, cell, true, QString(), helpKey, text);
    }
}
