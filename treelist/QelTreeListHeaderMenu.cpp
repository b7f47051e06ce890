// The header menu of the tree list: customize, band name, calculated columns, CSV export, layout
// sharing and design information.
#include "treelist/QelTreeList.h"

#include "core/QelApplicationForm.h"
#include "platform/window/Translation.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

namespace
{
// The object name is a lookup key: HeaderMenuPress finds items by it, and after a rename the
// lookup gives null and its setup is skipped without notice. Only the caption is translated.
QAction *addItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *item = menu->addAction(TranslateText(caption));
    item->setObjectName(QString::fromLatin1(name));
    return item;
}
} // namespace

// Also true for a list without bands, because the loop then finds none that is visible.
bool TQelTreeList::noBandVisible() const
{
    for (int i = 0; i < BandCount(); ++i)
        if (Bands(i)->Visible())
            return false;
    return true;
}

// Called only while m_headerMenu is null, so the options that decide which items exist are read
// once; changing one later does not alter a menu already built.
void TQelTreeList::buildHeaderMenu()
{
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(QStringLiteral("TreeConMenu"));
    connect(addItem(m_headerMenu, "Contmenu", "Customize Layout"), &QAction::triggered, this,
            &TQelTreeList::ColumnsCustomizing);
    QAction *bandName = addItem(m_headerMenu, "QVNChangeBandName", "Change Band Name");
    connect(bandName, &QAction::triggered, this, [this, bandName] { ChangeBandNameClick(bandName); });
    if (QelCalculatedColumns) {
        QAction *calculated = addItem(m_headerMenu, "QelContmenu", "Calculated Columns");
        connect(calculated, &QAction::triggered, this, &TQelTreeList::CalculatedColumnsClick);
        // Without a definition file the dialog could keep nothing.
        calculated->setVisible(!GetCalculatedColumnsFile().isEmpty());
    }
    if (ShowSaveToExcel) {
        QAction *excel = addItem(m_headerMenu, "Excelmenu", "Export To CSV");
        connect(excel, &QAction::triggered, this, &TQelTreeList::ExportToCsv);
    }
    if (ShowLayoutFilter) {
        QAction *separator = m_headerMenu->addSeparator();
        separator->setObjectName(QStringLiteral("mnuLSSep"));
        // Counted after the separator is added. If the count is 5 here and still 5 after
        // AddLayoutSharingItems, nothing followed the separator and it is hidden.
        const int before = int(m_headerMenu->actions().size());
        AddLayoutSharingItems(m_headerMenu);
        separator->setVisible(int(m_headerMenu->actions().size()) > before);
    }
    if (IsTextInfoOptionEnabled()) {
        QAction *info = addItem(m_headerMenu, "GetBandColInfo", "Get Band/Column Info");
        connect(info, &QAction::triggered, this, [this, info] { BandColumnInfoClick(info); });
        QAction *all = addItem(m_headerMenu, "GetAllBandColInfo", "Get Info For All Bands/Columns");
        connect(all, &QAction::triggered, this, &TQelTreeList::AllColumnsInfoClick);
    }
}

// Opens the header menu for a press at pos, in this list's coordinates, and returns true if it was
// shown.
bool TQelTreeList::HeaderMenuPress(const TdxTreeListHitInfo &hit, const QPoint &pos)
{
    if (HideQelCustomizeBox && !DesignTime)
        return false;
    const bool onBand = hit.hitType == htBand || hit.hitType == htBandEdge;
    const bool onColumn =
        hit.hitType == htColumn || hit.hitType == htColumnEdge || hit.hitType == htFilterButton;
    // With no visible band the menu opens anywhere on the list, as there may be no header left to
    // press and layout customizing would be out of reach.
    if (!onBand && !onColumn && !noBandVisible())
        return false;
    if (!m_headerMenu)
        buildHeaderMenu();

    // The menu is reused, so its band data is renewed on each press; -1 replaces the band of an
    // earlier press when this one hit a column.
    if (auto *bandName = m_headerMenu->findChild<QAction *>(QStringLiteral("QVNChangeBandName"))) {
        const bool validBand = onBand && hit.band >= 0 && hit.band < BandCount();
        bandName->setData(validBand ? hit.band : -1);
        bandName->setVisible(validBand && Bands(hit.band)->QVNCanCustomizeCaption && bool(OnChangeBandName));
    }
    if (auto *info = m_headerMenu->findChild<QAction *>(QStringLiteral("GetBandColInfo")))
        info->setToolTip(QString::number(pos.x()) + QLatin1Char('/') + QString::number(pos.y()));
    // popup returns at once, before an item is chosen, so the click handlers rely on the band
    // index and point stored in the actions.
    m_headerMenu->popup(mapToGlobal(pos));
    return true;
}

void TQelTreeList::ChangeBandNameClick(QAction *item)
{
    if (OnChangeBandName && item)
        OnChangeBandName(item, item->data().toInt());
}

// GetHitInfo and the menu work in the list's coordinates, so a press on a child widget is mapped
// first. The event goes on to the base class whether or not the menu opened.
bool TQelTreeList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (press->button() == Qt::RightButton && widget) {
            const QPoint pos = widget == this ? press->position().toPoint()
                                              : widget->mapTo(this, press->position().toPoint());
            HeaderMenuPress(GetHitInfo(pos), pos);
        }
    }
    return TdxTreeList::eventFilter(watched, event);
}
