/*
 * Turns the mouse position into a web-help key and hands it, with the caller's rectangle and
 * texts, to the shared web hint. The key is worked out anew on each arming from the cursor, not
 * from the rectangle passed in, so the two agree only while the mouse is still over that
 * rectangle.
 */
#include "treelist/hints/QelTreeListWebHint.h"

#include "treelist/QelTreeList.h"
#include "ui/QelWebHint.h"

namespace
{
// Edits its own by-value copy: "Q1 / Q2 @Site" becomes "Q1-Q2AtSite". Replacing "/" keeps a band
// name from adding a separator to the key.
QString bandKey(QString name)
{
    name.remove(QLatin1Char(' '));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('@'), QLatin1String("At"));
    return name;
}
} // namespace

QString QelTreeListWebHelpKey(const TQelTreeList &tree)
{
    if (!tree.isVisible())
        return {};
    const TdxTreeListHitInfo hit = tree.GetHitInfo(tree.mapFromGlobal(WebHintHooks().CursorPos()));
    const bool columnOk = hit.column >= 0 && hit.column < tree.ColumnCount();
    QString key;
    switch (hit.hitType) {
    case htColumn:
    case htColumnEdge:
    case htFilterButton:
        if (columnOk)
            key = tree.Columns(hit.column)->Name();
        break;
    case htBand:
    case htBandEdge:
        if (hit.band >= 0 && hit.band < tree.BandCount())
            key = bandKey(tree.Bands(hit.band)->Name());
        break;
    // The cell's text goes in as it stands, so a "/" within it stays in the key.
    case htLabel:
        if (columnOk && hit.node)
            key = tree.Columns(hit.column)->Name() + QLatin1Char('/') + hit.node->Strings(hit.column);
        break;
    default:
        break;
    }
    // Leaves before the prefix is added; otherwise a miss would give "prefix/" and no longer test
    // as empty.
    if (key.isEmpty())
        return key;
    const QString prefix = tree.QelWebPrefix.isEmpty() ? tree.objectName() : tree.QelWebPrefix;
    return prefix + QLatin1Char('/') + key;
}

void ShowTreeListWebHint(TQelTreeList *tree, const QRect &rect, bool cellMode, const QString &text,
                         const QString &fallbackText)
{
    if (!tree)
        return;
    EnsureWebHint()->ShowFor(tree, rect, cellMode, fallbackText, QelTreeListWebHelpKey(*tree), text);
}
