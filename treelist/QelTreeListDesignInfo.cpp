// The design information of tree lists and flat grids: bands, and columns with their keys, classes,
// override handlers and rights as the tree-list family's registry rows write them; the header-menu
// items that export it.
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumnsDesignInfo.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "treelist/QelGrid.h"

#include <QAction>

namespace
{
// Registered below as the describer for dckTreeList. A control that is no tree list returns false
// before anything is written, so no half-open element is left behind.
bool describeTreeList(QObject *control, int columnIndex, int hitKind, int x, int y, TQelDesignInfoWriter &w)
{
    auto *tree = qobject_cast<TQelTreeList *>(control);
    if (!tree)
        return false;
    // A TQelGrid also passes the tree list cast above, so this second cast alone decides between
    // the two element names.
    w.StartElement(qobject_cast<TQelGrid *>(control) ? QStringLiteral("GRID") : QStringLiteral("TREE"));
    w.Attribute(QStringLiteral("name"), tree->objectName());
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(tree->OnCustomDrawCell));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumName(tree->QelBroker()));
    QelDesignInfoWriteHit(w, *tree, columnIndex, hitKind, x, y, cfTreeList);
    w.EndElement();
    return true;
}

// The comma expression registers the describer while static objects are initialised and then
// yields true; the constant exists only to make that call happen.
[[maybe_unused]] const bool g_registered = (RegisterDesignDescriber(dckTreeList, &describeTreeList), true);
} // namespace

void TQelTreeList::BandColumnInfoClick(QAction *item)
{
    if (!item)
        return;
    const QString hint = item->toolTip();
    // HeaderMenuPress leaves the pressed point in the tool tip as "x/y": for "120/8" the slash is
    // at 3, giving x 120 and y 8. Without a slash there is no point to look up and nothing is
    // exported.
    const int slash = int(hint.indexOf(QLatin1Char('/')));
    if (hint.isEmpty() || slash < 0)
        return;
    const QPoint point(hint.left(slash).toInt(), hint.mid(slash + 1).toInt());
    const TdxTreeListHitInfo hit = GetHitInfo(point);
    const bool onColumn =
        hit.hitType == htColumn || hit.hitType == htColumnEdge || hit.hitType == htFilterButton;
    const bool onBand = hit.hitType == htBand || hit.hitType == htBandEdge;
    if (onColumn && hit.column >= 0)
        ExportDesignInfo(this, hit.column, dckTreeList, QelInfoHitColumn, point.x(), point.y());
    else if (onBand && hit.band >= 0)
        ExportDesignInfo(this, -1, dckTreeList, QelInfoHitBand, point.x(), point.y());
    else
        ExportDesignInfo(this, -1, dckTreeList, QelInfoHitAll, point.x(), point.y());
}

void TQelTreeList::AllColumnsInfoClick()
{
    ExportDesignInfo(this, -1, dckTreeList, QelInfoHitAll, 0, 0);
}
